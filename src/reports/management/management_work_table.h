#pragma once
// The report work table rpTemp.db in a layout a management report defines
// itself, and the directory these reports make it in.

#include "platform/db/dataset.h"
#include "platform/db/table_def.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace ledgrix::reports::management {

// Closes the data module's repTempTable, points it at rpTemp.db for
// `directory` and creates it in `layout` (an existing table is replaced);
// leaves it closed, unfiltered, on its primary index. False when the table
// could not be made (no message: the caller names its own).
bool replaceWorkTable(const QString& directory, db::TableDef layout);

// Closes `table`, points it at `fileName` in the work database of `directory`
// and creates it in `layout`, replacing a table of that name; leaves it
// closed, unfiltered, on `indexName`. False when the table could not be made.
bool makeWorkTable(db::Table& table, const QString& directory, const QString& fileName, db::TableDef layout,
                   const QString& indexName);

// The first column of every row `sql` selects, as record keys.
std::vector<std::int32_t> keysOf(const QString& sql);

// The company's TemporaryPath with a final "/", or "./" when it is empty.
QString companyWorkDirectory();

}  // namespace ledgrix::reports::management
