#pragma once
// The words of the engine's SQL that it spells its own way, for code that
// writes SQL over the stored tables (Database statements, Query text). Such
// code builds them from here instead of writing the engine's spelling out:
//
//     "ORDER BY " + caseless("TruckID") + ", TruckKey"
//     "DELETE FROM zynTrip WHERE " + rowKey() + " = ?"
//     insertSkippingConflicts("zynCity") + " (Code) VALUES (?)"

#include <QString>
#include <QStringList>

namespace ledgrix::db {

// `operand` compared and ordered without regard to case: ASCII letters fold,
// as in case-insensitive index fields. `a = caseless(b)` ignores case; an
// ORDER BY term caseless(f) sorts "abc" and "ABC" together.
inline QString caseless(const QString& operand) { return operand + QStringLiteral(" COLLATE NOCASE"); }

// The row's own integer key in its table, apart from the table's fields:
// unique and unchanged while the row lives; a new row's key is larger than
// every stored row's, so ordering by it gives the order rows were inserted in.
// `table` qualifies it with a table name or alias ("c" -> the key of c's row).
inline QString rowKey(const QString& table = QString()) {
    return table.isEmpty() ? QStringLiteral("rowid") : table + QStringLiteral(".rowid");
}

// Appended to an INSERT: when a stored row has the same values in the `key`
// fields (a unique index of the table), that row takes `assignments`
// ("f = ...", see offered()) instead of a second row being inserted.
inline QString onConflictUpdate(const QStringList& key, const QStringList& assignments) {
    return QStringLiteral(" ON CONFLICT (") + key.join(QStringLiteral(", ")) + QStringLiteral(") DO UPDATE SET ") +
           assignments.join(QStringLiteral(", "));
}

// In the assignments of onConflictUpdate: the value the INSERT offered for `field`.
inline QString offered(const QString& field) { return QStringLiteral("excluded.") + field; }

// The start of an INSERT into `table` ("... (fields) VALUES (...)" follows)
// that leaves out a row breaking one of the table's constraints (a unique
// index, a field that must hold a value) instead of failing: the statement
// stores nothing for it and reports no change.
inline QString insertSkippingConflicts(const QString& table) {
    return QStringLiteral("INSERT OR IGNORE INTO ") + table;
}

}  // namespace ledgrix::db
