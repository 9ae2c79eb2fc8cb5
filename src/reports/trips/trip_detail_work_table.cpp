/*
 * Turns the options of the trip detail report into work-table rows, one for each trip,
 * jurisdiction, tractor and day. checkTripDetailChoice judges the dialog's values first, without
 * touching any control. fillTripDetail then reads and writes inside one transaction:
 * gatherTripDetail runs a mileage and a fuel query and merges their lines by key, and
 * appendTripDetail inserts the result. conditions() and bindConditions() describe the same
 * options, one as SQL text and one as parameter values, and must change together. The last two
 * functions are independent look-ups for a single tractor and a single trip.
 */
#include "reports/trips/trip_detail_work_table.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
#include "reports/open_query.h"
#include "reports/report_text.h"
#include "reports/work_table_insert.h"

#include <QHash>
#include <tuple>
#include <unordered_map>

namespace ledgrix::reports::trips {

const QString TripNumberNotWholeText = QStringLiteral("Enter a trip number as a number without commas or periods");

// Widens the span to take in the date. Empty dates are ignored, and the first real date becomes
// both ends: 5, 2 and 9 March in turn leave 2 March as first and 9 March as last.
void CoveredDates::add(ledgrix::Date d) {
    if (d.isEmpty())
        return;
    if (!first || d < *first)
        first = d;
    if (!last || d > *last)
        last = d;
}

namespace {

namespace tables = data::tables;
using ledgrix::Fixed;

bool byTrip(const TripDetailOptions& o) { return o.detailBy == TripDetailBy::Trip; }

// The condition 1 = 1 lets every option append its part with a leading "and", whichever come
// first. A date range with chosen tractors gives "where 1 = 1 and tm.ItemDate between :startDate
// and :endDate and t.TruckNo in (:trucks)"; between includes both end days. The alias t must be
// the trip table in the joins used with it.
QString conditions(const TripDetailOptions& o, const QString& dateColumn) {
    QString sql = QStringLiteral(" where 1 = 1");
    if (o.byDateRange)
        sql += QStringLiteral(" and ") + dateColumn + QStringLiteral(" between :startDate and :endDate");
    if (o.byTripRange)
        sql += QStringLiteral(" and t.TripKey between :firstTrip and :lastTrip");
    if (o.truckKeys)
        sql += QStringLiteral(" and t.TruckNo in (:trucks)");
    if (o.tripKeys)
        sql += QStringLiteral(" and t.TripKey in (:trips)");
    return sql;
}

db::Values keyValues(const std::vector<std::int32_t>& keys) {
    db::Values values;
    for (const std::int32_t key : keys)
        values.emplace_back(key);
    return values;
}

// Repeats the tests of conditions() one for one, so that each parameter in the text gets a value
// and none is bound that the text lacks.
void bindConditions(db::Query& q, const TripDetailOptions& o) {
    if (o.byDateRange) {
        q.setParam(QStringLiteral("startDate"), db::Value(o.startDate));
        q.setParam(QStringLiteral("endDate"), db::Value(o.endDate));
    }
    if (o.byTripRange) {
        q.setParam(QStringLiteral("firstTrip"), db::Value(o.firstTrip));
        q.setParam(QStringLiteral("lastTrip"), db::Value(o.lastTrip));
    }
    if (o.truckKeys)
        q.setParamList(QStringLiteral("trucks"), keyValues(*o.truckKeys));
    if (o.tripKeys)
        q.setParamList(QStringLiteral("trips"), keyValues(*o.tripKeys));
}

// These are inner joins: a mileage line whose trip, tractor or StateID has no match gives no row
// and is missing from the totals.
const QString MileageJoins = QStringLiteral(" from \"%1\" tm join \"%2\" t on tm.TripKey = t.TripKey"
                                            " join \"%3\" tr on t.TruckNo = tr.TruckKey"
                                            " join \"%4\" s on s.StateId = tm.StateID")
                                 .arg(tables::TripMileage.aliased(), tables::Trip.aliased(), tables::Truck.aliased(),
                                      tables::StateLookup.aliased());
// The same joins for fuel lines, with the same aliases t, tr and s, so that conditions() fits both
// queries.
const QString FuelJoins = QStringLiteral(" from \"%1\" tf join \"%2\" t on tf.TripKey = t.TripKey"
                                         " join \"%3\" tr on t.TruckNo = tr.TruckKey"
                                         " join \"%4\" s on s.StateId = tf.StateID")
                              .arg(tables::TripFuel.aliased(), tables::Trip.aliased(), tables::Truck.aliased(),
                                   tables::StateLookup.aliased());

// By trip, each mileage line comes singly with its odometer reading; by tractor, the database sums
// the lines of a tractor, trip, jurisdiction and day, and no odometer reading is selected. The
// order matters: rows are kept as first met, and MileKey as the last sort term decides which line
// of a day comes first and supplies the odometer reading.
QString mileageSql(const TripDetailOptions& o) {
    if (byTrip(o))
        return QStringLiteral("select tm.StateID as StateId, tm.TripKey as TripKey, tr.TruckKey as TruckKey, "
                              "tr.TruckID as TruckId, tm.TaxableMilesLoaded as tml, tm.TaxableMilesEmpty as tme, "
                              "tm.NonTaxableMilesLoaded as ntml, tm.NonTaxableMilesEmpty as ntme, t.TripID as TripId, "
                              "tm.ItemDate as LogDate, s.StateName as StateName, tm.OdometerReading as OdometerReading") +
               MileageJoins + conditions(o, QStringLiteral("tm.ItemDate")) +
               QStringLiteral(" order by tm.StateID, tm.TripKey, tm.ItemDate, tm.MileKey");
    return QStringLiteral("select tm.StateID as StateId, tm.TripKey as TripKey, tr.TruckID as TruckId, "
                          "sum(tm.TaxableMilesLoaded) as tml, sum(tm.TaxableMilesEmpty) as tme, "
                          "sum(tm.NonTaxableMilesLoaded) as ntml, sum(tm.NonTaxableMilesEmpty) as ntme, "
                          "t.TripID as TripId, tm.ItemDate as LogDate, s.StateName as StateName") +
           MileageJoins + conditions(o, QStringLiteral("tm.ItemDate")) +
           QStringLiteral(" group by tr.TruckID, tm.TripKey, tm.StateID, tm.ItemDate, t.TripID, s.StateName"
                          " order by tr.TruckID, tm.TripKey, tm.StateID, tm.ItemDate");
}

// The fuel counterpart, limited to lines with ItemCode 'TF'. The key columns carry the same names
// as in mileageSql so that KeyColumns can read both. Only the query by trip selects the tax paid.
QString fuelSql(const TripDetailOptions& o) {
    const QString where = conditions(o, QStringLiteral("tf.LogDate")) + QStringLiteral(" and tf.ItemCode = 'TF'");
    if (byTrip(o))
        return QStringLiteral("select tf.StateID as StateId, s.StateName as StateName, tr.TruckID as TruckId, "
                              "tf.LogDate as LogDate, t.TripID as TripId, tf.FuelQuantity as fuelquantity, "
                              "tf.AmountPaid as amountpaid, tf.TaxPaid as taxpaid, tf.TripKey as TripKey") +
               FuelJoins + where + QStringLiteral(" order by tf.StateID, tf.TripKey, tf.LogDate, tf.FuelEntryKey");
    return QStringLiteral("select tf.StateID as StateId, s.StateName as StateName, tr.TruckID as TruckId, "
                          "tf.LogDate as LogDate, t.TripID as TripId, sum(tf.FuelQuantity) as fuelquantity, "
                          "sum(tf.AmountPaid) as amountpaid, tf.TripKey as TripKey") +
           FuelJoins + where +
           QStringLiteral(" group by tr.TruckID, tf.TripKey, tf.StateID, tf.LogDate, t.TripID, s.StateName"
                          " order by tr.TruckID, tf.TripKey, tf.StateID, tf.LogDate");
}

using RowKey = std::tuple<std::int32_t, QString, QString, std::int32_t>;  // trip, jurisdiction, tractor, day

// The standard library has no hash for tuples. All four parts that the tuple's equality compares
// go into the hash, so equal keys meet in the same bucket.
struct RowKeyHash {
    std::size_t operator()(const RowKey& k) const {
        return qHashMulti(0, std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k));
    }
};

// A query's columns by position, looked up by name once per query rather than on every row.
class Columns {
public:
    // Keeps a reference only, so the query must outlive this object.
    explicit Columns(db::Query& q) : m_query(q) {}
    int operator[](const char* name) const { return m_query.field(QString::fromLatin1(name)).index(); }

private:
    db::Query& m_query;
};

// The columns that place a line in its work row: both queries name them alike.
struct KeyColumns {
    // Built anew for each query because the positions differ: counting from 0, LogDate is column 9
    // in the mileage query by trip but column 3 in the fuel query.
    explicit KeyColumns(const Columns& c)
        : tripKey(c["TripKey"]), stateId(c["StateId"]), truckId(c["TruckId"]), date(c["LogDate"]),
          tripId(c["TripId"]), stateName(c["StateName"]) {}
    int tripKey, stateId, truckId, date, tripId, stateName;
};

QString keyViolationText(const QString& what, const TripDetailRow& row) {
    const QString br = QStringLiteral("\r\n");
    return QStringLiteral("Key violation adding ") + what + QStringLiteral(" data for ") + br +
           QStringLiteral("State    : ") + row.stateId + br + QStringLiteral("Trip Key : ") +
           QString::number(row.tripKey) + br + QStringLiteral("Trip ID  : ") + row.tripId + br +
           QStringLiteral("Truck ID : ") + row.truckId + br + QStringLiteral("Date     : ") + ui::longDate(row.itemDate);
}

}  // namespace

