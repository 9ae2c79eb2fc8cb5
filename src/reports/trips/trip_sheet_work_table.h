#pragma once
// Fills the trip sheet work table (rpTemp.db in the layout of
// TDBTools::CreateWorkTable) with the detail lines of one trip: its mileage
// ("M", sort 1), fuel ("F", 2), revenue ("R", 3) and other expense ("E", 4)
// lines, each kind in the order of its table's primary key.
//
// The lines are read through SQL with the trip keys bound, so the data
// module's trip and detail tables keep their rows, indexes and filters (the
// trip entry dialog calls this for its current trip while its own tables stay
// narrowed to that trip). Told the trips a run will append, the table reads
// the lines of several trips in one pass per kind: the revenue and expense
// tables have no index on their trip key, so each read walks them whole.

#include "data/db_tools.h"
#include "platform/core/date.h"
#include "platform/db/dataset.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ledgrix::reports::trips {

// Lines appended per kind.
struct TripSheetLineCounts {
    int mileage = 0;
    int fuel = 0;
    int revenue = 0;
    int expense = 0;
    int total() const { return mileage + fuel + revenue + expense; }
};

class TripSheetWorkTable {
public:
    // `workTable`: open, in the trip sheet layout.
    explicit TripSheetWorkTable(db::Table& workTable);
    ~TripSheetWorkTable();
    TripSheetWorkTable(const TripSheetWorkTable&) = delete;
    TripSheetWorkTable& operator=(const TripSheetWorkTable&) = delete;

    // The trips the run will append, in their order. Appending one of them
    // reads its lines with those of the trips after it, in batches that grow
    // with the trips read (one trip first, so the first page does not wait).
    void setComingTrips(std::vector<std::int32_t> trips);

    // Appends the trip's lines and adds them to `counts`. A trip the work
    // table already holds is not loaded again (false then).
    bool append(std::int32_t tripKey, TripSheetLineCounts& counts);

    // The recap of a trip this table appended, over the trip's own dates, as
    // TDBTools::CollectTripSummary collects it from the same lines (without
    // the driver and trailer counts); nullptr for another trip or one that is
    // not in the trip table.
    const data::TripSummary* recap(std::int32_t tripKey) const;

private:
    struct Cache;
    // Reads the lines of `tripKey` and of the coming trips after it.
    void readAhead(std::int32_t tripKey);

    db::Table& m_work;
    std::unique_ptr<Cache> m_cache;
};

// What the page header and the trip group show of a trip.
struct TripHeading {
    QString drivers;   // one driver a line
    QString tractor;
    QString trailers;  // ids joined by ","
};

// The trip's drivers (missing ones left out), tractor and trailers.
TripHeading readTripSheetHeading(std::int32_t tripKey);

struct TripSheetDates {
    ledgrix::Date start;
    ledgrix::Date end;
};

// The trip's own start and end dates; nullopt when the trip is gone.
std::optional<TripSheetDates> tripSheetDates(std::int32_t tripKey);

}  // namespace ledgrix::reports::trips
