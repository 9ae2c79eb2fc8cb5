/*
 * Builds the SQL shared by the trip reports and binds its common parameters; both functions must
 * get the same selectedOnly, so that the :keys placeholder and its list go together.
 */
#include "reports/trips/trips_query_sql.h"

#include "data/tables/table_names.h"
#include "platform/db/dataset.h"

namespace ledgrix::reports::trips {

namespace tables = data::tables;

QString tripsSql(const QString& lastColumns, const QString& conditions, bool selectedOnly, bool tractorPage,
                 TripsOrder order) {
    // The condition 1 = 1 lets each later part simply begin with " and ". The left join keeps
    // trips without a tractor.
    QString sql = QStringLiteral(
        "select t.TripKey as TripKey, t.TripID as TripID, t.StartDate as StartDate, t.StartOdometer as StartOdometer, "
        "t.EndDate as EndDate, t.EndOdometer as EndOdometer, t.TruckNo as TruckNo, t.ItemCommodity as ItemCommodity, "
        "t.ItemGroup as ItemGroup, t.Comment as Comment, %1 "
        "from \"%2\" t left join \"%3\" tr on tr.TruckKey = t.TruckNo where 1 = 1")
                      .arg(lastColumns, tables::Trip.aliased(), tables::Truck.aliased());
    sql += conditions;
    if (selectedOnly)
        sql += tractorPage ? QStringLiteral(" and t.TruckNo in (:keys)") : QStringLiteral(" and t.TripKey in (:keys)");
    // TripKey comes last in each order, so trips that are otherwise equal keep a fixed sequence.
    switch (order) {
    case TripsOrder::TractorDate: sql += QStringLiteral(" order by tr.TruckID, t.StartDate, t.TripKey"); break;
    case TripsOrder::TractorTrip: sql += QStringLiteral(" order by tr.TruckID, t.TripID, t.TripKey"); break;
    case TripsOrder::Trip: sql += QStringLiteral(" order by t.TripID, t.TripKey"); break;
    }
    return sql;
}

void bindTripsParams(db::Query& query, bool dateRange, ledgrix::Date start, ledgrix::Date end, bool selectedOnly,
                     const db::Values& keys) {
    // Clears what an earlier use of the query object left. With dateRange, the caller's conditions
    // must contain :start and :end.
    query.clearParams();
    if (dateRange) {
        query.setParam(QStringLiteral("start"), start);
        query.setParam(QStringLiteral("end"), end);
    }
    if (selectedOnly)
        query.setParamList(QStringLiteral("keys"), keys);
}

}  // namespace ledgrix::reports::trips
