/*
 * Adapts the shared mileage totals dialog to tractors: it sets the name and title and exposes the
 * unit tree as TruckCheckTree before FormCreate runs.
 */
#include "reports/trips/trip_analysis_form.h"

#include <QString>

namespace ledgrix::reports::trips {

TTripAnalysisForm::TTripAnalysisForm(QWidget* owner) : MileageTotalsDialog(MileageUnit::Tractor, owner) {
    setObjectName(QStringLiteral("TripAnalysisForm"));
    setWindowTitle(QStringLiteral("Totals by Tractor/State Options"));
    TruckCheckTree = unitTree;
    FormCreate();
}

TTripAnalysisForm::~TTripAnalysisForm() = default;

}  // namespace ledgrix::reports::trips
