#pragma once
// The fuel purchase verification summary report: one line per state and
// tractor pair of the work table (rpTemp.db in the fuel purchase verification
// layout) with tractor-fuel and reefer-fuel gallons, cost and price per
// gallon and the total cost, grouped by state or by tractor, with a totals
// line per group and grand totals.
//
// Prices of the totals lines: a group's price is its cost over its gallons;
// the grand price is the average of the rows' average prices over the rows
// that have one (a row's tractor price counts when above zero, its reefer
// price likewise).

#include "platform/report/dataset_cursor.h"
#include "reports/management/fuel_verification_data.h"
#include "reports/report_form.h"

namespace ledgrix::reports::management {

class TqrFuelPurchVerTotals final : public ReportForm {
public:
    TqrFuelPurchVerTotals(const FuelVerificationOptions& options, QObject* owner = nullptr);
    ~TqrFuelPurchVerTotals() override;

    report::ReportDefinition definition() override;

private:
    FuelVerificationOptions m_options;
    report::DatasetCursor m_rows;
};

}  // namespace ledgrix::reports::management
