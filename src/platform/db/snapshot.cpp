// The copy of a data set through SQLite, and the connection helpers the
// check and the replacement share (snapshot_int.h).
#include "platform/db/snapshot.h"

#include "platform/db/database.h"
#include "platform/db/db_int.h"
#include "platform/db/snapshot_int.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <memory>
#include <thread>

namespace ledgrix::db {

namespace detail {

// Copies a data set's database file into a new file through SQLite's online backup, on top of a
// few small connection helpers. snapshotDataSet locates and opens the source, then hands its
// connection to copyInto, which creates the target, steps the backup and reports size and time.
// Failures on that path leave as DbError with an SQLite code, which isDiskFull can classify.
Connection openExisting(const QString& file, int& rc) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(utf8(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before rc is looked at: a failed open can still hand back a handle, which has to be
    // closed and holds the error text.
    Connection connection(db);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, SnapshotBusyTimeoutMs);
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
    // Copied into a QString first, because the next line frees SQLite's buffer.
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
    // A statement that gives no row ends here too. The exception is built before the statement is
    // finalized, so the text is still that of the failed call.
    throw DbError(errorOf(db, rc), sqlite3_extended_errcode(db));
}

SnapshotStats copyInto(sqlite3* source, const QString& target, const QString& what, bool synced) {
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
    // SQLite records a failed init on the destination connection, so text and code come from the
    // copy, not the source.
    if (!backup)
        throw DbError(QStringLiteral("Cannot copy the data set: ") + errorOf(copy.get(), SQLITE_ERROR),
                      sqlite3_extended_errcode(copy.get()));
    // All pages in one step: one read transaction of the source, so one commit's state.
    QElapsedTimer clock;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(SnapshotBusyTimeoutMs);
    double copyMs = 0;
    for (;;) {
        // Restarted for each try, so copyMs covers the last step alone: 2,500,000 ns gives 2.5 ms.
        clock.start();
        rc = sqlite3_backup_step(backup, -1);
        copyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // The deadline is looked at only after a step, so at least one is tried; any result other
        // than busy or locked ends the loop at once.
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || std::chrono::steady_clock::now() > giveUp)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const QString reason = QString::fromUtf8(sqlite3_errstr(rc));
        // Closed before the removal, since Windows does not delete a file that SQLite holds open.
        copy.reset();
        QFile::remove(target);
        throw DbError(QStringLiteral("Cannot copy the data set in %1: %2").arg(what, reason), rc);
    }
    copy.reset();
    return {QFileInfo(target).size(), copyMs};
}

}  // namespace detail

using namespace detail;

SnapshotStats snapshotDataSet(const QString& directory, const QString& target, bool synced) {
    const QString sourceFile = QDir(directory).absoluteFilePath(QLatin1String(Database::FileName));
    if (!QFileInfo(sourceFile).isFile())
        throw DbError(QStringLiteral("There is no data set in %1").arg(QDir::toNativeSeparators(directory)),
                      SQLITE_CANTOPEN);
    Connection source = openDataSetFile(sourceFile, directory);
    return copyInto(source.get(), target, QDir::toNativeSeparators(directory), synced);
}

bool isDiskFull(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    // The mask reduces an extended code to its primary one. The write failure is compared whole:
    // SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10, the code shared by all I/O errors, reads
    // included.
    return db && ((db->code() & 0xff) == SQLITE_FULL || db->code() == SQLITE_IOERR_WRITE);
}

}  // namespace ledgrix::db
