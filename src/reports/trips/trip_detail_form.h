#pragma once
// Options of the trip detail report (Report > Trip Reports > Trip Detail).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::reports::trips {

class TTripDetailForm : public QDialog {
    Q_OBJECT
public:
    explicit TTripDetailForm(QWidget* owner = nullptr);
    ~TTripDetailForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* tripDetailStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTripDetailForm* TripDetailForm = nullptr;

}  // namespace ledgrix::reports::trips
