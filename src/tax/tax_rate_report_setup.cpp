#include "tax/tax_rate_report_setup.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

TtaxRateReportSetup::TtaxRateReportSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("taxRateReportSetup"));
    setWindowTitle(QStringLiteral("Tax Rate Report Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    taxratereportStatusbar = new QStatusBar(this);
    taxratereportStatusbar->setObjectName(QStringLiteral("taxratereportStatusbar"));
    layout->addWidget(taxratereportStatusbar);
}

TtaxRateReportSetup::~TtaxRateReportSetup() = default;

}  // namespace ledgrix::tax
