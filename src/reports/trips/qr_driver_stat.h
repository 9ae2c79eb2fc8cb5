#pragma once
// The driver statistics report: the tractor form's twin with driver names,
// a year-to-date line that adds the miles credited twice, and the list of
// drivers whose shared trips overstate the drivers' total miles.

#include "reports/trips/qr_truck_stat.h"

namespace ledgrix::reports::trips {

class TqrDriverStat final : public ReportForm {
public:
    explicit TqrDriverStat(QObject* owner = nullptr);
    ~TqrDriverStat() override;

    void setSettings(const StatisticsReportSettings& settings) { m_settings = settings; }
    const StatisticsReportSettings& settings() const { return m_settings; }
    void setRows(db::Dataset* rows);

    report::ReportDefinition definition() override;

private:
    StatisticsReportSettings m_settings;
    std::unique_ptr<report::DatasetCursor> m_rows;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrDriverStat* qrDriverStat = nullptr;

}  // namespace ledgrix::reports::trips
