/*
 * Walks the trips of a key range, tests each trip's detail rows and dates, then tests link tables
 * and calculation headers as a whole, sending every finding to the caller's list and to a database
 * table. DBExceptionCheck settles the range, opens the tables, loads the trips and hands them in
 * key order to a Run, whose checkTrip and checkTables pass what they find to report. The Run
 * carries the shared level, counters and current trip key, which must be set before checkTrip
 * because report stores it. A confirmed stop travels as an exception from testStop to
 * DBExceptionCheck, which still closes the tables.
 */
#include "tax/data_error_check.h"

#include "platform/ui/date_texts.h"
#include "tax/tax_sql.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <optional>
#include <vector>

namespace ledgrix::tax {

namespace tables = data::tables;
using db::Value;

namespace {

// Longer texts are cut to this size for the stored row only; the list line keeps the whole text.
constexpr int StoredTextSize = 255;   // zynException.ExceptionError
constexpr int StoredLabelSize = 30;   // zynException.ExceptionTable

// Both trip days count as inside: for a trip from 3 to 7 March, rows dated the 3rd and the 7th
// pass, while the 2nd and the 8th are outside.
bool outside(Date date, Date start, Date end) { return date < start || date > end; }

// A key or number as the finding texts print it: digits, "" for a blank field.
QString keyText(const Value& v) { return v.isNull() ? QString() : QString::number(v.toInt()); }

// One trip copied out of its table. The whole range is read into these before the walk, so the
// trip query is finished before the first finding is written.
struct TripRow {
    Value key;
    QString id;
    Date start;
    Date end;
    Value truckNo;
};

// The thirteen tables of a run, in their opening order.
std::vector<db::Table*> runTables(data::TzynDataModule& m) {
    // The order matters when a table does not open: DBExceptionCheck then closes the ones it had
    // opened before it and gives up.
    return {&m.ExceptionTable,   &m.TripTable,        &m.TruckTable,       &m.tripMileageTable, &m.TripDriverTable,
            &m.TripTrailerTable, &m.TripRevenueTable, &m.TripExpenseTable, &m.TaxIdTable,       &m.TaxCalculationTable,
            &m.TruckCalcIDTable, &m.TruckCalculationTable, &m.TripFuelTable};
}

}  // namespace

// The state of a single run. DBExceptionCheck creates it outside its try block, so the counters
// can still be read after a stop or a failure.
struct DataErrorCheck::Run {
    Run(DataErrorCheck& check, ErrorLevel chosen) : self(check), level(chosen) {}
    DataErrorCheck& self;
    ErrorLevel level;
    db::Database& db = sql::database();
    // Nothing in this struct adds to the two counters itself; report hands them to
    // WriteErrorToMemo together with the kind of each finding.
    int warnings = 0;
    int errors = 0;
    std::optional<std::int64_t> tripKey;  // the trip walked now, then the last one walked

    // Lists a finding, then stores it. The two labels may differ: a trip without trailers is
    // stored under TripTrailer but listed under Trip. The kind is one letter, I, W or F, and the
    // caller has already applied the level. Without a recordKey the stored row has a blank record
    // key.
    void report(const QString& text, const QString& storedLabel, const QString& listLabel, QChar kind,
                std::optional<std::int64_t> recordKey = std::nullopt) {
        // Listed before it is stored, so if the insert throws, the finding that could not be
        // stored is still in the list when the run ends as Failed.
        self.m_list.WriteErrorToMemo(text, listLabel, warnings, errors, kind);
        data::TDBTools& tools = data::DBTools();
        // The finding and the key it takes are written together.
        db::Transaction write(db, db::Transaction::Mode::Immediate);
        const std::int32_t key = tools.GetTableKey(data::zynDataModule().ExceptionTable);
        // The text and label are cut to their column sizes here. The trip key comes from the run
        // and not from the caller, which is why the walk has to set it first.
        sql::exec(db,
                  QStringLiteral("INSERT INTO %1 (ExceptionKey, ExceptionDate, ExceptionTable, ExceptionError, "
                                 "ExceptionRecordKey, ExceptionTripKey, Exceptionlevel) VALUES (?, ?, ?, ?, ?, ?, ?)")
                      .arg(tables::Exception.sql()),
                  {Value(key), Value(ui::dateFormat().now()), Value(storedLabel.left(StoredLabelSize)),
                   Value(text.left(StoredTextSize)), recordKey ? Value(*recordKey) : Value(),
                   tripKey ? Value(*tripKey) : Value(), Value(QString(kind))});
        // Each finding is committed by itself, so the ones already stored survive a later stop or
        // failure.
        write.commit();
    }

