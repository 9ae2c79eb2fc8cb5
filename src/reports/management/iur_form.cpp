#include "reports/management/iur_form.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::reports::management {

TiurForm::TiurForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("iurForm"));
    setWindowTitle(QStringLiteral("Performance Trends Report Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TiurForm::~TiurForm() = default;

}  // namespace ledgrix::reports::management
