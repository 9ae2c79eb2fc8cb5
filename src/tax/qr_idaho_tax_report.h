#pragma once
// Idaho's use fee report: one page with the summed miles, the rate and the
// use fee of an Idaho state calculation set, laid out after the state's form.

#include "reports/report_form.h"
#include "tax/state_tax_return_data.h"

namespace ledgrix::tax {

class TqrIdahoTaxReport final : public reports::ReportForm {
public:
    explicit TqrIdahoTaxReport(SummedReturn data, QObject* owner = nullptr);
    ~TqrIdahoTaxReport() override;
    report::ReportDefinition definition() override;

private:
    SummedReturn m_data;
};

}  // namespace ledgrix::tax
