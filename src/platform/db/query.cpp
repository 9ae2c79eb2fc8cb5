// Query datasets: SQL with bound parameters, results materialised on open.
#include "platform/db/dataset_int.h"
#include "platform/db/session.h"

#include <algorithm>
#include <map>

namespace ledgrix::db {

using namespace detail;

// Runs its statement to the end on open and keeps the whole result in memory; from then on the
// cursor moves over `rows` without touching SQLite. `visible` lists the rows the filter lets
// through, and `pos` is a place in `visible`. The statement outlives closeCursor, so opening again
// with new parameter values can reuse it until the SQL text, the database name or the length of a
// list changes.
struct QueryImpl final : Dataset::Impl, Handle {
    QueryImpl(Query& owner, const QString& dbName) : Dataset::Impl(owner), databaseName(dbName) {}
    ~QueryImpl() override { unprepare(); }

    struct Param {
        bool list = false;
        Value value;
        Values items;
    };

    QString databaseName;
    QString sqlText;
    std::map<std::string, Param> params;  // by lower-case name without the colon

    Database* database = nullptr;
    Database::Impl* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    Effects effects;
    std::string preparedText;

    std::vector<Values> rows;
    std::vector<int> visible;  // indexes of rows passing the filter, ascending
    // A place in `visible`, not in `rows`; -1 means no current row. With visible {0, 2, 5}, pos 1
    // shows rows[2] and its bookmark is 3.
    int pos = -1;

    static std::string key(const QString& name) {
        return lowerAscii(utf8(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name));
    }

    // Only the number of items goes into the text, not their values, so a list of the same length
    // leaves the text and the prepared statement as they are.
    std::string expandedText() const {
        std::unordered_map<std::string, int> lists;
        for (const auto& [k, p] : params)
            if (p.list) {
                if (p.items.empty()) throw DbError(QStringLiteral("The list for parameter :%1 is empty").arg(QString::fromStdString(k)));
                lists[k] = static_cast<int>(p.items.size());
            }
        return expandListParams(resolveTableReferences(sqlText), lists);
    }

    void prepare() {
        if (sqlText.trimmed().isEmpty()) throw DbError(QStringLiteral("Query %1 has no SQL text").arg(self.name()));
        Database& target = defaultSession().database(databaseName);
        if (&target != database) unprepare();
        const std::string text = expandedText();
        if (stmt && text == preparedText) return;
        if (stmt) sqlite3_finalize(stmt);
        stmt = nullptr;
        if (!db) {
            database = &target;
            db = &target.impl();
            db->addHandle(this);
        }
        effects = Effects();
        stmt = db->prepareRaw(text, &effects);
        preparedText = text;
    }

    void unprepare() {
        if (stmt) sqlite3_finalize(stmt);
        stmt = nullptr;
        preparedText.clear();
        if (db) db->removeHandle(this);
        db = nullptr;
        database = nullptr;
    }

    void databaseClosing() override {
        close(true);
        // SQLite cannot fully close a connection while a statement on it is left, so it is
        // finalized here and not at the next prepare.
        if (stmt) sqlite3_finalize(stmt);
        stmt = nullptr;
        preparedText.clear();
        db = nullptr;
        database = nullptr;
    }

    // A list open in Browse runs its statement again; it stays on the row it
    // showed when that row is still in the result, else on the same place.
    void othersSaved() override {
        if (state != State::Browse || !stmt) return;
        const Values shown = row;
        const int place = pos;
        std::vector<Values> keptRows = rows;
        std::vector<int> keptVisible = visible;
        std::vector<FieldDef> keptFields = fields;
        try {
            openCursor();
        } catch (const DbError&) {
            rows = std::move(keptRows);  // the list keeps what it showed; the next look tries again
            visible = std::move(keptVisible);
            fields = std::move(keptFields);
            pos = place;
            load();
            return;
        }
        const int count = static_cast<int>(visible.size());
        // The old place is the fallback: place 7 in a result of five rows becomes 4, and an empty
        // result gives -1. The first row equal in all its values wins, so among duplicates the
        // cursor may move up.
        pos = count == 0 ? -1 : std::clamp(place, 0, count - 1);
        for (int i = 0; i < count; ++i)
            if (rows[static_cast<std::size_t>(visible[static_cast<std::size_t>(i)])] == shown) {
                pos = i;
                break;
            }
        load();
        bof = eof = pos < 0;
        notifyRowsReread(row != shown);
    }

