// A table cursor's order and restriction: the SQL of the filter and the
// range, bounds and seeks in index order, keys, FindKey and FindNearest, and
// changes of index and range.
#include "platform/db/table_int.h"

namespace ledgrix::db {

using namespace detail;

namespace detail {

std::string columnExpr(const TableLayout& t, const OrderColumn& c) {
    std::string e = c.field < 0 ? std::string("rowid") : quoteIdent(t.def.fields[static_cast<std::size_t>(c.field)].name);
    if (c.nocase) e += " COLLATE NOCASE";
    return e;
}

std::string columnName(const TableLayout& t, const OrderColumn& c) {
    return c.field < 0 ? std::string("rowid") : quoteIdent(t.def.fields[static_cast<std::size_t>(c.field)].name);
}

}  // namespace detail

namespace {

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

}  // namespace

void TableImpl::compileRestriction() {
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

void TableImpl::restrictionChanged() {
    compileRestriction();
    invalidateList();
}

Values TableImpl::orderKey(const Values& vals, std::int64_t rowid) const {
    Values key;
    for (const OrderColumn& c : index->order)
        key.push_back(c.field < 0 ? Value(rowid) : vals[static_cast<std::size_t>(c.field)]);
    return key;
}

bool TableImpl::orderKeyHasNull(const Values& vals) const {
    for (const OrderColumn& c : index->order)
        if (c.field >= 0 && vals[static_cast<std::size_t>(c.field)].isNull()) return true;
    return false;
}

// First row at or after `key` (over the leading order columns) in order: its rowid, 0 for none.
std::string TableImpl::seekSql(const std::vector<OrderColumn>& cols, const Values& key, Values& binds, bool idOnly) const {
    std::string cond;
    Values b;
    appendSeekBound(cond, b, *layout, cols, key, true);
    binds = withWhere(b);
    return (idOnly ? "SELECT rowid FROM " + layout->qualified : selectFrom) + whereAnd(cond) + " " +
           index->orderBy + " LIMIT 1";
}

bool TableImpl::locateRow(const std::vector<int>& idx, const Values& values, bool caseInsensitive) {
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

Values TableImpl::keyValues(const Values& key, const char* what) {
    if (key.empty() || key.size() > index->keyColumns.size())
        throw DbError(QStringLiteral("%1 on %2 needs 1 to %3 key values")
                          .arg(QLatin1String(what), self.name())
                          .arg(index->keyColumns.size()));
    Values out;
    for (std::size_t i = 0; i < key.size(); ++i)
        out.push_back(convertForField(key[i], fields[static_cast<std::size_t>(index->keyColumns[i].field)], false));
    return out;
}

bool TableImpl::findKey(const Values& key) {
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

void TableImpl::findNearest(const Values& key) {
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

void TableImpl::setIndexName(const QString& name) {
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

void TableImpl::setRange(const Values& start, const Values& end) {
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

void TableImpl::cancelRange() {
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

}  // namespace ledgrix::db
