/*
 * Prepares the trip summary's query from the chosen options and reads one trip's odometer values.
 * The SQL text and the parameters are built from the same flags, so a parameter is bound only when
 * its condition is in the text.
 */
#include "reports/trips/trip_summary_query.h"
#include "reports/trips/trips_query_sql.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"

namespace ledgrix::reports::trips {

namespace tables = data::tables;

void setTripSummaryQuery(db::Query& query, const TripSummaryQuery& o) {
    // Each piece starts with " and ", so any combination can be joined, and tripsSql must place
    // them after an existing condition.
    QString conditions;
    // One end inside the range is enough: for March, a trip from 25 February to 3 March is
    // included through its end date.
    if (o.dateRange)
        conditions += QStringLiteral(" and ((t.StartDate >= :start and t.StartDate <= :end) or "
                                     "(t.EndDate >= :start and t.EndDate <= :end))");
    if (o.tripRange)
        conditions += QStringLiteral(" and t.TripID >= :fromTrip and t.TripID <= :toTrip");
    query.setSql(tripsSql(QStringLiteral("tr.TruckID as TruckId"), conditions, o.selectedOnly, o.tractorPage, o.sort));
    bindTripsParams(query, o.dateRange, o.start, o.end, o.selectedOnly, o.keys);
    if (o.tripRange) {
        query.setParam(QStringLiteral("fromTrip"), o.fromTrip);
        query.setParam(QStringLiteral("toTrip"), o.toTrip);
    }
}

std::optional<TripOdometers> tripSummaryOdometers(std::int64_t tripKey) {
    db::Query q(QStringLiteral("tripSummaryOdometer"), data::zynAlias());
    q.setSql(QStringLiteral("select StartOdometer, EndOdometer from \"%1\" where TripKey = :tripKey")
                 .arg(tables::Trip.aliased()));
    q.setParam(QStringLiteral("tripKey"), db::Value(tripKey));
    q.prepare();
    q.open();
    // Filled while the query is still open; it stays nullopt when the trip has no row.
    std::optional<TripOdometers> out;
    if (!q.isEmpty())
        out = TripOdometers{q.field(0).asFixed(), q.field(1).asFixed()};
    q.close();
    q.unprepare();
    return out;
}

}  // namespace ledgrix::reports::trips
