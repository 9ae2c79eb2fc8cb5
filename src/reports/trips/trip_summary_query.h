#pragma once
// The trips query of the trip summary: trips with a start or end date in the
// range, trip ids in the range (compared as text), optionally only the given
// trips or the trips of the given tractors, in the summary's order.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/db/value.h"
#include "reports/trips/qr_trip_summary_form.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ledgrix::db {
class Query;
}

namespace ledgrix::reports::trips {

struct TripSummaryQuery {
    bool dateRange = false;
    ledgrix::Date start;
    ledgrix::Date end;
    bool tripRange = false;
    QString fromTrip;
    QString toTrip;
    bool selectedOnly = false;
    bool tractorPage = false;  // the selection is of tractors (else of trips)
    db::Values keys;           // the checked tractor or trip keys
    TripSummarySort sort = TripSummarySort::TractorDate;
};

// Sets the trips query of the options on `query` (SQL and bound parameters).
void setTripSummaryQuery(db::Query& query, const TripSummaryQuery& options);

struct TripOdometers {
    Fixed start;
    Fixed end;
};

// The trip's start and end odometer readings; nullopt when the trip is gone.
std::optional<TripOdometers> tripSummaryOdometers(std::int64_t tripKey);

}  // namespace ledgrix::reports::trips
