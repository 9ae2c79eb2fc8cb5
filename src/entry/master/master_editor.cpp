#include "entry/master/master_editor.h"

#include "data/data_module.h"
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
        if (i > 0)
            joined += (i % 9 == 0) ? QStringLiteral(",\r\n") : QStringLiteral(",");
        joined += ids.at(i);
    }
    return joined;
}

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
    m_entries.clear();
    for (rows.first(); !rows.eof(); rows.next()) {
        m_entries.append(keyOf(rows));
        if (m_entries.size() == Capacity)
            return true;
    }
    return false;
}

int ActiveIdList::countEqual(const QString& key, bool caseless) const {
    const Qt::CaseSensitivity cs = caseless ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int n = 0;
    for (const QString& entry : m_entries)
        if (entry.compare(key, cs) == 0)
            ++n;
    return n;
}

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
    m_rowWatch.onStateChange = [this](db::DataSource&) {
        if (!inserting())
            m_newRowValues.clear();
    };
    m_rowWatch.onUpdateRecord = [this](db::DataSource&) {
        if (!newRowUntouched())
            return;
        m_table.cancel();
        throw db::Abort();
    };
}

MasterEditor::~MasterEditor() {
    m_rowWatch.onStateChange = nullptr;
    m_rowWatch.onUpdateRecord = nullptr;
}

bool MasterEditor::editing() const {
    const db::Dataset::State s = m_table.state();
    return s == db::Dataset::State::Edit || s == db::Dataset::State::Insert;
}

bool MasterEditor::inserting() const { return m_table.state() == db::Dataset::State::Insert; }

bool MasterEditor::holdsChange() const { return editing() && m_table.modified() && !newRowUntouched(); }

bool MasterEditor::newRowUntouched() const {
    if (!inserting() || m_newRowValues.empty() || static_cast<int>(m_newRowValues.size()) != m_table.fieldCount())
        return false;
    for (int i = 0; i < m_table.fieldCount(); ++i)
        if (!(m_table.field(i).value() == m_newRowValues[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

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
    m_previousIndex = m_table.indexName();
    m_table.setIndexName(indexWhileOpen());
    m_shown = true;
    prepare();
}

void MasterEditor::closing() {
    if (!m_shown || !m_table.active())
        return;
    m_shown = false;
    if (holdsChange() && !postRow())
        m_table.cancel();  // refused (its message shown): the dialog is going anyway
    if (editing())
        m_table.cancel();
    m_table.setIndexName(m_previousIndex);
}

void MasterEditor::startNewRow() {
    m_table.append();
    setNewRowDefaults();
    m_newRowValues.clear();
    if (inserting())
        for (int i = 0; i < m_table.fieldCount(); ++i)
            m_newRowValues.push_back(m_table.field(i).value());
}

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
    if (!editing()) {
        try {
            m_table.edit();
        } catch (const db::DbError& e) {
            ui::showError(e.message());
        }
    }
    focus();
}

bool MasterEditor::postRow() {
    try {
        m_table.post();
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
    return !editing();  // a rule that refused the post left the row in its state
}

void MasterEditor::confirmAndDelete() {
    if (!editing() && m_table.isEmpty())
        return;  // nothing to delete
    if (ui::showWarning(deleteConfirmMessage(), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    try {
        m_table.deleteRecord();
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
}

bool MasterEditor::close() { return true; }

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
    try {
        m_table.findNearest({db::Value(text)});
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
}

// ---- IdentifiedEditor

void IdentifiedEditor::watchState() {
    if (m_watch.dataset())
        return;
    m_watch.setDataset(&table());
    m_watch.onStateChange = [this](db::DataSource&) {
        if (table().state() == db::Dataset::State::Edit)
            m_original = currentId();  // the buffer still holds the row as stored
    };
}

void IdentifiedEditor::deleteUnlessOnTrips(db::Table& detail, const QString& keyField, const QString& refusal) {
    const db::Value key = (!editing() && table().isEmpty()) ? db::Value() : table().field(keyField).value();
    const QStringList trips = collectTripIds(detail, keyField, key, data::zynDataModule().TripTable);
    if (!trips.isEmpty())
        ui::showError(refusal + joinTripIds(trips));
    else
        confirmAndDelete();
    if (autoInsert() && !holdsChange()) {
        startNewRow();
        focus();
    }
}

void IdentifiedEditor::prepare() {
    watchState();
    db::Query& adhoc = data::zynDataModule().adhoc;
    if (adhoc.active())
        adhoc.close();
    adhoc.setSql(listSql());
    adhoc.setParam(QStringLiteral("active"), db::Value(QStringLiteral("Y")));
    adhoc.open();
    const bool full = m_ids.read(adhoc, [this](db::Dataset& row) { return listKey(row); });
    adhoc.close();
    if (full)
        ui::showInformation(listFullMessage());
}

void IdentifiedEditor::edit() {
    m_original = currentId();
    MasterEditor::edit();
}

bool IdentifiedEditor::save() {
    if (!holdsChange())
        return true;
    const QString id = currentId();
    const bool isNew = inserting();
    const bool renamed = !isNew && id.compare(m_original, caseless() ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0;
    if (isNew || renamed) {
        const int equal = m_ids.countEqual(id, caseless());
        for (int i = 0; i < equal; ++i) {
            ui::showError(duplicateMessage());
            if (isNew || focusOnDuplicateWhenEditing())
                focus();
        }
        if (equal > 0) {
            clearId();
            return false;
        }
    }
    const QString previous = m_original;
    if (!postRow())
        return false;
    // The list changes only once the row is stored, so a refused post leaves
    // it as the table is.
    if (isNew)
        m_ids.append(id);
    else if (renamed)
        m_ids.replace(previous, id, caseless());
    m_original = id;
    if (autoInsert()) {
        startNewRow();
        focus();
    }
    return true;
}

}  // namespace ledgrix::entry
