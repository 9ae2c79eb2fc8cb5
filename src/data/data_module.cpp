// The data module's services: trip filters, default indexes, trip numbers and

#include "platform/db/dataset_editing.h"
// dates, the jurisdiction lists, tractor id and key translation, and the trip
// entry dialog's driver and trailer lists.

#include "data/data_module.h"

#include "data/db_tools.h"
#include "data/dialog_registry.h"
#include "data/guarded_save.h"
#include "data/sortable_query.h"
#include "data/tables/table_definitions.h"
#include "data/tables/table_names.h"
#include "data/trip_queries.h"
#include "platform/db/database.h"

#include <QDir>

#include <stdexcept>

namespace ledgrix::data {

namespace {

// Not owned here: setDataModule() stores the pointer, zynDataModule() reads it, and the module's
// destructor clears it when it still points to that module.
TzynDataModule* g_module = nullptr;

// The trip's detail tables and queries share the field name TripKey, so one condition serves for
// filtering the whole form, filling a pick grid and choosing the rows a save replaces.
db::Filter tripFilter(std::int32_t tripKey)
{
    return db::Filter::equals(QStringLiteral("TripKey"), db::Value(tripKey));
}

// Puts a table back on its index and row when a look-up is done with it, also
// when the look-up fails.
class TablePosition {
public:
    // Must be built before the caller changes the index or moves the row, since it notes both as
    // they stand at that moment. Only the index and the row are noted, not the filter.
    explicit TablePosition(db::Table& table)
        : m_table(table), m_indexName(table.indexName()), m_hasRow(!table.isEmpty()),
          m_bookmark(m_hasRow ? table.bookmark() : 0)
    {
    }
    // The index goes back first, then the row. Nothing may be thrown out of here: this also runs
    // while a failed look-up's exception is under way, and a second one would end the program.
    ~TablePosition()
    {
        try {
            if (m_table.indexName() != m_indexName)
                m_table.setIndexName(m_indexName);
            // A table that had no row at the start has no place to return to, and a noted row can
            // have gone meanwhile, so both are checked before the jump.
            if (m_hasRow && m_table.bookmarkValid(m_bookmark))
                m_table.gotoBookmark(m_bookmark);
        } catch (...) {
            // a failed look-up already reports its own error
        }
    }
    TablePosition(const TablePosition&) = delete;
    TablePosition& operator=(const TablePosition&) = delete;

private:
    db::Table& m_table;
    QString m_indexName;
    // Has to stay declared before m_bookmark: members are initialised in this order, and the
    // constructor reads m_hasRow to decide whether a bookmark can be taken.
    bool m_hasRow;
    db::Bookmark m_bookmark;
};

// Spaces around the number are allowed: " 12 " gives 12, while "" and "12a" throw
// std::invalid_argument with the cell's text in the message. replaceTripRows() relies on the throw
// to stop before it commits.
int cellInteger(const PickGrid& grid, int column, int row)
{
    bool ok = false;
    const int value = grid.cell(column, row).trimmed().toInt(&ok);
    if (!ok) {
        throw std::invalid_argument("'" + grid.cell(column, row).toStdString()
                                    + "' is not a valid integer value");
    }
    return value;
}

}  // namespace

// Holds what the header can't declare by value, because TSortableQuery is only forward-declared
// there.
struct TzynDataModule::Private {
    Private()
    {
        // The answer settings are made here so that they are in place before qsort() can hand the
        // query to a caller.
        qsort.setAnswerDirectory(QDir::tempPath());
        qsort.setAnswerTableType(TSortableQuery::TAnswerTableType::ttParadox);
        qsort.setAnswerOverwrite(true);
        qsort.setAnswerDelete(true);
    }
    TSortableQuery qsort{QStringLiteral("qsort")};
    GuardedRowSavesScope rowSaves;
    // Declared after qsort because it is given the query's address; members are destroyed in
    // reverse order, so the source goes before the query it points to.
    db::DataSource qsortDS{&qsort};
};

// Building a module doesn't register it: setDataModule() has to be called before zynDataModule()
// can return it.
TzynDataModule::TzynDataModule() : m_private(std::make_unique<Private>())
{
    // The report work table lives in the session's scratch database.
    repTempTable.setSchema(db::Schema::Work);
}

// Defined in this file because deleting m_private needs the full Private type. The comparison
// keeps a module that isn't the registered one from unregistering another.
TzynDataModule::~TzynDataModule()
{
    if (g_module == this)
        g_module = nullptr;
}

// Throws std::logic_error when no module is registered, so callers get a usable reference or an
// exception and have no null to test. The reference must not be kept beyond the module's life.
TzynDataModule& zynDataModule()
{
    if (!g_module)
        throw std::logic_error("TzynDataModule is not created");
    return *g_module;
}

// Replaces the registered pointer without deleting the former module; passing nullptr unregisters
// it.
void setDataModule(TzynDataModule* module) { g_module = module; }

TSortableQuery& TzynDataModule::qsort() { return m_private->qsort; }

db::DataSource& TzynDataModule::qsortDS() { return m_private->qsortDS; }

// The list is kept by hand: a table member added to the class is unknown to datasets() and
// tableByName() until it is added here too. The vector is new on each call, but the pointers are
// to the module's own members and last as long as it does.
std::vector<db::Table*> TzynDataModule::tables()
{
    return {&TripTable,
            &TripDriverTable,
            &TripTrailerTable,
            &tripMileageTable,
            &TripFuelTable,
            &TripExpenseTable,
            &TripRevenueTable,
            &DriverTable,
            &TruckTable,
            &TrailerTable,
            &ItemCodeTable,
            &tsCityTable,
            &RouteTable,
            &RouteSegmentTable,
            &CompanyTable,
            &TicklerTable,
            &StateTable,
            &StateLookupTable,
            &StateTaxRateTable,
            &EditTaxRateTable,
            &TruckRateTable,
            &TaxIdTable,
            &TaxCalculationTable,
            &TaxidTaxRateSetTable,
            &TaxIDGroupTable,
            &TruckCalcIDTable,
            &TruckCalculationTable,
            &TruckMPGTable,
            &StateCalcIdTable,
            &StateCalculationTable,
            &TaxHistoryTable,
            &TaxHistoryDetailTable,
            &TruckHistoryTable,
            &TruckHistoryDetailTable,
            &StateCalcHistoryTable,
            &StateCalcHistoryDetailTable,
            &StateTaxRateHistoryTable,
            &ExceptionTable,
            &KeyTable,
            &repTempTable};
}

std::vector<db::Dataset*> TzynDataModule::datasets()
{
    std::vector<db::Dataset*> all;
    for (db::Table* table : tables())
        all.push_back(table);
    // The list's type is spelled out because the addresses are of different classes, from which
    // the loop could not deduce a common element type.
    for (db::Dataset* query :
         std::initializer_list<db::Dataset*>{&adhoc, &TripQuery, &tripDriverQuery, &tripTrailerQuery, &qsort()})
        all.push_back(query);
    return all;
}

// Matches the component name, not the stored table's file name: "triptable" finds TripTable. The
// first match in component order wins.
db::Table* TzynDataModule::tableByName(const QString& componentName)
{
    for (db::Table* table : tables()) {
        if (table->name().compare(componentName, Qt::CaseInsensitive) == 0)
            return table;
    }
    return nullptr;
}

const std::array<std::pair<const char*, const char*>, TzynDataModule::StateCount>& TzynDataModule::jurisdictions()
{
    // Built once, on the first call, and then shared by reference. Only the pointers are copied,
    // so the seeded texts must last as long as this list.
    static const auto list = [] {
        std::array<std::pair<const char*, const char*>, StateCount> copy{};
        // The data:: prefix is needed: without it the name would mean this member function itself.
        const auto& seeded = data::jurisdictions();
        static_assert(JurisdictionCount == StateCount);
        for (std::size_t i = 0; i < copy.size(); ++i)
            copy[i] = {seeded[i].code, seeded[i].name};
        return copy;
    }();
    return list;
}

// ---------------------------------------------------------------- filters and indexes

void TzynDataModule::SetDSFilter(db::Dataset& dataset, const QString& filterText, bool filtered)
{
    // The condition is set before the switch, so a filter being turned on starts with the new text
    // and not with the one left from before.
    dataset.setFilterText(filterText);
    dataset.setFiltered(filtered);
}

void TzynDataModule::SetDSFilter(db::Dataset& dataset, const db::Filter& filter, bool filtered)
{
    dataset.setFilter(filter);
    dataset.setFiltered(filtered);
}

namespace {

// The eight datasets narrowed to one trip, in their order.
std::array<db::Dataset*, 8> tripFilterTargets(TzynDataModule& m)
{
    // SetTripFilters() and ClearTripFilters() both walk this list, so a dataset added here is
    // narrowed and released alike.
    return {&m.TripFuelTable,    &m.tripMileageTable, &m.TripExpenseTable,  &m.TripRevenueTable,
            &m.TripDriverTable,  &m.TripTrailerTable, &m.tripTrailerQuery, &m.tripDriverQuery};
}

}  // namespace

void TzynDataModule::SetTripFilters(std::int32_t tripKey)
{
    const db::Filter filter = tripFilter(tripKey);
    for (db::Dataset* dataset : tripFilterTargets(*this))
        SetDSFilter(*dataset, filter, true);
}

void TzynDataModule::ClearTripFilters()
{
    for (db::Dataset* dataset : tripFilterTargets(*this))
        SetDSFilter(*dataset, QString(), false);
}

void TzynDataModule::SetDefaultIndexes()
{
    // The order must match DefaultIndexNames position by position, and it differs from the order
    // in tables() and tripFilterTargets(): DefaultIndexNames[2], for example, belongs to
    // TripFuelTable.
    db::Table* const detail[] = {&TripDriverTable,  &TripExpenseTable, &TripFuelTable,
                                 &tripMileageTable, &TripRevenueTable, &TripTrailerTable};
    for (std::size_t i = 0; i < std::size(detail); ++i) {
        // Caught inside the loop, so one table that refuses its index doesn't keep the tables
        // after it from getting theirs.
        try {
            detail[i]->setIndexName(DefaultIndexNames[i]);
        } catch (const std::exception&) {
            // a table without that index keeps the one it has
        }
    }
}

// ---------------------------------------------------------------- trips

void TzynDataModule::RefreshTripDriverQuery()
{
    // The old result and the old prepared statement are put away before the SQL changes. The
    // parameter is then set from CurrentTrip, so CurrentTrip must already describe the wanted trip
    // when this is called.
    if (tripDriverQuery.active())
        tripDriverQuery.close();
    if (tripDriverQuery.prepared())
        tripDriverQuery.unprepare();
    tripDriverQuery.setSql(tripDriverOneTripSql());
    tripDriverQuery.setParam(QStringLiteral("tripKey"), db::Value(CurrentTrip.TripKey));
    tripDriverQuery.prepare();
    tripDriverQuery.open();
    tripDriverQuery.first();
}

// Works through a query of its own, so the trip table's row and filter stay as they are. With no
// trips stored the answer is a default Date.
ledgrix::Date TzynDataModule::GetLastTripDate(ledgrix::Date /*ignored*/)
{
    // The latest start date; blank dates sort first, so they count only when
    // no trip has a start date.
    db::Query query(QStringLiteral("lastTripDate"), zynAlias());
    query.setSql(
        QStringLiteral("select StartDate from \"%1\" order by StartDate desc limit 1").arg(tables::Trip.aliased()));
    query.prepare();
    query.open();
    const ledgrix::Date result = query.isEmpty() ? ledgrix::Date() : query.field(0).asDate();
    query.close();
    query.unprepare();
    return result;
}

std::int32_t TzynDataModule::GetMaxTripNumber()
{
    // Read from the stored table, so neither the trip table's row nor its
    // index, range or filter plays a part: the answer is the highest trip
    // number in use.
    db::Query query(QStringLiteral("maxTripNumber"), zynAlias());
    query.setSql(QStringLiteral("select max(TripKey) as maxkey from \"%1\"").arg(tables::Trip.aliased()));
    query.prepare();
    query.open();
    // An aggregate without grouping returns one row even for an empty table, with a null in it, so
    // the null is what tells that there are no trips.
    const db::Value highest = query.isEmpty() ? db::Value() : query.field(0).value();
    query.close();
    query.unprepare();
    // Trips 3 and 7 give 7; a table without trips gives 1.
    return highest.isNull() ? 1 : static_cast<std::int32_t>(highest.toInt());
}

// With trips 5 and 9 stored, a proposed 6 is returned as it is, and a proposed 5 becomes 10. The
// number after the highest is taken, so gaps are not filled. The fallback of GetMaxTripNumber()
// plays no part here, as a used number means the table has a trip.
std::int32_t TzynDataModule::FreeTripNumber(std::int32_t proposed)
{
    db::Query query(QStringLiteral("tripNumberUsed"), zynAlias());
    query.setSql(QStringLiteral("select count(*) from \"%1\" where TripKey = :trip").arg(tables::Trip.aliased()));
    query.setParam(QStringLiteral("trip"), db::Value(proposed));
    query.open();
    // Read without a test for an empty result, since count(*) yields one row in any case.
    const bool used = query.field(0).asInt() > 0;
    query.close();
    return used ? GetMaxTripNumber() + 1 : proposed;
}

void TzynDataModule::RefreshCurrentTrip(OdometerReading reading, bool skipOdometerOnTrip)
{
    // With the trip table closed or empty, CurrentTrip keeps the values it had.
    if (!TripTable.active() || TripTable.isEmpty())
        return;
    auto odometer = [&](const char* field) {
        const ledgrix::Fixed value = TripTable.field(QString::fromLatin1(field)).asFixed();
        // Halves go to the even neighbour: 1234.5 becomes 1234 and 1235.5 becomes 1236.
        return reading == OdometerReading::WholeNumbers ? value.rounded(0, ledgrix::Rounding::HalfEven) : value;
    };
    CurrentTrip.StartDate = TripTable.field(QStringLiteral("StartDate")).asDate();
    // Set back to the start date on every refresh, so a default date chosen meanwhile lasts only
    // until the next one.
    CurrentTrip.DefaultMileageDate = CurrentTrip.StartDate;
    CurrentTrip.EndDate = TripTable.field(QStringLiteral("EndDate")).asDate();
    CurrentTrip.TripKey = static_cast<std::int32_t>(TripTable.field(QStringLiteral("TripKey")).asInt());
    CurrentTrip.TripId = TripTable.field(QStringLiteral("TripId")).asString();
    CurrentTrip.StartOdometer = odometer("StartOdometer");
    CurrentTrip.EndOdometer = odometer("EndOdometer");
    CurrentTrip.OdometerEntry = !skipOdometerOnTrip;
}

// ---------------------------------------------------------------- jurisdictions

void TzynDataModule::LoadStateList()
{
    db::Table& states = StateLookupTable;
    if (!states.active())
        states.open();
    if (states.isEmpty()) {
        // All jurisdictions are stored in one transaction. A partly seeded table would no longer
        // be empty, and the next call would take it for complete.
        db::Transaction transaction(states.database(), db::Transaction::Mode::Immediate);
        for (const auto& [id, name] : jurisdictions()) {
            states.append();
            states.field(QStringLiteral("StateId")).setValue(db::Value(id));
            states.field(QStringLiteral("StateName")).setValue(db::Value(name));
            states.post();
        }
        transaction.commit();
    }
    // Follows the order of the table's current index and leaves the table past its last row, where
    // LoadStatesDBLookup() puts the row back.
    StateIdList.clear();
    for (states.first(); !states.eof(); states.next())
        StateIdList.append(states.field(QStringLiteral("StateId")).asString());
}

void TzynDataModule::LoadStatesLookup(QStringList& items, bool showNames)
{
    QStringList values;
    LoadStatesDBLookup(items, values, showNames);
}

// Both lists grow in the same pass, so the item at a position always belongs to the value at that
// position. The table must already be open, as LoadStateList() leaves it.
void TzynDataModule::LoadStatesDBLookup(QStringList& items, QStringList& values, bool showNames)
{
    items.clear();
    values.clear();
    db::Table& states = StateLookupTable;
    TablePosition kept(states);
    for (states.first(); !states.eof(); states.next()) {
        const QString id = states.field(QStringLiteral("StateId")).asString();
        items.append(showNames ? states.field(QStringLiteral("StateName")).asString() : id);
        values.append(id);
    }
}

// ---------------------------------------------------------------- tractors

std::int32_t TzynDataModule::TruckId2TruckKey(const QString& truckId)
{
    TablePosition kept(TruckTable);
    // findKey() searches by the current index, so the index on the tractor id has to be chosen
    // first; `kept` puts the former one back on every way out.
    TruckTable.setIndexName(QStringLiteral("TruckIDIdx"));
    if (!TruckTable.findKey({db::Value(truckId)}))
        return -1;
    // The key is read from the found row before `kept` is destroyed and moves the table back.
    return static_cast<std::int32_t>(TruckTable.field(QStringLiteral("TruckKey")).asInt());
}

// The reverse of TruckId2TruckKey(), by the index on the key. An unknown key gives an empty
// string, where the other direction gives -1.
QString TzynDataModule::TruckKey2TruckId(std::int32_t truckKey)
{
    TablePosition kept(TruckTable);
    TruckTable.setIndexName(QStringLiteral("idxTruckKey"));
    if (!TruckTable.findKey({db::Value(truckKey)}))
        return QString();
    return TruckTable.field(QStringLiteral("TruckId")).asString();
}

// ---------------------------------------------------------------- trip driver and trailer lists

namespace {

// The three master columns fill grid columns 0 to 2 and the key goes to column 3, which
// replaceTripRows() reads back when saving. The widths cover all four.
struct PickList {
    db::Table& detail;      // TripDriverTable or TripTrailerTable
    db::Table& master;      // DriverTable or TrailerTable
    QString keyField;       // DriverKey or TrailerKey
    QStringList columns;    // the three shown columns of the master row
    std::array<int, 4> widths;
};

// Fills `grid` from the trip's rows of the detail table. A row whose master
// row is gone shows empty names beside its key, so saving keeps it.
void fillGrid(std::int32_t tripKey, PickGrid& grid, const PickList& list, TzynDataModule& m)
{
    // The filter has to be on before the rows are counted, as the count sets the grid's size. It
    // is taken off again once the grid is filled.
    m.SetDSFilter(list.detail, tripFilter(tripKey), true);
    list.detail.first();
    const int count = list.detail.recordCount();
    grid.setColumnCount(4);
    grid.setRowCount(count);
    // With no rows the loop further down writes nothing, so row 0 is blanked here; otherwise it
    // could go on showing the trip listed before.
    if (count == 0) {
        for (int column = 0; column < 4; ++column)
            grid.setCell(column, 0, QString());
    }
    for (int column = 0; column < 4; ++column)
        grid.setColumnWidth(column, list.widths[static_cast<std::size_t>(column)]);

    {
        // The inner block ends the look-ups: the master table is back on its own index and row
        // before the detail table's filter is dropped.
        TablePosition kept(list.master);
        list.master.setIndexName(QString());
        int row = 0;
        for (list.detail.first(); !list.detail.eof(); list.detail.next(), ++row) {
            const db::Value key = list.detail.field(list.keyField).value();
            // A null key is never looked up; like a key without a master row, it leaves the name
            // columns empty.
            const bool found = !key.isNull() && list.master.findKey({key});
            grid.setRowHeight(row, 15);
            // Counts the entries as they are written. From a tag of 0, two rows leave it at 2, and
            // saving then reads rows 0 and 1.
            grid.setTag(grid.tag() + 1);
            for (int column = 0; column < 3; ++column) {
                grid.setCell(column, row,
                             found ? list.master.field(list.columns[column]).asString() : QString());
            }
            grid.setCell(3, row, key.isNull() ? QString() : QString::number(key.toInt()));
        }
    }
    m.SetDSFilter(list.detail, QString(), false);
}

}  // namespace

void TzynDataModule::AddDriversToGrid(std::int32_t tripKey, PickGrid& grid)
{
    // fillGrid() adds to the tag and doesn't reset it, so without this a second load would count
    // the earlier rows again.
    grid.setTag(0);
    fillGrid(tripKey, grid,
             {TripDriverTable, DriverTable, QStringLiteral("DriverKey"),
              {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName")},
              {70, 70, 60, 30}},
             *this);
    // Done after the filling, so a change noted while the cells were being set is dropped as well.
    if (EditTripView* form = dialogRegistry().find<EditTripView>())
        form->setDriversChanged(false);
}

void TzynDataModule::AddTrailersToGrid(std::int32_t tripKey, PickGrid& grid)
{
    grid.setTag(0);
    // The trailer list leaves the trailer table on its first row.
    if (TrailerTable.active())
        TrailerTable.first();
    // Comes after the move to the first row, because fillGrid() notes the row it finds and returns
    // the trailer table to it.
    fillGrid(tripKey, grid,
             {TripTrailerTable, TrailerTable, QStringLiteral("TrailerKey"),
              {QStringLiteral("TrailerID"), QStringLiteral("Make"), QStringLiteral("Model")},
              {60, 60, 40, 30}},
             *this);
    if (EditTripView* form = dialogRegistry().find<EditTripView>())
        form->setTrailersChanged(false);
}

namespace {

// Deletes the trip's rows of `detail` and appends one per grid row; `fill`
// sets the fields of each new row beside its key and trip key.
void replaceTripRows(std::int32_t tripKey, const PickGrid& grid, db::Table& detail, const QString& keyField,
                     const QString& numberField, TzynDataModule& m,
                     const std::function<void(db::Table&, int row)>& fill)
{
    // Deleting and appending form one transaction: when a cell holds no number or a row can't be
    // posted, the commit isn't reached.
    db::Transaction transaction(detail.database(), db::Transaction::Mode::Immediate);
    try {
        // The loop below deletes until the table looks empty, so this filter is what limits it to
        // the one trip; without it every trip's rows would go.
        m.SetDSFilter(detail, tripFilter(tripKey), true);
        detail.first();
        while (!detail.isEmpty())
            detail.deleteRecord();
        m.SetDSFilter(detail, QString(), false);

        // Runs to the tag, not to the grid's row count, so a blank row shown for an empty list
        // isn't saved. A tag of 0 just removes the trip's rows.
        for (int row = 0; row < grid.tag(); ++row) {
            // Read before insert(), so a bad cell throws while no new row is open.
            const int masterKey = cellInteger(grid, 3, row);
            detail.insert();
            detail.field(numberField).setValue(db::Value(DBTools().GetTableKey(detail)));
            detail.field(QStringLiteral("TripKey")).setValue(db::Value(tripKey));
            detail.field(keyField).setValue(db::Value(masterKey));
            fill(detail, row);
            detail.post();
        }
        transaction.commit();
    } catch (...) {
        // A half-filled row is dropped before the filter is touched. The filter is then removed,
        // so the shared table doesn't stay narrowed to this trip, and the error goes on to the
        // caller.
        if (db::isEditing(detail))
            detail.cancel();
        if (detail.filtered())
            m.SetDSFilter(detail, QString(), false);
        throw;
    }
}

}  // namespace

// The odometers and dates come from TripTable's current row, not from a search by `tripKey`, so
// that table must stand on the same trip. Each driver in the grid gets the same four values.
void TzynDataModule::SaveDriverList(std::int32_t tripKey, const PickGrid& grid)
{
    replaceTripRows(tripKey, grid, TripDriverTable, QStringLiteral("DriverKey"), QStringLiteral("TripDriverNo"),
                    *this, [this](db::Table& detail, int) {
                        // Target field first, source field second; the two tables put the words of
                        // these names in opposite order.
                        const std::pair<const char*, const char*> copied[] = {
                            {"OdometerStart", "StartOdometer"},
                            {"OdometerEnd", "EndOdometer"},
                            {"DateStart", "StartDate"},
                            {"DateEnd", "EndDate"}};
                        for (const auto& [to, from] : copied) {
                            detail.field(QString::fromLatin1(to))
                                .setValue(TripTable.field(QString::fromLatin1(from)).value());
                        }
                    });
}

void TzynDataModule::SaveTrailerList(std::int32_t tripKey, const PickGrid& grid)
{
    // A trailer row carries nothing beyond its own number, the trip key and the trailer key, which
    // replaceTripRows() sets itself, so the callback is empty.
    replaceTripRows(tripKey, grid, TripTrailerTable, QStringLiteral("TrailerKey"), QStringLiteral("TripTrailerNo"),
                    *this, [](db::Table&, int) {});
}

}  // namespace ledgrix::data
