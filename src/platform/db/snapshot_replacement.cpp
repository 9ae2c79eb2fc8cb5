// Putting a database file in place of a data set in use, and the restore
// marks that let a start settle a restore that was killed.
#include "platform/db/snapshot.h"

#include "platform/db/database.h"
#include "platform/db/db_int.h"
#include "platform/db/snapshot_int.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <functional>
#include <memory>

namespace ledgrix::db {

using namespace detail;

namespace {
std::function<void()> betweenTheLocks;
std::function<void()> committedHook;
std::function<void()> beforeCommitHook;

// A restore mark other than none (0) and other than the data set's own.
std::int32_t newRestoreMark(std::int64_t current) {
    for (;;) {
        const auto mark = static_cast<std::int32_t>(QRandomGenerator::global()->generate());
        if (mark != 0 && mark != current)
            return mark;
    }
}

// The kept copy moved to its final name for the time of the restore, and
// back where it was unless the restore committed.
class KeptCopyMove {
public:
    KeptCopyMove(QString from, QString to) : m_from(std::move(from)), m_to(std::move(to)) {
        if (m_from.isEmpty() || m_to.isEmpty()) {
            m_to.clear();
            return;
        }
        QFile::remove(m_to);
        if (!QFile::rename(m_from, m_to))
            throw DbError(QStringLiteral("Cannot keep the data set as %1").arg(QDir::toNativeSeparators(m_to)));
    }
    ~KeptCopyMove() {
        if (!m_to.isEmpty() && !m_committed)
            QFile::rename(m_to, m_from);
    }
    KeptCopyMove(const KeptCopyMove&) = delete;
    KeptCopyMove& operator=(const KeptCopyMove&) = delete;
    void committed() { m_committed = true; }

private:
    QString m_from;
    QString m_to;
    bool m_committed = false;
};

}  // namespace

void DataSetReplacement::setBetweenTheLocksHook(std::function<void()> hook) { betweenTheLocks = std::move(hook); }

void DataSetReplacement::setCommittedHook(std::function<void()> hook) { committedHook = std::move(hook); }

void DataSetReplacement::setBeforeCommitHook(std::function<void()> hook) { beforeCommitHook = std::move(hook); }

std::int32_t restoreMarkOf(const QString& file) {
    if (!QFileInfo(file).isFile())
        return 0;
    int rc = SQLITE_OK;
    Connection db = openExisting(file, rc);
    if (rc != SQLITE_OK)
        return 0;
    try {
        return static_cast<std::int32_t>(scalar(db.get(), "PRAGMA main.application_id"));
    } catch (const DbError&) {
        return 0;
    }
}

void setRestoreMark(const QString& file, std::int32_t mark) {
    int rc = SQLITE_OK;
    Connection db = openExisting(file, rc);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(file), errorOf(db.get(), rc)),
                      rc);
    execute(db.get(), ("PRAGMA main.application_id = " + std::to_string(mark)).c_str());
}

