#include "tax/prorate_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

TprorateForm::TprorateForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("prorateForm"));
    setWindowTitle(QStringLiteral("Prorate Report Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    prorateStatusBar = new QStatusBar(this);
    prorateStatusBar->setObjectName(QStringLiteral("prorateStatusBar"));
    layout->addWidget(prorateStatusBar);
}

TprorateForm::~TprorateForm() = default;

}  // namespace ledgrix::tax
