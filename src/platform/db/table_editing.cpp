// A table cursor's edits: insert, edit, post, cancel, delete and empty, the
// record check they make under the write lock, and the statements that write
// (RowWriter).
#include "platform/db/table_int.h"

#include <optional>

namespace ledgrix::db {

using namespace detail;

// ---- the statements that write

void RowWriter::open(Database::Impl& db, const TableLayout& layout) {
    m_db = &db;
    m_layout = &layout;
    const std::string& q = layout.qualified;
    const std::vector<FieldDef>& fields = layout.def.fields;
    m_insert = "INSERT INTO " + q + " (" + layout.columnList + ") VALUES (";
    m_update = "UPDATE " + q + " SET ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        m_insert += i ? ",?" : "?";
        if (i) m_update += ",";
        m_update += quoteIdent(fields[i].name) + "=?";
    }
    m_insert += ")";
    m_update += " WHERE rowid = ?";
    m_delete = "DELETE FROM " + q + " WHERE rowid = ?";
}

void RowWriter::numberNewRow(Values& buffer) const {
    if (!m_layout->hasAutoInc) return;
    const std::vector<FieldDef>& fields = m_layout->def.fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].type != FieldType::AutoInc || !buffer[i].isNull()) continue;
        CachedStmt s(*m_db, "SELECT coalesce(max(" + quoteIdent(fields[i].name) + "), 0) + 1 FROM " + m_layout->qualified);
        s.step();
        buffer[i] = Value(static_cast<std::int64_t>(sqlite3_column_int64(s, 0)));
    }
}

std::int64_t RowWriter::write(const Values& buffer, bool inserting, std::int64_t id, const RecordCheck& check) const {
    try {
        CachedStmt s(*m_db, inserting ? m_insert : m_update);
        const int next = bindAll(s, buffer);
        if (!inserting) sqlite3_bind_int64(s, next, id);
        s.step(m_layout->def.fileName);
        if (inserting) id = sqlite3_last_insert_rowid(m_db->db);
        else if (sqlite3_changes(m_db->db) == 0)
            check.refuseGoneRow(id);
    } catch (const KeyViolation& e) {
        const KeyViolation worded = check.usedValues(e, buffer);
        logRefusal(worded);
        throw worded;
    }
    return id;
}

void RowWriter::erase(std::int64_t id) const {
    CachedStmt s(*m_db, m_delete);
    sqlite3_bind_int64(s, 1, id);
    s.step(m_layout->def.fileName);
}

void RowWriter::eraseAll() const { m_db->exec("DELETE FROM " + m_layout->qualified); }

// ---- the cursor's edits

void TableImpl::insert() {
    requireActive();
    if (!checkBrowseMode() || !fire(self.beforeInsert) || state != State::Browse) return;
    beforeInsertRow = current;
    buffer.assign(fields.size(), Value());
    assigned.assign(fields.size(), false);
    modified = false;
    setState(State::Insert);
    bool ok = false;
    try {
        ok = fire(self.onNewRecord);
    } catch (...) {
        revertInsert();
        throw;
    }
    if (!ok) {
        revertInsert();
        return;
    }
    modified = false;
    notifyData(nullptr);
    fire(self.afterInsert);
}

void TableImpl::revertInsert() {
    if (state != State::Insert) return;
    buffer.clear();
    modified = false;
    setState(State::Browse);
}

void TableImpl::edit() {
    requireActive();
    if (state == State::Edit || state == State::Insert) return;
    sync();
    if (current == 0) {
        insert();  // editing an empty set starts a new row
        return;
    }
    if (!fire(self.beforeEdit) || state != State::Browse) return;
    sync();
    if (current == 0) {
        insert();
        return;
    }
    // The edit starts from the row as stored now, which another program
    // may have changed or deleted since it was read.
    Values stored;
    std::int64_t id = current;
    if (check.shared()) {
        if (!check.readStored(decodedRow(), current, id, stored)) {
            const std::int64_t gone = current;
            list.invalidate();
            reposition();
            afterScrollEvents();
            check.refuseGoneRow(gone);
        }
    } else {
        stored = decodedRow();
    }
    const bool changed = id != current || !check.fieldsChanged(decodedRow(), stored).empty();
    if (changed) showStored(stored, id);
    buffer = row;
    assigned.assign(fields.size(), false);
    check.begin(row, current);
    modified = false;
    setState(State::Edit);
    if (changed) notifyData(nullptr);
    fire(self.afterEdit);
}

void TableImpl::postRecord() {
    requireActive();
    if (state != State::Edit && state != State::Insert) return;
    if (!updateRecord() || (state != State::Edit && state != State::Insert)) return;
    if (!firePostRule(self.beforePost) || (state != State::Edit && state != State::Insert)) return;
    const bool inserting = state == State::Insert;
    const bool freshBefore = list.freshAt(version());
    // A write of the data set takes its write lock up front, as every write
    // does: a busy data set offers to wait again, and with a rollback journal
    // the commit waits the same way for other programs' reads. An insert
    // inside a transaction of the caller is part of that one; an edit checks
    // its row in a savepoint of it.
    std::optional<Transaction> write;
    if (!inserting ? check.shared() : check.writesAlone()) write.emplace(*database, Transaction::Mode::Immediate);
    if (inserting) writer.numberNewRow(buffer);
    check.refuseBlankKey(buffer);
    std::int64_t id = current;
    // Under the write lock: an edit is written only while storage still
    // holds what it began from.
    if (!inserting && check.shared()) id = checkedRow(check.original());
    // Nor while a record it names that the post writes is gone.
    if (check.shared()) check.refuseMissingReferences(inserting, buffer, assigned);
    id = writer.write(buffer, inserting, id, check);
    if (write) write->commit();
    bool orderSame = !inserting;
    if (orderSame) {
        const Values& before = decodedRow();
        for (const OrderColumn& c : order.index()->order)
            if (c.field >= 0 && !(before[static_cast<std::size_t>(c.field)] == buffer[static_cast<std::size_t>(c.field)]))
                orderSame = false;
    }
    check.end();
    dropPending();
    row = std::move(buffer);
    buffer.clear();
    current = id;
    modified = false;
    const bool keepList = freshBefore && orderSame && (!order.restricted() || qualifies(id));
    list.see(version());
    if (!keepList) list.invalidate();
    bof = eof = false;
    setState(State::Browse);
    notifyData(nullptr);
    fire(self.afterPost);
}

