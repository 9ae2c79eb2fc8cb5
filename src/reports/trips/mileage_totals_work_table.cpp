/*
 * Gathers miles and fuel per jurisdiction and tractor or trailer and appends them to a work table.
 * A mileage query and a fuel query are built from the same options, and their results are merged
 * in memory through a map keyed by jurisdiction and unit. fillMileageTotals puts the gathering and
 * the writing inside one transaction. It does not check the options itself, so a caller has to ask
 * mileageTotalsProblems first. The functions at the end read the trip ids, units and states to
 * choose from.
 */
#include "reports/trips/mileage_totals_work_table.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "reports/open_query.h"
#include "reports/report_run.h"
#include "reports/work_table_insert.h"

#include <map>
#include <utility>

namespace ledgrix::reports::trips {

namespace {

namespace tables = data::tables;
using ledgrix::Fixed;

bool tractors(const MileageTotalsOptions& o) { return o.unit == MileageUnit::Tractor; }

// The period and selection conditions both queries share. `dateColumn` is the
// mileage or fuel date, `stateColumn` the jurisdiction column of that table.
QString conditions(const MileageTotalsOptions& o, const QString& dateColumn, const QString& stateColumn) {
    // Both branches start with "where", so a caller can append further "and" conditions. The text
    // relies on the aliases of the queries: t is the trip table, tr the truck or the trailer
    // table. Both bounds of between are included.
    QString sql = o.byDateRange ? QStringLiteral(" where ") + dateColumn + QStringLiteral(" between :startDate and :endDate")
                                : QStringLiteral(" where t.TripID between :firstTrip and :lastTrip");
    if (o.unitKeys)
        sql += tractors(o) ? QStringLiteral(" and tr.TruckKey in (:units)") : QStringLiteral(" and tr.TrailerKey in (:units)");
    if (o.stateIds)
        sql += QStringLiteral(" and ") + stateColumn + QStringLiteral(" in (:states)");
    return sql;
}

// Must branch exactly as conditions does, so that the parameter names in the SQL text and the
// names bound here stay the same set. One function serves the mileage and the fuel query because
// they share these names.
void bindConditions(db::Query& q, const MileageTotalsOptions& o) {
    if (o.byDateRange) {
        q.setParam(QStringLiteral("startDate"), db::Value(o.startDate));
        q.setParam(QStringLiteral("endDate"), db::Value(o.endDate));
    } else {
        q.setParam(QStringLiteral("firstTrip"), db::Value(o.firstTripId));
        q.setParam(QStringLiteral("lastTrip"), db::Value(o.lastTripId));
    }
    if (o.unitKeys) {
        db::Values keys;
        for (const std::int32_t key : *o.unitKeys)
            keys.emplace_back(key);
        q.setParamList(QStringLiteral("units"), keys);
    }
    if (o.stateIds) {
        db::Values codes;
        for (const QString& code : *o.stateIds)
            codes.emplace_back(code);
        q.setParamList(QStringLiteral("states"), codes);
    }
}

// The inner joins decide what counts: mileage whose trip has no matching unit, or whose
// jurisdiction is not in the state list, yields no row. StateName is in the group by because it is
// selected without a sum.
QString mileageSql(const MileageTotalsOptions& o) {
    const QString sums = QStringLiteral(
        "sum(tm.TaxableMilesLoaded) as tml, sum(tm.TaxableMilesEmpty) as tme, "
        "sum(tm.NonTaxableMilesLoaded) as ntml, sum(tm.NonTaxableMilesEmpty) as ntme, states.StateName as StateName ");
    const QString where = conditions(o, QStringLiteral("tm.ItemDate"), QStringLiteral("tm.StateID"));
    if (tractors(o))
        return QStringLiteral("select tm.StateID as stateid, tr.TruckID as truckid, ") + sums +
               QStringLiteral("from \"%1\" tm "
                              "join \"%2\" t on tm.TripKey = t.TripKey "
                              "join \"%3\" tr on t.TruckNo = tr.TruckKey "
                              "join \"%4\" states on states.StateId = tm.StateID")
                   .arg(tables::TripMileage.aliased(), tables::Trip.aliased(), tables::Truck.aliased(),
                        tables::StateLookup.aliased()) +
               where +
               QStringLiteral(" group by states.StateName, tm.StateID, tr.TruckID order by tm.StateID, tr.TruckID");
    // The way to a trailer runs through the trip-trailer table, so a trip with two trailers and
    // 300 loaded miles yields 300 for each, and a sum over trailers can exceed the miles driven.
    // The unit column is named trailerId here and truckid above; gatherMileageTotals picks the
    // name to match.
    return QStringLiteral("select tm.StateID as stateid, tr.TrailerId as trailerId, ") + sums +
           QStringLiteral("from \"%1\" tm "
                          "join \"%2\" t on tm.TripKey = t.TripKey "
                          "join \"%3\" tt on tt.TripKey = t.TripKey "
                          "join \"%4\" tr on tt.TrailerKey = tr.TrailerKey "
                          "join \"%5\" states on states.StateId = tm.StateID")
               .arg(tables::TripMileage.aliased(), tables::Trip.aliased(), tables::TripTrailer.aliased(),
                    tables::Trailer.aliased(), tables::StateLookup.aliased()) +
           where +
           QStringLiteral(" group by states.StateName, tm.StateID, tr.TrailerId order by tm.StateID, tr.TrailerId");
}

QString fuelSql(const MileageTotalsOptions& o) {
    const QString sums = QStringLiteral(
        "sum(tf.FuelQuantity) as fuelquantity, sum(tf.AmountPaid) as amountpaid, sum(tf.TaxPaid) as taxpaid, "
        "states.StateName as StateName ");
    // Fuel is selected by its own LogDate, not by the mileage date, so in a date run a trip's fuel
    // and miles can fall into different periods.
    const QString where = conditions(o, QStringLiteral("tf.LogDate"), QStringLiteral("tf.StateID")) +
                          QStringLiteral(" and tf.ItemCode = 'TF'");
    // Grouping by TripKey as well can give several rows per state and tractor, because
    // gatherMileageTotals adjusts the gallons trip by trip before adding them. Without TripKey the
    // query would net corrections against purchases first.
    if (tractors(o))
        return QStringLiteral("select tf.StateID as StateId, tr.TruckID as TruckId, tf.TripKey as TripKey, ") + sums +
               QStringLiteral("from \"%1\" tf "
                              "join \"%2\" states on tf.StateID = states.StateId "
                              "join \"%3\" t on tf.TripKey = t.TripKey "
                              "join \"%4\" tr on t.TruckNo = tr.TruckKey")
                   .arg(tables::TripFuel.aliased(), tables::StateLookup.aliased(), tables::Trip.aliased(),
                        tables::Truck.aliased()) +
               where +
               QStringLiteral(" group by tf.StateID, states.StateName, tr.TruckID, tf.TripKey "
                              "order by tf.StateID, tr.TruckID, tf.TripKey");
    // Trailers get no row per trip: the query already nets their fuel per state and trailer, and
    // the gallons keep their sign.
    return QStringLiteral("select tf.StateID as StateId, tr.TrailerId as trailerId, ") + sums +
           QStringLiteral("from \"%1\" tf "
                          "join \"%2\" states on tf.StateID = states.StateId "
                          "join \"%3\" t on tf.TripKey = t.TripKey "
                          "join \"%4\" tt on t.TripKey = tt.TripKey "
                          "join \"%5\" tr on tt.TrailerKey = tr.TrailerKey")
               .arg(tables::TripFuel.aliased(), tables::StateLookup.aliased(), tables::Trip.aliased(),
                    tables::TripTrailer.aliased(), tables::Trailer.aliased()) +
           where +
           QStringLiteral(" group by tf.StateID, states.StateName, tr.TrailerId order by tf.StateID, tr.TrailerId");
}

void beginItems(ReportRun* run, int count) {
    if (run)
        run->beginItems(count);
}

void step(ReportRun* run) {
    if (run)
        run->step();
}

}  // namespace

// The checks do not stop at the first problem, so several can be reported together. A selection
// without a value passes, as it means no filter; a list that is set but empty does not.
ReportProblems mileageTotalsProblems(const MileageTotalsOptions& o) {
    ReportProblems problems;
    if (o.byDateRange) {
        checkDateOrder(problems, o.startDate, o.endDate);
    } else {
        if (o.firstTripId.isEmpty())
            problems.addText(QStringLiteral("The Starting Trip ID for the Trip ID Filter is missing.") +
                             QStringLiteral("Solution: Enter a starting Trip ID."));
        if (o.lastTripId.isEmpty())
            problems.addText(QStringLiteral("The Ending Trip ID for the Trip ID Filter is missing.") +
                             QStringLiteral("Solution: Enter an ending Trip ID."));
    }
    // A selection that lists nothing would report nothing at all.
    if (o.unitKeys && o.unitKeys->empty())
        problems.addText(tractors(o) ? QStringLiteral("You must select at least one tractor to be able to print the "
                                                      "report. Solution: Select at least one tractor.")
                                     : QStringLiteral("You must select at least one trailer to be able to print the "
                                                      "report. Solution: Select at least one trailer."));
    if (o.stateIds && o.stateIds->isEmpty())
        problems.addText(QStringLiteral("You must select at least one state to be able to print the report. "
                                        "Solution: Select at least one state."));
    return problems;
}

std::vector<MileageTotalsRow> gatherMileageTotals(const MileageTotalsOptions& o, ReportRun* run) {
    std::vector<MileageTotalsRow> rows;
    // Holds positions rather than pointers, because the vector may move its elements when it
    // grows.
    std::map<std::pair<QString, QString>, std::size_t> byKey;  // (jurisdiction, unit) -> row
    const QString unitColumn = tractors(o) ? QStringLiteral("truckid") : QStringLiteral("trailerId");
    const auto bind = [&o](db::Query& query) { bindConditions(query, o); };
    {
        OpenQuery q(QStringLiteral("mileageTotals"), mileageSql(o), bind);
        beginItems(run, q->recordCount());
        for (q->first(); !q->eof(); q->next()) {
            step(run);
            MileageTotalsRow row;
            row.stateId = q->field(QStringLiteral("stateid")).asString();
            row.unitId = q->field(unitColumn).asString();
            row.stateName = q->field(QStringLiteral("StateName")).asString();
            // Tells a sum of 0 miles from no mileage at all; without it writeMileageTotals leaves
            // the mile fields blank.
            row.hasMiles = true;
            row.tml = q->field(QStringLiteral("tml")).asFixed();
            row.tme = q->field(QStringLiteral("tme")).asFixed();
            row.ntml = q->field(QStringLiteral("ntml")).asFixed();
            row.ntme = q->field(QStringLiteral("ntme")).asFixed();
            // rows.size() is the index this row gets from the push_back that follows, so the key
            // has to be entered first. The move may also empty the strings the key is made from.
            byKey.emplace(std::make_pair(row.stateId, row.unitId), rows.size());
            rows.push_back(std::move(row));
        }
    }
    {
        OpenQuery q(QStringLiteral("mileageTotals"), fuelSql(o), bind);
        beginItems(run, q->recordCount());
        for (q->first(); !q->eof(); q->next()) {
            step(run);
            const QString stateId = q->field(QStringLiteral("StateId")).asString();
            const QString unitId = q->field(unitColumn).asString();
            // emplace leaves an existing entry alone and returns it, so rows.size() matters only
            // for a new key. Fuel in a state with mileage joins that row; fuel without mileage
            // starts a row whose hasMiles stays false.
            auto [it, added] = byKey.emplace(std::make_pair(stateId, unitId), rows.size());
            if (added) {
                MileageTotalsRow row;
                row.stateId = stateId;
                row.unitId = unitId;
                rows.push_back(std::move(row));
            }
            MileageTotalsRow& row = rows[it->second];
            Fixed quantity = q->field(QStringLiteral("fuelquantity")).asFixed();
            // Tractor rows come one per trip: each trip's gallons count made
            // positive and rounded to hundredths, as the IFTA run counts them, so a
            // trip's negative correction adds its gallons rather than taking them off.
            if (tractors(o))
                quantity = quantity.abs().rounded(2, ledgrix::Rounding::HalfAwayFromZero);
            row.hasFuel = true;
            // Adding rather than assigning matters for tractors, whose trips meet in the same row.
            // Cost and tax go in with their sign, so trips of 400 and -60 give a cost of 340.
            row.fuelQuantity += quantity;
            row.fuelCost += q->field(QStringLiteral("amountpaid")).asFixed();
            row.fuelTaxPaid += q->field(QStringLiteral("taxpaid")).asFixed();
            row.stateName = q->field(QStringLiteral("StateName")).asString();
        }
    }
    return rows;
}

void writeMileageTotals(db::Table& work, const std::vector<MileageTotalsRow>& rows) {
    // One transaction for the lot: a commit per row would cost more than the rows.
    db::Transaction unit(work.database(), db::Transaction::Mode::Deferred);
    // The field order here must match the order of the values passed to insert below, which carry
    // no names.
    WorkTableInsert insert(work, {QStringLiteral("StateId"), QStringLiteral("TruckId"), QStringLiteral("tml"),
                                  QStringLiteral("tme"), QStringLiteral("ntml"), QStringLiteral("ntme"),
                                  QStringLiteral("FuelQuantity"), QStringLiteral("FuelCost"),
                                  QStringLiteral("FuelTaxPatP"), QStringLiteral("StateName")});
    // Turns figures that were not gathered into an empty db::Value, so the work table can tell
    // them from a true zero.
    const auto when = [](bool given, Fixed value) { return given ? db::Value(value) : db::Value(); };
    for (const MileageTotalsRow& row : rows)
        insert.insert({row.stateId, row.unitId, when(row.hasMiles, row.tml), when(row.hasMiles, row.tme),
                       when(row.hasMiles, row.ntml), when(row.hasMiles, row.ntme), when(row.hasFuel, row.fuelQuantity),
                       when(row.hasFuel, row.fuelCost), when(row.hasFuel, row.fuelTaxPaid), row.stateName.left(20)});
    unit.commit();
}

void fillMileageTotals(db::Table& work, const MileageTotalsOptions& options, ReportRun* run) {
    // The lines are read at one moment, and only the work table is written.
    const auto fillOnce = [&] {
        // Opened before the gathering so that reading and writing share it; writeMileageTotals
        // then begins its own transaction on the same database inside this one.
        db::Transaction fill(work.database(), db::Transaction::Mode::Deferred);
        // The rows are complete before the first insert. Each call gathers a fresh vector, so
        // running fillOnce again carries no rows over from an earlier attempt.
        writeMileageTotals(work, gatherMileageTotals(options, run));
        fill.commit();
    };
    if (run)
        run->fillAtOneMoment(fillOnce);
    else
        fillOnce();
}

std::pair<QString, QString> lowestAndHighestTripIds() {
    db::Query q(QStringLiteral("mileageTotalsTripIds"), data::zynAlias());
    // The select for the lowest key has to stay first, because the first row is read as the low id
    // and the last as the high one. With union all a table of one trip still yields two rows, both
    // with the same id.
    q.setSql(QStringLiteral("select TripID from \"%1\" where TripKey = "
                            "(select min(TripKey) from \"%1\") union all "
                            "select TripID from \"%1\" where TripKey = "
                            "(select max(TripKey) from \"%1\")")
                 .arg(tables::Trip.aliased()));
    q.prepare();
    q.open();
    std::pair<QString, QString> ids;
    q.first();
    ids.first = q.field(0).asString();
    q.last();
    ids.second = q.field(0).asString();
    q.close();
    q.unprepare();
    return ids;
}

std::vector<std::pair<std::int32_t, QString>> mileageUnits(MileageUnit unit) {
    db::Query q(QStringLiteral("mileageTotalsUnits"), data::zynAlias());
    // Both texts select the key first and the id second, so one loop can read either by position.
    q.setSql(unit == MileageUnit::Tractor
                 ? QStringLiteral("select TruckKey, TruckID from \"%1\" order by TruckID").arg(tables::Truck.aliased())
                 : QStringLiteral("select TrailerKey, TrailerId from \"%1\" order by TrailerId")
                       .arg(tables::Trailer.aliased()));
    q.prepare();
    q.open();
    std::vector<std::pair<std::int32_t, QString>> units;
    for (q.first(); !q.eof(); q.next())
        units.emplace_back(static_cast<std::int32_t>(q.field(0).asInt()), q.field(1).asString());
    q.close();
    q.unprepare();
    return units;
}

std::vector<std::pair<QString, QString>> mileageStates() {
    db::Query q(QStringLiteral("mileageTotalsStates"), data::zynAlias());
    // The id comes first in each pair because it is the value the stateIds option takes; the name
    // goes along for display.
    q.setSql(
        QStringLiteral("select StateId, StateName from \"%1\" order by StateId").arg(tables::StateLookup.aliased()));
    q.prepare();
    q.open();
    std::vector<std::pair<QString, QString>> states;
    for (q.first(); !q.eof(); q.next())
        states.emplace_back(q.field(0).asString(), q.field(1).asString());
    q.close();
    q.unprepare();
    return states;
}

}  // namespace ledgrix::reports::trips
