/*
 * Builds the summary text by running small SQL queries one after another on the data module's
 * shared `adhoc` query and turning the results into lines. DataSummary::append sets the order of
 * the sections. Each section opens its tables through StepTables, has runQuery copy the result
 * into Rows in memory, and formats the cells with the small helpers below. Because the sections
 * share one query object, a result must be read to its end before the next statement starts, and
 * runQuery sees to that. A table that does not open ends the summary with eDataSummaryError, and
 * lines already appended stay with the caller.
 */
#include "shell/data_summary.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/session.h"
#include "platform/ui/date_texts.h"

#include <initializer_list>
#include <vector>

namespace ledgrix::shell {

namespace {

using Rows = std::vector<db::Values>;

// Opens the tables of one step through CreateOrOpen and, when the step ends,
// closes the ones it opened (a table that was open before stays open).
class StepTables {
public:
    // A destructor does not run for an object whose constructor throws, so the tables opened
    // before the failing one are closed by hand first. With Truck opened and Trip refused,
    // closeOpened() closes Truck and then the error goes out with the caller's text.
    StepTables(data::TDBTools& tools, std::initializer_list<db::Table*> tables, const QString& failure)
        : m_tools(tools) {
        for (db::Table* table : tables) {
            // This must be read before CreateOrOpen: afterwards the table is open either way, and
            // nothing would tell a table this step opened from one that was in use before and must
            // stay open.
            const bool wasOpen = table->active();
            if (!m_tools.CreateOrOpen(*table)) {
                closeOpened();
                throw eDataSummaryError(failure);
            }
            if (!wasOpen)
                m_opened.push_back(table);
        }
    }
    ~StepTables() { closeOpened(); }
    // Two copies would hold the same list, and each would close the tables in it when it ends.
    StepTables(const StepTables&) = delete;
    StepTables& operator=(const StepTables&) = delete;

private:
    // Closes in the reverse order of opening. Emptying the list makes a second call harmless,
    // since the tables in it are then no longer this step's to close.
    void closeOpened() {
        for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it)
            m_tools.CloseTable(**it);
        m_opened.clear();
    }
    data::TDBTools& m_tools;
    // Holds just the tables that were closed when the step began. The pointers do not own the
    // tables, which are members of the data module.
    std::vector<db::Table*> m_opened;
};

// Runs `lines` on `adhoc` (cleared first): prepare, open, read every row, close, unprepare.
Rows runQuery(db::Query& adhoc, std::initializer_list<QString> lines,
              const QString& param = QString(), const db::Value& value = db::Value()) {
    // The query still carries the text and parameters of whoever used it last. Without the
    // clearing, the lines added below would continue that old statement.
    adhoc.close();
    adhoc.clearSql();
    adhoc.clearParams();
    for (const QString& line : lines)
        adhoc.addSql(line);
    // An empty name means that the statement takes no parameter. The trip lookup in tripLines() is
    // the one caller here that passes a name.
    if (!param.isEmpty())
        adhoc.setParam(param, value);
    Rows rows;
    // The guard stands before prepare(), so a statement that throws while it is prepared, opened
    // or read still leaves the shared query closed, unprepared and without parameters for the next
    // step.
    struct Done {
        db::Query& q;
        ~Done() {
            q.close();
            q.unprepare();
            q.clearParams();
        }
    } done{adhoc};
    adhoc.prepare();
    adhoc.open();
    // The values are copied out here because the query is closed on return; callers work on the
    // copy and may run another statement while they still hold these rows.
    for (adhoc.first(); !adhoc.eof(); adhoc.next()) {
        db::Values row;
        for (int i = 0; i < adhoc.fieldCount(); ++i)
            row.push_back(adhoc.field(i).value());
        rows.push_back(std::move(row));
    }
    return rows;
}

// "from" with the table through the data set's alias, as every summary query reads it.
QString fromTable(const data::tables::TableName& table) {
    return QStringLiteral("from \"%1\"").arg(table.aliased());
}

// Reads from the first row only, which suits the min/max and count statements and the lookup by
// key. No row, or a row with too few columns, gives a default Value, so callers need no test of
// their own for an empty result.
db::Value cell(const Rows& rows, std::size_t column) {
    return rows.empty() || rows.front().size() <= column ? db::Value() : rows.front()[column];
}

// A value that cannot be read as a date becomes a default Date instead of an exception. The
// summary form catches eDataSummaryError alone, so without this catch a single bad cell would
// escape from the button's handler and not just spoil its own line.
ledgrix::Date asDate(const db::Value& value) {
    try {
        return value.toDate();
    } catch (const std::exception&) {
        return {};
    }
}

QString dateOf(const db::Value& value) {
    return DataSummary::dateText(asDate(value));
}

// A count(*) without "group by" gives one row even for an empty table, so the number is always in
// the first cell, 0 included.
QString countOf(const Rows& rows) {
    return QString::number(cell(rows, 0).toInt());
}

}  // namespace