// Reads mileage first, then fuel, and adds each line to the row of its key. For one trip,
// jurisdiction, tractor and day, mileage lines with tml 100 and 50 and a fuel line of quantity 30
// end as a single row with tml 150 and fuelQuantity 30. Fuel without mileage on that key gets its
// own row, placed after all mileage rows. `covered` may be null.
std::vector<TripDetailRow> gatherTripDetail(const TripDetailOptions& o, CoveredDates* covered) {
    std::vector<TripDetailRow> rows;
    std::unordered_map<RowKey, std::size_t, RowKeyHash> byKey;
    // Finds or adds the row of the query's current line and says whether it was added. The
    // reference is good only until the next call, since push_back may move the rows; the map
    // therefore holds indexes, not pointers.
    const auto rowFor = [&rows, &byKey](db::Query& q, const KeyColumns& c) -> std::pair<TripDetailRow&, bool> {
        TripDetailRow key;
        key.tripKey = static_cast<std::int32_t>(q.field(c.tripKey).asInt());
        key.stateId = q.field(c.stateId).asString();
        key.truckId = q.field(c.truckId).asString();
        key.itemDate = q.field(c.date).asDate();
        // rows.size() is the index a new row is about to get. If the key is known, emplace changes
        // nothing and the iterator leads to the index stored earlier.
        auto [it, added] =
            byKey.emplace(RowKey{key.tripKey, key.stateId, key.truckId, key.itemDate.dayCount()}, rows.size());
        // Trip id and jurisdiction name are not part of the key; they are read once, from the
        // first line that has it.
        if (added) {
            key.tripId = q.field(c.tripId).asString();
            key.stateName = q.field(c.stateName).asString();
            rows.push_back(std::move(key));
        }
        return {rows[it->second], added};
    };
    const auto bind = [&o](db::Query& query) { bindConditions(query, o); };
    {
        OpenQuery q(QStringLiteral("tripDetail"), mileageSql(o), bind);
        const Columns column(*q);
        const KeyColumns key(column);
        const int tml = column["tml"], tme = column["tme"], ntml = column["ntml"], ntme = column["ntme"];
        // -1 marks a column the query by tractor does not select, so the loop must test it before
        // reading the field.
        const int odometer = byTrip(o) ? column["OdometerReading"] : -1;
        for (q->first(); !q->eof(); q->next()) {
            auto [row, added] = rowFor(*q, key);
            if (covered)
                covered->add(row.itemDate);
            // Set even when all four figures are zero, so that the work table shows zeros for a
            // day with mileage lines and nulls for a day with fuel only.
            row.hasMiles = true;
            row.tml += q->field(tml).asFixed();
            row.tme += q->field(tme).asFixed();
            row.ntml += q->field(ntml).asFixed();
            row.ntme += q->field(ntme).asFixed();
            // Readings are not summed: the row keeps the one of its first line, and later lines of
            // the same day leave it alone. A null reading on that first line leaves it unset.
            if (added && odometer >= 0 && !q->field(odometer).isNull())
                row.odometer = q->field(odometer).asFixed();
        }
    }
    {
        OpenQuery q(QStringLiteral("tripDetail"), fuelSql(o), bind);
        const Columns column(*q);
        const KeyColumns key(column);
        const int quantity = column["fuelquantity"], paid = column["amountpaid"];
        const int taxPaid = byTrip(o) ? column["taxpaid"] : -1;
        for (q->first(); !q->eof(); q->next()) {
            TripDetailRow& row = rowFor(*q, key).first;
            if (covered)
                covered->add(row.itemDate);
            row.hasFuel = true;
            row.fuelQuantity += q->field(quantity).asFixed();
            row.fuelCost += q->field(paid).asFixed();
            // The sum starts from zero at the first fuel line, so taxes of 4.20 and 1.30 give
            // 5.50. It stays unset for rows without fuel and in detail by tractor.
            if (taxPaid >= 0)
                row.fuelTaxPaid = row.fuelTaxPaid.value_or(Fixed()) + q->field(taxPaid).asFixed();
        }
    }
    return rows;
}

