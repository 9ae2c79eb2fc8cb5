#include "reports/trips/qr_trip_analysis_form.h"

namespace ledgrix::reports::trips {

TqrTripAnalysisForm::TqrTripAnalysisForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("qrTripAnalysisForm"));
}

TqrTripAnalysisForm::~TqrTripAnalysisForm() = default;

}  // namespace ledgrix::reports::trips
