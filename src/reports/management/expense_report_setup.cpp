#include "reports/management/expense_report_setup.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::management {

TexpenseReportSetup::TexpenseReportSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("expenseReportSetup"));
    setWindowTitle(QStringLiteral("Expense Detail Report"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    expenseReportStatusBar = new QStatusBar(this);
    expenseReportStatusBar->setObjectName(QStringLiteral("expenseReportStatusBar"));
    layout->addWidget(expenseReportStatusBar);
}

TexpenseReportSetup::~TexpenseReportSetup() = default;

}  // namespace ledgrix::reports::management
