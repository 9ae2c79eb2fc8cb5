#include "reports/trips/qr_truck_stat.h"

namespace ledgrix::reports::trips {

TqrTruckStat::TqrTruckStat(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("qrTruckStat"));
}

TqrTruckStat::~TqrTruckStat() = default;

}  // namespace ledgrix::reports::trips