// Keeps references only, so both objects must outlive this one. The form builds it as a temporary
// for a single append() call.
DataSummary::DataSummary(data::TzynDataModule& module, data::TDBTools& tools)
    : m_module(module), m_tools(tools) {}

QString DataSummary::dateText(ledgrix::Date date) {
    if (date.isEmpty())
        return QStringLiteral("* no data *");
    return ui::longDate(date);
}

// SQLite's write-ahead log relies on memory shared between its users, which does not work across
// computers; that is why the journal mode answers who may share the data set. Any mode other than
// RollbackJournal falls to the second text, so a new mode needs its own branch here.
QString DataSummary::sharingText(db::JournalMode mode) {
    if (mode == db::JournalMode::RollbackJournal)
        return QStringLiteral("The data set is shared through a network drive: programs on several computers may "
                              "work in it.");
    return QStringLiteral("The data set is kept on this computer only: programs on other computers cannot work in "
                          "it.");
}

// The order of the calls is the order of the text. `afterTrips` may empty the list, as the form's
// flush() does to show the first lines early, so a later section must only append and must not
// count on finding earlier lines in it.
void DataSummary::append(QStringList& lines, ledgrix::Date today, const std::function<void()>& afterTrips) {
    lines << QStringLiteral("Data summary for alias : ") + m_tools.GetAliasPath(data::zynAlias());
    lines << QStringLiteral("Summary as of ") + dateText(today);
    lines << sharingText(db::defaultSession().database(data::zynAlias()).journalMode());
    lines << QString();
    tripLines(lines);
    // The default argument is an empty std::function, and calling an empty one throws, hence the
    // test.
    if (afterTrips)
        afterTrips();
    detailDateLines(lines);
    masterCountLines(lines);
    jurisdictionLines(lines);
    unusedTractorLines(lines);
    unusedDriverLines(lines);
    unusedTrailerLines(lines);
    taxRateSetLines(lines);
}

// Finds the lowest and highest trip key, looks each of the two trips up by its key, then asks for
// the date range over the whole table. One StepTables covers all four statements, so the Trip
// table is opened at most once.
void DataSummary::tripLines(QStringList& lines) {
    StepTables open(m_tools, {&m_module.TripTable}, QStringLiteral("Unable to open Trip Table"));
    db::Query& adhoc = m_module.adhoc;
    const Rows range = runQuery(adhoc, {"Select min(tripKey) minTrip, max(tripKey) maxTrip",
                                        fromTable(data::tables::Trip)});
    // With keys from 3 to 870, the first pass of the loop binds 3 and writes the "First tripkey"
    // line, the second binds 870 for the "Last tripkey" line. A table with a single trip gives the
    // same key twice, and that trip is described in both lines.
    const std::int64_t keys[] = {cell(range, 0).toInt(), cell(range, 1).toInt()};
    const QString leads[] = {QStringLiteral("First tripkey is "), QStringLiteral("Last tripkey is ")};
    for (int i = 0; i < 2; ++i) {
        // The key comes from the query above; it is bound, not written into the text.
        const Rows trip = runQuery(adhoc, {"Select tripId,StartDate,EndDate", fromTable(data::tables::Trip),
                                           " where tripkey = :tripKey"},
                                   QStringLiteral("tripKey"), db::Value(keys[i]));
        lines << leads[i] + QString::number(keys[i]) + QStringLiteral(" with TripId of ") + cell(trip, 0).toString()
                     + QStringLiteral(" and dates of ") + dateOf(cell(trip, 1)) + QStringLiteral(" and ")
                     + dateOf(cell(trip, 2));
    }
    // Key order need not be date order: a trip entered late can have the highest key and an early
    // start date. The range is therefore taken over all rows, not from the two trips above.
    const Rows dates = runQuery(adhoc, {"Select min(StartDate) minDate, max(StartDate) maxDate",
                                        fromTable(data::tables::Trip)});
    lines << QStringLiteral("The earliest trip date is ") + dateOf(cell(dates, 0)) + QStringLiteral(" and the latest is ")
                 + dateOf(cell(dates, 1));
    lines << QStringLiteral("Note: Under most circumstances the earliest and latest trip dates should ");
    lines << QStringLiteral("match the dates shown earlier, however the fact that they do not is not ");
    lines << QStringLiteral("necessarily a sign of problems");
    lines << QString();
}

