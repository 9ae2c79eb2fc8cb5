#pragma once
// Options of the revenue detail report (Report > Management > Revenue).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::reports::management {

class TRevenueReportSetup : public QDialog {
    Q_OBJECT
public:
    explicit TRevenueReportSetup(QWidget* owner = nullptr);
    ~TRevenueReportSetup() override;

    // The hint bar while the dialog is shown.
    QStatusBar* revenueReportStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TRevenueReportSetup* RevenueReportSetup = nullptr;

}  // namespace ledgrix::reports::management
