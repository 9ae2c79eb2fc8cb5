// Table datasets: a cursor over one stored table (see dataset_int.h).
#include "platform/db/dataset_int.h"
#include "platform/db/session.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace ledgrix::db {

using namespace detail;

namespace {

std::string columnExpr(const TableLayout& t, const OrderColumn& c) {
    std::string e = c.field < 0 ? std::string("rowid") : quoteIdent(t.def.fields[static_cast<std::size_t>(c.field)].name);
    if (c.nocase) e += " COLLATE NOCASE";
    return e;
}

std::string columnName(const TableLayout& t, const OrderColumn& c) {
    return c.field < 0 ? std::string("rowid") : quoteIdent(t.def.fields[static_cast<std::size_t>(c.field)].name);
}

// Lexicographic bound over the first vals.size() order columns: the rows at
// or after (after = true) or at or before the values in index order. Blank
// sorts first in an ascending column and last in a descending one.
void appendBound(std::string& sql, Values& binds, const TableLayout& t, const std::vector<OrderColumn>& cols,
                 const Values& vals, bool after, std::size_t i = 0) {
    const OrderColumn& c = cols[i];
    const Value& v = vals[i];
    const std::string e = columnExpr(t, c), n = columnName(t, c);
    // In index order, "beyond" = after (or before) this value.
    const bool greater = after != c.desc;  // beyond means a greater value
    auto beyond = [&] {
        if (greater) {
            if (v.isNull()) sql += n + " IS NOT NULL";
            else { sql += e + " > ?"; binds.push_back(v); }
        } else {
            if (v.isNull()) sql += "0";
            else { sql += "(" + n + " IS NULL OR " + e + " < ?)"; binds.push_back(v); }
        }
    };
    if (i + 1 == vals.size()) {
        if (greater) {
            if (v.isNull()) sql += "1";
            else { sql += e + " >= ?"; binds.push_back(v); }
        } else {
            if (v.isNull()) sql += n + " IS NULL";
            else { sql += "(" + n + " IS NULL OR " + e + " <= ?)"; binds.push_back(v); }
        }
        return;
    }
    sql += "(";
    beyond();
    sql += " OR (";
    if (v.isNull()) sql += n + " IS NULL";
    else { sql += e + " = ?"; binds.push_back(v); }
    sql += " AND ";
    appendBound(sql, binds, t, cols, vals, after, i + 1);
    sql += "))";
}

// The same bound, led by a plain comparison on the first column where one is
// implied, so that SQLite can seek in the index.
void appendSeekBound(std::string& sql, Values& binds, const TableLayout& t, const std::vector<OrderColumn>& cols,
                     const Values& vals, bool after) {
    if (after && !cols[0].desc && !vals[0].isNull() && vals.size() > 1) {
        sql += columnExpr(t, cols[0]) + " >= ? AND ";
        binds.push_back(vals[0]);
    }
    appendBound(sql, binds, t, cols, vals, after);
}

int bindAll(sqlite3_stmt* s, const Values& binds, int first = 1) {
    for (const Value& v : binds) bindValue(s, first++, v);
    return first;
}

}  // namespace

struct TableImpl final : Dataset::Impl, Handle {
    TableImpl(Table& owner, const QString& table, const QString& dbName)
        : Dataset::Impl(owner), tableName(table), databaseName(dbName) {}
    ~TableImpl() override {
        stopWatch();
        if (db) db->removeHandle(this);
    }

    // ---- configuration (kept across close)
    QString tableName;
    QString databaseName;
    QString indexName;
    Schema schema = Schema::Main;

    // ---- open cursor
    Database* database = nullptr;
    Database::Impl* db = nullptr;
    std::shared_ptr<const TableLayout> layout;
    const IndexLayout* index = nullptr;
    bool rangeOn = false;
    Values rangeStart, rangeEnd;
    std::string whereExpr;  // filter AND range, "" for none
    Values whereBinds;
    std::string sqlFetch, sqlFirst, sqlLast, sqlList, sqlCount, sqlQualify, sqlQualifyId, sqlInsert, sqlUpdate,
        sqlDelete, selectFrom;
    std::vector<std::string> sqlFindKey;  // by number of key values
    // The row as stored now that a row read before stands for: by its
    // primary key (bound field by field), by rowid in a table without one.
    std::string sqlStored;
    bool keyed = false;
    const std::uint64_t* counter = nullptr;
    std::uint64_t seen = 0;

    std::vector<std::int64_t> ids;
    bool listValid = false;
    std::unordered_map<std::int64_t, int> posOf;
    bool posOfValid = false;
    std::int64_t current = 0;
    int pos = -1;
    bool posKnown = false;
    bool between = false;
    std::int64_t beforeInsertRow = 0;

    // ---- the edit of a stored row
    // `original`: the row as stored when the edit began, or as last checked
    // against storage; a post writes only while storage still holds it.
    // `watch` tells writes of this connection to the row from another
    // program's: those the edit takes in.
    Values original;
    Database::Impl::RowWatch watch;
    bool watching = false;

