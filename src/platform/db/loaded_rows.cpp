/*
 * Holds a snapshot of a table's rows and works out later how the stored rows differ from it. The
 * constructor builds two SELECT texts, registers the object with the connection and reads the rows
 * together with the connection's data version. Writes by the same connection are noted by rowid
 * and then merged into the snapshot, so that they do not count as differences. The start of a
 * transaction puts a copy of the snapshot on a stack, from which a rollback restores it. The
 * comparison reads the table again once the data version has moved and matches rows by key.
 */
#include "platform/db/loaded_rows.h"

#include "platform/db/db_int.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_set>

namespace ledgrix::db {

using namespace detail;

namespace {

// Orders keys column by column, a shorter key before a longer one that starts with it: (1, 2)
// comes before (1, 3), and (1) before (1, 2). The sorts and the map in othersChanges share it, so
// columns that compareValues calls equal are one key to both.
struct KeyLess {
    bool operator()(const Values& a, const Values& b) const {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (const int c = compareValues(a[i], b[i]); c != 0)
                return c < 0;
        return a.size() < b.size();
    }
};

// SQLite changes this number when another connection commits, not when this one does, so two
// values can be compared only if both were read through the same connection.
std::int64_t dataVersion(Database& db) {
    auto statement = db.prepare(QStringLiteral("PRAGMA main.data_version"));
    statement->step();
    return statement->columnInt64(0);
}

}  // namespace

// Only notes the rowid; takeInOwnWrites reads the row later. The key is put in lower case, main
// and Trips giving main.trips, and has to equal counterKey exactly.
void Database::Impl::noteOwnWrite(const char* schema, const char* table, std::int64_t rowid) {
    std::string key = lowerAscii(std::string(schema) + "." + table);
    for (OwnWriteLog* log : ownWriteLogs)
        if (log->counterKey == key)
            log->written.insert(rowid);
}

void Database::Impl::takeInOwnWrites() {
    const std::vector<OwnWriteLog*> logs = ownWriteLogs;  // a read below may not change the list, but be safe
    for (OwnWriteLog* log : logs)
        if (!log->written.empty())
            log->takeInOwnWrites();
}

void Database::Impl::takeInToldRow(const std::string& counterKey, std::int64_t rowid) {
    for (OwnWriteLog* log : ownWriteLogs)
        if (log->counterKey == counterKey) {
            log->written.insert(rowid);
            // Marked whole, the row makes withOwnUpdates give up its merge, so the stored row
            // replaces the loaded one with other programs' changes included.
            log->wholeRows.insert(rowid);
            log->noteTold(rowid);
        }
    takeInOwnWrites();
}

void Database::Impl::ownWritesBegan() {
    for (OwnWriteLog* log : ownWriteLogs)
        log->transactionBegan();
}

void Database::Impl::ownWritesEnded(bool committed) {
    const std::vector<OwnWriteLog*> logs = ownWriteLogs;
    for (OwnWriteLog* log : logs)
        log->transactionEnded(committed);
}

void Database::Impl::takeInToldDeletion(const std::string& counterKey, std::int64_t rowid) {
    for (OwnWriteLog* log : ownWriteLogs)
        if (log->counterKey == counterKey)
            log->takeInDeletion(rowid);
}

// Registered twice with the connection: as a Handle, to hear of the database closing, and in
// ownWriteLogs, to hear of writes and transactions. It must leave both lists before it is
// destroyed.
struct LoadedRows::Impl final : Handle, OwnWriteLog {
    Database* db = nullptr;
    QString table;
    QString where;
    Values params;
    QStringList keyFields;
    QStringList fields;
    std::string select;     // rowid, key fields, compared fields
    std::string selectRow;  // the same for one rowid
    std::vector<LoadedRow> rows;
    std::int64_t version = 0;
    // Where each column of the table stands in a row: its place among the
    // key values and among the compared values (-1 where it is not one).
    struct Slot {
        int key = -1;
        int value = -1;
    };
    std::vector<Slot> slots;

