#pragma once
// One data set: a directory whose stored tables live in one SQLite file
// ("ledgrix.sqlite"). The database also attaches the session's scratch database
// (work tables) as schema "work", so SQL on the data set can join work tables
// by their plain names.
//
// Every write through any dataset or statement of this database bumps the
// table's change counter; datasets use it to refresh their cursor lazily.

#include "platform/db/file_system.h"
#include "platform/db/table_def.h"
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <optional>
#include <vector>

namespace ledgrix::db {

class Statement;

enum class Schema { Main, Work };

class Database {
public:
    static constexpr const char* FileName = "ledgrix.sqlite";

    // Opens (creating when missing) directory/ledgrix.sqlite. Throws DbError.
    explicit Database(const QString& directory);
    // Whether `directory` holds a data set file, without creating one (opening
    // a Database, or Session::database(), creates the file).
    static bool existsIn(const QString& directory);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& directory() const;
    // How the data set is kept, as read back from it after the open: with
    // the write-ahead log on a local disk (unless another program holds it
    // with a rollback journal), with a rollback journal on a network file
    // system (journalModeFor its directory). One opened through a network
    // drive is marked shared and is refused through a local path
    // (OpenRefused), as on a network drive whose locks do not work.
    JournalMode journalMode() const;

    // Attaches (or replaces) the scratch database for work tables in `directory`.
    void attachWorkDirectory(const QString& directory);
    QString workDirectory() const;

    // ---- tables (names resolve through sqlTableName, without regard to case)
    bool tableExists(const QString& reference, Schema schema = Schema::Main) const;
    // The name the table is stored under, spelled as when it was made
    // ("zynTrip" for "ZYNTRIP.DB"); empty when there is no such table.
    QString storedTableName(const QString& reference, Schema schema = Schema::Main) const;
    // The stored names of the indexes made for the table by their own
    // statement (its definition's secondary indexes, or ones made by plain
    // SQL), not those the engine keeps for the table's declared keys.
    QStringList indexNames(const QString& reference, Schema schema = Schema::Main) const;
    // Reads the catalogue of the data set's tables: throws DbError, with the
    // engine's code, when the file cannot be read as a data set (damaged, not
    // a database, unreadable).
    void readCatalogue();
    // Stored tables by the file names their definitions gave ("zynTrip.db");
    // a table made by plain SQL as its name + ".db".
    QStringList tableNames(Schema schema = Schema::Main) const;
    // Creates the table from the definition, replacing a table of that name,
    // and inserts the seed rows. When the table holds rows and `replaceRows` is
    // false, throws DbError ("Table ... holds data") and changes nothing.
    void createTable(const TableDef& def, Schema schema = Schema::Main, bool replaceRows = false);
    // The definition as created (nullopt when the table is missing).
    std::optional<TableDef> readTableDef(const QString& reference, Schema schema = Schema::Main) const;

