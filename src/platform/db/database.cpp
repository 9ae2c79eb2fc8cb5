// Database: the connection on a data set's folder, its work schema, running
// SQL, and catching up with other programs' commits. The hooks, the journal
// policy, the layout record, schema maintenance, the statement cache,
// transactions and Statement each have a file of their own.
#include "platform/db/db_int.h"
#include "platform/db/open_mode.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace ledgrix::db {

using namespace detail;

namespace {

constexpr const char* WorkFileName = "ledgrix_work.sqlite";

// A function-local static is built on first use, so a hook can be set before any Database exists.
// While it is empty, the constructor opens every data set for writing.
ReadOnlyOpenHook& readOnlyOpenHook() {
    static ReadOnlyOpenHook hook;
    return hook;
}

}  // namespace

// ---------------------------------------------------------------- Impl

Database::Impl::~Impl() {
    // The loop runs over a copy, because a handle told of the closing may take itself out of
    // `handles` through removeHandle().
    std::vector<Handle*> hs = handles;
    for (Handle* h : hs) h->databaseClosing();
    handles.clear();
    finalizeCache();
    if (db) {
        sqlite3_wal_hook(db, nullptr, nullptr);  // closing folds the log back itself
        while (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr)) sqlite3_finalize(s);
        // sqlite3_close_v2 frees the connection at once only when no statement is left on it; with
        // one left, it would stay open behind the scenes until that statement was finalized. Hence
        // the sweep just before.
        sqlite3_close_v2(db);
    }
}

// Text and code are both read from the connection, which keeps only its latest error, so this has
// to be called before any other SQLite call on `db`. `rc` counts only where there is no
// connection.
void Database::Impl::fail(const QString& what, int rc) const {
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throwEngineError(what.isEmpty() ? msg : what + QStringLiteral(": ") + msg, db ? sqlite3_extended_errcode(db) : rc);
}

// A duplicate key becomes a KeyViolation, so that callers can catch it by type; other failures go
// through throwEngineError. With `what` "Rates" and `value` "42" the text reads "Key violation in
// Rates (42): " and then the engine's message.
void Database::Impl::failStep(const QString& what, int rc, const QString& value) const {
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE) {
        QString text = QStringLiteral("Key violation");
        if (!what.isEmpty()) text += QStringLiteral(" in ") + what;
        if (!value.isEmpty()) text += QStringLiteral(" (") + value + QStringLiteral(")");
        throw KeyViolation(text + QStringLiteral(": ") + msg, ext);
    }
    if (!value.isEmpty()) msg += QStringLiteral(" (") + value + QStringLiteral(")");
    throwEngineError(what.isEmpty() ? msg : what + QStringLiteral(": ") + msg, ext);
}

// Compiles exactly one statement, which the caller owns and must finalize. Blanks and semicolons
// may follow it, but anything else counts as a second statement: "SELECT 1;" passes, while "SELECT
// 1; -- x" is refused for its comment.
sqlite3_stmt* Database::Impl::prepareRaw(const std::string& sql, Effects* effects) {
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    Effects local;
    // `capture` is set only while SQLite compiles the text and is cleared before anything below
    // can throw, so it does not outlive the Effects it points to. With no `effects` given, what is
    // gathered goes into `local` and is dropped.
    capture = effects ? effects : &local;
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, &tail);
    capture = nullptr;
    if (rc != SQLITE_OK) fail(QStringLiteral("Cannot prepare \"%1\"").arg(QString::fromStdString(sql)), rc);
    while (tail && *tail && (*tail == ' ' || *tail == '\n' || *tail == '\r' || *tail == '\t' || *tail == ';')) ++tail;
    if (tail && *tail) {
        sqlite3_finalize(s);
        throw DbError(QStringLiteral("More than one statement in \"%1\"").arg(QString::fromStdString(sql)));
    }
    // Blank text, or a comment alone, compiles without an error to a null statement.
    if (!s) throw DbError(QStringLiteral("No statement in \"%1\"").arg(QString::fromStdString(sql)));
    return s;
}

