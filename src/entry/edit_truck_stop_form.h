#pragma once
// The truck-stop editor (Utility > Edit Truck Stops).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditTruckStopForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditTruckStopForm(QWidget* owner = nullptr);
    ~TEditTruckStopForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* tsStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTruckStopForm* EditTruckStopForm = nullptr;

}  // namespace ledgrix::entry
