#pragma once
// The tax rate report: the rows of one stored tax-rate set (StateTaxRateTable,
// filtered to the set and on its index idxTaxRateSetNo by the options dialog),
// each jurisdiction with its effective dates and its IFTA tax, fuel surcharge
// and weight-distance rates shown as cents (rate x 100). A new page per set.
// The rows and rates are read when the report starts, in one read transaction,
// and the pages are built from that copy.

#include "platform/core/fixed.h"
#include "platform/report/cursor.h"
#include "reports/report_form.h"
#include "tax/tax_rounding.h"

namespace ledgrix::tax {

// The three rate texts of a detail line, each of the rate as stored (five
// decimals) times 100.
QString iftaRateText(Rate taxRate);                // ParenAround("#,##0.00;; ", rate x 100)
QString surchargeRateText(Rate surchargeRate);     // "#,##0.00;; " of rate x 100
QString mileageRateText(Rate weightDistanceRate);  // "#,##0.000;; " of rate x 100

class TqrTaxRateReport final : public reports::ReportForm {
public:
    explicit TqrTaxRateReport(QObject* owner = nullptr);
    ~TqrTaxRateReport() override;
    report::ReportDefinition definition() override;

private:
    report::MemoryCursor m_rows;
};

}  // namespace ledgrix::tax
