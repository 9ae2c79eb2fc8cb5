#include "entry/edit_truck.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditTruck::TEditTruck(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditTruck"));
    setWindowTitle(QStringLiteral("Edit Tractor"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    TruckEditStatusBar = new QStatusBar(this);
    TruckEditStatusBar->setObjectName(QStringLiteral("TruckEditStatusBar"));
    layout->addWidget(TruckEditStatusBar);
}

TEditTruck::~TEditTruck() = default;

}  // namespace ledgrix::entry
