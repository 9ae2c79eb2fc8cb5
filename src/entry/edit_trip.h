#pragma once
// The trip entry dialog (Actions > Enter Trips).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditTrip : public QDialog {
    Q_OBJECT
public:
    explicit TEditTrip(QWidget* owner = nullptr);
    ~TEditTrip() override;

    // The hint bar while the dialog is shown.
    QStatusBar* TripStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTrip* EditTrip = nullptr;

}  // namespace ledgrix::entry