// Each statement is compiled only after the one before it has run, so a later one may use a table
// an earlier one made. Rows are stepped through and dropped. No transaction is opened here: when
// one statement fails, those before it stay done unless the caller has a transaction around the
// call.
void Database::Impl::exec(const std::string& sql) {
    const char* p = sql.c_str();
    while (p && *p) {
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        Effects e;
        capture = &e;
        const int rc = sqlite3_prepare_v2(db, p, -1, &s, &tail);
        capture = nullptr;
        if (rc != SQLITE_OK) fail(QStringLiteral("Cannot run \"%1\"").arg(QString::fromUtf8(p)), rc);
        p = tail;
        if (!s) continue;  // blank or comment
        int src;
        while ((src = sqlite3_step(s)) == SQLITE_ROW) {}
        if (src != SQLITE_DONE) {
            // Everything the error needs is copied before the finalize, since the text sqlite3_sql
            // returns belongs to the statement and goes with it.
            const int ext = sqlite3_extended_errcode(db);
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            const QString text = QString::fromUtf8(sqlite3_sql(s));
            sqlite3_finalize(s);
            if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
                throw KeyViolation(QStringLiteral("Key violation: ") + msg, ext);
            throwEngineError(QStringLiteral("\"%1\" failed: %2").arg(text, msg), ext);
        }
        sqlite3_finalize(s);
        // Counters move only after the statement has run to its end; a failed one has thrown above
        // and bumps nothing.
        applyEffects(e);
    }
}

void Database::Impl::applyEffects(const Effects& e) {
    for (const std::string& k : e.tables) bump(k);
    if (e.global) bumpAll();
    if (!e.tables.empty() && !ownWriteLogs.empty()) takeInOwnWrites();
}

// Each number has an allocation of its own, so the pointer returned stays good when `counters`
// grows. A key met for the first time starts at 1.
std::uint64_t* Database::Impl::counterSlot(const std::string& key) {
    auto it = counters.find(key);
    if (it == counters.end()) it = counters.emplace(key, std::make_unique<std::uint64_t>(1)).first;
    return it->second.get();
}


void Database::Impl::removeHandle(Handle* h) {
    handles.erase(std::remove(handles.begin(), handles.end(), h), handles.end());
}

void Database::Impl::requireSchema(Schema schema) const {
    if (schema == Schema::Work && !workAttached())
        throw DbError(QStringLiteral("No work directory is set for work tables"));
}

// ---------------------------------------------------------------- Database

namespace {

StatementStartHook& statementStartHookSlot() {
    static StatementStartHook hook;
    return hook;
}

// For SQLITE_TRACE_STMT the last argument is the statement's SQL with its parameters not filled
// in, so bound values do not reach the hook.
int traceStatementStart(unsigned /*event*/, void* /*context*/, void* /*statement*/, void* text) {
    if (const StatementStartHook& hook = statementStartHookSlot())
        hook(QString::fromUtf8(static_cast<const char*>(text)));
    return 0;
}

}  // namespace

void setStatementStartHook(StatementStartHook hook) { statementStartHookSlot() = std::move(hook); }

Database::Database(const QString& directory) : m_impl(std::make_unique<Impl>()) {
    QDir dir(directory);
    // The empty string needs its own test: QDir takes it for the current directory, which exists.
    if (directory.isEmpty() || !dir.exists())
        throw DbError(QStringLiteral("Directory %1 does not exist").arg(directory));
    Impl& d = *m_impl;
    d.directory = QDir::cleanPath(dir.absolutePath());
    const bool writable = !(readOnlyOpenHook() && readOnlyOpenHook()(d.directory));
    // This comes before the open because opening for writing can create the file.
    d.refuseDriveWithoutLocks(writable);
    d.openConnection(writable, directory);
    // The journal mode is chosen before the hooks: SQLite changes it only
    // outside a transaction, so those statements write the data set on their own.
    d.chooseJournalMode(writable, directory);
    d.installHooks();
    // A negative cache_size counts KiB, so -32000 allows about 32 MB of pages. With foreign_keys
    // off, SQLite does not enforce REFERENCES clauses itself.
    d.exec("PRAGMA cache_size = -32000; PRAGMA foreign_keys = OFF");
    // The starting point for catchUp(): only commits by others after this reading count as news.
    d.dataVersion = d.readDataVersion();
}

// `directory` must be set already; `shown` is the caller's spelling and serves the error text
// alone.
void Database::Impl::openConnection(bool writable, const QString& shown) {
    const std::string file = utf8(QDir(directory).absoluteFilePath(QLatin1String(FileName)));
    // A connection is used by one thread at a time (the program's main
    // thread), so SQLite need not lock it around every call.
    const int mode = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(file.c_str(), &db, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite usually hands back a connection even when the open fails, and it must be closed.
        // The message is copied first, and `db` goes back to null so that ~Impl does not close it
        // again.
        sqlite3_close_v2(db);
        db = nullptr;
        throw DbError(QStringLiteral("Cannot open the database in %1: %2").arg(shown, msg), rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatementStart, nullptr);
}

// Needs an open connection. Statements are finalized without telling whoever holds them, so no
// pointer to one may be used afterwards.
void Database::Impl::closeConnection() {
    while (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr)) sqlite3_finalize(s);
    sqlite3_close_v2(db);
    db = nullptr;
}

