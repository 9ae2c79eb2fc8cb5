#pragma once
// The trips query the trip list and the trip summary share: the trip's
// columns with its tractor's id beside it, the report's own conditions, the
// selection of trips or tractors and one of the three orders.

#include "platform/core/date.h"
#include "platform/db/value.h"

#include <QString>

namespace ledgrix::db {
class Query;
}

namespace ledgrix::reports::trips {

enum class TripsOrder { TractorDate, TractorTrip, Trip };

// The SELECT of the trips: the trip's columns up to Comment, then
// `lastColumns` (e.g. "tr.TruckID as TruckID"), then `conditions` (each beginning " and "), the selection
// (":keys", of tractors with `tractorPage`, else of trips) and the order.
QString tripsSql(const QString& lastColumns, const QString& conditions, bool selectedOnly, bool tractorPage,
                 TripsOrder order);

// Binds the parameters of tripsSql both reports share: ":start" and ":end"
// with `dateRange`, ":keys" with `selectedOnly`.
void bindTripsParams(db::Query& query, bool dateRange, ledgrix::Date start, ledgrix::Date end, bool selectedOnly,
                     const db::Values& keys);

}  // namespace ledgrix::reports::trips
