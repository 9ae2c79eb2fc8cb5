#pragma once
// Rows written into an open report work table through one prepared INSERT,
// bound afresh for each row: for the thousands of rows of a long report far
// cheaper than appending and posting each through the table, with the same
// stored values. The caller holds the transaction; the table sees the new rows
// at its next move. The table's events do not fire (the work tables have none).

#include "platform/db/table_def.h"
#include "platform/db/value.h"

#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ledgrix::db {
class Database;
class Statement;
class Table;
}  // namespace ledgrix::db

namespace ledgrix::reports {

class WorkTableInsert {
public:
    // Rows give `columns` (field names of the open table `work`) in this order.
    // An autoincrement field not among them numbers the rows on from the
    // highest stored, as posting through the table does; every other field
    // stays blank.
    WorkTableInsert(db::Table& work, const QStringList& columns);
    ~WorkTableInsert();
    WorkTableInsert(const WorkTableInsert&) = delete;
    WorkTableInsert& operator=(const WorkTableInsert&) = delete;

    // Writes one row: a value (or a blank) per column, converted to the
    // field's kind as the table converts it. A text longer than its alpha
    // field throws db::FieldValueError, a key already used db::KeyViolation;
    // neither writes anything.
    void insert(const db::Values& row);

private:
    struct Column {
        db::FieldType type;
        int size;
        QString name;
    };
    db::Value converted(const Column& column, const db::Value& value) const;

    std::vector<Column> m_columns;
    std::optional<std::int64_t> m_lastAutoKey;  // the last number given, when a field is numbered
    std::unique_ptr<db::Statement> m_insert;
};

}  // namespace ledgrix::reports
