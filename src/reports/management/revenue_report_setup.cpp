#include "reports/management/revenue_report_setup.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::management {

TRevenueReportSetup::TRevenueReportSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("RevenueReportSetup"));
    setWindowTitle(QStringLiteral("Revenue Detail Report"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    revenueReportStatusBar = new QStatusBar(this);
    revenueReportStatusBar->setObjectName(QStringLiteral("revenueReportStatusBar"));
    layout->addWidget(revenueReportStatusBar);
}

TRevenueReportSetup::~TRevenueReportSetup() = default;

}  // namespace ledgrix::reports::management