    // Read-ahead for walks: rows of the list fetched in blocks of up to
    // BlockSize (one statement, one read transaction), growing while the
    // cursor keeps moving the same way. A block keeps its rows in one flat
    // store reused from block to block: numbers and dates decoded, texts as
    // the UTF-8 bytes SQLite gave, made strings only when their field is read.
    static constexpr int BlockSize = 128;
    struct ReadAhead {
        struct Entry {
            std::int64_t id = 0;
            std::size_t first = 0;                   // the row's first cell
            std::size_t textBegin = 0, textEnd = 0;  // the row's texts in `text`
            bool taken = false;                      // each row is handed out once
        };
        std::vector<Entry> entries;             // sorted by rowid
        Values cells;                           // rows x fields; text fields blank
        std::vector<PendingTexts::Span> spans;  // rows x fields; text offsets from the row's textBegin
        std::string text;
    };
    std::string sqlBlock;
    // Forward read-ahead in index order: the rows after a row's order key,
    // one seek in the index ("" when the order has a descending or NOCASE
    // column, which a row-value bound cannot follow).
    std::string sqlBlockAfter;
    ReadAhead block;
    std::uint64_t blockVersion = 0;
    int run = 0;  // consecutive steps in one direction (sign = direction)

    Table& table() { return static_cast<Table&>(self); }
    std::uint64_t version() const { return *counter + db->epoch; }

    // ---------------------------------------------------------------- open/close
    // A table name with a directory in front names its data set; else the database name does.
    // So does an ":alias:" prefix (":zyn:zynTrip.db").
    Database& resolveDatabase() const {
        QString dir;
        const qsizetype sep = std::max(tableName.lastIndexOf(QLatin1Char('/')), tableName.lastIndexOf(QLatin1Char('\\')));
        if (sep >= 0) dir = sep == 0 ? QStringLiteral("/") : tableName.left(sep);
        if (dir.isEmpty() && tableName.startsWith(QLatin1Char(':'))) {
            const qsizetype second = tableName.indexOf(QLatin1Char(':'), 1);
            if (second > 1) dir = tableName.mid(1, second - 1);
        }
        return defaultSession().database(dir.isEmpty() ? databaseName : dir);
    }

    std::shared_ptr<const TableLayout> storedLayout() const {
        Database& d = resolveDatabase();
        if (schema == Schema::Work && !d.impl().workAttached()) return nullptr;
        return d.impl().layout(schema, tableName);
    }

    void openCursor() override {
        if (tableName.isEmpty()) throw DbError(QStringLiteral("%1 has no table name").arg(self.name()));
        database = &resolveDatabase();
        db = &database->impl();
        try {
            db->requireSchema(schema);
            layout = db->layout(schema, tableName);
            if (!layout)
                throw DbError(QStringLiteral("Table %1 does not exist in %2").arg(tableName, database->directory()));
            index = layout->index(indexName);
            if (!index) throw DbError(QStringLiteral("Index %1 not found in %2").arg(indexName, layout->def.fileName));
            fields = layout->def.fields;
            const std::string& q = layout->qualified;
            selectFrom = "SELECT rowid, " + layout->columnList + " FROM " + q;
            sqlFetch = "SELECT " + layout->columnList + " FROM " + q + " WHERE rowid = ?";
            sqlInsert = "INSERT INTO " + q + " (" + layout->columnList + ") VALUES (";
            sqlUpdate = "UPDATE " + q + " SET ";
            for (std::size_t i = 0; i < fields.size(); ++i) {
                sqlInsert += i ? ",?" : "?";
                if (i) sqlUpdate += ",";
                sqlUpdate += quoteIdent(fields[i].name) + "=?";
            }
            sqlInsert += ")";
            sqlUpdate += " WHERE rowid = ?";
            sqlDelete = "DELETE FROM " + q + " WHERE rowid = ?";
            const IndexLayout* pk = layout->index(QString());
            keyed = pk && pk->def.primary && !pk->keyColumns.empty();
            if (keyed) {
                std::string cond;
                for (const OrderColumn& c : pk->keyColumns) {
                    if (!cond.empty()) cond += " AND ";
                    cond += columnExpr(*layout, c) + " IS ?";
                }
                sqlStored = selectFrom + " WHERE " + cond + " LIMIT 1";
            } else {
                sqlStored = selectFrom + " WHERE rowid = ?";
            }
            sqlBlock = selectFrom + " WHERE rowid IN (";
            for (int i = 0; i < BlockSize; ++i) sqlBlock += i ? ",?" : "?";
            sqlBlock += ")";
            block.entries.clear();
            rangeOn = false;
            compileRestriction();
            counter = db->counterSlot(layout->counterKey);
            seen = version();
        } catch (...) {
            database = nullptr;
            db = nullptr;
            layout.reset();
            fields.clear();
            throw;
        }
        invalidateList();
        current = 0;
        db->addHandle(this);
    }

