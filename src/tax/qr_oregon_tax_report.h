#pragma once
// Oregon's highway use tax report: one line per tractor of an Oregon state
// calculation set, with the miles, the rate and the tax, and the totals the
// form asks for (lines 13 to 20, of which 14 to 20 are left for the user).

#include "reports/report_form.h"
#include "tax/state_tax_return_data.h"

namespace ledgrix::tax {

// "MONTHLY MILEAGE", "QUARTERLY MILEAGE", "ANNUAL MILEAGE" by IntervalType, else "MILEAGE".
QString oregonReportKind(const QString& intervalType);
// "Jan / 2005", "Q2 / 2005", "2005".
QString oregonPeriodText(const StateSetHeader& header);

class TqrOregonTaxReport final : public reports::ReportForm {
public:
    explicit TqrOregonTaxReport(OregonReturn data, QObject* owner = nullptr);
    ~TqrOregonTaxReport() override;
    report::ReportDefinition definition() override;

private:
    OregonReturn m_data;
};

}  // namespace ledgrix::tax
