#pragma once
// Choice of the calculation set for the IFTA report (Report > Tax Reports > IFTA Report).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::tax {

class TIFTAReportSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TIFTAReportSetupForm(QWidget* owner = nullptr);
    ~TIFTAReportSetupForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* iftaReportStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TIFTAReportSetupForm* IFTAReportSetupForm = nullptr;

}  // namespace ledgrix::tax
