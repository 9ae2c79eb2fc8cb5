#include "reports/trips/qr_trip_detail_form.h"

namespace ledgrix::reports::trips {

TqrTripDetailForm::TqrTripDetailForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("qrTripDetailForm"));
}

TqrTripDetailForm::~TqrTripDetailForm() = default;

}  // namespace ledgrix::reports::trips
