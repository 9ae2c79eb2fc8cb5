#pragma once
// Options of the trip summary (Report > Trip Reports > Trip Summary).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::reports::trips {

class TTripSummarySetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TTripSummarySetupForm(QWidget* owner = nullptr);
    ~TTripSummarySetupForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* tripSummaryStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTripSummarySetupForm* TripSummarySetupForm = nullptr;

}  // namespace ledgrix::reports::trips
