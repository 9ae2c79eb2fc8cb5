#include "platform/db/db_int.h"
#include "platform/db/open_mode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstring>

namespace ledgrix::db {

using namespace detail;

namespace {

constexpr const char* LayoutTable = "_ledgrix_layout";
constexpr const char* WorkFileName = "ledgrix_work.sqlite";
// The data set's user version once a program opened it through a network drive.
constexpr int SharedOverNetworkMark = 1;

bool sharedOverNetwork(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    bool marked = false;
    if (sqlite3_prepare_v2(db, "PRAGMA main.user_version", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        marked = sqlite3_column_int(s, 0) == SharedOverNetworkMark;
    sqlite3_finalize(s);
    return marked;
}

ReadOnlyOpenHook& readOnlyOpenHook() {
    static ReadOnlyOpenHook hook;
    return hook;
}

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

QJsonObject defToJson(const TableDef& def) {
    QJsonArray fields;
    for (const FieldDef& f : def.fields)
        fields.append(QJsonObject{{"name", f.name}, {"type", QLatin1String(fieldTypeName(f.type))}, {"size", f.size}});
    QJsonArray indexes;
    for (const IndexDef& ix : def.indexes)
        indexes.append(QJsonObject{{"name", ix.name},
                                   {"fields", QJsonArray::fromStringList(ix.fields)},
                                   {"primary", ix.primary},
                                   {"unique", ix.unique},
                                   {"caseInsensitive", ix.caseInsensitive},
                                   {"descending", ix.descending}});
    return QJsonObject{{"fileName", def.fileName}, {"fields", fields}, {"indexes", indexes}};
}

std::optional<TableDef> defFromJson(const QByteArray& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    // Every table has fields: a definition without any is not one.
    if (o.value("fields").toArray().isEmpty()) return std::nullopt;
    TableDef def;
    def.fileName = o.value("fileName").toString();
    for (const QJsonValue& fv : o.value("fields").toArray()) {
        const QJsonObject f = fv.toObject();
        FieldDef fd;
        fd.name = f.value("name").toString();
        if (!fieldTypeFromName(f.value("type").toString(), fd.type)) return std::nullopt;
        fd.size = f.value("size").toInt();
        def.fields.push_back(fd);
    }
    for (const QJsonValue& iv : o.value("indexes").toArray()) {
        const QJsonObject i = iv.toObject();
        IndexDef ix;
        ix.name = i.value("name").toString();
        for (const QJsonValue& n : i.value("fields").toArray()) ix.fields.append(n.toString());
        ix.primary = i.value("primary").toBool();
        ix.unique = i.value("unique").toBool();
        ix.caseInsensitive = i.value("caseInsensitive").toBool();
        ix.descending = i.value("descending").toBool();
        def.indexes.push_back(ix);
    }
    return def;
}

std::string createIndexSql(const TableLayout& t, const IndexLayout& ix) {
    std::string sql = ix.def.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += quoteIdent(QString::fromStdString(schemaName(t.schema))) + "." + ix.sqlName + " ON " +
           quoteIdent(t.sqlName) + " (";
    bool firstCol = true;
    auto add = [&](const OrderColumn& c) {
        if (c.field < 0) return;  // rowid is part of every index entry already
        if (!firstCol) sql += ", ";
        firstCol = false;
        sql += quoteIdent(t.def.fields[static_cast<std::size_t>(c.field)].name);
        if (c.nocase) sql += " COLLATE NOCASE";
        if (c.desc) sql += " DESC";
    };
    for (const OrderColumn& c : ix.keyColumns) add(c);
    if (!ix.def.unique)
        for (std::size_t i = ix.keyColumns.size(); i < ix.order.size(); ++i) add(ix.order[i]);
    sql += ")";
    return sql;
}

std::string createTableSql(const TableLayout& t) {
    std::string sql = "CREATE TABLE " + t.qualified + " (";
    for (std::size_t i = 0; i < t.def.fields.size(); ++i) {
        if (i) sql += ", ";
        sql += quoteIdent(t.def.fields[i].name) + " " + declaredType(t.def.fields[i]);
    }
    for (const IndexLayout& ix : t.indexes) {
        if (!ix.def.primary) continue;
        sql += ", PRIMARY KEY (";
        for (std::size_t i = 0; i < ix.keyColumns.size(); ++i) {
            if (i) sql += ", ";
            sql += quoteIdent(t.def.fields[static_cast<std::size_t>(ix.keyColumns[i].field)].name);
            if (ix.keyColumns[i].nocase) sql += " COLLATE NOCASE";
            if (ix.keyColumns[i].desc) sql += " DESC";
        }
        sql += ")";
    }
    sql += ")";
    return sql;
}

void validateDef(const TableDef& def) {
    if (def.tableName().isEmpty()) throw DbError(QStringLiteral("Table definition has no file name"));
    if (def.fields.empty()) throw DbError(QStringLiteral("Table %1 has no fields").arg(def.fileName));
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        if (f.name.isEmpty()) throw DbError(QStringLiteral("Table %1 has a field without a name").arg(def.fileName));
        if (def.fieldIndex(f.name) != static_cast<int>(i))
            throw DbError(QStringLiteral("Table %1 has the field %2 twice").arg(def.fileName, f.name));
        if (f.type == FieldType::Alpha && f.size <= 0)
            throw DbError(QStringLiteral("Alpha field %1 of %2 needs a size").arg(f.name, def.fileName));
    }
    int primaries = 0;
    for (const IndexDef& ix : def.indexes) {
        if (ix.primary) ++primaries;
        else if (ix.name.isEmpty()) throw DbError(QStringLiteral("Secondary index of %1 without a name").arg(def.fileName));
        if (ix.fields.isEmpty()) throw DbError(QStringLiteral("Index of %1 without fields").arg(def.fileName));
    }
    if (primaries > 1) throw DbError(QStringLiteral("Table %1 has more than one primary index").arg(def.fileName));
}

}  // namespace

// ---------------------------------------------------------------- Impl

Database::Impl::~Impl() {
    std::vector<Handle*> hs = handles;
    for (Handle* h : hs) h->databaseClosing();
    handles.clear();
    finalizeCache();
    if (db) {
        sqlite3_wal_hook(db, nullptr, nullptr);  // closing folds the log back itself
        while (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr)) sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }
}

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

void Database::Impl::fail(const QString& what, int rc) const {
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throwEngineError(what.isEmpty() ? msg : what + QStringLiteral(": ") + msg, db ? sqlite3_extended_errcode(db) : rc);
}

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

sqlite3_stmt* Database::Impl::prepareRaw(const std::string& sql, Effects* effects) {
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    Effects local;
    capture = effects ? effects : &local;
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, &tail);
    capture = nullptr;
    if (rc != SQLITE_OK) fail(QStringLiteral("Cannot prepare \"%1\"").arg(QString::fromStdString(sql)), rc);
    while (tail && *tail && (*tail == ' ' || *tail == '\n' || *tail == '\r' || *tail == '\t' || *tail == ';')) ++tail;
    if (tail && *tail) {
        sqlite3_finalize(s);
        throw DbError(QStringLiteral("More than one statement in \"%1\"").arg(QString::fromStdString(sql)));
    }
    if (!s) throw DbError(QStringLiteral("No statement in \"%1\"").arg(QString::fromStdString(sql)));
    return s;
}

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
            const int ext = sqlite3_extended_errcode(db);
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            const QString text = QString::fromUtf8(sqlite3_sql(s));
            sqlite3_finalize(s);
            if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
                throw KeyViolation(QStringLiteral("Key violation: ") + msg, ext);
            throwEngineError(QStringLiteral("\"%1\" failed: %2").arg(text, msg), ext);
        }
        sqlite3_finalize(s);
        applyEffects(e);
    }
}

