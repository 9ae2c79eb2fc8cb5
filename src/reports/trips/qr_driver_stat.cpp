/*
 * Passes the form's name and a flag to StatisticsReportBase and adds no layout itself.
 */
#include "reports/trips/qr_driver_stat.h"

namespace ledgrix::reports::trips {

TqrDriverStat::TqrDriverStat(QObject* owner) : StatisticsReportBase(QStringLiteral("qrDriverStat"), true, owner) {}

TqrDriverStat::~TqrDriverStat() = default;

}  // namespace ledgrix::reports::trips
