// The journal policy: a data set on a local disk is kept in write-ahead mode,
// one on a network drive (or once opened through one) in rollback mode, and
// a data set that another program holds in write-ahead mode is not opened
// through a network drive.
#include "platform/db/db_int.h"
#include "platform/db/file_system.h"

#include <QDir>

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

}  // namespace

void Database::Impl::chooseJournalMode(Database& owner, bool writable) {
    // A data set once opened through a network drive stays in rollback mode
    // wherever it is opened from: the program on the computer that holds the
    // folder, opening it through its own disk, would else turn it back to
    // the write-ahead log under the other computers.
    const bool onNetwork = journalModeFor(directory) == JournalMode::RollbackJournal;
    journalMode = onNetwork || sharedOverNetwork(db) ? JournalMode::RollbackJournal : JournalMode::WriteAheadLog;
    if (journalMode == JournalMode::WriteAheadLog) {
        // Replaces SQLite's automatic checkpoint inside the commit.
        installCheckpointHook();
        // WAL with NORMAL sync: a commit costs no fsync, a crash loses at most the
        // last commits but never corrupts the file.
        exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    } else {
        // A rollback journal synced at every commit, as SQLite keeps it by default.
        try {
            exec("PRAGMA journal_mode = DELETE");
        } catch (const DbError& e) {
            if (!isBusy(e)) throw;  // another program reads it in write-ahead mode: refused below
        }
        exec("PRAGMA synchronous = FULL");
        owner.requireRollbackJournal();
        if (onNetwork && !sharedOverNetwork(db) && writable) {
            try {
                exec("PRAGMA user_version = " + std::to_string(SharedOverNetworkMark));
            } catch (const DbError&) {
                // Busy: the next open through the network marks it.
            }
        }
    }
}

// A data set in write-ahead mode leaves it only when no other program has it
// open: one that a program on the folder's own computer holds in that mode
// stays in it, and the log would then be shared across computers.
void Database::requireRollbackJournal() {
    sqlite3_stmt* s = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(m_impl->db, "PRAGMA main.journal_mode", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
        mode = lowerAscii(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    if (mode == "wal")
        throw DbError(QStringLiteral("The data set in %1 lies on a network drive and is open in a program that shares "
                                     "it only with programs on its own computer. Close Ledgrix on the other computers, "
                                     "then open the data set again.")
                          .arg(QDir::toNativeSeparators(m_impl->directory)),
                      SQLITE_BUSY);
}

}  // namespace ledgrix::db
