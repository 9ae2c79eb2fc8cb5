#pragma once
// The trip sheet report form: one section per trip of the work table
// (rpTemp.db in the trip sheet layout, bound to the data module's
// repTempTable), each starting on a new page, with the trip's drivers,
// tractor and trailers in the page header ("Trip Sheet (cont.)" on the
// following pages of the same trip), its dates and odometers, its lines by
// kind in fixed-pitch columns, and the recap of the trip after its last line.
//
// Created per run by the trip sheet dialog and by the trip entry dialog (for
// its current trip, after TtripSheetSetup::BuildWorkTable), previewed once and
// freed. The recap (DoSummary) leaves the trip table on the trip; a recap it
// collects itself also leaves the trip datasets narrowed to the trip
// (TDBTools::CollectTripSummary): the caller clears those filters when it is
// done.

#include "data/db_tools.h"
#include "platform/report/dataset_cursor.h"
#include "reports/report_form.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace ledgrix::reports::trips {

class TripSheetWorkTable;

// The kind headers over each kind's lines ("Trip Mileage", "Fuel Purchases", ...).
QString tripSheetKindHeader(const QString& recordType);
// One detail line of a work-table row, by its RecordType.
QString tripSheetDetailLine(const report::Cursor& row);

// The recap texts of one trip, as the trip group footer prints them.
struct TripSheetRecap {
    QString tractorPurchases, tractorGallons, tractorAmount, tractorAverage;
    QString reeferPurchases, reeferGallons, reeferAmount, reeferAverage;
    QString expensePurchases, expenseAmount;
    QString revenueReceipts, revenueAmount;
    QString taxableLoaded, taxableEmpty, nonTaxableLoaded, nonTaxableEmpty, totalMiles;
    QString mpg, profitPerMile, revenuePerMile, costPerMile;
};
TripSheetRecap tripSheetRecap(const data::TripSummary& recap);
// The odometer difference: end - start - total miles ("Same" when zero), blank
// when the end odometer is zero.
QString odometerDifference(const data::TripSummary& recap);

class TqrTripSheet final : public ReportForm {
public:
    explicit TqrTripSheet(QObject* owner = nullptr);
    ~TqrTripSheet() override;

    report::ReportDefinition definition() override;

    // Fills the recap of the current work-table row's trip, for the trip's own
    // start and end dates; false when the trip is not in the trip table.
    bool DoSummary(data::TripSummary& recap);

    // Trips still to be loaded into the work table: the report loads each one
    // when its rows reach the end of the table, so the first pages are built
    // before the last trips are read. `appendNext` appends the next trip's
    // lines and answers false when none is left; `total` trips of which
    // `loaded` already are (for the progress of the pages).
    void setPendingTrips(std::function<bool()> appendNext, int total, int loaded);

    // The recaps of the trips `lines` appended come from it, from the lines it
    // read for them, instead of a walk of each trip's detail tables.
    void setRecapSource(const TripSheetWorkTable& lines) { m_lines = &lines; }

private:
    class WorkRows;
    std::unique_ptr<WorkRows> m_rows;
    const TripSheetWorkTable* m_lines = nullptr;
};

}  // namespace ledgrix::reports::trips