    Database::Impl* connection = nullptr;

    // The rows as each open transaction began, innermost last, and the rows
    // a refusal told inside it.
    struct Mark {
        std::vector<LoadedRow> rows;
        std::unordered_set<std::int64_t> told;
        std::unordered_set<std::int64_t> gone;  // deletions a refusal told inside it
    };
    std::vector<Mark> marks;

    ~Impl() override {
        if (connection)
            connection->removeHandle(this);
        databaseClosing();
    }
    void databaseClosing() override {
        if (!connection)
            return;
        std::vector<OwnWriteLog*>& logs = connection->ownWriteLogs;
        logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
        connection = nullptr;
        db = nullptr;
    }

    // The rows `where` selects; with `rowid`, only the row of that rowid.
    std::vector<LoadedRow> read(std::optional<std::int64_t> rowid = std::nullopt) const {
        auto statement = db->prepare(QString::fromStdString(rowid ? selectRow : select));
        for (std::size_t i = 0; i < params.size(); ++i)
            statement->bind(static_cast<int>(i) + 1, params[i]);
        // The rowid is bound after the parameters of `where`, because selectRow puts its
        // placeholder last: with two parameters it is number 3.
        if (rowid)
            statement->bind(static_cast<int>(params.size()) + 1, Value(*rowid));
        std::vector<LoadedRow> result;
        const int keyCount = static_cast<int>(keyFields.size());
        while (statement->step()) {
            LoadedRow row;
            row.rowid = statement->columnInt64(0);
            if (keyCount == 0)
                row.key.push_back(Value(row.rowid));
            // Column 0 is the rowid; with two key fields and three compared fields the keys are
            // columns 1 and 2 and the values columns 3 to 5.
            for (int i = 0; i < keyCount; ++i)
                row.key.push_back(statement->column(1 + i));
            for (int i = 0; i < fields.size(); ++i)
                row.values.push_back(statement->column(1 + keyCount + i));
            result.push_back(std::move(row));
        }
        return result;
    }

    void load() {
        // The version first: a commit between the two reads makes the check
        // read the rows again rather than miss it.
        forgetOwnWrites();
        version = dataVersion(*db);
        rows = read();
    }

    void transactionBegan() override { marks.push_back({rows, {}, {}}); }

    void transactionEnded(bool committed) override {
        if (marks.empty())
            return;  // read inside the transaction: it saw its writes as they were
        Mark mark = std::move(marks.back());
        marks.pop_back();
        // Deletions go to the outer transaction's mark on commit and rollback alike, since that
        // mark's rows were copied earlier and may still hold the deleted row.
        if (!marks.empty())
            marks.back().gone.insert(mark.gone.begin(), mark.gone.end());
        if (committed) {
            if (!marks.empty())
                marks.back().told.insert(mark.told.begin(), mark.told.end());
            return;
        }
        // The copy undoes what own writes had put into the rows. It also brings back rows that
        // were dropped as deleted by others, so those are checked against the table again; these
        // reads need the rollback to be already done.
        rows = std::move(mark.rows);
        for (std::int64_t rowid : mark.gone)
            dropIfGone(rowid);
        // What was noted inside the transaction is undone with it, but told rows hold other
        // programs' stored changes and are read whole once more.
        forgetOwnWrites();
        for (std::int64_t rowid : mark.told) {
            written.insert(rowid);
            wholeRows.insert(rowid);
        }
        if (!written.empty() && db)
            takeInOwnWrites();
    }

    void noteTold(std::int64_t rowid) override {
        if (!marks.empty())
            marks.back().told.insert(rowid);
    }

    void forgetOwnWrites() {
        written.clear();
        updated.clear();
        wholeRows.clear();
    }

