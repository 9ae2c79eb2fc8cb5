#include "reports/trips/trip_analysis_form.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

TTripAnalysisForm::TTripAnalysisForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TripAnalysisForm"));
    setWindowTitle(QStringLiteral("Totals by Tractor/State Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TTripAnalysisForm::~TTripAnalysisForm() = default;

}  // namespace ledgrix::reports::trips
