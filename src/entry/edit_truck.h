#pragma once
// The tractor editor (Utility > Edit Tractors).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditTruck : public QDialog {
    Q_OBJECT
public:
    explicit TEditTruck(QWidget* owner = nullptr);
    ~TEditTruck() override;

    // The hint bar while the dialog is shown.
    QStatusBar* TruckEditStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTruck* EditTruck = nullptr;

}  // namespace ledgrix::entry
