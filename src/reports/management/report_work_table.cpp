/*
 * Builds the shared work table at a path made from a prefix and the table's file name, and turns a
 * failed creation into an error box for callers that want one.
 */
#include "reports/management/report_work_table.h"

#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/ui/message_service.h"
#include "reports/management/management_work_table.h"

#include <QDir>
#include <algorithm>
#include <utility>

namespace ledgrix::reports::management {

bool ReportWorkTable::create(db::Table& table, const QString& prefix, db::TableDef layout, const QString& indexName) {
    const QString full = prefix + data::tables::RepTemp.file();
    // Splits at the last separator of either style: "C:/data/" gives cut 7, the directory
    // "C:/data" and the bare file name. With no separator the current directory is taken.
    const qsizetype cut = std::max(full.lastIndexOf(QLatin1Char('/')), full.lastIndexOf(QLatin1Char('\\')));
    const QString directory = cut < 0 ? QDir::currentPath() : QDir::cleanPath(QDir::fromNativeSeparators(full.left(cut)));
    const QString fileName = cut < 0 ? full : full.mid(cut + 1);
    // A prefix of "/" cuts at 0 and leaves the directory empty, so the root is put back here.
    return makeWorkTable(table, directory.isEmpty() ? QStringLiteral("/") : directory, fileName, std::move(layout),
                         indexName);
}

bool ReportWorkTable::createOrTell(db::Table& table, const QString& prefix, db::TableDef layout,
                                   const QString& indexName, const QString& failedText) {
    if (create(table, prefix, std::move(layout), indexName))
        return true;
    ui::showError(failedText);
    return false;
}

QString ReportWorkTable::dataDirectoryPrefix() {
    return QDir::fromNativeSeparators(data::DBTools().GetAliasPath(data::zynAlias())) + QLatin1Char('/');
}

}  // namespace ledgrix::reports::management
