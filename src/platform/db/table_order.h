#pragma once
// TableOrder, a table cursor's order and restriction (not for use outside
// src/platform/db): the current index, the range over its key fields, and the
// SQL they make with the filter, compiled once per change (table_order.cpp).
// The order is the index's fields, then the primary key (rowid for a table
// without one), so that it is total; the restriction is the filter AND the
// range, as one `where` text with its bound values.

#include "platform/db/dataset_int.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ledgrix::db::detail {

// A column of the order as an SQL expression (with its collation) and as a name.
std::string columnExpr(const TableLayout& t, const OrderColumn& c);
std::string columnName(const TableLayout& t, const OrderColumn& c);
// "SELECT rowid, <every field> FROM <table>": how a statement reading whole rows begins.
std::string selectRowsFrom(const TableLayout& t);

// Binds `binds` from position `first` on; returns the next position.
inline int bindAll(sqlite3_stmt* s, const Values& binds, int first = 1) {
    for (const Value& v : binds) bindValue(s, first++, v);
    return first;
}

class TableOrder {
public:
    // The table just opened, in the order of `index`, with no range; the
    // restriction is compiled by compile().
    void open(const TableLayout& layout, const IndexLayout* index);
    void close();

    const IndexLayout* index() const { return m_index; }
    // Another index: the range goes with the old one.
    void setIndex(const IndexLayout* index);
    bool hasRange() const { return m_rangeOn; }
    void setRange(Values start, Values end);
    void clearRange();
    // The key values a FindKey, FindNearest or SetRange of dataset
    // `dataset` names, made the kinds of the index's fields.
    Values keyValues(const Values& key, const char* what, const QString& dataset) const;

    // Compiles the restriction: `filter` (null for none) AND the range.
    void compile(const Filter::Node* filter);
    bool restricted() const { return !m_where.empty(); }
    const Values& binds() const { return m_whereBinds; }

    // Statements over the restricted rows, in order. A row's: "SELECT
    // rowid, fields ..."; an id's: "SELECT rowid ...".
    struct Statements {
        std::string first, last;
        std::string list;  // every id
        std::string count;
        std::string qualify;    // the row at rowid ?1 when it qualifies
        std::string qualifyId;  // the same, its id
        // The rows after a row's order key (bound after the restriction's
        // values), up to a count: one seek in the index. "" when the order
        // has a descending or NOCASE column, which a row-value bound cannot
        // follow.
        std::string rowsAfter;
    };
    const Statements& sql() const { return m_sql; }

    // A row's (its fields, its rowid) key in order.
    Values orderKey(const Values& row, std::int64_t rowid) const;
    bool orderKeyHasNull(const Values& row) const;
    // The first row at or after `row`'s place in order (a row, or only its
    // id); `binds` gets the statement's values.
    std::string atOrAfterSql(const Values& row, std::int64_t rowid, Values& binds, bool idOnly) const;
    // The first row at or after `key` over the leading key fields.
    std::string nearestSql(const Values& key, Values& binds) const;
    // The first row in order holding key values `key` (blank ones bound as
    // IS NULL, the others to be bound in order after the restriction's).
    const std::string& findKeySql(const Values& key);
    // The first row in order whose fields `fieldIdx` hold `values`; `binds`
    // gets the values to bind after the restriction's.
    std::string locateSql(const std::vector<int>& fieldIdx, const Values& values, bool caseInsensitive,
                          Values& binds) const;

private:
    std::string whereAnd(const std::string& more) const {
        return " WHERE " + (m_where.empty() ? more : "(" + m_where + ") AND " + more);
    }
    Values withWhere(const Values& more) const;
    std::string seekSql(const std::vector<OrderColumn>& cols, const Values& key, Values& binds, bool idOnly) const;

    const TableLayout* m_layout = nullptr;
    const IndexLayout* m_index = nullptr;
    std::string m_selectFrom;
    bool m_rangeOn = false;
    Values m_rangeStart, m_rangeEnd;
    std::string m_where;  // filter AND range, "" for none
    Values m_whereBinds;
    Statements m_sql;
    std::vector<std::string> m_findKey;  // by number of key values
    std::string m_findKeyOnce;           // a FindKey with a blank value, built each time
};

}  // namespace ledgrix::db::detail
