#include "entry/edit_driver.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditDriver::TEditDriver(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditDriver"));
    setWindowTitle(QStringLiteral("Driver Edit"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    DriverStatusBar = new QStatusBar(this);
    DriverStatusBar->setObjectName(QStringLiteral("DriverStatusBar"));
    layout->addWidget(DriverStatusBar);
}

TEditDriver::~TEditDriver() = default;

}  // namespace ledgrix::entry
