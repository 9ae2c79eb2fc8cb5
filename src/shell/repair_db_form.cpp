#include "shell/repair_db_form.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::shell {

TRepairDbForm::TRepairDbForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("RepairDbForm"));
    setWindowTitle(QStringLiteral("Check / Repair Data Files"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TRepairDbForm::~TRepairDbForm() = default;

}  // namespace ledgrix::shell