    void bindParams() {
        // SQLite refuses to bind to a statement that is still running, and a reset alone keeps the
        // old bindings.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        const int n = sqlite3_bind_parameter_count(stmt);
        for (int i = 1; i <= n; ++i) {
            const char* raw = sqlite3_bind_parameter_name(stmt, i);
            if (!raw) throw DbError(QStringLiteral("Query %1: use named parameters (:name)").arg(self.name()));
            std::string name = lowerAscii(std::string(raw + 1));
            if (auto it = params.find(name); it != params.end() && !it->second.list) {
                bindValue(stmt, i, it->second.value);
                continue;
            }
            // The items of a list are bound under numbered names, counted from 1: ids__3 takes
            // items[2]. The last `__` is the cut, so a parameter called a__b still works, as
            // a__b__2. A suffix that is no number reads as 0 and falls through to the error below,
            // as does a number past the list's end.
            const std::size_t cut = name.rfind("__");
            if (cut != std::string::npos) {
                auto it = params.find(name.substr(0, cut));
                const int item = std::atoi(name.c_str() + cut + 2);
                if (it != params.end() && it->second.list && item >= 1 &&
                    item <= static_cast<int>(it->second.items.size())) {
                    bindValue(stmt, i, it->second.items[static_cast<std::size_t>(item - 1)]);
                    continue;
                }
            }
            throw DbError(QStringLiteral("No value for parameter %1 of %2").arg(QString::fromUtf8(raw), self.name()));
        }
    }

    int step() {
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            // Reset before the error is reported, so that the statement does not stay open and
            // hold its locks.
            sqlite3_reset(stmt);
            db->failStep(self.name(), rc);
        }
        return rc;
    }

    // Reads all rows, then settles the column types in two ways: from the declared type where
    // SQLite knows one, else from the values read. `visible` and `row` are rebuilt last, by
    // restrictionChanged, which needs the final fields.
    void openCursor() override {
        prepare();
        bindParams();
        const int n = sqlite3_column_count(stmt);
        // -1 marks a column without a usable declared type, such as count(*); it is read untyped
        // and typed after the loop.
        std::vector<int> types(static_cast<std::size_t>(n), -1);
        fields.assign(static_cast<std::size_t>(n), FieldDef());
        for (int c = 0; c < n; ++c) {
            FieldDef& f = fields[static_cast<std::size_t>(c)];
            f.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
            FieldType t;
            int size = 0;
            if (fieldTypeFromDeclared(sqlite3_column_decltype(stmt, c), t, size)) {
                types[static_cast<std::size_t>(c)] = static_cast<int>(t);
                f.type = t;
                f.size = size;
            }
        }
        rows.clear();
        try {
            while (step() == SQLITE_ROW) {
                Values r(static_cast<std::size_t>(n));
                for (int c = 0; c < n; ++c) {
                    const int t = types[static_cast<std::size_t>(c)];
                    r[static_cast<std::size_t>(c)] = t >= 0 ? readColumn(stmt, c, static_cast<FieldType>(t)) : readColumnUntyped(stmt, c);
                }
                rows.push_back(std::move(r));
            }
        } catch (...) {
            sqlite3_reset(stmt);
            fields.clear();
            rows.clear();
            throw;
        }
        sqlite3_reset(stmt);
        // Reached only when the rows were read to the end without an exception, so a run that
        // threw applies no effects.
        db->applyEffects(effects);
        // Columns of expressions take their type from their values.
        for (int c = 0; c < n; ++c) {
            if (types[static_cast<std::size_t>(c)] >= 0) continue;
            FieldDef& f = fields[static_cast<std::size_t>(c)];
            // The widest kind wins: integers 1 and 2 give LongInt, 1 and a fixed 2.5 give Number,
            // and one text value makes the column Alpha. Nulls do not count, and a column of
            // nothing but nulls becomes Alpha of size 1.
            Value::Kind kind = Value::Kind::Null;
            int longest = 1;
            for (const Values& r : rows) {
                const Value& v = r[static_cast<std::size_t>(c)];
                if (v.isNull()) continue;
                if (kind == Value::Kind::Null || kind == Value::Kind::Integer) kind = v.kind();
                if (v.kind() == Value::Kind::Text) {
                    kind = Value::Kind::Text;
                    longest = std::max(longest, static_cast<int>(v.toString().size()));
                }
            }
            f.type = kind == Value::Kind::Integer ? FieldType::LongInt
                     : kind == Value::Kind::Fixed ? FieldType::Number
                                                  : FieldType::Alpha;
            if (f.type == FieldType::Alpha) {
                f.size = longest;
                // Keep every row's value of the column in the column's kind.
                for (Values& r : rows)
                    if (!r[static_cast<std::size_t>(c)].isNull())
                        r[static_cast<std::size_t>(c)] = Value(r[static_cast<std::size_t>(c)].toString());
            } else if (f.type == FieldType::Number) {
                // Integers among the fixed values are converted too, so that the column holds one
                // kind. LongInt needs no such pass, since each value there that is not null is an
                // integer.
                for (Values& r : rows)
                    if (!r[static_cast<std::size_t>(c)].isNull())
                        r[static_cast<std::size_t>(c)] = Value(r[static_cast<std::size_t>(c)].toFixed());
            }
        }
        try {
            restrictionChanged();
        } catch (...) {
            fields.clear();
            rows.clear();
            throw;
        }
    }

