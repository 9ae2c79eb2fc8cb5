/*
 * Fills the trip summary work table. fillTripSummary runs the trips query, collects the trip keys
 * and settles the reporting range, then appends one row per key inside a single transaction. For
 * each row TripSummaryWorkTable reads the trip, adds up its mileage and tractor-fuel lines within
 * the range and works out the split mark. Its statements are prepared once and bound again for
 * each trip, and the set of trips with money lines outside the range is kept between rows.
 */
#include "reports/trips/trip_summary_work_table.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/core/fixed.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "reports/report_run.h"
#include "reports/trips/trip_summary_query.h"
#include "reports/work_table_insert.h"

#include <QString>
#include <vector>

namespace ledgrix::reports::trips {

const char* const MissingTractorText = "** Error **";

namespace {

namespace tables = data::tables;
using ledgrix::Fixed;

// Both ends count: for 1 to 31 March, lines of 1 March and of 31 March are inside.
bool inRange(ledgrix::Date d, ledgrix::Date start, ledgrix::Date end) { return d >= start && d <= end; }

// Leaves the statement ready for its next trip whether or not its rows were
// all read, so no read stays open over the run's transaction.
class Reading {
public:
    // The statement must be reset before it takes a new binding. Parameters are numbered from 1
    // here, while the columns read through operator[] start at 0.
    Reading(db::Statement& statement, std::int32_t tripKey) : m_statement(statement) {
        m_statement.reset();
        m_statement.bind(1, db::Value(tripKey));
    }
    ~Reading() { m_statement.reset(); }
    // A copy would reset the shared statement at its end while the other reader was still stepping
    // through it.
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    bool next() { return m_statement.step(); }
    db::Value operator[](int column) const { return m_statement.column(column); }

private:
    db::Statement& m_statement;
};

}  // namespace

// The column positions of the selects and the order of the insert's columns are relied on in
// append, so a change here needs the same change there. The left join keeps trips whose TruckNo
// matches no tractor.
struct TripSummaryWorkTable::Statements {
    explicit Statements(db::Table& work)
        : trip(work.database().prepare(
              QStringLiteral("select t.TripID, t.StartDate, t.EndDate, t.TruckNo, tr.TruckID, tr.TruckKey "
                             "from %1 t left join %2 tr on tr.TruckKey = t.TruckNo where t.TripKey = ?")
                  .arg(tables::Trip.sql(), tables::Truck.sql()))),
          mileage(work.database().prepare(
              QStringLiteral("select ItemDate, TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, "
                             "NonTaxableMilesEmpty from %1 where TripKey = ?")
                  .arg(tables::TripMileage.sql()))),
          // Tractor fuel only; reefer fuel neither counts nor marks the trip split.
          fuel(work.database().prepare(
              QStringLiteral("select LogDate, AmountPaid, FuelQuantity from %1 where TripKey = ? and ItemCode = 'TF'")
                  .arg(tables::TripFuel.sql()))),
          insert(work, {QStringLiteral("tripKey"), QStringLiteral("StartDate"), QStringLiteral("EndDate"),
                        QStringLiteral("TripId"), QStringLiteral("TruckId"), QStringLiteral("TML"), QStringLiteral("TME"),
                        QStringLiteral("NTML"), QStringLiteral("NTME"), QStringLiteral("FuelCost"),
                        QStringLiteral("FuelGallons"), QStringLiteral("TripIsSplit"), QStringLiteral("TruckKey")}) {}

