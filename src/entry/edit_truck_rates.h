#pragma once
// The truck weight-distance rate list (Utility > Edit State Tax Options > Edit Truck Rates / Weights).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditTruckRates : public QDialog {
    Q_OBJECT
public:
    explicit TEditTruckRates(QWidget* owner = nullptr);
    ~TEditTruckRates() override;

    // The hint bar while the dialog is shown.
    QStatusBar* EditTruckRatesStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTruckRates* EditTruckRates = nullptr;

}  // namespace ledgrix::entry
