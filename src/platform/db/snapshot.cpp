#include "platform/db/snapshot.h"

#include "platform/db/database.h"
#include "platform/db/db_int.h"
#include "platform/db/file_system.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <memory>
#include <thread>

namespace ledgrix::db {

using detail::utf8;

namespace {

constexpr int BusyTimeoutMs = 3000;

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Opens an existing database file (never creating one) for reading and, where
// SQLite needs it for the write-ahead log's index, writing.
Connection openExisting(const QString& file, int& rc) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(utf8(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(db);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
    }
    return connection;
}

QString errorOf(sqlite3* db, int rc) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

Connection openDataSetFile(const QString& file, const QString& directory) {
    int rc = SQLITE_OK;
    Connection db = openExisting(file, rc);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot open the data set in %1: %2")
                          .arg(QDir::toNativeSeparators(directory), errorOf(db.get(), rc)),
                      rc);
    return db;
}

void execute(sqlite3* db, const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const QString text = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        throw DbError(text, sqlite3_extended_errcode(db));
}

std::int64_t scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW)
        return sqlite3_column_int64(raw, 0);
    throw DbError(errorOf(db, rc), sqlite3_extended_errcode(db));
}

// Copies every page of the open database `source` into the database file
// `target`, which is replaced, in one read transaction of the source (the
// one it has open, if any). `what` names the source in errors.
SnapshotStats copyInto(sqlite3* source, const QString& target, const QString& what) {
    QFile::remove(target);
    sqlite3* rawTarget = nullptr;
    int rc = sqlite3_open_v2(utf8(target).c_str(), &rawTarget,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection copy(rawTarget);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot create %1: %2").arg(target, errorOf(copy.get(), rc)), rc);

    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    if (!backup)
        throw DbError(QStringLiteral("Cannot copy the data set: ") + errorOf(copy.get(), SQLITE_ERROR),
                      sqlite3_extended_errcode(copy.get()));
    // All pages in one step: one read transaction of the source, so one commit's state.
    QElapsedTimer clock;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    double copyMs = 0;
    for (;;) {
        clock.start();
        rc = sqlite3_backup_step(backup, -1);
        copyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || std::chrono::steady_clock::now() > giveUp)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const QString reason = QString::fromUtf8(sqlite3_errstr(rc));
        copy.reset();
        QFile::remove(target);
        throw DbError(QStringLiteral("Cannot copy the data set in %1: %2").arg(what, reason), rc);
    }
    copy.reset();
    return {QFileInfo(target).size(), copyMs};
}

}  // namespace

SnapshotStats snapshotDataSet(const QString& directory, const QString& target) {
    const QString sourceFile = QDir(directory).absoluteFilePath(QLatin1String(Database::FileName));
    if (!QFileInfo(sourceFile).isFile())
        throw DbError(QStringLiteral("There is no data set in %1").arg(QDir::toNativeSeparators(directory)),
                      SQLITE_CANTOPEN);
    Connection source = openDataSetFile(sourceFile, directory);
    return copyInto(source.get(), target, QDir::toNativeSeparators(directory));
}

QStringList integrityProblems(const QString& file) {
    if (!QFileInfo(file).isFile())
        return {QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(file))};
    int rc = SQLITE_OK;
    Connection db = openExisting(file, rc);
    if (rc != SQLITE_OK)
        return {errorOf(db.get(), rc)};
    // Pages read in place from the mapping, not copied into the page cache;
    // on a network drive a read error would end the program there, so the
    // file is read as usual.
    if (journalModeFor(QFileInfo(file).absolutePath()) == JournalMode::WriteAheadLog)
        sqlite3_exec(db.get(), "PRAGMA mmap_size = 2147418112", nullptr, nullptr, nullptr);
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (rc != SQLITE_OK)
        return {errorOf(db.get(), rc)};
    QStringList problems;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const QString line = QString::fromUtf8(text ? text : "");
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (rc != SQLITE_DONE)
        problems << errorOf(db.get(), rc);
    return problems;
}

// ------------------------------------------------------------ DataSetReplacement

namespace {
std::function<void()> betweenTheLocks;
std::function<void()> committedHook;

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

struct DataSetReplacement::Impl {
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
        execute(holder.get(), "COMMIT");
        return version;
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
    sqlite3_busy_timeout(live.get(), BusyTimeoutMs);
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
    const std::int64_t mark = scalar(live.get(), "PRAGMA main.user_version");
    execute(source.get(), "PRAGMA synchronous = OFF");  // a private file: nothing to keep safe yet
    execute(source.get(), "PRAGMA journal_mode = DELETE");
    execute(source.get(), ("PRAGMA user_version = " + std::to_string(mark)).c_str());

    sqlite3_backup* backup = sqlite3_backup_init(live.get(), "main", source.get(), "main");
    if (!backup)
        throw DbError(QStringLiteral("Cannot restore the data set in %1: %2").arg(m->where(), errorOf(live.get(), SQLITE_ERROR)),
                      sqlite3_extended_errcode(live.get()));
    std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> running(backup, sqlite3_backup_finish);
    auto failed = [&](int code) {
        running.reset();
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
    const unsigned copiedVersion = writeAheadLog ? 0 : m->bringKeptCopyUpToDateHoldingTheWriteLock(live.get());
    if (betweenTheLocks)
        betweenTheLocks();
    // Copying no page takes the data set's write lock (waiting up to the busy
    // timeout) and holds it to the end of the copy.
    rc = sqlite3_backup_step(backup, 0);
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw failed(rc);
    // Another program's save in the moment between the two locks is in no
    // copy: the restore gives way, as to a save that holds the lock.
    if (!writeAheadLog && Impl::dataVersion(live.get()) != copiedVersion)
        throw failed(SQLITE_BUSY);
    if (writeAheadLog)
        m->bringKeptCopyUpToDate();
    // The kept copy is in its place before the data set changes: from the
    // commit on it is the only copy of the data set as it was.
    KeptCopyMove moved(m->kept, keptAs);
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
    if (writeAheadLog)
        sqlite3_wal_checkpoint_v2(live.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace ledgrix::db