void DataSummary::detailDateLines(QStringList& lines) {
    // What differs between the four detail tables, so that one loop serves them all. The date
    // column is not the same throughout: fuel uses logDate, the others itemDate. `from` is a
    // QString because fromTable() builds it at run time, while the other texts are plain literals
    // converted in the loop.
    struct Detail {
        db::Table* table;
        const char* failure;
        const char* lead;
        const char* select;
        QString from;
    };
    const Detail details[] = {
        {&m_module.tripMileageTable, "Unable to open Trip Mileage Table", "The earliest trip mileage entry date is ",
         "select min(itemDate) minDate, max(itemDate) maxDate", fromTable(data::tables::TripMileage)},
        {&m_module.TripFuelTable, "Unable to open Trip Fuel Table", "The earliest trip fuel entry date is ",
         "select min(logDate) minDate, max(logDate) maxDate", fromTable(data::tables::TripFuel)},
        {&m_module.TripRevenueTable, "Unable to open Trip Revenue Table", "The earliest trip revenue entry date is ",
         "select min(itemDate) minDate, max(itemDate) maxDate", fromTable(data::tables::TripRevenue)},
        {&m_module.TripExpenseTable, "Unable to open Trip Expense Table", "The earliest trip expense entry date is ",
         "select min(itemDate) minDate, max(itemDate) maxDate", fromTable(data::tables::TripExpense)},
    };
    for (const Detail& d : details) {
        // Lives for one pass of the loop, so a table opened here is closed before the next one is
        // opened, and a failure names the table it concerns.
        StepTables open(m_tools, {d.table}, QString::fromLatin1(d.failure));
        const Rows rows = runQuery(m_module.adhoc, {d.select, d.from});
        lines << QString::fromLatin1(d.lead) + dateOf(cell(rows, 0)) + QStringLiteral(" and the latest is ")
                     + dateOf(cell(rows, 1));
    }
    lines << QString();
}

