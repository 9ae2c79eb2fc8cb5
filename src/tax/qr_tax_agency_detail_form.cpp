#include "tax/qr_tax_agency_detail_form.h"

#include "platform/ui/message_service.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::tax {

TqrTaxAgencyDetailForm::TqrTaxAgencyDetailForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("qrTaxAgencyDetailForm"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TqrTaxAgencyDetailForm::~TqrTaxAgencyDetailForm() = default;

void TqrTaxAgencyDetailForm::previewModal() {
    ledgrix::ui::showModal(*this, [this] { return exec(); });
}

}  // namespace ledgrix::tax