    // Asks for confirmation if a stop was requested, and leaves the run by exception on Yes. It is
    // called for each trip and for each mileage, revenue, fuel and expense row, so a trip with
    // many rows can be left halfway.
    void testStop() {
        if (!self.m_stop.set) return;
        // Cleared before the question is asked, so after a No the run goes on without asking again
        // until a new request sets the flag.
        self.m_stop.set = false;
        if (ui::confirm(QStringLiteral("Stop error check? Are you sure?"), ui::Buttons::YesNo) == ui::Answer::Yes)
            throw eUserAbortException();
    }

    // Returns the first column of the first row, or 0 when there is no row. The callers pass COUNT
    // queries and compare the answer with 0.
    std::int64_t count(const QString& text, const db::Values& values) {
        auto s = sql::prepare(db, text, values);
        return s->step() ? s->column(0).toInt() : 0;
    }

    void checkTrip(const TripRow& t);
    void checkTables();
};

// Runs the tests of one trip in a fixed order: trip record, mileage, driver, trailer, truck,
// revenue, fuel, expenses. F findings are reported at every level, while W findings need the
// warnings switch and the "has no" notes on mileage, revenue and expenses need the notes switch.
// Each detail loop counts its rows so that the test for a missing kind of entry can follow it.
void DataErrorCheck::Run::checkTrip(const TripRow& t) {
    // Begins with a space of its own, so the texts built from it have two: trip T100 with key 7
    // gives "Trip  ID: T100 (Key: 7)".
    const QString d = QStringLiteral(" ID: ") + t.id + QStringLiteral(" (Key: ") + keyText(t.key) + QStringLiteral(")");
    const std::int64_t key = t.key.toInt();
    const bool warn = warningsOn(level);
    const bool notes = notesOn(level);

    if (t.id.isEmpty() && warn)
        report(QStringLiteral("Trip ") + d + QStringLiteral(" has no Trip ID"), QStringLiteral("Trip"),
               QStringLiteral("Trip"), QLatin1Char('I'));
    // Looks for the truck by key, so a number left behind by a deleted truck is caught. A trip
    // with truck number 0 normally gets two findings, this one and the "no associated truck" one
    // further down, because the two tests are independent.
    if (count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TruckKey = ?").arg(tables::Truck.sql()),
              {Value(t.truckNo.toInt())}) == 0)
        report(QStringLiteral("For Trip ") + d + QStringLiteral(", Truck with key number ") + keyText(t.truckNo) +
                   QStringLiteral(" cannot be located in the truck table."),
               QStringLiteral("Trip"), QStringLiteral("Trip"), QLatin1Char('F'), key);

    // Mileage rows.
    int mileageRows = 0;
    {
        // The loop reads the columns by position: 0 is the key, 1 the date, 2 the state and 3 to 6
        // the four mileage amounts. Changing the select list means changing those numbers too.
        auto s = sql::prepare(db,
                              QStringLiteral("SELECT MileKey, ItemDate, StateID, %1, %2, %3, %4 FROM %5 "
                                             "WHERE TripKey = ? ORDER BY MileKey")
                                  .arg(sql::rawOf(QStringLiteral("TaxableMilesLoaded")),
                                       sql::rawOf(QStringLiteral("TaxableMilesEmpty")),
                                       sql::rawOf(QStringLiteral("NonTaxableMilesLoaded")),
                                       sql::rawOf(QStringLiteral("NonTaxableMilesEmpty")), tables::TripMileage.sql()),
                              {Value(key)});
        while (s->step()) {
            testStop();
            ++mileageRows;
            const Value mileKey = s->column(0);
            const Date date = sql::date(*s, 1);
            // The four amounts are added before the test, so a row with 0 taxable loaded and 12
            // taxable empty miles has miles. Only a total of zero or less is reported.
            const Fixed miles = sql::rawFixed(*s, 3) + sql::rawFixed(*s, 4) + sql::rawFixed(*s, 5) + sql::rawFixed(*s, 6);
            const QString entry = QStringLiteral(" with date ") + ui::shortDate(date) + QStringLiteral(" (") +
                                  keyText(mileKey) + QStringLiteral(")");
            const QString label = QStringLiteral("TripMileage");
            const bool out = outside(date, t.start, t.end);
            if (out)
                report(QStringLiteral("For Trip ") + d + QStringLiteral(", mileage entry") + entry +
                           QStringLiteral(" date is outside trip dates"),
                       label, label, QLatin1Char('F'), mileKey.toInt());
            // Below 1e-8: in four-decimal fixed point, no positive amount.
            if (miles.raw() <= 0 && warn)
                report(QStringLiteral("For Trip ") + d + QStringLiteral(", Mileage entry") + entry +
                           QStringLiteral(" has no miles"),
                       label, label, QLatin1Char('W'), mileKey.toInt());
            // Not tied to the warnings switch: a mileage row without a state is an error at every
            // level.
            if (sql::text(*s, 2).isEmpty())
                report(QStringLiteral("For Trip ") + d + QStringLiteral(", Mileage entry") + entry +
                           QStringLiteral(" has no state"),
                       label, label, QLatin1Char('F'), mileKey.toInt());
            if (out && warn)
                report(QStringLiteral("For Trip ") + d + QStringLiteral(", Mileage entry") + entry +
                           QStringLiteral(" date is outside trip dates"),
                       label, label, QLatin1Char('W'), mileKey.toInt());
        }
    }
    // A trip without mileage is only a note. No record key is passed, as there is no row to point
    // to; the trip key in the stored row identifies the trip.
    if (mileageRows == 0 && notes)
        report(QStringLiteral("Trip ") + d + QStringLiteral(" has no associated mileage"), QStringLiteral("TripMileage"),
               QStringLiteral("Trip"), QLatin1Char('I'));

