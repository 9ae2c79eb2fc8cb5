#pragma once
// The performance trends report form: one line per tractor or driver with its
// miles and miles per gallon in each of the twelve intervals, its total miles
// and average MPG, and the interval totals over every item at the end. It
// reads the work table rpTemp.db in the performance trends layout (twelve
// consecutive rows per item, interval 1 first), bound to repTempTable.

#include "platform/report/dataset_cursor.h"
#include "reports/management/iur_form.h"
#include "reports/report_form.h"

namespace ledgrix::reports::management {

// The MPG text of miles over fuel: "#0.00;; ", blank without fuel.
QString intervalMpgText(ledgrix::Fixed miles, ledgrix::Fixed fuel);

class TqrIntervalUtilization final : public ReportForm {
public:
    TqrIntervalUtilization(const IntervalTable& intervals, bool forDrivers, QObject* owner = nullptr);
    ~TqrIntervalUtilization() override;

    report::ReportDefinition definition() override;

private:
    IntervalTable m_intervals;
    bool m_forDrivers;
    report::DatasetCursor m_rows;
};

}  // namespace ledgrix::reports::management
