#pragma once
// Datasets: a cursor over rows with a current record, as the program's dialogs
// and rules use them.
//
// States: Inactive (closed), Browse (on a row or on an empty set), Edit (the
// current row's buffer is being changed), Insert (a new row's buffer). Post
// writes the buffer, Cancel drops it. After a post the cursor is on the posted
// row in the current index order.
//
// Order: a table orders by its current index (the primary index when the index
// name is empty); ties of a non-unique index are broken by the primary key.
// A range and a filter restrict the rows. The cursor refreshes itself when the
// table changes through any other dataset or statement of the same database,
// staying on the same row (by bookmark) when it still qualifies.
//
// Events fire as the program expects: AfterScroll after open, every move,
// find, bookmark go-to, delete, cancelled insert, and index, range or filter
// change; never on post nor on insert/append (BeforeInsert, OnNewRecord,
// AfterInsert). A Before handler may throw Abort to cancel the operation
// silently (so may OnNewRecord: the insert is dropped). Handlers may use this
// and other datasets freely.
//
// Moving, finding or switching index, filter or range while in Edit or Insert
// first posts a modified record (or cancels an unmodified one). A filter or
// range change goes to the first row; an index switch or cancelRange keeps the
// current row; an index switch drops the range. edit() on an empty set
// inserts; deleteRecord() in Insert cancels.
//
// Several clerks: a table's post of an edited data set row and deleteRecord
// write only while the stored row still holds what the edit began from (for a
// delete in Browse, what the cursor shows). Otherwise nothing is written:
// RowChanged names the fields another program changed, or RowGone refuses
// the row as deleted meanwhile. After RowChanged the dataset holds the
// stored row with the clerk's own changes on top, and post again writes that.
// A screen that shows several rows keeps what it was filled from in
// LoadedRows (loaded_rows.h) and checks it inside its save's transaction.
// A screen never writes back what it showed before another clerk's save:
// only the fields the clerk changed go over the record as stored now.

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table_def.h"
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ledgrix::db {

class Dataset;
class Database;
class Session;

// A field of the current record. Cheap handle: valid while its dataset keeps
// its field list (until it is closed).
class Field {
public:
    Field(Dataset& dataset, int index) : m_dataset(&dataset), m_index(index) {}

    QString name() const;
    FieldType type() const;
    int size() const;
    int index() const { return m_index; }

    bool isNull() const;
    Value value() const;
    std::int64_t asInt() const;
    ledgrix::Fixed asFixed() const;
    QString asString() const;
    ledgrix::Date asDate() const;
    bool asBool() const;

    // Needs Edit or Insert state (DbError otherwise). Throws FieldValueError for
    // an alpha text longer than its size ("Value too long for field X (max n)")
    // or a value of the wrong kind. Fires the data sources' OnDataChange(field).
    void setValue(const Value& v);
    void clear() { setValue(Value()); }

private:
    Dataset* m_dataset;
    int m_index;
};

// Observer of a dataset, as data-aware controls and rules use it.
class DataSource {
public:
    explicit DataSource(Dataset* dataset = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* dataset);

    std::function<void(DataSource&)> onStateChange;
    // field is null when the whole record changed (scroll, open, cancel, post).
    std::function<void(DataSource&, const Field* field)> onDataChange;
    // Runs before the dataset posts, ahead of BeforePost: a control whose
    // text is no value of its field tells the user and throws Abort, and the
    // post is refused (the dataset stays in Edit or Insert).
    std::function<void(DataSource&)> onUpdateRecord;
    // A BeforePost rule refused the post for the value of `field` (the
    // Abort named it): the control showing that field takes the focus.
    std::function<void(DataSource&, const QString& field)> onPostRefused;
    // Another program changed the stored rows (Database::catchUp): a list
    // reads its rows again. The record change follows.
    std::function<void(DataSource&)> onRowsReread;

private:
    Dataset* m_dataset = nullptr;
};

// ---- filters: parsed from the program's filter texts or built typed.
// Grammar: expr := term {"or" term}; term := factor {"and" factor};
// factor := "not" factor | "(" expr ")" | field op literal;
// op := = <> < > <= >=; literal := 'text' (a trailing * matches any rest) |
// number | true | false | null. Field names without regard to case; text
// literals compare to date fields as "mm/dd/yyyy" or "yyyy-mm-dd".
class Filter {
public:
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge };
    Filter() = default;  // matches every row
    static Filter compare(const QString& field, Op op, const Value& value);
    static Filter equals(const QString& field, const Value& value) { return compare(field, Op::Eq, value); }
    static Filter parse(const QString& text);  // DbError with the position on a syntax error
    friend Filter operator&&(Filter a, Filter b);
    friend Filter operator||(Filter a, Filter b);
    friend Filter operator!(Filter a);
    bool isEmpty() const;

    struct Node;
    std::shared_ptr<const Node> root() const { return m_root; }

private:
    std::shared_ptr<const Node> m_root;
};

using Bookmark = std::int64_t;  // row id; stays valid across index, range and filter changes

