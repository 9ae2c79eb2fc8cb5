#pragma once
// Storage engine internals (not for use outside src/platform/db).
//
// A Database owns one sqlite3 connection on <dir>/ledgrix.sqlite; the
// session's scratch database is attached as schema "work". A stored table is a
// rowid table whose PRIMARY KEY constraint is the unnamed primary index; each
// named index is an SQL index "<table>__<index>" (non-unique ones carry the
// primary-key columns at their end so "index fields, primary key" order is an
// index scan). The definition itself is kept as JSON in the schema's
// "_ledgrix_layout" table so that it reads back exactly.
//
// Several clerks on one data set: a save writes only over the record its
// edit began from. A dataset's post of an edited data set row, or its delete,
// takes the write lock first (Transaction, Immediate) and reads the row again
// by its counted key (TableDef::countedKey: TruckKey of (TruckKey, TruckId)),
// so that a row whose other key fields another program changed is still the
// same row; a table without one, or a row of an older data set that lacks
// its counted number, is read by its whole primary key, and a table without
// a primary key by rowid. When another program changed a field since the
// edit began, nothing is written and RowChanged names the fields; a row no
// longer there is refused as gone. Work tables are not checked: no other program writes
// them. The check is the table cursor's RecordCheck (table_record_check.h).
//
// Only another program's change is a conflict. RowWatch (one per row in
// Edit) and OwnWriteLog (one per LoadedRows) tell this connection's own
// writes from others': the pre-update and update hooks note what this
// connection stored in the rows they follow, and the check takes that in.
// LoadedRows keeps the rows a screen was filled from and tells, inside the
// transaction that replaces them, which ones another program changed, added
// or deleted. A row whose change a refusal told is taken in as told
// (takeInToldRow), and a row whose deletion a refusal told is dropped from
// them (takeInToldDeletion), so that the same change is not told twice.
//
// A report never holds the others' saves: its work-table fill is a Deferred
// Transaction, which reads the data set at one moment and writes only the
// work schema (a write of the data set, or an Immediate guard, inside it is
// refused). In write-ahead mode it holds nothing a writer waits for; with a
// rollback journal its read lock keeps a writer's commit waiting until the
// fill ends, and the writer's commit asks the busy hook past the timeout as
// its BEGIN IMMEDIATE does (transaction.cpp).
//
// Change tracking: every table has a counter (key "schema.lowername"). The
// update hook bumps it for every row written; the authorizer records the
// tables a statement deletes from (SQLite's truncate optimisation skips the
// hook) and statements that change the schema or roll back. Those, and
// Database's own DDL, bump the epoch, which counts for every table. A cursor
// is fresh while counter + epoch equals the version it saw.
//
// Handles: datasets and statements holding this connection register as
// Handles; the database detaches them (closes them quietly) before it closes,
// so no sqlite3_stmt outlives its connection. Cached statements are checked
// out by a guard; a statement already checked out (re-entrant use) is never
// shared: the second user gets a private one.
//
// Locks: SQLite's locks on ledgrix.sqlite, its -wal and its -shm are POSIX
// (fcntl) locks, which belong to the process, not to a descriptor: closing
// any descriptor of one of these files anywhere in the process drops every
// lock the process holds on it, and nothing tells SQLite. Another program
// that then closes the data set takes itself for its last user: it folds the
// log into the database and deletes the log and its index, while this
// program goes on committing into the deleted files, where no one else ever
// reads its saves. So nothing outside SQLite opens these files while a
// connection is open: a copy is snapshotDataSet (through SQLite), a size
// comes from stat (QFileInfo::size), and every folder tree and file dialog
// lists through platform/ui/file_listing.h, as Qt's own icon source reads a
// file's first bytes to tell its type.

#include "platform/db/database.h"
#include "platform/db/errors.h"

