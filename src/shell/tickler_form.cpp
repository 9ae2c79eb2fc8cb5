#include "shell/tickler_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::shell {

TTicklerForm::TTicklerForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TicklerForm"));
    setWindowTitle(QStringLiteral("Zynbolt - Tickler"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    TicklerEditStatusBar = new QStatusBar(this);
    TicklerEditStatusBar->setObjectName(QStringLiteral("TicklerEditStatusBar"));
    layout->addWidget(TicklerEditStatusBar);
}

TTicklerForm::~TTicklerForm() = default;

void TTicklerForm::CheckEvents(bool /*showDue*/) {}

}  // namespace ledgrix::shell
