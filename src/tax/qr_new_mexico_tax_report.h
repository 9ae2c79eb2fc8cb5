#pragma once
// New Mexico's weight distance tax return: one page with the miles, the mill
// rate and the tax of a New Mexico state calculation set.

#include "reports/report_form.h"
#include "tax/state_tax_return_data.h"

namespace ledgrix::tax {

class TqrNewMexicoTaxReport final : public reports::ReportForm {
public:
    explicit TqrNewMexicoTaxReport(SummedReturn data, QObject* owner = nullptr);
    ~TqrNewMexicoTaxReport() override;
    report::ReportDefinition definition() override;

private:
    SummedReturn m_data;
};

}  // namespace ledgrix::tax
