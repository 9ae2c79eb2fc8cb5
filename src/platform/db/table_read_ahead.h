#pragma once
// ReadAhead, a table cursor's read-ahead for walks (not for use outside
// src/platform/db; table_read_ahead.cpp): rows of the list fetched in blocks
// of up to BlockSize (one statement, one read transaction), growing while the
// cursor keeps moving the same way. A block keeps its rows in one flat store
// reused from block to block: numbers and dates decoded, texts as the UTF-8
// bytes SQLite gave, made strings only when their field is read. A block is
// good for the table's version it was read at; each row is handed out once.

#include "platform/db/dataset_int.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace ledgrix::db::detail {

class ReadAhead {
public:
    static constexpr int BlockSize = 128;

    // The table just opened: the block is emptied.
    void open(const TableLayout& layout);
    // The table closed: the block's memory goes.
    void close();

    // A move that is no step of a walk (a find, a jump): the next walk
    // starts small again.
    void jumped() { m_run = 0; }
    // A step of a walk in direction `dir` (1 forward, -1 back): the rows a
    // block read now should hold (under 4: none, the row is read alone).
    int step(int dir) {
        m_run = (dir > 0) == (m_run > 0) ? m_run + dir : dir;
        return std::min(BlockSize, 1 << std::min(std::abs(m_run), 7));
    }

    // Makes the block's row `id` the dataset's `row` (its texts pending in
    // `pending`) when the block, read at `version`, holds it not handed out yet.
    bool take(std::int64_t id, std::uint64_t version, Values& row, PendingTexts& pending);
    // Reads a new block at the table's `version`: the rows of `ids`
    // [from, to), or the rows `sql` gives (a "SELECT rowid, fields ..."
    // after `binds`, the list's restriction and the order key of the row
    // the walk leaves, then the count).
    void readIds(Database::Impl& db, const std::vector<std::int64_t>& ids, int from, int to, std::uint64_t version);
    void readAfter(Database::Impl& db, const std::string& sql, const Values& where, const Values& key, int count,
                   std::uint64_t version);

private:
    static bool isText(FieldType t) { return t == FieldType::Alpha || t == FieldType::Memo; }
    void begin();
    void readRows(CachedStmt& s);
    void end(std::uint64_t version);

    struct Entry {
        std::int64_t id = 0;
        std::size_t first = 0;                   // the row's first cell
        std::size_t textBegin = 0, textEnd = 0;  // the row's texts in `text`
        bool taken = false;                      // each row is handed out once
    };
    struct Block {
        std::vector<Entry> entries;             // sorted by rowid
        Values cells;                           // rows x fields; text fields blank
        std::vector<PendingTexts::Span> spans;  // rows x fields; text offsets from the row's textBegin
        std::string text;
    };
    std::vector<FieldType> m_types;  // the table's fields
    std::string m_byIds;             // the rows of BlockSize rowids
    Block m_block;
    std::uint64_t m_version = 0;
    int m_run = 0;  // consecutive steps in one direction (sign = direction)
};

}  // namespace ledgrix::db::detail