void TableImpl::cancelRecord() {
    requireActive();
    if (state != State::Edit && state != State::Insert) return;
    if (!fire(self.beforeCancel) || (state != State::Edit && state != State::Insert)) return;
    const bool wasInsert = state == State::Insert;
    if (wasInsert && (!fire(self.beforeScroll) || state != State::Insert)) return;
    buffer.clear();
    check.end();
    modified = false;
    state = State::Browse;
    refreshVersion();
    if (wasInsert) {
        current = beforeInsertRow;
        if (current == 0 || !fetchQualified(current)) {
            if (current) reposition();
            else firstRow();
        }
    }
    state = wasInsert ? State::Insert : State::Edit;
    setState(State::Browse);
    notifyData(nullptr);
    fire(self.afterCancel);
    if (wasInsert) fire(self.afterScroll);
}

void TableImpl::deleteRecord() {
    requireActive();
    if (state == State::Insert) {
        cancelRecord();
        return;
    }
    if (state == State::Browse) sync();
    if (current == 0) throw DbError(QStringLiteral("Cannot perform this operation on an empty dataset (%1)").arg(self.name()));
    if (!fire(self.beforeDelete) || state == State::Inactive || current == 0) return;
    if (!fire(self.beforeScroll) || state == State::Inactive || current == 0) return;
    // What the clerk meant to delete: the row the edit began from, or
    // the row shown.
    // What this program wrote to the row during the edit is its own.
    const std::optional<RecordCheck::RowWatch> own = state == State::Edit ? check.ownWritesSeen() : std::nullopt;
    const Values base = state == State::Edit ? check.original() : decodedRow();
    if (state == State::Edit) {
        buffer.clear();
        modified = false;
        check.end();
        setState(State::Browse);
    }
    refreshVersion();
    ensurePos();
    bool fresh = !list.between();
    const int at = list.pos();
    std::optional<Transaction> write;
    bool there = true;
    std::int64_t id = current;
    if (check.shared()) {
        // Under the write lock: the row is deleted only while storage
        // holds what the clerk saw. One deleted meanwhile is not looked
        // for by its rowid, which a new row may have taken.
        write.emplace(*database, Transaction::Mode::Immediate);
        Values stored;
        there = check.readStored(base, current, id, stored);
        const RecordCheck::RowWatch* ownSeen = own ? &*own : nullptr;
        if (there && !check.changedByOthers(base, stored, ownSeen, editBuffer()).empty()) {
            RowChanged error = changedMeanwhile(base, stored, id, true, ownSeen);
            write.reset();
            notifyData(nullptr);
            throw error;
        }
        if (id != current) fresh = false;
    }
    if (there) writer.erase(id);
    else fresh = false;
    if (write) write->commit();
    list.see(version());
    if (fresh && at >= 0 && at < list.size() && list.at(at) == current) {
        list.erase(at);
        if (list.empty()) {
            clearRow();
            list.placeAt(-1);
            bof = eof = true;
        } else {
            list.placeAt(std::min(at, list.size() - 1));
            current = list.at(list.pos());
            fetch(current);
            bof = eof = false;
        }
    } else {
        list.invalidate();
        reposition();
    }
    notifyData(nullptr);
    fire(self.afterDelete);
    fire(self.afterScroll);
}

void TableImpl::emptyTable() {
    requireActive();
    checkBrowseMode();
    {
        // Under the write lock, as every write of the data set.
        std::optional<Transaction> write;
        if (check.writesAlone()) write.emplace(*database, Transaction::Mode::Immediate);
        writer.eraseAll();
        if (write) write->commit();
    }
    if (state != State::Browse) return;
    toFirst();
    afterScrollEvents();
}

// ---- the record check at post (a delete makes its own, as a row gone is no refusal there)

std::int64_t TableImpl::checkedRow(const Values& base) {
    Values stored;
    std::int64_t id = current;
    if (!check.readStored(base, current, id, stored)) check.refuseGoneRow(current);
    if (check.changedByOthers(base, stored, check.ownWrites(), editBuffer()).empty()) {
        if (state == State::Edit && (id != current || !check.fieldsChanged(base, stored).empty())) {
            check.rebase(buffer, stored, id);
            current = id;
        }
        return id;
    }
    RowChanged error = changedMeanwhile(base, stored, id, false, check.ownWrites());
    notifyData(nullptr);
    throw error;
}

RowChanged TableImpl::changedMeanwhile(const Values& base, const Values& stored, std::int64_t id, bool deleting,
                                       const RecordCheck::RowWatch* own) {
    Values* edit = editBuffer();
    const Refusal refusal = check.changedMeanwhile(base, stored, id, deleting, own, edit);
    if (edit) current = id;
    showStored(stored, id);
    RowChanged error(refusal, storedNamesText(refusal));
    logRefusal(error);
    return error;
}

void TableImpl::showStored(const Values& stored, std::int64_t id) {
    dropPending();
    row = stored;
    current = id;
    list.invalidate();
}

}  // namespace ledgrix::db
