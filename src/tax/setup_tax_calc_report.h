#pragma once
// Options of the tax calculation report (Report > Tax Reports > Tax Calculation).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::tax {

class TSetupTaxCalcReport : public QDialog {
    Q_OBJECT
public:
    explicit TSetupTaxCalcReport(QWidget* owner = nullptr);
    ~TSetupTaxCalcReport() override;

    // The hint bar while the dialog is shown.
    QStatusBar* TaxCalcReportStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TSetupTaxCalcReport* SetupTaxCalcReport = nullptr;

}  // namespace ledgrix::tax
