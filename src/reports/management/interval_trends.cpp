/*
 * Works out tractor fuel and miles per tractor or driver over a run of weeks or the months of a
 * year, and stores them for the trend report. An IntervalTable sets the periods, and trendItemOf
 * turns a chosen tree text back into a TrendItem. fillIntervalWorkTable takes both, has
 * intervalTotalsOfItems read the fuel and mileage lines in one sweep each, and writes one row per
 * item and interval. The work table must have been created and opened before that. intervalTotals
 * answers the same question for a single item and period.
 */
#include "reports/management/interval_trends.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/ui/date_box.h"
#include "platform/ui/qt_dates.h"
#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/ui/app_services.h"
#include "platform/db/database.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/management/management_work_table.h"
#include "reports/management/qr_interval_utilization.h"
#include "reports/report_options_frame.h"
#include "reports/report_run.h"
#include "reports/report_fields.h"
#include "reports/trip_tree.h"
#include <functional>
#include <unordered_map>
#include <unordered_map>

namespace ledgrix::reports::management {

const QString FutureBeginningText = QStringLiteral(
    "You cannot select a future date for this report. Select a date at least 12 weeks in the past.");
const QString FutureIntervalText = QStringLiteral("Part of the interval specified is in the future. Continue?");
const QString IntervalTableCreationFailedText = QStringLiteral("Table Creation failed for work table ");
// Ends in a space because the directory is appended to it, as the fuel verification dialog does.
const QString UnableToCreateWorkTableText = QStringLiteral("Unable to create temporary working table at location: ");

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// Reads one row of a query with bound values; the query is left closed.
struct OneRow {
    // Values must be bound before this object is made, since it opens the query at once. It keeps
    // only a reference, so declare it after its query; it is then destroyed first. Loops over many
    // rows use it as well.
    explicit OneRow(db::Query& q) : query(q) {
        query.prepare();
        query.open();
    }
    // Closing here covers early returns too, and lets the same query be given new values or SQL
    // once the block ends.
    ~OneRow() {
        query.close();
        query.unprepare();
    }
    // A copy would close the same query a second time.
    OneRow(const OneRow&) = delete;
    OneRow& operator=(const OneRow&) = delete;
    db::Query& query;
};

}  // namespace

// ---- intervals

IntervalTable weeklyIntervals(ledgrix::Date beginning) {
    // Each week has seven days with both ends counted, hence the 6: a beginning on March 1 gives
    // March 1 to 7, then March 8 to 14. The weeks follow each other without gap or overlap.
    IntervalTable t;
    t.kind = IntervalKind::Weeks;
    for (int i = 0; i < IntervalTable::Count; ++i) {
        t.IntervalStart[i] = beginning.addDays(7 * i);
        t.IntervalEnd[i] = t.IntervalStart[i].addDays(6);
    }
    t.IntervalCount = IntervalTable::Count;
    return t;
}

// The loop counter serves as the month number, so Count must not exceed 12. daysInMonth takes the
// year as well, which gives February 29 days in a leap year.
IntervalTable monthlyIntervals(int year) {
    IntervalTable t;
    t.kind = IntervalKind::Months;
    for (int m = 1; m <= IntervalTable::Count; ++m) {
        t.IntervalStart[m - 1] = ledgrix::Date::fromYmd(year, m, 1);
        t.IntervalEnd[m - 1] = ledgrix::Date::fromYmd(year, m, ledgrix::Date::daysInMonth(year, m));
    }
    t.IntervalCount = IntervalTable::Count;
    return t;
}

// Only starts are compared, so an interval that has begun but not ended does not count, nor does
// one starting today. For weeks the first is skipped: with a beginning three days ago the second
// starts in four days and already gives true, and a future beginning puts the second week later
// still.
bool reachesIntoFuture(const IntervalTable& table, ledgrix::Date today) {
    const int first = table.kind == IntervalKind::Weeks ? 1 : 0;
    for (int i = first; i < table.IntervalCount; ++i)
        if (table.IntervalStart[i] > today)
            return true;
    return false;
}

// Empty or non-numeric text fails through ok. With 2024 as the current year, 1980 to 2029 pass,
// both ends included.
bool acceptableYear(const QString& text, int currentYear) {
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    return ok && year >= 1980 && year <= currentYear + 5;
}

