#pragma once
// A consistent copy of a data set taken through SQLite itself, and SQLite's
// own check of a database file. A backup copies the data set this way instead
// of copying its database file and write-ahead log, which another program may
// change between (or during) the two copies.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ledgrix::db {

struct SnapshotStats {
    std::int64_t bytes = 0;  // size of the copy
    double copyMs = 0;       // time the source was read (its read transaction)
};

// Copies the data set in `directory` (its database file together with the
// commits its write-ahead log holds) into the database file `target`, which
// is replaced. The copy is read in one read transaction, so it holds the data
// set as it stood at one commit: a writer in another program never makes it
// inconsistent. In the data set's write-ahead-log mode no writer waits for the
// copy; a data set in rollback mode makes writers wait at most for the copy.
// Throws DbError (no data set there, busy past the busy timeout, disk full).
SnapshotStats snapshotDataSet(const QString& directory, const QString& target);

// SQLite's `PRAGMA integrity_check` of the database file `file`: the problems
// it lists, empty when the file is sound. A file that cannot be read as a
// database gives the error instead. The check writes nothing to the file.
QStringList integrityProblems(const QString& file);

}  // namespace ledgrix::db
