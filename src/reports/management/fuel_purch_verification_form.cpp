#include "reports/management/fuel_purch_verification_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::management {

TfuelPurchVerificationForm::TfuelPurchVerificationForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fuelPurchVerificationForm"));
    setWindowTitle(QStringLiteral("Fuel Purchase Verification Report Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    fpvStatusBar = new QStatusBar(this);
    fpvStatusBar->setObjectName(QStringLiteral("fpvStatusBar"));
    layout->addWidget(fpvStatusBar);
}

TfuelPurchVerificationForm::~TfuelPurchVerificationForm() = default;

}  // namespace ledgrix::reports::management