#include <sqlite3.h>

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ledgrix::db::detail {

// ---- names and SQL text
std::string utf8(const QString& s);
std::string quoteIdent(const QString& name);          // "name" with inner quotes doubled
std::string schemaName(Schema s);                      // "main" / "work"
std::string lowerAscii(std::string s);
// SQLite's codes for a damaged file: corrupt, or not a database.
bool isDamageCode(int code);
// The engine's failure `text` with its extended code; damage is told to the
// clerk in words (damagedDataSetText), the text kept for the log.
[[noreturn]] void throwEngineError(const QString& text, int code);
// This process's connections to each data set file, counted: a plain open of
// the file (to read its header) may only come while there are none, since
// closing it would drop every lock SQLite holds on it in this process.
void connectionOpened(const QString& file);
void connectionClosed(const QString& file);
bool connectedInThisProcess(const QString& file);

// ---- values in storage
// The declared SQL type of a field: names the field type first (read back by
// fieldTypeFromDeclared) and ends in a word that gives SQLite the affinity wanted.
std::string declaredType(const FieldDef& f);
// Field type and size from a declared type, when it is one of ours or a plain SQL type.
bool fieldTypeFromDeclared(const char* decl, FieldType& type, int& size);
Value::Kind valueKindFor(FieldType t);
const char* fieldTypeName(FieldType t);
bool fieldTypeFromName(const QString& name, FieldType& t);
// Converts `v` to the kind the field holds. Throws FieldValueError (alpha too long
// when checkLength, out of range, not convertible).
Value convertForField(const Value& v, const FieldDef& f, bool checkLength = true);
void bindValue(sqlite3_stmt* s, int pos, const Value& v);  // throws DbError
Value readColumn(sqlite3_stmt* s, int col, FieldType t);
Value readColumnUntyped(sqlite3_stmt* s, int col);
// A value SQLite hands a hook, read as readColumn reads a column.
Value readStoredValue(sqlite3_value* v, FieldType t);
// Orders two values of one field as the filters compare them (-1, 0, 1);
// null first; `nocase` folds ASCII letters as COLLATE NOCASE does.
int compareValues(const Value& a, const Value& b, bool nocase = false);
// One field's value as read back from storage against one read before (or
// held in a buffer): a number is the same number in any kind.
bool sameFieldValue(const Value& a, const Value& b);

// ---- SQL text of the program
// Table references as the program writes them (":zyn:zynTrip.db", "zynTrip.db",
// zyntrip.db) become SQL table names; a literal that is exactly a date written
// 'mm/dd/yyyy' becomes 'yyyy-mm-dd' (dates are stored as ISO text); other
// literals and comments are left alone.
std::string resolveTableReferences(const QString& sql);
// Named parameters (":name") in order of appearance, lower-cased, without the colon.
// Replaces each ":name" whose name is in `lists` by ":name__1, :name__2, ..."
// with as many items as the list holds.
std::string expandListParams(const std::string& sql, const std::unordered_map<std::string, int>& lists);

// ---- table layouts
struct OrderColumn {
    int field = -1;        // field index, or -1 for rowid
    bool nocase = false;
    bool desc = false;
};

struct IndexLayout {
    IndexDef def;
    std::string sqlName;                 // quoted index name in its schema
    std::vector<OrderColumn> keyColumns; // the index fields
    std::vector<OrderColumn> order;      // key columns + tie columns (primary key or rowid)
    std::string orderBy;                 // "ORDER BY ..." text of `order`
    std::string orderByReverse;          // the same, every direction flipped
};

struct TableLayout {
    TableDef def;
    Schema schema = Schema::Main;
    QString sqlName;                   // name as stored
    std::string qualified;             // "main"."zynTrip"
    std::string counterKey;            // "main.zyntrip"
    std::vector<IndexLayout> indexes;  // primary first when there is one
    std::string columnList;            // "a","b",...
    bool hasAutoInc = false;
    bool stored = false;               // read from _ledgrix_layout (else derived from the schema)
    const IndexLayout* index(const QString& name) const;  // "" = primary (or natural order)
    IndexLayout naturalOrder;          // rowid order for tables without a primary index
};

// Builds the derived parts (quoted names, orders) of a layout from its definition.
std::shared_ptr<TableLayout> makeLayout(const TableDef& def, Schema schema, const QString& sqlName);

// ---- connection-level pieces
struct Effects {
    std::vector<std::string> tables;  // counter keys of tables written
    bool global = false;              // DDL, rollback, attach/detach
};

// A value this connection wrote into one column of a row (the pre-update
// hook reads it as the column's field type).
struct WrittenValue {
    std::size_t column;
    Value value;
};

// Rows this connection writes to one table (the update hook notes their
// rowids, the pre-update hook what an update wrote): LoadedRows takes them
// in once the statement is done, so that a program's own writes never read
// as another program's, while what others changed before stays told.
struct OwnWriteLog {
    virtual ~OwnWriteLog() = default;
    virtual void takeInOwnWrites() = 0;  // reads the rows of `written` again
    // A transaction (or savepoint) began: what was taken in so far is kept,
    // so that a rollback can put it back.
    virtual void transactionBegan() = 0;
    // It ended: committed, what it took in stays; rolled back, the rows are
    // again as they were when it began (nothing a rolled-back write stored
    // reads as stored), except rows a refusal told inside it, which are read
    // again as now stored.
    virtual void transactionEnded(bool committed) = 0;
    virtual void noteTold(std::int64_t rowid) = 0;  // a refusal told this row
    // Drops the row read at `rowid` when that rowid no longer holds it.
    virtual void takeInDeletion(std::int64_t rowid) = 0;
    std::string counterKey;  // "main.zyntrip"
    std::vector<FieldType> types;  // the table's columns, in order
    std::unordered_set<std::int64_t> written;
    // Of the rows updated: the columns each update changed, in the order
    // written; a row missing here is taken in whole.
    std::unordered_map<std::int64_t, std::vector<WrittenValue>> updated;
    std::unordered_set<std::int64_t> wholeRows;  // an update not readable column by column
};

class Handle {
public:
    virtual ~Handle() = default;
    // The database is closing: drop every statement and reference to it.
    virtual void databaseClosing() = 0;
    // Other programs saved: read what the handle shows again.
    virtual void othersSaved() {}
};

}  // namespace ledgrix::db::detail

