#pragma once
// Options of the all-state tax report (Report > Tax Reports > All State Tax Report).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::tax {

class TsetupAllTaxReportForm : public QDialog {
    Q_OBJECT
public:
    explicit TsetupAllTaxReportForm(QWidget* owner = nullptr);
    ~TsetupAllTaxReportForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* setupAllStateStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TsetupAllTaxReportForm* setupAllTaxReportForm = nullptr;

}  // namespace ledgrix::tax
