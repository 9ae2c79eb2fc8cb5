// The connection's hooks: the update and pre-update hooks that count writes
// and note what this connection wrote to watched rows, the rollback hook and
// the authorizer that tell what a statement changes, the commit hook that
// meets a write of the data set outside a write transaction, and the log's
// commit hook that queues checkpoints for when the program is idle.
#include "platform/db/db_int.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>
#include <cstring>

namespace ledgrix::db {

using namespace detail;

namespace {

void onUpdate(void* p, int, const char* dbName, const char* table, sqlite3_int64 rowid) {
    auto* d = static_cast<Database::Impl*>(p);
    if (!d->ownWriteLogs.empty()) d->noteOwnWrite(dbName, table, rowid);
    if (d->lastWrittenCounter && d->lastWrittenTable == table && d->lastWrittenSchema == dbName) {
        ++*d->lastWrittenCounter;
        return;
    }
    d->lastWrittenSchema = dbName;
    d->lastWrittenTable = table;
    static thread_local std::string key;
    key.assign(dbName);
    key += '.';
    key += table;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto it = d->counters.find(key);
    if (it != d->counters.end()) ++*it->second;
    else it = d->counters.emplace(key, std::make_unique<std::uint64_t>(1)).first;
    d->lastWrittenCounter = it->second.get();
}

// Called by SQLite before this connection changes a row, with the row's old
// and new values at hand: an update of a row under edit notes the fields it
// changes. Nothing may throw back into SQLite from here.
void onPreUpdate(void* p, sqlite3*, int op, const char* dbName, const char* table, sqlite3_int64 rowid,
                 sqlite3_int64) {
    auto* d = static_cast<Database::Impl*>(p);
    if (op != SQLITE_UPDATE || (d->rowWatches.empty() && d->ownWriteLogs.empty())) return;
    bool noted = !d->ownWriteLogs.empty();
    for (const Database::Impl::RowWatch* w : d->rowWatches) noted = noted || w->rowid == rowid;
    if (noted) d->noteUpdate(dbName, table, rowid);
}

// Two values SQLite hands a hook hold the same: same storage class, same bytes.
bool sameRaw(sqlite3_value* a, sqlite3_value* b) {
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b)) return false;
    switch (type) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
        const void* x = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
        const void* y = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
        const int n = sqlite3_value_bytes(a);
        return n == sqlite3_value_bytes(b) && (n == 0 || std::memcmp(x, y, static_cast<std::size_t>(n)) == 0);
    }
    }
}

}  // namespace

bool Database::Impl::RowWatch::wroteValue(std::size_t field, const Value& value) const {
    if (wholeRow) return true;
    for (const WrittenValue& w : written)
        if (w.column == field && sameFieldValue(w.value, value)) return true;
    return false;
}

