#pragma once
// Options of the expense detail report (Report > Management > Expense): the
// other road expense lines (trip codes of category "V") for a week, a month
// or a range, by tractor or driver (MoneyDetailSetup holds what the twins share).

#include "reports/management/money_detail_setup.h"

namespace ledgrix::reports::management {

class TexpenseReportSetup : public MoneyDetailSetup {
    Q_OBJECT
public:
    explicit TexpenseReportSetup(QWidget* owner = nullptr);
    ~TexpenseReportSetup() override;

    // The hint bar while the dialog is shown.
    QStatusBar* expenseReportStatusBar = nullptr;
    QRadioButton* rbExpenseBetween = nullptr;
    QRadioButton* rbAllExpense = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TexpenseReportSetup* expenseReportSetup = nullptr;

}  // namespace ledgrix::reports::management
