/*
 * Passes creating, opening and closing on to the data layer's DBTools(); openDirect calls the
 * table itself, so its exceptions reach the caller.
 */
#include "shell/table_ops.h"

#include "data/db_tools.h"
#include "platform/db/dataset.h"

namespace ledgrix::shell {

bool DBToolsTableOps::createOrOpen(db::Table& table) {
    return data::DBTools().CreateOrOpen(table);
}

void DBToolsTableOps::openDirect(db::Table& table) {
    table.open();
}

void DBToolsTableOps::closeTable(db::Table& table) {
    data::DBTools().CloseTable(table);
}

}  // namespace ledgrix::shell
