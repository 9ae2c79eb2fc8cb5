#pragma once
// RowWriter, the statements a table cursor writes rows with (not for use
// outside src/platform/db; table_editing.cpp): a new row, a row over its
// rowid, a deletion, the whole table emptied, and the next number of an
// autoincrement field.

#include "platform/db/dataset_int.h"

#include <cstdint>
#include <string>

namespace ledgrix::db::detail {

class RecordCheck;

class RowWriter {
public:
    // The table just opened on `db`.
    void open(Database::Impl& db, const TableLayout& layout);

    // Numbers the blank autoincrement fields of a new row: one past the largest stored.
    void numberNewRow(Values& buffer) const;
    // Writes `buffer` as a new row or over rowid `id`; returns the row's
    // rowid. A row gone and a duplicate are refused in the clerk's words.
    std::int64_t write(const Values& buffer, bool inserting, std::int64_t id, const RecordCheck& check) const;
    void erase(std::int64_t id) const;
    void eraseAll() const;

private:
    Database::Impl* m_db = nullptr;
    const TableLayout* m_layout = nullptr;
    std::string m_insert, m_update, m_delete;
};

}  // namespace ledgrix::db::detail