    // What the data set's own layout record says it had but is gone: tables
    // dropped and fields removed outside the program (damage, as opposed to
    // an older layout, which never had them). Each entry is a file name
    // ("zynTrip.db") or a file name and a field ("StateTaxRate.db: TaxRate").
    QStringList lostFromLayoutRecord(Schema schema = Schema::Main) const;
    // Makes what lostFromLayoutRecord() lists again, empty: a lost table's
    // record is dropped (so that its definition creates it anew) and a lost
    // field is added back as the record defines it, with the recorded
    // indexes of its table that went with it.
    void recreateLostLayout(Schema schema = Schema::Main);
    // Makes again each secondary index that the data set lacks for the stored
    // table of `definition`: one its layout record holds, or one of the
    // definition over fields the table holds (recorded first). A unique index
    // that rows repeating its key keep from being made is left out and given
    // in `refused`. A record that names no counted key takes the
    // definition's in as well. Returns the names of the indexes made; writes
    // nothing when every index is there and the counted key recorded.
    QStringList makeMissingIndexes(const TableDef& definition, std::vector<IndexDef>* refused = nullptr,
                                   Schema schema = Schema::Main);
    // Writes into the layout record each table of `definitions` that is stored
    // but that the record does not hold readably (no row, text that is no
    // definition, or a record table of another shape, which is made anew), as
    // the stored table is now: its fields with their types and its indexes (an
    // index of a name the definition has, over fields the table holds, as the
    // definition gives it), under the definition's file name and with its
    // counted key. Returns the file names it recorded.
    QStringList recordMissingLayouts(const std::vector<TableDef>& definitions, Schema schema = Schema::Main);
    void dropTable(const QString& reference, Schema schema = Schema::Main);
    void renameTable(const QString& from, const QString& toFileName, Schema schema = Schema::Main);
    // Copies rows of `from` into `to` by matching field names (case-insensitive).
    void copyRows(const QString& from, const QString& to, Schema schema = Schema::Main);
    std::int64_t rowCount(const QString& reference, Schema schema = Schema::Main) const;
    // For a write by statement, inside its write transaction and before it
    // writes: throws RowGone, as a table's post does, when a record that the
    // values `written` into a row of `table` name (by the references its
    // definition gives) is no longer stored. A blank reference passes.
    void refuseMissingReferences(const QString& table, const std::vector<std::pair<QString, Value>>& written);

    // ---- damage (the check and repair of the data files)
    // The integrity check of one table with its indexes: what it found wrong,
    // empty when sound. Damage that stops the check ends the list with the
    // engine's text; any other failure of the check throws DbError.
    QStringList tableProblems(const QString& reference) const;
    // Builds every index of the table anew from its rows. Throws DbError.
    void rebuildIndexes(const QString& reference);
    // How many rows the table held as far as it or any of its indexes can
    // still be counted: the highest count read, nullopt when none can be.
    std::optional<std::int64_t> rowsOnRecord(const QString& reference) const;
    // Takes out of the data set a table whose storage is too damaged to drop:
    // its entries and its indexes' leave the catalogue and the layout record,
    // and the file is written anew without their pages. Outside any
    // transaction; throws DbError.
    void discardTable(const QString& reference);

    // ---- SQL
    // Runs statements with no result and no parameters (schema work, pragmas).
    void execute(const QString& sql);
    std::unique_ptr<Statement> prepare(const QString& sql);

    // ---- transactions (use the Transaction guard below)
    bool inTransaction() const;

    // Catches up with what other programs saved since the last look (SQLite's
    // data_version, one cheap pragma; outside a transaction only): every
    // table counts as changed, each table dataset open in Browse reads its
    // rows again and each open query runs again, and they tell their sources
    // (onRowsReread, then the record change). An edit's buffer is left as it
    // is. True when others saved.
    bool catchUp();

    // Folds the write-ahead log into ledgrix.sqlite, so that the file alone
    // holds the data set (before it is copied or backed up).
    void checkpoint();
    // Pages committed to the write-ahead log and not yet copied back into the
    // file. A commit leaves them to a checkpoint run when the program is next
    // idle (or at once when the log grows past 64 MB or there is no event loop).
    int logPagesPending() const;

