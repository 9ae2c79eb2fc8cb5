#pragma once
// Dataset internals (not for use outside src/platform/db).
//
// Dataset::Impl holds what every dataset shares: state (Inactive, Browse,
// Edit, Insert), the field list, the current row `row` as stored and, in Edit
// and Insert, the record buffer `buffer`; the event plumbing lives here too.
// Every public operation that moves fires its events around a primitive
// (toFirst, toNext, ...) that the kind implements without firing anything, so
// handlers always see a consistent dataset and may use this or any other
// dataset freely; after each handler the caller re-checks the state.
//
// TableImpl is a cursor over a stored table, made of parts that each keep
// their own state (table_int.h names their headers):
// - Order (TableOrder): the current index's fields (with NOCASE / DESC), then
//   the primary key (rowid for tables without one), so ties are broken by the
//   primary key and the order is total. The restriction (filter AND range) is
//   compiled once into SQL `where` with bound values, with the statements
//   over the restricted rows.
// - The list (RowList) is the lazily built list of rowids in that order; it
//   is valid while the table's version (counter + epoch) equals the one it
//   saw. Opening, first(), findKey, findNearest, locate and bookmarks do not
//   need it (they run LIMIT 1 queries); next/prior/last/recNo build it once.
// - `current` is the current row's rowid (0: none) and the bookmark. The
//   list's place `pos` is its place in the list when known; otherwise looked
//   up on demand. When the current row is not in the list (a posted row
//   outside the filter), it is `between` and `pos` is the first listed row
//   after it.
// - Freshness: when the version moves, the list is dropped; in Browse the
//   current row is re-read by rowid if it still qualifies, else the cursor
//   goes to the first row at or after its old order key (the next row), or to
//   the last row. Edit and Insert buffers are never touched by a refresh.
// - A walk reads ahead (ReadAhead): the rows of the list in blocks, growing
//   while the cursor keeps moving one way; a block is good for the version
//   it was read at.
// - The record check (RecordCheck): `original` is the row as stored when the
//   edit began (edit() reads it again from storage). Post and delete of a
//   shared row read it again under the write lock by its counted key
//   (TableDef::countedKey) when the table has one and the row holds it, else
//   by its whole primary key, else by rowid (readStored), and write only when
//   it still holds `original`, but for the values its watch saw this
//   connection write there. Otherwise the refusal names what another program
//   changed, and the dataset takes the stored row: `row` and `original` hold
//   it, and the buffer keeps only the fields the clerk changed on top
//   (rebase), so posting again writes the clerk's version over the current
//   record. RowWriter holds the statements that write.
//
// QueryImpl materialises its result rows on open; the filter is evaluated on
// them; bookmarks are row numbers.

#include "platform/db/dataset.h"
#include "platform/db/db_int.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace ledgrix::db {

struct Filter::Node {
    enum class Kind { And, Or, Not, Compare };
    Kind kind = Kind::Compare;
    std::shared_ptr<const Node> a, b;  // operands (Not: a; a null operand matches every row)
    QString field;
    Filter::Op op = Filter::Op::Eq;
    Value value;
    bool prefix = false;  // 'abc*': the text begins with the value
};

namespace detail {
// SQL for the filter (negated when `negate`), appending bound values.
void compileFilter(const Filter::Node* n, const std::vector<FieldDef>& fields, bool negate, std::string& sql,
                   Values& binds);
bool evalFilter(const Filter::Node* n, const std::vector<FieldDef>& fields, const Values& row);
// Throws the DbError a table would raise for this filter (an unknown field, a
// value that does not suit its field), whether or not any row is evaluated.
void checkFilter(const Filter::Node* n, const std::vector<FieldDef>& fields);
}  // namespace detail

// The current row's text fields that nobody has read yet, kept as SQLite gave
// them (UTF-8 in `bytes`): a walk makes a field's string only when the field
// is read. A pending field's slot in `row` is blank until then. A plain ASCII
// text is written into the field's string of the row before when no one else
// holds that any more, so that a walk reading every text allocates none.
struct PendingTexts {
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        bool pending = false;
    };
    std::string bytes;
    std::vector<Span> spans;      // by field
    int count = 0;                // spans still pending
    std::vector<QString> texts;   // by field: the string last made
};

