#include "tax/post_tax_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

TPostTaxForm::TPostTaxForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("PostTaxForm"));
    setWindowTitle(QStringLiteral("Select Tax to Post to History"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    postingStatusBar = new QStatusBar(this);
    postingStatusBar->setObjectName(QStringLiteral("postingStatusBar"));
    layout->addWidget(postingStatusBar);
}

TPostTaxForm::~TPostTaxForm() = default;

}  // namespace ledgrix::tax
