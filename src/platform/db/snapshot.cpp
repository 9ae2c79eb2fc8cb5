#include "platform/db/snapshot.h"

#include "platform/db/database.h"
#include "platform/db/db_int.h"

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

}  // namespace

SnapshotStats snapshotDataSet(const QString& directory, const QString& target) {
    const QString sourceFile = QDir(directory).absoluteFilePath(QLatin1String(Database::FileName));
    if (!QFileInfo(sourceFile).isFile())
        throw DbError(QStringLiteral("There is no data set in %1").arg(QDir::toNativeSeparators(directory)),
                      SQLITE_CANTOPEN);
    int rc = SQLITE_OK;
    Connection source = openExisting(sourceFile, rc);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot open the data set in %1: %2")
                          .arg(QDir::toNativeSeparators(directory), errorOf(source.get(), rc)),
                      rc);
    QFile::remove(target);
    sqlite3* rawTarget = nullptr;
    rc = sqlite3_open_v2(utf8(target).c_str(), &rawTarget,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection copy(rawTarget);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot create %1: %2").arg(target, errorOf(copy.get(), rc)), rc);

    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
    if (!backup)
        throw DbError(QStringLiteral("Cannot copy the data set: ") + errorOf(copy.get(), SQLITE_ERROR),
                      sqlite3_extended_errcode(copy.get()));
    // All pages in one step: one read transaction of the source, so one commit's state.
    QElapsedTimer clock;
    clock.start();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    double copyMs = 0;
    for (;;) {
        clock.restart();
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
        throw DbError(QStringLiteral("Cannot copy the data set in %1: %2")
                          .arg(QDir::toNativeSeparators(directory), reason),
                      rc);
    }
    copy.reset();
    return {QFileInfo(target).size(), copyMs};
}

QStringList integrityProblems(const QString& file) {
    if (!QFileInfo(file).isFile())
        return {QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(file))};
    int rc = SQLITE_OK;
    Connection db = openExisting(file, rc);
    if (rc != SQLITE_OK)
        return {errorOf(db.get(), rc)};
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

}  // namespace ledgrix::db