class Dataset {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Handler = std::function<void(Dataset&)>;

    explicit Dataset(const QString& name);
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // Component name ("TripTable"); key rows and messages use it.
    const QString& name() const { return m_name; }

    void open();
    void close();
    bool active() const { return state() != State::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    State state() const;
    bool modified() const;  // the buffer changed since Edit/Insert began

    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);  // returns the distance moved
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const;  // 1-based position, 0 when empty

    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b);  // DbError when the row is gone

    int fieldCount() const;
    QStringList fieldNames() const;
    std::optional<Field> findField(const QString& name) const;  // case-insensitive
    Field field(const QString& name) const;                     // DbError when absent
    Field field(int index) const;
    const FieldDef& fieldDef(int index) const;

    // Filter (tables and queries alike): applies while filtered() is true.
    // Changing the filter or switching it goes to the first row.
    QString filterText() const;
    void setFilterText(const QString& text);   // DbError on a syntax error
    void setFilter(const Filter& filter);      // typed form; filterText() becomes ""
    bool filtered() const;
    void setFiltered(bool on);

    // Search on any fields in the current order (exact, case-sensitive unless
    // caseInsensitive): moves to the first match; on a miss the cursor stays.
    bool locate(const QStringList& fields, const Values& values, bool caseInsensitive = false);

    // Events.
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, onNewRecord;
    Handler beforeEdit, afterEdit;
    Handler beforePost, afterPost;
    Handler beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete;
    Handler beforeScroll, afterScroll;

    // Blocks data-source notifications while a loop walks the set; the
    // dataset's own events (the rules hang on them) still fire. On the last
    // release the sources see one record change. Nests.
    class ControlsDisabled {
    public:
        explicit ControlsDisabled(Dataset& ds);
        ~ControlsDisabled();
    private:
        Dataset& m_ds;
    };

    // A walk that only reads rows (a grid filling itself): BeforeScroll and
    // AfterScroll do not fire, so the rules that follow the current row do
    // not run for every row read. The walk must end on the row it began on.
    // Nests.
    class ScrollEventsMuted {
    public:
        explicit ScrollEventsMuted(Dataset& ds);
        ~ScrollEventsMuted();
        ScrollEventsMuted(const ScrollEventsMuted&) = delete;
        ScrollEventsMuted& operator=(const ScrollEventsMuted&) = delete;

    private:
        Dataset& m_ds;
    };

    struct Impl;
    Impl& impl() const { return *m_impl; }

protected:
    std::unique_ptr<Impl> m_impl;
    friend class Field;
    friend class DataSource;

private:
    QString m_name;
};

class Table : public Dataset {
public:
    explicit Table(const QString& name, const QString& tableName, const QString& databaseName);
    ~Table() override;

    // Where the table lives: an alias ("zyn") or a directory. Resolved through
    // the default session each time the table opens.
    QString databaseName() const;
    void setDatabaseName(const QString& name);  // needs Inactive
    QString tableName() const;
    void setTableName(const QString& name);     // needs Inactive
    // Schema::Work tables live in the session's scratch database.
    void setSchema(Schema schema);
    Schema schema() const;
    Database& database() const;  // the database it is open on; DbError when closed

    // Definition of the open table (fields and indexes), or of the stored one.
    TableDef definition() const;
    bool exists() const;  // the table is in its database now

    QString indexName() const;                 // "" = primary
    void setIndexName(const QString& name);    // keeps the current row; DbError for an unknown index
    QStringList indexFieldNames() const;       // fields of the current index

    // Range over the leading fields of the current index (as many as values).
    void setRange(const Values& start, const Values& end);
    void cancelRange();
    bool hasRange() const;

    // Exact search on the current index (leading fields, as many as values):
    // the first matching row in index order. On a miss the cursor stays.
    bool findKey(const Values& key);
    // The first row at or after the key; past the end: the last row.
    void findNearest(const Values& key);
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Deletes every row (the dataset stays open).
    void emptyTable();
};

// A read-only query over SQL with bound parameters. Table references resolve
// as table names do (":zyn:zynTrip.db" -> zynTrip); a literal date written
// '01/31/2024' becomes the stored form '2024-01-31'. A list parameter expands
// to one placeholder per item; an empty list throws DbError (never "IN ()").
// Results are read whole on open; column values are typed by the table field
// a column comes from (Date, Fixed, ...), else by SQLite's type (REAL -> Fixed).
class Query : public Dataset {
public:
    explicit Query(const QString& name, const QString& databaseName);
    ~Query() override;

    QString databaseName() const;
    void setDatabaseName(const QString& name);
    QString sql() const;
    void setSql(const QString& sql);  // closes and unprepares
    void clearSql() { setSql(QString()); }
    void addSql(const QString& line);  // appends a line

    void setParam(const QString& name, const Value& value);
    void setParamList(const QString& name, const Values& values);
    void clearParams();

    void prepare();
    void unprepare();
    bool prepared() const;
    // Runs a statement without a result set; returns the rows changed.
    std::int64_t execSql();
};

}  // namespace ledgrix::db