    std::unique_ptr<db::Statement> trip;
    std::unique_ptr<db::Statement> mileage;
    std::unique_ptr<db::Statement> fuel;
    WorkTableInsert insert;
};

TripSummaryWorkTable::TripSummaryWorkTable(db::Table& work) : m_work(work) {}

TripSummaryWorkTable::~TripSummaryWorkTable() = default;

// Preparation waits for the first row, so the work table need not be open when the object is made,
// only when append is first called.
TripSummaryWorkTable::Statements& TripSummaryWorkTable::statements() {
    if (!m_statements) {
        m_work.setIndexName(QString());  // the rows read back in the order they were written
        m_statements = std::make_unique<Statements>(m_work);
    }
    return *m_statements;
}

bool TripSummaryWorkTable::append(std::int32_t tripKey, ledgrix::Date start, ledgrix::Date end) {
    Statements& s = statements();
    db::Value tripId, truckId, truckKey;
    ledgrix::Date tripStart, tripEnd;
    {
        // The block ends the read before the next one starts, so everything needed later is taken
        // out inside it.
        Reading trip(*s.trip, tripKey);
        if (!trip.next())
            return false;
        tripId = trip[0];
        tripStart = trip[1].toDate();
        tripEnd = trip[2].toDate();
        truckKey = trip[3];
        // Column 5 is the joined tractor's key, null only when no tractor matched. A tractor that
        // exists but has no id is thus not marked as missing. The row's TruckKey still gets the
        // trip's own TruckNo.
        truckId = trip[5].isNull() ? db::Value(QString::fromLatin1(MissingTractorText)) : trip[4];
    }
    // With a range of 1 to 31 March, a trip from 25 March to 4 April reaches outside. It becomes
    // split only if it also has a line out there, such as fuel on 2 April.
    const bool reachesOutside = tripStart < start || tripEnd > end;
    bool split = false;

    Fixed tml, tme, ntml, ntme, cost, gallons;
    {
        Reading lines(*s.mileage, tripKey);
        while (lines.next()) {
            if (!inRange(lines[0].toDate(), start, end)) {
                // The line is left out of the sums either way, but a trip whose own dates lie
                // within the range is not split by a stray line.
                split = split || reachesOutside;
                continue;
            }
            tml += lines[1].toFixed();
            tme += lines[2].toFixed();
            ntml += lines[3].toFixed();
            ntme += lines[4].toFixed();
        }
    }
    {
        Reading lines(*s.fuel, tripKey);
        while (lines.next()) {
            if (!inRange(lines[0].toDate(), start, end)) {
                split = split || reachesOutside;
                continue;
            }
            cost += lines[1].toFixed();
            gallons += lines[2].toFixed();
        }
    }
    // A revenue or expense line outside the range splits a trip that reaches outside.
    if (reachesOutside && !split && moneyOutside(start, end).count(tripKey) > 0)
        split = true;

    // The values follow the insert's column list. A wrong count throws, but two swapped values of
    // one kind, such as tml and tme, would go unnoticed.
    s.insert.insert({tripKey, tripStart, tripEnd, tripId, truckId, tml, tme, ntml, ntme, cost, gallons, split, truckKey});
    return true;
}

// Holds the set for one range at a time; another range replaces it. append asks only for a trip
// that reaches outside and is not yet split, so a run without such trips never reads these two
// tables.
const std::unordered_set<std::int32_t>& TripSummaryWorkTable::moneyOutside(ledgrix::Date start, ledgrix::Date end) {
    if (m_moneyRange && m_moneyRange->first == start && m_moneyRange->second == end)
        return m_moneyOutside;
    m_moneyOutside.clear();
    for (const tables::TableName& table : {tables::TripRevenue, tables::TripExpense}) {
        db::Query lines(QStringLiteral("tripSummaryMoney"), data::zynAlias());
        // The null test is needed because comparing a null date is never true in SQL. The strict
        // comparisons keep lines dated on the first or last day inside, as inRange does.
        lines.setSql(QStringLiteral("select distinct TripKey from \"%1\" "
                                    "where ItemDate is null or ItemDate < :start or ItemDate > :end")
                         .arg(table.aliased()));
        lines.setParam(QStringLiteral("start"), db::Value(start));
        lines.setParam(QStringLiteral("end"), db::Value(end));
        lines.prepare();
        lines.open();
        for (lines.first(); !lines.eof(); lines.next())
            m_moneyOutside.insert(static_cast<std::int32_t>(lines.field(0).asInt()));
        lines.close();
        lines.unprepare();
    }
    m_moneyRange = std::make_pair(start, end);
    return m_moneyOutside;
}

namespace {

// Works in two passes, because without a date range the range is known only after the last trip
// has been read.
TripSummaryFill fillTripSummaryOnce(db::Table& work, db::Query& trips, const TripSummaryQuery& query, ReportRun* run) {
    TripSummaryFill filled{0, query.start, query.end};
    // The trips and their lines are read at one moment, and only the work table is written.
    db::Transaction fill(work.database(), db::Transaction::Mode::Deferred);
    setTripSummaryQuery(trips, query);
    trips.prepare();
    trips.open();
    std::vector<std::int32_t> keys;
    ledgrix::Date earliest, latest;
    for (trips.first(); !trips.eof(); trips.next()) {
        keys.push_back(static_cast<std::int32_t>(trips.field(QStringLiteral("TripKey")).asInt()));
        const ledgrix::Date s = trips.field(QStringLiteral("StartDate")).asDate();
        const ledgrix::Date e = trips.field(QStringLiteral("EndDate")).asDate();
        // An empty date means none found yet, and trips lacking a date are passed over. The range
        // runs from the earliest start to the latest end, which may come from different trips.
        if (!s.isEmpty() && (earliest.isEmpty() || s < earliest))
            earliest = s;
        if (!e.isEmpty() && (latest.isEmpty() || e > latest))
            latest = e;
    }
    trips.close();
    if (!query.dateRange && !keys.empty()) {
        filled.start = earliest;
        filled.end = latest;
    }
    if (run)
        run->beginItems(static_cast<int>(keys.size()));
    TripSummaryWorkTable rows(work);
    for (const std::int32_t key : keys) {
        if (run)
            run->step();
        rows.append(key, filled.start, filled.end);
    }
    fill.commit();
    // Counts the keys found by the query; the result of append is not looked at.
    filled.trips = keys.size();
    return filled;
}

}  // namespace

TripSummaryFill fillTripSummary(db::Table& work, db::Query& trips, const TripSummaryQuery& query, ReportRun* run) {
    if (!run)
        return fillTripSummaryOnce(work, trips, query, nullptr);
    TripSummaryFill filled;
    // The run may call this again to fill anew, so the result is assigned and not added to, and
    // each pass starts with its own keys and dates.
    run->fillAtOneMoment([&] { filled = fillTripSummaryOnce(work, trips, query, run); });
    return filled;
}

}  // namespace ledgrix::reports::trips