namespace {

// Appends the rows to the open work table; the row the table refuses, if any
// (nothing is then kept of the rows).
std::optional<TripDetailRow> appendTripDetail(db::Table& work, const std::vector<TripDetailRow>& rows) {
    // One transaction for the lot: a commit per row would cost more than the rows.
    db::Transaction unit(work.database(), db::Transaction::Mode::Deferred);
    // The order of these names is the order of the values passed to insert() below; both lists
    // must be changed together.
    WorkTableInsert insert(work, {QStringLiteral("TripKey"), QStringLiteral("StateId"), QStringLiteral("TruckId"),
                                  QStringLiteral("ItemDate"), QStringLiteral("tml"), QStringLiteral("tme"),
                                  QStringLiteral("ntml"), QStringLiteral("ntme"), QStringLiteral("FuelQuantity"),
                                  QStringLiteral("FuelCost"), QStringLiteral("FuelTaxPatP"),
                                  QStringLiteral("OdometerReading"), QStringLiteral("StateName"),
                                  QStringLiteral("TripId")});
    // Unset values go in as null rather than zero, which keeps "no line" apart from "a line of 0".
    // The second helper does the same for figures that are guarded by hasMiles or hasFuel.
    const auto optional = [](const std::optional<Fixed>& value) { return value ? db::Value(*value) : db::Value(); };
    const auto when = [](bool given, Fixed value) { return given ? db::Value(value) : db::Value(); };
    for (const TripDetailRow& row : rows) {
        try {
            // The two texts are cut to the lengths used here: a trip id of 12 characters keeps its
            // first 10. Neither cut text is part of the key by which the rows were merged.
            insert.insert({row.tripKey, row.stateId, row.truckId, row.itemDate, when(row.hasMiles, row.tml),
                           when(row.hasMiles, row.tme), when(row.hasMiles, row.ntml), when(row.hasMiles, row.ntme),
                           when(row.hasFuel, row.fuelQuantity), when(row.hasFuel, row.fuelCost),
                           optional(row.fuelTaxPaid), optional(row.odometer), row.stateName.left(20),
                           row.tripId.left(10)});
        } catch (const db::DbError&) {
            // Hands back a copy of the row for the message and skips the commit below.
            return row;
        }
    }
    // fillTripDetail holds another transaction around this one and commits it only when no row was
    // refused.
    unit.commit();
    return std::nullopt;
}

void showRefused(const TripDetailRow& row) {
    // A row with both mileage and fuel is reported as mileage, since hasMiles is tested first.
    ui::showError(keyViolationText(row.hasMiles ? QStringLiteral("mileage") : QStringLiteral("fuel"), row));
}

}  // namespace

