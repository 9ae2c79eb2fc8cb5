#pragma once
// The trip summary report: one line per work-table row (trip, tractor,
// dates, miles of each kind, tractor-fuel gallons, cost and price per
// gallon), a subtotal after each run of rows of one tractor, and the report
// total with the average price per gallon. Created once at start-up and
// reused by every run; each run passes its options (setSettings).

#include "platform/core/date.h"
#include "platform/report/dataset_cursor.h"
#include "reports/report_form.h"
#include "reports/trips/trips_query_sql.h"

#include <memory>

namespace ledgrix::db {
class Dataset;
}

namespace ledgrix::reports::trips {

// The summary lists its trips in the orders of the trips query.
using TripSummarySort = TripsOrder;

struct TripSummarySettings {
    TripSummarySort sort = TripSummarySort::TractorDate;
    bool dateRange = true;
    bool tripRange = false;
    ledgrix::Date start;  // the range the lines were counted in
    ledgrix::Date end;
    QString fromTrip;
    QString toTrip;
    bool includeOdometer = false;
};

QString tripSummarySortLine(TripSummarySort sort);
QString tripSummaryRangeLine(const TripSummarySettings& settings);
// The text, or "" when it does not read as a number or is below 0.001 in magnitude.
QString BlankIfNearZero(const QString& text);

class TqrTripSummaryForm final : public ReportForm {
public:
    explicit TqrTripSummaryForm(QObject* owner = nullptr);
    ~TqrTripSummaryForm() override;

    void setSettings(const TripSummarySettings& settings) { m_settings = settings; }
    const TripSummarySettings& settings() const { return m_settings; }
    // The rows; without them the form reads the data module's work table.
    void setRows(db::Dataset* rows);

    report::ReportDefinition definition() override;

private:
    TripSummarySettings m_settings;
    std::unique_ptr<report::DatasetCursor> m_rows;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTripSummaryForm* qrTripSummaryForm = nullptr;

}  // namespace ledgrix::reports::trips
