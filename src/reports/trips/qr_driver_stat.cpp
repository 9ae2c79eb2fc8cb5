#include "reports/trips/qr_driver_stat.h"

namespace ledgrix::reports::trips {

TqrDriverStat::TqrDriverStat(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("qrDriverStat"));
}

TqrDriverStat::~TqrDriverStat() = default;

}  // namespace ledgrix::reports::trips
