#pragma once
// The trips query of the trip list: trips by start-date range, optionally
// only the given trips or the trips of the given tractors, in one of three
// orders, with the tractor id beside each trip.

#include "platform/core/date.h"
#include "platform/db/value.h"
#include "reports/trips/trips_query_sql.h"

#include <QString>

#include <cstdint>

namespace ledgrix::db {
class Query;
}

namespace ledgrix::reports::trips {

// The list prints its trips in the orders of the trips query.
using TripListSort = TripsOrder;

struct TripListOptions {
    bool dateRange = true;
    ledgrix::Date start;
    ledgrix::Date end;
    bool selectedOnly = false;
    bool tractorPage = false;  // the selection is of tractors (else of trips)
    db::Values keys;           // the checked tractor or trip keys
    TripListSort sort = TripListSort::TractorDate;
};

// Sets the trips query of the options on `query` (SQL and bound parameters).
void setTripListQuery(db::Query& query, const TripListOptions& options);

// "LastName, F." of the trip's first trip-driver row; "**None**" without one.
QString tripListDriver(std::int32_t tripKey);
// The TrailerId of the trip's first trip-trailer row; "**None**" without one.
QString tripListTrailer(std::int32_t tripKey);

}  // namespace ledgrix::reports::trips
