/*
 * Makes report work tables by aiming a table object at a database derived from a directory and
 * creating the file there from a layout; a std::exception on the way becomes a false result. The
 * module's shared temp table gets the same treatment through a thin wrapper. Two one-shot queries
 * complete it, one finding the directory to work in and one collecting record keys.
 */
#include "reports/management/management_work_table.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "data/work_schema.h"
#include "data/zyn_alias.h"
#include "platform/db/session.h"

namespace ledgrix::reports::management {

bool makeWorkTable(db::Table& table, const QString& directory, const QString& fileName, db::TableDef layout,
                   const QString& indexName) {
    try {
        table.close();
        layout.fileName = fileName;
        const QString databaseName = data::workTableDatabase(directory);
        table.setDatabaseName(databaseName);
        table.setTableName(fileName);
        table.setSchema(db::Schema::Work);
        // When this throws, the table already points at the new database and name but keeps its
        // old filter and index, which are reset only after the creation succeeds.
        db::defaultSession().database(databaseName).createTable(layout, db::Schema::Work, true);
        table.setFilterText(QString());
        table.setFiltered(false);
        table.setIndexName(indexName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool replaceWorkTable(const QString& directory, db::TableDef layout) {
    return makeWorkTable(data::zynDataModule().repTempTable, directory, data::tables::RepTemp.file(), std::move(layout),
                         QString());
}

QString companyWorkDirectory() {
    db::Query query(QStringLiteral("companyWorkDirectory"), data::zynAlias());
    // The lowest CompanyKey decides when there are several companies.
    query.setSql(QStringLiteral("select TemporaryPath from \"%1\" order by CompanyKey limit 1")
                     .arg(data::tables::Company.aliased()));
    query.prepare();
    query.open();
    QString path = query.isEmpty() ? QString() : query.field(0).asString().trimmed();
    query.close();
    query.unprepare();
    if (path.isEmpty())
        return QStringLiteral("./");
    // A trailing backslash counts as well: "work\" stays as it is, while "work" becomes "work/".
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path;
}

std::vector<std::int32_t> keysOf(const QString& sql) {
    db::Query q(QStringLiteral("workKeys"), data::zynAlias());
    q.setSql(sql);
    q.prepare();
    q.open();
    std::vector<std::int32_t> keys;
    // Row order and duplicates are kept; no rows give an empty vector.
    for (q.first(); !q.eof(); q.next())
        keys.push_back(static_cast<std::int32_t>(q.field(0).asInt()));
    q.close();
    q.unprepare();
    return keys;
}

}  // namespace ledgrix::reports::management
