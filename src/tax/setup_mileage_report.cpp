#include "tax/setup_mileage_report.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

TSetupMileageReport::TSetupMileageReport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("SetupMileageReport"));
    setWindowTitle(QStringLiteral("Print Mileage Report"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    mileageReportStatusBar = new QStatusBar(this);
    mileageReportStatusBar->setObjectName(QStringLiteral("mileageReportStatusBar"));
    layout->addWidget(mileageReportStatusBar);
}

TSetupMileageReport::~TSetupMileageReport() = default;

}  // namespace ledgrix::tax