// Returns false after showing the refused row. `rows` and `covered` hold what was gathered in
// either case, so the caller must go by the result before printing.
bool fillTripDetail(db::Table& work, const TripDetailOptions& options, std::vector<TripDetailRow>& rows,
                    CoveredDates* covered) {
    // Declared outside the block so that the message can wait until the transaction has ended.
    std::optional<TripDetailRow> refused;
    {
        // The lines are read at one moment, and only the work table is written.
        db::Transaction fill(work.database(), db::Transaction::Mode::Deferred);
        rows = gatherTripDetail(options, covered);
        refused = appendTripDetail(work, rows);
        if (!refused)
            fill.commit();
    }
    if (refused) {
        showRefused(*refused);  // the rows are not printed; no read is held while the box is up
        return false;
    }
    return true;
}

// Works on copied values and returns flags, corrected trip numbers and a list of problems; the
// dialog shows them and updates its edits.
TripDetailCheck checkTripDetailChoice(const TripDetailChoice& c) {
    TripDetailCheck check;
    if (c.byDateRange)
        checkDateOrder(check.problems, c.startDate, c.endDate);
    if (c.checkedNodes == 0)
        check.problems.addText(c.tractorsPage ? QStringLiteral("No trucks were selected. Solution: Select at least one truck.")
                                              : QStringLiteral("No trips were selected. Solution: Select at least one trip."));
    // The limit concerns ticked trips that will be used as a selection. Tractors have no limit,
    // and a full trip tree passes while printSelected is off.
    if (!c.tractorsPage && c.printSelected && c.checkedNodes > MaxTripDetailTrips)
        check.problems.addText(QStringLiteral("Too many trips are selected (You presently have ") +
                               QString::number(c.checkedNodes) + QStringLiteral(" selected). Solution: Select a maximum of ") +
                               QString::number(MaxTripDetailTrips) + QStringLiteral(" trips."));
    bool ok = false;
    // Blanks around the number are accepted, so " 120 " reads as 120, while an empty text, "1,200"
    // or "12.5" fails and clears ok.
    check.firstTrip = c.startTripText.trimmed().toInt(&ok);
    if (!ok) {
        check.startTripNotNumber = true;
        check.firstTrip = 0;
    }
    // An unreadable start has become 0 and usually lands here too: with a lowest trip of 15, the
    // text "abc" sets both flags and firstTrip ends as 15.
    if (check.firstTrip < c.lowestTrip) {
        check.problems.addText(QStringLiteral("The start trip number is lower than the lowest trip number.") +
                               QStringLiteral("Solution: Setting starting trip to first trip number."));
        check.startTripRaised = true;
        check.firstTrip = c.lowestTrip;
    }
    check.lastTrip = c.endTripText.trimmed().toInt(&ok);
    if (!ok) {
        // An ending trip that is no number leaves the range open upwards.
        check.endTripNotNumber = true;
        // With a highest trip of 480 the range ends at 481, so no trip known when the dialog was
        // filled is cut off.
        check.lastTrip = c.highestTrip + 1;
    }
    return check;
}

