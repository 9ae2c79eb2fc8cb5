// The journal policy: a data set on a local disk is kept in write-ahead mode,
// one on a network drive in rollback mode and marked shared in its own file.
// Refused: a network drive whose locks do not reach the file for each
// program, a data set that another program holds in write-ahead mode through
// a network drive, and a data set marked shared through a local path.
#include "platform/db/db_int.h"
#include "platform/db/file_system.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QThread>

namespace ledgrix::db {

using namespace detail;

namespace {

// The data set's user version once a program opened it through a network drive.
constexpr int SharedOverNetworkMark = 1;

bool sharedOverNetwork(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    bool marked = false;
    if (sqlite3_prepare_v2(db, "PRAGMA main.user_version", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        marked = sqlite3_column_int(s, 0) == SharedOverNetworkMark;
    sqlite3_finalize(s);
    return marked;
}

// The journal mode the data set is kept in, as SQLite reads it from the file
// ("wal", "delete", ...).
std::string storedJournalMode(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
        mode = lowerAscii(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return mode;
}

QString heldInWriteAheadModeText(const QString& directory) {
    return QStringLiteral("The data set in %1 lies on a network drive and is open in a program that shares it only "
                          "with programs on its own computer. Close Ledgrix on the other computers, then open the "
                          "data set again.")
        .arg(QDir::toNativeSeparators(directory));
}

QString sharedThroughNetworkText(const QString& directory) {
    return QStringLiteral("The data set in %1 is shared through a network drive. Open it through the network share, "
                          "on this computer too: a program that opens it through this computer's own disk cannot see "
                          "the locks of the programs on the share, and the two would damage it.")
        .arg(QDir::toNativeSeparators(directory));
}

QString locksDoNotWorkText(const QString& directory) {
    return QStringLiteral("The data set in %1 lies on a network drive whose file locks do not reach the file for "
                          "each program, so this drive cannot be shared safely: programs saving there at the same "
                          "time would damage the data set. It was not opened. Have the drive mounted with working "
                          "locks (NFS with its lock service, not nolock or local_lock=all; SMB/CIFS without nobrl), "
                          "or keep the data set on a local disk.")
        .arg(QDir::toNativeSeparators(directory));
}

}  // namespace

void Database::Impl::refuseDriveWithoutLocks(bool writable) const {
    if (writable && journalModeFor(directory) == JournalMode::RollbackJournal &&
        lockCheckFor(directory) == LockCheck::NotSeen)
        throw OpenRefused(locksDoNotWorkText(directory));
}

void Database::Impl::chooseJournalMode(bool writable, const QString& shown) {
    if (journalModeFor(directory) == JournalMode::RollbackJournal) keepRollbackJournal(writable, shown);
    else keepWriteAheadLog();
    // The mode as the data set holds it now, whatever this open asked for.
    journalMode = storedJournalMode(db) == "wal" ? JournalMode::WriteAheadLog : JournalMode::RollbackJournal;
    // Replaces SQLite's automatic checkpoint inside the commit.
    if (journalMode == JournalMode::WriteAheadLog) installCheckpointHook();
}

// Leaving the write-ahead log takes the data set alone for a moment, and
// SQLite does not wait for that: a connection that read the set in
// write-ahead mode keeps every other from leaving it, so two programs opening
// a set just put on the share would each stop the other. Each lets go (closes
// its connection) and tries again a random moment later, for as long as a
// write waits for a lock; the set is refused only when it is still in
// write-ahead mode then: a program on the folder's own computer holds it so.
void Database::Impl::keepRollbackJournal(bool writable, const QString& shown) {
    const QDeadlineTimer deadline(BusyTimeoutMs);
    while (storedJournalMode(db) == "wal") {
        try {
            exec("PRAGMA journal_mode = DELETE");
        } catch (const DbError& e) {
            if (!isBusy(e)) throw;
        }
        if (storedJournalMode(db) != "wal") break;
        if (deadline.hasExpired()) throw HeldElsewhere(heldInWriteAheadModeText(directory), SQLITE_BUSY);
        closeConnection();
        QThread::msleep(QRandomGenerator::global()->bounded(5, 50));
        openConnection(writable, shown);
    }
    // A rollback journal synced at every commit, as SQLite keeps it by default.
    exec("PRAGMA synchronous = FULL");
    // Marked in the file itself, so that a program on the folder's own
    // computer meets the mark whatever path it opens the set through.
    if (!writable || sharedOverNetwork(db)) return;
    // One statement, written on its own at open (before the commit hook that
    // refuses such writes is installed): a busy data set fails the open with
    // the "in use" text, which the start-up offers to try again.
    try {
        exec("PRAGMA user_version = " + std::to_string(SharedOverNetworkMark));
    } catch (const DbError& e) {
        if (!isBusy(e)) throw;
        throw DbError(inUseText(directory), e.code());
    }
}

// A program on the folder's own computer cannot see the locks of the
// programs on the share: a set marked shared is not opened through a local
// path. Any other is taken into write-ahead mode, unless another program
// holds it with a rollback journal (it stays so, and journalMode says so).
void Database::Impl::keepWriteAheadLog() {
    if (sharedOverNetwork(db)) throw OpenRefused(sharedThroughNetworkText(directory));
    try {
        exec("PRAGMA journal_mode = WAL");
    } catch (const DbError& e) {
        if (!isBusy(e)) throw;
    }
    // Marked by a program on the share in the meantime: the set goes back to
    // the journal the share keeps it with.
    if (sharedOverNetwork(db)) {
        try {
            exec("PRAGMA journal_mode = DELETE");
        } catch (const DbError&) {
            // Held by a program on the share, which keeps it in rollback mode.
        }
        throw OpenRefused(sharedThroughNetworkText(directory));
    }
    // WAL with NORMAL sync: a commit costs no fsync, a crash loses at most the
    // last commits but never corrupts the file.
    exec(storedJournalMode(db) == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL");
}

}  // namespace ledgrix::db
