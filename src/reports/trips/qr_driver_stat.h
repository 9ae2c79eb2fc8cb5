#pragma once
// The driver statistics report: the tractor form's twin with driver names,
// a year-to-date line that adds the miles credited twice, and the list of
// drivers whose shared trips overstate the drivers' total miles.

#include "reports/trips/qr_truck_stat.h"

namespace ledgrix::reports::trips {

class TqrDriverStat final : public StatisticsReportBase {
public:
    explicit TqrDriverStat(QObject* owner = nullptr);
    ~TqrDriverStat() override;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrDriverStat* qrDriverStat = nullptr;

}  // namespace ledgrix::reports::trips
