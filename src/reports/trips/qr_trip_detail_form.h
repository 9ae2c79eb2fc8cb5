#pragma once
// The trip detail report form: trip after trip of the trip table (in the
// index and within the filter its run set), the trip's header, one line per
// work row of the trip (rpTemp.db as the trip detail gathering fills it, by
// jurisdiction, tractor and date), the trip's totals, marked "Partial" when
// the trip has lines outside the date range, and the totals of the report.
// A trip without work rows prints nothing.
//
// Created once at start-up and used by every run; each run sets its heading
// before the preview, and every total starts afresh with each generation.

#include "platform/core/date.h"
#include "platform/report/dataset_cursor.h"
#include "reports/report_form.h"

#include <QString>

namespace ledgrix::reports::trips {

struct TripDetailHeading {
    QString detailLine;  // "Detail By Trip" or "Detail By Tractor"
    QString rangeLine;   // "For Trips between ..." or "For Selected Trips"
    QString sortLine;    // "Sorted by Tractor ID / Date", ...
    // With the date range the trip footer tells trips with lines outside it.
    bool byDateRange = false;
    ledgrix::Date startDate;
    ledgrix::Date endDate;
};

class TqrTripDetailForm final : public ReportForm {
public:
    explicit TqrTripDetailForm(QObject* owner = nullptr);
    ~TqrTripDetailForm() override;

    void setHeading(const TripDetailHeading& heading) { m_heading = heading; }
    const TripDetailHeading& heading() const { return m_heading; }

    report::ReportDefinition definition() override;

private:
    TripDetailHeading m_heading;
    report::DatasetCursor m_trips;
    report::DatasetCursor m_lines;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTripDetailForm* qrTripDetailForm = nullptr;

}  // namespace ledgrix::reports::trips
