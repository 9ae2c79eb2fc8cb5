// Record tests, the trip recap, truck stops and jurisdiction look-ups.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "data/trip_recap.h"
#include "data/trip_queries.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

#include <initializer_list>

namespace ledgrix::data {

using db::Dataset;
using db::Table;
using db::Value;

namespace {

// Puts a table back on its index and row when a look-up is done, also when
// the look-up fails.
class TablePosition {
public:
    // A bookmark is taken only when the table has a row. Otherwise 0 is stored and not used,
    // because m_hadRow guards it in the destructor.
    explicit TablePosition(Table& table)
        : m_table(table), m_index(table.indexName()), m_hadRow(!table.isEmpty()),
          m_bookmark(m_hadRow ? table.bookmark() : 0) {}
    // The index goes back before the row. If the bookmarked row is no longer valid, the cursor
    // stays where the index change left it.
    ~TablePosition() {
        try {
            m_table.setIndexName(m_index);
            if (m_hadRow && m_table.bookmarkValid(m_bookmark))
                m_table.gotoBookmark(m_bookmark);
        } catch (...) {  // never throw from a destructor; the look-up's own error wins
        }
    }
    TablePosition(const TablePosition&) = delete;
    TablePosition& operator=(const TablePosition&) = delete;

private:
    Table& m_table;
    QString m_index;
    // Must stay declared before m_bookmark: members are initialized in declaration order, and the
    // bookmark's initializer reads this flag.
    bool m_hadRow;
    db::Bookmark m_bookmark;
};

// Blank means null here, so a stored zero counts as filled in.
bool allBlank(const Dataset& ds, std::initializer_list<const char*> fields) {
    for (const char* f : fields)
        if (!ds.field(QString::fromLatin1(f)).isNull())
            return false;
    return true;
}

// Both ends belong to the range, matching the strict < and > that countOutside uses for the days
// outside it.
bool inRange(ledgrix::Date d, ledgrix::Date start, ledgrix::Date end) { return start <= d && d <= end; }

// Each step checks its own state, so this can be called on a query that was never opened or is
// already closed.
void closeQuery(db::Query& q) {
    if (q.active())
        q.close();
    if (q.prepared())
        q.unprepare();
}

// Rows of the trip's detail lines outside [start, end] (whole days).
std::int64_t countOutside(db::Query& q, const tables::TableName& table, const QString& dateField,
                          std::int32_t tripKey, ledgrix::Date start, ledgrix::Date end) {
    // The callers share one query object, so whatever it last ran is closed before the SQL text is
    // replaced.
    closeQuery(q);
    // The table and column names are pasted into the text because SQL parameters can only carry
    // values; the key and both days are bound. With a range of 1 to 31 March, a line of 31 March
    // is not counted and one of 1 April is. A line with a null date is not counted either, since
    // neither comparison is true for null.
    q.setSql(QStringLiteral("select count(*) as cnt from \"%1\" where TripKey = :tripKey").arg(table.aliased()) +
             QStringLiteral(" and (") + dateField + QStringLiteral(" < :startDay or ") + dateField +
             QStringLiteral(" > :endDay)"));
    q.setParam(QStringLiteral("tripKey"), Value(tripKey));
    q.setParam(QStringLiteral("startDay"), Value(start));
    q.setParam(QStringLiteral("endDay"), Value(end));
    q.prepare();
    q.open();
    const std::int64_t count = q.field(0).asInt();
    closeQuery(q);
    return count;
}

}  // namespace

// Tests the current row of the table named, ignoring case. False is also the answer for an unknown
// name or a table that is not open, so it does not prove that the row holds data. For example, a
// mileage line whose ItemDate equals `date` and whose other listed fields are null is empty; the
// same line dated a day later is not.
bool TDBTools::RecordIsEmpty(const QString& componentName, ledgrix::Date date) {
    TzynDataModule& m = m_module;
    const auto is = [&](const char* name) { return componentName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // A date counts as empty when it is blank or equals the given date.
    const auto dateEmpty = [date](const Dataset& ds, const char* field) {
        const ledgrix::Date d = ds.field(QString::fromLatin1(field)).asDate();
        return d.isEmpty() || d == date;
    };
    if (is("TripTable")) {
        const Table& t = m.TripTable;
        return t.active() && dateEmpty(t, "StartDate") && dateEmpty(t, "EndDate") &&
               allBlank(t, {"StartOdometer", "EndOdometer", "TruckNo", "Comment"});
    }
    if (is("TripMileageTable")) {
        const Table& t = m.tripMileageTable;
        return t.active() && dateEmpty(t, "ItemDate") &&
               allBlank(t, {"TaxableMilesEmpty", "NonTaxableMilesEmpty", "TaxableMilesLoaded", "NonTaxableMilesLoaded",
                            "StateID"});
    }
    if (is("TripFuelTable")) {
        const Table& t = m.TripFuelTable;
        return t.active() && dateEmpty(t, "LogDate") &&
               allBlank(t, {"FuelQuantity", "StateId", "DriverKey", "AmountPaid", "ItemCode"});
    }
    if (is("TripRevenueTable")) {
        const Table& t = m.TripRevenueTable;
        return t.active() && dateEmpty(t, "ItemDate") && allBlank(t, {"RevenueAmount", "Rate", "ItemCode"});
    }
    if (is("TripExpenseTable")) {
        const Table& t = m.TripExpenseTable;
        return t.active() && dateEmpty(t, "ItemDate") && allBlank(t, {"ItemCode", "ItemDesc", "ItemAmount"});
    }
    return false;
}

// True when at least one mileage or fuel line is dated outside the range. Revenue and expense
// lines are not looked at here, although they can set OutsideRange in CollectTripSummary. False
// also comes back, after an error box, when the trip does not exist.
bool TDBTools::TripIsSplit(std::int32_t tripKey, ledgrix::Date start, ledgrix::Date end) {
    TzynDataModule& m = m_module;
    // Declared before the index change so that it records the caller's index and row; every return
    // below then restores them.
    TablePosition kept(m.TripTable);
    m.TripTable.setIndexName(QString());
    if (!m.TripTable.findKey({Value(tripKey)})) {
        ui::showError(QStringLiteral("Error (TripIsSplit): Unable to locate Trip record with key of ") +
                      QString::number(tripKey));
        return false;
    }
    const std::int64_t mileage =
        countOutside(m.TripQuery, tables::TripMileage, QStringLiteral("ItemDate"), tripKey, start, end);
    const std::int64_t fuel =
        countOutside(m.TripQuery, tables::TripFuel, QStringLiteral("LogDate"), tripKey, start, end);
    return mileage > 0 || fuel > 0;
}

// Fills `s` from the trip record and from those detail lines that fall inside the range. `start`
// and `end` are taken by value, so a caller may pass the summary's own dates even though `s` is
// reset on the way. When the trip is found, the trip filters and the driver and trailer queries
// are left in effect; the not-found path undoes them.
void TDBTools::CollectTripSummary(std::int32_t tripKey, TripSummary& s, ledgrix::Date start, ledgrix::Date end,
                                  bool& found) {
    TzynDataModule& m = m_module;
    Table& trip = m.TripTable;
    const QString keptIndex = trip.indexName();
    trip.setIndexName(QString());

    // Both queries may still be open from an earlier recap, so they are closed before they get new
    // SQL.
    closeQuery(m.tripDriverQuery);
    closeQuery(m.tripTrailerQuery);
    m.tripDriverQuery.setSql(tripDriverRecapSql());
    m.tripTrailerQuery.setSql(tripTrailerRecapSql());
    m.tripDriverQuery.setParam(QStringLiteral("tripKey"), Value(tripKey));
    m.tripTrailerQuery.setParam(QStringLiteral("tripKey"), Value(tripKey));
    m.tripDriverQuery.prepare();
    m.tripDriverQuery.open();
    m.tripTrailerQuery.prepare();
    m.tripTrailerQuery.open();
    m.SetTripFilters(tripKey);
    m.tripDriverQuery.first();
    m.tripTrailerQuery.first();

    // The reset clears every total from an earlier trip but carries the two dates over. They
    // survive only when the trip is not found; otherwise the trip's own dates replace them below.
    const ledgrix::Date keptStart = s.StartDate;
    const ledgrix::Date keptEnd = s.EndDate;
    s = TripSummary{};
    s.StartDate = keptStart;
    s.EndDate = keptEnd;

    if (!trip.findKey({Value(tripKey)})) {
        found = false;
        m.ClearTripFilters();
        closeQuery(m.tripDriverQuery);
        closeQuery(m.tripTrailerQuery);
        trip.setIndexName(keptIndex);
        return;
    }

    found = true;
    s.OutsideRange = false;
    s.StartOdometer = trip.field(QStringLiteral("StartOdometer")).asFixed();
    s.EndOdometer = trip.field(QStringLiteral("EndOdometer")).asFixed();
    s.StartDate = trip.field(QStringLiteral("StartDate")).asDate();
    s.EndDate = trip.field(QStringLiteral("EndDate")).asDate();
    s.TruckNo = static_cast<std::int32_t>(trip.field(QStringLiteral("TruckNo")).asInt());
    s.DriverCount = m.TripDriverTable.recordCount();
    s.TrailerCount = m.TripTrailerTable.recordCount();

    // Needs the trip's own dates, so it must follow their assignment above. For a trip of 10 to 20
    // March, the range 1 to 15 March cuts it, and a line of 18 March sets OutsideRange. The range
    // 1 to 31 March does not cut it, so a stray line of 5 April is left out of the totals without
    // setting the mark.
    const bool rangeCutsTrip = start > s.StartDate || end < s.EndDate;
    // Walks a detail table (already filtered to the trip); `add` gets each line
    // inside the range, a line outside marks the recap when the range cuts the trip.
    const auto walk = [&](Table& t, const char* dateField, auto add) {
        // The guard lasts until the walk returns, so it also covers the move back to the first
        // row.
        Dataset::ControlsDisabled quiet(t);
        for (t.first(); !t.eof(); t.next()) {
            if (inRange(t.field(QString::fromLatin1(dateField)).asDate(), start, end))
                add(t);
            else if (rangeCutsTrip)
                s.OutsideRange = true;
        }
        // Leaves the table on its first line instead of past the end; the row it stood on before
        // the walk is not remembered.
        t.first();
    };
    const auto amount = [](const Table& t, const char* field) { return t.field(QString::fromLatin1(field)).asFixed(); };

    walk(m.tripMileageTable, "ItemDate", [&](Table& t) {
        // All four arguments have the same type, so a swapped pair would still compile: taxable
        // comes before non-taxable, and loaded before empty within each.
        recap::addMileage(s, amount(t, "TaxableMilesLoaded"), amount(t, "TaxableMilesEmpty"),
                          amount(t, "NonTaxableMilesLoaded"), amount(t, "NonTaxableMilesEmpty"));
    });
    walk(m.TripRevenueTable, "ItemDate", [&](Table& t) { recap::addRevenue(s, amount(t, "RevenueAmount")); });
    walk(m.TripExpenseTable, "ItemDate", [&](Table& t) { recap::addExpense(s, amount(t, "ItemAmount")); });
    // Fuel lines are dated by LogDate, while the other three tables use ItemDate; TripIsSplit
    // makes the same distinction.
    walk(m.TripFuelTable, "LogDate", [&](Table& t) {
        recap::addFuel(s, t.field(QStringLiteral("ItemCode")).asString(), amount(t, "AmountPaid"),
                       amount(t, "FuelQuantity"));
    });
    // Comes after all four walks, when every line inside the range has been added.
    recap::finish(s);

    trip.setIndexName(keptIndex);
}

// `message` is set only when an entry is missing. A database error is shown in a box here instead,
// and a row refused without an exception gives just false, so callers should not expect text with
// every failure.
bool TDBTools::AddTruckStop(const QString& name, const QString& city, const QString& state, QString& message) {
    if (name.isEmpty() || city.isEmpty() || state.isEmpty()) {
        message = QStringLiteral("You must enter something for both the City and Truckstop fields as well as select a state");
        return false;
    }
    Table& ts = m_module.tsCityTable;
    try {
        ts.setIndexName(QStringLiteral("tsCSTSidx"));
        ts.append();
        ts.field(QStringLiteral("State")).setValue(Value(state));
        ts.field(QStringLiteral("City")).setValue(Value(city));
        ts.field(QStringLiteral("TruckStop")).setValue(Value(name));
        ts.post();
    } catch (const db::DbError& e) {
        // No half-appended row stays behind.
        if (ts.state() == Dataset::State::Insert)
            ts.cancel();
        ui::showError(e.message());
        return false;
    }
    if (ts.state() == Dataset::State::Insert) {  // a post rule refused the row
        ts.cancel();
        return false;
    }
    return true;
}

namespace {

// Looks a jurisdiction up by name on the lookup table's name index and puts
// the table back on its kept row and index afterwards.
QString lookUpStateByName(Table& states, const QString& name, bool nearest) {
    if (states.isEmpty())
        return QString();
    // The index name and StateId are read before the index changes, because they describe the
    // caller's position. They live outside the inner block since Restore holds only references to
    // them.
    const QString keptIndex = states.indexName();
    const Value keptId = states.field(QStringLiteral("StateId")).value();
    QString answer;
    {
        // Its destructor runs at the end of the inner block, after `answer` is filled, and also
        // when a look-up throws.
        struct Restore {
            Table& t;
            const QString& index;
            const Value& id;
            ~Restore() {
                try {
                    // The row is sought by StateId, so the name index has to be left first; the
                    // caller's index is selected last. With a null id no row is sought.
                    t.setIndexName(QString());
                    if (!id.isNull())
                        t.findKey({id});
                    t.setIndexName(index);
                } catch (...) {  // the look-up's own error wins
                }
            }
        } restore{states, keptIndex, keptId};
        states.setIndexName(QStringLiteral("idxStateName"));
        if (nearest) {
            // With Nebraska and Nevada in the table, "Nev" lands on Nevada, which sorts at or
            // after it, and its StateId is the answer. "Zz" lies past every name, so the row found
            // sorts before it and the answer stays empty.
            states.findNearest({Value(name)});
            // Past every name the table stands on its last row: no answer then.
            if (states.field(QStringLiteral("StateName")).asString().compare(name, Qt::CaseInsensitive) >= 0)
                answer = states.field(QStringLiteral("StateId")).asString();
        } else if (states.findKey({Value(name)})) {
            answer = states.field(QStringLiteral("StateId")).asString();
        }
    }
    return answer;
}

}  // namespace

// Suits a partly typed name: it returns the StateId, not the name, of the first state at or after
// it.
QString TDBTools::StateNameLookup(const QString& name) { return lookUpStateByName(m_module.StateLookupTable, name, true); }

// Needs a full match on the name index; anything else gives an empty string.
QString TDBTools::StateIdFromName(const QString& name) {
    return lookUpStateByName(m_module.StateLookupTable, name, false);
}

}  // namespace ledgrix::data