void Database::Impl::applyEffects(const Effects& e) {
    for (const std::string& k : e.tables) bump(k);
    if (e.global) bumpAll();
    if (!e.tables.empty() && !ownWriteLogs.empty()) takeInOwnWrites();
}

std::uint64_t* Database::Impl::counterSlot(const std::string& key) {
    auto it = counters.find(key);
    if (it == counters.end()) it = counters.emplace(key, std::make_unique<std::uint64_t>(1)).first;
    return it->second.get();
}

void Database::Impl::finalizeCache() {
    for (auto& [sql, entry] : cache) sqlite3_finalize(entry.stmt);
    cache.clear();
}

void Database::Impl::removeHandle(Handle* h) {
    handles.erase(std::remove(handles.begin(), handles.end(), h), handles.end());
}

void Database::Impl::requireSchema(Schema schema) const {
    if (schema == Schema::Work && !workAttached())
        throw DbError(QStringLiteral("No work directory is set for work tables"));
}

QString Database::Impl::storedName(Schema schema, const QString& reference) const {
    if (schema == Schema::Work && !workAttached()) return QString();
    const std::string sql = "SELECT name FROM " + schemaName(schema) +
                            ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
    CachedStmt s(const_cast<Impl&>(*this), sql);
    s.bind(1, Value(sqlTableName(reference)));
    if (!s.step()) return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
}

void Database::Impl::ensureLayoutTable(Schema schema) {
    exec("CREATE TABLE IF NOT EXISTS " + schemaName(schema) + "." + LayoutTable +
         " (table_name TEXT PRIMARY KEY COLLATE NOCASE, file_name TEXT, definition TEXT)");
}

std::shared_ptr<const TableLayout> Database::Impl::layout(Schema schema, const QString& reference) {
    if (schema == Schema::Work && !workAttached()) return nullptr;
    const QString name = sqlTableName(reference);
    const std::string key = schemaName(schema) + "." + lowerAscii(utf8(name));
    if (auto it = layouts.find(key); it != layouts.end()) return it->second;
    const QString stored = storedName(schema, name);
    if (stored.isEmpty() || stored.compare(QLatin1String(LayoutTable), Qt::CaseInsensitive) == 0) return nullptr;
    std::optional<TableDef> def;
    if (!storedName(schema, QString::fromLatin1(LayoutTable)).isEmpty()) {
        try {
            CachedStmt s(*this, "SELECT definition FROM " + schemaName(schema) + "." + LayoutTable +
                                    " WHERE table_name = ?1 COLLATE NOCASE");
            s.bind(1, Value(stored));
            if (s.step()) {
                const auto* p = static_cast<const char*>(sqlite3_column_blob(s, 0));
                def = defFromJson(QByteArray(p, sqlite3_column_bytes(s, 0)));
            }
        } catch (const DbError&) {
            // A record table of another shape holds no definition: the table is read as SQL made it.
        }
    }
    bool fromStore = def.has_value();
    if (!def) {
        // A table made by SQL: derive the definition from the schema.
        TableDef d;
        d.fileName = stored + QStringLiteral(".db");
        std::vector<std::pair<int, QString>> pk;
        {
            CachedStmt s(*this, "SELECT name, type, pk FROM pragma_table_info(?1, ?2) ORDER BY cid");
            s.bind(1, Value(stored));
            s.bind(2, Value(QString::fromStdString(schemaName(schema))));
            while (s.step()) {
                FieldDef f;
                f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                if (!fieldTypeFromDeclared(decl, f.type, f.size)) { f.type = FieldType::Memo; f.size = 0; }
                if (int n = sqlite3_column_int(s, 2); n > 0) pk.emplace_back(n, f.name);
                d.fields.push_back(f);
            }
        }
        if (!pk.empty()) {
            std::sort(pk.begin(), pk.end());
            IndexDef p;
            p.primary = p.unique = true;
            for (auto& [n, f] : pk) p.fields.append(f);
            d.indexes.push_back(p);
        }
        {
            CachedStmt s(*this, "SELECT name, \"unique\" FROM pragma_index_list(?1, ?2) WHERE origin = 'c'");
            s.bind(1, Value(stored));
            s.bind(2, Value(QString::fromStdString(schemaName(schema))));
            std::vector<std::pair<QString, bool>> list;
            while (s.step())
                list.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
                                  sqlite3_column_int(s, 1) != 0);
            for (auto& [ixName, unique] : list) {
                IndexDef ix;
                ix.name = ixName.startsWith(stored + QStringLiteral("__"), Qt::CaseInsensitive)
                              ? ixName.mid(stored.size() + 2) : ixName;
                ix.unique = unique;
                CachedStmt c(*this, "SELECT name, coll, \"desc\" FROM pragma_index_xinfo(?1, ?2) WHERE key = 1 ORDER BY seqno");
                c.bind(1, Value(ixName));
                c.bind(2, Value(QString::fromStdString(schemaName(schema))));
                while (c.step()) {
                    const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(c, 0)));
                    if (col.isEmpty()) continue;
                    ix.fields.append(col);
                    const char* coll = reinterpret_cast<const char*>(sqlite3_column_text(c, 1));
                    if (coll && std::strcmp(coll, "NOCASE") == 0) ix.caseInsensitive = true;
                    if (sqlite3_column_int(c, 2)) ix.descending = true;
                }
                d.indexes.push_back(ix);
            }
        }
        def = std::move(d);
    }
    auto l = makeLayout(*def, schema, stored);
    l->stored = fromStore;
    layouts[key] = l;
    return l;
}

