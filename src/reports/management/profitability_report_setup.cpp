#include "reports/management/profitability_report_setup.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::management {

TProfitabilityReportSetup::TProfitabilityReportSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ProfitabilityReportSetup"));
    setWindowTitle(QStringLiteral("Profitability Reports"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    profitabilityReportStatusBar = new QStatusBar(this);
    profitabilityReportStatusBar->setObjectName(QStringLiteral("profitabilityReportStatusBar"));
    layout->addWidget(profitabilityReportStatusBar);
}

TProfitabilityReportSetup::~TProfitabilityReportSetup() = default;

}  // namespace ledgrix::reports::management
