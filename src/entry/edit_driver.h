#pragma once
// The driver editor (Utility > Edit Drivers).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditDriver : public QDialog {
    Q_OBJECT
public:
    explicit TEditDriver(QWidget* owner = nullptr);
    ~TEditDriver() override;

    // The hint bar while the dialog is shown.
    QStatusBar* DriverStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditDriver* EditDriver = nullptr;

}  // namespace ledgrix::entry
