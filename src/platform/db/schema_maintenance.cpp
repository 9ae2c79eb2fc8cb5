// Schema maintenance: making, dropping, renaming and copying tables, and
// putting right a data set whose layout record or indexes lack parts.
#include "platform/db/layout_record.h"

#include <algorithm>

namespace ledgrix::db {

using namespace detail;

namespace {

// A change of the work database alone takes no lock of the data set.
Transaction::Mode writeMode(Schema schema) {
    // An immediate transaction takes SQLite's write lock at its start, so what a method reads
    // inside it cannot be changed by another program before the method writes.
    return schema == Schema::Work ? Transaction::Mode::Deferred : Transaction::Mode::Immediate;
}

}  // namespace

// The layout record's own table is reported as absent, whatever the case of the name asked for, so
// callers do not take it for a table of data.
bool Database::tableExists(const QString& reference, Schema schema) const {
    const QString n = m_impl->storedName(schema, reference);
    return !n.isEmpty() && n.compare(QLatin1String(LayoutTable), Qt::CaseInsensitive) != 0;
}

// Gives the spelling the data set holds, which may differ in case from the reference. The result
// is empty when tableExists() says no.
QString Database::storedTableName(const QString& reference, Schema schema) const {
    return tableExists(reference, schema) ? m_impl->storedName(schema, reference) : QString();
}

// SQLite keeps no SQL text for the indexes it makes by itself for PRIMARY KEY and UNIQUE
// constraints, so the test on sql leaves those out. A table that does not exist gives an empty
// list, not an error.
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

// The count itself is thrown away. Running the query is the point: it makes SQLite read the
// catalogue, so a data set it cannot read fails here.
void Database::readCatalogue() {
    auto s = prepare(QStringLiteral("select count(*) from sqlite_master"));
    s->step();
}

QStringList Database::tableNames(Schema schema) const {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    QStringList out;
    // The names are gathered first and the statement is closed before layout() is asked about
    // them, so the catalogue query is not left open while the layouts are read.
    std::vector<QString> names;
    {
        // The underscore is escaped because LIKE takes a bare one for any character: unescaped,
        // the pattern would also hide a table named "sqlites".
        CachedStmt s(d, "SELECT name FROM " + schemaName(schema) +
                            ".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                            "AND name <> '" + LayoutTable + "' ORDER BY name COLLATE NOCASE");
        while (s.step()) names.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
    }
    for (const QString& n : names) {
        auto l = d.layout(schema, n);
        // A table with a stored record is listed under its recorded file name. One without is
        // listed under its stored name with ".db" added, so "orders" gives "orders.db".
        out.append(l && l->stored ? l->def.fileName : n + QStringLiteral(".db"));
    }
    return out;
}

// The definition is checked and its layout built before the transaction starts, so a bad
// definition fails with nothing changed. From there the drop, the new table, its indexes, its
// record and its seed rows are committed together at the end.
void Database::createTable(const TableDef& def, Schema schema, bool replaceRows) {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    validateDef(def);
    if (schema == Schema::Main) knowReferences(def);
    auto layoutNew = makeLayout(def, schema, def.tableName());
    Transaction tx(*this, writeMode(schema));
    const QString existing = d.storedName(schema, def.tableName());
    if (!existing.isEmpty()) {
        // Without replaceRows an empty table is still replaced; only one that holds rows is
        // refused. The rows are counted inside the transaction, just before the drop that depends
        // on the count.
        if (!replaceRows && rowCount(existing, schema) > 0)
            throw DbError(QStringLiteral("Table %1 holds data; it is not replaced").arg(def.fileName));
        d.exec("DROP TABLE " + schemaName(schema) + "." + quoteIdent(existing));
    }
    d.ensureLayoutTable(schema);
    // Done even when no table was found above, since a record can outlive its table when the table
    // was dropped by plain SQL.
    eraseLayoutRecord(d, schema, def.tableName());
    d.exec(createTableSql(*layoutNew));
    for (const IndexLayout& ix : layoutNew->indexes)
        if (!ix.def.primary) d.exec(createIndexSql(*layoutNew, ix));
    recordLayout(d, schema, def.tableName(), def);
    d.bumpAll();
    // The indexes already exist here, so a seed row that repeats a unique key fails and the commit
    // is not reached.
    if (!def.seedRows.empty()) {
        std::string sql = "INSERT INTO " + layoutNew->qualified + " (" + layoutNew->columnList + ") VALUES (";
        for (std::size_t i = 0; i < def.fields.size(); ++i) sql += i ? ",?" : "?";
        sql += ")";
        CachedStmt s(d, sql);
        for (const Values& row : def.seedRows) {
            // The loop runs over the fields, not over the row. With three fields and a row of two
            // values, the third is bound as an empty value; values beyond the last field are
            // ignored.
            for (std::size_t i = 0; i < def.fields.size(); ++i)
                s.bind(static_cast<int>(i) + 1, i < row.size() ? convertForField(row[i], def.fields[i]) : Value());
            s.step(def.fileName);
            // SQLite refuses new bindings on a statement that has been stepped and not reset. A
            // reset keeps the old bindings, which does no harm here because every parameter is
            // bound again for the next row.
            sqlite3_reset(s);
        }
    }
    tx.commit();
}

// A table without a record can still give a definition, because layout() also returns layouts not
// marked as stored. No value means that no layout was found at all.
std::optional<TableDef> Database::readTableDef(const QString& reference, Schema schema) const {
    auto l = m_impl->layout(schema, reference);
    if (!l) return std::nullopt;
    return l->def;
}

namespace {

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
    // The pointers lead into layout.indexes, so they hold only as long as the caller keeps that
    // layout alive and unchanged.
    std::vector<const IndexLayout*> lacking;
    for (const IndexLayout& ix : layout.indexes) {
        // The primary key is part of the table's own CREATE TABLE statement, so there is no
        // separate index to look for.
        if (ix.def.primary) continue;
        // A stored index carries its table's name: index "byDate" of table "orders" is looked for
        // as "orders__byDate". This has to agree with the name createIndexSql() gives, or indexes
        // that exist would be taken as lacking.
        const QString name = layout.sqlName + QStringLiteral("__") + ix.def.name;
        if (!present.contains(name, Qt::CaseInsensitive)) lacking.push_back(&ix);
    }
    return lacking;
}

}  // namespace

// Only reads. A table that is gone is listed by its file name, as "orders.db"; a lost field of a
// table still there is listed as "orders.db: Amount". recreateLostLayout() acts on the same
// differences.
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

// Brings record and tables together in two ways. A recorded table that is gone is not made again:
// its record is erased. A table that lacks recorded fields gets them back as empty columns,
// without their former values.
void Database::recreateLostLayout(Schema schema) {
    Impl& d = *m_impl;
    Transaction tx(*this, writeMode(schema));
    for (const auto& [name, def] : recordedLayouts(d, schema)) {
        const QString stored = d.storedName(schema, name);
        if (stored.isEmpty()) {
            eraseLayoutRecord(d, schema, name);
            continue;
        }
        const std::vector<FieldDef> lost = lostFields(d, schema, stored, def);
        // SQLite adds a column only at the end of a table, so the stored order of the columns may
        // afterwards differ from the order in the record.
        for (const FieldDef& f : lost)
            d.exec("ALTER TABLE " + schemaName(schema) + "." + quoteIdent(stored) + " ADD COLUMN " + quoteIdent(f.name) +
                   " " + declaredType(f));
        // The indexes over a lost field went with it: each is made again as
        // recorded (the field is empty, so no row can repeat a key).
        if (lost.empty()) continue;
        // The cached layout may date from before the columns were added, so it is dropped and read
        // anew before the indexes are compared.
        d.layouts.clear();
        if (const auto layout = d.layout(schema, stored))
            for (const IndexLayout* ix : indexesLacking(d, *layout)) d.exec(createIndexSql(*layout, *ix));
    }
    // Needed besides the clearing in the loop, because tables whose record was erased leave the
    // loop before reaching it.
    d.layouts.clear();
    d.bumpAll();
    tx.commit();
}

// Works in two stages: the record first takes in what only the definition knows, then the recorded
// indexes that the data set lacks are made. The result names just those made in this call; a table
// that does not exist gives an empty list.
QStringList Database::makeMissingIndexes(const TableDef& definition, std::vector<IndexDef>* refused, Schema schema) {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    if (schema == Schema::Main) knowReferences(definition);
    const QString stored = d.storedName(schema, definition.tableName());
    if (stored.isEmpty()) return {};
    auto layout = d.layout(schema, stored);
    if (!layout) return {};
    // Indexes of the definition the layout does not know, over fields the table holds.
    std::vector<IndexDef> unknown;
    for (const IndexDef& defined : definition.indexes) {
        // The name alone decides. An index recorded under the same name stays as recorded, even if
        // the definition gives it other fields.
        if (defined.primary || layout->def.findIndex(defined.name)) continue;
        if (std::all_of(defined.fields.begin(), defined.fields.end(),
                        [&](const QString& f) { return layout->def.fieldIndex(f) >= 0; }))
            unknown.push_back(defined);
    }
    // A record made before its table named a counted key takes it in with
    // them (when its primary key holds that field).
    const IndexDef* recordedPrimary = layout->def.primaryIndex();
    // Only an empty counted key is filled in. One already recorded stays, even when the definition
    // names another.
    const bool countedKeyUnknown = layout->def.countedKey.isEmpty() && !definition.countedKey.isEmpty() &&
                                   recordedPrimary &&
                                   recordedPrimary->fields.contains(definition.countedKey, Qt::CaseInsensitive);
    // A data set whose indexes are all there is only read.
    if (unknown.empty() && !countedKeyUnknown && indexesLacking(d, *layout).empty()) return {};

    QStringList made;
    Transaction tx(*this, writeMode(schema));
    if (!unknown.empty() || countedKeyUnknown) {
        TableDef def = layout->def;
        def.indexes.insert(def.indexes.end(), unknown.begin(), unknown.end());
        if (countedKeyUnknown) def.countedKey = definition.countedKey;
        d.ensureLayoutTable(schema);
        recordLayout(d, schema, stored, def);
        // The layout is read again so that it includes the indexes just recorded. The comparison
        // below would otherwise not see them as lacking.
        d.layouts.clear();
        layout = d.layout(schema, stored);
    }
    for (const IndexLayout* ix : indexesLacking(d, *layout)) {
        // Each index has a transaction of its own inside the outer one, so a refused index is
        // undone alone. If the second of three repeats a key, the first and third are still made
        // and named in the result. Errors other than a key violation are not caught and end the
        // whole call.
        Transaction one(*this, writeMode(schema));
        try {
            d.exec(createIndexSql(*layout, *ix));
            one.commit();
            made << ix->def.name;
        } catch (const KeyViolation&) {
            // Rows that repeat a unique key: the index waits until they are put right.
            one.rollback();
            // The refused index stays in the record, so a later call finds it lacking and tries
            // again. Without a list to fill, the caller can tell a refusal only by the name's
            // absence from the result.
            if (refused) refused->push_back(ix->def);
        }
    }
    d.bumpAll();
    tx.commit();
    return made;
}

// Writes a record for those of the given tables that exist without one. The fields come from the
// layout read off the stored table; the definition supplies the file name, the counted key and the
// details of matching indexes.
QStringList Database::recordMissingLayouts(const std::vector<TableDef>& definitions, Schema schema) {
    Impl& d = *m_impl;
    d.requireSchema(schema);
    // Read afresh: the record may have been changed by plain SQL since it was cached.
    d.layouts.clear();
    const std::string record = schemaName(schema) + "." + LayoutTable;
    // True when a table of the record's name exists but cannot be read as a layout record. It is
    // dropped further down, and only when there is a record to write.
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
    Transaction tx(*this, writeMode(schema));
    if (foreignRecord) {
        d.exec("DROP TABLE " + record);
        d.bumpAll();
    }
    QStringList recorded;
    for (const auto& [stored, definitionOf] : missing) {
        const TableDef& definition = *definitionOf;
        const auto current = d.layout(schema, stored);
        // The first pass ran before the transaction began, so the state is asked for again. A
        // table that has a stored layout by now is left as it is.
        if (!current || current->stored) continue;
        TableDef def = current->def;
        def.fileName = definition.fileName;
        def.countedKey = definition.countedKey;
        for (IndexDef& index : def.indexes) {
            for (const IndexDef& defined : definition.indexes) {
                // The primary index is matched with the definition's primary whatever either is
                // called; other indexes are matched by name, ignoring case.
                const bool same = index.primary ? defined.primary
                                                : !defined.primary && defined.name.compare(index.name, Qt::CaseInsensitive) == 0;
                if (!same) continue;
                const bool fieldsHeld = std::all_of(defined.fields.begin(), defined.fields.end(),
                                                    [&](const QString& f) { return def.fieldIndex(f) >= 0; });
                // A definition that names a field the table lacks is not taken over, and the index
                // keeps the form read from the table. Indexes found only in the definition are not
                // added here; makeMissingIndexes() does that.
                if (fieldsHeld) index = defined;
                break;
            }
        }
        d.ensureLayoutTable(schema);
        recordLayout(d, schema, stored, def);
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
    Transaction tx(*this, writeMode(schema));
    d.exec("DROP TABLE " + schemaName(schema) + "." + quoteIdent(existing));
    // A data set may have no layout table at all, and then there is no record to erase. The
    // table's indexes need no step of their own, since SQLite drops them with the table.
    if (!d.storedName(schema, QString::fromLatin1(LayoutTable)).isEmpty()) eraseLayoutRecord(d, schema, existing);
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
    // A new name that differs only in case finds the table itself, which must not count as another
    // table in the way.
    const bool sameName = target.compare(old->sqlName, Qt::CaseInsensitive) == 0;
    if (!sameName && !d.storedName(schema, target).isEmpty())
        throw DbError(QStringLiteral("Table %1 already exists").arg(toFileName));
    TableDef def = old->def;
    def.fileName = toFileName;
    auto fresh = makeLayout(def, schema, target);
    const std::string sch = schemaName(schema);
    Transaction tx(*this, writeMode(schema));
    // Index names contain the table's name and SQLite does not change them when it renames a
    // table, so the indexes are dropped here and made again under the new name. IF EXISTS is
    // needed because a recorded index may be missing, for one when repeated keys kept it from
    // being made.
    for (const IndexLayout& ix : old->indexes)
        if (!ix.def.primary) d.exec("DROP INDEX IF EXISTS " + sch + "." + ix.sqlName);
    if (sameName) {
        // SQLite compares table names without regard to case and refuses a name already in use, so
        // "Orders" cannot become "orders" directly. It goes by way of "orders__renaming".
        const QString temp = target + QStringLiteral("__renaming");
        d.exec("ALTER TABLE " + sch + "." + quoteIdent(old->sqlName) + " RENAME TO " + quoteIdent(temp));
        d.exec("ALTER TABLE " + sch + "." + quoteIdent(temp) + " RENAME TO " + quoteIdent(target));
    } else {
        d.exec("ALTER TABLE " + sch + "." + quoteIdent(old->sqlName) + " RENAME TO " + quoteIdent(target));
    }
    for (const IndexLayout& ix : fresh->indexes)
        if (!ix.def.primary) d.exec(createIndexSql(*fresh, ix));
    d.ensureLayoutTable(schema);
    eraseLayoutRecord(d, schema, old->sqlName);
    recordLayout(d, schema, target, def);
    d.bumpAll();
    tx.commit();
}

// Fields are paired by name, not by position. For a source with Id, Name and a target with Name,
// Id, the map holds (0,1) and (1,0). Source fields the target lacks are left out, and target
// fields the source lacks are not named in the INSERT.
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
    // Tables without a common field are not an error: nothing is copied.
    if (map.empty()) return;
    // OR IGNORE skips a row that would repeat a unique key of the target, without an error or a
    // count, and the row already there stays.
    std::string sel = "SELECT ", ins = "INSERT OR IGNORE INTO " + dst->qualified + " (", vals;
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (i) { sel += ","; ins += ","; vals += ","; }
        sel += quoteIdent(src->def.fields[static_cast<std::size_t>(map[i].second)].name);
        ins += quoteIdent(dst->def.fields[static_cast<std::size_t>(map[i].first)].name);
        vals += "?";
    }
    // The order decides which row is kept when two source rows collide on a key of the target: the
    // one with the lower rowid goes in first.
    sel += " FROM " + src->qualified + " ORDER BY rowid";
    ins += ") VALUES (" + vals + ")";
    Transaction tx(*this, writeMode(schema));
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

// A missing table throws instead of counting as zero, so createTable() asks only once it has found
// one. SQLite walks the whole table or an index of it to count, so the cost grows with the rows.
std::int64_t Database::rowCount(const QString& reference, Schema schema) const {
    Impl& d = *m_impl;
    const QString existing = d.storedName(schema, reference);
    if (existing.isEmpty()) throw DbError(QStringLiteral("Table %1 does not exist").arg(reference));
    CachedStmt s(d, "SELECT count(*) FROM " + schemaName(schema) + "." + quoteIdent(existing));
    s.step();
    return sqlite3_column_int64(s, 0);
}

}  // namespace ledgrix::db
