#pragma once
// The tractor statistics report: one line per tractor of the sorted
// statistics rows, the fleet total line and the optional year-to-date line.
// Created once at start-up and reused by every run; each run passes the
// options it printed with (setSettings) and the rows' dataset.

#include "platform/core/date.h"
#include "platform/report/dataset_cursor.h"
#include "reports/report_form.h"
#include "reports/trips/statistics_work_table.h"

#include <memory>

namespace ledgrix::db {
class Dataset;
}

namespace ledgrix::reports::trips {

// What the statistics forms print besides the rows.
struct StatisticsReportSettings {
    ledgrix::Date start;
    ledgrix::Date end;
    StatisticsSort sortBy = StatisticsSort::Name;
    bool descending = false;
    bool ytd = false;
    DriverOverstatement overstate;  // the driver form's multiple-driver list
};

// "Sorted By Tractor ID" / "Sorted By Name" / "Sorted By Mileage" / "Sorted By MPG" and the direction.
QString statisticsSortLine(bool forDrivers, StatisticsSort sortBy, bool descending);
// The multiple-driver list's monospaced lines (list, rule and total).
QStringList overstateLines(const DriverOverstatement& overstate);

// The layout both statistics forms share; `forDrivers` makes it the driver form.
report::ReportDefinition statisticsDefinition(const QString& componentName, bool forDrivers,
                                              const StatisticsReportSettings& settings, report::Cursor& rows);

// What both statistics forms hold: the run's options and its rows (the
// sortable query's answer); without rows set the form reads the data
// module's sortable query. Its layout is statisticsDefinition's of its kind.
class StatisticsReportBase : public ReportForm {
public:
    ~StatisticsReportBase() override;

    void setSettings(const StatisticsReportSettings& settings) { m_settings = settings; }
    const StatisticsReportSettings& settings() const { return m_settings; }
    void setRows(db::Dataset* rows);

    report::ReportDefinition definition() override;

protected:
    StatisticsReportBase(const QString& componentName, bool forDrivers, QObject* owner);

private:
    bool m_forDrivers;
    StatisticsReportSettings m_settings;
    std::unique_ptr<report::DatasetCursor> m_rows;
};

class TqrTruckStat final : public StatisticsReportBase {
public:
    explicit TqrTruckStat(QObject* owner = nullptr);
    ~TqrTruckStat() override;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTruckStat* qrTruckStat = nullptr;

}  // namespace ledgrix::reports::trips
