#include "reports/trips/trip_detail_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

TTripDetailForm::TTripDetailForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TripDetailForm"));
    setWindowTitle(QStringLiteral("Trip Detail Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    tripDetailStatusBar = new QStatusBar(this);
    tripDetailStatusBar->setObjectName(QStringLiteral("tripDetailStatusBar"));
    layout->addWidget(tripDetailStatusBar);
}

TTripDetailForm::~TTripDetailForm() = default;

}  // namespace ledgrix::reports::trips
