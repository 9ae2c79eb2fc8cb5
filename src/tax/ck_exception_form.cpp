#include "tax/ck_exception_form.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::tax {

TckExceptionForm::TckExceptionForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ckExceptionForm"));
    setWindowTitle(QStringLiteral("Check Data For Errors"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TckExceptionForm::~TckExceptionForm() = default;

}  // namespace ledgrix::tax
