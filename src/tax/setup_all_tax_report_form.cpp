#include "tax/setup_all_tax_report_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

TsetupAllTaxReportForm::TsetupAllTaxReportForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("setupAllTaxReportForm"));
    setWindowTitle(QStringLiteral("All Tax Report Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    setupAllStateStatusBar = new QStatusBar(this);
    setupAllStateStatusBar->setObjectName(QStringLiteral("setupAllStateStatusBar"));
    layout->addWidget(setupAllStateStatusBar);
}

TsetupAllTaxReportForm::~TsetupAllTaxReportForm() = default;

}  // namespace ledgrix::tax
