/*
 * Computes the statistics rows from trip mileage and tractor fuel and appends them to the work
 * table. build picks the tractor or driver path; each sums miles and fuel in separate queries,
 * matches them by key in memory, derives the ratios in statisticsRow and stores the result through
 * appendRow. Joining miles and fuel lines in one query would multiply the sums. The driver path
 * also fills a DriverOverstatement with the miles counted more than once, and a fleet row may
 * follow at the end. The table must be open before build is called. The remaining functions supply
 * the dialog's lists, the answer directory and the sort query.
 */
#include "reports/trips/statistics_work_table.h"

#include "data/tables/table_names.h"
#include "data/utility_proc.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"

#include <QDir>
#include <map>
#include <optional>

namespace ledgrix::reports::trips {

namespace tables = data::tables;

const QString YtdTotalName = QStringLiteral("YTD Total");

// Raised by overstatedMiles. The number in the text is a literal, so it has to be changed together
// with DriverOverstatement::MaxDrivers.
eTooManyDriversError::eTooManyDriversError()
    : std::runtime_error("More than 200 drivers share trips as second or later driver; the report cannot list them.") {}

namespace {

using ledgrix::Fixed;
using ledgrix::Rounding;

// A scratch query with its parameters, closed and unprepared when it goes.
class ScratchQuery {
public:
    explicit ScratchQuery(const QString& sql) : m_query(QStringLiteral("statisticsQuery"), data::zynAlias()) { m_query.setSql(sql); }
    ~ScratchQuery() {
        m_query.close();
        m_query.unprepare();
    }
    // Copying is ruled out because each object closes and unprepares its own query at the end of
    // its life.
    ScratchQuery(const ScratchQuery&) = delete;
    ScratchQuery& operator=(const ScratchQuery&) = delete;

