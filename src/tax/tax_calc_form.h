#pragma once
// The IFTA calculation dialog (Actions > Calculate Taxes > IFTA).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::tax {

class TTaxCalcForm : public QDialog {
    Q_OBJECT
public:
    explicit TTaxCalcForm(QWidget* owner = nullptr);
    ~TTaxCalcForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* TaxCalcStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTaxCalcForm* TaxCalcForm = nullptr;

}  // namespace ledgrix::tax