// ---------------------------------------------------------------- CachedStmt

CachedStmt::CachedStmt(Database::Impl& db, const std::string& sql) : m_db(db) {
    auto it = db.cache.find(sql);
    if (it != db.cache.end() && !it->second.busy) {
        m_entry = &it->second;
    } else if (it == db.cache.end()) {
        if (db.cache.size() >= 256) {
            for (auto i = db.cache.begin(); i != db.cache.end();) {
                if (!i->second.busy) {
                    sqlite3_finalize(i->second.stmt);
                    i = db.cache.erase(i);
                } else {
                    ++i;
                }
            }
        }
        Database::Impl::CacheEntry e;
        e.stmt = db.prepareRaw(sql, &e.effects);
        m_entry = &db.cache.emplace(sql, std::move(e)).first->second;
    }
    if (m_entry) {
        m_entry->busy = true;
        m_stmt = m_entry->stmt;
    } else {
        m_stmt = db.prepareRaw(sql, &m_ownEffects);
    }
}

CachedStmt::~CachedStmt() {
    if (!m_stmt) return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (m_entry) m_entry->busy = false;
    else sqlite3_finalize(m_stmt);
}

bool CachedStmt::step(const QString& what) {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        m_db.applyEffects(m_entry ? m_entry->effects : m_ownEffects);
        return false;
    }
    sqlite3_reset(m_stmt);
    m_db.failStep(what, rc);
}

}  // namespace ledgrix::db::detail

