/*
 * Reads the pick lists of an options dialog, drivers and item codes, with one short query each.
 * The rows are copied into a container before the local query is closed and unprepared, so the
 * result does not depend on the query afterwards.
 */
#include "reports/management/money_detail_data.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"
#include "platform/db/sql_dialect.h"
#include "reports/management/money_detail_query.h"

namespace ledgrix::reports::management {

std::vector<std::pair<QString, std::int32_t>> moneyDetailDrivers() {
    db::Query q(QStringLiteral("moneyDetailDrivers"), data::zynAlias());
    q.setSql(QStringLiteral("select DriverKey, LastName, FirstName from \"%1\" order by %2, %3, DriverKey")
                 .arg(data::tables::Driver.aliased(), db::caseless(QStringLiteral("LastName")),
                      db::caseless(QStringLiteral("FirstName"))));
    q.prepare();
    q.open();
    std::vector<std::pair<QString, std::int32_t>> drivers;
    // The key in the text tells two drivers of one name apart: key 12 with last name A and first
    // name B gives "A, B (12)".
    for (q.first(); !q.eof(); q.next())
        drivers.emplace_back(q.field(1).asString() + QStringLiteral(", ") + q.field(2).asString() + QStringLiteral(" (") +
                                 QString::number(q.field(0).asInt()) + QLatin1Char(')'),
                             static_cast<std::int32_t>(q.field(0).asInt()));
    q.close();
    q.unprepare();
    return drivers;
}

QStringList moneyItemCodes(MoneyKind kind) {
    db::Query codes(QStringLiteral("moneyDetailCodes"), data::zynAlias());
    codes.setSql(QStringLiteral("select ItemCode from \"%1\" where ItemCodeCategory = :category "
                                "order by ItemCode, ItemCodeCategory")
                     .arg(data::tables::ItemCode.aliased()));
    // The report query binds its category from the same record, so the codes listed here belong to
    // the category its join accepts.
    codes.setParam(QStringLiteral("category"), db::Value(moneyCodeCategory(kind)));
    codes.prepare();
    codes.open();
    QStringList items;
    for (codes.first(); !codes.eof(); codes.next())
        items.append(codes.field(0).asString());
    codes.close();
    codes.unprepare();
    return items;
}

}  // namespace ledgrix::reports::management
