/*
 * Collects the figures behind the profitability reports into a temporary work table and reads them
 * back. Revenue, expense and fuel rows are summed per trip code by SQL, for the fleet and, in the
 * summary, per driver or tractor; mileage is summed alongside as four kinds of miles. A build
 * needs a work table already created with the matching layout and opened. Both builds run
 * fleetRows first, and the summary later looks up the amounts it remembers to compare rates per
 * mile. The free functions at the end supply keys, names, descriptions and rows read back from the
 * finished table.
 */
#include "reports/management/profitability_work_table.h"

#include "data/tables/definition_options.h"
#include "data/tables/table_definitions.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "reports/management/management_work_table.h"
#include "reports/management/report_work_table.h"

namespace ledgrix::reports::management {

namespace {

using db::Value;
using ledgrix::Fixed;
using ledgrix::Rounding;

// Owns a query for one block and closes and unprepares it in the destructor, so leaving the block
// early releases it too.
class OpenQuery {
public:
    explicit OpenQuery(const QString& sql) : m_query(QStringLiteral("profitability"), data::zynAlias()) { m_query.setSql(sql); }
    ~OpenQuery() {
        m_query.close();
        m_query.unprepare();
    }
    OpenQuery(const OpenQuery&) = delete;
    OpenQuery& operator=(const OpenQuery&) = delete;
    db::Query* operator->() { return &m_query; }
    db::Query& operator*() { return m_query; }
    // Opens the query over the period from `start` to `end`.
    void open(ledgrix::Date start, ledgrix::Date end) {
        // The SQL must name :start and :end. Other parameters, such as :key in mileage, have to be
        // set before this call because it also runs the query.
        m_query.setParam(QStringLiteral("start"), Value(start));
        m_query.setParam(QStringLiteral("end"), Value(end));
        m_query.prepare();
        m_query.open();
    }

private:
    db::Query m_query;
};

// The join that narrows detail rows to a driver's or tractor's trips, and the
// column of the DoT key.
struct ScopeSql {
    QString join;
    QString counted;
};

}  // namespace

// One kind of detail row: its table, date, quantity and amount columns.
struct ItemSource {
    const data::tables::TableName& table;
    const char* dateColumn;
    const char* quantityColumn;
    const char* amountColumn;
    // The leading digit sorts the groups within a key, because the summary's index contains this
    // text: 0MILE, 1REV, 2FUEL, 3EXP, then 5END.
    const char* itemType;
};

constexpr ItemSource Revenue{data::tables::TripRevenue, "ItemDate", "Quantity", "RevenueAmount", "1REV"};
constexpr ItemSource Expense{data::tables::TripExpense, "ItemDate", "Quantity", "ItemAmount", "3EXP"};
constexpr ItemSource Fuel{data::tables::TripFuel, "LogDate", "FuelQuantity", "AmountPaid", "2FUEL"};

namespace {

// The sums of one kind of detail row in the period by trip code; with a key
// column and the join that brings it, by key and trip code.
QString codeSumsSql(const ItemSource& source, const QString& keyColumn = {}, const QString& join = {}) {
    // With a key column, the key is selected first and moves the other columns up by one:
    // fleetRows reads the code at 0, itemsByKey at 1. Rows with a null key are dropped in that
    // case.
    const QString by = keyColumn.isEmpty() ? QString() : keyColumn + QStringLiteral(", ");
    const QString known = keyColumn.isEmpty() ? QString() : keyColumn + QStringLiteral(" is not null and ");
    // Rows lacking either quantity or amount are left out of both sums, and both ends of the
    // period are included. The single arg call replaces the markers in one pass, so inserted text
    // is not scanned for markers again.
    return QStringLiteral("select %1d.ItemCode, sum(d.%2), sum(d.%3) from \"%4\" d %5 where %6d.%3 is not null and "
                          "d.%2 is not null and d.%7 >= :start and d.%7 <= :end group by %1d.ItemCode "
                          "order by %1d.ItemCode")
        .arg(by, QString::fromLatin1(source.quantityColumn), QString::fromLatin1(source.amountColumn),
             source.table.aliased(), join, known, QString::fromLatin1(source.dateColumn));
}

}  // namespace

const QString ProfitabilityCreateFailedText =
    QStringLiteral("Table Creation failed for Profitability report work table ");

// The fleet's rows are filed under DetailKey 0. primaryKey is an auto-increment field, which is
// why insertRow does not set it.
db::TableDef profitabilityFleetLayout() {
    using namespace data::detail;
    db::TableDef t;
    t.fileName = data::tables::RepTemp.file();
    t.fields = {
        autoInc(QStringLiteral("primaryKey")),
        db::longInt(QStringLiteral("DetailKey")),
        db::alpha(QStringLiteral("ItemCode"), 5),
        db::alpha(QStringLiteral("ItemType"), 10),
        db::number(QStringLiteral("Quantity")),
        db::number(QStringLiteral("Amount")),
    };
    t.indexes = {
        db::primaryIndex({QStringLiteral("primaryKey")}),
        db::secondaryIndex(QStringLiteral("idxItemTypeCode"), {QStringLiteral("ItemType"), QStringLiteral("ItemCode")},
                           CaseInsensitive),
        db::secondaryIndex(QStringLiteral("idxItemCode"), {QStringLiteral("itemCode")}, CaseInsensitive),
    };
    return t;
}

// Extends the fleet layout, so a field added there shows up here too. The extra columns hold rates
// per mile on item rows, but insertMileageRow puts miles into two of them.
db::TableDef profitabilitySummaryLayout() {
    using namespace data::detail;
    db::TableDef t = profitabilityFleetLayout();
    t.fields.push_back(db::number(QStringLiteral("DoTDollarMile")));
    t.fields.push_back(db::number(QStringLiteral("FleetDollarMile")));
    t.fields.push_back(db::number(QStringLiteral("Variance")));
    t.indexes.push_back(db::secondaryIndex(QStringLiteral("DetailidxItem"),
                                           {QStringLiteral("DetailKey"), QStringLiteral("itemtype"), QStringLiteral("itemCode")},
                                           CaseInsensitive));
    return t;
}

// Zero miles give a rate of zero instead of a division by zero. Otherwise the rate is rounded to
// three places with halves going away from zero: 1234.50 over 1000 miles is 1.2345 and becomes
// 1.235.
Fixed dollarsPerMile(Fixed amount, Fixed miles) {
    if (miles.isZero())
        return Fixed();
    return Fixed::divide(amount, miles, Rounding::HalfEven).rounded(3, Rounding::HalfAwayFromZero);
}

// On false the caller must not go on to open or fill the table. This layout belongs with
// buildFleetTotals; buildSummary writes columns that it lacks.
bool ProfitabilityWorkTable::CreateWorkTable(db::Table& work, const QString& prefix) {
    return ReportWorkTable::createOrTell(work, prefix, profitabilityFleetLayout(), QStringLiteral("idxItemTypeCode"),
                                         ProfitabilityCreateFailedText);
}

bool ProfitabilityWorkTable::CreateDoTSummaryWorkTable(db::Table& work, const QString& prefix) {
    return ReportWorkTable::createOrTell(work, prefix, profitabilitySummaryLayout(), QStringLiteral("DetailidxItem"),
                                         ProfitabilityCreateFailedText);
}

// Leaves the new row unposted so that the caller can fill further columns first. The caller must
// then post it.
void ProfitabilityWorkTable::insertRow(std::int32_t key, const QString& code, const QString& type, Fixed quantity,
                                       Fixed amount) {
    m_work.append();
    m_work.field(QStringLiteral("DetailKey")).setValue(Value(key));
    m_work.field(QStringLiteral("ItemCode")).setValue(Value(code));
    m_work.field(QStringLiteral("ItemType")).setValue(Value(type));
    m_work.field(QStringLiteral("Quantity")).setValue(Value(quantity));
    m_work.field(QStringLiteral("Amount")).setValue(Value(amount));
}

// Adds its sums to the totals in fleet, which must therefore start at zero. Revenue has its own
// total, while expense and fuel both go to cost: 5000, 1200 and 800 give revenue 5000 and cost
// 2000.
void ProfitabilityWorkTable::fleetRows(FleetFigures& fleet) {
    m_fleetAmounts.clear();
    for (const ItemSource& source : {Revenue, Expense, Fuel}) {
        OpenQuery q(codeSumsSql(source));
        q.open(m_start, m_end);
        const QString type = QString::fromLatin1(source.itemType);
        for (q->first(); !q->eof(); q->next()) {
            const QString code = q->field(0).asString();
            const Fixed sumQuantity = q->field(1).asFixed();
            const Fixed sumAmount = q->field(2).asFixed();
            insertRow(0, code, type, sumQuantity, sumAmount);
            m_work.post();
            // The type is part of the key so that a code used under two types keeps separate
            // amounts.
            m_fleetAmounts[{type, code}] += sumAmount;
            if (type == QLatin1String("1REV")) {
                fleet.FleetTotalRevenue += sumAmount;
            } else {
                fleet.FleetTotalCost += sumAmount;
                // Fuel rows with another code count towards cost but stay out of the figures
                // behind miles per gallon and fuel cost per gallon.
                if (type == QLatin1String("2FUEL") && code == QLatin1String("TF")) {
                    fleet.FleetTractorFuelQuantity += sumQuantity;
                    fleet.FleetTractorFuelAmount += sumAmount;
                }
            }
        }
    }
}

namespace {

// The trips of a driver (a trip driver row of the key) or of a tractor, as a
// join on the detail rows `d`, with the key column.
ScopeSql scopeSql(bool byDriver, const QString& detail) {
    // For drivers the join goes through the trip driver rows, so a trip with two of them gives its
    // full sums to both drivers, and the drivers' figures can add up to more than the fleet's. For
    // tractors the key is TruckNo on the trip.
    return byDriver ? ScopeSql{QStringLiteral("join \"%1\" k on k.TripKey = %2.TripKey")
                                   .arg(data::tables::TripDriver.aliased())
                                   .arg(detail),
                               QStringLiteral("k.DriverKey")}
                    : ScopeSql{QStringLiteral("join \"%1\" k on k.TripKey = %2.TripKey")
                                   .arg(data::tables::Trip.aliased())
                                   .arg(detail),
                               QStringLiteral("k.TruckNo")};
}

}  // namespace

// Reads five neighbouring columns in the order MileageSumsSql lists them, so the two must change
// together. The start is 1 when a key column comes before the sums.
ProfitabilityWorkTable::MileageSums ProfitabilityWorkTable::mileageSums(db::Query& q, int first) {
    MileageSums sums;
    sums.taxableLoaded = q.field(first).asFixed();
    sums.taxableEmpty = q.field(first + 1).asFixed();
    sums.nonTaxableLoaded = q.field(first + 2).asFixed();
    sums.nonTaxableEmpty = q.field(first + 3).asFixed();
    sums.count = q.field(first + 4).asInt();
    return sums;
}

namespace {

// In SQL, sum gives null when there are no values, and coalesce turns that into 0. count(*) still
// tells a period without mileage rows from one whose miles add up to 0.
const QString MileageSumsSql = QStringLiteral(
    "coalesce(sum(m.TaxableMilesLoaded), 0), coalesce(sum(m.TaxableMilesEmpty), 0), "
    "coalesce(sum(m.NonTaxableMilesLoaded), 0), coalesce(sum(m.NonTaxableMilesEmpty), 0), count(*) "
    "from \"%1\" m ").arg(data::tables::TripMileage.aliased());

}  // namespace

// An aggregate query without group by returns one row even when nothing matches, so the fields are
// read without an emptiness check; count is then 0.
ProfitabilityWorkTable::MileageSums ProfitabilityWorkTable::mileage(Scope scope, std::int32_t key) {
    QString sql = QStringLiteral("select ") + MileageSumsSql;
    if (scope == Scope::Driver)
        sql += QStringLiteral("join \"%1\" k on k.TripKey = m.TripKey where k.DriverKey = :key and ")
                   .arg(data::tables::TripDriver.aliased());
    else if (scope == Scope::Tractor)
        sql += QStringLiteral("join \"%1\" k on k.TripKey = m.TripKey where k.TruckNo = :key and ")
                   .arg(data::tables::Trip.aliased());
    else
        sql += QStringLiteral("where ");
    // The branches above all end in "where" or "and" with a space, so the period can be appended
    // to whichever was taken.
    sql += QStringLiteral("m.ItemDate >= :start and m.ItemDate <= :end");
    OpenQuery q(sql);
    if (scope != Scope::Fleet)
        q->setParam(QStringLiteral("key"), Value(key));
    q.open(m_start, m_end);
    return mileageSums(*q, 0);
}

// A key without mileage rows in the period is missing from the map, and buildSummary treats that
// as zero miles.
std::map<std::int32_t, ProfitabilityWorkTable::MileageSums> ProfitabilityWorkTable::mileageByKey(bool byDriver) {
    const ScopeSql narrow = scopeSql(byDriver, QStringLiteral("m"));
    OpenQuery q(QStringLiteral("select %1, ").arg(narrow.counted) + MileageSumsSql + narrow.join +
                QStringLiteral(" where %1 is not null and m.ItemDate >= :start and m.ItemDate <= :end group by %1")
                    .arg(narrow.counted));
    q.open(m_start, m_end);
    std::map<std::int32_t, MileageSums> byKey;
    for (q->first(); !q->eof(); q->next())
        byKey[static_cast<std::int32_t>(q->field(0).asInt())] = mileageSums(*q, 1);
    return byKey;
}

// Keeps a list per key, since a key can have several codes. The SQL orders by key and code, so
// each list is in code order.
std::map<std::int32_t, std::vector<ProfitabilityWorkTable::CodeSums>>
ProfitabilityWorkTable::itemsByKey(bool byDriver, const ItemSource& source) {
    const ScopeSql narrow = scopeSql(byDriver, QStringLiteral("d"));
    OpenQuery q(codeSumsSql(source, narrow.counted, narrow.join));
    q.open(m_start, m_end);
    std::map<std::int32_t, std::vector<CodeSums>> byKey;
    for (q->first(); !q->eof(); q->next())
        byKey[static_cast<std::int32_t>(q->field(0).asInt())].push_back(
            {q->field(1).asString(), q->field(2).asFixed(), q->field(3).asFixed()});
    return byKey;
}

// A mileage row borrows the item columns: Amount holds taxable loaded miles, Quantity taxable
// empty, DoTDollarMile non-taxable loaded and FleetDollarMile non-taxable empty. mileageRow reads
// them back by the same scheme, so change both together.
void ProfitabilityWorkTable::insertMileageRow(std::int32_t key, const MileageSums& sums) {
    insertRow(key, QStringLiteral("MI"), QStringLiteral("0MILE"), sums.taxableEmpty, sums.taxableLoaded);
    m_work.field(QStringLiteral("DoTDollarMile")).setValue(Value(sums.nonTaxableLoaded));
    m_work.field(QStringLiteral("FleetDollarMile")).setValue(Value(sums.nonTaxableEmpty));
    m_work.post();
}

// Returns the miles in the figures alone, because the fleet layout lacks two of the columns that
// insertMileageRow fills.
FleetFigures ProfitabilityWorkTable::buildFleetTotals() {
    m_summaryLayout = false;
    // The lines are read at one moment, and only the work table is written.
    db::Transaction unit(m_work.database(), db::Transaction::Mode::Deferred);
    FleetFigures fleet;
    fleetRows(fleet);
    const MileageSums sums = mileage(Scope::Fleet, 0);
    fleet.FleetTaxableMilesLoaded = sums.taxableLoaded;
    fleet.FleetTaxableMilesEmpty = sums.taxableEmpty;
    fleet.FleetNonTaxableMilesLoaded = sums.nonTaxableLoaded;
    fleet.FleetNonTaxableMilesEmpty = sums.nonTaxableEmpty;
    fleet.FleetTotalMiles = sums.total();
    // A zero divisor gives 0, as happens in a period without miles or tractor fuel.
    const auto quotient4 = [](Fixed a, Fixed b) { return b.isZero() ? Fixed() : Fixed::divide(a, b, Rounding::HalfEven); };
    // Multiplying by 100 before dividing keeps digits that rounding the plain ratio would lose:
    // 150 empty miles out of 1200 give 15000 / 1200 = 12.5.
    fleet.FleetDeadheadPct = quotient4(fleet.emptyMiles() * 100, fleet.FleetTotalMiles);
    fleet.FleetMilesPerGallon = quotient4(fleet.FleetTotalMiles, fleet.FleetTractorFuelQuantity);
    fleet.FleetFuelCostPerGallon = quotient4(fleet.FleetTractorFuelAmount, fleet.FleetTractorFuelQuantity);
    unit.commit();
    return fleet;
}

// Writes the fleet's rows, then for each key its mileage row if there is one, its item rows and a
// closing row. The fleet steps must stay ahead of the key loop, which needs FleetTotalMiles and
// m_fleetAmounts. A key passed twice would get its rows twice.
FleetFigures ProfitabilityWorkTable::buildSummary(bool byDriver, const std::vector<std::int32_t>& keys) {
    m_summaryLayout = true;
    // One transaction for the lot: the lines are read at one moment, only the
    // work table is written, and a commit per row would cost more than the rows.
    db::Transaction unit(m_work.database(), db::Transaction::Mode::Deferred);
    FleetFigures fleet;
    fleetRows(fleet);
    const MileageSums fleetMiles = mileage(Scope::Fleet, 0);
    // Without mileage rows the fleet gets no 0MILE row and its total stays 0, which makes the
    // fleet rates below 0 as well.
    if (fleetMiles.count > 0) {
        insertMileageRow(0, fleetMiles);
        fleet.FleetTaxableMilesLoaded += fleetMiles.taxableLoaded;
        fleet.FleetTaxableMilesEmpty += fleetMiles.taxableEmpty;
        fleet.FleetNonTaxableMilesLoaded += fleetMiles.nonTaxableLoaded;
        fleet.FleetNonTaxableMilesEmpty += fleetMiles.nonTaxableEmpty;
        fleet.FleetTotalMiles += fleetMiles.total();
    }

    // Every key's sums come from one grouped pass over each table, not a
    // query per key: the detail tables have no index to find a key's rows.
    const std::map<std::int32_t, MileageSums> miles = mileageByKey(byDriver);
    const ItemSource sources[] = {Revenue, Expense, Fuel};
    // items[s] belongs to sources[s]; the shared index brings the right item type to the key loop.
    std::map<std::int32_t, std::vector<CodeSums>> items[3];
    for (int s = 0; s < 3; ++s)
        items[s] = itemsByKey(byDriver, sources[s]);

    for (const std::int32_t key : keys) {
        Fixed dotMiles;
        if (const auto sums = miles.find(key); sums != miles.end()) {
            insertMileageRow(key, sums->second);
            dotMiles = sums->second.total();
        }
        for (int s = 0; s < 3; ++s) {
            const auto rows = items[s].find(key);
            if (rows == items[s].end())
                continue;
            const QString type = QString::fromLatin1(sources[s].itemType);
            for (const CodeSums& row : rows->second) {
                // Compares the key's rate with the fleet's for the same type and code. An amount
                // of 3000 on 1500 miles is 2.000, a fleet amount of 50000 on 20000 miles is 2.500,
                // and the variance is -0.500. A key without miles has rate 0, so its variance is
                // the fleet rate negated.
                const auto fleetAmount = m_fleetAmounts.find({type, row.code});
                const Fixed fleetPerMile = fleetAmount == m_fleetAmounts.end()
                                               ? Fixed()
                                               : dollarsPerMile(fleetAmount->second, fleet.FleetTotalMiles);
                const Fixed dotPerMile = dollarsPerMile(row.amount, dotMiles);
                insertRow(key, row.code, type, row.quantity, row.amount);
                m_work.field(QStringLiteral("DoTDollarMile")).setValue(Value(dotPerMile));
                m_work.field(QStringLiteral("FleetDollarMile")).setValue(Value(fleetPerMile));
                m_work.field(QStringLiteral("Variance")).setValue(Value(dotPerMile - fleetPerMile));
                m_work.post();
            }
        }
        // The closing row sorts last within its key. It is written even for a key with no
        // activity, so that key still appears in the result of openSummaryMaster.
        insertRow(key, QStringLiteral("ZZ"), QStringLiteral("5END"), Fixed(), Fixed());
        for (const char* field : {"DoTDollarMile", "FleetDollarMile", "Variance"})
            m_work.field(QString::fromLatin1(field)).setValue(Value(Fixed()));
        m_work.post();
    }
    unit.commit();
    return fleet;
}

// Sorts by name or TruckID without regard to case, and the key breaks ties so that the order is
// stable.
std::vector<ProfitabilityChoice> profitabilityChoices(bool drivers) {
    db::Query q(QStringLiteral("profitabilityTree"), data::zynAlias());
    q.setSql(drivers ? QStringLiteral("select DriverKey, LastName, FirstName from \"%1\" "
                                      "order by LastName collate nocase, FirstName collate nocase, DriverKey")
                           .arg(data::tables::Driver.aliased())
                     : QStringLiteral("select TruckKey, TruckID from \"%1\" order by TruckID collate nocase, TruckKey")
                           .arg(data::tables::Truck.aliased()));
    q.prepare();
    q.open();
    std::vector<ProfitabilityChoice> choices;
    for (q.first(); !q.eof(); q.next()) {
        const auto key = static_cast<std::int32_t>(q.field(0).asInt());
        // The key in brackets tells drivers of the same name apart, as in "Last, First (17)".
        const QString text = drivers ? q.field(1).asString() + QStringLiteral(", ") + q.field(2).asString() +
                                           QStringLiteral(" (") + QString::number(key) + QLatin1Char(')')
                                     : q.field(1).asString();
        choices.push_back({key, text});
    }
    q.close();
    q.unprepare();
    return choices;
}

// Reads the same tables as profitabilityChoices, also without a filter, so it covers the same
// drivers or tractors, but in key order.
std::vector<std::int32_t> allProfitabilityKeys(bool drivers) {
    return keysOf(
        drivers ? QStringLiteral("select DriverKey from \"%1\" order by DriverKey").arg(data::tables::Driver.aliased())
                : QStringLiteral("select TruckKey from \"%1\" order by TruckKey").arg(data::tables::Truck.aliased()));
}

// Gives one row per key and item type, so a driver with three revenue codes and two fuel codes
// gets one 1REV and one 2FUEL row. The query is closed first because the caller's may still be
// open on other SQL.
void openSummaryMaster(db::Query& query) {
    query.close();
    query.setSql(QStringLiteral("select distinct DetailKey, ItemType from \"%1\" order by DetailKey, ItemType")
                     .arg(data::tables::RepTemp.aliased()));
    query.prepare();
    query.open();
}

// Needs a work table with the summary layout. It adds taxable and non-taxable miles together:
// Amount 900 and DoTDollarMile 100 give 1000 loaded. Key 0 asks for the fleet's row.
MileageRow mileageRow(std::int64_t key) {
    db::Query q(QStringLiteral("profitabilityMiles"), data::zynAlias());
    q.setSql(QStringLiteral("select Amount, Quantity, DoTDollarMile, FleetDollarMile from \"%1\" "
                            "where DetailKey = :key and ItemType = '0MILE'")
                 .arg(data::tables::RepTemp.aliased()));
    q.setParam(QStringLiteral("key"), db::Value(key));
    q.prepare();
    q.open();
    MileageRow row;
    if (!q.isEmpty()) {
        row.found = true;
        row.loaded = q.field(0).asFixed() + q.field(2).asFixed();
        row.empty = q.field(1).asFixed() + q.field(3).asFixed();
    }
    q.close();
    q.unprepare();
    return row;
}

// Gives "Last, First M" for a driver, without the initial when there is no middle name, or the
// TruckID for a tractor. An unknown key gives an empty string.
QString resourceName(bool byDriver, std::int64_t key) {
    db::Query q(QStringLiteral("profitabilityName"), data::zynAlias());
    q.setSql(
        byDriver
            ? QStringLiteral("select LastName, FirstName, MiddleName from \"%1\" where DriverKey = :key")
                  .arg(data::tables::Driver.aliased())
            : QStringLiteral("select TruckID from \"%1\" where TruckKey = :key").arg(data::tables::Truck.aliased()));
    q.setParam(QStringLiteral("key"), db::Value(key));
    q.prepare();
    q.open();
    QString name;
    if (!q.isEmpty()) {
        if (byDriver) {
            name = q.field(0).asString() + QStringLiteral(", ") + q.field(1).asString();
            const QString middle = q.field(2).asString();
            if (!middle.isEmpty())
                name += QLatin1Char(' ') + middle.left(1);
        } else {
            name = q.field(0).asString();
        }
    }
    q.close();
    q.unprepare();
    return name;
}

// An empty optional means that the code is not on file, which differs from a code on file whose
// description is blank.
std::optional<QString> itemCodeDescription(const QString& code) {
    db::Query q(QStringLiteral("itemCodeDescription"), data::zynAlias());
    q.setSql(
        QStringLiteral("select ItemCodeDesc from \"%1\" where ItemCode = :code").arg(data::tables::ItemCode.aliased()));
    q.setParam(QStringLiteral("code"), db::Value(code));
    q.prepare();
    q.open();
    std::optional<QString> text;
    if (!q.isEmpty())
        text = q.field(0).asString();
    q.close();
    q.unprepare();
    return text;
}

}  // namespace ledgrix::reports::management
