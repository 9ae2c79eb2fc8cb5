// A table cursor's edits: insert, edit, post, cancel, delete and empty.
#include "platform/db/table_int.h"

#include <optional>

namespace ledgrix::db {

using namespace detail;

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
    if (shared()) {
        if (!readStored(decodedRow(), current, id, stored)) {
            const std::int64_t gone = current;
            invalidateList();
            reposition();
            afterScrollEvents();
            refuseGoneRow(gone);
        }
    } else {
        stored = decodedRow();
    }
    const bool changed = id != current || !fieldsChanged(decodedRow(), stored).empty();
    if (changed) {
        dropPending();
        row = stored;
        current = id;
        invalidateList();
    }
    buffer = row;
    assigned.assign(fields.size(), false);
    original = row;
    startWatch(current);
    modified = false;
    setState(State::Edit);
    if (changed) notifyData(nullptr);
    fire(self.afterEdit);
}

// Writes the buffer as a new row or over rowid `id`; returns the row's rowid.
std::int64_t TableImpl::writeBuffer(bool inserting, std::int64_t id) {
    try {
        CachedStmt s(*db, inserting ? sqlInsert : sqlUpdate);
        const int next = bindAll(s, buffer);
        if (!inserting) sqlite3_bind_int64(s, next, id);
        s.step(layout->def.fileName);
        if (inserting) id = sqlite3_last_insert_rowid(db->db);
        else if (sqlite3_changes(db->db) == 0)
            refuseGoneRow(id);
    } catch (const KeyViolation& e) {
        const KeyViolation worded = usedValues(e);
        logRefusal(worded);
        throw worded;
    }
    return id;
}

void TableImpl::postRecord() {
    requireActive();
    if (state != State::Edit && state != State::Insert) return;
    if (!updateRecord() || (state != State::Edit && state != State::Insert)) return;
    if (!firePostRule(self.beforePost) || (state != State::Edit && state != State::Insert)) return;
    const bool inserting = state == State::Insert;
    const bool freshBefore = listValid && seen == version();
    // A write of the data set takes its write lock up front, as every write
    // does: a busy data set offers to wait again, and with a rollback journal
    // the commit waits the same way for other programs' reads. An insert
    // inside a transaction of the caller is part of that one; an edit checks
    // its row in a savepoint of it.
    std::optional<Transaction> write;
    if (!inserting ? shared() : writesAlone()) write.emplace(*database, Transaction::Mode::Immediate);
    if (inserting && layout->hasAutoInc) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].type != FieldType::AutoInc || !buffer[i].isNull()) continue;
            CachedStmt s(*db, "SELECT coalesce(max(" + quoteIdent(fields[i].name) + "), 0) + 1 FROM " + layout->qualified);
            s.step();
            buffer[i] = Value(static_cast<std::int64_t>(sqlite3_column_int64(s, 0)));
        }
    }
    refuseBlankKey();
    std::int64_t id = current;
    // Under the write lock: an edit is written only while storage still
    // holds what it began from.
    if (!inserting && shared()) id = checkedRow(original, false);
    // Nor while a record it names that the post writes is gone.
    if (shared()) refuseMissingReferences(inserting);
    id = writeBuffer(inserting, id);
    if (write) write->commit();
    bool orderSame = !inserting;
    if (orderSame) {
        const Values& before = decodedRow();
        for (const OrderColumn& c : index->order)
            if (c.field >= 0 && !(before[static_cast<std::size_t>(c.field)] == buffer[static_cast<std::size_t>(c.field)]))
                orderSame = false;
    }
    stopWatch();
    original.clear();
    dropPending();
    row = std::move(buffer);
    buffer.clear();
    current = id;
    modified = false;
    const bool keepList = freshBefore && orderSame && (whereExpr.empty() || qualifies(id));
    seen = version();
    if (!keepList) invalidateList();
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
    stopWatch();
    original.clear();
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
    const std::optional<Database::Impl::RowWatch> own =
        state == State::Edit && watching ? std::optional(watch) : std::nullopt;
    const Values base = state == State::Edit ? original : decodedRow();
    if (state == State::Edit) {
        buffer.clear();
        modified = false;
        stopWatch();
        original.clear();
        setState(State::Browse);
    }
    refreshVersion();
    ensurePos();
    bool fresh = !between;
    const int at = pos;
    std::optional<Transaction> check;
    bool there = true;
    std::int64_t id = current;
    if (shared()) {
        // Under the write lock: the row is deleted only while storage
        // holds what the clerk saw. One deleted meanwhile is not looked
        // for by its rowid, which a new row may have taken.
        check.emplace(*database, Transaction::Mode::Immediate);
        Values stored;
        there = readStored(base, current, id, stored);
        const Database::Impl::RowWatch* ownSeen = own ? &*own : nullptr;
        if (there && !changedByOthers(base, stored, ownSeen).empty()) {
            RowChanged error = changedMeanwhile(base, stored, id, true, ownSeen);
            check.reset();
            notifyData(nullptr);
            throw error;
        }
        if (id != current) fresh = false;
    }
    if (there) {
        CachedStmt s(*db, sqlDelete);
        sqlite3_bind_int64(s, 1, id);
        s.step(layout->def.fileName);
    } else {
        fresh = false;
    }
    if (check) check->commit();
    seen = version();
    if (fresh && at >= 0 && at < static_cast<int>(ids.size()) && ids[static_cast<std::size_t>(at)] == current) {
        ids.erase(ids.begin() + at);
        posOfValid = false;
        if (ids.empty()) {
            clearRow();
            pos = -1;
            bof = eof = true;
        } else {
            pos = std::min(at, static_cast<int>(ids.size()) - 1);
            current = ids[static_cast<std::size_t>(pos)];
            fetch(current);
            bof = eof = false;
        }
        posKnown = true;
    } else {
        invalidateList();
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
        if (writesAlone()) write.emplace(*database, Transaction::Mode::Immediate);
        db->exec("DELETE FROM " + layout->qualified);
        if (write) write->commit();
    }
    if (state != State::Browse) return;
    toFirst();
    afterScrollEvents();
}

}  // namespace ledgrix::db