    // Drivers are linked through a table of their own, so one row there is enough, whether or not
    // the driver record it names exists. The trailer test below works the same way.
    if (count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TripKey = ?").arg(tables::TripDriver.sql()), {Value(key)}) == 0)
        report(QStringLiteral("Trip ") + d + QStringLiteral(" has no associated driver(s)"), QStringLiteral("TripDriver"),
               QStringLiteral("Trip"), QLatin1Char('F'));
    if (count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TripKey = ?").arg(tables::TripTrailer.sql()), {Value(key)}) == 0)
        report(QStringLiteral("Trip ") + d + QStringLiteral(" has no associated trailer(s)"),
               QStringLiteral("TripTrailer"), QStringLiteral("Trip"), QLatin1Char('F'));
    // Tests the number itself, without looking in the truck table: anything below 1 means that no
    // truck was assigned.
    if (t.truckNo.toInt() < 1)
        report(QStringLiteral("Trip ") + d + QStringLiteral(" has no associated truck"), QStringLiteral("Trip"),
               QStringLiteral("Trip"), QLatin1Char('F'));

    // The rows of a dated line table (revenue, expense) of the trip, each
    // dated outside the trip reported; returns how many there are.
    const auto datedRows = [&](const tables::TableName& table, const QString& keyColumn, const QString& entry,
                               const QString& label) {
        int rows = 0;
        // Table and column names cannot be bound as parameters, so they are put into the text; the
        // trip key is bound. The key column is used twice, for the output and for the order.
        auto s = sql::prepare(db,
                              QStringLiteral("SELECT %1, ItemDate FROM %2 WHERE TripKey = ? ORDER BY %1")
                                  .arg(keyColumn, table.sql()),
                              {Value(key)});
        while (s->step()) {
            testStop();
            // Counts every row, not just the ones out of range, since the caller uses the result
            // to tell whether the trip has any entries at all.
            ++rows;
            const Date date = sql::date(*s, 1);
            if (outside(date, t.start, t.end))
                report(QStringLiteral("For Trip ") + d + QStringLiteral(", ") + entry +
                           QStringLiteral(" entry with date ") + ui::shortDate(date) + QStringLiteral(" (") +
                           keyText(s->column(0)) + QStringLiteral(") date is outside trip dates"),
                       label, label, QLatin1Char('F'), s->column(0).toInt());
        }
        return rows;
    };

    // Revenue rows.
    const int revenueRows = datedRows(tables::TripRevenue, QStringLiteral("RevenueKey"), QStringLiteral("revenue"),
                                      QStringLiteral("TripRevenue"));
    // Tested after the loop, because only then is it known that the trip has no revenue row. Like
    // missing mileage, this is a note and not a warning.
    if (revenueRows == 0 && notes)
        report(QStringLiteral("Trip ") + d + QStringLiteral(" has no associated revenue"), QStringLiteral("TripRevenue"),
               QStringLiteral("Trip"), QLatin1Char('I'));

    // Fuel rows.
    int fuelRows = 0;
    {
        // Fuel has a loop of its own instead of datedRows because its date column is LogDate and
        // its state and quantity are tested as well.
        auto s = sql::prepare(db,
                              QStringLiteral("SELECT FuelEntryKey, LogDate, StateID, %1 FROM %2 "
                                             "WHERE TripKey = ? ORDER BY FuelEntryKey")
                                  .arg(sql::rawOf(QStringLiteral("FuelQuantity")), tables::TripFuel.sql()),
                              {Value(key)});
        while (s->step()) {
            testStop();
            ++fuelRows;
            const Value fuelKey = s->column(0);
            const Date date = sql::date(*s, 1);
            const QString state = sql::text(*s, 2);
            const QString entry = QStringLiteral(", fuel entry with date ") + ui::shortDate(date) + QStringLiteral(" (") +
                                  keyText(fuelKey) + QStringLiteral(")");
            const QString label = QStringLiteral("TripFuel");
            // Compares the fuel row's state with the trip's mileage rows. If the trip has miles in
            // OH and PA and fuel bought in NY, the NY row gives a warning. The query runs once per
            // fuel row, and not at all when warnings are off.
            if (warn && count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE StateID = ? AND TripKey = ?")
                                  .arg(tables::TripMileage.sql()),
                              {Value(state), Value(key)}) == 0)
                report(QStringLiteral("For trip ") + d + entry + QStringLiteral(" and state ") + state +
                           QStringLiteral(" has no associated mileage in the same state"),
                       label, label, QLatin1Char('W'), fuelKey.toInt());
            // A missing fuel quantity is an error at every level, unlike missing miles, which is a
            // warning.
            if (sql::rawFixed(*s, 3).raw() <= 0)
                report(QStringLiteral("For trip ") + d + entry + QStringLiteral(" has no fuel quantity"), label, label,
                       QLatin1Char('F'), fuelKey.toInt());
            if (state.isEmpty())
                report(QStringLiteral("For Trip ") + d + entry + QStringLiteral(" has no state"), label, label,
                       QLatin1Char('F'), fuelKey.toInt());
            if (outside(date, t.start, t.end))
                report(QStringLiteral("For Trip ") + d + entry + QStringLiteral(" purchase date is outside trip dates"),
                       label, label, QLatin1Char('F'), fuelKey.toInt());
        }
    }
    // A trip without fuel is a warning, one step above the notes given for missing mileage or
    // revenue.
    if (fuelRows == 0 && warn)
        report(QStringLiteral("Trip ") + d + QStringLiteral(" has no associated fuel expenses"),
               QStringLiteral("TripFuel"), QStringLiteral("Trip"), QLatin1Char('W'));

    // Expense rows.
    const int expenseRows = datedRows(tables::TripExpense, QStringLiteral("ItemEntryKey"), QStringLiteral("expense"),
                                      QStringLiteral("TripExpense"));
    if (expenseRows == 0 && notes)
        report(QStringLiteral("Trip ") + d + QStringLiteral(" has no expenses"), QStringLiteral("TripExpense"),
               QStringLiteral("TripExpense"), QLatin1Char('I'));
}

// Tests whole tables, not only the chosen key range, so it can report rows of trips that were not
// walked. It runs once, after the last trip, and also when the range held no trip.
void DataErrorCheck::Run::checkTables() {
    if (!warningsOn(level)) return;  // every check after the walk is a warning
    const QChar w = QLatin1Char('W');
    {
        // A blank TripKey equals nothing in SQL, so such a row passes NOT EXISTS as well and is
        // reported with an empty key, as "(Key: )".
        auto s = sql::prepare(db, QStringLiteral("SELECT TrailerKey, TripKey FROM %1 tt WHERE NOT EXISTS "
                                                 "(SELECT 1 FROM %2 t WHERE t.TripKey = tt.TripKey) "
                                                 "ORDER BY TripTrailerNo")
                                      .arg(tables::TripTrailer.sql(), tables::Trip.sql()));
        while (s->step())
            report(QStringLiteral("Trailer with key ") + keyText(s->column(0)) +
                       QStringLiteral(" is assigned to nonexistent trip (Key: ") + keyText(s->column(1)) +
                       QStringLiteral(")"),
                   QStringLiteral("TripTrailer"), QStringLiteral("TripTrailer"), w);
    }
    {
        // The same test as for trailers, on the driver links.
        auto s = sql::prepare(db, QStringLiteral("SELECT DriverKey, TripKey FROM %1 td WHERE NOT EXISTS "
                                                 "(SELECT 1 FROM %2 t WHERE t.TripKey = td.TripKey) "
                                                 "ORDER BY TripDriverNo")
                                      .arg(tables::TripDriver.sql(), tables::Trip.sql()));
        while (s->step())
            report(QStringLiteral("Driver with key ") + keyText(s->column(0)) +
                       QStringLiteral(" is assigned to nonexistent trip (Key: ") + keyText(s->column(1)) +
                       QStringLiteral(")"),
                   QStringLiteral("TripDriver"), QStringLiteral("TripDriver"), w);
    }
    // Posting moves a set's detail rows into the history tables: a posted
    // set is not missing them.
    {
        // Gathers four facts for each header: its ID, whether detail rows exist, how many truck
        // headers share the ID, and whether it is posted. A blank Posted counts as not posted.
        auto s = sql::prepare(
            db, QStringLiteral("SELECT h.TaxCalculationID, "
                               "EXISTS (SELECT 1 FROM %1 c WHERE c.TaxCalculationID = h.TaxCalculationID), "
                               "(SELECT COUNT(*) FROM %2 k WHERE k.TaxCalculationID = h.TaxCalculationID), "
                               "COALESCE(h.Posted, 0) = 1 "
                               "FROM %3 h ORDER BY h.TaxCalculationID, h.CalculationDate")
                    .arg(tables::TaxCalculation.sql(), tables::TruckCalcId.sql(), tables::TaxId.sql()));
        while (s->step()) {
            const QString id = keyText(s->column(0));
            // Both must be 0: a header without lines is reported only while it is unposted.
            if (s->column(1).toInt() == 0 && s->column(3).toInt() == 0)
                report(QStringLiteral("Tax Calculation Record with TaxCalculationID ") + id +
                           QStringLiteral(" has no associated tax calculation records."),
                       QStringLiteral("TaxIdTable"), QStringLiteral("TaxIdTable"), w);
            // One truck header per tax calculation is the rule, so 0 and 1 pass and 2 gives one
            // finding for the ID. This holds for posted sets too.
            if (s->column(2).toInt() > 1)
                report(QStringLiteral("Multiple Truck Calculation Records with TaxCalculationID ") + id +
                           QStringLiteral("."),
                       QStringLiteral("TruckCalcIDTable"), QStringLiteral("TruckCalcIdTable"), w);
        }
    }
    {
        // The placeholders are filled by number, not by their place in the text: %3, the table
        // being read, is the truck header table, and %4, which stands before it, is the tax header
        // table.
        auto s = sql::prepare(
            db,
            QStringLiteral(
                "SELECT h.TruckCalculationID, "
                "EXISTS (SELECT 1 FROM %1 c WHERE c.TruckCalculationID = h.TruckCalculationID), "
                "EXISTS (SELECT 1 FROM %2 c WHERE c.TaxCalculationID = h.TaxCalculationID), "
                "COALESCE(h.Posted, 0) = 1, "
                "EXISTS (SELECT 1 FROM %4 t WHERE t.TaxCalculationID = h.TaxCalculationID AND t.Posted = 1) "
                "FROM %3 h ORDER BY h.TruckCalculationID, h.CalculationDate")
                .arg(tables::TruckCalculation.sql(), tables::TaxCalculation.sql(), tables::TruckCalcId.sql(),
                     tables::TaxId.sql()));
        while (s->step()) {
            const QString id = keyText(s->column(0));
            const bool posted = s->column(3).toInt() != 0, iftaSetPosted = s->column(4).toInt() != 0;
            // The tractor set's rows went with its posting, the IFTA set's with that set's.
            if (s->column(1).toInt() == 0 && !posted)
                report(QStringLiteral("Truck Calculation Record with TruckCalculationID ") + id +
                           QStringLiteral(" has no associated truck calculation records."),
                       QStringLiteral("TruckCalcIdTable"), QStringLiteral("TruckCalcIdTable"), w);
            // The tax lines belong to the other set, so either posting explains their absence. If
            // the truck set is open and the tax set posted, nothing is reported; if both are open
            // and no line exists, it is. A tax set without a header counts as not posted.
            if (s->column(2).toInt() == 0 && !posted && !iftaSetPosted)
                report(QStringLiteral("Truck Calculation Record with TruckCalculationID ") + id +
                           QStringLiteral(" has no associated tax calculation records."),
                       QStringLiteral("TruckCalcIdTable"), QStringLiteral("TruckCalcIdTable"), w);
        }
    }
}

// Keeps references to the three objects, so they must outlive this one.
DataErrorCheck::DataErrorCheck(FindingList& list, StopFlag& stop, CheckProgress& progress)
    : m_list(list), m_stop(stop), m_progress(progress) {}

// Makes the whole run and reports how it ended through the outcome. From the moment the tables are
// open, exceptions derived from std::exception are turned into an outcome instead of reaching the
// caller.
DataErrorCheck::Result DataErrorCheck::DBExceptionCheck(const CheckRange& range, ErrorLevel level,
                                                        std::int32_t firstKey, std::int32_t lastKey, bool clear) {
    ui::BusyCursor busy;
    Result result;
    data::TzynDataModule& module = data::zynDataModule();
    data::TDBTools& tools = data::DBTools();

    std::int32_t lowest = 0, highest = 0;
    bool anyTrip = true;
    // The range is looked up only when at least one key is left open, and a given key then
    // replaces its own bound. With 40 as first key, -1 as last and chosen trips from 12 to 90,
    // trips 40 to 90 are walked. With both keys given, the range argument plays no part.
    if (firstKey == -1 || lastKey == -1) anyTrip = tripKeyRange(range, lowest, highest);
    if (firstKey != -1) lowest = firstKey;
    if (lastKey != -1) highest = lastKey;

    // Tables already open (the dialog's command opened some) stay open afterwards.
    std::vector<db::Table*> opened;
    auto closeOpened = [&] {
        for (db::Table* table : opened) tools.CloseTable(*table);
    };
    for (db::Table* table : runTables(module)) {
        // A table that was open before the run is not put in `opened`, so closeOpened leaves it
        // alone.
        if (table->active()) continue;
        if (!tools.CreateOrOpen(*table)) {
            // Leaves before anything is cleared or listed, so the findings stored by an earlier
            // run are still there.
            closeOpened();
            result.outcome = Outcome::NotOpened;
            return result;
        }
        opened.push_back(table);
    }

    Run run{*this, level};
    try {
        if (clear) {
            // Committed before the walk starts, so a stop or failure later on does not bring the
            // old findings back.
            db::Transaction clearing(run.db, db::Transaction::Mode::Immediate);
            sql::exec(run.db, QStringLiteral("DELETE FROM %1").arg(tables::Exception.sql()));
            clearing.commit();
        }
        // Drops a request left from before the run, which would otherwise bring up the question at
        // the first trip.
        m_stop.set = false;
        m_progress.started(static_cast<int>(run.db.rowCount(tables::Trip.sql())));
        m_list.addLine(checkHeading());

        std::vector<TripRow> trips;
        if (anyTrip) {
            auto s = sql::prepare(run.db,
                                  QStringLiteral("SELECT TripKey, TripID, StartDate, EndDate, TruckNo FROM %1 "
                                                 "WHERE TripKey >= ? AND TripKey <= ? ORDER BY TripKey")
                                      .arg(tables::Trip.sql()),
                                  {Value(lowest), Value(highest)});
            while (s->step())
                trips.push_back({s->column(0), sql::text(*s, 1), sql::date(*s, 2), sql::date(*s, 3), s->column(4)});
        }
        for (const TripRow& trip : trips) {
            // Lets waiting input be handled, so that a click on the stop button can set the flag
            // that testStop reads a few lines below.
            ui::processEvents();
            ++result.tripsWalked;
            m_progress.advanced(result.tripsWalked);
            // The running counts are refreshed at trips 10, 20, 30 and so on; the final ones are
            // returned in the result.
            if (result.tripsWalked % 10 == 0) m_progress.counts(run.errors, run.warnings);
            run.testStop();
            // Set before the checks, because report puts it into every row it stores for this
            // trip.
            run.tripKey = trip.key.toInt();
            run.checkTrip(trip);
        }
        run.checkTables();
    } catch (const eUserAbortException&) {
        result.outcome = Outcome::Stopped;
    } catch (const std::exception& e) {
        result.outcome = Outcome::Failed;
        result.error = QString::fromUtf8(e.what());
    }
    // Reached after a full run, a stop and a failure alike. A request that came in too late to be
    // asked about is dropped here and does not reach the next run.
    m_stop.set = false;
    m_progress.finished();
    closeOpened();
    result.errors = run.errors;
    result.warnings = run.warnings;
    return result;
}

}  // namespace ledgrix::tax
