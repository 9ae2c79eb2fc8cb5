#include "reports/trips/trip_list_setup.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

TtripListSetup::TtripListSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("tripListSetup"));
    setWindowTitle(QStringLiteral("Trip List Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    tripListStatusBar = new QStatusBar(this);
    tripListStatusBar->setObjectName(QStringLiteral("tripListStatusBar"));
    layout->addWidget(tripListStatusBar);
}

TtripListSetup::~TtripListSetup() = default;

}  // namespace ledgrix::reports::trips
