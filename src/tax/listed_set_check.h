#pragma once
// A calculation set that a list showed is looked up again when the clerk uses
// it: another program on the same data set may have posted or deleted it since.

#include <QString>
#include <cstdint>
#include <optional>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::tax {

// What a listed set is now.
enum class SetNow { Unposted, Posted, Deleted };

// An IFTA set (its header in taxid.db).
SetNow iftaSetNow(db::Database& db, std::int32_t id);
// A state set (its header in statecalcid.db, keyed by id and state).
SetNow stateSetNow(db::Database& db, std::int32_t id, const QString& stateId);

// What the clerk reads when the set named `set` ("2" or "2 (NM)") is no longer
// as the list showed it; nullopt while it is. A list that shows posted sets too
// (`listsPosted`) is only out of date once the set is deleted. `nothingDone`
// ends the text: "nothing was printed", "nothing was deleted".
std::optional<QString> setChangedMeanwhileText(SetNow now, bool listsPosted, const QString& set,
                                               const QString& nothingDone);

// The name of a state set in those texts: "2 (NM)".
QString stateSetName(std::int32_t id, const QString& stateId);

}  // namespace ledgrix::tax
