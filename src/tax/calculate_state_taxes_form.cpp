#include "tax/calculate_state_taxes_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

TCalculateStateTaxesForm::TCalculateStateTaxesForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("CalculateStateTaxesForm"));
    setWindowTitle(QStringLiteral("Calculate State Taxes"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    calcstatetaxStatusBar = new QStatusBar(this);
    calcstatetaxStatusBar->setObjectName(QStringLiteral("calcstatetaxStatusBar"));
    layout->addWidget(calcstatetaxStatusBar);
}

TCalculateStateTaxesForm::~TCalculateStateTaxesForm() = default;

}  // namespace ledgrix::tax
