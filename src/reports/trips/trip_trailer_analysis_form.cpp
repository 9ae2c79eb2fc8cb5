#include "reports/trips/trip_trailer_analysis_form.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

TTripTrailerAnalysisForm::TTripTrailerAnalysisForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TripTrailerAnalysisForm"));
    setWindowTitle(QStringLiteral("Totals by Trailer/State Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TTripTrailerAnalysisForm::~TTripTrailerAnalysisForm() = default;

}  // namespace ledgrix::reports::trips