    void closeCursor() override {
        rows.clear();
        rows.shrink_to_fit();
        visible.clear();
        pos = -1;
    }

    void restrictionChanged() override {
        // Built aside, so that a filter that fails leaves `visible` and `pos` unchanged.
        std::vector<int> v;
        const bool on = filtered && !filter.isEmpty();
        if (on) checkFilter(filter.root().get(), fields);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!on || evalFilter(filter.root().get(), fields, rows[i])) v.push_back(static_cast<int>(i));
        visible = std::move(v);
        // The cursor keeps its place, not its row: place 7 of ten rows becomes 2 when three are
        // left, and -1 when none is.
        pos = std::min(pos, static_cast<int>(visible.size()) - 1);
        load();
    }

    // Without a current row the buffer still gets one null per field, so that it can be indexed by
    // field number.
    void load() {
        if (pos >= 0) row = rows[static_cast<std::size_t>(visible[static_cast<std::size_t>(pos)])];
        else row.assign(fields.size(), Value());
    }

    void toFirst() override {
        pos = visible.empty() ? -1 : 0;
        load();
        bof = true;
        eof = visible.empty();
    }
    void toLast() override {
        pos = static_cast<int>(visible.size()) - 1;
        load();
        eof = true;
        bof = visible.empty();
    }
    bool toNext() override {
        if (pos + 1 < static_cast<int>(visible.size()) && pos >= 0) {
            ++pos;
            load();
            bof = eof = false;
            return true;
        }
        eof = true;
        return false;
    }
    bool toPrior() override {
        if (pos > 0) {
            --pos;
            load();
            bof = eof = false;
            return true;
        }
        bof = true;
        return false;
    }
    int count() override { return static_cast<int>(visible.size()); }
    int position() override { return pos; }
    bool hasRow() override { return pos >= 0; }
    // The index in `rows` plus one, so that 0 can mean no row. It holds when the filter changes,
    // but a new run of the statement numbers the rows afresh.
    Bookmark currentBookmark() override { return pos >= 0 ? visible[static_cast<std::size_t>(pos)] + 1 : 0; }
    int visibleIndex(Bookmark b) const {
        // The search relies on `visible` being ascending. Bookmark 0 looks for -1 and finds
        // nothing.
        auto it = std::lower_bound(visible.begin(), visible.end(), static_cast<int>(b - 1));
        return it != visible.end() && *it == b - 1 ? static_cast<int>(it - visible.begin()) : -1;
    }
    bool qualifies(Bookmark b) override { return visibleIndex(b) >= 0; }
    void toBookmark(Bookmark b) override {
        const int i = visibleIndex(b);
        if (i < 0) return;
        pos = i;
        load();
        bof = eof = false;
    }
    // Looks from the top through the visible rows; `values` must have an entry for each index in
    // `idx`. Values are first converted to the field's type, and case is ignored in text fields
    // alone. Without a match the cursor stays where it was.
    bool locateRow(const std::vector<int>& idx, const Values& values, bool caseInsensitive) override {
        Values want;
        for (std::size_t i = 0; i < idx.size(); ++i)
            want.push_back(convertForField(values[i], fields[static_cast<std::size_t>(idx[i])], false));
        for (std::size_t p = 0; p < visible.size(); ++p) {
            const Values& r = rows[static_cast<std::size_t>(visible[p])];
            bool match = true;
            for (std::size_t i = 0; i < idx.size() && match; ++i) {
                const FieldDef& f = fields[static_cast<std::size_t>(idx[i])];
                const bool text = f.type == FieldType::Alpha || f.type == FieldType::Memo;
                match = compareValues(r[static_cast<std::size_t>(idx[i])], want[i], caseInsensitive && text) == 0;
            }
            if (match) {
                pos = static_cast<int>(p);
                load();
                bof = eof = false;
                return true;
            }
        }
        return false;
    }

    std::int64_t execSql() {
        prepare();
        bindParams();
        while (step() == SQLITE_ROW) {}
        // SQLite keeps this count per connection, for the last finished INSERT, UPDATE or DELETE,
        // so it must be read before another statement runs; after other kinds of statement it
        // still shows the earlier count.
        const std::int64_t changed = sqlite3_changes64(db->db);
        sqlite3_reset(stmt);
        db->applyEffects(effects);
        return changed;
    }
};