// Looks up the TruckID for a tractor key; an unknown key gives an empty string.
QString tripDetailTruckId(std::int64_t truckKey) {
    db::Query q(QStringLiteral("tripDetailTruck"), data::zynAlias());
    q.setSql(QStringLiteral("select TruckID from \"%1\" where TruckKey = :truckKey").arg(tables::Truck.aliased()));
    q.setParam(QStringLiteral("truckKey"), db::Value(truckKey));
    q.prepare();
    q.open();
    const QString id = q.isEmpty() ? QString() : q.field(0).asString();
    q.close();
    q.unprepare();
    return id;
}

// Whether the trip has mileage or fuel lines dated outside the range: the
// answer of TDBTools::TripIsSplit for a trip that exists, without its look-up
// in the trip table. That table is the one the report walks, and a move there
// would make the walk's next step rebuild its cursor.
bool tripDetailLinesOutside(std::int64_t tripKey, ledgrix::Date start, ledgrix::Date end) {
    // Both end days belong to the range: for 1 to 31 March, a line of 31 March does not count but
    // one of 2 April gives true. A line without a date satisfies neither comparison and so does
    // not count as outside.
    db::Query q(QStringLiteral("tripDetailSplit"), data::zynAlias());
    q.setSql(QStringLiteral("select exists (select 1 from \"%1\" where TripKey = :tripKey "
                            "and (ItemDate < :startDay or ItemDate > :endDay)) or "
                            "exists (select 1 from \"%2\" where TripKey = :tripKey "
                            "and (LogDate < :startDay or LogDate > :endDay))")
                 .arg(tables::TripMileage.aliased(), tables::TripFuel.aliased()));
    q.setParam(QStringLiteral("tripKey"), db::Value(tripKey));
    q.setParam(QStringLiteral("startDay"), db::Value(start));
    q.setParam(QStringLiteral("endDay"), db::Value(end));
    q.prepare();
    q.open();
    const bool outside = !q.isEmpty() && q.field(0).asInt() != 0;
    q.close();
    q.unprepare();
    return outside;
}

}  // namespace ledgrix::reports::trips
