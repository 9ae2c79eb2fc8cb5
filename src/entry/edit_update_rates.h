#pragma once
// The stored rate set chooser (Utility > Edit State Tax Options > Edit Updated Tax Rates); one instance is also created at start-up.
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TeditUpdateRates : public QDialog {
    Q_OBJECT
public:
    explicit TeditUpdateRates(QWidget* owner = nullptr);
    ~TeditUpdateRates() override;

    // The hint bar while the dialog is shown.
    QStatusBar* EditUpdateRatesStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TeditUpdateRates* editUpdateRates = nullptr;

}  // namespace ledgrix::entry