    void closeCursor() override {
        stopWatch();
        original.clear();
        if (db) db->removeHandle(this);
        db = nullptr;
        database = nullptr;
        layout.reset();
        index = nullptr;
        rangeOn = false;
        rangeStart.clear();
        rangeEnd.clear();
        ids.clear();
        ids.shrink_to_fit();
        posOf.clear();
        invalidateList();
        current = 0;
        counter = nullptr;
        block = ReadAhead();
        run = 0;
    }

    void databaseClosing() override { close(true); }

    // ---------------------------------------------------------------- SQL
    void compileRestriction() {
        std::string w;
        Values b;
        if (filtered && !filter.isEmpty()) compileFilter(filter.root().get(), fields, false, w, b);
        if (rangeOn) {
            if (!rangeStart.empty()) {
                if (!w.empty()) w += " AND ";
                appendSeekBound(w, b, *layout, index->keyColumns, rangeStart, true);
            }
            if (!rangeEnd.empty()) {
                if (!w.empty()) w += " AND ";
                appendBound(w, b, *layout, index->keyColumns, rangeEnd, false);
            }
        }
        whereExpr = w;
        whereBinds = b;
        const std::string where = w.empty() ? std::string() : " WHERE " + w;
        const std::string& q = layout->qualified;
        sqlFirst = selectFrom + where + " " + index->orderBy + " LIMIT 1";
        sqlLast = selectFrom + where + " " + index->orderByReverse + " LIMIT 1";
        sqlList = "SELECT rowid FROM " + q + where + " " + index->orderBy;
        sqlCount = "SELECT count(*) FROM " + q + where;
        sqlQualify = selectFrom + " WHERE rowid = ?" + (w.empty() ? std::string() : " AND (" + w + ")");
        sqlQualifyId = "SELECT rowid FROM " + q + " WHERE rowid = ?" + (w.empty() ? std::string() : " AND (" + w + ")");
        sqlFindKey.clear();
        sqlBlockAfter.clear();
        std::string cols, marks;
        for (const OrderColumn& c : index->order) {
            if (c.desc || c.nocase) return;
            if (!cols.empty()) { cols += ", "; marks += ", "; }
            cols += columnName(*layout, c);
            marks += "?";
        }
        sqlBlockAfter = selectFrom + whereAnd("(" + cols + ") > (" + marks + ")") + " " + index->orderBy + " LIMIT ?";
    }

    void restrictionChanged() override {
        compileRestriction();
        invalidateList();
    }

    void invalidateList() {
        listValid = false;
        posKnown = false;
        posOfValid = false;
        between = false;
    }

    void readRow(sqlite3_stmt* s, int first) {
        dropPending();
        for (std::size_t i = 0; i < fields.size(); ++i) row[i] = readColumn(s, first + static_cast<int>(i), fields[i].type);
    }

    void clearRow() {
        current = 0;
        dropPending();
        for (Value& v : row) v = Value();
    }

    bool fetch(std::int64_t id) {
        CachedStmt s(*db, sqlFetch);
        sqlite3_bind_int64(s, 1, id);
        if (!s.step()) return false;
        readRow(s, 0);
        return true;
    }

    // Runs a "SELECT rowid, fields ..." text; on a row makes it current (else
    // leaves the cursor as it was).
    bool runRow(const std::string& sql, const Values& binds, const Values& more = Values()) {
        CachedStmt s(*db, sql);
        bindAll(s, more, bindAll(s, binds));
        if (!s.step()) return false;
        current = sqlite3_column_int64(s, 0);
        readRow(s, 1);
        run = 0;
        return true;
    }

    static bool isText(FieldType t) { return t == FieldType::Alpha || t == FieldType::Memo; }

    // Appends the rows of a "SELECT rowid, fields ..." statement to the block.
    void readBlock(CachedStmt& s) {
        const std::size_t nf = fields.size();
        while (s.step()) {
            ReadAhead::Entry e;
            e.id = sqlite3_column_int64(s, 0);
            e.first = block.entries.size() * nf;
            e.textBegin = block.text.size();
            if (block.cells.size() < e.first + nf) {
                block.cells.resize(e.first + nf);
                block.spans.resize(e.first + nf);
            }
            for (std::size_t i = 0; i < nf; ++i) {
                const int col = static_cast<int>(i) + 1;
                if (!isText(fields[i].type)) {
                    block.cells[e.first + i] = readColumn(s, col, fields[i].type);
                    continue;
                }
                PendingTexts::Span& span = block.spans[e.first + i];
                span = PendingTexts::Span();
                if (sqlite3_column_type(s, col) == SQLITE_NULL) continue;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
                const int size = sqlite3_column_bytes(s, col);
                if (!text || size <= 0) continue;
                span.offset = static_cast<std::uint32_t>(block.text.size() - e.textBegin);
                span.size = static_cast<std::uint32_t>(size);
                span.pending = true;
                block.text.append(text, static_cast<std::size_t>(size));
            }
            e.textEnd = block.text.size();
            block.entries.push_back(e);
        }
    }

