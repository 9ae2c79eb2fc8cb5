#pragma once
// TableImpl, the cursor over one stored table (not for use outside
// src/platform/db; see dataset_int.h for how it orders, lists and refreshes).
// It is the dataset's side of the cursor: the current row, the moves, the
// events and states, composed of parts that keep their own state, each with
// its header:
// - TableSource (here): which table it opens, kept across close;
// - TableOrder (table_order.h): the index, the range and the restriction's SQL;
// - RowList (table_row_list.h): the rowids in order, the current row's place,
//   the table's version seen;
// - ReadAhead (table_read_ahead.h): the block of rows read ahead on a walk;
// - RecordCheck (table_record_check.h): the edit's base and watch, the stored
//   row read again under the write lock, the refusals;
// - RowWriter (table_editing.h): the statements that write rows.
// Its jobs each have a file: table.cpp opens and closes it and holds Table's
// interface; table_order.cpp FindKey, FindNearest, index and range;
// table_navigation.cpp the moves and freshness; table_read_ahead.cpp the
// read-ahead; table_editing.cpp insert, edit, post, cancel and delete, with
// the record check they make; table_record_check.cpp that check and the
// refusals; references.cpp the check of the records a write refers to.

#include "platform/db/dataset_int.h"
#include "platform/db/table_editing.h"
#include "platform/db/table_order.h"
#include "platform/db/table_read_ahead.h"
#include "platform/db/table_record_check.h"
#include "platform/db/table_row_list.h"

#include <memory>
#include <string>

namespace ledgrix::db {

namespace detail {

// Which stored table a cursor opens (kept across close): its name, where a
// directory or an ":alias:" in front names its data set, else the database
// name does; its schema; the index of its order ("" for the primary).
struct TableSource {
    QString tableName;
    QString databaseName;
    QString indexName;
    Schema schema = Schema::Main;

    Database& database() const;
    // The table's layout as stored now (null when there is none).
    std::shared_ptr<const TableLayout> storedLayout() const;
};

}  // namespace detail

struct TableImpl final : Dataset::Impl, detail::Handle {
    TableImpl(Table& owner, const QString& table, const QString& dbName)
        : Dataset::Impl(owner), source{table, dbName, QString(), Schema::Main} {}
    ~TableImpl() override {
        check.end();
        if (db) db->removeHandle(this);
    }

    detail::TableSource source;

    // ---- open cursor
    Database* database = nullptr;
    Database::Impl* db = nullptr;
    std::shared_ptr<const detail::TableLayout> layout;
    const std::uint64_t* counter = nullptr;
    std::string sqlFetch;  // the fields of the row at a rowid
    std::int64_t current = 0;  // the current row's rowid, 0 for none; the bookmark
    std::int64_t beforeInsertRow = 0;
    detail::TableOrder order;
    detail::RowList list;
    detail::ReadAhead readAhead;
    detail::RecordCheck check;
    detail::RowWriter writer;

    std::uint64_t version() const { return *counter + db->epoch; }
    const Filter::Node* activeFilter() const { return filtered && !filter.isEmpty() ? filter.root().get() : nullptr; }
    // The buffer of an edit of the current row under way (null for none).
    Values* editBuffer() { return state == State::Edit ? &buffer : nullptr; }

    // ---- open and close (table.cpp)
    void openCursor() override;
    void closeCursor() override;
    void databaseClosing() override { close(true); }
    QString storedTable() const override { return layout ? layout->def.fileName : source.tableName; }

    // ---- finds, index and range (table_order.cpp)
    void restrictionChanged() override;
    bool locateRow(const std::vector<int>& idx, const Values& values, bool caseInsensitive) override;
    bool findKey(const Values& key);
    void findNearest(const Values& key);
    void setIndexName(const QString& name);
    void setRange(const Values& start, const Values& end);
    void cancelRange();

    // ---- the current row, freshness and moves (table_navigation.cpp)
    void readRow(sqlite3_stmt* s, int first);
    void clearRow();
    bool fetch(std::int64_t id);
    // Makes the row at `p` in the list current, reading ahead in the
    // direction of travel; `previous` is the row `row` still holds (0: none).
    void fetchAt(int p, int dir, std::int64_t previous);
    bool runRow(const std::string& sql, const Values& binds, const Values& more = Values());
    bool fetchQualified(std::int64_t id);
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

    // ---- editing, posting and deleting (table_editing.cpp)
    void insert();
    void revertInsert();
    void edit();
    void postRecord() override;
    void cancelRecord() override;
    void deleteRecord();
    void emptyTable();
    // Under the write lock, at a post: the rowid of the stored row `base`
    // stands for when it still holds `base` but for what this connection
    // wrote there (an edit takes that in). Throws the Gone refusal when the
    // row is gone, RowChanged when another program changed it.
    std::int64_t checkedRow(const Values& base);
    // The refusal of a row another program changed: the dataset now holds
    // what is stored (the edit's own changes on top while editing).
    RowChanged changedMeanwhile(const Values& base, const Values& stored, std::int64_t id, bool deleting,
                                const detail::RecordCheck::RowWatch* own);
    // The current row is `stored`, at rowid `id`.
    void showStored(const Values& stored, std::int64_t id);
};

}  // namespace ledgrix::db
