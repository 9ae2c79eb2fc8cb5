#include "tax/select_state_tax_report.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::tax {

TselectStateTaxReport::TselectStateTaxReport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("selectStateTaxReport"));
    setWindowTitle(QStringLiteral("Select State Tax Report"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TselectStateTaxReport::~TselectStateTaxReport() = default;

}  // namespace ledgrix::tax
