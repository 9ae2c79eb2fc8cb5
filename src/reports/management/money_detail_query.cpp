/*
 * Builds the SQL and parameters for a report over revenue or expense lines. A constant record per
 * kind supplies the table, columns and code category, so one statement text serves both. The sort
 * number decides the order of the rows and also the breakItem column, and the two must agree: the
 * report starts a new group when breakItem changes, so the rows of a group have to be adjacent.
 */
#include "reports/management/money_detail_query.h"

#include "data/tables/table_names.h"
#include "platform/db/dataset.h"

namespace ledgrix::reports::management {

namespace {

namespace tables = data::tables;

struct LineTable {
    tables::TableName table;
    const char* amount;
    const char* key;
    const char* category;
};
const LineTable Revenue{tables::TripRevenue, "RevenueAmount", "RevenueKey", "R"};
const LineTable Expense{tables::TripExpense, "ItemAmount", "ItemEntryKey", "V"};
const LineTable& lineTable(MoneyKind kind) { return kind == MoneyKind::Revenue ? Revenue : Expense; }

// Drivers sort by name; the driver's key after the name keeps two drivers
// of one name apart, so each driver's group stays whole.
const QString DriverOrder = QStringLiteral("d.LastName, d.FirstName, l.DriverKey");

QString sortOrder(bool forDrivers, int sort) {
    // TruckNo after TruckID does for tractors what the driver key does for drivers: two tractors
    // sharing an id keep separate, unbroken groups.
    const QString item = forDrivers ? DriverOrder : QStringLiteral("k.TruckID, t.TruckNo");
    const QString code = QStringLiteral("l.ItemCode");
    const QString date = QStringLiteral("l.ItemDate");
    switch (sort) {
    case 1:
        return item + QStringLiteral(", ") + date + QStringLiteral(", ") + code;
    case 2:
        return code + QStringLiteral(", ") + item + QStringLiteral(", ") + date;
    case 3:
        return code + QStringLiteral(", ") + date + QStringLiteral(", ") + item;
    // Sort 0 and numbers outside 1 to 3 end here: tractor or driver, then code, then date.
    default:
        return item + QStringLiteral(", ") + code + QStringLiteral(", ") + date;
    }
}

// Sorts 2 and 3 begin with the code, the others with the tractor or driver, so the limit of 2 has
// to follow the cases in sortOrder.
QString breakItem(bool forDrivers, int sort) {
    if (sort >= 2)
        return QStringLiteral("l.ItemCode");
    return forDrivers ? QStringLiteral("l.DriverKey") : QStringLiteral("t.TruckNo");
}

}  // namespace

QString moneyAmountField(MoneyKind kind) { return QString::fromLatin1(lineTable(kind).amount); }

QString moneyCodeCategory(MoneyKind kind) { return QString::fromLatin1(lineTable(kind).category); }

// The joins are inner, so a line appears only when its code, trip, tractor and driver records all
// exist. Lines dated on the start or end day are included.
void setMoneyDetailQuery(db::Query& query, const MoneyDetailOptions& o) {
    const LineTable& t = lineTable(o.kind);
    // The caller may pass a query that served another statement; clearing it removes optional
    // parameters such as code or keys that this run might not set.
    query.setSql(QString());
    query.clearParams();
    QString sql = QStringLiteral("select l.") + QString::fromLatin1(t.amount) +
                  QStringLiteral(", l.TripKey, l.ItemDate, l.Comment, ");
    if (o.kind == MoneyKind::Revenue)
        sql += QStringLiteral("l.Hours, ");
    sql += QStringLiteral("l.Quantity, l.Rate, l.DriverKey, l.InvoiceNumber, l.ItemCode, c.ItemCodeDesc, t.TripID, "
                          "l.ItemDesc, t.TruckNo, k.TruckID, d.LastName || ', ' || substr(d.FirstName, 1, 1) as driverName, "
                          "d.LastName, d.FirstName, ") +
           breakItem(o.forDrivers, o.sort) + QStringLiteral(" as breakItem from \"") + t.table.aliased() +
           QStringLiteral("\" l ");
    // Only codes of the twin's category.
    sql += QStringLiteral("join \"%1\" c on c.ItemCode = l.ItemCode and c.ItemCodeCategory = :category "
                          "join \"%2\" t on t.TripKey = l.TripKey "
                          "join \"%3\" k on k.TruckKey = t.TruckNo "
                          "join \"%4\" d on d.DriverKey = l.DriverKey "
                          "where l.ItemDate >= :start and l.ItemDate <= :end")
               .arg(tables::ItemCode.aliased(), tables::Trip.aliased(), tables::Truck.aliased(),
                    tables::Driver.aliased());
    query.setParam(QStringLiteral("category"), db::Value(QString::fromLatin1(t.category)));
    query.setParam(QStringLiteral("start"), db::Value(o.start));
    query.setParam(QStringLiteral("end"), db::Value(o.end));
    if (o.oneCode) {
        sql += QStringLiteral(" and l.ItemCode = :code");
        query.setParam(QStringLiteral("code"), db::Value(o.code));
    }
    // The key list is bound only when it narrows the result: 3 of 10 checked entries filter, 10 of
    // 10 do not. An empty selection adds no filter either; checkMoneyDetail stops that case before
    // printing.
    if (o.selectedOnly && static_cast<int>(o.checkedKeys.size()) < o.entryCount && !o.checkedKeys.empty()) {
        db::Values keys;
        for (std::int32_t key : o.checkedKeys)
            keys.emplace_back(key);
        // Drivers are matched through the trip's driver records, not the line's own DriverKey.
        // Using exists instead of a join keeps a trip with two selected drivers from listing its
        // lines twice.
        sql += o.forDrivers ? QStringLiteral(" and exists (select 1 from \"%1\" td "
                                             "where td.TripKey = l.TripKey and td.DriverKey in (:keys))")
                                  .arg(tables::TripDriver.aliased())
                            : QStringLiteral(" and t.TruckNo in (:keys)");
        query.setParamList(QStringLiteral("keys"), keys);
    }
    // The line's key comes last, so lines equal in the other sort items are ordered by key.
    sql += QStringLiteral(" order by ") + sortOrder(o.forDrivers, o.sort) + QStringLiteral(", l.") +
           QString::fromLatin1(t.key);
    query.setSql(sql);
}

}  // namespace ledgrix::reports::management
