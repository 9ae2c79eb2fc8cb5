#pragma once
// Options of the trip list (Report > Trip Reports > Trip List).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::reports::trips {

class TtripListSetup : public QDialog {
    Q_OBJECT
public:
    explicit TtripListSetup(QWidget* owner = nullptr);
    ~TtripListSetup() override;

    // The hint bar while the dialog is shown.
    QStatusBar* tripListStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TtripListSetup* tripListSetup = nullptr;

}  // namespace ledgrix::reports::trips