struct Dataset::Impl {
    using State = Dataset::State;
    using Handler = Dataset::Handler;

    explicit Impl(Dataset& owner) : self(owner) {}
    virtual ~Impl() = default;

    Dataset& self;
    State state = State::Inactive;
    bool modified = false;
    bool bof = true;
    bool eof = true;
    std::vector<FieldDef> fields;
    Values row;     // current row as stored; nulls when there is none
    PendingTexts pending;  // texts of `row` not made yet; every change of `row` drops them
    Values buffer;  // record buffer in Edit and Insert
    std::vector<bool> assigned;  // the fields of `buffer` set since the edit or insert began
    std::vector<DataSource*> sources;
    int controlsDisabled = 0;
    int scrollEventsMuted = 0;  // ScrollEventsMuted scopes: BeforeScroll/AfterScroll do not fire

    QString filterText;
    Filter filter;
    bool filtered = false;

    // ---- primitives of the kind; they fire nothing
    virtual void openCursor() = 0;   // sets fields; throws DbError
    virtual void closeCursor() = 0;  // drops everything of the open cursor
    virtual void sync() {}           // catches up with writes of others (Browse only)
    virtual void toFirst() = 0;
    virtual void toLast() = 0;
    virtual bool toNext() = 0;
    virtual bool toPrior() = 0;
    virtual int count() = 0;
    virtual int position() = 0;      // 0-based, -1 when none
    virtual bool hasRow() = 0;
    virtual Bookmark currentBookmark() = 0;
    virtual bool qualifies(Bookmark b) = 0;
    virtual void toBookmark(Bookmark b) = 0;
    virtual void restrictionChanged() = 0;  // filter changed: recompile, no move
    virtual bool locateRow(const std::vector<int>& fieldIdx, const Values& values, bool caseInsensitive) = 0;
    virtual void postRecord() { throw DbError(QStringLiteral("Dataset %1 is read-only").arg(self.name())); }
    virtual void cancelRecord() {}
    // The file name of the stored table the rows come from; "" for a query.
    virtual QString storedTable() const { return QString(); }

    // ---- shared operations with events
    void open();
    void close(bool quiet = false);
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    void gotoBookmark(Bookmark b);
    bool locate(const QStringList& names, const Values& values, bool caseInsensitive);
    void setFilterText(const QString& text);
    void setFilter(const Filter& f);
    // Puts a parsed filter and its text in force; when the active dataset
    // cannot take it, the previous one stays and the error passes on.
    void replaceFilter(const QString& text, Filter f);
    void setFiltered(bool on);
    void applyFilterChange();

    // Posts (modified) or cancels an edit before a move; false when the
    // dataset is still editing afterwards (the post was refused).
    bool checkBrowseMode();
    void requireActive() const;
    // Fires a handler; false when it threw Abort.
    bool fire(const Handler& h);
    // fire() for BeforePost: a refusal that names a field is told to the sources.
    bool firePostRule(const Handler& h);
    void setState(State s);
    // Every source's onUpdateRecord; false when one refused the post.
    bool updateRecord();
    void notifyData(const Field* field);
    // Other programs saved and the rows were read again: onRowsReread of every
    // source, then the record change (AfterScroll too when the current row is
    // another one now).
    void notifyRowsReread(bool movedRow);
    void afterScrollEvents() { notifyData(nullptr); fire(self.afterScroll); }

    int fieldIndex(const QString& name) const;  // -1 when absent
    void setFieldValue(int index, const Value& v);
    // The field's value in the record shown (the buffer in Edit and Insert);
    // valid until the dataset moves or changes.
    const Value& fieldValue(int index);

    // `row` with every text made.
    const Values& decodedRow() {
        if (pending.count > 0) decodePending();
        return row;
    }
    void decodePending();
    void decodeText(std::size_t field);
    void dropPending() {
        if (pending.count == 0) return;
        for (PendingTexts::Span& s : pending.spans) s.pending = false;
        pending.count = 0;
    }
};

}  // namespace ledgrix::db
