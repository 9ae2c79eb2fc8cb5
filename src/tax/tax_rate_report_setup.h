#pragma once
// Options of the tax rate report (Report > Tax Reports > Tax Rate Report, Utility > Edit State Tax Options > Print Tax Rates).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::tax {

class TtaxRateReportSetup : public QDialog {
    Q_OBJECT
public:
    explicit TtaxRateReportSetup(QWidget* owner = nullptr);
    ~TtaxRateReportSetup() override;

    // The hint bar while the dialog is shown.
    QStatusBar* taxratereportStatusbar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TtaxRateReportSetup* taxRateReportSetup = nullptr;

}  // namespace ledgrix::tax
