#include "tax/qr_mileage_report.h"

namespace ledgrix::tax {

TqrMileageReport::TqrMileageReport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("qrMileageReport"));
}

TqrMileageReport::~TqrMileageReport() = default;

}  // namespace ledgrix::tax
