#pragma once
// A consistent copy of a data set taken through SQLite itself, and SQLite's
// own check of a database file. A backup copies the data set this way instead
// of copying its database file and write-ahead log, which another program may
// change between (or during) the two copies.

#include <QString>
#include <QStringList>
#include <functional>
#include <cstdint>
#include <exception>
#include <memory>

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
// Unless `synced`, the copy is written without syncs or a journal: for a
// private copy that is checked before it is used.
SnapshotStats snapshotDataSet(const QString& directory, const QString& target, bool synced = true);

// SQLite's integrity check of the database file `file`, as thorough as one
// `PRAGMA integrity_check` but run as several checks side by side on read
// connections of their own: the problems they list, empty when the file is
// sound. A file that cannot be read as a database gives the error instead.
// The check writes nothing to the file. `file` is a private copy (a snapshot
// or an unpacked backup), never a data set in use: the check reads it
// through memory mapping.
QStringList integrityProblems(const QString& file);

// A write failed for want of room (or was refused): SQLite's "database or
// disk is full" and its failed writes.
bool isDiskFull(const std::exception& error);

// The restore mark of a database file (its application id): 0 when it has
// none or cannot be read.
std::int32_t restoreMarkOf(const QString& file);
// Throws DbError.
void setRestoreMark(const QString& file, std::int32_t mark);
// A copy that a restore kept of the data set in `directory`, looked at by the
// start after a restore may have been killed: a copy without a restore mark
// is left alone; one whose mark the data set bears is kept (the restore
// committed) and loses the mark; one whose restore did not commit (the data
// set is still the one copied) is removed. False when it was removed.
bool settleKeptCopy(const QString& keptFile, const QString& directory);

// Puts a database file in place of the data set in a directory through SQLite
// itself, while other programs keep the data set open: they read the new rows
// at their next statement and their later saves go into it. Nothing replaces
// or renames the data set's files.
//
//   keep(kept)      the data set as it now stands, copied as snapshotDataSet
//                   does; may run on a thread of its own while the caller
//                   checks the file to put in place
//   replace(file, keptAs)
//                   takes the data set's write lock, brings the kept copy up
//                   to date when another program saved since it was taken,
//                   moves it to `keptAs` and copies `file` into the data set
//                   with SQLite's online backup, as one write transaction;
//                   the copy and `file` bear a new restore mark for that
//                   time (see settleKeptCopy)
//
// The data set keeps its own journal mode; `file` is given it and the mark of
// the drive the data set lies on (markForDriveOf) before it is
// copied in.
class DataSetReplacement {
public:
    // Throws DbError when the data set cannot be opened.
    explicit DataSetReplacement(const QString& directory);
    ~DataSetReplacement();
    DataSetReplacement(const DataSetReplacement&) = delete;
    DataSetReplacement& operator=(const DataSetReplacement&) = delete;

    // Throws DbError (busy past the busy timeout, disk full); `kept` is then removed.
    void keep(const QString& kept);
    // Throws DbError; isBusy() when another program held the write lock past
    // the busy timeout (3 s), or saved in the moment between the kept copy's
    // write lock and the restore's (with a rollback journal). The data set is
    // then as it was.
    // With `keptAs` (on the kept copy's file system) the kept copy is renamed
    // to it, whole, before the first page of `file` is written, so that a
    // kill at any moment after the commit finds it there; when the restore
    // fails, it goes back where keep() put it.
    void replace(const QString& file, const QString& keptAs = QString());

    // Runs in that moment, for a test that needs a save to fall there.
    static void setBetweenTheLocksHook(std::function<void()> hook);
    // Runs once the restore has committed, for a test that kills it there.
    static void setCommittedHook(std::function<void()> hook);
    // Runs with the kept copy at `keptAs`, just before the commit.
    static void setBeforeCommitHook(std::function<void()> hook);
    // The last replace() was kept out by another program that only reads the
    // data set (with a rollback journal the commit waits for readers).
    bool blockedByReader() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace ledgrix::db
