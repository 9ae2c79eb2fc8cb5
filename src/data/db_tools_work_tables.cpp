// The report work table rpTemp.db in its four layouts.
//
// The table lives in the session's work schema (work_schema.h); the prefix
// names a directory that must exist and, with "rpTemp.db" after it, the
// table's name. A prefix without a final separator so runs its last part
// into the name.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_definitions.h"
#include "data/tables/table_names.h"
#include "data/work_schema.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/message_service.h"

#include <QDir>
#include <algorithm>

namespace ledgrix::data {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

struct WorkTableName {
    QString directory;  // where the dataset opens its database
    QString fileName;   // the table's name, ending in "rpTemp.db"
};

WorkTableName splitPrefix(const QString& prefix) {
    const QString full = prefix + tables::RepTemp.file();
    const qsizetype cut = std::max(full.lastIndexOf(QLatin1Char('/')), full.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0)
        return {QDir::currentPath(), full};
    QString dir = full.left(cut);
    if (dir.isEmpty())
        dir = QStringLiteral("/");
    return {QDir::cleanPath(QDir::fromNativeSeparators(dir)), full.mid(cut + 1)};
}

// Closes the work table, points it at the prefix and creates it in `layout`,
// replacing a table of that name; leaves it closed, unfiltered, on `indexName`.
void createWorkTable(db::Table& table, const QString& prefix, db::TableDef layout, const QString& indexName) {
    table.close();
    const WorkTableName name = splitPrefix(prefix);
    layout.fileName = name.fileName;
    db::Session& session = db::defaultSession();
    const QString databaseName = workTableDatabase(name.directory);
    table.setDatabaseName(databaseName);
    table.setTableName(name.fileName);
    table.setSchema(db::Schema::Work);
    session.database(databaseName).createTable(layout, db::Schema::Work, true);
    table.setFilterText(QString());
    table.setFiltered(false);
    table.setIndexName(indexName);
}

bool createReportLayout(db::Table& table, const QString& prefix, db::TableDef layout) {
    try {
        createWorkTable(table, prefix, std::move(layout), QString());
        return true;
    } catch (const db::DbError& e) {
        ui::showError(QStringLiteral("EDatabaseError: ") + e.message() + LineBreak +
                      QStringLiteral(".  Table creation failed for table ") + prefix +
                      tables::RepTemp.file());
        return false;
    }
}

bool createTripLayout(db::Table& table, const QString& prefix, db::TableDef layout, const QString& indexName) {
    try {
        createWorkTable(table, prefix, std::move(layout), indexName);
        return true;
    } catch (const std::exception&) {
        ui::showError(QStringLiteral("Table Creation failed for trip sheet report work table "));
        return false;
    }
}

}  // namespace

bool TDBTools::MakeRepTempTable(const QString& prefix) {
    return createReportLayout(m_module.repTempTable, prefix, repTempStatisticsDef());
}

bool TDBTools::MakeRepMileTable(const QString& prefix) {
    return createReportLayout(m_module.repTempTable, prefix, repMileDef());
}

bool TDBTools::CreateWorkTable(const QString& prefix) {
    return createTripLayout(m_module.repTempTable, prefix, tripSheetWorkDef(), QStringLiteral("ReportKey"));
}

bool TDBTools::CreateSummaryWorkTable(const QString& prefix) {
    return createTripLayout(m_module.repTempTable, prefix, tripSummaryWorkDef(), QString());
}

}  // namespace ledgrix::data