// ---- items

QString trendDriverName(const QString& lastName, const QString& firstName, const QString& middleName) {
    // The trimmed copy only decides whether there is a last name; the text returned keeps the
    // original spacing. With all three parts the middle name shrinks to its initial, as in "Doe,
    // Jo M".
    const QString last = lastName.trimmed();
    if (last.isEmpty())
        return firstName;
    if (firstName.isEmpty())
        return lastName;
    return lastName + QStringLiteral(", ") + firstName + QLatin1Char(' ') + middleName.left(1);
}

// The key in brackets is what trendDriverKey reads back, and it keeps two drivers of the same name
// apart. Changing this format means changing that function too.
QString trendDriverNodeText(const QString& lastName, const QString& firstName, std::int32_t driverKey) {
    return lastName + QStringLiteral(", ") + firstName + QLatin1Char('[') + QString::number(driverKey) +
           QLatin1Char(']');
}

// For "Doe, Jo[12]" the brackets stand at 7 and 10, so two characters from position 8 are taken
// and give 12. Text without a bracket pair in this order gives 0, as does one without a number
// between them.
std::int32_t trendDriverKey(const QString& nodeText) {
    const qsizetype open = nodeText.indexOf(QLatin1Char('['));
    const qsizetype close = nodeText.indexOf(QLatin1Char(']'));
    if (open < 0 || close <= open)
        return 0;
    return nodeText.mid(open + 1, close - open - 1).trimmed().toInt();
}

IntervalTotals intervalTotals(bool forDrivers, const TrendItem& item, ledgrix::Date start, ledgrix::Date end) {
    // The item's trips first, then their lines by trip key: the lines of one
    // interval are a small part of the fleet's, and a fuel date has no index.
    // A driver's lines are those of trips with a trip-driver row of the
    // driver; DISTINCT counts a trip once even when it lists the driver twice.
    const QString trip = data::tables::Trip.aliased();
    // The cross joins keep SQLite to the written table order, so it starts from the item's trips
    // instead of scanning the lines first.
    const QString trips =
        forDrivers ? QStringLiteral("(select distinct TripKey from \"%1\" where DriverKey = :item) d "
                                    "cross join \"%2\" t on t.TripKey = d.TripKey ")
                         .arg(data::tables::TripDriver.aliased())
                         .arg(trip)
                   : QStringLiteral("\"%1\" k cross join \"%2\" t on t.TruckNo = k.TruckKey ")
                         .arg(data::tables::Truck.aliased())
                         .arg(trip);
    // A driver is already matched inside the subquery by :item. A tractor is matched by its id
    // rather than its key, so trips of several truck rows sharing that id are added together.
    const QString owner = forDrivers ? QString() : QStringLiteral(" and k.TruckID = :item");
    const db::Value itemValue = forDrivers ? db::Value(item.key) : db::Value(item.truckId);

    IntervalTotals totals;
    db::Query& q = dm().adhoc;
    q.setSql(QStringLiteral("select sum(f.FuelQuantity), count(f.LogDate) from ") + trips +
             QStringLiteral("cross join \"%1\" f on f.TripKey = t.TripKey "
                            "where f.ItemCode = 'TF' and f.LogDate >= :start and f.LogDate <= :end")
                 .arg(data::tables::TripFuel.aliased()) +
             owner);
    q.setParam(QStringLiteral("start"), db::Value(start));
    q.setParam(QStringLiteral("end"), db::Value(end));
    q.setParam(QStringLiteral("item"), itemValue);
    {
        // The inner block ends the first reading before the same query gets its second statement.
        // The count tells whether there were lines at all; without any, the sum is null and the
        // figure keeps its initial value.
        OneRow row(q);
        if (!q.isEmpty() && q.field(1).asInt() != 0)
            totals.fuel = q.field(0).asFixed();
    }
    q.setSql(QStringLiteral("select sum(m.TaxableMilesLoaded), sum(m.TaxableMilesEmpty), "
                            "sum(m.NonTaxableMilesLoaded), sum(m.NonTaxableMilesEmpty), count(m.ItemDate) from ") +
             trips +
             QStringLiteral("cross join \"%1\" m on m.TripKey = t.TripKey "
                            "where m.ItemDate >= :start and m.ItemDate <= :end")
                 .arg(data::tables::TripMileage.aliased()) +
             owner);
    q.setParam(QStringLiteral("start"), db::Value(start));
    q.setParam(QStringLiteral("end"), db::Value(end));
    q.setParam(QStringLiteral("item"), itemValue);
    {
        OneRow row(q);
        // Miles are the sum of four columns: loaded and empty, each taxable and non-taxable.
        if (!q.isEmpty() && q.field(4).asInt() != 0)
            totals.miles = q.field(0).asFixed() + q.field(1).asFixed() + q.field(2).asFixed() + q.field(3).asFixed();
    }
    return totals;
}