// Defaulted here rather than in the header, where Impl is incomplete and unique_ptr could not
// delete it.
Database::~Database() = default;

bool Database::existsIn(const QString& directory) {
    return QFileInfo(QDir(directory).filePath(QLatin1String(FileName))).isFile();
}

const QString& Database::directory() const { return m_impl->directory; }

JournalMode Database::journalMode() const { return m_impl->journalMode; }

Database::Impl& Database::impl() const { return *m_impl; }

// The old work database is detached before the new directory is checked, so when this throws for a
// missing directory, none is attached any more. An empty `directory` just detaches.
void Database::attachWorkDirectory(const QString& directory) {
    Impl& d = *m_impl;
    if (!sqlite3_get_autocommit(d.db)) throw DbError(QStringLiteral("Cannot change the work directory inside a transaction"));
    if (d.workAttached()) {
        // A cached statement still in the middle of a read would make SQLite refuse the DETACH.
        d.finalizeCache();
        d.exec("DETACH DATABASE work");
        d.workDirectory.clear();
        d.bumpAll();
    }
    if (directory.isEmpty()) return;
    QDir dir(directory);
    if (!dir.exists()) throw DbError(QStringLiteral("Work directory %1 does not exist").arg(directory));
    CachedStmt s(d, "ATTACH DATABASE ?1 AS work");
    // The path is bound as a value, so quotes in a directory name need no escaping.
    s.bind(1, Value(dir.absoluteFilePath(QLatin1String(WorkFileName))));
    s.step(QStringLiteral("Cannot attach the work directory ") + directory);
    d.workDirectory = QDir::cleanPath(dir.absolutePath());
    // A report's work rows and their index entries stay in memory up to the
    // commit, as the data set's own pages do, instead of spilling to the
    // scratch file on the way: the spill costs more than the rows.
    d.exec("PRAGMA work.journal_mode = MEMORY; PRAGMA work.synchronous = OFF; PRAGMA work.cache_size = -64000");
    d.bumpAll();
}

QString Database::workDirectory() const { return m_impl->workDirectory; }

void Database::execute(const QString& sql) { m_impl->exec(resolveTableReferences(sql)); }

bool Database::inTransaction() const { return !sqlite3_get_autocommit(m_impl->db); }

// SQLite changes this number for this connection only when another connection commits; the
// connection's own writes leave it alone.
std::int64_t Database::Impl::readDataVersion() {
    CachedStmt s(*this, "PRAGMA data_version");
    s.step();
    return sqlite3_column_int64(s, 0);
}

// Inside a transaction the version is not even read, so a commit made by others meanwhile is found
// by the first call after it ends. Several commits between two calls count as one change.
bool Database::catchUp() {
    Impl& d = *m_impl;
    if (!sqlite3_get_autocommit(d.db)) return false;  // a transaction sees one moment
    const std::int64_t version = d.readDataVersion();
    if (version == d.dataVersion) return false;
    // Stored before the handles are told, so a handler that calls catchUp() again finds nothing
    // new instead of starting a second round.
    d.dataVersion = version;
    ++d.epoch;  // the layouts stay: a table made anew is met by the statements' own re-prepare
    // A handler may open or close datasets: each handle is told only while it is still registered.
    const std::vector<Handle*> hs = d.handles;
    for (Handle* h : hs)
        if (std::find(d.handles.begin(), d.handles.end(), h) != d.handles.end()) h->othersSaved();
    return true;
}

namespace {

BusyRetryHook& busyRetryHookSlot() {
    static BusyRetryHook hook;
    return hook;
}

}  // namespace

// Returns a copy, so the caller's hook stays whole even if another is installed while it runs.
BusyRetryHook busyRetryHook() { return busyRetryHookSlot(); }

void setReadOnlyOpenHook(ReadOnlyOpenHook hook) { readOnlyOpenHook() = std::move(hook); }

void setBusyRetryHook(BusyRetryHook hook) { busyRetryHookSlot() = std::move(hook); }

bool isBusy(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    if (!db) return false;
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517
    // & 0xff gives 5, SQLITE_BUSY.
    const int primary = db->code() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace ledgrix::db
