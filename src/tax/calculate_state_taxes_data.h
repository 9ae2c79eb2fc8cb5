#pragma once
// What the state tax calculation dialog reads of the state table (zynState.db).

#include <QString>
#include <vector>

namespace ledgrix::tax {

struct StateChoice {
    QString id, name;
};
// Every state, by StateId.
std::vector<StateChoice> readStateChoices();

// The state's name and filing frequency letter; empty texts for a state not in the table.
struct StateFiling {
    QString name, frequency;
};
StateFiling readStateFiling(const QString& stateId);

}  // namespace ledgrix::tax
