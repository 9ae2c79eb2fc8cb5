#pragma once
// Options of the profitability reports (Report > Management > Profitability).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::reports::management {

class TProfitabilityReportSetup : public QDialog {
    Q_OBJECT
public:
    explicit TProfitabilityReportSetup(QWidget* owner = nullptr);
    ~TProfitabilityReportSetup() override;

    // The hint bar while the dialog is shown.
    QStatusBar* profitabilityReportStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TProfitabilityReportSetup* ProfitabilityReportSetup = nullptr;

}  // namespace ledgrix::reports::management
