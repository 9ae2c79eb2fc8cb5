#pragma once
// The profitability summary report per driver or per tractor: the master data
// set lists the pairs (DetailKey, ItemType) of the work table in its summary
// layout; for each driver or tractor a page with its name and miles, a block
// per item type (revenue, fuel, expense) with a line per trip code beside the
// fleet's amount per mile and the variance, each block's totals, and the
// totals block with overall cost, net earnings and the driver's or tractor's
// miles per gallon, fuel cost and revenue per mile.
//
// Fleet rows (DetailKey 0), mileage rows and end rows never print as lines:
// the fleet rows only carry the fleet miles; the end row prints the totals
// block. Each line's amount, dollars per mile and variance are rounded to
// cents (half away from zero) before they are summed, so the totals may differ
// slightly from sums of the printed totals, as the block's note says.

#include "platform/report/dataset_cursor.h"
#include "reports/management/qr_profitability_report.h"
#include "reports/report_form.h"

#include <QString>

namespace ledgrix::reports::management {

// r = sign(x) x trunc(|x| x 100 + 0.5) / 100.
ledgrix::Fixed roundToCents(ledgrix::Fixed value);

class TqrProfitabilityBreakdown final : public ReportForm {
public:
    // `master`: open on the pairs (openSummaryMaster); the work table's rows
    // of each pair print as its lines.
    explicit TqrProfitabilityBreakdown(db::Query& master, QObject* owner = nullptr);
    ~TqrProfitabilityBreakdown() override;

    report::ReportDefinition definition() override;

    bool ReportByDriver = false;
    QString IAmShowing;   // "All Drivers", "Selected Drivers", "All Tractors", "Selected Tractors"
    QString dateRangeIs;  // "From mm/dd/yyyy to mm/dd/yyyy"

private:
    report::DatasetCursor m_master;
    report::DatasetCursor m_lines;
};

}  // namespace ledgrix::reports::management
