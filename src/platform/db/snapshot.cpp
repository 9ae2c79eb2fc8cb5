#include "platform/db/snapshot.h"

#include "platform/db/database.h"
#include "platform/db/db_int.h"
#include "platform/db/file_system.h"
#include "platform/db/network_mark.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace ledgrix::db {

using detail::utf8;

namespace {

constexpr int BusyTimeoutMs = 3000;

// `file`: the file of a connection counted as this process's (openExisting).
struct ConnectionCloser {
    QString file;
    void operator()(sqlite3* db) const {
        sqlite3_close_v2(db);
        if (!file.isEmpty()) detail::connectionClosed(file);
    }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Opens an existing database file (never creating one) for reading and, where
// SQLite needs it for the write-ahead log's index, writing.
Connection openExisting(const QString& file, int& rc) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(utf8(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (db) detail::connectionOpened(file);
    Connection connection(db, ConnectionCloser{db ? file : QString()});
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
SnapshotStats copyInto(sqlite3* source, const QString& target, const QString& what, bool synced = true) {
    QFile::remove(target);
    sqlite3* rawTarget = nullptr;
    int rc = sqlite3_open_v2(utf8(target).c_str(), &rawTarget,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection copy(rawTarget);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot create %1: %2").arg(target, errorOf(copy.get(), rc)), rc);
    // A copy that only this program reads, and checks before use, is not
    // synced to the disk nor journaled as it is written.
    if (!synced) {
        execute(copy.get(), "PRAGMA synchronous = OFF");
        execute(copy.get(), "PRAGMA journal_mode = OFF");
    }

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

SnapshotStats snapshotDataSet(const QString& directory, const QString& target, bool synced) {
    const QString sourceFile = QDir(directory).absoluteFilePath(QLatin1String(Database::FileName));
    if (!QFileInfo(sourceFile).isFile())
        throw DbError(QStringLiteral("There is no data set in %1").arg(QDir::toNativeSeparators(directory)),
                      SQLITE_CANTOPEN);
    Connection source = openDataSetFile(sourceFile, directory);
    return copyInto(source.get(), target, QDir::toNativeSeparators(directory), synced);
}

namespace {

// Runs `sql` (a check) on `db` and adds every line it gives other than "ok".
void addCheckLines(sqlite3* db, const std::string& sql, QStringList& problems) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) {
        problems << errorOf(db, rc);
        return;
    }
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const QString line = QString::fromUtf8(text ? text : "");
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (rc != SQLITE_DONE)
        problems << errorOf(db, rc);
}

// A private copy opened for a check: pages read in place from the mapping,
// not copied into the page cache; on a network drive a read error would end
// the program there, so the file is read as usual.
//
// A file without a log beside it is opened as immutable: read only, without
// locks or a shared-memory index, so that a check writes nothing at all (a
// full disk cannot fail it). One with a log is opened as usual, and its
// check folds the log into the file.
Connection openForCheck(const QString& file, QString& error) {
    int rc = SQLITE_OK;
    Connection db;
    if (QFileInfo::exists(file + QStringLiteral("-wal"))) {
        db = openExisting(file, rc);
    } else {
        const std::string uri =
            utf8(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded)) +
            "?immutable=1";
        sqlite3* raw = nullptr;
        rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        db.reset(raw);
    }
    if (rc != SQLITE_OK) {
        error = errorOf(db.get(), rc);
        return nullptr;
    }
    if (journalModeFor(QFileInfo(file).absolutePath()) == JournalMode::WriteAheadLog)
        sqlite3_exec(db.get(), "PRAGMA mmap_size = 2147418112", nullptr, nullptr, nullptr);
    return db;
}

std::string checkOfTable(const std::string& table) {
    char* sql = sqlite3_mprintf("PRAGMA main.integrity_check(%Q)", table.c_str());
    std::string text = sql ? sql : "";
    sqlite3_free(sql);
    return text;
}

// The tables of the file, largest first by their highest row id (a cheap
// measure of size); empty when the table list cannot be read.
std::vector<std::string> tablesLargestFirst(sqlite3* db) {
    std::vector<std::pair<std::int64_t, std::string>> sized;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND rootpage > 0", -1, &raw,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return {};
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        sized.emplace_back(0, reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    sqlite3_finalize(raw);
    if (rc != SQLITE_DONE)
        return {};
    for (auto& [size, name] : sized) {
        char* sql = sqlite3_mprintf("SELECT max(rowid) FROM main.%Q", name.c_str());
        if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) == SQLITE_OK && sqlite3_step(raw) == SQLITE_ROW)
            size = sqlite3_column_int64(raw, 0);
        sqlite3_finalize(raw);
        sqlite3_free(sql);
    }
    std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> names;
    for (auto& entry : sized)
        names.push_back(std::move(entry.second));
    return names;
}

}  // namespace

QStringList integrityProblems(const QString& file) {
    if (!QFileInfo(file).isFile())
        return {QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(file))};
    QString error;
    Connection first = openForCheck(file, error);
    if (!first)
        return {error};
    // The same coverage as one `PRAGMA integrity_check`, split over several
    // read connections that run side by side:
    //  - `PRAGMA quick_check` walks every b-tree of the file and its free
    //    list, and accounts for every page: a page that nothing uses (an
    //    orphan) or that two owners share; it also checks NOT NULL and CHECK
    //    constraints. It does not look up index entries.
    //  - `PRAGMA integrity_check(<table>)`, one per table, checks that
    //    table's b-tree and its indexes' and that every index holds exactly
    //    the entries of the table's rows (and the constraints again). A check
    //    of one table skips the free list and the page accounting, which
    //    quick_check covers.
    // A file whose table list cannot be read is checked in one piece, so that
    // SQLite names the damage it meets.
    std::vector<std::string> checks{"PRAGMA main.quick_check"};
    const std::vector<std::string> tables = tablesLargestFirst(first.get());
    if (tables.empty()) {
        QStringList problems;
        addCheckLines(first.get(), "PRAGMA main.integrity_check", problems);
        return problems;
    }
    for (const std::string& table : tables)
        checks.push_back(checkOfTable(table));

    std::vector<QStringList> found(checks.size());
    std::atomic<std::size_t> next{0};
    auto work = [&](sqlite3* db) {
        for (std::size_t i = next++; i < checks.size(); i = next++)
            addCheckLines(db, checks[i], found[i]);
    };
    const std::size_t threads =
        std::min<std::size_t>(checks.size(), std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::thread> others;
    std::vector<QString> openErrors(threads);
    for (std::size_t t = 1; t < threads; ++t)
        others.emplace_back([&, t] {
            Connection db = openForCheck(file, openErrors[t]);
            if (db)
                work(db.get());
        });
    work(first.get());
    for (std::thread& thread : others)
        thread.join();
    QStringList problems;
    for (const QString& openError : openErrors)
        if (!openError.isEmpty())
            problems << openError;
    for (const QStringList& lines : found)
        for (const QString& line : lines)
            if (!problems.contains(line))
                problems << line;
    return problems;
}

// ------------------------------------------------------------ DataSetReplacement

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

bool isDiskFull(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    return db && ((db->code() & 0xff) == SQLITE_FULL || db->code() == SQLITE_IOERR_WRITE);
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
    markForDriveOf(file, m->directory);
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
    // the mark of the drive it lies on. A data set whose table list is damaged tells no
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
    execute(source.get(), "PRAGMA synchronous = OFF");  // a private file: nothing to keep safe yet
    execute(source.get(), "PRAGMA journal_mode = DELETE");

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