namespace {

// The columns the update under way changes, with their new values read as
// `types` says; false when they cannot be read column by column.
bool changedColumns(sqlite3* db, const std::vector<FieldType>& types, std::vector<WrittenValue>& out) {
    const int columns = sqlite3_preupdate_count(db);
    if (columns != static_cast<int>(types.size())) return false;
    try {
        for (int i = 0; i < columns; ++i) {
            sqlite3_value* before = nullptr;
            sqlite3_value* after = nullptr;
            if (sqlite3_preupdate_old(db, i, &before) != SQLITE_OK || sqlite3_preupdate_new(db, i, &after) != SQLITE_OK)
                return false;
            if (!sameRaw(before, after))
                out.push_back({static_cast<std::size_t>(i), readStoredValue(after, types[static_cast<std::size_t>(i)])});
        }
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace

void Database::Impl::noteUpdate(const char* schema, const char* table, std::int64_t rowid) {
    const std::string key = lowerAscii(std::string(schema) + "." + table);
    for (RowWatch* w : rowWatches)
        if (w->rowid == rowid && w->counterKey == key && !changedColumns(db, w->types, w->written)) w->wholeRow = true;
    for (OwnWriteLog* log : ownWriteLogs)
        if (log->counterKey == key && !changedColumns(db, log->types, log->updated[rowid])) log->wholeRows.insert(rowid);
}

namespace {

void onRollback(void* p) { static_cast<Database::Impl*>(p)->bumpAll(); }

// Log sizes, in pages: past IdleCheckpointPages a commit queues a checkpoint
// for when the program is idle (SQLite's own automatic checkpoint runs at the
// same size, inside the commit); past MaxLogPages (64 MB of 4 KB pages, a log
// the idle checkpoints could not keep small) the commit runs one itself.
constexpr int IdleCheckpointPages = 1000;
constexpr int MaxLogPages = 16384;

int onWalCommit(void* p, sqlite3*, const char* schema, int pages) {
    if (std::strcmp(schema, "main") == 0) static_cast<Database::Impl*>(p)->walCommitted(pages);
    return SQLITE_OK;
}

int onAuthorize(void* p, int action, const char* a1, const char*, const char* dbName, const char*) {
    auto* d = static_cast<Database::Impl*>(p);
    Effects* e = d->capture;
    if (!e) return SQLITE_OK;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (a1 && dbName && std::strncmp(a1, "sqlite_", 7) != 0) {
            std::string key = lowerAscii(std::string(dbName) + "." + a1);
            if (std::find(e->tables.begin(), e->tables.end(), key) == e->tables.end()) e->tables.push_back(key);
        }
        break;
    case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE: case SQLITE_CREATE_TEMP_TRIGGER: case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_VIEW: case SQLITE_DROP_INDEX: case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX: case SQLITE_DROP_TEMP_TABLE: case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW: case SQLITE_DROP_TRIGGER: case SQLITE_DROP_VIEW: case SQLITE_ATTACH:
    case SQLITE_DETACH: case SQLITE_ALTER_TABLE: case SQLITE_CREATE_VTABLE: case SQLITE_DROP_VTABLE:
        e->global = true;
        break;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        if (a1 && std::strcmp(a1, "ROLLBACK") == 0) e->global = true;
        break;
    default: break;
    }
    return SQLITE_OK;
}

UnguardedWriteHook& unguardedWriteHook() {
    static UnguardedWriteHook hook;
    return hook;
}

// Non-zero turns the commit into a rollback: the statement fails with
// SQLITE_CONSTRAINT_COMMITHOOK and nothing it wrote is kept.
int onCommit(void* p) {
    auto* d = static_cast<Database::Impl*>(p);
    if (d->committingOwnWrite || d->writesOnTheirOwn > 0 || sqlite3_txn_state(d->db, "main") != SQLITE_TXN_WRITE)
        return 0;
    return d->keepUnguardedWrite() ? 0 : 1;
}

// The statement under way that writes: the one whose commit is running.
QString runningWrite(sqlite3* db) {
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s)) return QString::fromUtf8(sqlite3_sql(s));
    return QString();
}

}  // namespace

void setUnguardedWriteHook(UnguardedWriteHook hook) { unguardedWriteHook() = std::move(hook); }

bool Database::Impl::keepUnguardedWrite() {
    const QString sql = runningWrite(db);
    if (const UnguardedWriteHook& hook = unguardedWriteHook()) return hook(sql);
    // Every write of the program takes the write lock first, and the tests
    // fail on one that does not; one that slipped through is kept rather than
    // lose the clerk's change, and logged.
    qWarning().noquote() << "A write of the data set outside a write transaction:" << sql;
    return true;
}

void Database::Impl::execOnItsOwn(const std::string& sql) {
    ++writesOnTheirOwn;
    try {
        exec(sql);
    } catch (...) {
        --writesOnTheirOwn;
        throw;
    }
    --writesOnTheirOwn;
}

void Database::Impl::installHooks() {
    sqlite3_update_hook(db, onUpdate, this);
    sqlite3_preupdate_hook(db, onPreUpdate, this);
    sqlite3_rollback_hook(db, onRollback, this);
    sqlite3_commit_hook(db, onCommit, this);
    sqlite3_set_authorizer(db, onAuthorize, this);
}

void Database::Impl::installCheckpointHook() { sqlite3_wal_hook(db, onWalCommit, this); }

void Database::Impl::walCommitted(int pages) {
    walPages = pages;
    if (pages < IdleCheckpointPages) return;
    // Without an event loop to come back to, the commit checkpoints as SQLite would.
    if (pages >= MaxLogPages || !QCoreApplication::instance()) {
        checkpointPassive();
        return;
    }
    if (checkpointQueued) return;
    if (!idle) idle = std::make_unique<QObject>();
    checkpointQueued = true;
    QMetaObject::invokeMethod(
        idle.get(),
        [this] {
            checkpointQueued = false;
            // Inside a transaction the checkpoint waits for its commit, which queues it again.
            if (sqlite3_get_autocommit(db)) checkpointPassive();
        },
        Qt::QueuedConnection);
}

void Database::Impl::checkpointPassive() {
    int logPages = 0, copied = 0;
    // Best effort: what a reader still needs stays in the log for the next one.
    if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) == SQLITE_OK)
        walPages = std::max(0, logPages - copied);
}

void Database::checkpoint() {
    m_impl->exec("PRAGMA main.wal_checkpoint(TRUNCATE)");
    m_impl->walPages = 0;
}

int Database::logPagesPending() const { return m_impl->walPages; }

}  // namespace ledgrix::db