namespace ledgrix::db {

struct Database::Impl {
    sqlite3* db = nullptr;
    QString directory;
    QString workDirectory;
    JournalMode journalMode = JournalMode::WriteAheadLog;
    std::uint64_t epoch = 1;
    std::int64_t dataVersion = 0;  // PRAGMA data_version as last read: moves when another connection commits
    std::unordered_map<std::string, std::unique_ptr<std::uint64_t>> counters;  // never erased
    // The counter of the table the last written row belonged to, by its
    // schema and name as SQLite reported them: a bulk write bumps one
    // counter row after row without building its key each time.
    std::string lastWrittenSchema, lastWrittenTable;
    std::uint64_t* lastWrittenCounter = nullptr;
    std::unordered_map<std::string, std::shared_ptr<const detail::TableLayout>> layouts;
    detail::Effects* capture = nullptr;  // filled by the authorizer while we prepare
    int savepointSeq = 0;
    int transactionDepth = 0;
    std::vector<detail::Handle*> handles;
    std::vector<detail::OwnWriteLog*> ownWriteLogs;  // registered by LoadedRows
    void noteOwnWrite(const char* schema, const char* table, std::int64_t rowid);
    void takeInOwnWrites();
    // A refusal told the clerk what another program stored in this row and
    // shows it: the row lists over it take it in as stored, so that the same
    // change is not told twice.
    void takeInToldRow(const std::string& counterKey, std::int64_t rowid);
    // The row lists follow the write transactions (see OwnWriteLog).
    void ownWritesBegan();
    void ownWritesEnded(bool committed);
    // A refusal told the clerk that the row a screen showed at `rowid` is no
    // longer stored: the row lists drop it, so that its deletion is not told
    // twice. A row another program stored under that rowid since stays
    // untold.
    void takeInToldDeletion(const std::string& counterKey, std::int64_t rowid);

