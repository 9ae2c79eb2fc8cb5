// A table cursor's current row, its freshness after other writes, and the
// moves (first, last, next, prior, bookmarks) over its RowList.
#include "platform/db/table_int.h"

#include <algorithm>

namespace ledgrix::db {

using namespace detail;

// ---- the list of rows

void RowList::fill(Database::Impl& db, const std::string& sql, const Values& binds) {
    CachedStmt s(db, sql);
    bindAll(s, binds);
    m_ids.clear();
    while (s.step()) m_ids.push_back(sqlite3_column_int64(s, 0));
    m_valid = true;
    m_indexed = false;
}

void RowList::release() {
    m_ids.clear();
    m_ids.shrink_to_fit();
    m_posOf.clear();
    invalidate();
}

std::optional<int> RowList::indexOf(std::int64_t id) {
    if (!m_indexed) {
        m_posOf.clear();
        m_posOf.reserve(m_ids.size());
        for (std::size_t i = 0; i < m_ids.size(); ++i) m_posOf.emplace(m_ids[i], static_cast<int>(i));
        m_indexed = true;
    }
    if (auto it = m_posOf.find(id); it != m_posOf.end()) return it->second;
    return std::nullopt;
}

// ---- the cursor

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

void TableImpl::fetchAt(int p, int dir, std::int64_t previous) {
    const std::int64_t id = list.at(p);
    const int len = readAhead.step(dir);
    if (readAhead.take(id, version(), row, pending)) return;
    if (len < 4) {
        fetch(id);
        return;
    }
    const int n = list.size();
    const int from = dir > 0 ? p : std::max(0, p - len + 1);
    const int to = dir > 0 ? std::min(n, p + len) : p + 1;
    if (dir > 0 && previous != 0 && !order.sql().rowsAfter.empty() && !order.orderKeyHasNull(decodedRow())) {
        // The rows after the previous one in index order: one seek, then
        // the index in order. What the list does not hold is not used.
        readAhead.readAfter(*db, order.sql().rowsAfter, order.binds(), order.orderKey(row, previous), to - from,
                            version());
    } else {
        readAhead.readIds(*db, list.ids(), from, to, version());
    }
    if (!readAhead.take(id, version(), row, pending)) fetch(id);
}

// Runs a "SELECT rowid, fields ..." text; on a row makes it current (else
// leaves the cursor as it was).
bool TableImpl::runRow(const std::string& sql, const Values& binds, const Values& more) {
    CachedStmt s(*db, sql);
    bindAll(s, more, bindAll(s, binds));
    if (!s.step()) return false;
    current = sqlite3_column_int64(s, 0);
    readRow(s, 1);
    readAhead.jumped();
    return true;
}

bool TableImpl::fetchQualified(std::int64_t id) {
    CachedStmt s(*db, order.sql().qualify);
    sqlite3_bind_int64(s, 1, id);
    bindAll(s, order.binds(), 2);
    if (!s.step()) return false;
    readRow(s, 1);
    return true;
}

// Drops the list when others wrote; the current row is left to the caller.
void TableImpl::refreshVersion() { list.catchUp(version()); }

void TableImpl::sync() {
    if (!db || state != State::Browse) {
        if (db) refreshVersion();
        return;
    }
    if (!list.catchUp(version())) return;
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
    const std::string sql = order.atOrAfterSql(decodedRow(), current, binds, false);
    if (runRow(sql, binds)) {
        bof = eof = false;
        return;
    }
    lastRow();
}

void TableImpl::firstRow() {
    if (list.valid()) {
        if (list.empty()) clearRow();
        else { current = list.at(0); fetch(current); }
    } else if (!runRow(order.sql().first, order.binds())) {
        clearRow();
    }
    list.placeAt(current ? 0 : -1);
    bof = true;
    eof = current == 0;
}

void TableImpl::lastRow() {
    if (list.valid()) {
        if (list.empty()) clearRow();
        else { current = list.at(list.size() - 1); fetch(current); }
        list.placeAt(list.size() - 1);
    } else {
        if (!runRow(order.sql().last, order.binds())) clearRow();
        list.forget();
    }
    eof = true;
    bof = current == 0;
}

void TableImpl::ensurePos() {
    if (!list.valid()) list.fill(*db, order.sql().list, order.binds());
    // A row not listed (posted outside the filter or range) is placed before the next listed row.
    list.place(current, [this]() -> std::optional<std::int64_t> {
        Values binds;
        const std::string sql = order.atOrAfterSql(decodedRow(), current, binds, true);
        CachedStmt s(*db, sql);
        bindAll(s, binds);
        if (!s.step()) return std::nullopt;
        return sqlite3_column_int64(s, 0);
    });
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
    const int target = list.between() ? list.pos() : list.pos() + 1;
    if (target < list.size()) {
        const std::int64_t previous = list.between() ? 0 : current;
        list.moveTo(target);
        current = list.at(target);
        fetchAt(target, 1, previous);
        list.placeAt(target);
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
    const int target = list.pos() - 1;
    if (target >= 0 && target < list.size()) {
        list.moveTo(target);
        current = list.at(target);
        fetchAt(target, -1, 0);
        list.placeAt(target);
        bof = eof = false;
        return true;
    }
    bof = true;
    return false;
}

int TableImpl::count() {
    sync();
    if (list.valid()) return list.size();
    CachedStmt s(*db, order.sql().count);
    bindAll(s, order.binds());
    s.step();
    return sqlite3_column_int(s, 0);
}

int TableImpl::position() {
    sync();
    if (current == 0) return -1;
    ensurePos();
    return list.pos();
}

bool TableImpl::qualifies(Bookmark b) {
    CachedStmt s(*db, order.sql().qualifyId);
    sqlite3_bind_int64(s, 1, b);
    bindAll(s, order.binds(), 2);
    return s.step();
}

void TableImpl::toBookmark(Bookmark b) {
    refreshVersion();
    if (!fetchQualified(b)) return;
    current = b;
    list.forget();
    bof = eof = false;
}

bool TableImpl::moveToQueryRow(const std::string& sql, const Values& binds, const Values& more) {
    if (!runRow(sql, binds, more)) return false;
    list.forget();
    bof = eof = false;
    return true;
}

}  // namespace ledgrix::db
