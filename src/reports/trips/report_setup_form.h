#pragma once
// Options of the driver and tractor statistics (Report > Management > Tractor Statistics, Driver Statistics).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::reports::trips {

class TReportSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TReportSetupForm(QWidget* owner = nullptr);
    ~TReportSetupForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* ReportSetupStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TReportSetupForm* ReportSetupForm = nullptr;

}  // namespace ledgrix::reports::trips
