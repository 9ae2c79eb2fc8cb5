#pragma once
// The trip list: one line per row of the trips query (trip id and number,
// dates, odometers, the first driver and first trailer, the tractor).

#include "platform/core/date.h"
#include "platform/report/dataset_cursor.h"
#include "reports/report_form.h"
#include "reports/trips/trip_list_setup.h"

#include <cstdint>

namespace ledgrix::reports::trips {

struct TripListHeading {
    bool dateRange = false;
    ledgrix::Date start;
    ledgrix::Date end;
    bool selectedOnly = false;
    QString selectionWord;  // " Tractors" or " Trips"
    TripListSort sort = TripListSort::TractorDate;
};

// The header's selection line ("" when neither option applies).
QString tripListSelectionLine(const TripListHeading& heading);
QString tripListSortLine(TripListSort sort);

class TqrTripList final : public ReportForm {
public:
    TqrTripList(db::Dataset& rows, TripListHeading heading, QObject* owner = nullptr);
    ~TqrTripList() override;
    report::ReportDefinition definition() override;

private:
    report::DatasetCursor m_rows;
    TripListHeading m_heading;
};

}  // namespace ledgrix::reports::trips
