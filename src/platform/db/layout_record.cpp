// The layout record: definitions to and from JSON, the DDL of a layout, and
// the layout of a stored table read from its record (or from the schema for
// a table SQL made).
#include "platform/db/layout_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstring>

namespace ledgrix::db::detail {

// The countedKey entry is left out when it is empty, and defFromJson reads a missing entry back as
// an empty string, so both forms give the same definition. Field types go in by name, not by enum
// value.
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
    QJsonObject o{{"fileName", def.fileName}, {"fields", fields}, {"indexes", indexes}};
    if (!def.countedKey.isEmpty()) o.insert("countedKey", def.countedKey);
    return o;
}

// Text that does not parse gives a document that is no object, so empty or damaged input ends at
// the first check. Beyond that the reading is lenient: a missing string comes back empty, a
// missing size as 0 and a missing flag as false.
std::optional<TableDef> defFromJson(const QByteArray& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    // Every table has fields: a definition without any is not one.
    if (o.value("fields").toArray().isEmpty()) return std::nullopt;
    TableDef def;
    def.fileName = o.value("fileName").toString();
    def.countedKey = o.value("countedKey").toString();
    for (const QJsonValue& fv : o.value("fields").toArray()) {
        const QJsonObject f = fv.toObject();
        FieldDef fd;
        fd.name = f.value("name").toString();
        // One unknown type rejects the whole definition, not just its field. recordedLayouts then
        // leaves the table out, while Impl::layout derives a definition from the schema instead.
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

// The schema name stands before the index name and not before the table, because SQLite takes an
// unqualified table name after ON. With key column City and order City, Id, rowid, a plain index
// is made on (City, Id) and a unique one on (City).
std::string createIndexSql(const TableLayout& t, const IndexLayout& ix) {
    std::string sql = ix.def.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += quoteIdent(QString::fromStdString(schemaName(t.schema))) + "." + ix.sqlName + " ON " +
           quoteIdent(t.sqlName) + " (";
    bool firstCol = true;
    auto add = [&](const OrderColumn& c) {
        // Returning before firstCol is touched keeps a skipped rowid from leaving a stray comma.
        if (c.field < 0) return;  // rowid is part of every index entry already
        if (!firstCol) sql += ", ";
        firstCol = false;
        sql += quoteIdent(t.def.fields[static_cast<std::size_t>(c.field)].name);
        if (c.nocase) sql += " COLLATE NOCASE";
        if (c.desc) sql += " DESC";
    };
    for (const OrderColumn& c : ix.keyColumns) add(c);
    // The rest of the order follows the key columns, so order must begin with them. A unique index
    // stops at its key: with Id added to a unique City, two rows of the same City would no longer
    // collide.
    if (!ix.def.unique)
        for (std::size_t i = ix.keyColumns.size(); i < ix.order.size(); ++i) add(ix.order[i]);
    sql += ")";
    return sql;
}

// The key is written as a table constraint after the columns, which lets it span several fields
// and carry a collation and direction for each. Its columns must be real fields: unlike
// createIndexSql, there is no skip for a negative field number here.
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

// Stops at the first fault found, so the error names one problem even when the definition has
// several.
void validateDef(const TableDef& def) {
    if (def.tableName().isEmpty()) throw DbError(QStringLiteral("Table definition has no file name"));
    if (def.fields.empty()) throw DbError(QStringLiteral("Table %1 has no fields").arg(def.fileName));
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        if (f.name.isEmpty()) throw DbError(QStringLiteral("Table %1 has a field without a name").arg(def.fileName));
        // Relies on fieldIndex giving the first match: if fields 1 and 3 share a name, the lookup
        // for field 3 gives 1, and the difference shows the duplicate.
        if (def.fieldIndex(f.name) != static_cast<int>(i))
            throw DbError(QStringLiteral("Table %1 has the field %2 twice").arg(def.fileName, f.name));
        if (f.type == FieldType::Alpha && f.size <= 0)
            throw DbError(QStringLiteral("Alpha field %1 of %2 needs a size").arg(f.name, def.fileName));
    }
    // A definition may have no primary index at all, and a primary one needs no name; a secondary
    // index must have one.
    int primaries = 0;
    for (const IndexDef& ix : def.indexes) {
        if (ix.primary) ++primaries;
        else if (ix.name.isEmpty()) throw DbError(QStringLiteral("Secondary index of %1 without a name").arg(def.fileName));
        if (ix.fields.isEmpty()) throw DbError(QStringLiteral("Index of %1 without fields").arg(def.fileName));
    }
    if (primaries > 1) throw DbError(QStringLiteral("Table %1 has more than one primary index").arg(def.fileName));
    const IndexDef* primary = def.primaryIndex();
    // An empty counted key means the table has none. Otherwise a primary index must exist and
    // contain the field, compared without regard to case.
    if (!def.countedKey.isEmpty() &&
        (!primary || !primary->fields.contains(def.countedKey, Qt::CaseInsensitive)))
        throw DbError(QStringLiteral("The counted key %1 of %2 is no field of its primary index").arg(def.countedKey, def.fileName));
}

bool layoutTableReadable(Database::Impl& d, Schema schema) {
    if (d.storedName(schema, QString::fromLatin1(LayoutTable)).isEmpty()) return false;
    // Column names are unique within a table, so a count of 2 means both are there. The file_name
    // column is not asked for, since reading a layout does not use it.
    CachedStmt s(d, "SELECT count(*) FROM pragma_table_info(?1, ?2) WHERE name IN ('table_name', 'definition')");
    s.bind(1, Value(QString::fromLatin1(LayoutTable)));
    s.bind(2, Value(QString::fromStdString(schemaName(schema))));
    return s.step() && sqlite3_column_int(s, 0) == 2;
}

// Records that cannot be read are passed over without an error: a null table name, which SQLite
// allows in a text primary key, or a definition that defFromJson rejects. A null definition
// arrives as zero bytes and is rejected the same way.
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

// The replacing works through the record table's primary key, which ignores ASCII case: a record
// for ORDERS takes the place of one for Orders. This changes the row alone; a layout already
// cached in layouts stays as it is.
void recordLayout(Database::Impl& d, Schema schema, const QString& stored, const TableDef& def) {
    CachedStmt s(d, "INSERT OR REPLACE INTO " + schemaName(schema) + "." + LayoutTable +
                        " (table_name, file_name, definition) VALUES (?1, ?2, ?3)");
    s.bind(1, Value(stored));
    s.bind(2, Value(def.fileName));
    s.bind(3, Value(QString::fromUtf8(QJsonDocument(defToJson(def)).toJson(QJsonDocument::Compact))));
    s.step();
}

void eraseLayoutRecord(Database::Impl& d, Schema schema, const QString& stored) {
    CachedStmt s(d, "DELETE FROM " + schemaName(schema) + "." + LayoutTable + " WHERE table_name = ?1 COLLATE NOCASE");
    s.bind(1, Value(stored));
    s.step();
}

}  // namespace ledgrix::db::detail