namespace ledgrix::db {
using namespace detail;

// ---------------------------------------------------------------- Database

Database::Database(const QString& directory) : m_impl(std::make_unique<Impl>()) {
    QDir dir(directory);
    if (directory.isEmpty() || !dir.exists())
        throw DbError(QStringLiteral("Directory %1 does not exist").arg(directory));
    m_impl->directory = QDir::cleanPath(dir.absolutePath());
    const std::string file = utf8(dir.absoluteFilePath(QLatin1String(FileName)));
    // A connection is used by one thread at a time (the program's main
    // thread), so SQLite need not lock it around every call.
    const int mode = readOnlyOpenHook() && readOnlyOpenHook()(m_impl->directory)
                         ? SQLITE_OPEN_READONLY
                         : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(file.c_str(), &m_impl->db, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = m_impl->db ? QString::fromUtf8(sqlite3_errmsg(m_impl->db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_impl->db);
        m_impl->db = nullptr;
        throw DbError(QStringLiteral("Cannot open the database in %1: %2").arg(directory, msg), rc);
    }
    sqlite3_extended_result_codes(m_impl->db, 1);
    sqlite3_busy_timeout(m_impl->db, 3000);
    sqlite3_update_hook(m_impl->db, onUpdate, m_impl.get());
    sqlite3_preupdate_hook(m_impl->db, onPreUpdate, m_impl.get());
    sqlite3_rollback_hook(m_impl->db, onRollback, m_impl.get());
    sqlite3_set_authorizer(m_impl->db, onAuthorize, m_impl.get());
    // A data set once opened through a network drive stays in rollback mode
    // wherever it is opened from: the program on the computer that holds the
    // folder, opening it through its own disk, would else turn it back to
    // the write-ahead log under the other computers.
    const bool onNetwork = journalModeFor(m_impl->directory) == JournalMode::RollbackJournal;
    m_impl->journalMode = onNetwork || sharedOverNetwork(m_impl->db) ? JournalMode::RollbackJournal : JournalMode::WriteAheadLog;
    if (m_impl->journalMode == JournalMode::WriteAheadLog) {
        // Replaces SQLite's automatic checkpoint inside the commit.
        sqlite3_wal_hook(m_impl->db, onWalCommit, m_impl.get());
        // WAL with NORMAL sync: a commit costs no fsync, a crash loses at most the
        // last commits but never corrupts the file.
        m_impl->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    } else {
        // A rollback journal synced at every commit, as SQLite keeps it by default.
        try {
            m_impl->exec("PRAGMA journal_mode = DELETE");
        } catch (const DbError& e) {
            if (!isBusy(e)) throw;  // another program reads it in write-ahead mode: refused below
        }
        m_impl->exec("PRAGMA synchronous = FULL");
        requireRollbackJournal();
        if (onNetwork && !sharedOverNetwork(m_impl->db) && (mode & SQLITE_OPEN_READWRITE)) {
            try {
                m_impl->exec("PRAGMA user_version = " + std::to_string(SharedOverNetworkMark));
            } catch (const DbError&) {
                // Busy: the next open through the network marks it.
            }
        }
    }
    m_impl->exec("PRAGMA cache_size = -32000; PRAGMA foreign_keys = OFF");
    m_impl->dataVersion = m_impl->readDataVersion();
}


// A data set in write-ahead mode leaves it only when no other program has it
// open: one that a program on the folder's own computer holds in that mode
// stays in it, and the log would then be shared across computers.
void Database::requireRollbackJournal() {
    sqlite3_stmt* s = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(m_impl->db, "PRAGMA main.journal_mode", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
        mode = lowerAscii(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    if (mode == "wal")
        throw DbError(QStringLiteral("The data set in %1 lies on a network drive and is open in a program that shares "
                                     "it only with programs on its own computer. Close Ledgrix on the other computers, "
                                     "then open the data set again.")
                          .arg(QDir::toNativeSeparators(m_impl->directory)),
                      SQLITE_BUSY);
}

Database::~Database() = default;

bool Database::existsIn(const QString& directory) {
    return QFileInfo(QDir(directory).filePath(QLatin1String(FileName))).isFile();
}

const QString& Database::directory() const { return m_impl->directory; }

JournalMode Database::journalMode() const { return m_impl->journalMode; }

Database::Impl& Database::impl() const { return *m_impl; }

void Database::attachWorkDirectory(const QString& directory) {
    Impl& d = *m_impl;
    if (!sqlite3_get_autocommit(d.db)) throw DbError(QStringLiteral("Cannot change the work directory inside a transaction"));
    if (d.workAttached()) {
        d.finalizeCache();
        d.exec("DETACH DATABASE work");
        d.workDirectory.clear();
        d.bumpAll();
    }
    if (directory.isEmpty()) return;
    QDir dir(directory);
    if (!dir.exists()) throw DbError(QStringLiteral("Work directory %1 does not exist").arg(directory));
    CachedStmt s(d, "ATTACH DATABASE ?1 AS work");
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

bool Database::tableExists(const QString& reference, Schema schema) const {
    const QString n = m_impl->storedName(schema, reference);
    return !n.isEmpty() && n.compare(QLatin1String(LayoutTable), Qt::CaseInsensitive) != 0;
}

QString Database::storedTableName(const QString& reference, Schema schema) const {
    return tableExists(reference, schema) ? m_impl->storedName(schema, reference) : QString();
}

QStringList Database::indexNames(const QString& reference, Schema schema) const {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    CachedStmt s(d, "SELECT name FROM " + schemaName(schema) +
                        ".sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?1 COLLATE NOCASE");
    s.bind(1, Value(sqlTableName(reference)));
    QStringList out;
    while (s.step()) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    return out;
}

void Database::readCatalogue() {
    auto s = prepare(QStringLiteral("select count(*) from sqlite_master"));
    s->step();
}

QStringList Database::tableNames(Schema schema) const {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    QStringList out;
    std::vector<QString> names;
    {
        CachedStmt s(d, "SELECT name FROM " + schemaName(schema) +
                            ".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                            "AND name <> '" + LayoutTable + "' ORDER BY name COLLATE NOCASE");
        while (s.step()) names.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
    }
    for (const QString& n : names) {
        auto l = d.layout(schema, n);
        out.append(l && l->stored ? l->def.fileName : n + QStringLiteral(".db"));
    }
    return out;
}

void Database::createTable(const TableDef& def, Schema schema, bool replaceRows) {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    validateDef(def);
    auto layoutNew = makeLayout(def, schema, def.tableName());
    Transaction tx(*this);
    const QString existing = d.storedName(schema, def.tableName());
    if (!existing.isEmpty()) {
        if (!replaceRows && rowCount(existing, schema) > 0)
            throw DbError(QStringLiteral("Table %1 holds data; it is not replaced").arg(def.fileName));
        d.exec("DROP TABLE " + schemaName(schema) + "." + quoteIdent(existing));
    }
    d.ensureLayoutTable(schema);
    {
        CachedStmt s(d, "DELETE FROM " + schemaName(schema) + "." + LayoutTable + " WHERE table_name = ?1 COLLATE NOCASE");
        s.bind(1, Value(def.tableName()));
        s.step();
    }
    d.exec(createTableSql(*layoutNew));
    for (const IndexLayout& ix : layoutNew->indexes)
        if (!ix.def.primary) d.exec(createIndexSql(*layoutNew, ix));
    {
        CachedStmt s(d, "INSERT INTO " + schemaName(schema) + "." + LayoutTable +
                            " (table_name, file_name, definition) VALUES (?1, ?2, ?3)");
        s.bind(1, Value(def.tableName()));
        s.bind(2, Value(def.fileName));
        s.bind(3, Value(QString::fromUtf8(QJsonDocument(defToJson(def)).toJson(QJsonDocument::Compact))));
        s.step();
    }
    d.bumpAll();
    if (!def.seedRows.empty()) {
        std::string sql = "INSERT INTO " + layoutNew->qualified + " (" + layoutNew->columnList + ") VALUES (";
        for (std::size_t i = 0; i < def.fields.size(); ++i) sql += i ? ",?" : "?";
        sql += ")";
        CachedStmt s(d, sql);
        for (const Values& row : def.seedRows) {
            for (std::size_t i = 0; i < def.fields.size(); ++i)
                s.bind(static_cast<int>(i) + 1, i < row.size() ? convertForField(row[i], def.fields[i]) : Value());
            s.step(def.fileName);
            sqlite3_reset(s);
        }
    }
    tx.commit();
}

std::optional<TableDef> Database::readTableDef(const QString& reference, Schema schema) const {
    auto l = m_impl->layout(schema, reference);
    if (!l) return std::nullopt;
    return l->def;
}

namespace {

// Whether the layout record table is there with the columns the engine reads.
bool layoutTableReadable(Database::Impl& d, Schema schema) {
    if (d.storedName(schema, QString::fromLatin1(LayoutTable)).isEmpty()) return false;
    CachedStmt s(d, "SELECT count(*) FROM pragma_table_info(?1, ?2) WHERE name IN ('table_name', 'definition')");
    s.bind(1, Value(QString::fromLatin1(LayoutTable)));
    s.bind(2, Value(QString::fromStdString(schemaName(schema))));
    return s.step() && sqlite3_column_int(s, 0) == 2;
}

// Every table of the layout record with its recorded definition.
std::vector<std::pair<QString, TableDef>> recordedLayouts(Database::Impl& d, Schema schema) {
    std::vector<std::pair<QString, TableDef>> out;
    if (!layoutTableReadable(d, schema)) return out;
    CachedStmt s(d, "SELECT table_name, definition FROM " + schemaName(schema) + "." + LayoutTable +
                        " ORDER BY table_name COLLATE NOCASE");
    while (s.step()) {
        const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!n) continue;
        const QString name = QString::fromUtf8(n);
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, 1));
        if (auto def = defFromJson(QByteArray(p, sqlite3_column_bytes(s, 1)))) out.emplace_back(name, *def);
    }
    return out;
}

// The fields of the record that the stored table lacks.
std::vector<FieldDef> lostFields(Database::Impl& d, Schema schema, const QString& stored, const TableDef& def) {
    QStringList present;
    CachedStmt s(d, "SELECT name FROM pragma_table_info(?1, ?2)");
    s.bind(1, Value(stored));
    s.bind(2, Value(QString::fromStdString(schemaName(schema))));
    while (s.step()) present << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    std::vector<FieldDef> lost;
    for (const FieldDef& f : def.fields)
        if (!present.contains(f.name, Qt::CaseInsensitive)) lost.push_back(f);
    return lost;
}

// The names of the indexes the data set holds for the stored table.
QStringList storedIndexNames(Database::Impl& d, Schema schema, const QString& stored) {
    CachedStmt s(d, "SELECT name FROM " + schemaName(schema) +
                        ".sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?1 COLLATE NOCASE");
    s.bind(1, Value(stored));
    QStringList out;
    while (s.step()) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    return out;
}

// The secondary indexes of the table's layout that the data set lacks.
std::vector<const IndexLayout*> indexesLacking(Database::Impl& d, const TableLayout& layout) {
    const QStringList present = storedIndexNames(d, layout.schema, layout.sqlName);
    std::vector<const IndexLayout*> lacking;
    for (const IndexLayout& ix : layout.indexes) {
        if (ix.def.primary) continue;
        const QString name = layout.sqlName + QStringLiteral("__") + ix.def.name;
        if (!present.contains(name, Qt::CaseInsensitive)) lacking.push_back(&ix);
    }
    return lacking;
}

void writeLayoutRecord(Database::Impl& d, Schema schema, const QString& stored, const TableDef& def) {
    d.ensureLayoutTable(schema);
    CachedStmt s(d, "INSERT OR REPLACE INTO " + schemaName(schema) + "." + LayoutTable +
                        " (table_name, file_name, definition) VALUES (?1, ?2, ?3)");
    s.bind(1, Value(stored));
    s.bind(2, Value(def.fileName));
    s.bind(3, Value(QString::fromUtf8(QJsonDocument(defToJson(def)).toJson(QJsonDocument::Compact))));
    s.step();
}

}  // namespace

QStringList Database::lostFromLayoutRecord(Schema schema) const {
    Impl& d = *m_impl;
    QStringList lost;
    for (const auto& [name, def] : recordedLayouts(d, schema)) {
        const QString stored = d.storedName(schema, name);
        if (stored.isEmpty()) {
            lost << def.fileName;
            continue;
        }
        for (const FieldDef& f : lostFields(d, schema, stored, def)) lost << def.fileName + QStringLiteral(": ") + f.name;
    }
    return lost;
}

void Database::recreateLostLayout(Schema schema) {
    Impl& d = *m_impl;
    Transaction tx(*this);
    for (const auto& [name, def] : recordedLayouts(d, schema)) {
        const QString stored = d.storedName(schema, name);
        if (stored.isEmpty()) {
            CachedStmt s(d, "DELETE FROM " + schemaName(schema) + "." + LayoutTable + " WHERE table_name = ?1 COLLATE NOCASE");
            s.bind(1, Value(name));
            s.step();
            continue;
        }
        const std::vector<FieldDef> lost = lostFields(d, schema, stored, def);
        for (const FieldDef& f : lost)
            d.exec("ALTER TABLE " + schemaName(schema) + "." + quoteIdent(stored) + " ADD COLUMN " + quoteIdent(f.name) +
                   " " + declaredType(f));
        // The indexes over a lost field went with it: each is made again as
        // recorded (the field is empty, so no row can repeat a key).
        if (lost.empty()) continue;
        d.layouts.clear();
        if (const auto layout = d.layout(schema, stored))
            for (const IndexLayout* ix : indexesLacking(d, *layout)) d.exec(createIndexSql(*layout, *ix));
    }
    d.layouts.clear();
    d.bumpAll();
    tx.commit();
}

QStringList Database::makeMissingIndexes(const TableDef& definition, std::vector<IndexDef>* refused, Schema schema) {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    const QString stored = d.storedName(schema, definition.tableName());
    if (stored.isEmpty()) return {};
    auto layout = d.layout(schema, stored);
    if (!layout) return {};
    // Indexes of the definition the layout does not know, over fields the table holds.
    std::vector<IndexDef> unknown;
    for (const IndexDef& defined : definition.indexes) {
        if (defined.primary || layout->def.findIndex(defined.name)) continue;
        if (std::all_of(defined.fields.begin(), defined.fields.end(),
                        [&](const QString& f) { return layout->def.fieldIndex(f) >= 0; }))
            unknown.push_back(defined);
    }
    // A data set whose indexes are all there is only read.
    if (unknown.empty() && indexesLacking(d, *layout).empty()) return {};

    QStringList made;
    Transaction tx(*this);
    if (!unknown.empty()) {
        TableDef def = layout->def;
        def.indexes.insert(def.indexes.end(), unknown.begin(), unknown.end());
        writeLayoutRecord(d, schema, stored, def);
        d.layouts.clear();
        layout = d.layout(schema, stored);
    }
    for (const IndexLayout* ix : indexesLacking(d, *layout)) {
        Transaction one(*this);
        try {
            d.exec(createIndexSql(*layout, *ix));
            one.commit();
            made << ix->def.name;
        } catch (const KeyViolation&) {
            // Rows that repeat a unique key: the index waits until they are put right.
            one.rollback();
            if (refused) refused->push_back(ix->def);
        }
    }
    d.bumpAll();
    tx.commit();
    return made;
}

QStringList Database::recordMissingLayouts(const std::vector<TableDef>& definitions, Schema schema) {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    // Read afresh: the record may have been changed by plain SQL since it was cached.
    d.layouts.clear();
    const std::string record = schemaName(schema) + "." + LayoutTable;
    const bool foreignRecord =
        !d.storedName(schema, QString::fromLatin1(LayoutTable)).isEmpty() && !layoutTableReadable(d, schema);
    std::vector<std::pair<QString, const TableDef*>> missing;  // stored name, definition
    for (const TableDef& definition : definitions) {
        const QString stored = d.storedName(schema, definition.tableName());
        if (stored.isEmpty()) continue;
        const auto current = d.layout(schema, stored);
        if (current && !current->stored) missing.emplace_back(stored, &definition);
    }
    // A data set whose record is whole is only read: the write lock, which
    // another program may hold, is taken only to write.
    if (missing.empty()) return {};
    Transaction tx(*this);
    if (foreignRecord) {
        d.exec("DROP TABLE " + record);
        d.bumpAll();
    }
    QStringList recorded;
    for (const auto& [stored, definitionOf] : missing) {
        const TableDef& definition = *definitionOf;
        const auto current = d.layout(schema, stored);
        if (!current || current->stored) continue;
        TableDef def = current->def;
        def.fileName = definition.fileName;
        for (IndexDef& index : def.indexes) {
            for (const IndexDef& defined : definition.indexes) {
                const bool same = index.primary ? defined.primary
                                                : !defined.primary && defined.name.compare(index.name, Qt::CaseInsensitive) == 0;
                if (!same) continue;
                const bool fieldsHeld = std::all_of(defined.fields.begin(), defined.fields.end(),
                                                    [&](const QString& f) { return def.fieldIndex(f) >= 0; });
                if (fieldsHeld) index = defined;
                break;
            }
        }
        d.ensureLayoutTable(schema);
        CachedStmt s(d, "INSERT OR REPLACE INTO " + record + " (table_name, file_name, definition) VALUES (?1, ?2, ?3)");
        s.bind(1, Value(stored));
        s.bind(2, Value(def.fileName));
        s.bind(3, Value(QString::fromUtf8(QJsonDocument(defToJson(def)).toJson(QJsonDocument::Compact))));
        s.step();
        recorded << def.fileName;
    }
    d.bumpAll();
    tx.commit();
    return recorded;
}

void Database::dropTable(const QString& reference, Schema schema) {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    const QString existing = d.storedName(schema, reference);
    if (existing.isEmpty()) throw DbError(QStringLiteral("Table %1 does not exist").arg(reference));
    Transaction tx(*this);
    d.exec("DROP TABLE " + schemaName(schema) + "." + quoteIdent(existing));
    if (!d.storedName(schema, QString::fromLatin1(LayoutTable)).isEmpty()) {
        CachedStmt s(d, "DELETE FROM " + schemaName(schema) + "." + LayoutTable + " WHERE table_name = ?1 COLLATE NOCASE");
        s.bind(1, Value(existing));
        s.step();
    }
    d.bumpAll();
    tx.commit();
}

void Database::renameTable(const QString& from, const QString& toFileName, Schema schema) {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    auto old = d.layout(schema, from);
    if (!old) throw DbError(QStringLiteral("Table %1 does not exist").arg(from));
    const QString target = sqlTableName(toFileName);
    if (target.isEmpty()) throw DbError(QStringLiteral("No new name for table %1").arg(from));
    const bool sameName = target.compare(old->sqlName, Qt::CaseInsensitive) == 0;
    if (!sameName && !d.storedName(schema, target).isEmpty())
        throw DbError(QStringLiteral("Table %1 already exists").arg(toFileName));
    TableDef def = old->def;
    def.fileName = toFileName;
    auto fresh = makeLayout(def, schema, target);
    const std::string sch = schemaName(schema);
    Transaction tx(*this);
    for (const IndexLayout& ix : old->indexes)
        if (!ix.def.primary) d.exec("DROP INDEX IF EXISTS " + sch + "." + ix.sqlName);
    if (sameName) {
        const QString temp = target + QStringLiteral("__renaming");
        d.exec("ALTER TABLE " + sch + "." + quoteIdent(old->sqlName) + " RENAME TO " + quoteIdent(temp));
        d.exec("ALTER TABLE " + sch + "." + quoteIdent(temp) + " RENAME TO " + quoteIdent(target));
    } else {
        d.exec("ALTER TABLE " + sch + "." + quoteIdent(old->sqlName) + " RENAME TO " + quoteIdent(target));
    }
    for (const IndexLayout& ix : fresh->indexes)
        if (!ix.def.primary) d.exec(createIndexSql(*fresh, ix));
    d.ensureLayoutTable(schema);
    {
        CachedStmt s(d, "DELETE FROM " + sch + "." + LayoutTable + " WHERE table_name = ?1 COLLATE NOCASE");
        s.bind(1, Value(old->sqlName));
        s.step();
    }
    {
        CachedStmt s(d, "INSERT OR REPLACE INTO " + sch + "." + LayoutTable +
                            " (table_name, file_name, definition) VALUES (?1, ?2, ?3)");
        s.bind(1, Value(target));
        s.bind(2, Value(toFileName));
        s.bind(3, Value(QString::fromUtf8(QJsonDocument(defToJson(def)).toJson(QJsonDocument::Compact))));
        s.step();
    }
    d.bumpAll();
    tx.commit();
}

void Database::copyRows(const QString& from, const QString& to, Schema schema) {
    Impl& d = *m_impl;
    auto src = d.layout(schema, from);
    auto dst = d.layout(schema, to);
    if (!src) throw DbError(QStringLiteral("Table %1 does not exist").arg(from));
    if (!dst) throw DbError(QStringLiteral("Table %1 does not exist").arg(to));
    std::vector<std::pair<int, int>> map;  // dst field, src field
    for (std::size_t i = 0; i < dst->def.fields.size(); ++i) {
        const int s = src->def.fieldIndex(dst->def.fields[i].name);
        if (s >= 0) map.emplace_back(static_cast<int>(i), s);
    }
    if (map.empty()) return;
    std::string sel = "SELECT ", ins = "INSERT OR IGNORE INTO " + dst->qualified + " (", vals;
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (i) { sel += ","; ins += ","; vals += ","; }
        sel += quoteIdent(src->def.fields[static_cast<std::size_t>(map[i].second)].name);
        ins += quoteIdent(dst->def.fields[static_cast<std::size_t>(map[i].first)].name);
        vals += "?";
    }
    sel += " FROM " + src->qualified + " ORDER BY rowid";
    ins += ") VALUES (" + vals + ")";
    Transaction tx(*this);
    // Read all first: source and target may be the same table.
    std::vector<Values> rows;
    {
        CachedStmt s(d, sel);
        while (s.step()) {
            Values row;
            for (std::size_t i = 0; i < map.size(); ++i)
                row.push_back(readColumn(s, static_cast<int>(i), src->def.fields[static_cast<std::size_t>(map[i].second)].type));
            rows.push_back(std::move(row));
        }
    }
    CachedStmt s(d, ins);
    for (const Values& row : rows) {
        for (std::size_t i = 0; i < map.size(); ++i) {
            Value v;
            try {
                v = convertForField(row[i], dst->def.fields[static_cast<std::size_t>(map[i].first)]);
            } catch (const FieldValueError&) {
                v = Value();  // a value the new field cannot hold is left behind
            }
            s.bind(static_cast<int>(i) + 1, v);
        }
        s.step(dst->def.fileName);
        sqlite3_reset(s);
    }
    tx.commit();
}

std::int64_t Database::rowCount(const QString& reference, Schema schema) const {
    Impl& d = *m_impl;
    const QString existing = d.storedName(schema, reference);
    if (existing.isEmpty()) throw DbError(QStringLiteral("Table %1 does not exist").arg(reference));
    CachedStmt s(d, "SELECT count(*) FROM " + schemaName(schema) + "." + quoteIdent(existing));
    s.step();
    return sqlite3_column_int64(s, 0);
}

void Database::execute(const QString& sql) { m_impl->exec(resolveTableReferences(sql)); }

bool Database::inTransaction() const { return !sqlite3_get_autocommit(m_impl->db); }

std::int64_t Database::Impl::readDataVersion() {
    CachedStmt s(*this, "PRAGMA data_version");
    s.step();
    return sqlite3_column_int64(s, 0);
}

bool Database::catchUp() {
    Impl& d = *m_impl;
    if (!sqlite3_get_autocommit(d.db)) return false;  // a transaction sees one moment
    const std::int64_t version = d.readDataVersion();
    if (version == d.dataVersion) return false;
    d.dataVersion = version;
    ++d.epoch;  // the layouts stay: a table made anew is met by the statements' own re-prepare
    // A handler may open or close datasets: each handle is told only while it is still registered.
    const std::vector<Handle*> hs = d.handles;
    for (Handle* h : hs)
        if (std::find(d.handles.begin(), d.handles.end(), h) != d.handles.end()) h->othersSaved();
    return true;
}

std::uint64_t Database::changeCount(const QString& sqlTable) const {
    QString name = sqlTable;
    std::string schema = "main";
    if (name.startsWith(QLatin1String("work."), Qt::CaseInsensitive)) {
        schema = "work";
        name = name.mid(5);
    } else if (name.startsWith(QLatin1String("main."), Qt::CaseInsensitive)) {
        name = name.mid(5);
    }
    return *m_impl->counterSlot(schema + "." + lowerAscii(utf8(sqlTableName(name)))) + m_impl->epoch;
}

void Database::checkpoint() {
    m_impl->exec("PRAGMA main.wal_checkpoint(TRUNCATE)");
    m_impl->walPages = 0;
}

int Database::logPagesPending() const { return m_impl->walPages; }

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db, Mode mode) : m_db(db) {
    Database::Impl& d = db.impl();
    if (sqlite3_get_autocommit(d.db)) {
        // Every transaction here writes: it takes the write lock up front, so
        // that a lock held by another program is waited for (the busy
        // timeout) instead of failing at once when a read-then-write
        // transaction cannot upgrade its snapshot.
        (void)mode;
        for (;;) {
            try {
                d.exec("BEGIN IMMEDIATE");
                break;
            } catch (const DbError& e) {
                if (!isBusy(e)) throw;
                const QString text =
                    QStringLiteral("The data set in %1 is in use by another program. Try again in a moment.")
                        .arg(QDir::toNativeSeparators(d.directory));
                const BusyRetryHook hook = busyRetryHook();
                if (!hook) throw DbError(text, e.code());
                if (!hook(text))
                    throw DbError(QStringLiteral("The change was not saved: ") + text, e.code());
            }
        }
    } else {
        m_savepoint = QStringLiteral("ledgrix_sp%1").arg(++d.savepointSeq);
        d.exec("SAVEPOINT " + utf8(m_savepoint));
    }
}

ReadTransaction::ReadTransaction(Database& db) : m_db(db) {
    Database::Impl& d = db.impl();
    if (!sqlite3_get_autocommit(d.db)) return;
    d.exec("BEGIN DEFERRED");
    m_began = true;
    // Reading data_version takes the moment the transaction sees. When other
    // programs committed since the last look, rows the datasets read before
    // are of an earlier moment: they read them again at their next step. The
    // look itself is left to catchUp, which tells the screens.
    if (d.readDataVersion() != d.dataVersion) ++d.epoch;
}

ReadTransaction::~ReadTransaction() {
    Database::Impl& d = m_db.impl();
    if (!m_began || sqlite3_get_autocommit(d.db)) return;
    try {
        d.exec("COMMIT");
    } catch (...) {
        // Ending a read fails only with the connection itself; a destructor never throws.
    }
}

Transaction::~Transaction() {
    if (m_done) return;
    try {
        rollback();
    } catch (...) {
        // A destructor never throws; the connection rolls back on its own
        // when the failure ended the transaction.
    }
}

void Transaction::commit() {
    if (m_done) throw DbError(QStringLiteral("Transaction already finished"));
    Database::Impl& d = m_db.impl();
    // SQLite rolls a transaction back by itself after some failures (a full
    // disk, an I/O error): what it held is not left to commit, nor is any
    // savepoint inside it.
    if (sqlite3_get_autocommit(d.db)) {
        m_done = true;
        throw DbError(QStringLiteral("The change was not saved whole: a failure while it was written undid it."));
    }
    if (m_savepoint.isEmpty()) {
        d.exec("COMMIT");
    } else {
        d.exec("RELEASE " + utf8(m_savepoint));
    }
    m_done = true;
}

void Transaction::rollback() {
    if (m_done) return;
    m_done = true;
    Database::Impl& d = m_db.impl();
    if (sqlite3_get_autocommit(d.db)) {
        d.bumpAll();  // already rolled back by a failure
        return;
    }
    if (m_savepoint.isEmpty()) {
        d.exec("ROLLBACK");
    } else {
        const std::string sp = utf8(m_savepoint);
        d.exec("ROLLBACK TO " + sp + "; RELEASE " + sp);
    }
    d.bumpAll();
}

// ---------------------------------------------------------------- Statement

struct Statement::Impl : Handle {
    Database::Impl* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    Effects effects;
    std::vector<int> types;  // per column: FieldType + 1, or 0 when untyped
    bool typesRead = false;