    struct Impl;
    Impl& impl() const;

private:
    std::unique_ptr<Impl> m_impl;
};

// True for a failure that means the data set's file is damaged.
bool isDamaged(const std::exception& error);

// True for a failure that only means another program holds the data set's
// lock for longer than the busy timeout: trying again may succeed.
bool isBusy(const std::exception& error);

// Asked, with that "in use by another program" text, when a write transaction
// cannot take the lock, or commit, within the busy timeout: true waits again,
// false gives the write up (DbError "The change was not saved: ..."). With
// none installed (the default, and every program without a window) the write
// fails at once with the "in use" text.
using BusyRetryHook = std::function<bool(const QString& text)>;
void setBusyRetryHook(BusyRetryHook hook);
BusyRetryHook busyRetryHook();

// RAII transaction: rolls back unless committed; its destructor never
// throws. The mode says what the transaction may do:
// - Immediate, for every transaction that writes the data set: it takes the
//   write lock at once (BEGIN IMMEDIATE), so that its reads and writes meet
//   no other program's commit in between, waiting up to the busy timeout
//   (3 s) for another program's lock; past that it asks the busy hook and,
//   given up, throws DbError with SQLite's busy code and the text "The data
//   set in <dir> is in use by another program. Try again in a moment." (see
//   isBusy). Its commit waits the same way for other programs' reads where
//   the data set is kept with a rollback journal (a reader there keeps a
//   writer from committing).
// - Deferred, for a work-table fill: it reads the data set at one moment, as
//   a ReadTransaction does, and writes only the work database, so that it
//   holds no lock another program's save waits for (with a rollback journal,
//   a save's commit waits for it to end). A write of the data set inside it
//   is undone and its commit throws DbError.
// Nesting: a guard opened while a transaction is open is a savepoint of the
// outermost, whose mode counts: a Deferred guard inside a write reads and
// writes as the write does, and its rollback undoes only its own part. An
// Immediate guard inside a read (a Deferred transaction or a ReadTransaction)
// throws DbError at once: a read snapshot cannot take the write lock once
// another program has committed since, so a write must begin outside it.
//
// Which to use: a write of the data set, and every read its writes depend on,
// is one Transaction(Immediate). Reads that must agree with each other (a
// screen's figures, a report read straight from the data set) take a
// ReadTransaction, which has no commit and ends with its scope. A reading run
// that also fills work tables takes Transaction(Deferred): its commit keeps
// the work rows, its rollback (or a failure) drops them.
class Transaction {
public:
    enum class Mode { Deferred, Immediate };
    Transaction(Database& db, Mode mode);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Database& m_db;
    QString m_savepoint;  // empty for the outermost transaction
    bool m_reading = false;  // the outermost, in Deferred mode
    bool m_done = false;
};

// Tests only: called with the text of every statement of this process's
// connections as it starts to run (before it reads), so that a test can make
// another program save between two reads. Null removes it.
using StatementStartHook = std::function<void(const QString& sql)>;
void setStatementStartHook(StatementStartHook hook);

// Called with the text of a statement that wrote the data set outside a
// write transaction (not in a Transaction of Mode::Immediate): true keeps
// the write, false refuses it, so that nothing of it is kept and the
// statement throws DbError. Every write the program makes takes the write
// lock first; without a hook one that does not is kept and logged. A
// stand-in for another program (the sqlite3 shell) keeps them; the tests
// fail on them.
using UnguardedWriteHook = std::function<bool(const QString& sql)>;
void setUnguardedWriteHook(UnguardedWriteHook hook);

// RAII read transaction: every read inside sees the data set as it stood when
// it began, whatever other programs commit meanwhile, so the figures read
// together come from one moment; a dataset that read its rows before reads
// them again when others saved since. Inside an open transaction it adds
// nothing. For reads only: a Transaction(Immediate) begun inside it throws
// (see Transaction above for which guard a job takes).
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();  // ends it; never throws
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Database& m_db;
    bool m_began = false;
};

// A prepared statement with bound parameters. Positional (?) or named (:name)
// parameters; values are always bound, never spliced into the text.
class Statement {
public:
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int position, const Value& value);          // 1-based
    void bind(const QString& name, const Value& value);   // ":name" or "name"
    // Steps once; true while a row is available.
    bool step();
    void reset();  // keeps bindings
    int columnCount() const;
    QString columnName(int column) const;
    Value column(int column) const;  // typed by the column's declared field type when known
    // Storage-level reads for bulk passes that convert values themselves (the
    // current row's column as SQLite holds it, without building a Value).
    enum class Storage { Null, Integer, Real, Text, Blob };
    Storage columnStorage(int column) const;
    std::int64_t columnInt64(int column) const;   // 0 for null
    double columnDouble(int column) const;        // 0 for null
    std::string_view columnUtf8(int column) const;  // valid until the next step or reset
    std::int64_t changes() const;

private:
    friend class Database;
    struct Impl;
    explicit Statement(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ledgrix::db
