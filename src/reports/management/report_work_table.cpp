#include "reports/management/report_work_table.h"

#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "data/work_schema.h"
#include "data/zyn_alias.h"
#include "platform/db/session.h"

#include <QDir>
#include <algorithm>

namespace ledgrix::reports::management {

bool ReportWorkTable::create(db::Table& table, const QString& prefix, db::TableDef layout, const QString& indexName) {
    try {
        table.close();
        const QString full = prefix + data::tables::RepTemp.file();
        const qsizetype cut = std::max(full.lastIndexOf(QLatin1Char('/')), full.lastIndexOf(QLatin1Char('\\')));
        const QString directory = cut < 0 ? QDir::currentPath() : QDir::cleanPath(QDir::fromNativeSeparators(full.left(cut)));
        const QString fileName = cut < 0 ? full : full.mid(cut + 1);
        layout.fileName = fileName;
        const QString databaseName = data::workTableDatabase(directory.isEmpty() ? QStringLiteral("/") : directory);
        table.setDatabaseName(databaseName);
        table.setTableName(fileName);
        table.setSchema(db::Schema::Work);
        db::defaultSession().database(databaseName).createTable(layout, db::Schema::Work, true);
        table.setFilterText(QString());
        table.setFiltered(false);
        table.setIndexName(indexName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString ReportWorkTable::dataDirectoryPrefix() {
    return QDir::fromNativeSeparators(data::DBTools().GetAliasPath(data::zynAlias())) + QLatin1Char('/');
}

}  // namespace ledgrix::reports::management
