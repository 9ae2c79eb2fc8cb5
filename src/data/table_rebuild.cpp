/*
 * Moves a table's rows into a freshly made table of the same name, and offers the name probes that
 * tell which fields or indexes a layout has. rebuildTable drives the work: it renames the old
 * table, creates the new one, reads the saved rows through the data module's `adhoc` query and
 * hands both datasets to the copy step. The datasets are closed before the transaction ends, on
 * success and on failure alike. A caller's table is therefore left closed, and `adhoc` loses the
 * statement it held.
 */
#include "data/table_rebuild.h"

#include "platform/db/dataset_editing.h"

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/zyn_alias.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"

namespace ledgrix::data {

namespace {

QString withSeparator(const QString& directory)
{
    // An empty directory stays empty; adding the separator would turn it into the root.
    if (directory.isEmpty() || directory.endsWith(QLatin1Char('/')))
        return directory;
    return directory + QLatin1Char('/');
}

QString failureText(const std::exception& e)
{
    // A DbError carries its text as a QString; any other exception offers only bytes, read here in
    // the local encoding.
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&e))
        return dbError->message();
    return QString::fromLocal8Bit(e.what());
}

bool containsName(const QString& name, const StructureList& list)
{
    // The smaller of the two bounds the loop, so a `count` larger than the list cannot index past
    // its end.
    const int count = std::min<int>(list.count, static_cast<int>(list.names.size()));
    for (int i = 0; i < count; ++i) {
        if (list.names[i].compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- probes

bool BuildFieldList(const db::TableDef& def, StructureList& list)
{
    list = {};
    // The list is already cleared here, so a refusal leaves it empty: 101 fields still fit, 102 do
    // not.
    if (def.fields.size() > static_cast<std::size_t>(MaxStructureNames))
        return false;
    for (const db::FieldDef& field : def.fields)
        list.names << field.name;
    list.count = static_cast<int>(list.names.size());
    return true;
}

bool BuildIndexList(const db::Table& table, StructureList& list)
{
    list = {};
    db::Database& database = db::defaultSession().database(table.databaseName());
    const std::optional<db::TableDef> def = database.readTableDef(table.tableName(), table.schema());
    if (!def)
        return false;
    QStringList names;
    // The primary index counts too, without a name, as the engine lists it.
    for (const db::IndexDef& index : def->indexes)
        names << index.name;
    if (names.size() > MaxStructureNames)
        return false;
    list.names = names;
    list.count = static_cast<int>(names.size());
    return true;
}

bool FindField(const QString& name, StructureList list)
{
    return containsName(name, list);
}

bool FindIndex(const QString& name, StructureList list)
{
    // The primary index is listed without a name, so an empty `name` matches it.
    return containsName(name, list);
}

// ---------------------------------------------------------------- saved names

QString tableBaseName(const QString& fileName)
{
    QString name = fileName;
    // The folder part goes first, so that a dot in it does not cut the name: "v1.2/zynCompany.db"
    // gives "zynCompany". Without a separator both searches give -1 and the name is kept whole.
    const qsizetype separator = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (separator >= 0)
        name = name.mid(separator + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString savedFileName(const QString& fileName)
{
    // Because the base name ends at the first dot, a name that is already a saved one maps to
    // itself.
    return tableBaseName(fileName) + QStringLiteral(".old.save.db");
}

// ---------------------------------------------------------------- rebuild steps

void MakeBackuptable(TDBTools& tools, db::Table& table)
{
    // A table that cannot be opened ends the rebuild with the engine's error.
    if (!table.active())
        table.open();
    tools.CloseTable(table);

    db::Database& database = db::defaultSession().database(table.databaseName());
    const QString directory = withSeparator(tools.GetAliasPath(zynAlias()));
    const QString saved = savedFileName(table.tableName());

    // The saved name must be free before the rename. Called from rebuildTable, this drop lies
    // inside its transaction, so a later failure brings the earlier saved table back.
    if (database.tableExists(saved)) {
        const QString savedStored = database.readTableDef(saved)->fileName;
        try {
            database.dropTable(saved);
        } catch (const db::DbError&) {
            throw eDBUtilError(QStringLiteral("Unable to delete ") + directory + savedStored);
        }
    }

    // Read before the rename, while the definition can still be found under this name; it only
    // supplies the stored spelling for the error text.
    const std::optional<db::TableDef> current = database.readTableDef(table.tableName());
    const QString stored = current ? current->fileName : table.tableName();
    try {
        database.renameTable(table.tableName(), saved);
    } catch (const db::DbError&) {
        throw eDBUtilError(QStringLiteral("Unable to rename ") + directory + stored + QStringLiteral(" to ")
                           + directory + saved);
    }
}

void CopyTableRecords(db::Dataset& source, db::Table& table)
{
    source.first();
    while (!source.eof()) {
        try {
            table.append();
            for (int i = 0; i < table.fieldCount(); ++i) {
                try {
                    // Matching by name lets the two layouts differ in order and number of fields;
                    // one the source lacks is simply left unset.
                    const std::optional<db::Field> from = source.findField(table.fieldDef(i).name);
                    if (from)
                        table.field(i).setValue(from->value());
                } catch (const db::DbError&) {
                    // The field stays empty: the new layout cannot hold the value.
                }
            }
            table.post();
        } catch (const std::exception&) {
            // The new table refused the row (a key taken, a post rule): it is dropped.
        }
        // Reached after a post that threw and also after one that returned with the row still in
        // edit state. Without the cancel, the refused row would still be pending at the next
        // append.
        if (db::isEditing(table))
            table.cancel();
        source.next();
    }
}

void rebuildTable(TDBTools& tools, db::Table& table, const RebuildSteps& steps)
{
    TzynDataModule& module = tools.module();
    db::Query& adhoc = module.adhoc;
    db::Database& database = db::defaultSession().database(table.databaseName());
    const QString directory = withSeparator(tools.GetAliasPath(zynAlias()));
    const QString saved = savedFileName(table.tableName());

    // Both handlers run this before the rollback, so no dataset is still open on tables that the
    // rollback takes away. A failing cancel is swallowed so that the closes still run.
    auto releaseDatasets = [&] {
        try {
            if (db::isEditing(table))
                table.cancel();
        } catch (const std::exception&) {
        }
        adhoc.close();
        adhoc.unprepare();
        table.close();
    };

    // Begun before the first step, so that whatever `before` changes in this database is undone
    // with the rest.
    db::Transaction transaction(database, db::Transaction::Mode::Immediate);
    try {
        if (steps.before)
            steps.before();
        MakeBackuptable(tools, table);
        // A definition that fails shows its own box; the open below then fails
        // and the whole rebuild is undone.
        tools.MakeTable(table, directory, TDBTools::ReplaceRows::Yes);
        table.open();
        if (database.tableExists(saved)) {
            // `adhoc` is shared across the module, so an earlier statement is cleared first. The
            // steps must not reuse it while the copy reads from it.
            adhoc.close();
            adhoc.clearSql();
            // The saved name contains dots and needs the quotes: select * from
            // ":zyn:zynCompany.old.save.db" order by StateId.
            QString sql = QStringLiteral("select * from \":zyn:") + saved + QStringLiteral("\"");
            if (!steps.orderBy.isEmpty())
                sql += QLatin1Char(' ') + steps.orderBy;
            adhoc.addSql(sql);
            adhoc.prepare();
            adhoc.open();
            {
                // Its scope covers just the copy and ends before `after` runs.
                CopiedRowsScope copied;
                if (steps.copy)
                    steps.copy(adhoc, table);
                else
                    CopyTableRecords(adhoc, table);
            }
            adhoc.close();
            adhoc.unprepare();
        }
        if (steps.after)
            steps.after(table);
        tools.CloseTable(table);
        transaction.commit();
    } catch (const eDBUtilError&) {
        // An eDBUtilError leaves as it is, keeping its "Unable to ..." text; the handler below
        // wraps other standard exceptions into that type, so callers have one type to catch.
        releaseDatasets();
        transaction.rollback();
        throw;
    } catch (const std::exception& e) {
        releaseDatasets();
        transaction.rollback();
        throw eDBUtilError(failureText(e));
    }
}

}  // namespace ledgrix::data