    void param(const char* name, const db::Value& value) { m_query.setParam(QString::fromLatin1(name), value); }
    void list(const char* name, const db::Values& values) { m_query.setParamList(QString::fromLatin1(name), values); }
    // Parameters must be bound before this call. The query is already on its first row on return,
    // so callers loop with eof and next alone. The reference is valid only while the ScratchQuery
    // lives.
    db::Query& open() {
        m_query.prepare();
        m_query.open();
        m_query.first();
        return m_query;
    }

private:
    db::Query m_query;
};

Fixed fixedOf(const db::Query& q, const char* field) { return q.field(QString::fromLatin1(field)).asFixed(); }

// Reads the aliases that MileColumns defines, so it fits only queries built with those columns.
// The values are placed by position: taxable loaded, taxable empty, non-taxable loaded,
// non-taxable empty.
MileSums mileSums(const db::Query& q) {
    return {fixedOf(q, "tml"), fixedOf(q, "tme"), fixedOf(q, "ntml"), fixedOf(q, "ntme")};
}

// The last value marks the fuel as found, which statisticsRow tests before it fills the fuel
// columns.
FuelSums fuelSums(const db::Query& q) { return {fixedOf(q, "qty"), fixedOf(q, "amt"), true}; }

// A zero divisor yields zero instead of a division error, so an item without miles or gallons
// still gets a row.
Fixed ratio(Fixed a, Fixed b) { return b.isZero() ? Fixed() : Fixed::divide(a, b, Rounding::HalfAwayFromZero); }

db::Values truckIdValues(const QStringList& ids) {
    db::Values values;
    for (const QString& id : ids)
        values.emplace_back(id);
    return values;
}

// The tractor fuel bought in the range, summed as qty and amt per `key` (a
// select column) over the trips that `joins` reach from the fuel lines f;
// `tail` holds the limit and the group and order clauses.
QString fuelSql(const char* key, const QString& joins, const QString& tail) {
    // The parts are joined as plain text, so joins and a limit inside tail must each end with a
    // space. Both dates are inclusive.
    return QStringLiteral("select %1, sum(f.FuelQuantity) as qty, sum(f.AmountPaid) as amt from \"%2\" f ")
               .arg(QLatin1String(key), tables::TripFuel.aliased()) +
           joins + QStringLiteral("where f.ItemCode = 'TF' and f.LogDate >= :start and f.LogDate <= :end ") + tail;
}

// Binds the range of `options` in each query and, for a selection, its keys as `listName`.
void bindSelection(std::initializer_list<ScratchQuery*> queries, const StatisticsOptions& options,
                   const char* listName, const db::Values& keys) {
    // The key list is bound only for a selection, because only then does the SQL text contain the
    // list parameter. The name passed must be the one written in the limit clause.
    for (ScratchQuery* q : queries) {
        q->param("start", options.start);
        q->param("end", options.end);
        if (options.selectedOnly)
            q->list(listName, keys);
    }
}

// Expects the mileage table under the alias m. The result names are read by mileSums and have to
// change together with it.
const char* const MileColumns =
    "sum(m.TaxableMilesLoaded) as tml, sum(m.TaxableMilesEmpty) as tme, "
    "sum(m.NonTaxableMilesLoaded) as ntml, sum(m.NonTaxableMilesEmpty) as ntme ";

// The miles of a range summed per driver of each trip: `columns` (each
// followed by ", ") before the sums, then `limit` and `groupAndOrder`.
QString driverMilesSql(const QString& columns, const QString& limit, const QString& groupAndOrder) {
    // The join gives each mileage line once per driver of its trip. A 500 mile trip with two
    // drivers therefore adds 500 to both, 1000 in all; overstatedMiles measures that surplus.
    return QStringLiteral("select ") + columns + QLatin1String(MileColumns) +
           QStringLiteral("from \"%1\" m "
                          "join \"%2\" td on td.TripKey = m.TripKey "
                          "join \"%3\" d on d.DriverKey = td.DriverKey "
                          "where m.ItemDate >= :start and m.ItemDate <= :end ")
               .arg(tables::TripMileage.aliased(), tables::TripDriver.aliased(), tables::Driver.aliased()) +
           limit + groupAndOrder;
}

// The fleet's miles and tractor fuel over a range, no tractor or driver limit.
std::pair<MileSums, FuelSums> fleetSums(ledgrix::Date start, ledgrix::Date end) {
    // No join to drivers is made, so each mileage line counts once and a trip with several drivers
    // does not inflate the fleet total.
    ScratchQuery miles(QStringLiteral("select ") + QLatin1String(MileColumns) +
                       QStringLiteral("from \"%1\" m where m.ItemDate >= :start and m.ItemDate <= :end")
                           .arg(tables::TripMileage.aliased()));
    miles.param("start", start);
    miles.param("end", end);
    const MileSums m = mileSums(miles.open());
    ScratchQuery fuel(QStringLiteral("select sum(f.FuelQuantity) as qty, sum(f.AmountPaid) as amt "
                                     "from \"%1\" f where f.ItemCode = 'TF' "
                                     "and f.LogDate >= :start and f.LogDate <= :end")
                          .arg(tables::TripFuel.aliased()));
    fuel.param("start", start);
    fuel.param("end", end);
    return {m, fuelSums(fuel.open())};
}

}  // namespace

// Makes a text key that sorts in the same order as the number. 6.5 becomes 650 and then
// 0000000650, 12.25 becomes 0000001225, whereas the plain texts would put 12.25 before 6.5. Digits
// past the second decimal are cut, so 6.541 and 6.549 share the key 0000000654.
QString sortMpgText(Fixed mpg) {
    const Fixed hundredfold = mpg * 100;
    const std::int64_t whole = hundredfold.raw() / Fixed::Scale;  // cut toward zero
    return data::TUtilityProcForm::LPad(QString::number(whole), 10, QLatin1Char('0'));
}

// Derives all columns of one row from the sums. With 800 loaded and 200 empty miles the total is
// 1000 and DeadheadPct is 20. Fuel of 160 gallons for 640 then gives an MPG of 6.25, a unit cost
// of 4 and a cost per mile of 0.64. Without fuel, the fuel columns keep the defaults of
// StatisticsRow.
StatisticsRow statisticsRow(const QString& name, const MileSums& miles, const FuelSums& fuel) {
    StatisticsRow row;
    // Two names that agree in their first 25 characters look the same in the report, though their
    // rows stay separate.
    row.ItemName = name.left(25);
    row.MilesLoaded = miles.tml + miles.ntml;
    row.MilesEmpty = miles.tme + miles.ntme;
    row.MilesTotal = row.MilesLoaded + row.MilesEmpty;
    row.DeadheadPct = ratio(row.MilesEmpty * 100, row.MilesTotal);
    if (fuel.present) {
        row.FuelGallons = fuel.qty;
        row.FuelCost = fuel.amt;
        row.MPG = ratio(row.MilesTotal, fuel.qty);
        row.FuelUnitCost = ratio(fuel.amt, fuel.qty);
        row.FuelDistCost = ratio(fuel.amt, row.MilesTotal);
    }
    // Must follow the MPG calculation. A caller that changes MPG afterwards has to set this key
    // again, as buildTractors does.
    row.sortMPG = sortMpgText(row.MPG);
    return row;
}

// Writes one record between append and post. The field names are also those that statisticsSortSql
// selects, so a new column needs an entry in both places. primaryKey is not set here, although the
// sort query uses it.
void StatisticsWorkTable::appendRow(const StatisticsRow& row) {
    m_work.append();
    const auto set = [this](const char* field, const db::Value& value) {
        m_work.field(QString::fromLatin1(field)).setValue(value);
    };
    set("ItemName", row.ItemName);
    set("MilesLoaded", row.MilesLoaded);
    set("MilesEmpty", row.MilesEmpty);
    set("MilesTotal", row.MilesTotal);
    set("MPG", row.MPG);
    set("FuelUnitCost", row.FuelUnitCost);
    set("FuelDistCost", row.FuelDistCost);
    set("DeadheadPct", row.DeadheadPct);
    set("sortMPG", row.sortMPG);
    set("FuelGallons", row.FuelGallons);
    set("FuelCost", row.FuelCost);
    m_work.post();
}

// Clears the overstatement first, so results of an earlier run never add up with this one. False
// means that no mileage was found for the range and selection; in that case no year-to-date row is
// written either.
bool StatisticsWorkTable::build(const StatisticsOptions& options, DriverOverstatement& overstate) {
    overstate.clear();
    const bool any = options.forDrivers ? buildDrivers(options, overstate) : buildTractors(options);
    if (!any)
        return false;
    if (options.ytd)
        appendYtd(options);
    return true;
}

// Starts on 1 January of the end date's year, whatever the start date is: for April to June 2024
// the row covers January to June 2024. It sums the whole fleet even when the report is limited to
// selected items.
void StatisticsWorkTable::appendYtd(const StatisticsOptions& options) {
    const ledgrix::Date yearStart = ledgrix::Date::fromYmd(options.end.year(), 1, 1);
    const auto [miles, fuel] = fleetSums(yearStart, options.end);
    StatisticsRow row = statisticsRow(YtdTotalName, miles, fuel);
    // ratio gives 0 when there are no miles; this row shows 100 in that case.
    if (row.MilesTotal.isZero())
        row.DeadheadPct = Fixed::fromInt(100);
    appendRow(row);
}

// Sums by TruckID, so truck records that share an ID fall into one row. The limit text goes into
// both queries, which keeps miles and fuel on the same set of tractors.
bool StatisticsWorkTable::buildTractors(const StatisticsOptions& options) {
    const QString limit = options.selectedOnly ? QStringLiteral("and tr.TruckID in (:trucks) ") : QString();
    ScratchQuery miles(QStringLiteral("select tr.TruckID as TruckID, ") + QLatin1String(MileColumns) +
                       QStringLiteral("from \"%1\" m "
                                      "join \"%2\" t on t.TripKey = m.TripKey "
                                      "join \"%3\" tr on tr.TruckKey = t.TruckNo "
                                      "where m.ItemDate >= :start and m.ItemDate <= :end ")
                           .arg(tables::TripMileage.aliased(), tables::Trip.aliased(), tables::Truck.aliased()) +
                       limit + QStringLiteral("group by tr.TruckID order by tr.TruckID"));
    ScratchQuery fuel(fuelSql("tr.TruckID as TruckID",
                              QStringLiteral("join \"%1\" t on t.TripKey = f.TripKey "
                                             "join \"%2\" tr on tr.TruckKey = t.TruckNo ")
                                  .arg(tables::Trip.aliased(), tables::Truck.aliased()),
                              limit + QStringLiteral("group by tr.TruckID order by tr.TruckID")));
    bindSelection({&miles, &fuel}, options, "trucks", truckIdValues(options.truckIds));
    db::Query& m = miles.open();
    // Decided by the miles alone and before the fuel query is opened, so a range with fuel
    // purchases but no mileage counts as having no data.
    if (m.isEmpty())
        return false;
    std::map<QString, FuelSums> fuelById;
    // Keeps the order in which the database returned the IDs; the map sorts by QString comparison,
    // which can differ from it.
    std::vector<QString> fuelOrder;
    for (db::Query& f = fuel.open(); !f.eof(); f.next()) {
        const QString id = f.field(QStringLiteral("TruckID")).asString();
        fuelById[id] = fuelSums(f);
        fuelOrder.push_back(id);
    }
    // Remembers which tractors already have a row, so that the last loop adds only the others and
    // none appears twice.
    std::map<QString, bool> withMiles;
    for (; !m.eof(); m.next()) {
        const QString id = m.field(QStringLiteral("TruckID")).asString();
        withMiles[id] = true;
        const auto it = fuelById.find(id);
        appendRow(statisticsRow(id, mileSums(m), it == fuelById.end() ? FuelSums{} : it->second));
    }
    // Tractors that bought fuel but ran no miles in the range.
    for (const QString& id : fuelOrder) {
        if (withMiles.count(id))
            continue;
        // Gallons, cost and unit cost remain: 50 gallons for 200 still show a unit cost of 4. The
        // figures that depend on miles are held at zero, and the sort key is set to match.
        StatisticsRow row = statisticsRow(id, MileSums{}, fuelById[id]);
        row.MPG = Fixed();
        row.DeadheadPct = Fixed();
        row.FuelDistCost = Fixed();
        row.sortMPG = sortMpgText(Fixed());
        appendRow(row);
    }
    return true;
}

namespace {

// Gives the form Smith, John. The comma stays even when one of the two names is empty.
QString driverName(const db::Query& q) {
    return q.field(QStringLiteral("LastName")).asString().trimmed() + QStringLiteral(", ") +
           q.field(QStringLiteral("FirstName")).asString().trimmed();
}

// Miles of drivers credited as the second or later driver of a trip, per
// driver (entries) or in total (loaded, empty).
void overstatedMiles(const StatisticsOptions& options, ledgrix::Date start, ledgrix::Date end,
                     DriverOverstatement& overstate, bool totalsOnly) {
    // With a selection, the unselected drivers are missing from the rows, so the first driver of a
    // trip means the first selected one. If only one of two drivers is selected, that trip adds no
    // surplus.
    const QString limit = options.selectedOnly ? QStringLiteral("and d.DriverKey in (:drivers) ") : QString();
    ScratchQuery q(driverMilesSql(QStringLiteral("m.TripKey as TripKey, d.DriverKey as DriverKey, d.LastName as LastName, "
                                                 "d.FirstName as FirstName, "),
                                  limit,
                                  QStringLiteral("group by m.TripKey, d.DriverKey, d.LastName, d.FirstName "
                                                 "order by m.TripKey, d.DriverKey")));
    q.param("start", start);
    q.param("end", end);
    if (options.selectedOnly)
        q.list("drivers", options.driverKeys);
    // Stays empty until the first row is read, so that row can never be taken for a repeat,
    // whatever its trip key. The comparison with the previous row works only because the query
    // orders by TripKey first.
    std::optional<std::int64_t> lastTrip;
    for (db::Query& r = q.open(); !r.eof(); r.next()) {
        const std::int64_t trip = r.field(QStringLiteral("TripKey")).asInt();
        // For trip 7 with drivers 3 and 9 the rows arrive as 7/3 and 7/9. Driver 3 is skipped, and
        // the miles of driver 9 are counted as surplus.
        const bool later = lastTrip && *lastTrip == trip;
        lastTrip = trip;
        if (!later)
            continue;
        const MileSums s = mileSums(r);
        const Fixed loaded = s.tml + s.ntml;
        const Fixed empty = s.tme + s.ntme;
        // The year-to-date pass only adds to the two totals and leaves the per-driver entries of
        // the report range untouched.
        if (totalsOnly) {
            overstate.ytdLoaded += loaded;
            overstate.ytdEmpty += empty;
            continue;
        }
        const auto key = static_cast<std::int32_t>(r.field(QStringLiteral("DriverKey")).asInt());
        driver_overstate_type* entry = nullptr;
        for (driver_overstate_type& e : overstate.entries)
            if (e.DriverKey == key)
                entry = &e;
        if (!entry) {
            // Tested before adding, so the list may be filled to exactly MaxDrivers entries; the
            // next new driver ends the build with an exception. Further trips of drivers already
            // listed are still added.
            if (static_cast<int>(overstate.entries.size()) >= DriverOverstatement::MaxDrivers)
                throw eTooManyDriversError();
            overstate.entries.push_back({key, driverName(r), Fixed(), Fixed()});
            // Taken after push_back, because growing the vector can move its elements and make an
            // earlier pointer invalid.
            entry = &overstate.entries.back();
        }
        entry->LoadedMiles += loaded;
        entry->EmptyMiles += empty;
    }
}

}  // namespace

// The overstatement is gathered before any row is appended, so too many drivers stop the build
// while the work table is still untouched. The second pass runs only for a year-to-date report and
// uses the same period as appendYtd.
bool StatisticsWorkTable::buildDrivers(const StatisticsOptions& options, DriverOverstatement& overstate) {
    overstatedMiles(options, options.start, options.end, overstate, false);
    if (options.ytd)
        overstatedMiles(options, ledgrix::Date::fromYmd(options.end.year(), 1, 1), options.end, overstate, true);

    const QString limit = options.selectedOnly ? QStringLiteral("and d.DriverKey in (:drivers) ") : QString();
    ScratchQuery miles(driverMilesSql(QStringLiteral("d.DriverKey as DriverKey, d.FirstName as FirstName, "
                                                     "d.LastName as LastName, d.LicenseNumber as LicenseNumber, "),
                                      limit,
                                      QStringLiteral("group by d.DriverKey, d.FirstName, d.LastName, d.LicenseNumber "
                                                     "order by d.LastName, d.FirstName, d.DriverKey")));
    // Fuel is credited like miles: a purchase on a trip with two drivers counts in full for each
    // of them.
    ScratchQuery fuel(fuelSql("td.DriverKey as DriverKey",
                              QStringLiteral("join \"%1\" td on td.TripKey = f.TripKey "
                                             "join \"%2\" d on d.DriverKey = td.DriverKey ")
                                  .arg(tables::TripDriver.aliased(), tables::Driver.aliased()),
                              limit + QStringLiteral("group by td.DriverKey")));
    bindSelection({&miles, &fuel}, options, "drivers", options.driverKeys);
    db::Query& m = miles.open();
    if (m.isEmpty())
        return false;
    // Matched by DriverKey and not by name, so two drivers with the same name keep their own fuel.
    std::map<std::int64_t, FuelSums> fuelByDriver;
    for (db::Query& f = fuel.open(); !f.eof(); f.next())
        fuelByDriver[f.field(QStringLiteral("DriverKey")).asInt()] = fuelSums(f);
    for (; !m.eof(); m.next()) {
        const auto it = fuelByDriver.find(m.field(QStringLiteral("DriverKey")).asInt());
        appendRow(statisticsRow(driverName(m), mileSums(m), it == fuelByDriver.end() ? FuelSums{} : it->second));
    }
    return true;
}

// Uses the path of the company with the lowest CompanyKey. A missing company, a blank path or a
// directory that does not exist leads to the system's temporary directory, so the result is not
// empty merely because nothing was set up.
QString statisticsAnswerDirectory() {
    db::Query q(QStringLiteral("companyTemporaryPath"), data::zynAlias());
    q.setSql(QStringLiteral("select TemporaryPath from \"%1\" order by CompanyKey limit 1").arg(tables::Company.aliased()));
    q.prepare();
    q.open();
    QString path = q.isEmpty() ? QString() : q.field(0).asString().trimmed();
    q.close();
    q.unprepare();
    if (path.isEmpty() || !QDir(QDir::fromNativeSeparators(path)).exists())
        path = QDir::tempPath();
    return QDir::fromNativeSeparators(path);
}

// Lists the whole truck table, not only tractors with trips. The dialog uses each ID as both text
// and key, and the same IDs come back in options.truckIds for the limit in buildTractors.
QStringList statisticsTractorIds() {
    db::Query q(QStringLiteral("statisticsTractors"), data::zynAlias());
    q.setSql(QStringLiteral("select TruckID from \"%1\" order by TruckID").arg(tables::Truck.aliased()));
    q.prepare();
    q.open();
    QStringList ids;
    for (q.first(); !q.eof(); q.next())
        ids.append(q.field(0).asString());
    q.close();
    q.unprepare();
    return ids;
}

// Ordered for display by name, while the key is what identifies the driver in the selection and in
// the queries.
std::vector<StatisticsDriver> statisticsDrivers() {
    db::Query q(QStringLiteral("statisticsDrivers"), data::zynAlias());
    q.setSql(QStringLiteral("select DriverKey, LastName, FirstName from \"%1\" "
                            "order by LastName, FirstName")
                 .arg(tables::Driver.aliased()));
    q.prepare();
    q.open();
    std::vector<StatisticsDriver> drivers;
    for (q.first(); !q.eof(); q.next())
        drivers.push_back({static_cast<std::int32_t>(q.field(0).asInt()), q.field(1).asString(), q.field(2).asString()});
    q.close();
    q.unprepare();
    return drivers;
}

// MPG sorts by the padded text key and not by the MPG column. primaryKey follows as second
// criterion, so rows with equal values have a fixed order; it stays ascending even when the main
// column is descending.
QString statisticsSortSql(StatisticsSort by, bool desc) {
    const QString direction = desc ? QStringLiteral(" desc") : QStringLiteral(" asc");
    QString column;
    switch (by) {
    case StatisticsSort::Name: column = QStringLiteral("ItemName"); break;
    case StatisticsSort::Mileage: column = QStringLiteral("MilesTotal"); break;
    case StatisticsSort::MPG: column = QStringLiteral("sortMPG"); break;
    }
    return QStringLiteral("select ItemName, MilesLoaded, MilesEmpty, MilesTotal, MPG, FuelUnitCost, FuelDistCost, "
                          "DeadheadPct, sortMPG, FuelGallons, FuelCost from \"%1\" order by ")
               .arg(tables::RepTemp.file()) +
           column + direction + QStringLiteral(", primaryKey");
}

}  // namespace ledgrix::reports::trips
