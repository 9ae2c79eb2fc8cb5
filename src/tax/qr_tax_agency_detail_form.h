#pragma once
// The tax agency detail report (Report > List > Tax Agencies): every
// jurisdiction's tax agency from the state table, its address and contacts and
// its coded tax settings written out in words. The form is created once at
// start-up and reused for every run; each generation reads StateTable's rows
// from the first, in the table's current order, in one read transaction, and
// prints one detail band per row read. The state table's current row is put
// back afterwards.

#include "platform/report/cursor.h"
#include "reports/report_form.h"

namespace ledgrix::tax {

// "Y" "Yes", "N" "No", anything else "".
QString fuelSurchargeFlagText(const QString& code);

class TqrTaxAgencyDetailForm : public reports::ReportForm {
public:
    explicit TqrTaxAgencyDetailForm(QObject* owner = nullptr);
    ~TqrTaxAgencyDetailForm() override;

    report::ReportDefinition definition() override;
    std::shared_ptr<const report::Document> generate() override;

private:
    report::MemoryCursor m_states;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTaxAgencyDetailForm* qrTaxAgencyDetailForm = nullptr;

}  // namespace ledgrix::tax
