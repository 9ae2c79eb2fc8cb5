/*
 * Reads trips and tractors from the database, either straight into check trees or as lists, counts
 * and limits for report selections. Each function that queries builds its own query, opens it,
 * copies out what it needs, then closes and unprepares it, so no result depends on a query left
 * open. The tree fillers store the record's key as the node's data beside the text, which lets a
 * checked node lead back to its record.
 */
#include "reports/trip_tree.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"
#include "platform/db/sql_dialect.h"
#include "platform/ui/check_tree.h"

namespace ledgrix::reports {

namespace tables = data::tables;

QString tripNodeText(const QString& tripId, std::int32_t tripKey) {
    return tripId + QStringLiteral(" (") + QString::number(tripKey) + QStringLiteral(")");
}

// Unlike tripNodeText(), this puts no blank before the parenthesis: "Doe", "Ann" and 5 give "Doe,
// Ann(5)".
QString driverNodeText(const QString& lastName, const QString& firstName, std::int32_t driverKey) {
    return lastName + QStringLiteral(", ") + firstName + QStringLiteral("(") + QString::number(driverKey) +
           QStringLiteral(")");
}

int fillTripTree(ui::CheckTree& tree) { return fillTripTree(tree, tripNodeText); }

// Clearing first keeps a refill from doubling the nodes. The highest TripKey comes first, and
// without trips the tree stays empty and the result is 0.
int fillTripTree(ui::CheckTree& tree, QString (*nodeText)(const QString& tripId, std::int32_t tripKey)) {
    tree.clearNodes();
    db::Query query(QStringLiteral("tripTree"), data::zynAlias());
    query.setSql(
        QStringLiteral("select TripKey, TripID from \"%1\" order by TripKey desc").arg(tables::Trip.aliased()));
    query.prepare();
    query.open();
    int count = 0;
    for (query.first(); !query.eof(); query.next()) {
        const auto key = static_cast<std::int32_t>(query.field(0).asInt());
        tree.addNode(nodeText(query.field(1).asString(), key), key);
        ++count;
    }
    query.close();
    query.unprepare();
    return count;
}

int fillTractorTree(ui::CheckTree& tree) {
    tree.clearNodes();
    db::Query query(QStringLiteral("tractorTree"), data::zynAlias());
    query.setSql(QStringLiteral("select TruckKey, TruckID from \"%1\" order by TruckID").arg(tables::Truck.aliased()));
    query.prepare();
    query.open();
    int count = 0;
    for (query.first(); !query.eof(); query.next()) {
        tree.addNode(query.field(1).asString(), static_cast<int>(query.field(0).asInt()));
        ++count;
    }
    query.close();
    query.unprepare();
    return count;
}

// IDs that differ only in case, such as "a1" and "A1", rank as equal here; TruckKey then decides,
// so their order does not vary between runs.
std::vector<std::pair<std::int32_t, QString>> tractorsByIdIgnoringCase() {
    db::Query query(QStringLiteral("tractorsByIdIgnoringCase"), data::zynAlias());
    query.setSql(QStringLiteral("select TruckKey, TruckID from \"%1\" order by %2, TruckKey")
                     .arg(tables::Truck.aliased(), db::caseless(QStringLiteral("TruckID"))));
    query.prepare();
    query.open();
    std::vector<std::pair<std::int32_t, QString>> tractors;
    for (query.first(); !query.eof(); query.next())
        tractors.emplace_back(static_cast<std::int32_t>(query.field(0).asInt()), query.field(1).asString());
    query.close();
    query.unprepare();
    return tractors;
}

int tripCount() {
    db::Query query(QStringLiteral("tripCount"), data::zynAlias());
    query.setSql(QStringLiteral("select count(*) from \"%1\"").arg(tables::Trip.aliased()));
    query.prepare();
    query.open();
    const int count = query.isEmpty() ? 0 : static_cast<int>(query.field(0).asInt());
    query.close();
    query.unprepare();
    return count;
}

}  // namespace ledgrix::reports

namespace ledgrix::reports {

ledgrix::Date earliestTripStart() {
    db::Query query(QStringLiteral("tripEarliest"), data::zynAlias());
    query.setSql(QStringLiteral("select min(StartDate) from \"%1\"").arg(tables::Trip.aliased()));
    query.prepare();
    query.open();
    // min() over an empty table still gives one row, holding null, so there is a field to read;
    // the date is then what asDate() makes of null.
    const ledgrix::Date earliest = query.field(0).asDate();
    query.close();
    query.unprepare();
    return earliest;
}

// Without trips both fields are null, so the bounds mean something only when tripCount() is above
// 0.
TripKeyBounds tripKeyBounds() {
    db::Query query(QStringLiteral("tripKeyBounds"), data::zynAlias());
    query.setSql(QStringLiteral("select min(TripKey), max(TripKey) from \"%1\"").arg(tables::Trip.aliased()));
    query.prepare();
    query.open();
    const TripKeyBounds bounds{static_cast<std::int32_t>(query.field(0).asInt()),
                               static_cast<std::int32_t>(query.field(1).asInt())};
    query.close();
    query.unprepare();
    return bounds;
}

namespace {

// `condition` goes into the SQL as written, so it must be fixed text from the code; the two limits
// travel as bound parameters. `low` and `high` are the placeholder names without the colon,
// "start" for :start.
std::vector<std::int32_t> tripKeys(const QString& condition, const QString& low, const db::Value& lowValue,
                                   const QString& high, const db::Value& highValue) {
    db::Query query(QStringLiteral("tripKeys"), data::zynAlias());
    query.setSql(QStringLiteral("select TripKey from \"%1\" where ").arg(tables::Trip.aliased()) + condition +
                 QStringLiteral(" order by TripKey"));
    query.setParam(low, lowValue);
    query.setParam(high, highValue);
    query.prepare();
    query.open();
    std::vector<std::int32_t> keys;
    for (query.first(); !query.eof(); query.next())
        keys.push_back(static_cast<std::int32_t>(query.field(0).asInt()));
    query.close();
    query.unprepare();
    return keys;
}

}  // namespace

// Both ends count: with trips 4, 6 and 9, the limits 4 and 6 give 4 and 6. A low above high gives
// an empty list.
std::vector<std::int32_t> tripKeysBetween(std::int32_t low, std::int32_t high) {
    return tripKeys(QStringLiteral("TripKey >= :low and TripKey <= :high"), QStringLiteral("low"), db::Value(low),
                    QStringLiteral("high"), db::Value(high));
}

// Trips without a start date are left out, since in SQL a comparison with null is never true.
std::vector<std::int32_t> tripKeysStartingBetween(ledgrix::Date start, ledgrix::Date end) {
    return tripKeys(QStringLiteral("StartDate >= :start and StartDate <= :end"), QStringLiteral("start"),
                    db::Value(start), QStringLiteral("end"), db::Value(end));
}

// The direction applies to StartDate alone, so among trips with the same start the lowest TripKey
// wins either way: of keys 4 and 9 it is 4. An empty result means no trips, or a chosen trip whose
// ID is blank.
QString tripIdByStartDate(bool latest) {
    db::Query query(QStringLiteral("tripIdByStartDate"), data::zynAlias());
    query.setSql(QStringLiteral("select TripID from \"%1\" order by StartDate ").arg(tables::Trip.aliased()) +
                 (latest ? QStringLiteral("desc") : QStringLiteral("asc")) + QStringLiteral(", TripKey limit 1"));
    query.prepare();
    query.open();
    const QString id = query.isEmpty() ? QString() : query.field(0).asString();
    query.close();
    query.unprepare();
    return id;
}

}  // namespace ledgrix::reports