namespace {
QueryImpl& qimpl(const Dataset& d) { return static_cast<QueryImpl&>(d.impl()); }
}  // namespace

Query::Query(const QString& name, const QString& databaseName) : Dataset(name) {
    m_impl = std::make_unique<QueryImpl>(*this, databaseName);
}

Query::~Query() { m_impl->close(true); }

QString Query::databaseName() const { return qimpl(*this).databaseName; }

void Query::setDatabaseName(const QString& name) {
    // Closed and unprepared under the old name first, so that no statement of the old database is
    // left.
    close();
    qimpl(*this).unprepare();
    qimpl(*this).databaseName = name;
}

QString Query::sql() const { return qimpl(*this).sqlText; }

void Query::setSql(const QString& sql) {
    close();
    qimpl(*this).unprepare();
    qimpl(*this).sqlText = sql;
}

void Query::addSql(const QString& line) {
    close();
    QueryImpl& q = qimpl(*this);
    q.unprepare();
    if (!q.sqlText.isEmpty()) q.sqlText += QLatin1Char('\n');
    q.sqlText += line;
}

void Query::setParam(const QString& name, const Value& value) {
    // Neither closes the query nor drops the statement; the new value is bound when the statement
    // is next run.
    QueryImpl::Param& p = qimpl(*this).params[QueryImpl::key(name)];
    p.list = false;
    p.value = value;
    p.items.clear();
}

void Query::setParamList(const QString& name, const Values& values) {
    // Refused before the parameter is touched, so its earlier value stays.
    if (values.empty()) throw DbError(QStringLiteral("The list for parameter %1 is empty").arg(name));
    QueryImpl::Param& p = qimpl(*this).params[QueryImpl::key(name)];
    p.list = true;
    p.value = Value();
    p.items = values;
}

void Query::clearParams() { qimpl(*this).params.clear(); }

void Query::prepare() { qimpl(*this).prepare(); }

void Query::unprepare() {
    close();
    qimpl(*this).unprepare();
}

bool Query::prepared() const { return qimpl(*this).stmt != nullptr; }

std::int64_t Query::execSql() { return qimpl(*this).execSql(); }

}  // namespace ledgrix::db
