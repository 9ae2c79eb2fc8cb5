// A table cursor's list of rows, its position in it, freshness after other
// writes, and the moves (first, last, next, prior, bookmarks).
#include "platform/db/table_int.h"

namespace ledgrix::db {

using namespace detail;

void TableImpl::invalidateList() {
    listValid = false;
    posKnown = false;
    posOfValid = false;
    between = false;
}

void TableImpl::readRow(sqlite3_stmt* s, int first) {
    dropPending();
    for (std::size_t i = 0; i < fields.size(); ++i) row[i] = readColumn(s, first + static_cast<int>(i), fields[i].type);
}

void TableImpl::clearRow() {
    current = 0;
    dropPending();
    for (Value& v : row) v = Value();
}

bool TableImpl::fetch(std::int64_t id) {
    CachedStmt s(*db, sqlFetch);
    sqlite3_bind_int64(s, 1, id);
    if (!s.step()) return false;
    readRow(s, 0);
    return true;
}

// Runs a "SELECT rowid, fields ..." text; on a row makes it current (else
// leaves the cursor as it was).
bool TableImpl::runRow(const std::string& sql, const Values& binds, const Values& more) {
    CachedStmt s(*db, sql);
    bindAll(s, more, bindAll(s, binds));
    if (!s.step()) return false;
    current = sqlite3_column_int64(s, 0);
    readRow(s, 1);
    run = 0;
    return true;
}

bool TableImpl::fetchQualified(std::int64_t id) {
    CachedStmt s(*db, sqlQualify);
    sqlite3_bind_int64(s, 1, id);
    bindAll(s, whereBinds, 2);
    if (!s.step()) return false;
    readRow(s, 1);
    return true;
}

void TableImpl::buildList() {
    CachedStmt s(*db, sqlList);
    bindAll(s, whereBinds);
    ids.clear();
    while (s.step()) ids.push_back(sqlite3_column_int64(s, 0));
    listValid = true;
    posOfValid = false;
}

// Drops the list when others wrote; the current row is left to the caller.
void TableImpl::refreshVersion() {
    const std::uint64_t v = version();
    if (v == seen) return;
    seen = v;
    invalidateList();
}

void TableImpl::sync() {
    if (!db || state != State::Browse) {
        if (db) refreshVersion();
        return;
    }
    const std::uint64_t v = version();
    if (v == seen) return;
    seen = v;
    invalidateList();
    if (current != 0) {
        if (!fetchQualified(current)) reposition();
    } else {
        firstRow();
    }
}

// An edit's buffer stays as it is (its save compares it with the stored
// record); in Browse the cursor is read again and the sources told.
void TableImpl::othersSaved() {
    const bool browsing = state == State::Browse;
    const std::int64_t was = current;
    const Values key = primaryKey();
    sync();
    // A row number that a new record took since is another row too.
    if (browsing && db) notifyRowsReread(current != was || primaryKey() != key);
}

// The current row's primary key values (none for a table without a primary index).
Values TableImpl::primaryKey() {
    Values key;
    const IndexLayout* primary = layout->index(QString());
    if (current == 0 || !primary->def.primary) return key;
    for (const OrderColumn& c : primary->keyColumns)
        if (c.field >= 0) key.push_back(decodedRow()[static_cast<std::size_t>(c.field)]);
    return key;
}

// The current row is gone or no longer qualifies: go to the next row in
// order (at or after its old key), else to the last row.
void TableImpl::reposition() {
    Values binds;
    const std::string sql = seekSql(index->order, orderKey(decodedRow(), current), binds, false);
    if (runRow(sql, binds)) {
        bof = eof = false;
        return;
    }
    lastRow();
}

void TableImpl::firstRow() {
    between = false;
    if (listValid) {
        if (ids.empty()) clearRow();
        else { current = ids[0]; fetch(current); }
    } else if (!runRow(sqlFirst, whereBinds)) {
        clearRow();
    }
    pos = current ? 0 : -1;
    posKnown = true;
    bof = true;
    eof = current == 0;
}

void TableImpl::lastRow() {
    between = false;
    if (listValid) {
        if (ids.empty()) clearRow();
        else { current = ids.back(); fetch(current); }
        pos = static_cast<int>(ids.size()) - 1;
        posKnown = true;
    } else {
        if (!runRow(sqlLast, whereBinds)) clearRow();
        posKnown = false;
    }
    eof = true;
    bof = current == 0;
}

void TableImpl::ensurePos() {
    if (!listValid) buildList();
    if (posKnown) return;
    between = false;
    posKnown = true;
    if (current == 0) { pos = -1; return; }
    if (!posOfValid) {
        posOf.clear();
        posOf.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) posOf.emplace(ids[i], static_cast<int>(i));
        posOfValid = true;
    }
    if (auto it = posOf.find(current); it != posOf.end()) { pos = it->second; return; }
    // Not listed (posted outside the filter or range): place it before the next listed row.
    Values binds;
    const std::string sql = seekSql(index->order, orderKey(decodedRow(), current), binds, true);
    CachedStmt s(*db, sql);
    bindAll(s, binds);
    pos = static_cast<int>(ids.size());
    if (s.step())
        if (auto it = posOf.find(sqlite3_column_int64(s, 0)); it != posOf.end()) pos = it->second;
    between = true;
}

void TableImpl::toFirst() {
    refreshVersion();
    firstRow();
}

void TableImpl::toLast() {
    refreshVersion();
    lastRow();
}

bool TableImpl::toNext() {
    sync();
    if (current == 0) { eof = true; return false; }
    ensurePos();
    const int target = between ? pos : pos + 1;
    if (target < static_cast<int>(ids.size())) {
        const std::int64_t previous = between ? 0 : current;
        pos = target;
        current = ids[static_cast<std::size_t>(pos)];
        fetchAt(pos, 1, previous);
        between = false;
        bof = eof = false;
        return true;
    }
    eof = true;
    return false;
}

bool TableImpl::toPrior() {
    sync();
    if (current == 0) { bof = true; return false; }
    ensurePos();
    const int target = pos - 1;
    if (target >= 0 && target < static_cast<int>(ids.size())) {
        pos = target;
        current = ids[static_cast<std::size_t>(pos)];
        fetchAt(pos, -1, 0);
        between = false;
        bof = eof = false;
        return true;
    }
    bof = true;
    return false;
}

int TableImpl::count() {
    sync();
    if (listValid) return static_cast<int>(ids.size());
    CachedStmt s(*db, sqlCount);
    bindAll(s, whereBinds);
    s.step();
    return sqlite3_column_int(s, 0);
}

int TableImpl::position() {
    sync();
    if (current == 0) return -1;
    ensurePos();
    return pos;
}

bool TableImpl::qualifies(Bookmark b) {
    CachedStmt s(*db, sqlQualifyId);
    sqlite3_bind_int64(s, 1, b);
    bindAll(s, whereBinds, 2);
    return s.step();
}

void TableImpl::toBookmark(Bookmark b) {
    refreshVersion();
    if (!fetchQualified(b)) return;
    current = b;
    posKnown = false;
    between = false;
    bof = eof = false;
}

bool TableImpl::moveToQueryRow(const std::string& sql, const Values& binds, const Values& more) {
    if (!runRow(sql, binds, more)) return false;
    posKnown = false;
    between = false;
    bof = eof = false;
    return true;
}

}  // namespace ledgrix::db
