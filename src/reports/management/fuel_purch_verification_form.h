#pragma once
// Options of the fuel purchase verification (Report > Trip Reports > Fuel Purchase Verification).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::reports::management {

class TfuelPurchVerificationForm : public QDialog {
    Q_OBJECT
public:
    explicit TfuelPurchVerificationForm(QWidget* owner = nullptr);
    ~TfuelPurchVerificationForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* fpvStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TfuelPurchVerificationForm* fuelPurchVerificationForm = nullptr;

}  // namespace ledgrix::reports::management
