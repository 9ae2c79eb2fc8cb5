#include "tax/tax_calc_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

TTaxCalcForm::TTaxCalcForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TaxCalcForm"));
    setWindowTitle(QStringLiteral("Tax Calculation"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    TaxCalcStatusBar = new QStatusBar(this);
    TaxCalcStatusBar->setObjectName(QStringLiteral("TaxCalcStatusBar"));
    layout->addWidget(TaxCalcStatusBar);
}

TTaxCalcForm::~TTaxCalcForm() = default;

}  // namespace ledgrix::tax
