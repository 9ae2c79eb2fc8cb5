/*
 * Holds the steps that the master data dialogs share, on one table that the editor refers to but
 * does not own. show opens the table and switches its index, prepare readies the editor, and
 * closing settles the open row and puts the index back. In between, add, save and search store a
 * pending row through postRow and stop if it is refused. A snapshot of each new row tells an
 * untouched one from a real entry. IdentifiedEditor adds a list of active identifiers, used to
 * refuse duplicates, and blocks deleting records that trips name.
 */
#include "entry/master/master_editor.h"

#include "data/data_module.h"
#include "data/stored_references.h"
#include "platform/db/database.h"
#include "platform/db/dataset_editing.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

namespace ledgrix::entry {

QString alreadyAddingMessage() {
    return QStringLiteral(
        "You are already adding (or editing) a record.  Save the record you are adding (editing) first.");
}

QString deleteConfirmMessage() { return QStringLiteral("Delete the current record - Are you sure?"); }

QString joinTripIds(const QStringList& ids) {
    QString joined;
    for (int i = 0; i < ids.size(); ++i) {
        // Nine IDs go on a line. With ten, the separator before index 9 is a comma and a line
        // break, so the tenth starts the second line.
        if (i > 0)
            joined += (i % 9 == 0) ? QStringLiteral(",\r\n") : QStringLiteral(",");
        joined += ids.at(i);
    }
    return joined;
}

// findKey lands on a row with the key and the walk stops at the first other key, so the detail
// table's current index must keep equal keys together. Both tables' cursors move. A trip named by
// two detail rows is listed twice, and a null key or a closed table gives an empty list.
QStringList collectTripIds(db::Table& detail, const QString& keyField, const db::Value& key, db::Table& trips) {
    QStringList ids;
    if (key.isNull() || !detail.active() || !trips.active() || !detail.findKey({key}))
        return ids;
    const std::int64_t wanted = key.toInt();
    for (; !detail.eof(); detail.next()) {
        const db::Field k = detail.field(keyField);
        if (k.isNull() || k.asInt() != wanted)
            break;
        if (trips.findKey({detail.field(QStringLiteral("TripKey")).value()}))
            ids.append(trips.field(QStringLiteral("TripID")).asString());
    }
    return ids;
}

// ---- ActiveIdList

bool ActiveIdList::read(db::Dataset& rows, const std::function<QString(db::Dataset&)>& keyOf) {
    // The old entries go first, so a second read does not add to them. True means the list reached
    // Capacity, also when the last row was the one that filled it.
    m_entries.clear();
    for (rows.first(); !rows.eof(); rows.next()) {
        m_entries.append(keyOf(rows));
        if (m_entries.size() == Capacity)
            return true;
    }
    return false;
}

// Gives a count and not a yes or no, because save shows its message once for each match.
int ActiveIdList::countEqual(const QString& key, bool caseless) const {
    const Qt::CaseSensitivity cs = caseless ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int n = 0;
    for (const QString& entry : m_entries)
        if (entry.compare(key, cs) == 0)
            ++n;
    return n;
}

// Changes the first match and leaves later ones alone. False means nothing matched and the list is
// unchanged.
bool ActiveIdList::replace(const QString& previous, const QString& now, bool caseless) {
    const Qt::CaseSensitivity cs = caseless ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (QString& entry : m_entries) {
        if (entry.compare(previous, cs) == 0) {
            entry = now;
            return true;
        }
    }
    return false;
}

// ---- MasterEditor

MasterEditor::MasterEditor(db::Table& table, const data::GlobalPreferences* preferences)
    : m_table(table), m_preferences(preferences), m_rowWatch(&table) {
    // The snapshot belongs to one insert. Once the table leaves that state it is dropped, so it
    // cannot be compared with another row.
    m_rowWatch.onStateChange = [this](db::DataSource&) {
        if (!inserting())
            m_newRowValues.clear();
    };
    // An update of a new row that nobody has changed is turned into a cancel, and the Abort stops
    // the update that was under way. This keeps rows of bare defaults out of the table.
    m_rowWatch.onUpdateRecord = [this](db::DataSource&) {
        if (!newRowUntouched())
            return;
        m_table.cancel();
        throw db::Abort();
    };
}

// Both handlers capture this, so they are removed before the members go.
MasterEditor::~MasterEditor() {
    m_rowWatch.onStateChange = nullptr;
    m_rowWatch.onUpdateRecord = nullptr;
}

bool MasterEditor::editing() const { return db::isEditing(m_table); }

bool MasterEditor::inserting() const { return m_table.state() == db::Dataset::State::Insert; }

// The modified flag alone is not enough, since setting defaults in a new row may raise it. The
// snapshot test leaves such a row out.
bool MasterEditor::holdsChange() const { return editing() && m_table.modified() && !newRowUntouched(); }

// Compares values, not keystrokes: a box changed and then put back counts as untouched again. The
// size test also keeps the index inside the snapshot.
bool MasterEditor::newRowUntouched() const {
    if (!inserting() || m_newRowValues.empty() || static_cast<int>(m_newRowValues.size()) != m_table.fieldCount())
        return false;
    for (int i = 0; i < m_table.fieldCount(); ++i)
        if (!(m_table.field(i).value() == m_newRowValues[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

// Without a current row the result is empty. A first row being inserted into an empty table can
// still be read, which is why editing() is asked before isEmpty().
QString MasterEditor::text(const QString& field) const {
    if (!m_table.active() || (!editing() && m_table.isEmpty()))
        return QString();
    return m_table.field(field).asString();
}

void MasterEditor::focus() {
    if (focusKeyBox)
        focusKeyBox();
}

void MasterEditor::show() {
    if (!m_table.active())
        m_table.open();
    // The caller's index is remembered before it is replaced, for closing to restore. prepare runs
    // last, with the table open and the new index in place.
    m_previousIndex = m_table.indexName();
    m_table.setIndexName(indexWhileOpen());
    m_shown = true;
    prepare();
}

void MasterEditor::closing() {
    if (!m_shown || !m_table.active())
        return;
    // Cleared at once, so a second call does nothing until the next show.
    m_shown = false;
    if (holdsChange() && !postRow())
        m_table.cancel();  // refused (its message shown): the dialog is going anyway
    // Catches a row in an edit state that holds no change, such as an untouched new one. The index
    // is put back after the row has been settled.
    if (editing())
        m_table.cancel();
    m_table.setIndexName(m_previousIndex);
}

// The snapshot is taken after the defaults are set, so they do not count as the user's entry. If
// the table is not inserting after the append, the snapshot stays empty and no row counts as
// untouched.
void MasterEditor::startNewRow() {
    m_table.append();
    setNewRowDefaults();
    m_newRowValues.clear();
    if (inserting())
        for (int i = 0; i < m_table.fieldCount(); ++i)
            m_newRowValues.push_back(m_table.field(i).value());
}

// A second add is refused while a new row is open, even an untouched one. A changed existing row
// is stored first, and a refusal leaves the user on it.
bool MasterEditor::add() {
    if (inserting()) {
        ui::showError(alreadyAddingMessage());
        focus();
        return false;
    }
    if (holdsChange() && !postRow()) {
        focus();
        return false;
    }
    startNewRow();
    focus();
    return true;
}

void MasterEditor::edit() {
    m_save.edit(m_table);  // a record another program deleted leaves the editor
    focus();
}

// True means the row was stored and has left its edit state. A DbError is shown here, so callers
// need not report it again and just stop.
bool MasterEditor::postRow() {
    try {
        if (!m_save.post(m_table))
            return false;
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
    return !editing();  // a rule that refused the post left the row in its state
}

void MasterEditor::confirmAndDelete(const std::function<QString()>& usedNow) {
    // A new row in an otherwise empty table counts as something to delete, so editing() is checked
    // too.
    if (!editing() && m_table.isEmpty())
        return;  // nothing to delete
    if (ui::showWarning(deleteConfirmMessage(), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    try {
        // The "is it used" check and the delete are one write, so a trip saved
        // meanwhile is seen; a conflict is told once the write rolled back.
        m_save.remove(m_table, usedNow);
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
}

// There is nothing to settle here. An override returns false to keep its dialog open, as
// ItemCodeEditor does when a value is missing.
bool MasterEditor::close() { return true; }

// Asks when there is a real change to lose; an untouched new row is dropped without a question.
void MasterEditor::cancelEntry() {
    if (!editing())
        return;
    if (holdsChange() && ui::confirm(QStringLiteral("Cancel entry"), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    m_table.cancel();
}

void MasterEditor::search(const QString& text) {
    if (!m_table.active())
        return;
    // The move saves a change on the way as Save does, told in the form's words.
    if (holdsChange() && !postRow())
        return;
    try {
        m_table.findNearest({db::Value(text)});
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
}

// ---- IdentifiedEditor

IdentifiedEditor::IdentifiedEditor(db::Table& table, const data::GlobalPreferences* preferences, Identity identity)
    : MasterEditor(table, preferences), m_identity(std::move(identity)) {}

// Parts "ab" and "c" give "ab,c", or "AB,C" when capitals is set. The current row and the list of
// active identifiers both pass through here, so their forms match when compared.
QString IdentifiedEditor::joined(const std::function<QString(int)>& part) const {
    QStringList parts;
    for (int i = 0; i < m_identity.fields.size(); ++i)
        parts.append(part(i));
    const QString id = parts.join(u',');
    return m_identity.capitals ? id.toUpper() : id;
}

QString IdentifiedEditor::currentId() const {
    return joined([this](int i) { return text(m_identity.fields.at(i)); });
}

// A null value stands for no current row; the delete checks then find no trips for it.
db::Value IdentifiedEditor::currentKey(const QString& field) const {
    return (!editing() && table().isEmpty()) ? db::Value() : table().field(field).value();
}

void IdentifiedEditor::watchState() {
    // show may run prepare many times, but the watch is attached once. It also records the
    // identifier for edits that start without a call to edit().
    if (m_watch.dataset())
        return;
    m_watch.setDataset(&table());
    m_watch.onStateChange = [this](db::DataSource&) {
        if (table().state() == db::Dataset::State::Edit)
            m_original = currentId();  // the buffer still holds the row as stored
    };
}

void IdentifiedEditor::deleteUnlessOnTrips(db::Table& detail, const data::tables::TableName& rows,
                                           const QString& keyField, const QString& refusal) {
    // A first look through the open tables, which can refuse before the user is asked to confirm.
    // deleteUnlessUsed looks again in the database at the delete itself.
    const db::Value key = currentKey(keyField);
    const QStringList trips = collectTripIds(detail, keyField, key, data::zynDataModule().TripTable);
    deleteUnlessUsed(!trips.isEmpty(), trips, key, rows, keyField, refusal);
}

void IdentifiedEditor::deleteUnlessUsed(bool used, const QStringList& listed, const db::Value& key,
                                        const data::tables::TableName& rows, const QString& rowsField,
                                        const QString& refusal) {
    // Trips already found end the matter with the refusal and their IDs. Otherwise the lambda
    // looks once more and returns an empty text if the record is free. It captures by reference,
    // so it must not be kept beyond this call.
    if (used)
        ui::showError(refusal + joinTripIds(listed));
    else
        confirmAndDelete([&] {
            const QStringList now =
                key.isNull() ? QStringList() : data::tripIdsNaming(table().database(), rows, rowsField, key);
            return now.isEmpty() ? QString() : refusal + joinTripIds(now);
        });
    if (autoInsert() && !holdsChange()) {
        startNewRow();
        focus();
    }
}

void IdentifiedEditor::prepare() {
    watchState();
    db::Query& adhoc = data::zynDataModule().adhoc;
    // The shared query may have been left open. It is closed here and again after reading, before
    // a message can appear.
    if (adhoc.active())
        adhoc.close();
    // The columns are selected in the order of m_identity.fields, so column i is part i of the
    // identifier. At least one field is needed, as first() supplies the sort order.
    adhoc.setSql(QStringLiteral("select %1 from \"%2\" where ActiveFlag = :active order by %3")
                     .arg(m_identity.fields.join(QStringLiteral(", ")), m_identity.rows.aliased(),
                          m_identity.fields.first()));
    adhoc.setParam(QStringLiteral("active"), db::Value(QStringLiteral("Y")));
    adhoc.open();
    const bool full = m_ids.read(adhoc, [this](db::Dataset& row) {
        return joined([&row](int i) { return row.field(i).asString(); });
    });
    adhoc.close();
    if (full)
        ui::showInformation(m_identity.listFull);
    if (autoInsert())
        startOnShow();
}

void IdentifiedEditor::startOnShow() {
    startNewRow();
    focus();
}

void IdentifiedEditor::edit() {
    // Taken before the row can be changed, as the mark that save compares with to detect a rename.
    m_original = currentId();
    MasterEditor::edit();
}

bool IdentifiedEditor::save() {
    if (!holdsChange())
        return true;
    const QString id = currentId();
    const bool isNew = inserting();
    // A change of case alone is not a rename: "ab1" to "AB1" skips the duplicate check, which
    // would otherwise find the row's own entry.
    const bool renamed = !isNew && id.compare(m_original, Qt::CaseInsensitive) != 0;
    if (isNew || renamed) {
        const int equal = m_ids.countEqual(id, true);
        for (int i = 0; i < equal; ++i) {
            ui::showError(m_identity.duplicate);
            if (isNew || focusOnDuplicateWhenEditing())
                focus();
        }
        // One match is enough to refuse the save. The row stays open with its identifier fields
        // cleared, so another can be typed.
        if (equal > 0) {
            for (const QString& field : m_identity.fields)
                table().field(field).clear();  // the identifier boxes emptied
            return false;
        }
    }
    // Copied before the post because the state watch can rewrite m_original, and replace needs the
    // old identifier to find its entry.
    const QString previous = m_original;
    if (!postRow())
        return false;
    // The list changes only once the row is stored, so a refused post leaves
    // it as the table is.
    if (isNew)
        m_ids.append(id);
    else if (renamed)
        m_ids.replace(previous, id, true);
    // The stored identifier becomes the new original, so saving the same row again is not mistaken
    // for a rename.
    m_original = id;
    if (autoInsert()) {
        startNewRow();
        focus();
    }
    return true;
}

}  // namespace ledgrix::entry
