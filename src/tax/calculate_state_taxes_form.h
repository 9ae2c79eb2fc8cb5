#pragma once
// The state mileage tax calculation dialog (Actions > Calculate Taxes > State Mileage Taxes).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::tax {

class TCalculateStateTaxesForm : public QDialog {
    Q_OBJECT
public:
    explicit TCalculateStateTaxesForm(QWidget* owner = nullptr);
    ~TCalculateStateTaxesForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* calcstatetaxStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TCalculateStateTaxesForm* CalculateStateTaxesForm = nullptr;

}  // namespace ledgrix::tax
