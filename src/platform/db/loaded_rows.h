#pragma once
// The rows of one stored table as a screen was filled from them, kept so that
// a save replacing them can tell, inside its write transaction, whether
// another program changed, added or deleted any of them meanwhile.
//
// Rows are matched by the table's primary key (by rowid only for a table
// without one), never by rowid alone: a row deleted by another program whose
// rowid a new row took counts as deleted, and the new row as added.
// Writes by this program's own connection are no one else's: what they wrote
// is taken in (a row they updated keeps what another program changed in it
// before, so that it is still found). A row whose change a dataset's save or
// delete refused and told (RowChanged) is taken as stored: the clerk has read
// it, and the screen shows it. When no other connection committed
// anything since the rows were read (PRAGMA data_version), nothing is read
// again at all.

#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace ledgrix::db {

class Database;

// One row: its primary-key values and the compared fields' values, in
// LoadedRows::fields() order.
struct LoadedRow {
    Values key;
    Values values;
    std::int64_t rowid = 0;
};

// What another program did to one row.
struct RowChange {
    enum class Kind { Changed, Added, Deleted };
    Kind kind = Kind::Changed;
    LoadedRow loaded;   // as the screen began from (Changed, Deleted)
    LoadedRow stored;   // as stored now (Changed, Added)
    std::vector<int> changedFields;  // indexes into fields() (Changed)
};

class LoadedRows {
public:
    // Reads the rows of `table` (any spelling of its name) that `where` (SQL
    // over the table's fields with ? placeholders, bound from `params`; empty:
    // every row) selects. `fields` are the fields compared; empty: every field.
    // Throws DbError when the table cannot be read.
    LoadedRows(Database& db, const QString& table, const QString& where = QString(), const Values& params = {},
               const QStringList& fields = {});
    ~LoadedRows();
    LoadedRows(const LoadedRows&) = delete;
    LoadedRows& operator=(const LoadedRows&) = delete;

    // Reads the same rows again: the screen now starts from what is stored.
    void reload();

    const QString& table() const;        // the stored table's name
    const QStringList& keyFields() const;
    const QStringList& fields() const;
    const std::vector<LoadedRow>& rows() const;

    // The changes other programs made to these rows since they were read, in
    // key order; empty when there are none. Call it inside the write
    // transaction that replaces them, so that nothing can come in between.
    std::vector<RowChange> othersChanges() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ledgrix::db
