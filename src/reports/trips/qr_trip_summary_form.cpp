#include "reports/trips/qr_trip_summary_form.h"

namespace ledgrix::reports::trips {

TqrTripSummaryForm::TqrTripSummaryForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("qrTripSummaryForm"));
}

TqrTripSummaryForm::~TqrTripSummaryForm() = default;

}  // namespace ledgrix::reports::trips
