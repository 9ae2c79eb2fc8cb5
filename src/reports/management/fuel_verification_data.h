#pragma once
// The options of the fuel purchase verification and what Print does with
// them, free of widgets: the checks, the detail query on the shared query
// `adhoc`, and the totals work table (rpTemp.db, one row per state and
// tractor pair with tractor-fuel and reefer-fuel gallons, cost and average
// price).

#include "platform/core/date.h"
#include "reports/report_problems.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace ledgrix::db {
class Query;
}

namespace ledgrix::reports::management {

enum class FuelType { Tractor, Reefer, Both };
// In the order of the dialog's sort options.
enum class FuelSort { StateDateTractor, StateTruckStopDateTractor, StateTractor, TractorState };
enum class FuelReportType { Detail, TotalsOnly };
enum class FuelSelectPage { States, Tractors };

struct FuelVerificationOptions {
    FuelType fuelType = FuelType::Both;
    bool checkDates = true;
    ledgrix::Date start;
    ledgrix::Date end;
    FuelSort sort = FuelSort::StateDateTractor;
    FuelReportType reportType = FuelReportType::Detail;
    FuelSelectPage page = FuelSelectPage::States;
    bool printSelect = false;
    QStringList states;                    // checked state entries
    std::vector<std::int32_t> truckKeys;   // keys of the checked tractor entries
    bool newPage = false;

    bool tractorFirst() const { return sort == FuelSort::TractorState; }
};

extern const QString FuelTotalsNeedLastSortsText;   // "The totals reports require that you select ..."
extern const QString FuelSortNeedsDetailText;       // "This sort option requires that you print report details."
extern const QString FuelAllDatesConfirmText;       // "This will print all fuel purchases. Are you sure?"
extern const QString FuelTableCreationFailedText;   // "Table Creation failed for work table "

// Print's checks, one problem (with its "Solution:" lines) a line.
ReportProblems checkFuelVerification(const FuelVerificationOptions& options);

// The page-header lines of both report forms.
QString fuelTypeLine(FuelType type);
QString fuelSortLine(FuelSort sort);
QString fuelDateLine(const FuelVerificationOptions& options);

// Sets the detail query's SQL and bound values (not prepared or opened).
void setFuelDetailQuery(db::Query& query, const FuelVerificationOptions& options);

// TfuelPurchVerificationForm.CreateWorkTable: rpTemp.db in the fuel purchase
// verification layout in `directory`; false after "Table Creation failed for
// work table ".
bool createFuelWorkTable(const QString& directory);

// The passes of a totals run into the open work table (tractor fuel, then
// reefer fuel, as the fuel type says), each through `query`. Leaves the work
// table on the index of the sort (state first or tractor first).
void fillFuelTotalsWorkTable(db::Query& query, const FuelVerificationOptions& options);

// The state ids the dialog offers, in order.
QStringList fuelVerificationStates();

}  // namespace ledgrix::reports::management
