#pragma once
// What the copy, the check and the replacement of a data set file share:
// connections of their own on database files, opened apart from any
// Database, and the page copy of one database into a new file.

#include "platform/db/snapshot.h"

#include <sqlite3.h>

#include <QString>
#include <cstdint>
#include <memory>

namespace ledgrix::db::detail {

// How long a snapshot connection waits for another program's lock.
constexpr int SnapshotBusyTimeoutMs = 3000;

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Opens an existing database file (never creating one) for reading and, where
// SQLite needs it for the write-ahead log's index, writing.
Connection openExisting(const QString& file, int& rc);
// SQLite's text for the failure `rc` of `db` (or of opening it, when null).
QString errorOf(sqlite3* db, int rc);
// openExisting on a data set's database file; throws DbError naming `directory`.
Connection openDataSetFile(const QString& file, const QString& directory);
// Throws DbError with SQLite's text and code.
void execute(sqlite3* db, const char* sql);
// The first column of the first row `sql` gives; throws DbError.
std::int64_t scalar(sqlite3* db, const char* sql);
// Copies every page of the open database `source` into the database file
// `target`, which is replaced, in one read transaction of the source (the
// one it has open, if any). `what` names the source in errors.
SnapshotStats copyInto(sqlite3* source, const QString& target, const QString& what, bool synced = true);

}  // namespace ledgrix::db::detail