    // Makes the block's row `id` current when the block holds it (not handed out yet).
    bool takeFromBlock(std::int64_t id) {
        auto it = std::lower_bound(block.entries.begin(), block.entries.end(), id,
                                   [](const ReadAhead::Entry& e, std::int64_t v) { return e.id < v; });
        if (it == block.entries.end() || it->id != id || it->taken) return false;
        it->taken = true;
        const std::size_t nf = fields.size();
        pending.spans.resize(nf);
        pending.count = 0;
        pending.bytes.assign(block.text, it->textBegin, it->textEnd - it->textBegin);
        for (std::size_t i = 0; i < nf; ++i) {
            if (!isText(fields[i].type)) {
                row[i] = std::move(block.cells[it->first + i]);
                continue;
            }
            row[i] = Value();
            pending.spans[i] = block.spans[it->first + i];
            if (pending.spans[i].pending) ++pending.count;
        }
        return true;
    }

    // Makes ids[p] current, reading ahead in the direction of travel.
    // `previous` is the row `row` still holds (0: none), the row the cursor moves from.
    void fetchAt(int p, int dir, std::int64_t previous) {
        const std::int64_t id = ids[static_cast<std::size_t>(p)];
        run = (dir > 0) == (run > 0) ? run + dir : dir;
        if (blockVersion == version() && takeFromBlock(id)) return;
        const int len = std::min(BlockSize, 1 << std::min(std::abs(run), 7));
        if (len < 4) {
            fetch(id);
            return;
        }
        const int n = static_cast<int>(ids.size());
        const int from = dir > 0 ? p : std::max(0, p - len + 1);
        const int to = dir > 0 ? std::min(n, p + len) : p + 1;
        block.entries.clear();
        block.text.clear();
        if (dir > 0 && previous != 0 && !sqlBlockAfter.empty() && !orderKeyHasNull(decodedRow())) {
            // The rows after the previous one in index order: one seek, then
            // the index in order. What the list does not hold is not used.
            CachedStmt s(*db, sqlBlockAfter);
            const int next = bindAll(s, whereBinds);
            sqlite3_bind_int(s, bindAll(s, orderKey(row, previous), next), to - from);
            readBlock(s);
        } else {
            CachedStmt s(*db, sqlBlock);
            for (int i = 0; i < BlockSize; ++i)
                sqlite3_bind_int64(s, i + 1, from + i < to ? ids[static_cast<std::size_t>(from + i)] : 0);
            readBlock(s);
        }
        std::sort(block.entries.begin(), block.entries.end(),
                  [](const ReadAhead::Entry& a, const ReadAhead::Entry& b) { return a.id < b.id; });
        blockVersion = version();
        if (!takeFromBlock(id)) fetch(id);
    }

    bool fetchQualified(std::int64_t id) {
        CachedStmt s(*db, sqlQualify);
        sqlite3_bind_int64(s, 1, id);
        bindAll(s, whereBinds, 2);
        if (!s.step()) return false;
        readRow(s, 1);
        return true;
    }

    std::string whereAnd(const std::string& more) const {
        return " WHERE " + (whereExpr.empty() ? more : "(" + whereExpr + ") AND " + more);
    }