bool settleKeptCopy(const QString& keptFile, const QString& directory) {
    const std::int32_t mark = restoreMarkOf(keptFile);
    if (mark == 0)
        return true;
    // Under the data set's write lock: a restore under way in another program
    // holds it from before its copy takes this name until its commit, so the
    // data set's mark then tells whether the copy's restore committed. A data
    // set that cannot be locked or read now is left for the next start.
    const QString liveFile = QDir(directory).absoluteFilePath(QLatin1String(Database::FileName));
    int rc = SQLITE_OK;
    Connection live = openExisting(liveFile, rc);
    if (rc != SQLITE_OK || sqlite3_exec(live.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return true;
    std::int64_t liveMark = 0;
    try {
        liveMark = scalar(live.get(), "PRAGMA main.application_id");
    } catch (const DbError&) {
        return true;
    }
    const bool committed = liveMark == mark;
    if (committed) {
        try {
            setRestoreMark(keptFile, 0);
        } catch (const DbError&) {
            // Marked still: the next start settles it again, the same way.
        }
    } else {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(keptFile + QLatin1String(suffix));
    }
    sqlite3_exec(live.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return committed;
}

struct DataSetReplacement::Impl {
    bool blockedByReader = false;
    QString directory;
    QString liveFile;
    Connection reader;  // the kept copy's source, and the watch on other programs' saves
    QString kept;
    std::int64_t keptVersion = 0;  // PRAGMA data_version of the kept copy's read transaction

    QString where() const { return QDir::toNativeSeparators(directory); }

    // The copy and its data_version in one read transaction: a later
    // data_version that differs means another connection saved since.
    void takeKeptCopy() {
        execute(reader.get(), "BEGIN");
        try {
            keptVersion = scalar(reader.get(), "PRAGMA data_version");
            copyInto(reader.get(), kept, where());
        } catch (...) {
            sqlite3_exec(reader.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        execute(reader.get(), "COMMIT");
    }
    void bringKeptCopyUpToDate() {
        if (!kept.isEmpty() && scalar(reader.get(), "PRAGMA data_version") != keptVersion)
            takeKeptCopy();
    }
    // With a rollback journal: the copy is brought up to date while a
    // connection of its own holds the write lock (readers still read), so
    // that a save under way is waited for and is in the copy, and no save
    // starts until the lock is let go for the restore to take it.
    // Returns `live`'s data version as the copy stands: a save that falls
    // between the lock let go and the restore's own shows as another.
    unsigned bringKeptCopyUpToDateHoldingTheWriteLock(sqlite3* live) {
        Connection holder = openDataSetFile(liveFile, directory);
        execute(holder.get(), "BEGIN IMMEDIATE");
        if (!kept.isEmpty())
            bringKeptCopyUpToDate();
        scalar(live, "PRAGMA main.user_version");  // reads the data set as it stands now
        const unsigned version = dataVersion(live);
        // It wrote nothing: rolled back, it lets go without the commit's
        // wait for readers (which a rollback journal's commit makes).
        execute(holder.get(), "ROLLBACK");
        return version;
    }
    // Another connection holds the data set's write lock now (a save under way).
    bool writeLockTaken() const {
        int rc = SQLITE_OK;
        Connection probe = openExisting(liveFile, rc);
        if (rc != SQLITE_OK)
            return true;
        sqlite3_busy_timeout(probe.get(), 0);
        if (sqlite3_exec(probe.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return true;
        sqlite3_exec(probe.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    static unsigned dataVersion(sqlite3* db) {
        unsigned version = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
        return version;
    }
};

DataSetReplacement::DataSetReplacement(const QString& directory) : m(std::make_unique<Impl>()) {
    m->directory = directory;
    m->liveFile = QDir(directory).absoluteFilePath(QLatin1String(Database::FileName));
    if (!QFileInfo(m->liveFile).isFile())
        throw DbError(QStringLiteral("There is no data set in %1").arg(m->where()), SQLITE_CANTOPEN);
    m->reader = openDataSetFile(m->liveFile, directory);
    // A file that is no database fails here, not halfway.
    scalar(m->reader.get(), "PRAGMA main.user_version");
}

DataSetReplacement::~DataSetReplacement() = default;

bool DataSetReplacement::blockedByReader() const { return m->blockedByReader; }

void DataSetReplacement::keep(const QString& kept) {
    m->kept = kept;
    try {
        m->takeKeptCopy();
    } catch (...) {
        QFile::remove(kept);
        m->kept.clear();
        throw;
    }
}

void DataSetReplacement::replace(const QString& file, const QString& keptAs) {
    int rc = SQLITE_OK;
    Connection source = openExisting(file, rc);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(file), errorOf(source.get(), rc)),
                      rc);
    Connection live = openDataSetFile(m->liveFile, m->directory);
    sqlite3_busy_timeout(live.get(), SnapshotBusyTimeoutMs);
    // The copy takes the page header as it stands in `file`: a rollback
    // journal there, so that a data set kept with one stays so (the backup
    // marks a data set in write-ahead mode again itself), and the data set's
    // own network mark. A data set whose table list is damaged tells no
    // journal mode: it is treated as kept with a rollback journal.
    const bool writeAheadLog = [&] {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(live.get(), "PRAGMA main.journal_mode", -1, &raw, nullptr);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
        return raw && sqlite3_step(raw) == SQLITE_ROW && sqlite3_column_text(raw, 0) &&
               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0))).toLower() ==
                   QLatin1String("wal");
    }();
    // As the program keeps the data set: in write-ahead mode the log is
    // synced at the checkpoint, not at the commit.
    if (writeAheadLog)
        execute(live.get(), "PRAGMA synchronous = NORMAL");
    const std::int64_t networkMark = scalar(live.get(), "PRAGMA main.user_version");
    execute(source.get(), "PRAGMA synchronous = OFF");  // a private file: nothing to keep safe yet
    execute(source.get(), "PRAGMA journal_mode = DELETE");
    execute(source.get(), ("PRAGMA user_version = " + std::to_string(networkMark)).c_str());
    const std::int32_t mark = newRestoreMark(scalar(live.get(), "PRAGMA main.application_id"));
    execute(source.get(), ("PRAGMA application_id = " + std::to_string(mark)).c_str());

    sqlite3_backup* backup = sqlite3_backup_init(live.get(), "main", source.get(), "main");
    if (!backup)
        throw DbError(QStringLiteral("Cannot restore the data set in %1: %2").arg(m->where(), errorOf(live.get(), SQLITE_ERROR)),
                      sqlite3_extended_errcode(live.get()));
    std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> running(backup, sqlite3_backup_finish);
    auto failed = [&](int code, bool readerHolds = false) {
        running.reset();
        m->blockedByReader = readerHolds && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED);
        const QString reason = QString::fromUtf8(sqlite3_errstr(code));
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
            return DbError(QStringLiteral("The data set in %1 is in use by another program: %2").arg(m->where(), reason),
                           code);
        return DbError(QStringLiteral("Cannot restore the data set in %1: %2").arg(m->where(), reason), code);
    };
    // With a rollback journal the restore's lock shuts out readers, so the
    // kept copy is brought up to date just before, under a write lock of its
    // own; in write-ahead mode it is brought up to date under the restore's
    // lock, so that no save falls between.
    m->blockedByReader = false;
    const unsigned copiedVersion = writeAheadLog ? 0 : m->bringKeptCopyUpToDateHoldingTheWriteLock(live.get());
    if (betweenTheLocks)
        betweenTheLocks();
    // Copying no page takes the data set's write lock (waiting up to the busy
    // timeout) and holds it to the end of the copy.
    // With a rollback journal that lock is exclusive: it waits for readers
    // too, and one that reads on past the busy timeout keeps the restore
    // out (told apart from a saver by whether the write lock is free).
    rc = sqlite3_backup_step(backup, 0);
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw failed(rc, !writeAheadLog && !m->writeLockTaken());
    // Another program's save in the moment between the two locks is in no
    // copy: the restore gives way, as to a save that holds the lock.
    if (!writeAheadLog && Impl::dataVersion(live.get()) != copiedVersion)
        throw failed(SQLITE_BUSY);
    if (writeAheadLog)
        m->bringKeptCopyUpToDate();
    // The kept copy and the data set to be bear the same restore mark: a
    // start after a kill keeps the copy when the data set bears its mark
    // (the restore committed) and removes it otherwise (settleKeptCopy).
    const bool marked = !keptAs.isEmpty() && !m->kept.isEmpty();
    if (marked)
        setRestoreMark(m->kept, mark);
    // The kept copy is in its place before the data set changes: from the
    // commit on it is the only copy of the data set as it was.
    KeptCopyMove moved(m->kept, keptAs);
    if (beforeCommitHook)
        beforeCommitHook();
    rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_DONE)
        throw failed(rc);
    moved.committed();  // the last step commits
    rc = sqlite3_backup_finish(running.release());
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot restore the data set in %1: %2").arg(m->where(), errorOf(live.get(), rc)),
                      rc);
    if (committedHook)
        committedHook();
    // Committed: the kept copy is a copy like any other from now on.
    if (marked) {
        try {
            setRestoreMark(keptAs, 0);
        } catch (const DbError&) {
            // Still marked: the next start finds the data set bearing the mark and keeps the copy.
        }
    }
    if (writeAheadLog)
        sqlite3_wal_checkpoint_v2(live.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}
}  // namespace ledgrix::db