    // Rows that datasets of this connection are editing. A write of this
    // connection to such a row notes, field by field, the values it stored
    // (the pre-update hook): at post the edit takes those in, while any other
    // difference from where the edit began is another program's change.
    struct RowWatch {
        std::string counterKey;  // "main.zyndriver"
        std::int64_t rowid = 0;
        std::vector<FieldType> types;  // the table's columns, in order
        std::vector<detail::WrittenValue> written;  // in the order written
        // A write whose values could not be read field by field (a layout
        // whose columns are not the fields): every difference counts as ours.
        bool wholeRow = false;
        bool wroteValue(std::size_t field, const Value& value) const;
        void clear() {
            written.clear();
            wholeRow = false;
        }
    };
    std::vector<RowWatch*> rowWatches;
    // An update of this connection is under way (pre-update hook): the
    // watches and logs of its row note what it changes.
    void noteUpdate(const char* schema, const char* table, std::int64_t rowid);

    // Checkpoints: a commit only queues one, run when the program is next
    // idle, so that no commit waits for the log to be copied back (see
    // onWalCommit in connection_hooks.cpp).
    int walPages = 0;  // frames in the log not yet copied back, as last known
    bool checkpointQueued = false;
    std::unique_ptr<QObject> idle;  // context of the queued checkpoint; goes with the connection
    void walCommitted(int pages);
    void checkpointPassive();
    // Every write of the data set runs in a write transaction (Transaction,
    // Immediate), which took the write lock up front: the commit hook meets
    // any other commit that wrote the data set (an autocommit write, which
    // with a rollback journal fails on a busy data set with SQLite's own
    // text, and may leave a job half done), and the tests fail on it.
    bool committingOwnWrite = false;  // a write Transaction's COMMIT is running
    // Statements SQLite cannot run inside a transaction (VACUUM, a change of
    // journal mode) write the data set on their own: see execOnItsOwn.
    int writesOnTheirOwn = 0;
    // Runs `sql`, which SQLite runs only outside a transaction, past the
    // commit hook's check.
    void execOnItsOwn(const std::string& sql);
    // The commit hook met a write of the data set outside a write
    // transaction: true keeps it (see UnguardedWriteHook).
    bool keepUnguardedWrite();
    // Sets the update, pre-update, rollback and commit hooks and the authorizer.
    void installHooks();
    // The log's commit hook, which replaces SQLite's automatic checkpoint.
    void installCheckpointHook();
    // How long a connection waits for another program's lock (SQLite's busy timeout).
    static constexpr int BusyTimeoutMs = 3000;
    // Opens the data set's file into `db` (read-only unless `writable`);
    // `shown` names the directory in a failure. Throws DbError.
    void openConnection(bool writable, const QString& shown);
    void closeConnection();
    // Before the data set's file is opened: a network drive whose locks do
    // not reach the file for each program is refused (OpenRefused).
    void refuseDriveWithoutLocks(bool writable) const;
    // Chooses the write-ahead log or the rollback journal for the data set,
    // refuses what sharing it so would damage, and sets journalMode as the
    // data set holds it now (see journal_policy.cpp).
    void chooseJournalMode(bool writable, const QString& shown);
    void keepRollbackJournal(bool writable, const QString& shown);
    void keepWriteAheadLog();
    // Before this program's first connection to the data set's file: what
    // the file's header says is refused before SQLite opens it (a set marked
    // shared through a local path; through a network drive, a set another
    // program holds in write-ahead mode). See journal_policy.cpp.
    void refuseByFileHeader() const;
    // The write-ahead log's two files as this program opened them: a commit
    // finds them gone or replaced when another program took the set out of
    // write-ahead mode (through a share whose locks do not meet ours).
    struct FileIdentity {
        std::uint64_t device = 0, inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    std::optional<FileIdentity> logFile, logIndexFile;
    void noteLogFiles();
    // Throws (in the clerk's words) before a commit into a set that was
    // switched out of write-ahead mode under this program.
    void refuseCommitIntoSwitchedSet() const;
    // The data set's file path; this process's connections to it are counted.
    QString dataSetFile() const;

