/*
 * Turns a tractor key into its TruckID through one parameterised query that is opened and released
 * within each call.
 */
#include "reports/management/interval_utilization_data.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"

namespace ledgrix::reports::management {

QString intervalTractorId(std::int64_t truckKey) {
    db::Query q(QStringLiteral("trendTractorId"), data::zynAlias());
    q.setSql(QStringLiteral("select TruckID from \"%1\" where TruckKey = :key").arg(data::tables::Truck.aliased()));
    q.setParam(QStringLiteral("key"), db::Value(truckKey));
    q.prepare();
    q.open();
    // Read before the close, since the row belongs to the open query; key 57 without a row gives
    // "57".
    const QString id = q.isEmpty() ? QString::number(truckKey) : q.field(0).asString();
    q.close();
    q.unprepare();
    return id;
}

}  // namespace ledgrix::reports::management