// Each master has a block of its own so that its StepTables ends before the next table is opened.
// The total counts all rows, the second number those whose flag equals 'Y': with 12 drivers of
// which 9 bear 'Y', the lines say 12 and 9. A null flag never equals 'Y' in SQL, so such a record
// is in the total only.
void DataSummary::masterCountLines(QStringList& lines) {
    db::Query& adhoc = m_module.adhoc;
    {
        StepTables open(m_tools, {&m_module.DriverTable}, QStringLiteral("Unable to open Driver Table"));
        const Rows all = runQuery(adhoc, {"select count(*) itemCount", fromTable(data::tables::Driver)});
        const Rows active = runQuery(adhoc, {"select count(*) itemCount", fromTable(data::tables::Driver),
                                             "where ActiveFlag='Y'"});
        lines << QStringLiteral("There are a total of ") + countOf(all) + QStringLiteral(" drivers in the Driver Table.");
        lines << QStringLiteral("There are ") + countOf(active) + QStringLiteral(" active drivers in the Driver Table");
    }
    {
        StepTables open(m_tools, {&m_module.TruckTable}, QStringLiteral("Unable to open Truck Table"));
        const Rows all = runQuery(adhoc, {"select count(*) itemCount", fromTable(data::tables::Truck)});
        const Rows active = runQuery(adhoc, {"select count(*) itemCount", fromTable(data::tables::Truck),
                                             "where ActiveFlag='Y'"});
        lines << QStringLiteral("There are a total of ") + countOf(all) + QStringLiteral(" tractors in the Tractor Table");
        lines << QStringLiteral("There are ") + countOf(active) + QStringLiteral(" active tractors in the Tractor Table");
    }
    {
        StepTables open(m_tools, {&m_module.TrailerTable}, QStringLiteral("Unable to open Trailer Table"));
        const Rows all = runQuery(adhoc, {"select count(*) itemCount", fromTable(data::tables::Trailer)});
        const Rows active = runQuery(adhoc, {"select count(*) itemCount", fromTable(data::tables::Trailer),
                                             "where ActiveFlag='Y'"});
        lines << QStringLiteral("There are a total of ") + countOf(all) + QStringLiteral(" trailers in the Trailer Table");
        lines << QStringLiteral("There are ") + countOf(active) + QStringLiteral(" active trailers in the Trailer Table");
    }
}

void DataSummary::jurisdictionLines(QStringList& lines) {
    // Turns rows of state id and count into one line, for example "OH (12), PA (7)". It indexes
    // both columns without a check, so any statement given to it must select at least these two,
    // in this order.
    auto listOf = [](const Rows& rows) {
        QStringList entries;
        for (const db::Values& row : rows)
            entries << row[0].toString() + QStringLiteral(" (") + QString::number(row[1].toInt()) + QStringLiteral(")");
        return entries.join(QStringLiteral(", "));
    };
    {
        // The same table is opened in detailDateLines() as well; the "(2)" in the text tells which
        // of the two steps failed.
        StepTables open(m_tools, {&m_module.tripMileageTable}, QStringLiteral("Unable to open Trip Mileage Table (2)"));
        const Rows rows = runQuery(m_module.adhoc, {"select stateid, count(stateid) statecount",
                                                    fromTable(data::tables::TripMileage), "group by stateid",
                                                    "order by stateid"});
        lines << QStringLiteral("There are a total of ") + QString::number(rows.size())
                     + QStringLiteral(" states/provinces which have recorded mileage.  They are:");
        lines << listOf(rows);
    }
    {
        StepTables open(m_tools, {&m_module.TripFuelTable}, QStringLiteral("Unable to open Trip Fuel Table (2)"));
        const Rows rows = runQuery(m_module.adhoc, {"select stateid, count(stateid) statecount",
                                                    fromTable(data::tables::TripFuel), "group by stateid",
                                                    "order by stateid"});
        lines << QStringLiteral("There are a total of ") + QString::number(rows.size())
                     + QStringLiteral(" states/provinces which have recorded fuel purchases.  They are:");
        lines << listOf(rows);
    }
}

// The "not in" sub-selects skip blank keys: one blank key would otherwise make
// "not in" unknown for every row and hide every unused record. The lists come
// in key order, the tables' own order.
void DataSummary::unusedTractorLines(QStringList& lines) {
    StepTables open(m_tools, {&m_module.TruckTable, &m_module.TripTable},
                    QStringLiteral("Unable to open Trip or Truck Table"));
    // Trip.truckno holds truck keys, so the sub-select gives the keys in use and "not in" leaves
    // the rest. With trucks 1, 2 and 3 and trips that name 1 and 3, the one row left is truck 2.
    // The id is what the clerk sees; the key is there for matching and order.
    const Rows rows = runQuery(m_module.adhoc,
                               {"select truckId, TruckKey", fromTable(data::tables::Truck),
                                QStringLiteral("where truckKey not in (select distinct truckno from \"%1\" "
                                               "where truckno is not null)")
                                    .arg(data::tables::Trip.aliased()),
                                "order by TruckKey"});
    // No row means that no tractor is left over, which is also so when the Truck table is empty.
    // The step ends with this sentence, and no list follows.
    if (rows.empty()) {
        lines << QStringLiteral("There are a no tractors that have never been assigned to a trip entry.");
        return;
    }
    QStringList ids;
    for (const db::Values& row : rows)
        ids << row[0].toString();
    lines << QStringLiteral("There are a total of ") + QString::number(rows.size())
                 + QStringLiteral(" tractors that have never been assigned to a trip entry. They are:");
    lines << ids.join(QLatin1Char(' '));
}

