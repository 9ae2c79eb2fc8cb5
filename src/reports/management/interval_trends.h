#pragma once
// The performance trends' logic, free of widgets so that tests drive it: the
// twelve intervals, the tractors and drivers offered, each item's miles and
// tractor fuel per interval, and the work table rpTemp.db in its performance
// trends layout.

#include "platform/core/date.h"
#include "platform/core/fixed.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ledgrix::reports {
class ReportRun;
}  // namespace ledgrix::reports

namespace ledgrix::reports::management {

extern const QString FutureBeginningText;  // "You cannot select a future date for this report. ..."
extern const QString FutureIntervalText;   // "Part of the interval specified is in the future. Continue?"
extern const QString IntervalTableCreationFailedText;  // "Table Creation failed for work table "
extern const QString UnableToCreateWorkTableText;      // "Unable to create temporary working table at location: "

enum class IntervalKind { Weeks, Months };

// The twelve intervals of one run; ends are inclusive.
struct IntervalTable {
    static constexpr int Count = 12;
    IntervalKind kind = IntervalKind::Weeks;
    std::array<ledgrix::Date, Count> IntervalStart{};
    std::array<ledgrix::Date, Count> IntervalEnd{};
    int IntervalCount = 0;
};

// Twelve weeks, the first from `beginning`, each 7 days, on the beginning's weekday.
IntervalTable weeklyIntervals(ledgrix::Date beginning);
// The twelve calendar months of `year`.
IntervalTable monthlyIntervals(int year);
// Whether a run over `table` reaches past `today` (weekly: a start after the
// first; monthly: any start), which asks the user to confirm.
bool reachesIntoFuture(const IntervalTable& table, ledgrix::Date today);

// The year list's rule on leaving the box: 1980 up to the current year + 5.
bool acceptableYear(const QString& text, int currentYear);

// One tractor or driver of a run.
struct TrendItem {
    std::int32_t key = 0;   // TruckKey or DriverKey
    QString truckId;        // tractor runs
    QString driverName;     // driver runs
};

// The printed name of a driver: "Last, First M" (a trailing blank without a
// middle name), the last name alone without a first name, the first name
// alone when the trimmed last name is empty.
QString trendDriverName(const QString& lastName, const QString& firstName, const QString& middleName);
// The driver tree's entry text: "Last, First[key]".
QString trendDriverNodeText(const QString& lastName, const QString& firstName, std::int32_t driverKey);
// The key between the first "[" and the first "]"; 0 when there is none.
std::int32_t trendDriverKey(const QString& nodeText);

// Tractor fuel ("TF") gallons and miles of one item in one interval.
struct IntervalTotals {
    ledgrix::Fixed fuel;
    ledgrix::Fixed miles;
};
IntervalTotals intervalTotals(bool forDrivers, const TrendItem& item, ledgrix::Date start, ledgrix::Date end);
// The same for every item (in item order) and interval, from one read of each
// table over the intervals' span.
std::vector<std::array<IntervalTotals, IntervalTable::Count>>
intervalTotalsOfItems(bool forDrivers, const std::vector<TrendItem>& items, const IntervalTable& intervals);

// TiurForm.CreateWorkTable: rpTemp.db in the performance trends layout in
// `directory`; false after "Table Creation failed for work table ".
bool createIntervalWorkTable(const QString& directory);

// Appends one row per item and interval to the open work table, in item order,
// stepping `run` once per row (a confirmed stop throws eUserAbortException and
// keeps no row; the question comes with the fill's read over, and going on
// fills the table anew).
void fillIntervalWorkTable(ReportRun& run, bool forDrivers, const std::vector<TrendItem>& items,
                           const IntervalTable& intervals);

// The TruckIDs offered, without regard to case.
QStringList trendTractorIds();
// The driver nodes offered (trendDriverNodeText), by name.
QStringList trendDriverNodes();
// The item of a checked node: a TruckID or a driver node; nothing when it is gone.
std::optional<TrendItem> trendItemOf(bool forDrivers, const QString& nodeText);

}  // namespace ledgrix::reports::management