namespace ledgrix::db {

using namespace detail;

// Gives the table's name as the schema spells it, whatever the case of the reference, or an empty
// string when there is no such table. Impl::layout passes in a name that has already been through
// sqlTableName, so a second conversion must leave it unchanged.
QString Database::Impl::storedName(Schema schema, const QString& reference) const {
    // Without the attachment the schema name in the query below would be unknown to SQLite.
    if (schema == Schema::Work && !workAttached()) return QString();
    const std::string sql = "SELECT name FROM " + schemaName(schema) +
                            ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
    CachedStmt s(const_cast<Impl&>(*this), sql);
    s.bind(1, Value(sqlTableName(reference)));
    if (!s.step()) return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
}

// A table of that name with other columns is left as it is; layoutTableReadable tells whether it
// can be read. The NOCASE key is what lets recordLayout replace a record spelled in another case.
void Database::Impl::ensureLayoutTable(Schema schema) {
    exec("CREATE TABLE IF NOT EXISTS " + schemaName(schema) + "." + LayoutTable +
         " (table_name TEXT PRIMARY KEY COLLATE NOCASE, file_name TEXT, definition TEXT)");
}

// Looks in the cache first, then for a recorded definition, and last derives one from the schema.
// A null result is not cached, so a table created later is found by the next call.
std::shared_ptr<const TableLayout> Database::Impl::layout(Schema schema, const QString& reference) {
    if (schema == Schema::Work && !workAttached()) return nullptr;
    const QString name = sqlTableName(reference);
    // Lowering the name gives Orders and ORDERS one cache entry, in line with the NOCASE lookup in
    // storedName.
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
    // Taken before the fallback fills def, after which has_value would be true for both origins.
    bool fromStore = def.has_value();
    if (!def) {
        // A table made by SQL: derive the definition from the schema.
        TableDef d;
        d.fileName = stored + QStringLiteral(".db");
        // Pairs a column's place in the primary key, counted from 1, with its name. Rows arrive in
        // table order, so the sort below restores key order: columns A (place 2) and B (place 1)
        // give the key B, A.
        std::vector<std::pair<int, QString>> pk;
        {
            CachedStmt s(*this, "SELECT name, type, pk FROM pragma_table_info(?1, ?2) ORDER BY cid");
            s.bind(1, Value(stored));
            s.bind(2, Value(QString::fromStdString(schemaName(schema))));
            while (s.step()) {
                FieldDef f;
                f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                // A declared type that is not recognised does not fail the table; the column is
                // read as a Memo without a size.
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
            // Origin 'c' means made by CREATE INDEX. The indexes SQLite makes itself for PRIMARY
            // KEY and UNIQUE constraints are left out; the primary key was taken from the columns
            // above.
            CachedStmt s(*this, "SELECT name, \"unique\" FROM pragma_index_list(?1, ?2) WHERE origin = 'c'");
            s.bind(1, Value(stored));
            s.bind(2, Value(QString::fromStdString(schemaName(schema))));
            std::vector<std::pair<QString, bool>> list;
            while (s.step())
                list.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
                                  sqlite3_column_int(s, 1) != 0);
            for (auto& [ixName, unique] : list) {
                IndexDef ix;
                // Removes the table prefix: for table Orders, the index Orders__ByCity loses 6 + 2
                // characters and becomes ByCity. A name without the prefix is kept whole.
                ix.name = ixName.startsWith(stored + QStringLiteral("__"), Qt::CaseInsensitive)
                              ? ixName.mid(stored.size() + 2) : ixName;
                ix.unique = unique;
                // The filter key = 1 drops the columns SQLite adds to an index entry to find the
                // row, such as the rowid.
                CachedStmt c(*this, "SELECT name, coll, \"desc\" FROM pragma_index_xinfo(?1, ?2) WHERE key = 1 ORDER BY seqno");
                c.bind(1, Value(ixName));
                c.bind(2, Value(QString::fromStdString(schemaName(schema))));
                while (c.step()) {
                    const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(c, 0)));
                    // An indexed expression has no column name and cannot be given as a field.
                    if (col.isEmpty()) continue;
                    ix.fields.append(col);
                    const char* coll = reinterpret_cast<const char*>(sqlite3_column_text(c, 1));
                    // These flags belong to the index as a whole, so one NOCASE or descending
                    // column is enough to set them.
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
    // The caller shares ownership with the cache, so a layout in use outlives the removal of its
    // entry.
    layouts[key] = l;
    return l;
}

}  // namespace ledgrix::db
