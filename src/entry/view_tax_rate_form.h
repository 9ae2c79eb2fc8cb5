#pragma once
// The tax rate viewer (Utility > Edit State Tax Options > View Tax Rates).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TViewTaxRateForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewTaxRateForm(QWidget* owner = nullptr);
    ~TViewTaxRateForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* ViewTaxRatesStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TViewTaxRateForm* ViewTaxRateForm = nullptr;

}  // namespace ledgrix::entry
