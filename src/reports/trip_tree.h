#pragma once
// Node texts of the report dialogs' check trees and the filling of a trip tree.
// A trip node shows "<trip id> (<trip key>)" and carries the trip key; a
// tractor node shows the tractor id and carries its key; a driver node shows
// "<last>, <first>(<driver key>)" and the key is read back from between the
// parentheses.

#include <QString>
#include <cstdint>
#include <optional>

namespace ledgrix::ui {
class CheckTree;
}

namespace ledgrix::reports {

QString tripNodeText(const QString& tripId, std::int32_t tripKey);
QString driverNodeText(const QString& lastName, const QString& firstName, std::int32_t driverKey);
// The key between the last "(" and the ")" after it; nullopt when there is none.
std::optional<std::int32_t> driverKeyFromNodeText(const QString& text);

// Fills the tree with every trip of the trip table, highest trip key first,
// every node checked. Returns the number of trips.
int fillTripTree(ui::CheckTree& tree);

// Trips in the trip table (read through SQL; the trip table is not moved).
int tripCount();

}  // namespace ledgrix::reports
