#pragma once
// Kentucky's weight distance tax form: one page with the summed miles, the
// rate and the tax of a Kentucky state calculation set.

#include "reports/report_form.h"
#include "tax/state_tax_return_data.h"

namespace ledgrix::tax {

class TqrKentuckyTaxReport final : public reports::ReportForm {
public:
    explicit TqrKentuckyTaxReport(SummedReturn data, QObject* owner = nullptr);
    ~TqrKentuckyTaxReport() override;
    report::ReportDefinition definition() override;

private:
    SummedReturn m_data;
};

}  // namespace ledgrix::tax