    // `loaded` with the values this connection's updates wrote into it; null
    // when they cannot be told column by column (the row is then taken whole).
    std::optional<LoadedRow> withOwnUpdates(const LoadedRow& loaded) const {
        const auto it = updated.find(loaded.rowid);
        if (it == updated.end() || wholeRows.contains(loaded.rowid))
            return std::nullopt;
        // Example: loaded values (A, 10), stored (B, 20) after another program wrote B and this
        // one 20. The result is (A, 20), so othersChanges still reports the first field and not
        // the second.
        LoadedRow merged = loaded;
        for (const WrittenValue& w : it->second) {
            const Slot& slot = slots[w.column];
            if (slot.key >= 0)
                return std::nullopt;  // the row took another key
            if (slot.value >= 0)
                merged.values[static_cast<std::size_t>(slot.value)] = w.value;
        }
        return merged;
    }

    void takeInDeletion(std::int64_t rowid) override {
        if (!db)
            return;
        if (!marks.empty())
            marks.back().gone.insert(rowid);  // a rollback drops it again
        dropIfGone(rowid);
    }

    // Drops the row read at `rowid` when that rowid no longer holds it.
    void dropIfGone(std::int64_t rowid) {
        // The read applies `where` too, so a row that left the selection counts as gone. A
        // different key at the rowid means that a new row took it; that row is not added here, so
        // othersChanges can report it.
        const std::vector<LoadedRow> now = read(rowid);
        std::erase_if(rows, [&](const LoadedRow& r) {
            return r.rowid == rowid && (now.empty() || now.front().key != r.key);
        });
    }