    Values withWhere(const Values& more) const {
        Values all = whereBinds;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    Values orderKey(const Values& vals, std::int64_t rowid) const {
        Values key;
        for (const OrderColumn& c : index->order)
            key.push_back(c.field < 0 ? Value(rowid) : vals[static_cast<std::size_t>(c.field)]);
        return key;
    }

    bool orderKeyHasNull(const Values& vals) const {
        for (const OrderColumn& c : index->order)
            if (c.field >= 0 && vals[static_cast<std::size_t>(c.field)].isNull()) return true;
        return false;
    }

    // First row at or after `key` (over the leading order columns) in order: its rowid, 0 for none.
    std::string seekSql(const std::vector<OrderColumn>& cols, const Values& key, Values& binds, bool idOnly) const {
        std::string cond;
        Values b;
        appendSeekBound(cond, b, *layout, cols, key, true);
        binds = withWhere(b);
        return (idOnly ? "SELECT rowid FROM " + layout->qualified : selectFrom) + whereAnd(cond) + " " +
               index->orderBy + " LIMIT 1";
    }

    void buildList() {
        CachedStmt s(*db, sqlList);
        bindAll(s, whereBinds);
        ids.clear();
        while (s.step()) ids.push_back(sqlite3_column_int64(s, 0));
        listValid = true;
        posOfValid = false;
    }

    // ---------------------------------------------------------------- freshness
    // Drops the list when others wrote; the current row is left to the caller.
    void refreshVersion() {
        const std::uint64_t v = version();
        if (v == seen) return;
        seen = v;
        invalidateList();
    }

    void sync() override {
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
    void othersSaved() override {
        const bool browsing = state == State::Browse;
        const std::int64_t was = current;
        const Values key = primaryKey();
        sync();
        // A row number that a new record took since is another row too.
        if (browsing && db) notifyRowsReread(current != was || primaryKey() != key);
    }

    // The current row's primary key values (none for a table without a primary index).
    Values primaryKey() {
        Values key;
        const IndexLayout* primary = layout->index(QString());
        if (current == 0 || !primary->def.primary) return key;
        for (const OrderColumn& c : primary->keyColumns)
            if (c.field >= 0) key.push_back(decodedRow()[static_cast<std::size_t>(c.field)]);
        return key;
    }

    // The current row is gone or no longer qualifies: go to the next row in
    // order (at or after its old key), else to the last row.
    void reposition() {
        Values binds;
        const std::string sql = seekSql(index->order, orderKey(decodedRow(), current), binds, false);
        if (runRow(sql, binds)) {
            bof = eof = false;
            return;
        }
        lastRow();
    }

    void firstRow() {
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

    void lastRow() {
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

    void ensurePos() {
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

    // ---------------------------------------------------------------- primitives
    void toFirst() override {
        refreshVersion();
        firstRow();
    }
    void toLast() override {
        refreshVersion();
        lastRow();
    }
    bool toNext() override {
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
    bool toPrior() override {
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
    int count() override {
        sync();
        if (listValid) return static_cast<int>(ids.size());
        CachedStmt s(*db, sqlCount);
        bindAll(s, whereBinds);
        s.step();
        return sqlite3_column_int(s, 0);
    }
    int position() override {
        sync();
        if (current == 0) return -1;
        ensurePos();
        return pos;
    }
    bool hasRow() override { return current != 0; }
    Bookmark currentBookmark() override { return current; }
    bool qualifies(Bookmark b) override {
        CachedStmt s(*db, sqlQualifyId);
        sqlite3_bind_int64(s, 1, b);
        bindAll(s, whereBinds, 2);
        return s.step();
    }
    void toBookmark(Bookmark b) override {
        refreshVersion();
        if (!fetchQualified(b)) return;
        current = b;
        posKnown = false;
        between = false;
        bof = eof = false;
    }
    bool locateRow(const std::vector<int>& idx, const Values& values, bool caseInsensitive) override {
        std::string cond;
        Values b;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const FieldDef& f = fields[static_cast<std::size_t>(idx[i])];
            const Value v = convertForField(values[i], f, false);
            if (i) cond += " AND ";
            if (v.isNull()) {
                cond += quoteIdent(f.name) + " IS NULL";
                continue;
            }
            cond += quoteIdent(f.name);
            if (caseInsensitive && (f.type == FieldType::Alpha || f.type == FieldType::Memo)) cond += " COLLATE NOCASE";
            cond += " = ?";
            b.push_back(v);
        }
        refreshVersion();
        return moveToQueryRow(selectFrom + whereAnd(cond) + " " + index->orderBy + " LIMIT 1", whereBinds, b);
    }

    bool moveToQueryRow(const std::string& sql, const Values& binds, const Values& more = Values()) {
        if (!runRow(sql, binds, more)) return false;
        posKnown = false;
        between = false;
        bof = eof = false;
        return true;
    }

    // ---------------------------------------------------------------- keys
    Values keyValues(const Values& key, const char* what) {
        if (key.empty() || key.size() > index->keyColumns.size())
            throw DbError(QStringLiteral("%1 on %2 needs 1 to %3 key values")
                              .arg(QLatin1String(what), self.name())
                              .arg(index->keyColumns.size()));
        Values out;
        for (std::size_t i = 0; i < key.size(); ++i)
            out.push_back(convertForField(key[i], fields[static_cast<std::size_t>(index->keyColumns[i].field)], false));
        return out;
    }

    bool findKey(const Values& key) {
        requireActive();
        const Values k = keyValues(key, "FindKey");
        if (!checkBrowseMode() || !fire(self.beforeScroll) || state != State::Browse) return false;
        refreshVersion();
        bool anyNull = false;
        for (const Value& v : k) anyNull = anyNull || v.isNull();
        if (sqlFindKey.size() <= k.size()) sqlFindKey.resize(k.size() + 1);
        std::string once;
        std::string& sql = anyNull ? once : sqlFindKey[k.size()];
        if (sql.empty()) {
            std::string cond;
            for (std::size_t i = 0; i < k.size(); ++i) {
                if (i) cond += " AND ";
                const OrderColumn& c = index->keyColumns[i];
                cond += k[i].isNull() ? columnName(*layout, c) + " IS NULL" : columnExpr(*layout, c) + " = ?";
            }
            sql = selectFrom + whereAnd(cond) + " " + index->orderBy + " LIMIT 1";
        }
        Values keyBinds;
        keyBinds.reserve(k.size());
        for (const Value& x : k)
            if (!x.isNull()) keyBinds.push_back(x);
        if (!moveToQueryRow(sql, whereBinds, keyBinds)) return false;
        afterScrollEvents();
        return true;
    }

    void findNearest(const Values& key) {
        requireActive();
        const Values k = keyValues(key, "FindNearest");
        if (!checkBrowseMode() || !fire(self.beforeScroll) || state != State::Browse) return;
        refreshVersion();
        Values binds;
        const std::string sql = seekSql(index->keyColumns, k, binds, false);
        if (!moveToQueryRow(sql, binds)) {
            lastRow();
            eof = false;
        }
        afterScrollEvents();
    }

    // ---------------------------------------------------------------- editing
    void insert() {
        requireActive();
        if (!checkBrowseMode() || !fire(self.beforeInsert) || state != State::Browse) return;
        beforeInsertRow = current;
        buffer.assign(fields.size(), Value());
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

    void revertInsert() {
        if (state != State::Insert) return;
        buffer.clear();
        modified = false;
        setState(State::Browse);
    }

    // ---------------------------------------------------------------- the stored row
    void startWatch(std::int64_t id) {
        watch.counterKey = layout->counterKey;
        watch.rowid = id;
        watch.types.clear();
        for (const auto& f : fields) watch.types.push_back(f.type);
        watch.clear();
        if (!watching) db->rowWatches.push_back(&watch);
        watching = true;
    }

    void stopWatch() {
        if (!watching) return;
        if (db) std::erase(db->rowWatches, &watch);
        watching = false;
    }

    // Work tables live in the session's own scratch database: no other
    // program writes them.
    bool shared() const { return layout->schema == Schema::Main; }

    // The row as stored now that `base` (read before at rowid `id`) stands
    // for, with its rowid now. A rowid that another row took since is no
    // match: the key finds the row. False when the row is gone.
    bool readStored(const Values& base, std::int64_t id, std::int64_t& foundId, Values& stored) {
        CachedStmt s(*db, sqlStored);
        if (keyed) {
            int at = 1;
            for (const OrderColumn& c : layout->index(QString())->keyColumns)
                bindValue(s, at++, base[static_cast<std::size_t>(c.field)]);
        } else {
            sqlite3_bind_int64(s, 1, id);
        }
        if (!s.step()) return false;
        foundId = sqlite3_column_int64(s, 0);
        stored.resize(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) stored[i] = readColumn(s, static_cast<int>(i) + 1, fields[i].type);
        return true;
    }

    // The fields where `stored` no longer holds `base`.
    std::vector<std::size_t> fieldsChanged(const Values& base, const Values& stored) const {
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (!sameFieldValue(base[i], stored[i])) changed.push_back(i);
        return changed;
    }

    // The fields another program changed: those where `stored` no longer
    // holds `base`, but for the values this connection wrote there itself
    // while `own` watched the row (none without a watch).
    std::vector<std::size_t> changedByOthers(const Values& base, const Values& stored,
                                             const Database::Impl::RowWatch* own) const {
        std::vector<std::size_t> changed = fieldsChanged(base, stored);
        if (own) std::erase_if(changed, [&](std::size_t i) { return own->wroteValue(i, stored[i]); });
        return changed;
    }
    const Database::Impl::RowWatch* ownWrites() const { return watching ? &watch : nullptr; }

    // The edit goes on from `stored` (at rowid `id`): the fields the edit
    // left alone take the stored values, the changed ones stay on top.
    void rebaseEdit(const Values& stored, std::int64_t id) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (sameFieldValue(buffer[i], original[i])) buffer[i] = stored[i];
        original = stored;
        current = id;
        startWatch(id);
    }

    // Another program changed the row since it was read: the refusal names
    // the fields it changed, and the dataset now holds what is stored (the
    // edit's own changes on top while editing).
    RowChanged changedMeanwhile(const Values& base, const Values& stored, std::int64_t id, bool deleting,
                                const Database::Impl::RowWatch* own) {
        Refusal refusal;
        refusal.kind = Refusal::Kind::Changed;
        refusal.table = layout->def.fileName;
        refusal.deleting = deleting;
        const bool editing = state == State::Edit;
        for (std::size_t i : changedByOthers(base, stored, own)) {
            Refusal::ChangedField c{fields[i].name, stored[i], std::nullopt};
            if (editing && !sameFieldValue(buffer[i], base[i])) c.typed = buffer[i];
            refusal.changes.push_back(c);
        }
        if (editing) rebaseEdit(stored, id);
        db->takeInToldRow(layout->counterKey, id);
        dropPending();
        row = stored;
        current = id;
        invalidateList();
        RowChanged error(refusal, storedNamesText(refusal));
        logRefusal(error);
        return error;
    }

    void edit() {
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
                invalidateList();
                reposition();
                afterScrollEvents();
                refuseGoneRow();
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
        original = row;
        startWatch(current);
        modified = false;
        setState(State::Edit);
        if (changed) notifyData(nullptr);
        fire(self.afterEdit);
    }

    QString storedTable() const override { return layout ? layout->def.fileName : tableName; }

    // A primary key may not be blank (every key field null, or a text of
    // spaces only): SQLite would store any number of such rows side by side,
    // in tables made by older layouts as in new ones. A key of several
    // fields may leave some of them blank (detail lines without an item code).
    void refuseBlankKey() const {
        const IndexLayout* pk = layout->index(QString());
        if (!pk || !pk->def.primary || pk->keyColumns.empty()) return;
        Refusal refusal;
        refusal.kind = Refusal::Kind::Blank;
        refusal.table = layout->def.fileName;
        for (const OrderColumn& c : pk->keyColumns) {
            const Value& v = buffer[static_cast<std::size_t>(c.field)];
            const bool blank = v.isNull() || (v.kind() == Value::Kind::Text && v.toString().trimmed().isEmpty());
            if (!blank) return;
            refusal.fields << fields[static_cast<std::size_t>(c.field)].name;
            refusal.values << QString();
        }
        const FieldValueError error(refusal, storedNamesText(refusal));
        logRefusal(error);
        throw error;
    }

    // The row being edited was deleted meanwhile: nothing is written.
    [[noreturn]] void refuseGoneRow() const {
        Refusal refusal;
        refusal.kind = Refusal::Kind::Gone;
        refusal.table = layout->def.fileName;
        const DbError error(refusal, storedNamesText(refusal));
        logRefusal(error);
        throw error;
    }

    // A refused duplicate: the fields the engine names ("UNIQUE constraint
    // failed: zynItemCode.ItemCode, zynItemCode.ItemCodeCategory") with the
    // values that are already used; the primary key when it names none.
    KeyViolation usedValues(const KeyViolation& engine) const {
        Refusal refusal;
        refusal.kind = Refusal::Kind::Duplicate;
        refusal.table = layout->def.fileName;
        const QString& engineText = engine.message();
        const qsizetype at = engineText.indexOf(QStringLiteral("constraint failed: "));
        if (at >= 0) {
            for (QString column : engineText.mid(at + 19).split(u',')) {
                column = column.trimmed().section(u'.', -1);
                for (std::size_t i = 0; i < fields.size(); ++i)
                    if (fields[i].name.compare(column, Qt::CaseInsensitive) == 0) {
                        refusal.fields << fields[i].name;
                        refusal.values << buffer[i].toString();
                    }
            }
        }
        if (refusal.fields.isEmpty())
            if (const IndexLayout* pk = layout->index(QString()))
                for (const OrderColumn& c : pk->keyColumns) {
                    refusal.fields << fields[static_cast<std::size_t>(c.field)].name;
                    refusal.values << buffer[static_cast<std::size_t>(c.field)].toString();
                }
        return KeyViolation(refusal, engineText, engine.code());
    }

    // The stored row that `base` stands for, under the write lock: its rowid
    // when it still holds `base` but for what this connection wrote there
    // (an edit takes that in). Throws the Gone refusal when the row is gone,
    // RowChanged when another program changed it.
    std::int64_t checkedRow(const Values& base, bool deleting) {
        Values stored;
        std::int64_t id = current;
        if (!readStored(base, current, id, stored)) refuseGoneRow();
        if (changedByOthers(base, stored, ownWrites()).empty()) {
            if (state == State::Edit && (id != current || !fieldsChanged(base, stored).empty())) rebaseEdit(stored, id);
            return id;
        }
        RowChanged error = changedMeanwhile(base, stored, id, deleting, ownWrites());
        notifyData(nullptr);
        throw error;
    }

    // Writes the buffer as a new row or over rowid `id`; returns the row's rowid.
    std::int64_t writeBuffer(bool inserting, std::int64_t id) {
        try {
            CachedStmt s(*db, inserting ? sqlInsert : sqlUpdate);
            const int next = bindAll(s, buffer);
            if (!inserting) sqlite3_bind_int64(s, next, id);
            s.step(layout->def.fileName);
            if (inserting) id = sqlite3_last_insert_rowid(db->db);
            else if (sqlite3_changes(db->db) == 0)
                refuseGoneRow();
        } catch (const KeyViolation& e) {
            const KeyViolation worded = usedValues(e);
            logRefusal(worded);
            throw worded;
        }
        return id;
    }

    void postRecord() override {
        requireActive();
        if (state != State::Edit && state != State::Insert) return;
        if (!updateRecord() || (state != State::Edit && state != State::Insert)) return;
        if (!firePostRule(self.beforePost) || (state != State::Edit && state != State::Insert)) return;
        const bool inserting = state == State::Insert;
        const bool freshBefore = listValid && seen == version();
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
        if (inserting || !shared()) {
            id = writeBuffer(inserting, id);
        } else {
            // Under the write lock: the row is written only while storage
            // still holds what the edit began from.
            Transaction check(*database, Transaction::Mode::Immediate);
            id = checkedRow(original, false);
            id = writeBuffer(false, id);
            check.commit();
        }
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

    void cancelRecord() override {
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

    void deleteRecord() {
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

    void emptyTable() {
        requireActive();
        checkBrowseMode();
        db->exec("DELETE FROM " + layout->qualified);
        if (state != State::Browse) return;
        toFirst();
        afterScrollEvents();
    }

    // ---------------------------------------------------------------- index and range
    void setIndexName(const QString& name) {
        if (state == State::Inactive) {
            indexName = name;
            return;
        }
        const IndexLayout* ix = layout->index(name);
        if (!ix) throw DbError(QStringLiteral("Index %1 not found in %2").arg(name, layout->def.fileName));
        if (ix == index && !rangeOn && state == State::Browse) return;  // already in that order
        if (!checkBrowseMode()) return;
        indexName = name;
        index = ix;
        rangeOn = false;
        rangeStart.clear();
        rangeEnd.clear();
        restrictionChanged();
        sync();
        afterScrollEvents();
    }

    void setRange(const Values& start, const Values& end) {
        requireActive();
        Values s = start.empty() ? Values() : keyValues(start, "SetRange");
        Values e = end.empty() ? Values() : keyValues(end, "SetRange");
        if (!checkBrowseMode()) return;
        rangeOn = true;
        rangeStart = std::move(s);
        rangeEnd = std::move(e);
        restrictionChanged();
        toFirst();
        afterScrollEvents();
    }

    void cancelRange() {
        requireActive();
        if (!rangeOn) return;
        if (!checkBrowseMode()) return;
        rangeOn = false;
        rangeStart.clear();
        rangeEnd.clear();
        restrictionChanged();
        if (current == 0) toFirst();
        afterScrollEvents();
    }
};

namespace {
TableImpl& timpl(const Dataset& d) { return static_cast<TableImpl&>(d.impl()); }
}  // namespace

Table::Table(const QString& name, const QString& tableName, const QString& databaseName) : Dataset(name) {
    m_impl = std::make_unique<TableImpl>(*this, tableName, databaseName);
}

Table::~Table() { m_impl->close(true); }

QString Table::databaseName() const { return timpl(*this).databaseName; }

void Table::setDatabaseName(const QString& name) {
    if (active()) throw DbError(QStringLiteral("Cannot change the database of %1 while it is open").arg(this->name()));
    timpl(*this).databaseName = name;
}

QString Table::tableName() const { return timpl(*this).tableName; }

void Table::setTableName(const QString& name) {
    if (active()) throw DbError(QStringLiteral("Cannot change the table of %1 while it is open").arg(this->name()));
    timpl(*this).tableName = name;
}

void Table::setSchema(Schema schema) {
    if (active()) throw DbError(QStringLiteral("Cannot change the schema of %1 while it is open").arg(this->name()));
    timpl(*this).schema = schema;
}

Schema Table::schema() const { return timpl(*this).schema; }

Database& Table::database() const {
    TableImpl& t = timpl(*this);
    if (!t.database) throw DbError(QStringLiteral("%1 is closed").arg(name()));
    return *t.database;
}

TableDef Table::definition() const {
    TableImpl& t = timpl(*this);
    if (t.layout) return t.layout->def;
    auto l = t.storedLayout();
    if (!l) throw DbError(QStringLiteral("Table %1 does not exist").arg(t.tableName));
    return l->def;
}

bool Table::exists() const {
    TableImpl& t = timpl(*this);
    if (t.layout) return true;
    try {
        return t.storedLayout() != nullptr;
    } catch (const DbError&) {
        return false;
    }
}

QString Table::indexName() const { return timpl(*this).indexName; }
void Table::setIndexName(const QString& name) { timpl(*this).setIndexName(name); }

QStringList Table::indexFieldNames() const {
    TableImpl& t = timpl(*this);
    if (t.index) {
        QStringList out;
        for (const OrderColumn& c : t.index->keyColumns) out.append(t.fields[static_cast<std::size_t>(c.field)].name);
        return out;
    }
    const TableDef def = definition();
    const IndexDef* ix = t.indexName.isEmpty() ? def.primaryIndex() : def.findIndex(t.indexName);
    return ix ? ix->fields : QStringList();
}

void Table::setRange(const Values& start, const Values& end) { timpl(*this).setRange(start, end); }
void Table::cancelRange() { timpl(*this).cancelRange(); }
bool Table::hasRange() const { return timpl(*this).rangeOn; }
bool Table::findKey(const Values& key) { return timpl(*this).findKey(key); }
void Table::findNearest(const Values& key) { timpl(*this).findNearest(key); }
void Table::insert() { timpl(*this).insert(); }
void Table::append() { timpl(*this).insert(); }
void Table::edit() { timpl(*this).edit(); }
void Table::post() { timpl(*this).postRecord(); }
void Table::cancel() { timpl(*this).cancelRecord(); }
void Table::deleteRecord() { timpl(*this).deleteRecord(); }
void Table::emptyTable() { timpl(*this).emptyTable(); }

}  // namespace ledgrix::db