    ~Impl() override {
        if (db) db->removeHandle(this);
        if (stmt) sqlite3_finalize(stmt);
    }
    void databaseClosing() override {
        if (stmt) sqlite3_finalize(stmt);
        stmt = nullptr;
        db = nullptr;
    }
    sqlite3_stmt* live() const {
        if (!stmt) throw DbError(QStringLiteral("The statement's database is closed"));
        return stmt;
    }
};

std::unique_ptr<Statement> Database::prepare(const QString& sql) {
    auto impl = std::make_unique<Statement::Impl>();
    impl->db = m_impl.get();
    impl->stmt = m_impl->prepareRaw(resolveTableReferences(sql), &impl->effects);
    m_impl->addHandle(impl.get());
    return std::unique_ptr<Statement>(new Statement(std::move(impl)));
}

Statement::Statement(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Statement::~Statement() = default;

void Statement::bind(int position, const Value& value) { bindValue(m_impl->live(), position, value); }

void Statement::bind(const QString& name, const Value& value) {
    const std::string n = utf8(name.startsWith(QLatin1Char(':')) ? name : QStringLiteral(":") + name);
    const int pos = sqlite3_bind_parameter_index(m_impl->live(), n.c_str());
    if (pos == 0) throw DbError(QStringLiteral("No parameter named %1").arg(name));
    bindValue(m_impl->stmt, pos, value);
}

bool Statement::step() {
    sqlite3_stmt* s = m_impl->live();
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        m_impl->db->applyEffects(m_impl->effects);
        return false;
    }
    sqlite3_reset(s);
    m_impl->db->failStep(QString::fromUtf8(sqlite3_sql(s)), rc);
}

void Statement::reset() {
    if (m_impl->stmt) sqlite3_reset(m_impl->stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_impl->live()); }

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_impl->live(), column));
}

