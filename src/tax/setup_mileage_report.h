#pragma once
// Options of the state mileage tax report (Report > Tax Reports > Mileage Tax Report).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::tax {

class TSetupMileageReport : public QDialog {
    Q_OBJECT
public:
    explicit TSetupMileageReport(QWidget* owner = nullptr);
    ~TSetupMileageReport() override;

    // The hint bar while the dialog is shown.
    QStatusBar* mileageReportStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TSetupMileageReport* SetupMileageReport = nullptr;

}  // namespace ledgrix::tax