    // This connection wrote these rows. A row it inserted, or moved into or
    // out of the rows read, is taken as stored; in a row it updated only the
    // values it wrote are taken in, so that what another program changed
    // there before stays its change.
    void takeInOwnWrites() override {
        if (!db)
            return;
        const std::unordered_set<std::int64_t> rowids = std::move(written);
        written.clear();
        for (std::int64_t rowid : rowids) {
            const auto at = std::find_if(rows.begin(), rows.end(), [rowid](const LoadedRow& r) { return r.rowid == rowid; });
            std::optional<LoadedRow> merged = at == rows.end() ? std::nullopt : withOwnUpdates(*at);
            std::vector<LoadedRow> now = read(rowid);
            // The merge stands only while the row is still selected under the same key; otherwise
            // the stored state replaces it below, and an empty read just drops it.
            if (merged && now.size() == 1 && now.front().key == merged->key) {
                *at = std::move(*merged);
                continue;
            }
            rows.erase(std::remove_if(rows.begin(), rows.end(), [rowid](const LoadedRow& r) { return r.rowid == rowid; }),
                       rows.end());
            for (LoadedRow& row : now) {
                // A row deleted and inserted again can have its old key under a new rowid: when
                // key 7 moves from rowid 3 to 9, taking in 9 removes the copy from 3 and the key
                // stays unique.
                rows.erase(std::remove_if(rows.begin(), rows.end(),
                                          [&row](const LoadedRow& r) { return r.key == row.key; }),
                           rows.end());
                rows.push_back(std::move(row));
            }
        }
        updated.clear();
        wholeRows.clear();
        std::sort(rows.begin(), rows.end(), [](const LoadedRow& a, const LoadedRow& b) { return KeyLess()(a.key, b.key); });
    }
};

LoadedRows::LoadedRows(Database& db, const QString& table, const QString& where, const Values& params,
                       const QStringList& fields)
    : m_impl(std::make_unique<Impl>()) {
    Database::Impl& d = db.impl();
    const std::shared_ptr<const TableLayout> layout = d.layout(Schema::Main, table);
    if (!layout)
        throw DbError(QStringLiteral("Table %1 does not exist").arg(table));
    Impl& m = *m_impl;
    m.table = layout->sqlName;
    m.where = where;
    m.params = params;
    if (const IndexDef* primary = layout->def.primaryIndex())
        m.keyFields = primary->fields;
    if (fields.isEmpty()) {
        for (const FieldDef& f : layout->def.fields)
            m.fields.append(f.name);
    } else {
        m.fields = fields;
    }
    // read() fetches by position, so this order has to stay: rowid, key fields, compared fields. A
    // key field that is also compared appears twice.
    std::string columns = "rowid";
    for (const QString& f : m.keyFields + m.fields)
        columns += ", " + quoteIdent(f);
    std::string order;
    for (const QString& f : m.keyFields)
        order += (order.empty() ? " order by " : ", ") + quoteIdent(f);
    // The brackets keep an `or` inside `where` from escaping the rowid condition: a = 1 or b = 2
    // becomes (a = 1 or b = 2) and rowid = ?.
    const std::string from = "select " + columns + " from " + layout->qualified + " where (" +
                             (where.isEmpty() ? std::string("1") : utf8(where)) + ")";
    m.select = from + (order.empty() ? " order by rowid" : order);
    m.selectRow = from + " and rowid = ?";
    m.counterKey = layout->counterKey;
    const auto placeIn = [](const QStringList& names, const QString& name) {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (const FieldDef& f : layout->def.fields) {
        m.types.push_back(f.type);
        m.slots.push_back(Impl::Slot{placeIn(m.keyFields, f.name), placeIn(m.fields, f.name)});
    }
    m.db = &db;
    m.connection = &d;
    // Registered before the first read: if load() throws, m_impl is destroyed and its destructor
    // takes the object off both lists.
    d.addHandle(&m);
    d.ownWriteLogs.push_back(&m);
    m.load();
}

LoadedRows::~LoadedRows() = default;

void LoadedRows::reload() {
    if (m_impl->db)
        m_impl->load();
}

const QString& LoadedRows::table() const { return m_impl->table; }
const QStringList& LoadedRows::keyFields() const { return m_impl->keyFields; }
const QStringList& LoadedRows::fields() const { return m_impl->fields; }
const std::vector<LoadedRow>& LoadedRows::rows() const { return m_impl->rows; }

// The version kept from the load is not moved forward here, so a later call reports the same
// changes again until reload().
std::vector<RowChange> LoadedRows::othersChanges() const {
    const Impl& m = *m_impl;
    if (!m.db || dataVersion(*m.db) == m.version)
        return {};
    std::map<Values, LoadedRow, KeyLess> stored;
    for (LoadedRow& row : m.read())
        stored.emplace(row.key, std::move(row));
    std::vector<RowChange> changes;
    for (const LoadedRow& loaded : m.rows) {
        const auto it = stored.find(loaded.key);
        if (it == stored.end()) {
            changes.push_back({RowChange::Kind::Deleted, loaded, {}, {}});
            continue;
        }
        const LoadedRow now = std::move(it->second);
        // Taken out once matched, so what remains in the map at the end was added: loaded keys 1,
        // 2, 3 against stored 2, 3, 4 give 1 deleted and 4 added.
        stored.erase(it);
        RowChange change{RowChange::Kind::Changed, loaded, now, {}};
        for (std::size_t i = 0; i < loaded.values.size(); ++i)
            if (!(loaded.values[i] == now.values[i]))
                change.changedFields.push_back(static_cast<int>(i));
        if (!change.changedFields.empty())
            changes.push_back(std::move(change));
    }
    for (auto& [key, now] : stored)
        changes.push_back({RowChange::Kind::Added, {}, now, {}});
    std::sort(changes.begin(), changes.end(), [](const RowChange& a, const RowChange& b) {
        const Values& ka = a.kind == RowChange::Kind::Added ? a.stored.key : a.loaded.key;
        const Values& kb = b.kind == RowChange::Kind::Added ? b.stored.key : b.loaded.key;
        return KeyLess()(ka, kb);
    });
    return changes;
}

}  // namespace ledgrix::db
