#pragma once
// TableImpl, the cursor over one stored table (not for use outside
// src/platform/db; see dataset_int.h for how it orders, lists and refreshes).
// Its jobs each have a file: table.cpp opens and closes it and holds Table's
// interface; table_order.cpp the order, restriction, keys and ranges;
// table_navigation.cpp the list, the position and the moves;
// table_read_ahead.cpp the blocks read ahead on a walk; table_editing.cpp
// insert, edit, post, cancel and delete; table_record_check.cpp the check of
// the stored row under the write lock and the refusals it words.

#include "platform/db/dataset_int.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ledgrix::db {

namespace detail {

// A column of the order as an SQL expression (with its collation) and as a name.
std::string columnExpr(const TableLayout& t, const OrderColumn& c);
std::string columnName(const TableLayout& t, const OrderColumn& c);

// Binds `binds` from position `first` on; returns the next position.
inline int bindAll(sqlite3_stmt* s, const Values& binds, int first = 1) {
    for (const Value& v : binds) bindValue(s, first++, v);
    return first;
}

}  // namespace detail

struct TableImpl final : Dataset::Impl, detail::Handle {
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
    std::shared_ptr<const detail::TableLayout> layout;
    const detail::IndexLayout* index = nullptr;
    bool rangeOn = false;
    Values rangeStart, rangeEnd;
    std::string whereExpr;  // filter AND range, "" for none
    Values whereBinds;
    std::string sqlFetch, sqlFirst, sqlLast, sqlList, sqlCount, sqlQualify, sqlQualifyId, sqlInsert, sqlUpdate,
        sqlDelete, selectFrom;
    std::vector<std::string> sqlFindKey;  // by number of key values
    // The row as stored now that a row read before stands for: by its
    // primary key (bound field by field), by rowid in a table without one;
    // by the counted key of the primary key, which no other row ever holds,
    // when the table names one (`countedField`, -1 for none).
    std::string sqlStored, sqlStoredCounted;
    bool keyed = false;
    int countedField = -1;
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

    // ---- open and close (table.cpp)
    Database& resolveDatabase() const;
    std::shared_ptr<const detail::TableLayout> storedLayout() const;
    void openCursor() override;
    void closeCursor() override;
    void databaseClosing() override { close(true); }
    QString storedTable() const override { return layout ? layout->def.fileName : tableName; }

    // ---- order, restriction, keys and ranges (table_order.cpp)
    void compileRestriction();
    void restrictionChanged() override;
    std::string whereAnd(const std::string& more) const {
        return " WHERE " + (whereExpr.empty() ? more : "(" + whereExpr + ") AND " + more);
    }
    Values withWhere(const Values& more) const {
        Values all = whereBinds;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    Values orderKey(const Values& vals, std::int64_t rowid) const;
    bool orderKeyHasNull(const Values& vals) const;
    std::string seekSql(const std::vector<detail::OrderColumn>& cols, const Values& key, Values& binds, bool idOnly) const;
    bool locateRow(const std::vector<int>& idx, const Values& values, bool caseInsensitive) override;
    Values keyValues(const Values& key, const char* what);
    bool findKey(const Values& key);
    void findNearest(const Values& key);
    void setIndexName(const QString& name);
    void setRange(const Values& start, const Values& end);
    void cancelRange();

    // ---- the list, the position, freshness and moves (table_navigation.cpp)
    void invalidateList();
    void readRow(sqlite3_stmt* s, int first);
    void clearRow();
    bool fetch(std::int64_t id);
    bool runRow(const std::string& sql, const Values& binds, const Values& more = Values());
    bool fetchQualified(std::int64_t id);
    void buildList();
    void refreshVersion();
    void sync() override;
    void othersSaved() override;
    Values primaryKey();
    void reposition();
    void firstRow();
    void lastRow();
    void ensurePos();
    void toFirst() override;
    void toLast() override;
    bool toNext() override;
    bool toPrior() override;
    int count() override;
    int position() override;
    bool hasRow() override { return current != 0; }
    Bookmark currentBookmark() override { return current; }
    bool qualifies(Bookmark b) override;
    void toBookmark(Bookmark b) override;
    bool moveToQueryRow(const std::string& sql, const Values& binds, const Values& more = Values());

    // ---- read-ahead (table_read_ahead.cpp)
    static bool isText(FieldType t) { return t == FieldType::Alpha || t == FieldType::Memo; }
    void readBlock(detail::CachedStmt& s);
    bool takeFromBlock(std::int64_t id);
    void fetchAt(int p, int dir, std::int64_t previous);

    // ---- editing, posting and deleting (table_editing.cpp)
    void insert();
    void revertInsert();
    void edit();
    std::int64_t writeBuffer(bool inserting, std::int64_t id);
    void postRecord() override;
    void cancelRecord() override;
    void deleteRecord();
    void emptyTable();

    // ---- the record check: the row watch, the stored row, the refusals (table_record_check.cpp)
    void startWatch(std::int64_t id);
    void stopWatch();
    // Work tables live in the session's own scratch database: no other
    // program writes them.
    bool shared() const { return layout->schema == Schema::Main; }
    // A write of the data set outside any transaction of the caller: it
    // takes the write lock itself.
    bool writesAlone() const { return shared() && sqlite3_get_autocommit(db->db); }
    bool readStored(const Values& base, std::int64_t id, std::int64_t& foundId, Values& stored);
    std::vector<std::size_t> fieldsChanged(const Values& base, const Values& stored) const;
    std::vector<std::size_t> changedByOthers(const Values& base, const Values& stored,
                                             const Database::Impl::RowWatch* own) const;
    const Database::Impl::RowWatch* ownWrites() const { return watching ? &watch : nullptr; }
    void rebaseEdit(const Values& stored, std::int64_t id);
    RowChanged changedMeanwhile(const Values& base, const Values& stored, std::int64_t id, bool deleting,
                                const Database::Impl::RowWatch* own);
    void refuseBlankKey() const;
    // The row at rowid `id` the edit began from was deleted meanwhile:
    // nothing is written, and the lists over it take the deletion in as told.
    [[noreturn]] void refuseGoneRow(std::int64_t id) const;
    KeyViolation usedValues(const KeyViolation& engine) const;
    // Under the write lock: every record the buffer names by a reference
    // the post writes (all of a new row's, the ones an edit set) is still
    // stored; throws RowGone naming the first one gone.
    void refuseMissingReferences(bool inserting);
    std::int64_t checkedRow(const Values& base, bool deleting);
};

}  // namespace ledgrix::db
