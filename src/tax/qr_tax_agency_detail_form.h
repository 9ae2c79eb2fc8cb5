#pragma once
// The tax agency detail report (Report > List > Tax Agencies): every
// jurisdiction's tax agency from the state table, its address and contacts and
// its coded tax settings written out in words. The form is created once at
// start-up and reused for every run; the report walks StateTable itself, one
// detail band per row in the table's current order, from the first row at each
// generation. The state table's current row is put back afterwards.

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
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTaxAgencyDetailForm* qrTaxAgencyDetailForm = nullptr;

}  // namespace ledgrix::tax