    struct CacheEntry {
        sqlite3_stmt* stmt = nullptr;
        detail::Effects effects;
        bool busy = false;
    };
    std::unordered_map<std::string, CacheEntry> cache;

    ~Impl();

    [[noreturn]] void fail(const QString& what, int rc) const;
    [[noreturn]] void failStep(const QString& what, int rc, const QString& value = QString()) const;
    // Prepares one statement (the text must hold exactly one); notes its effects.
    sqlite3_stmt* prepareRaw(const std::string& sql, detail::Effects* effects);
    void exec(const std::string& sql);  // one or more statements, no results
    // Begins the outermost transaction as a read of the data set at one
    // moment (a Deferred Transaction or a ReadTransaction).
    void beginReading();
    // The open transaction reads the data set only: nothing nested in it may
    // take the write lock.
    bool readingOnly = false;
    void applyEffects(const detail::Effects& e);

    std::uint64_t* counterSlot(const std::string& key);
    void bump(const std::string& key) { ++*counterSlot(key); }
    void bumpAll() { ++epoch; layouts.clear(); }
    void finalizeCache();
    std::int64_t readDataVersion();

    // Layout of a stored table (null when missing). Cached until the schema changes.
    std::shared_ptr<const detail::TableLayout> layout(Schema schema, const QString& reference);
    QString storedName(Schema schema, const QString& reference) const;  // "" when missing
    void ensureLayoutTable(Schema schema);
    bool workAttached() const { return !workDirectory.isEmpty(); }
    void requireSchema(Schema schema) const;

    void addHandle(detail::Handle* h) { handles.push_back(h); }
    void removeHandle(detail::Handle* h);
};

namespace detail {

// Null, or a text of spaces only: a key or a reference that names nothing.
inline bool isBlank(const Value& v) {
    return v.isNull() || (v.kind() == Value::Kind::Text && v.toString().trimmed().isEmpty());
}

// A checked-out cached statement: reset (bindings cleared) when the guard goes.
class CachedStmt {
public:
    CachedStmt(Database::Impl& db, const std::string& sql);
    ~CachedStmt();
    CachedStmt(const CachedStmt&) = delete;
    CachedStmt& operator=(const CachedStmt&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    operator sqlite3_stmt*() const { return m_stmt; }
    // Steps; true on a row, false when done; DbError (KeyViolation for unique
    // breaks) otherwise. Applies the statement's effects when it is done.
    bool step(const QString& what = QString());
    void bind(int pos, const Value& v) { bindValue(m_stmt, pos, v); }

private:
    Database::Impl& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    Database::Impl::CacheEntry* m_entry = nullptr;  // null for a private statement
    Effects m_ownEffects;
};

// The row's value of a field by its name (nullptr when the write holds none).
using ReferenceValues = std::function<const Value*(const QString& field)>;
// Under the write lock, before anything is written: throws RowGone, naming
// the record in the clerk's words, when a reference of the table `tableFile`
// that the write `writes` names a record no longer stored.
void refuseMissingReferences(Database::Impl& d, const QString& tableFile, const ReferenceValues& valueOf,
                             const std::function<bool(const Reference&)>& writes);

}  // namespace detail
}  // namespace ledgrix::db
