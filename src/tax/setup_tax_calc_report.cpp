#include "tax/setup_tax_calc_report.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

TSetupTaxCalcReport::TSetupTaxCalcReport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("SetupTaxCalcReport"));
    setWindowTitle(QStringLiteral("Tax Calculation Report Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    TaxCalcReportStatusBar = new QStatusBar(this);
    TaxCalcReportStatusBar->setObjectName(QStringLiteral("TaxCalcReportStatusBar"));
    layout->addWidget(TaxCalcReportStatusBar);
}

TSetupTaxCalcReport::~TSetupTaxCalcReport() = default;

}  // namespace ledgrix::tax
