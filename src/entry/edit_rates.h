#pragma once
// The pending rate set editor (Utility > Edit State Tax Options > Edit Tax Rates).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditRates : public QDialog {
    Q_OBJECT
public:
    explicit TEditRates(QWidget* owner = nullptr);
    ~TEditRates() override;

    // The hint bar while the dialog is shown.
    QStatusBar* EditRatesStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditRates* EditRates = nullptr;

}  // namespace ledgrix::entry