Value Statement::column(int column) const {
    sqlite3_stmt* s = m_impl->live();
    if (!m_impl->typesRead) {
        m_impl->types.assign(static_cast<std::size_t>(sqlite3_column_count(s)), 0);
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            FieldType t;
            int size = 0;
            if (fieldTypeFromDeclared(sqlite3_column_decltype(s, i), t, size))
                m_impl->types[static_cast<std::size_t>(i)] = static_cast<int>(t) + 1;
        }
        m_impl->typesRead = true;
    }
    const int t = column >= 0 && column < static_cast<int>(m_impl->types.size()) ? m_impl->types[static_cast<std::size_t>(column)] : 0;
    return t ? readColumn(s, column, static_cast<FieldType>(t - 1)) : readColumnUntyped(s, column);
}

Statement::Storage Statement::columnStorage(int column) const {
    switch (sqlite3_column_type(m_impl->live(), column)) {
    case SQLITE_INTEGER: return Storage::Integer;
    case SQLITE_FLOAT: return Storage::Real;
    case SQLITE_TEXT: return Storage::Text;
    case SQLITE_BLOB: return Storage::Blob;
    default: return Storage::Null;
    }
}

std::int64_t Statement::columnInt64(int column) const { return sqlite3_column_int64(m_impl->live(), column); }

double Statement::columnDouble(int column) const { return sqlite3_column_double(m_impl->live(), column); }

std::string_view Statement::columnUtf8(int column) const {
    sqlite3_stmt* s = m_impl->live();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))};
}

std::int64_t Statement::changes() const {
    return m_impl->db ? sqlite3_changes64(m_impl->db->db) : 0;
}

std::int64_t Statement::lastInsertRowId() const {
    return m_impl->db ? sqlite3_last_insert_rowid(m_impl->db->db) : 0;
}

}  // namespace ledgrix::db

namespace ledgrix::db {

namespace {

BusyRetryHook& busyRetryHookSlot() {
    static BusyRetryHook hook;
    return hook;
}

}  // namespace

BusyRetryHook busyRetryHook() { return busyRetryHookSlot(); }

void setReadOnlyOpenHook(ReadOnlyOpenHook hook) { readOnlyOpenHook() = std::move(hook); }

void setBusyRetryHook(BusyRetryHook hook) { busyRetryHookSlot() = std::move(hook); }

bool isBusy(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    if (!db) return false;
    const int primary = db->code() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace ledgrix::db
