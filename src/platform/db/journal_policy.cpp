// The journal policy: a data set on a local disk is kept in write-ahead mode,
// one on a network drive in rollback mode and marked shared in its own file.
// Refused: a network drive whose locks do not reach the file for each
// program, a data set that another program holds in write-ahead mode through
// a network drive, and a data set marked shared through a local path.
#include "platform/db/db_int.h"
#include "platform/db/file_system.h"
#include "platform/db/network_mark.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <map>
#include <mutex>
#include <sys/stat.h>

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

QString switchedUnderThisProgramText(const QString& directory) {
    return QStringLiteral("The change was not saved: the data set in %1 was opened meanwhile through a network drive "
                          "by a program that keeps it for the network share, and this program, which opened it "
                          "through this computer's own disk, can no longer save into it safely. Close Ledgrix here "
                          "and open the data set through the network share.")
        .arg(QDir::toNativeSeparators(directory));
}

// What the first 100 bytes of an SQLite database file say about it.
struct FileHeader {
    bool writeAhead = false;  // the file format versions of write-ahead mode (bytes 18 and 19)
    int userVersion = 0;      // big-endian at byte 60
};

// Read with a plain file open, which only comes before this process has any
// connection to the file; nullopt for a file that is missing or too short
// to be a database (SQLite makes it or refuses it).
std::optional<FileHeader> readFileHeader(const QString& file) {
    if (connectedInThisProcess(file)) return std::nullopt;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.read(100);
    f.close();
    if (bytes.size() < 100 || !bytes.startsWith(QByteArrayLiteral("SQLite format 3"))) return std::nullopt;
    const auto byte = [&bytes](int at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])); };
    FileHeader header;
    header.writeAhead = byte(18) == 2 || byte(19) == 2;
    header.userVersion = static_cast<int>(byte(60) << 24 | byte(61) << 16 | byte(62) << 8 | byte(63));
    return header;
}

bool logFilesBeside(const QString& file) {
    return QFileInfo::exists(file + QStringLiteral("-wal")) || QFileInfo::exists(file + QStringLiteral("-shm"));
}

std::optional<Database::Impl::FileIdentity> identityOf(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return std::nullopt;
    return Database::Impl::FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::mutex& connectionCountLock() {
    static std::mutex lock;
    return lock;
}

std::map<QString, int>& connectionCounts() {
    static std::map<QString, int> counts;
    return counts;
}

QString countedName(const QString& file) { return QDir::cleanPath(QFileInfo(file).absoluteFilePath()); }

}  // namespace

void detail::connectionOpened(const QString& file) {
    const std::lock_guard<std::mutex> guard(connectionCountLock());
    ++connectionCounts()[countedName(file)];
}

void detail::connectionClosed(const QString& file) {
    const std::lock_guard<std::mutex> guard(connectionCountLock());
    auto it = connectionCounts().find(countedName(file));
    if (it != connectionCounts().end() && --it->second <= 0) connectionCounts().erase(it);
}

bool detail::connectedInThisProcess(const QString& file) {
    const std::lock_guard<std::mutex> guard(connectionCountLock());
    return connectionCounts().count(countedName(file)) > 0;
}

// The mark and the journal mode are read from the file itself before SQLite
// opens it: a connection through the local disk cannot see the locks of the
// programs on a share, and would take a share program's journal for one a
// crash left and roll its commit back. Through a network drive, a set in
// write-ahead mode with a log beside it is held by a program on the folder's
// own computer (or by one on the share that is just taking it out of that
// mode, which is waited for): switching it would delete that program's log
// under it.
void Database::Impl::refuseByFileHeader() const {
    const QString file = dataSetFile();
    if (journalModeFor(directory) == JournalMode::WriteAheadLog) {
        const std::optional<FileHeader> header = readFileHeader(file);
        if (header && header->userVersion == SharedOverNetworkMark)
            throw MarkedShared(sharedThroughNetworkText(directory));
        return;
    }
    const QDeadlineTimer deadline(BusyTimeoutMs);
    for (;;) {
        const std::optional<FileHeader> header = readFileHeader(file);
        if (!header || !header->writeAhead || !logFilesBeside(file)) return;
        if (deadline.hasExpired()) throw HeldElsewhere(heldInWriteAheadModeText(directory), SQLITE_BUSY);
        QThread::msleep(QRandomGenerator::global()->bounded(5, 50));
    }
}

void Database::Impl::noteLogFiles() {
    const QString file = dataSetFile();
    logFile = identityOf(file + QStringLiteral("-wal"));
    logIndexFile = identityOf(file + QStringLiteral("-shm"));
}

// A program that takes the set out of write-ahead mode deletes the log and
// its index: whatever this program would commit into its log then would be
// lost. A stat of the two names opens neither file.
void Database::Impl::refuseCommitIntoSwitchedSet() const {
    if (journalMode != JournalMode::WriteAheadLog || !logFile || !logIndexFile) return;
    const QString file = dataSetFile();
    if (identityOf(file + QStringLiteral("-wal")) == logFile && identityOf(file + QStringLiteral("-shm")) == logIndexFile)
        return;
    throw DbError(switchedUnderThisProgramText(directory),
                  QStringLiteral("The write-ahead log of %1 was removed or replaced by another program").arg(file), 0);
}

namespace {

void setUserVersion(const QString& file, int mark) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(utf8(file).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, Database::Impl::BusyTimeoutMs);
        rc = sqlite3_exec(raw, ("PRAGMA user_version = " + std::to_string(mark)).c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) return;
    const int code = raw ? sqlite3_extended_errcode(raw) : rc;
    const QString engineText = QStringLiteral("Cannot mark %1: %2")
                                   .arg(QDir::toNativeSeparators(file),
                                        QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw DbError(inUseText(QFileInfo(file).absolutePath()), engineText, code);
    throwEngineError(engineText, code);
}

}  // namespace

void markForDriveOf(const QString& file, const QString& directory) {
    setUserVersion(file, journalModeFor(directory) == JournalMode::RollbackJournal ? SharedOverNetworkMark : 0);
}

void takeBackToThisComputer(const QString& directory) {
    setUserVersion(QDir(directory).absoluteFilePath(QLatin1String(Database::FileName)), 0);
}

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
    if (journalMode == JournalMode::WriteAheadLog) {
        installCheckpointHook();
        noteLogFiles();
    }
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
    if (sharedOverNetwork(db)) throw MarkedShared(sharedThroughNetworkText(directory));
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
        throw MarkedShared(sharedThroughNetworkText(directory));
    }
    // WAL with NORMAL sync: a commit costs no fsync, a crash loses at most the
    // last commits but never corrupts the file.
    exec(storedJournalMode(db) == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL");
}

}  // namespace ledgrix::db
