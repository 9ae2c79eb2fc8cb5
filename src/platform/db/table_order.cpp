// A table cursor's order and restriction (TableOrder): the SQL of the filter
// and the range, bounds and seeks in index order, and keys; then the cursor's
// FindKey, FindNearest and changes of index and range.
#include "platform/db/table_int.h"

namespace ledgrix::db {

using namespace detail;

namespace detail {

// A negative field number stands for the rowid. The collation goes with the name because a
// comparison in another collation could disagree with the index's order, and SQLite could not seek
// in that index for it.
std::string columnExpr(const TableLayout& t, const OrderColumn& c) {
    std::string e = c.field < 0 ? std::string("rowid") : quoteIdent(t.def.fields[static_cast<std::size_t>(c.field)].name);
    if (c.nocase) e += " COLLATE NOCASE";
    return e;
}

// The bare name serves where collation plays no part: the IS NULL tests and the column list of the
// row-value bound in compile(), which admits no NOCASE column.
std::string columnName(const TableLayout& t, const OrderColumn& c) {
    return c.field < 0 ? std::string("rowid") : quoteIdent(t.def.fields[static_cast<std::size_t>(c.field)].name);
}

std::string selectRowsFrom(const TableLayout& t) { return "SELECT rowid, " + t.columnList + " FROM " + t.qualified; }

namespace {

// Lexicographic bound over the first vals.size() order columns: the rows at
// or after (after = true) or at or before the values in index order. Blank
// sorts first in an ascending column and last in a descending one.
void appendBound(std::string& sql, Values& binds, const TableLayout& t, const std::vector<OrderColumn>& cols,
                 const Values& vals, bool after, std::size_t i = 0) {
    // Each call handles column i and recurses for the rest, so `vals` must hold at least one value
    // and no more than `cols`. Two ascending columns a and b with values (5, 'x') and after = true
    // give (a > ? OR (a = ? AND b >= ?)), bound 5, 5, 'x'. Values are pushed just as their marks
    // are written, which keeps the two in step.
    const OrderColumn& c = cols[i];
    const Value& v = vals[i];
    const std::string e = columnExpr(t, c), n = columnName(t, c);
    // In index order, "beyond" = after (or before) this value.
    const bool greater = after != c.desc;  // beyond means a greater value
    // Strictly beyond the value, for rows that already differ in this column. As blank counts as
    // the lowest value, every filled value is greater than a blank one, and nothing is less, hence
    // the constant 0. The "less" side names IS NULL itself, since NULL < ? is never true in SQL.
    auto beyond = [&] {
        if (greater) {
            if (v.isNull()) sql += n + " IS NOT NULL";
            else { sql += e + " > ?"; binds.push_back(v); }
        } else {
            if (v.isNull()) sql += "0";
            else { sql += "(" + n + " IS NULL OR " + e + " < ?)"; binds.push_back(v); }
        }
    };
    // The last value given includes its equals, so a bound on fewer values than the index has
    // columns takes in every row sharing them: an end of (5) keeps all rows with 5, whatever their
    // later columns hold. At or above blank is every row, hence the constant 1.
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
    // An equality with NULL is never true, so a blank value has to be matched by IS NULL, and then
    // binds nothing.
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
    // Implied only for an ascending, filled first column: a descending one must also let blanks
    // in. With one value the bound is already that comparison. For (5, 'x') the text becomes a >=
    // ? AND (a > ? OR (a = ? AND b >= ?)), so 5 is bound three times.
    if (after && !cols[0].desc && !vals[0].isNull() && vals.size() > 1) {
        sql += columnExpr(t, cols[0]) + " >= ? AND ";
        binds.push_back(vals[0]);
    }
    appendBound(sql, binds, t, cols, vals, after);
}

}  // namespace


// Only the pointers are kept: the layout and its index must outlive their use here, up to close()
// or the next open().
void TableOrder::open(const TableLayout& layout, const IndexLayout* index) {
    m_layout = &layout;
    m_index = index;
    m_selectFrom = selectRowsFrom(layout);
    m_rangeOn = false;
}

void TableOrder::close() {
    m_layout = nullptr;
    m_index = nullptr;
    clearRange();
}

// The old range was converted for the old index's key fields, so it cannot carry over. The
// statements still follow the old index until compile() runs again.
void TableOrder::setIndex(const IndexLayout* index) {
    m_index = index;
    clearRange();
}

// An empty `start` or `end` leaves that side open. The SQL does not change until compile().
void TableOrder::setRange(Values start, Values end) {
    m_rangeOn = true;
    m_rangeStart = std::move(start);
    m_rangeEnd = std::move(end);
}

void TableOrder::clearRange() {
    m_rangeOn = false;
    m_rangeStart.clear();
    m_rangeEnd.clear();
}

// Fewer values than key fields are allowed, taken as the leading ones: an index of three fields
// accepts one to three. An empty key throws, so setRange() in the cursor passes an open end around
// this call.
Values TableOrder::keyValues(const Values& key, const char* what, const QString& dataset) const {
    if (key.empty() || key.size() > m_index->keyColumns.size())
        throw DbError(QStringLiteral("%1 on %2 needs 1 to %3 key values")
                          .arg(QLatin1String(what), dataset)
                          .arg(m_index->keyColumns.size()));
    const std::vector<FieldDef>& fields = m_layout->def.fields;
    Values out;
    for (std::size_t i = 0; i < key.size(); ++i)
        out.push_back(convertForField(key[i], fields[static_cast<std::size_t>(m_index->keyColumns[i].field)], false));
    return out;
}

// Values are collected in the order their marks appear in the text: filter, range start, range
// end. Statements built on this restriction rely on that order when they bind.
void TableOrder::compile(const Filter::Node* filter) {
    std::string w;
    Values b;
    if (filter) compileFilter(filter, m_layout->def.fields, false, w, b);
    if (m_rangeOn) {
        if (!m_rangeStart.empty()) {
            if (!w.empty()) w += " AND ";
            appendSeekBound(w, b, *m_layout, m_index->keyColumns, m_rangeStart, true);
        }
        if (!m_rangeEnd.empty()) {
            if (!w.empty()) w += " AND ";
            appendBound(w, b, *m_layout, m_index->keyColumns, m_rangeEnd, false);
        }
    }
    m_where = w;
    m_whereBinds = b;
    const std::string where = w.empty() ? std::string() : " WHERE " + w;
    const std::string& q = m_layout->qualified;
    m_sql.first = m_selectFrom + where + " " + m_index->orderBy + " LIMIT 1";
    m_sql.last = m_selectFrom + where + " " + m_index->orderByReverse + " LIMIT 1";
    m_sql.list = "SELECT rowid FROM " + q + where + " " + m_index->orderBy;
    m_sql.count = "SELECT count(*) FROM " + q + where;
    // The rowid is the first mark, so callers bind it at 1 and the restriction's values from 2.
    m_sql.qualify = m_selectFrom + " WHERE rowid = ?" + (w.empty() ? std::string() : " AND (" + w + ")");
    m_sql.qualifyId = "SELECT rowid FROM " + q + " WHERE rowid = ?" + (w.empty() ? std::string() : " AND (" + w + ")");
    // The kept FindKey texts contain the old restriction and order, so they go with them.
    m_findKey.clear();
    m_sql.rowsAfter.clear();
    std::string cols, marks;
    for (const OrderColumn& c : m_index->order) {
        // Leaving here keeps `rowsAfter` empty, which tells fetchAt() to read its block by rowids
        // instead.
        if (c.desc || c.nocase) return;
        if (!cols.empty()) { cols += ", "; marks += ", "; }
        cols += columnName(*m_layout, c);
        marks += "?";
    }
    // The strict comparison leaves out the row whose key is bound. The marks run restriction, key,
    // then the row count for LIMIT.
    m_sql.rowsAfter = m_selectFrom + whereAnd("(" + cols + ") > (" + marks + ")") + " " + m_index->orderBy + " LIMIT ?";
}

// whereAnd() writes the restriction before the added condition, so its values must come first here
// too.
Values TableOrder::withWhere(const Values& more) const {
    Values all = m_whereBinds;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

Values TableOrder::orderKey(const Values& row, std::int64_t rowid) const {
    Values key;
    for (const OrderColumn& c : m_index->order)
        key.push_back(c.field < 0 ? Value(rowid) : row[static_cast<std::size_t>(c.field)]);
    return key;
}

// A row-value comparison that reaches a NULL is not true, so rows would be missed; fetchAt() asks
// this before it uses `rowsAfter`. The rowid is never NULL and is skipped.
bool TableOrder::orderKeyHasNull(const Values& row) const {
    for (const OrderColumn& c : m_index->order)
        if (c.field >= 0 && row[static_cast<std::size_t>(c.field)].isNull()) return true;
    return false;
}

// First row at or after `key` (over the leading order columns) in order.
std::string TableOrder::seekSql(const std::vector<OrderColumn>& cols, const Values& key, Values& binds,
                                bool idOnly) const {
    // `binds` is replaced and already includes the restriction's values, so the caller binds it
    // alone.
    std::string cond;
    Values b;
    appendSeekBound(cond, b, *m_layout, cols, key, true);
    binds = withWhere(b);
    return (idOnly ? "SELECT rowid FROM " + m_layout->qualified : m_selectFrom) + whereAnd(cond) + " " +
           m_index->orderBy + " LIMIT 1";
}

// The whole order is used, tie-breaking columns included, so a row still in its place is found
// itself and not another with equal index fields.
std::string TableOrder::atOrAfterSql(const Values& row, std::int64_t rowid, Values& binds, bool idOnly) const {
    return seekSql(m_index->order, orderKey(row, rowid), binds, idOnly);
}

std::string TableOrder::nearestSql(const Values& key, Values& binds) const {
    return seekSql(m_index->keyColumns, key, binds, false);
}

// Without blanks the text depends only on how many values there are, so it is kept by that number;
// two values use slot 2. Blanks alter the text by position, so that one is rebuilt each time. The
// reference holds only until the next call or compile().
const std::string& TableOrder::findKeySql(const Values& key) {
    bool anyNull = false;
    for (const Value& v : key) anyNull = anyNull || v.isNull();
    if (m_findKey.size() <= key.size()) m_findKey.resize(key.size() + 1);
    if (anyNull) m_findKeyOnce.clear();
    std::string& sql = anyNull ? m_findKeyOnce : m_findKey[key.size()];
    if (sql.empty()) {
        std::string cond;
        for (std::size_t i = 0; i < key.size(); ++i) {
            if (i) cond += " AND ";
            const OrderColumn& c = m_index->keyColumns[i];
            cond += key[i].isNull() ? columnName(*m_layout, c) + " IS NULL" : columnExpr(*m_layout, c) + " = ?";
        }
        sql = m_selectFrom + whereAnd(cond) + " " + m_index->orderBy + " LIMIT 1";
    }
    return sql;
}

// Unlike seekSql(), this adds only its own values to `binds`, and none for a blank one; the caller
// binds the restriction's first.
std::string TableOrder::locateSql(const std::vector<int>& fieldIdx, const Values& values, bool caseInsensitive,
                                  Values& binds) const {
    std::string cond;
    for (std::size_t i = 0; i < fieldIdx.size(); ++i) {
        const FieldDef& f = m_layout->def.fields[static_cast<std::size_t>(fieldIdx[i])];
        const Value v = convertForField(values[i], f, false);
        if (i) cond += " AND ";
        if (v.isNull()) {
            cond += quoteIdent(f.name) + " IS NULL";
            continue;
        }
        cond += quoteIdent(f.name);
        if (caseInsensitive && (f.type == FieldType::Alpha || f.type == FieldType::Memo)) cond += " COLLATE NOCASE";
        cond += " = ?";
        binds.push_back(v);
    }
    return m_selectFrom + whereAnd(cond) + " " + m_index->orderBy + " LIMIT 1";
}

}  // namespace detail

// ---- the cursor's order, finds and ranges

void TableImpl::restrictionChanged() {
    // The listed rowids follow the old restriction and order, so they are dropped even though no
    // data changed.
    order.compile(filtered && !filter.isEmpty() ? filter.root().get() : nullptr);
    list.invalidate();
}

bool TableImpl::locateRow(const std::vector<int>& idx, const Values& values, bool caseInsensitive) {
    Values b;
    const std::string sql = order.locateSql(idx, values, caseInsensitive, b);
    refreshVersion();
    return moveToQueryRow(sql, order.binds(), b);
}

bool TableImpl::findKey(const Values& key) {
    requireActive();
    const Values k = order.keyValues(key, "FindKey", self.name());
    // A beforeScroll handler can change the cursor, so the state is tested again after it, and the
    // statement is taken only then.
    if (!checkBrowseMode() || !fire(self.beforeScroll) || state != State::Browse) return false;
    refreshVersion();
    const std::string& sql = order.findKeySql(k);
    Values keyBinds;
    keyBinds.reserve(k.size());
    // Blank values have no mark in the text; binding them would shift the later ones.
    for (const Value& x : k)
        if (!x.isNull()) keyBinds.push_back(x);
    if (!moveToQueryRow(sql, order.binds(), keyBinds)) return false;
    afterScrollEvents();
    return true;
}

void TableImpl::findNearest(const Values& key) {
    requireActive();
    const Values k = order.keyValues(key, "FindNearest", self.name());
    if (!checkBrowseMode() || !fire(self.beforeScroll) || state != State::Browse) return;
    refreshVersion();
    Values binds;
    const std::string sql = order.nearestSql(k, binds);
    // No row lies at or after the key, so the last one becomes current; the eof that lastRow()
    // sets is taken back.
    if (!moveToQueryRow(sql, binds)) {
        lastRow();
        eof = false;
    }
    afterScrollEvents();
}

void TableImpl::setIndexName(const QString& name) {
    // On a closed table the name is only stored, not checked.
    if (state == State::Inactive) {
        source.indexName = name;
        return;
    }
    const IndexLayout* ix = layout->index(name);
    if (!ix) throw DbError(QStringLiteral("Index %1 not found in %2").arg(name, layout->def.fileName));
    // With a range on, the same index still goes through, because setting it drops the range.
    if (ix == order.index() && !order.hasRange() && state == State::Browse) return;  // already in that order
    if (!checkBrowseMode()) return;
    source.indexName = name;
    order.setIndex(ix);
    restrictionChanged();
    sync();
    afterScrollEvents();
}

void TableImpl::setRange(const Values& start, const Values& end) {
    // Both ends are converted before anything changes, so a wrong number of values throws with the
    // old range still in force.
    requireActive();
    Values s = start.empty() ? Values() : order.keyValues(start, "SetRange", self.name());
    Values e = end.empty() ? Values() : order.keyValues(end, "SetRange", self.name());
    if (!checkBrowseMode()) return;
    order.setRange(std::move(s), std::move(e));
    restrictionChanged();
    toFirst();
    afterScrollEvents();
}

void TableImpl::cancelRange() {
    requireActive();
    if (!order.hasRange()) return;
    if (!checkBrowseMode()) return;
    order.clearRange();
    restrictionChanged();
    // Lifting the range cannot exclude the current row, so the cursor stays on it; only a cursor
    // without a row goes to the first.
    if (current == 0) toFirst();
    afterScrollEvents();
}

}  // namespace ledgrix::db
