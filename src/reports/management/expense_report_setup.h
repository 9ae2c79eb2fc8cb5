#pragma once
// Options of the expense detail report (Report > Management > Expense).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::reports::management {

class TexpenseReportSetup : public QDialog {
    Q_OBJECT
public:
    explicit TexpenseReportSetup(QWidget* owner = nullptr);
    ~TexpenseReportSetup() override;

    // The hint bar while the dialog is shown.
    QStatusBar* expenseReportStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TexpenseReportSetup* expenseReportSetup = nullptr;

}  // namespace ledgrix::reports::management
