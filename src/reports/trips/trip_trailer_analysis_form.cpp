/*
 * Sets up the shared mileage totals dialog for trailers, exposes its unit tree under a second
 * pointer and calls FormCreate itself as the last construction step.
 */
#include "reports/trips/trip_trailer_analysis_form.h"

#include <QString>

namespace ledgrix::reports::trips {

TTripTrailerAnalysisForm::TTripTrailerAnalysisForm(QWidget* owner) : MileageTotalsDialog(MileageUnit::Trailer, owner) {
    setObjectName(QStringLiteral("TripTrailerAnalysisForm"));
    setWindowTitle(QStringLiteral("Totals by Trailer/State Options"));
    TrailerCheckTree = unitTree;
    FormCreate();
}

TTripTrailerAnalysisForm::~TTripTrailerAnalysisForm() = default;

}  // namespace ledgrix::reports::trips