// ---- work table

bool createIntervalWorkTable(const QString& directory) {
    // One layout serves both kinds of report: a row fills either TruckId or DriverName. Each
    // secondary index ends in Interval, so the periods of one item follow each other in order.
    db::TableDef layout;
    layout.fields = {
        {QStringLiteral("primaryKey"), db::FieldType::AutoInc, 0},
        db::longInt(QStringLiteral("ItemId")),
        db::number(QStringLiteral("TotalMiles")),
        db::number(QStringLiteral("TotalFuel")),
        db::longInt(QStringLiteral("Interval")),
        db::alpha(QStringLiteral("TruckId"), 20),
        db::alpha(QStringLiteral("DriverName"), 50),
    };
    const db::IndexOptions ci{false, true, false};
    layout.indexes = {
        db::primaryIndex({QStringLiteral("primaryKey")}),
        db::secondaryIndex(QStringLiteral("idxItemIDInterval"), {QStringLiteral("ItemId"), QStringLiteral("Interval")}, ci),
        db::secondaryIndex(QStringLiteral("idxTruckIdInterval"), {QStringLiteral("TruckId"), QStringLiteral("Interval")}, ci),
        db::secondaryIndex(QStringLiteral("idxDriverInterval"), {QStringLiteral("DriverName"), QStringLiteral("Interval")}, ci),
    };
    if (replaceWorkTable(directory, std::move(layout)))
        return true;
    ui::showError(IntervalTableCreationFailedText);
    return false;
}