// Works as unusedTractorLines() does, but the drivers of a trip are looked up in TripDriver, not
// in a column of Trip.
void DataSummary::unusedDriverLines(QStringList& lines) {
    StepTables open(m_tools, {&m_module.TripDriverTable, &m_module.TripTable},
                    QStringLiteral("Unable to open Trip or TripDriver Table"));
    const Rows rows = runQuery(m_module.adhoc,
                               {"select DriverKey,LastName, Firstname", fromTable(data::tables::Driver),
                                QStringLiteral("where DriverKey not in (select distinct driverKey from \"%1\" "
                                               "where driverKey is not null)")
                                    .arg(data::tables::TripDriver.aliased()),
                                "order by DriverKey"});
    if (rows.empty()) {
        lines << QStringLiteral("There are a no drivers that have never been assigned to a trip entry.");
        return;
    }
    QStringList names;
    // Column 0 is the key, so the name starts at column 1, giving entries such as "Smith (John)".
    // They are joined with a blank, and the brackets show where one ends.
    for (const db::Values& row : rows)
        names << row[1].toString() + QStringLiteral(" (") + row[2].toString() + QStringLiteral(")");
    lines << QStringLiteral("There are a total of ") + QString::number(rows.size())
                 + QStringLiteral(" drivers that have never been assigned to a trip entry. They are:");
    lines << names.join(QLatin1Char(' '));
}

// The trailer counterpart of the two methods above, with the keys in use taken from TripTrailer.
void DataSummary::unusedTrailerLines(QStringList& lines) {
    StepTables open(m_tools, {&m_module.TripTrailerTable, &m_module.TripTable},
                    QStringLiteral("Unable to open Trip or TripTrailer Table"));
    const Rows rows = runQuery(m_module.adhoc,
                               {"select TrailerKey,TrailerID", fromTable(data::tables::Trailer),
                                QStringLiteral("where TrailerKey not in (select distinct TrailerKey from \"%1\" "
                                               "where TrailerKey is not null)")
                                    .arg(data::tables::TripTrailer.aliased()),
                                "order by TrailerKey"});
    if (rows.empty()) {
        lines << QStringLiteral("Every trailer has been used in at least one trip entry.");
        return;
    }
    // The key is selected first here, so the id to show is column 1, whereas the tractor statement
    // has its id in column 0. Changing the select list means changing this index too.
    QStringList ids;
    for (const db::Values& row : rows)
        ids << row[1].toString();
    lines << QStringLiteral("There are a total of ") + QString::number(rows.size())
                 + QStringLiteral(" trailers that have never been assigned to a trip entry. They are:");
    lines << ids.join(QLatin1Char(','));
}

// "distinct" folds rows that agree in year, quarter and effective date into one line. A quarter
// whose rates carry two effective dates therefore gives two lines, and an empty table leaves the
// heading standing alone.
void DataSummary::taxRateSetLines(QStringList& lines) {
    StepTables open(m_tools, {&m_module.StateTaxRateTable}, QStringLiteral("Unable to open StateTaxRate Table"));
    const Rows rows = runQuery(m_module.adhoc, {"select distinct TaxYear, TaxQuarter, EffectiveDate",
                                                fromTable(data::tables::StateTaxRate),
                                                "order by TaxYear, TaxQuarter, EffectiveDate"});
    lines << QStringLiteral("The following tax replication sets exist:");
    for (const db::Values& row : rows)
        lines << QStringLiteral("Year: ") + row[0].toString() + QStringLiteral(" Quarter: ") + row[1].toString()
                     + QStringLiteral(" Effective Date: ") + dateOf(row[2]);
}

}  // namespace ledgrix::shell
