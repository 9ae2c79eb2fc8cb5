#pragma once
// Creation of the report work table rpTemp.db in a layout the management
// reports define themselves (resource combinations, the two profitability
// layouts). The table lives in the session's work schema like every layout of
// the work-table builders; `prefix` is the data directory ending in a separator.

#include "platform/db/dataset.h"
#include "platform/db/table_def.h"

#include <QString>

namespace ledgrix::reports::management {

class ReportWorkTable {
public:
    // Closes `table`, points it at "rpTemp.db" under `prefix` and creates it in
    // `layout`, replacing a table of that name; leaves it closed, unfiltered,
    // on `indexName`. False when the table could not be made (no message).
    static bool create(db::Table& table, const QString& prefix, db::TableDef layout, const QString& indexName);
    // The same; when the table could not be made, shows `failedText` in an error box.
    static bool createOrTell(db::Table& table, const QString& prefix, db::TableDef layout, const QString& indexName,
                             const QString& failedText);

    // The data directory (the alias path of "zyn") with a final separator.
    static QString dataDirectoryPrefix();
};

}  // namespace ledgrix::reports::management
