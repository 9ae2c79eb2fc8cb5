/*
 * Reads the state table for the tax dialog: all states for its list, and one state's name and
 * filing frequency when a calculation starts. Nothing is kept between calls.
 */
#include "tax/calculate_state_taxes_data.h"

#include "tax/tax_sql.h"

#include "data/tables/table_names.h"

namespace ledgrix::tax {

namespace tables = data::tables;

std::vector<StateChoice> readStateChoices() {
    auto s = sql::prepare(sql::database(), QStringLiteral("SELECT StateId, StateName FROM %1 ORDER BY StateId")
                                               .arg(tables::StateTax.sql()));
    std::vector<StateChoice> out;
    while (s->step()) out.push_back({sql::text(*s, 0), sql::text(*s, 1)});
    return out;
}

StateFiling readStateFiling(const QString& stateId) {
    // Only the table name goes into the SQL text; the id is bound to the placeholder.
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT StateName, Frequency FROM %1 WHERE StateId = ? LIMIT 1")
                              .arg(tables::StateTax.sql()),
                          {db::Value(stateId)});
    if (!s->step()) return {};
    return {sql::text(*s, 0), sql::text(*s, 1)};
}

}  // namespace ledgrix::tax
