#include "reports/trips/trip_summary_setup_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

TTripSummarySetupForm::TTripSummarySetupForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TripSummarySetupForm"));
    setWindowTitle(QStringLiteral("Trip Summary Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    tripSummaryStatusBar = new QStatusBar(this);
    tripSummaryStatusBar->setObjectName(QStringLiteral("tripSummaryStatusBar"));
    layout->addWidget(tripSummaryStatusBar);
}

TTripSummarySetupForm::~TTripSummarySetupForm() = default;

}  // namespace ledgrix::reports::trips
