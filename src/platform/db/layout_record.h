#pragma once
// The layout record (not for use outside src/platform/db): each stored
// table's definition kept as JSON in its schema's "_ledgrix_layout" table,
// and the DDL that makes a table and its indexes from a layout.

#include "platform/db/db_int.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>
#include <utility>
#include <vector>

namespace ledgrix::db::detail {

inline constexpr const char* LayoutTable = "_ledgrix_layout";

QJsonObject defToJson(const TableDef& def);
// Null when the text is not a definition (or names a field type unknown here).
std::optional<TableDef> defFromJson(const QByteArray& text);

std::string createIndexSql(const TableLayout& t, const IndexLayout& ix);
std::string createTableSql(const TableLayout& t);
// Throws DbError for a definition no table can be made from.
void validateDef(const TableDef& def);

// Whether the layout record table is there with the columns the engine reads.
bool layoutTableReadable(Database::Impl& d, Schema schema);
// Every table of the layout record with its recorded definition.
std::vector<std::pair<QString, TableDef>> recordedLayouts(Database::Impl& d, Schema schema);
// Records `def` for the stored table `stored`, over any record it had; the
// record table must be there (Database::Impl::ensureLayoutTable).
void recordLayout(Database::Impl& d, Schema schema, const QString& stored, const TableDef& def);
// Drops the record of the stored table `stored`.
void eraseLayoutRecord(Database::Impl& d, Schema schema, const QString& stored);

}  // namespace ledgrix::db::detail
