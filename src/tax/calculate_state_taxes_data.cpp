#include "tax/calculate_state_taxes_data.h"

#include "tax/tax_sql.h"

namespace ledgrix::tax {

std::vector<StateChoice> readStateChoices() {
    auto s = sql::prepare(sql::database(), QStringLiteral("SELECT StateId, StateName FROM zynState ORDER BY StateId"));
    std::vector<StateChoice> out;
    while (s->step()) out.push_back({sql::text(*s, 0), sql::text(*s, 1)});
    return out;
}

StateFiling readStateFiling(const QString& stateId) {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT StateName, Frequency FROM zynState WHERE StateId = ? LIMIT 1"),
                          {db::Value(stateId)});
    if (!s->step()) return {};
    return {sql::text(*s, 0), sql::text(*s, 1)};
}

}  // namespace ledgrix::tax
