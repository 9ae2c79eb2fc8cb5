#pragma once
// New York's highway use tax report: one line per tractor of a New York state
// calculation set (laden and unladen miles, rates and taxes), the column
// totals and the details of the calculation.

#include "reports/report_form.h"
#include "tax/state_tax_return_data.h"

namespace ledgrix::tax {

// "Annual", "Month", "Quarter" by IntervalType; "" otherwise.
QString newYorkPeriodName(const QString& intervalType);

class TqrNYTaxReportForm final : public reports::ReportForm {
public:
    explicit TqrNYTaxReportForm(NewYorkReturn data, QObject* owner = nullptr);
    ~TqrNYTaxReportForm() override;
    report::ReportDefinition definition() override;

private:
    NewYorkReturn m_data;
};

}  // namespace ledgrix::tax
