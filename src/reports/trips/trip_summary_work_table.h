#pragma once
// One trip summary work-table row per trip: the trip's dates, its tractor,
// its miles of each kind and its tractor-fuel gallons and cost, counted only
// from lines dated within the reporting range, and whether the trip reaches
// outside the range with lines there (split). The work table (rpTemp.db in
// the trip summary layout) must be open; nothing here needs a window.

#include "platform/core/date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

namespace ledgrix::db {
class Table;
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

}  // namespace ledgrix::reports::trips
