/*
 * Builds the expense variant of the shared money detail dialog: the base gets the Expense kind,
 * and its controls are aliased before FormCreate runs.
 */
#include "reports/management/expense_report_setup.h"

namespace ledgrix::reports::management {

TexpenseReportSetup::TexpenseReportSetup(QWidget* owner) : MoneyDetailSetup(MoneyKind::Expense, owner) {
    setObjectName(QStringLiteral("expenseReportSetup"));
    expenseReportStatusBar = statusBar;
    rbExpenseBetween = rbBetween;
    rbAllExpense = rbAllItems;
    FormCreate();
}

TexpenseReportSetup::~TexpenseReportSetup() = default;

}  // namespace ledgrix::reports::management
