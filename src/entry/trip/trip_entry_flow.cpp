/*
 * Puts the data module's shared tables into the state the trip pages need, takes them back out of
 * it, and decides whether a page may be left. prepareShow and undoShow frame the whole dialog;
 * enterTripList and leaveTripList frame the list page, narrowing the trip's driver, trailer and
 * line datasets to one trip and releasing them. A page change runs leaveRefusal, which first
 * cancels date-only lines through beginLeaving and then looks for entries still open. State lives
 * in those datasets and in the caller's TripEntryState; the class holds only references, so the
 * module and the tools must outlive it.
 */
#include "entry/trip/trip_entry_flow.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/trip_queries.h"
#include "platform/db/dataset_editing.h"
#include "platform/ui/message_service.h"

#include <algorithm>

namespace ledgrix::entry {

namespace {

using db::Dataset;

bool editing(const Dataset& ds) { return db::isEditing(ds); }

db::Filter tripKeyIs(std::int32_t tripKey) { return db::Filter::equals(QStringLiteral("TripKey"), db::Value(tripKey)); }

// Puts a table on an index, leaving it where it is when the index is missing.
void useIndex(db::Table& table, const QString& index) {
    if (!table.active())
        return;
    // An unknown index costs only the sort order: the exception stops here, so showing or leaving
    // a page goes on with the table as it was.
    try {
        table.setIndexName(index);
    } catch (const std::exception&) {
    }
}

}  // namespace

TripEntryFlow::TripEntryFlow(data::TzynDataModule& module, data::TDBTools& tools) : m_module(module), m_tools(tools) {}

QString TripEntryFlow::noTripsText() {
    return QStringLiteral("You must enter at least one trip before going to any of the trip detail pages");
}

QString TripEntryFlow::stillEditingText() {
    return QStringLiteral(
        "You are currently editing or adding a record. You cannot leave this page until you click Save to save "
        "this record, or type Ctrl-X to cancel the edit.");
}

QString TripEntryFlow::emptyStateListText() {
    return QStringLiteral(
        "The State lookup list is empty. Please exit and restart the program.  If you continue to receive \r\n"
        "this message contact customer support.  When you acknowledge this message the program will continue,\r\n"
        "however you should exit and restart the program.");
}

bool TripEntryFlow::tripTablesInBrowseMode() const {
    // A new trip row blocks the move even when nothing has been typed in it, while an edit blocks
    // it only once a field has changed.
    const db::Table& trips = m_module.TripTable;
    if (trips.state() == Dataset::State::Insert || (trips.state() == Dataset::State::Edit && trips.modified()))
        return false;
    // A new line holding nothing but its date counts as no entry: the leave
    // check drops it, so the page keys still change page with one pending.
    for (const DetailLine& line : detailLines()) {
        if (line.table.state() == Dataset::State::Insert && !emptyNewLine(line))
            return false;
        if (line.table.state() == Dataset::State::Edit && line.table.modified())
            return false;
    }
    return true;
}

// The entries refer to the module's own tables, so cancelling through a line acts on the live
// table. The date column has to be named per table because fuel lines keep theirs in LogDate, not
// ItemDate.
std::vector<TripEntryFlow::DetailLine> TripEntryFlow::detailLines() const {
    data::TzynDataModule& m = m_module;
    return {{m.TripRevenueTable, "TripRevenueTable", "ItemDate"},
            {m.TripExpenseTable, "TripExpenseTable", "ItemDate"},
            {m.TripFuelTable, "TripFuelTable", "LogDate"},
            {m.tripMileageTable, "TripMileageTable", "ItemDate"}};
}

// The line's own date is handed to the record test as the one to look past. A fuel line holding
// only its LogDate therefore counts as empty, whichever day that is.
bool TripEntryFlow::emptyNewLine(const DetailLine& line) const {
    const ledgrix::Date own = line.table.field(QString::fromLatin1(line.dateField)).asDate();
    return m_tools.RecordIsEmpty(QString::fromLatin1(line.component), own);
}

// Stricter than tripTablesInBrowseMode: an open edit counts here even without a change, and so
// does an insert holding only a date. leaveRefusal therefore drops the empty new lines before it
// asks.
bool TripEntryFlow::anyTableEditing() const {
    const Dataset* const tables[] = {&m_module.TripTable, &m_module.tripMileageTable, &m_module.TripFuelTable,
                                     &m_module.TripExpenseTable, &m_module.TripRevenueTable};
    for (const Dataset* ds : tables)
        if (editing(*ds))
            return true;
    return false;
}

bool TripEntryFlow::lineEditing() const {
    const std::vector<DetailLine> lines = detailLines();
    return std::any_of(lines.begin(), lines.end(), [](const DetailLine& line) { return editing(line.table); });
}

void TripEntryFlow::prepareShow() {
    data::TzynDataModule& m = m_module;
    if (!m.tsCityTable.active())
        m.tsCityTable.open();
    useIndex(m.tsCityTable, QStringLiteral("tsCityIdx"));
    // The scroll rule runs for the first trip (a set of one row moves nowhere
    // on next, so first runs twice).
    m.TripTable.first();
    m.TripTable.next();
    m.TripTable.first();
    const QString active = QStringLiteral("ActiveFlag = 'Y'");
    m.SetDSFilter(m.DriverTable, active, true);
    m.SetDSFilter(m.TruckTable, active, true);
    m.SetDSFilter(m.TrailerTable, active, true);
    useIndex(m.TruckTable, QStringLiteral("TruckIdIdx"));
    useIndex(m.DriverTable, QStringLiteral("LastNameIdx"));
    // Comes after the filter and the index, so the current driver is the first active one in
    // last-name order.
    if (m.DriverTable.active())
        m.DriverTable.first();
    useIndex(m.TrailerTable, QStringLiteral("TrailerIDIdx"));
    if (m.TrailerTable.active())
        m.TrailerTable.first();
}

void TripEntryFlow::undoShow() {
    data::TzynDataModule& m = m_module;
    useIndex(m.DriverTable, QString());
    useIndex(m.TruckTable, QString());
    if (m.tripDriverQuery.active())
        m.tripDriverQuery.close();
    // Closed datasets are skipped. The list also holds tables that prepareShow does not filter, so
    // a filter set on them while the dialog was open goes too.
    for (db::Dataset* ds : {static_cast<db::Dataset*>(&m.TripFuelTable), static_cast<db::Dataset*>(&m.TripExpenseTable),
                            static_cast<db::Dataset*>(&m.ItemCodeTable), static_cast<db::Dataset*>(&m.DriverTable),
                            static_cast<db::Dataset*>(&m.TruckTable), static_cast<db::Dataset*>(&m.TrailerTable)})
        if (ds->active())
            m.SetDSFilter(*ds, QString(), false);
    m_tools.CloseTable(m.tsCityTable);
}

void TripEntryFlow::beginLeaving(TripEntryState& state) {
    data::TzynDataModule& m = m_module;
    // Cleared before any check, so it stays false even when the page turns out not to be left.
    state.DetailEntryAllowed = false;
    dropEmptyNewLines();
    m.SetDefaultIndexes();
    if (m.tsCityTable.active())
        m.SetDSFilter(m.tsCityTable, QString(), false);
}

std::optional<QString> TripEntryFlow::leaveRefusal(TripEntryState& state) {
    data::TzynDataModule& m = m_module;
    // Must run before the tests below. With a single pending mileage line holding only its
    // ItemDate, this cancels the line, anyTableEditing then finds nothing open, and the page may
    // be left.
    beginLeaving(state);
    if (m.TripTable.isEmpty())
        return noTripsText();
    // The three flags cover changes that are held outside the datasets, which no table state would
    // show.
    if (anyTableEditing() || state.DriversChanged || state.TrailersChanged || state.OdoGridModified)
        return stillEditingText();
    return std::nullopt;
}

void TripEntryFlow::dropEmptyNewLines() {
    for (const DetailLine& line : detailLines())
        if (line.table.state() == Dataset::State::Insert && emptyNewLine(line))
            line.table.cancel();
}

std::int32_t TripEntryFlow::enteringPage() {
    // Read before the index changes, so the returned key is that of the trip the clerk was on,
    // wherever the switch leaves the cursor.
    const std::int32_t key = currentTripKey();
    useIndex(m_module.TripTable, QString());
    return key;
}

// 0 stands for no trip, both for a closed table and for one without rows.
std::int32_t TripEntryFlow::currentTripKey() const {
    const db::Table& trips = m_module.TripTable;
    if (!trips.active() || trips.isEmpty())
        return 0;
    return static_cast<std::int32_t>(trips.field(QStringLiteral("TripKey")).asInt());
}

void TripEntryFlow::enterTripList(std::int32_t tripKey) {
    data::TzynDataModule& m = m_module;
    useIndex(m.TripTable, QStringLiteral("idxDateDescending"));
    // The query is closed before its text is replaced and reopened before the filtering, because
    // filterTripListTo passes over datasets that are not active.
    m.tripTrailerQuery.close();
    m.tripTrailerQuery.setSql(data::tripTrailerListSql());
    m.tripTrailerQuery.open();
    filterTripListTo(tripKey);
}

void TripEntryFlow::filterTripListTo(std::int32_t tripKey) {
    data::TzynDataModule& m = m_module;
    const db::Filter filter = tripKeyIs(tripKey);
    for (db::Dataset* ds : {static_cast<db::Dataset*>(&m.tripDriverQuery), static_cast<db::Dataset*>(&m.TripExpenseTable),
                            static_cast<db::Dataset*>(&m.TripRevenueTable), static_cast<db::Dataset*>(&m.TripFuelTable),
                            static_cast<db::Dataset*>(&m.tripTrailerQuery),
                            static_cast<db::Dataset*>(&m.tripMileageTable)})
        if (ds->active())
            m.SetDSFilter(*ds, filter, true);
}

// Has to name the same datasets as filterTripListTo; one left out here would stay narrowed to the
// last trip shown.
void TripEntryFlow::leaveTripList() {
    data::TzynDataModule& m = m_module;
    for (db::Dataset* ds : {static_cast<db::Dataset*>(&m.tripDriverQuery), static_cast<db::Dataset*>(&m.TripExpenseTable),
                            static_cast<db::Dataset*>(&m.TripRevenueTable), static_cast<db::Dataset*>(&m.TripFuelTable),
                            static_cast<db::Dataset*>(&m.tripTrailerQuery),
                            static_cast<db::Dataset*>(&m.tripMileageTable)})
        if (ds->active())
            m.SetDSFilter(*ds, QString(), false);
}

namespace {

// The first column's key against the second column's text, over every row of `sql`.
QHash<std::int32_t, QString> textsByKey(const QString& sql) {
    // Runs on a query of its own, so the module's shared queries keep their text and position. If
    // a key came up twice, the later row's text would replace the earlier one.
    QHash<std::int32_t, QString> texts;
    db::Query q(QStringLiteral("tripListNames"), data::zynAlias());
    q.setSql(sql);
    q.open();
    for (q.first(); !q.eof(); q.next())
        texts.insert(static_cast<std::int32_t>(q.field(0).asInt()), q.field(1).asString());
    q.close();
    return texts;
}

}  // namespace

QHash<std::int32_t, QString> TripEntryFlow::tractorIds() const {
    return textsByKey(QStringLiteral("select TruckKey, TruckId from \"%1\"").arg(data::tables::Truck.aliased()));
}

QHash<std::int32_t, QString> TripEntryFlow::driverNames() const {
    return textsByKey(QStringLiteral("select d.DriverKey, ") + data::tripDriverNameExpression() +
                      QStringLiteral(" from \"%1\" d").arg(data::tables::Driver.aliased()));
}

bool TripEntryFlow::tripsAtBeginning() const { return m_module.TripTable.bof(); }
bool TripEntryFlow::tripsAtEnd() const { return m_module.TripTable.eof(); }

// Tells a real move from a move against the end by comparing bookmarks. With a single trip the
// bookmark stays the same for each of the four moves, so the answer is false.
bool TripEntryFlow::moveTrip(Move move) {
    db::Table& trips = m_module.TripTable;
    if (!trips.active() || trips.isEmpty())
        return false;
    const db::Bookmark before = trips.bookmark();
    switch (move) {
    case Move::First: trips.first(); break;
    case Move::Prior: trips.prior(); break;
    case Move::Next: trips.next(); break;
    case Move::Last: trips.last(); break;
    }
    return trips.bookmark() != before;
}

}  // namespace ledgrix::entry
