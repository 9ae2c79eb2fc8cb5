/*
 * Builds the SQL behind the trip list and looks up one driver and one trailer for a trip.
 * setTripListQuery only puts text and parameters on the caller's query, which the caller then
 * prepares and opens. The two lookups run apart from it, once per call, through firstOfTrip, which
 * opens and closes a query of its own.
 */
#include "reports/trips/trip_list_query.h"
#include "reports/trips/trips_query_sql.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"

namespace ledgrix::reports::trips {

namespace {

namespace tables = data::tables;

const QString NoneText = QStringLiteral("**None**");

// The first value of a one-trip query, or "**None**" when it has no row.
template <class F>
QString firstOfTrip(const QString& sql, std::int32_t tripKey, F text) {
    db::Query q(QStringLiteral("tripListLine"), data::zynAlias());
    q.setSql(sql);
    q.setParam(QStringLiteral("tripKey"), db::Value(tripKey));
    q.prepare();
    q.open();
    q.first();
    // The text function runs only when a row was found and before the close, since it reads the
    // fields of the open query.
    QString out = q.isEmpty() ? NoneText : text(q);
    q.close();
    q.unprepare();
    return out;
}

}  // namespace

void setTripListQuery(db::Query& query, const TripListOptions& o) {
    const QString conditions =
        o.dateRange ? QStringLiteral(" and t.StartDate >= :start and t.StartDate <= :end") : QString();
    query.setSql(tripsSql(QStringLiteral("t.TaxCalculatedFlag as TaxCalculatedFlag, "
                                         "t.DateTaxCalculated as DateTaxCalculated, tr.TruckID as TruckID"),
                          conditions, o.selectedOnly, o.tractorPage, o.sort));
    // The same flags shape the SQL and the binding, so :start and :end are bound just when the
    // condition naming them is in the text. Change both calls together.
    bindTripsParams(query, o.dateRange, o.start, o.end, o.selectedOnly, o.keys);
}

QString tripListDriver(std::int32_t tripKey) {
    // The first trip-driver row in the order of the index on TripKey; a
    // driver missing from the driver table prints as none.
    return firstOfTrip(QStringLiteral("select d.LastName, d.FirstName, d.DriverKey from \"%1\" td "
                                      "left join \"%2\" d on d.DriverKey = td.DriverKey "
                                      "where td.TripKey = :tripKey order by td.TripKey, td.TripDriverNo limit 1")
                           .arg(tables::TripDriver.aliased(), tables::Driver.aliased()),
                       tripKey, [](db::Query& q) {
                           // The left join keeps a trip-driver row whose driver is gone, with
                           // every driver column null. The key is tested because a name could be
                           // blank for a driver that exists.
                           if (q.field(2).isNull())
                               return NoneText;
                           // "Smith " and "John" give "Smith, J."; a blank first name leaves
                           // "Smith, .".
                           return q.field(0).asString().trimmed() + QStringLiteral(", ") +
                                  q.field(1).asString().trimmed().left(1) + QLatin1Char('.');
                       });
}

// Works as tripListDriver does: the lowest TripTrailerNo wins, and a null TrailerKey from the left
// join means that the trailer row is gone. The id is returned untrimmed.
QString tripListTrailer(std::int32_t tripKey) {
    return firstOfTrip(QStringLiteral("select tl.TrailerId, tl.TrailerKey from \"%1\" tt "
                                      "left join \"%2\" tl on tl.TrailerKey = tt.TrailerKey "
                                      "where tt.TripKey = :tripKey order by tt.TripKey, tt.TripTrailerNo limit 1")
                           .arg(tables::TripTrailer.aliased(), tables::Trailer.aliased()),
                       tripKey, [](db::Query& q) { return q.field(1).isNull() ? NoneText : q.field(0).asString(); });
}

}  // namespace ledgrix::reports::trips
