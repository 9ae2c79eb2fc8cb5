#include "reports/trips/trip_summary_query.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"

namespace ledgrix::reports::trips {

namespace tables = data::tables;

void setTripSummaryQuery(db::Query& query, const TripSummaryQuery& o) {
    QString sql = QStringLiteral(
        "select t.TripKey as TripKey, t.TripID as TripID, t.StartDate as StartDate, t.StartOdometer as StartOdometer, "
        "t.EndDate as EndDate, t.EndOdometer as EndOdometer, t.TruckNo as TruckNo, t.ItemCommodity as ItemCommodity, "
        "t.ItemGroup as ItemGroup, t.Comment as Comment, tr.TruckID as TruckId "
        "from \"%1\" t left join \"%2\" tr on tr.TruckKey = t.TruckNo where 1 = 1")
                      .arg(tables::Trip.aliased(), tables::Truck.aliased());
    if (o.dateRange)
        sql += QStringLiteral(" and ((t.StartDate >= :start and t.StartDate <= :end) or "
                              "(t.EndDate >= :start and t.EndDate <= :end))");
    if (o.tripRange)
        sql += QStringLiteral(" and t.TripID >= :fromTrip and t.TripID <= :toTrip");
    if (o.selectedOnly)
        sql += o.tractorPage ? QStringLiteral(" and t.TruckNo in (:keys)") : QStringLiteral(" and t.TripKey in (:keys)");
    switch (o.sort) {
    case TripSummarySort::TractorDate: sql += QStringLiteral(" order by tr.TruckID, t.StartDate, t.TripKey"); break;
    case TripSummarySort::TractorTrip: sql += QStringLiteral(" order by tr.TruckID, t.TripID, t.TripKey"); break;
    case TripSummarySort::Trip: sql += QStringLiteral(" order by t.TripID, t.TripKey"); break;
    }
    query.setSql(sql);
    query.clearParams();
    if (o.dateRange) {
        query.setParam(QStringLiteral("start"), o.start);
        query.setParam(QStringLiteral("end"), o.end);
    }
    if (o.tripRange) {
        query.setParam(QStringLiteral("fromTrip"), o.fromTrip);
        query.setParam(QStringLiteral("toTrip"), o.toTrip);
    }
    if (o.selectedOnly)
        query.setParamList(QStringLiteral("keys"), o.keys);
}

std::optional<TripOdometers> tripSummaryOdometers(std::int64_t tripKey) {
    db::Query q(QStringLiteral("tripSummaryOdometer"), data::zynAlias());
    q.setSql(QStringLiteral("select StartOdometer, EndOdometer from \"%1\" where TripKey = :tripKey")
                 .arg(tables::Trip.aliased()));
    q.setParam(QStringLiteral("tripKey"), db::Value(tripKey));
    q.prepare();
    q.open();
    std::optional<TripOdometers> out;
    if (!q.isEmpty())
        out = TripOdometers{q.field(0).asFixed(), q.field(1).asFixed()};
    q.close();
    q.unprepare();
    return out;
}

}  // namespace ledgrix::reports::trips
