#include "reports/trips/report_setup_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

TReportSetupForm::TReportSetupForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ReportSetupForm"));
    setWindowTitle(QStringLiteral("Driver / Tractor Statistics Report Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    ReportSetupStatusBar = new QStatusBar(this);
    ReportSetupStatusBar->setObjectName(QStringLiteral("ReportSetupStatusBar"));
    layout->addWidget(ReportSetupStatusBar);
}

TReportSetupForm::~TReportSetupForm() = default;

}  // namespace ledgrix::reports::trips
