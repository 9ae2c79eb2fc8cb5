#include "reports/trips/trip_sheet_setup.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

TtripSheetSetup::TtripSheetSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("tripSheetSetup"));
    setWindowTitle(QStringLiteral("Trip Sheet Report Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TtripSheetSetup::~TtripSheetSetup() = default;

}  // namespace ledgrix::reports::trips
