#include "reports/management/resource_combo.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::management {

TResourceCombo::TResourceCombo(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ResourceCombo"));
    setWindowTitle(QStringLiteral("Resource Combinations Report"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    resourceComboStatusBar = new QStatusBar(this);
    resourceComboStatusBar->setObjectName(QStringLiteral("resourceComboStatusBar"));
    layout->addWidget(resourceComboStatusBar);
}

TResourceCombo::~TResourceCombo() = default;

}  // namespace ledgrix::reports::management