namespace {

// The interval holding `date`, or -1.
int intervalOf(const IntervalTable& intervals, ledgrix::Date date) {
    for (int i = 0; i < intervals.IntervalCount; ++i)
        if (intervals.IntervalStart[i] <= date && date <= intervals.IntervalEnd[i])
            return i;
    return -1;
}

using ItemIndexes = std::vector<std::size_t>;

// The items each trip counts for: a tractor item takes the trips of every
// tractor of its id, a driver item those with a trip-driver row of the driver
// (once, however often the trip lists the driver).
std::unordered_map<std::int64_t, ItemIndexes> itemsOfTrips(bool forDrivers, const std::vector<TrendItem>& items) {
    // Maps a driver key or truck key to positions in items. A list is needed because the same
    // owner can be chosen more than once, and each of those items gets the trips.
    std::unordered_map<std::int64_t, ItemIndexes> itemsOfOwner;
    db::Query q(QStringLiteral("trendOwners"), data::zynAlias());
    if (forDrivers) {
        for (std::size_t i = 0; i < items.size(); ++i)
            itemsOfOwner[items[i].key].push_back(i);
        q.setSql(
            QStringLiteral("select distinct TripKey, DriverKey from \"%1\"").arg(data::tables::TripDriver.aliased()));
    } else {
        db::Query trucks(QStringLiteral("trendTrucks"), data::zynAlias());
        trucks.setSql(
            QStringLiteral("select TruckKey from \"%1\" where TruckID = :item").arg(data::tables::Truck.aliased()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            trucks.setParam(QStringLiteral("item"), db::Value(items[i].truckId));
            // Made anew for each item, so the query is closed again before the next id is bound.
            OneRow rows(trucks);
            for (trucks.first(); !trucks.eof(); trucks.next())
                itemsOfOwner[trucks.field(0).asInt()].push_back(i);
        }
        // TruckNo is the truck key, matching the keys collected above; trips without a tractor
        // cannot belong to an item.
        q.setSql(QStringLiteral("select TripKey, TruckNo from \"%1\" where TruckNo is not null")
                     .arg(data::tables::Trip.aliased()));
    }
    std::unordered_map<std::int64_t, ItemIndexes> itemsOfTrip;
    OneRow rows(q);
    for (q.first(); !q.eof(); q.next()) {
        const auto owner = itemsOfOwner.find(q.field(1).asInt());
        if (owner == itemsOfOwner.end())
            continue;
        // A trip can gather several items. If drivers 5 and 9 are items 0 and 1 and both drove
        // trip 100, its list becomes {0, 1} and its lines count in full for each of them.
        ItemIndexes& trip = itemsOfTrip[q.field(0).asInt()];
        trip.insert(trip.end(), owner->second.begin(), owner->second.end());
    }
    return itemsOfTrip;
}

}  // namespace

// Counts the lines intervalTotals would count, but reads the fuel and mileage tables once each
// instead of once per item and interval. The result has one entry per item, in the order of items.
std::vector<std::array<IntervalTotals, IntervalTable::Count>>
intervalTotalsOfItems(bool forDrivers, const std::vector<TrendItem>& items, const IntervalTable& intervals) {
    std::vector<std::array<IntervalTotals, IntervalTable::Count>> totals(items.size());
    // Must stay ahead of the date limits below: with no interval, the last end would be read from
    // index -1.
    if (items.empty() || intervals.IntervalCount == 0)
        return totals;
    const std::unordered_map<std::int64_t, ItemIndexes> itemsOfTrip = itemsOfTrips(forDrivers, items);
    // Adds a line's figure to each item of its trip in the line's interval.
    const auto fold = [&](db::Query& q, Fixed IntervalTotals::*figure, const std::function<Fixed()>& value) {
        OneRow rows(q);
        for (q.first(); !q.eof(); q.next()) {
            const auto trip = itemsOfTrip.find(q.field(0).asInt());
            if (trip == itemsOfTrip.end())
                continue;
            const int interval = intervalOf(intervals, q.field(1).asDate());
            if (interval < 0)
                continue;
            const Fixed v = value();
            for (const std::size_t item : trip->second)
                (totals[item][interval].*figure) += v;
        }
    };
    // One range from the first start to the last end covers the whole table, which requires the
    // intervals to be in ascending order. intervalOf then sorts each line into its own period.
    const db::Value first(intervals.IntervalStart[0]);
    const db::Value last(intervals.IntervalEnd[intervals.IntervalCount - 1]);
    db::Query fuel(QStringLiteral("trendFuel"), data::zynAlias());
    fuel.setSql(QStringLiteral("select TripKey, LogDate, FuelQuantity from \"%1\" "
                               "where ItemCode = 'TF' and LogDate >= :start and LogDate <= :end")
                    .arg(data::tables::TripFuel.aliased()));
    fuel.setParam(QStringLiteral("start"), first);
    fuel.setParam(QStringLiteral("end"), last);
    fold(fuel, &IntervalTotals::fuel, [&fuel] { return fuel.field(2).asFixed(); });
    db::Query miles(QStringLiteral("trendMiles"), data::zynAlias());
    miles.setSql(QStringLiteral("select TripKey, ItemDate, TaxableMilesLoaded, TaxableMilesEmpty, "
                                "NonTaxableMilesLoaded, NonTaxableMilesEmpty from \"%1\" "
                                "where ItemDate >= :start and ItemDate <= :end")
                     .arg(data::tables::TripMileage.aliased()));
    miles.setParam(QStringLiteral("start"), first);
    miles.setParam(QStringLiteral("end"), last);
    fold(miles, &IntervalTotals::miles, [&miles] {
        return miles.field(2).asFixed() + miles.field(3).asFixed() + miles.field(4).asFixed() + miles.field(5).asFixed();
    });
    return totals;
}

// The work table must be open already. Periods without lines get a row as well, with the figures
// as they were initialised: 3 items over 12 intervals give 36 rows.
void fillIntervalWorkTable(ReportRun& run, bool forDrivers, const std::vector<TrendItem>& items,
                           const IntervalTable& intervals) {
    db::Table& work = dm().repTempTable;
    // One transaction for the lot: the lines are read at one moment, only the
    // work table is written, and a commit per row would cost more than the rows.
    // A stop rolls it back before its question; going on fills it anew.
    run.fillAtOneMoment([&] {
        db::Transaction unit(work.database(), db::Transaction::Mode::Deferred);
        // Read inside the callback, so a repeated fill takes fresh figures rather than those of
        // the abandoned attempt.
        const auto totals = intervalTotalsOfItems(forDrivers, items, intervals);
        for (std::size_t item = 0; item < items.size(); ++item) {
            for (int i = 0; i < intervals.IntervalCount; ++i) {
                // Comes before append, so no half-filled row is pending if the run ends here.
                run.step();
                work.append();
                work.field(QStringLiteral("ItemId")).setValue(db::Value(items[item].key));
                // Stored from 1, while the arrays count from 0.
                work.field(QStringLiteral("Interval")).setValue(db::Value(i + 1));
                if (forDrivers)
                    work.field(QStringLiteral("DriverName")).setValue(db::Value(items[item].driverName));
                else
                    work.field(QStringLiteral("TruckId")).setValue(db::Value(items[item].truckId));
                work.field(QStringLiteral("TotalFuel")).setValue(db::Value(totals[item][i].fuel));
                work.field(QStringLiteral("TotalMiles")).setValue(db::Value(totals[item][i].miles));
                work.post();
            }
        }
        // Without this call the rows would not be kept, so it has to follow the last post.
        unit.commit();
    });
}

// Sorting ignores case, with TruckKey settling ties. An id held by two truck rows appears twice.
QStringList trendTractorIds() {
    db::Query trucks(QStringLiteral("trendTractors"), data::zynAlias());
    trucks.setSql(QStringLiteral("select TruckID from \"%1\" order by TruckID collate nocase, TruckKey")
                      .arg(data::tables::Truck.aliased()));
    OneRow rows(trucks);
    QStringList ids;
    for (trucks.first(); !trucks.eof(); trucks.next())
        ids << trucks.field(0).asString();
    return ids;
}

// Drivers of the same name are ordered by key, and the key in each text tells them apart.
QStringList trendDriverNodes() {
    db::Query drivers(QStringLiteral("trendDrivers"), data::zynAlias());
    drivers.setSql(QStringLiteral("select DriverKey, LastName, FirstName from \"%1\" "
                                  "order by LastName collate nocase, FirstName collate nocase, DriverKey")
                       .arg(data::tables::Driver.aliased()));
    OneRow rows(drivers);
    QStringList nodes;
    for (drivers.first(); !drivers.eof(); drivers.next())
        nodes << trendDriverNodeText(drivers.field(1).asString(), drivers.field(2).asString(),
                                     static_cast<std::int32_t>(drivers.field(0).asInt()));
    return nodes;
}

// Looks the item up again from its tree text, so a driver or tractor that is no longer stored
// gives nullopt instead of an item with empty fields.
std::optional<TrendItem> trendItemOf(bool forDrivers, const QString& nodeText) {
    TrendItem item;
    db::Query q(QStringLiteral("trendItem"), data::zynAlias());
    if (forDrivers) {
        q.setSql(QStringLiteral("select DriverKey, LastName, FirstName, MiddleName from \"%1\" "
                                "where DriverKey = :key")
                     .arg(data::tables::Driver.aliased()));
        // Text without a readable key searches for key 0, which yields nullopt unless a driver has
        // that key.
        q.setParam(QStringLiteral("key"), db::Value(trendDriverKey(nodeText)));
        OneRow row(q);
        if (q.isEmpty())
            return std::nullopt;
        item.key = static_cast<std::int32_t>(q.field(0).asInt());
        item.driverName = trendDriverName(q.field(1).asString(), q.field(2).asString(), q.field(3).asString());
    } else {
        // When several truck rows share the id, the lowest key stands for them. No trips are lost
        // by this, because the totals match tractors by truckId and the key only fills ItemId.
        q.setSql(QStringLiteral("select TruckKey, TruckID from \"%1\" where TruckID = :id "
                                "order by TruckKey limit 1")
                     .arg(data::tables::Truck.aliased()));
        q.setParam(QStringLiteral("id"), db::Value(nodeText));
        OneRow row(q);
        if (q.isEmpty())
            return std::nullopt;
        item.key = static_cast<std::int32_t>(q.field(0).asInt());
        item.truckId = q.field(1).asString();
    }
    return item;
}

}  // namespace ledgrix::reports::management
