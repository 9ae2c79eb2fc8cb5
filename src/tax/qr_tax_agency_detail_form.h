#pragma once
// Report form of the tax agency list (Report > List > Tax Agencies); created hidden at start-up.
// Until the report lands it is a shell: its preview shows an empty form with a
// Close button.

#include <QDialog>

namespace ledgrix::tax {

class TqrTaxAgencyDetailForm : public QDialog {
    Q_OBJECT
public:
    explicit TqrTaxAgencyDetailForm(QWidget* owner = nullptr);
    ~TqrTaxAgencyDetailForm() override;

    // Shows the report's modal preview.
    void previewModal();
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTaxAgencyDetailForm* qrTaxAgencyDetailForm = nullptr;

}  // namespace ledgrix::tax
