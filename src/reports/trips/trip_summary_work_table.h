#pragma once
// One trip summary work-table row per trip: the trip's dates, its tractor,
// its miles of each kind and its tractor-fuel gallons and cost, counted only
// from lines dated within the reporting range, and whether the trip reaches
// outside the range with lines there (split). The work table (rpTemp.db in
// the trip summary layout) must be open; nothing here needs a window.

#include "platform/core/date.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

namespace ledgrix::db {
class Query;
class Table;
}

namespace ledgrix::reports {
class ReportRun;
}

namespace ledgrix::reports::trips {

extern const char* const MissingTractorText;  // "** Error **"

class TripSummaryWorkTable {
public:
    explicit TripSummaryWorkTable(db::Table& work);
    ~TripSummaryWorkTable();
    TripSummaryWorkTable(const TripSummaryWorkTable&) = delete;
    TripSummaryWorkTable& operator=(const TripSummaryWorkTable&) = delete;
    // Appends the trip's row; false when the trip is not in the trip table.
    bool append(std::int32_t tripKey, ledgrix::Date rangeStart, ledgrix::Date rangeEnd);

private:
    // The reads of a trip and the work table's insert, prepared at the first
    // row and bound again for each trip of the run.
    struct Statements;
    Statements& statements();

    // The trips with a revenue or expense line dated outside the range (or
    // undated). Those tables have no trip key index: one object appending the
    // rows of a run reads them once for the run instead of once per trip.
    const std::unordered_set<std::int32_t>& moneyOutside(ledgrix::Date rangeStart, ledgrix::Date rangeEnd);

    db::Table& m_work;
    std::unique_ptr<Statements> m_statements;
    std::optional<std::pair<ledgrix::Date, ledgrix::Date>> m_moneyRange;
    std::unordered_set<std::int32_t> m_moneyOutside;
};

struct TripSummaryQuery;

struct TripSummaryFill {
    std::size_t trips = 0;   // trips the query found
    ledgrix::Date start;     // the reporting range the rows were counted in
    ledgrix::Date end;
};

// Runs the trips query of `query` on `trips` and appends each trip's row, in
// one transaction that reads the data set at one moment and writes only the
// work table: other programs' saves go on meanwhile. Without a date range the
// range becomes the span of the trips found. `run` (may be null) steps its
// progress once per trip; a stop asked for ends the read before its question,
// and going on fills the table anew.
TripSummaryFill fillTripSummary(db::Table& work, db::Query& trips, const TripSummaryQuery& query,
                                ReportRun* run = nullptr);

}  // namespace ledgrix::reports::trips
