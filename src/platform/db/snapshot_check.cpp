// SQLite's integrity check of a private database file, run as several
// checks side by side.
#include "platform/db/snapshot.h"

#include "platform/db/db_int.h"
#include "platform/db/snapshot_int.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace ledgrix::db {

using namespace detail;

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

}  // namespace ledgrix::db
