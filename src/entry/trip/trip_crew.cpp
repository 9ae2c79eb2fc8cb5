/*
 * Keeps the lists of drivers and trailers assigned to a trip while the clerk edits them, and
 * reconciles them with what is stored at save time. PickRows holds one list as grid text, with the
 * record key in its fourth column and its tag counting the rows in use. TripCrew loads each list
 * together with a copy of the stored rows; adding and removing change only the grid and raise a
 * changed flag, and those flags decide which lists are checked, written and merged. If another
 * program got in between, the stored and edited lists can be merged, deleted records dropped and
 * names refreshed before the next attempt. The same class also runs the type-ahead search over the
 * master tables.
 */
#include "entry/trip/trip_crew.h"

#include "data/others_changes.h"
#include "data/stored_references.h"
#include "data/tables/table_names.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

#include <algorithm>

namespace ledgrix::entry {

using db::Value;

// ---------------------------------------------------------------- PickRows

PickRows::PickRows() { m_rows.resize(1); }

void PickRows::setColumnCount(int) {}  // always four columns

// At least one row remains, so the grid is never without one. The tag isn't touched: callers that
// add a real row must raise it themselves, as appendRow does.
void PickRows::setRowCount(int count) { m_rows.resize(static_cast<std::size_t>(std::max(count, 1))); }

void PickRows::setColumnWidth(int column, int width) {
    if (column >= 0 && column < 4)
        m_widths[static_cast<std::size_t>(column)] = width;
}

int PickRows::columnWidth(int column) const {
    return column >= 0 && column < 4 ? m_widths[static_cast<std::size_t>(column)] : 0;
}

QString PickRows::cell(int column, int row) const {
    // Positions outside the grid read as empty text instead of failing, and keyAt relies on that
    // to give 0 for them.
    if (column < 0 || column >= 4 || row < 0 || row >= rowCount())
        return QString();
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void PickRows::setCell(int column, int row, const QString& text) {
    if (column < 0 || column >= 4 || row < 0)
        return;
    // Writing below the last row grows the grid to fit, so a cell written in row 4 of a one-row
    // grid makes five rows. The new rows don't count as used until the tag says so.
    if (row >= rowCount())
        m_rows.resize(static_cast<std::size_t>(row) + 1);
    m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

std::int32_t PickRows::keyAt(int row) const {
    bool ok = false;
    // Column 3 carries the record key as text. A blank row or text that is no number gives 0.
    const int key = cell(3, row).trimmed().toInt(&ok);
    return ok ? key : 0;
}

std::vector<std::int32_t> PickRows::keys() const {
    std::vector<std::int32_t> result;
    // Only rows counted by the tag contribute. The blank row kept in an empty list has tag 0 and
    // so gives no key.
    for (int row = 0; row < m_tag; ++row)
        result.push_back(keyAt(row));
    return result;
}

void PickRows::clear(const std::array<int, 4>& widths) {
    // One blank row is left and the tag says that it isn't a record, the same state that removeRow
    // reaches when the last record goes.
    m_rows.assign(1, {});
    m_widths = widths;
    m_tag = 0;
}

void PickRows::removeRow(int row) {
    if (row < 0 || row >= m_tag)
        return;
    // The last record's row is blanked, not erased, to keep the one-row minimum; the tag of 0
    // tells the empty list apart from a list of one.
    if (m_tag == 1) {
        m_rows.assign(1, {});
        m_tag = 0;
        return;
    }
    m_rows.erase(m_rows.begin() + row);
    --m_tag;
}

// ---------------------------------------------------------------- TripCrew

namespace {

// These indexes give the master tables the order in which the clerk browses and types ahead. Key
// lookups switch away from them for a moment and must switch back.
const QString LastNameIdx = QStringLiteral("LastNameIdx");
const QString TrailerIDIdx = QStringLiteral("TrailerIDIdx");

bool listHolds(const PickRows& rows, std::int32_t key) {
    const std::vector<std::int32_t> keys = rows.keys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Stored lines of `table` for the trip that name the driver.
std::int64_t linesOfDriver(db::Query& adhoc, const data::tables::TableName& table, std::int32_t tripKey,
                           std::int32_t driverKey) {
    // The module's shared query is used, so the count is copied out before it is closed. A count
    // without grouping returns exactly one row, which is why the field is read without testing for
    // an empty result.
    adhoc.setSql(QStringLiteral("select count(*) from \"%1\" where TripKey = :trip and DriverKey = :driver")
                     .arg(table.aliased()));
    adhoc.setParam(QStringLiteral("trip"), Value(tripKey));
    adhoc.setParam(QStringLiteral("driver"), Value(driverKey));
    adhoc.open();
    const std::int64_t count = adhoc.field(0).asInt();
    adhoc.close();
    return count;
}

}  // namespace

TripCrew::TripCrew(data::TzynDataModule& module, TripEntryState& state) : m_module(module), m_state(state) {
    m_drivers.clear(NewTripDriverWidths);
    m_trailers.clear(NewTripTrailerWidths);
}

std::vector<std::int32_t> TripCrew::LoadedList::keys() const {
    std::vector<std::int32_t> result;
    if (rows)
        for (const db::LoadedRow& row : rows->rows())
            result.push_back(static_cast<std::int32_t>(row.values.at(0).toInt()));
    return result;
}

void TripCrew::loadStored(LoadedList& list, db::Table& detail, const QString& keyField, std::int32_t tripKey) {
    // The old copy is dropped first, so a new trip (key 0) or a closed table leaves a null pointer
    // and never another trip's rows. Null means there is no base to compare with, and changedLists
    // and mergeStored then pass the list over.
    list.rows.reset();
    list.tripKey = tripKey;
    if (tripKey > 0 && detail.active())
        list.rows = std::make_unique<db::LoadedRows>(detail.database(), detail.tableName(),
                                                     QStringLiteral("TripKey = ?"), db::Values{Value(tripKey)},
                                                     QStringList{keyField});
}

void TripCrew::load(std::int32_t tripKey) {
    // The base first: another program's save between the two reads then
    // shows on the screen and reads as its change, never as the clerk's own.
    loadStored(m_storedDrivers, m_module.TripDriverTable, QStringLiteral("DriverKey"), tripKey);
    loadStored(m_storedTrailers, m_module.TripTrailerTable, QStringLiteral("TrailerKey"), tripKey);
    m_module.AddDriversToGrid(tripKey, m_drivers);
    m_module.AddTrailersToGrid(tripKey, m_trailers);
    // The flags go down after both grids are filled, so a freshly loaded trip counts as unedited.
    m_state.DriversChanged = false;
    m_state.TrailersChanged = false;
}

void TripCrew::clearForNewTrip() {
    m_trailers.clear(NewTripTrailerWidths);
    m_drivers.clear(NewTripDriverWidths);
    // The bases go with the rows; otherwise the new trip's lists could be measured against the
    // trip shown before.
    m_storedDrivers = {};
    m_storedTrailers = {};
}

namespace {

// A master row's columns for the clerk: "LOPEZ, ANNA" (drivers), "T-7" (trailers).
data::RowName masterName(db::Table& master, const QString& keyField, const QStringList& columns) {
    // The returned function keeps a reference to the master table, so it may only be called while
    // the data module lives. The field name and the columns are copied in, since the caller's are
    // temporaries.
    return [&master, keyField, columns](const db::LoadedRows&, const db::LoadedRow& row) {
        // A separate query is used instead of a search in the master table, whose current row is
        // the clerk's place in the pick list.
        db::Query names(QStringLiteral("crewNames"), master.databaseName());
        names.setSql(QStringLiteral("select %1 from \"%2\" where %3 = :key")
                         .arg(columns.join(QStringLiteral(", ")), master.tableName(), keyField));
        names.setParam(QStringLiteral("key"), row.values.at(0));
        names.open();
        QStringList parts;
        // Empty columns are skipped, so a driver without a first name reads "LOPEZ" with no
        // trailing comma. If the record is gone or has no names, the key itself stands in.
        if (!names.isEmpty())
            for (int i = 0; i < names.fieldCount(); ++i)
                if (!names.field(i).asString().isEmpty())
                    parts << names.field(i).asString();
        names.close();
        return parts.isEmpty() ? row.values.at(0).toString() : parts.join(QStringLiteral(", "));
    };
}


// "Driver NEWMAN, TOM" for each row of `rows` whose record `master` no longer holds.
QStringList deletedRecords(db::Database& db, const PickRows& rows, const data::tables::TableName& master,
                           const QString& keyField, const QString& kind, int nameColumns) {
    QStringList records;
    for (int row = 0; row < rows.tag(); ++row) {
        if (data::recordStored(db, master, keyField, Value(rows.keyAt(row))))
            continue;
        // The name has to come from the grid's cells, because the master record that held it no
        // longer exists.
        QStringList name;
        for (int column = 0; column < nameColumns; ++column)
            if (!rows.cell(column, row).isEmpty())
                name << rows.cell(column, row);
        records << kind + QLatin1Char(' ') + name.join(QStringLiteral(", "));
    }
    return records;
}

const QString DriverKeyField = QStringLiteral("DriverKey");
const QString TrailerKeyField = QStringLiteral("TrailerKey");

}  // namespace

std::optional<data::BaseRows> TripCrew::changedLists(std::int32_t tripKey) {
    std::optional<data::BaseRows> base;
    const auto add = [&](bool changed, const LoadedList& list, data::RowName name) {
        // A list takes part only if the clerk changed it and a copy loaded for this same trip
        // exists. A new trip has no such copy, so with both lists left out the result is empty and
        // there is nothing to compare.
        if (!changed || !list.rows || list.tripKey != tripKey)
            return;
        // The first list that qualifies creates the base and a second one joins it, so both can be
        // checked together. If only the trailers changed, they create it.
        if (base)
            base->also(list.rows.get(), std::move(name), data::BaseRows::Writes::Anew);
        else
            base.emplace(*list.rows, std::move(name), data::BaseRows::Writes::Anew);
    };
    add(m_state.DriversChanged, m_storedDrivers,
        masterName(m_module.DriverTable, DriverKeyField, {QStringLiteral("LastName"), QStringLiteral("FirstName")}));
    add(m_state.TrailersChanged, m_storedTrailers,
        masterName(m_module.TrailerTable, TrailerKeyField, {QStringLiteral("TrailerID")}));
    return base;
}

void TripCrew::checkChanged() {
    QStringList deleted;
    db::Database& db = m_module.TripTable.database();
    // An unchanged list isn't looked at, so a deleted driver doesn't hold up a save that only
    // touches the trailers.
    if (m_state.DriversChanged)
        deleted << deletedRecords(db, m_drivers, data::tables::Driver, DriverKeyField, QStringLiteral("Driver"), 2);
    if (m_state.TrailersChanged)
        deleted << deletedRecords(db, m_trailers, data::tables::Trailer, TrailerKeyField, QStringLiteral("Trailer"), 1);
    // Both lists are gathered before refusing, so one message names every deleted record. Drivers
    // are added first, so the front entry says "Driver" whenever one is among them and that table
    // is the one reported. The text promises that the rows are already gone from the lists, which
    // is the work of dropDeleted.
    if (!deleted.isEmpty())
        data::refuseDeletedRecords(
            deleted.front().startsWith(QStringLiteral("Driver")) ? data::tables::Driver : data::tables::Trailer, deleted,
            QStringLiteral("trip"),
            QStringLiteral("The trip's lists no longer show what was deleted: press Save again to save the trip "
                           "without it."));
}

void TripCrew::writeChanged(std::int32_t tripKey) {
    // An unchanged list isn't written, so whatever another program stored in it meanwhile stays in
    // place.
    if (m_state.DriversChanged)
        m_module.SaveDriverList(tripKey, m_drivers);
    if (m_state.TrailersChanged)
        m_module.SaveTrailerList(tripKey, m_trailers);
}

void TripCrew::dropDeleted() {
    db::Database& db = m_module.TripTable.database();
    const auto drop = [&db](PickRows& rows, const data::tables::TableName& master, const QString& keyField) {
        // The rows are walked from the bottom because removeRow shifts the later ones up. Going
        // down, with rows 0 and 1 both deleted, removing row 0 would put the other in its place
        // and the loop would step past it.
        for (int row = rows.tag() - 1; row >= 0; --row)
            if (!data::recordStored(db, master, keyField, Value(rows.keyAt(row))))
                rows.removeRow(row);
    };
    drop(m_drivers, data::tables::Driver, DriverKeyField);
    drop(m_trailers, data::tables::Trailer, TrailerKeyField);
}

namespace {

// The names of the listed rows as `master` stores them now; a row whose
// record is gone keeps its names, for the save's refusal to tell.
void takeStoredNames(PickRows& rows, db::Table& master, const QStringList& columns) {
    if (!master.active() || rows.tag() == 0 || master.isEmpty())
        return;
    const db::Dataset::ControlsDisabled quiet(master);
    // The place and the index are both noted before the lookups, and the index is restored before
    // the bookmark, so the clerk's pick list comes back in its order and on its row.
    const db::Bookmark kept = master.bookmark();
    const QString index = master.indexName();
    // The empty index name selects the table's own key order, which findKey needs to look up a
    // record key; under a name index it would compare the key with names.
    master.setIndexName(QString());
    for (int row = 0; row < rows.tag(); ++row)
        if (master.findKey({Value(rows.keyAt(row))}))
            for (int column = 0; column < 3; ++column)
                rows.setCell(column, row, master.field(columns[column]).asString());
    master.setIndexName(index);
    if (master.bookmarkValid(kept))
        master.gotoBookmark(kept);
}

}  // namespace

void TripCrew::showStoredNames() {
    // The three columns fill cells 0 to 2 in this order, the same order that addDriver and
    // mergeStored use. A list with fewer than three names would be read past its end.
    takeStoredNames(m_drivers, m_module.DriverTable,
                    {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName")});
    takeStoredNames(m_trailers, m_module.TrailerTable,
                    {QStringLiteral("TrailerID"), QStringLiteral("Make"), QStringLiteral("Model")});
}

void TripCrew::saved(std::int32_t tripKey) {
    // Lists loaded for this trip took in the rows just written (they are this
    // program's own); a new trip's lists start from them now.
    if (!m_storedDrivers.rows || m_storedDrivers.tripKey != tripKey)
        loadStored(m_storedDrivers, m_module.TripDriverTable, QStringLiteral("DriverKey"), tripKey);
    if (!m_storedTrailers.rows || m_storedTrailers.tripKey != tripKey)
        loadStored(m_storedTrailers, m_module.TripTrailerTable, QStringLiteral("TrailerKey"), tripKey);
}

void TripCrew::mergeStored(PickRows& rows, LoadedList& list, db::Table& master, const QStringList& columns,
                           const QString& orderIndex, bool& changedFlag, std::int32_t tripKey) {
    if (!changedFlag || !list.rows)
        return;
    // Both key lists must be taken now: the reload below replaces the loaded rows, and the clear
    // after it empties the grid.
    const std::vector<std::int32_t> loaded = list.keys();
    const std::vector<std::int32_t> typed = rows.keys();
    const auto holds = [](const std::vector<std::int32_t>& keys, std::int32_t key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    // From here the stored rows are also the new base, so the next save is compared with what this
    // merge has taken in.
    list.rows->reload();
    const std::vector<std::int32_t> stored = list.keys();
    const std::array<int, 4> widths{rows.columnWidth(0), rows.columnWidth(1), rows.columnWidth(2),
                                    rows.columnWidth(3)};
    rows.clear(widths);
    // A record stays if the clerk still lists it, or if another program added it since the load.
    // With 1 and 2 loaded, 1 and 3 in the grid and 1, 2 and 4 stored, this loop keeps 1 and 4 and
    // drops 2, which the clerk removed.
    for (std::int32_t key : stored)
        if (holds(typed, key) || !holds(loaded, key))  // not removed by the clerk
            appendRow(rows, master, columns, orderIndex, key);
    // In the same example 3 is added at the end, giving 1, 4, 3. A key that was loaded and is
    // still in the grid but no longer stored was removed by the other program and isn't brought
    // back.
    for (std::int32_t key : typed)
        if (!holds(loaded, key) && !holds(stored, key))  // added by the clerk
            appendRow(rows, master, columns, orderIndex, key);
    list.tripKey = tripKey;
    changedFlag = true;
}

void TripCrew::takeInStored(std::int32_t tripKey) {
    mergeStored(m_drivers, m_storedDrivers, m_module.DriverTable,
                {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName")}, LastNameIdx,
                m_state.DriversChanged, tripKey);
    mergeStored(m_trailers, m_storedTrailers, m_module.TrailerTable,
                {QStringLiteral("TrailerID"), QStringLiteral("Make"), QStringLiteral("Model")}, TrailerIDIdx,
                m_state.TrailersChanged, tripKey);
}

void TripCrew::changed(bool& flag) {
    // The flag is raised before the listener is told, so a listener that reads it sees the list as
    // changed.
    flag = true;
    if (onListChanged)
        onListChanged();
}

void TripCrew::appendRow(PickRows& rows, db::Table& master, const QStringList& columns, const QString& orderIndex,
                         std::int32_t key) {
    const int row = rows.tag();
    // The tag and the row count grow together, which turns the blank row of an empty list into the
    // first record and otherwise adds a row at the end.
    rows.setTag(row + 1);
    rows.setRowCount(row + 1);
    const bool hadRow = !master.isEmpty();
    const db::Bookmark kept = hadRow ? master.bookmark() : 0;
    // As in takeStoredNames, the key lookup needs the table's own key order. Here the table is
    // left in orderIndex afterwards, the order the type-ahead search expects, whatever it was in
    // before.
    master.setIndexName(QString());
    const bool found = master.findKey({Value(key)});
    // A key without a master record still gets its row, with blank names, so the assignment isn't
    // lost silently and a later check can report it.
    for (int column = 0; column < 3; ++column)
        rows.setCell(column, row, found ? master.field(columns[column]).asString() : QString());
    rows.setCell(3, row, QString::number(key));
    master.setIndexName(orderIndex);
    if (hadRow && master.bookmarkValid(kept))
        master.gotoBookmark(kept);
}

bool TripCrew::addDriver() {
    db::Table& drivers = m_module.DriverTable;
    if (!drivers.active() || drivers.isEmpty())
        return false;
    // The driver added is the one the master table stands on, which is where the type-ahead search
    // or the clerk has moved it.
    const auto key = static_cast<std::int32_t>(drivers.field(QStringLiteral("DriverKey")).asInt());
    if (listHolds(m_drivers, key)) {
        ui::showError(QStringLiteral("That driver has already been added to this trip.  You must select a different driver."));
        return false;
    }
    appendRow(m_drivers, drivers,
              {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName")}, LastNameIdx,
              key);
    changed(m_state.DriversChanged);
    return true;
}

bool TripCrew::addTrailer() {
    // The limit is tested first, so a full list is reported even when the current trailer is
    // already in it.
    if (m_trailers.tag() >= MaxTrailers) {
        ui::showError(QStringLiteral("You can't add another trailer to this trip. The limit is three trailers."));
        return false;
    }
    db::Table& trailers = m_module.TrailerTable;
    if (!trailers.active() || trailers.isEmpty())
        return false;
    const auto key = static_cast<std::int32_t>(trailers.field(QStringLiteral("TrailerKey")).asInt());
    if (listHolds(m_trailers, key)) {
        ui::showError(QStringLiteral("That trailer has already been added to this trip.  You must select a different trailer."));
        return false;
    }
    appendRow(m_trailers, trailers,
              {QStringLiteral("TrailerID"), QStringLiteral("Make"), QStringLiteral("Model")}, TrailerIDIdx, key);
    changed(m_state.TrailersChanged);
    return true;
}

bool TripCrew::removeDriver(int row, std::int32_t tripKey) {
    if (m_drivers.tag() == 0) {
        ui::showError(QStringLiteral("There are no drivers assigned to this trip to remove"));
        return false;
    }
    // An index outside the used rows is ignored without a message; this includes the spare blank
    // row.
    if (row < 0 || row >= m_drivers.tag())
        return false;
    if (ui::showWarning(QStringLiteral("Delete the current driver assignment - Are you sure?"), ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return false;
    const std::int32_t driverKey = m_drivers.keyAt(row);
    // The driver's stored fuel and expense lines for this trip refer to the same key, and taking
    // the driver off would leave them naming someone who isn't on the trip. The check runs after
    // the clerk has confirmed, and the second count is skipped if the first finds a line.
    if (linesOfDriver(m_module.adhoc, data::tables::TripFuel, tripKey, driverKey) > 0 ||
        linesOfDriver(m_module.adhoc, data::tables::TripExpense, tripKey, driverKey) > 0) {
        ui::showError(QStringLiteral(
            "That driver is associated with fuel or other road expense entries for this trip.  You cannot remove "
            "this driver until you assign a different driver to those expense entries"));
        return false;
    }
    // Only the grid changes here; the stored assignment stays until writeChanged runs.
    m_drivers.removeRow(row);
    changed(m_state.DriversChanged);
    return true;
}

bool TripCrew::removeTrailer(int row) {
    if (m_trailers.tag() == 0) {
        ui::showError(QStringLiteral("There are no trailers assigned to this trip to remove"));
        return false;
    }
    if (row < 0 || row >= m_trailers.tag())
        return false;
    if (ui::showWarning(QStringLiteral("Delete the current trailer assignment - Are you sure?"), ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return false;
    // Unlike a driver, a trailer is taken off without a search for lines that refer to it.
    m_trailers.removeRow(row);
    changed(m_state.TrailersChanged);
    return true;
}

const QString& TripCrew::searchText(List list) const {
    return list == List::Drivers ? m_state.DriverSearchText : m_state.TrailerSearchText;
}

QString TripCrew::searchLabel(List list) const {
    const QString& text = searchText(list);
    return text.isEmpty() ? QString() : QStringLiteral("Searching for: ") + text;
}

void TripCrew::typeAhead(List list, QChar typed) {
    QString& text = list == List::Drivers ? m_state.DriverSearchText : m_state.TrailerSearchText;
    // The search text is built in capitals, one character at a time: typing "l" and then "o" looks
    // for "L" and then "LO".
    text += typed.toUpper();
    search(list);
}

void TripCrew::backspace(List list) {
    QString& text = list == List::Drivers ? m_state.DriverSearchText : m_state.TrailerSearchText;
    // On an empty text there is nothing to chop, but the search still runs and puts the table on
    // its first row.
    if (!text.isEmpty())
        text.chop(1);
    search(list);
}

void TripCrew::resetSearch(List list) {
    (list == List::Drivers ? m_state.DriverSearchText : m_state.TrailerSearchText).clear();
}

void TripCrew::search(List list) {
    db::Table& table = list == List::Drivers ? m_module.DriverTable : m_module.TrailerTable;
    if (!table.active())
        return;
    const QString& index = list == List::Drivers ? LastNameIdx : TrailerIDIdx;
    // The nearest match is sought in the active index, so that must be the one on names or trailer
    // IDs. Comparing first, without regard to case, avoids switching to an index already in use.
    if (table.indexName().compare(index, Qt::CaseInsensitive) != 0)
        table.setIndexName(index);
    const QString& text = searchText(list);
    // An empty text goes to the top of the list; any other goes to the nearest entry, so a partial
    // name is enough and no exact match is required.
    if (text.isEmpty())
        table.first();
    else
        table.findNearest({Value(text)});
}

}  // namespace ledgrix::entry
