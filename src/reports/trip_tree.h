#pragma once
// Node texts of the report dialogs' check trees and the filling of a trip tree.
// A trip node shows "<trip id> (<trip key>)" and carries the trip key; a
// tractor node shows the tractor id and carries its key; a driver node shows
// "<last>, <first>(<driver key>)" and the key is read back from between the
// parentheses.

#include "platform/core/date.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace ledgrix::ui {
class CheckTree;
}

namespace ledgrix::reports {

QString tripNodeText(const QString& tripId, std::int32_t tripKey);
QString driverNodeText(const QString& lastName, const QString& firstName, std::int32_t driverKey);

// Fills the tree with every trip of the trip table, highest trip key first,
// every node checked. Returns the number of trips.
int fillTripTree(ui::CheckTree& tree);
// The same with the node texts `nodeText` makes of trip id and key.
int fillTripTree(ui::CheckTree& tree, QString (*nodeText)(const QString& tripId, std::int32_t tripKey));

// Fills the tree with every tractor of the tractor table by tractor id, every
// node checked. Returns the number of tractors.
int fillTractorTree(ui::CheckTree& tree);

// Every tractor by tractor id (ignoring case), then key: key and id.
std::vector<std::pair<std::int32_t, QString>> tractorsByIdIgnoringCase();

// Trips in the trip table (read through SQL; the trip table is not moved).
int tripCount();
// The earliest start date of the trip table; empty without trips.
ledgrix::Date earliestTripStart();
struct TripKeyBounds {
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
};
// The lowest and highest trip key of the trip table; both 0 without trips.
TripKeyBounds tripKeyBounds();
// Keys of the trips with keys from `low` to `high`, lowest first.
std::vector<std::int32_t> tripKeysBetween(std::int32_t low, std::int32_t high);
// Keys of the trips starting from `start` to `end`, lowest first.
std::vector<std::int32_t> tripKeysStartingBetween(ledgrix::Date start, ledgrix::Date end);
// The trip id of a trip with the earliest (or, `latest`, the latest) start
// date, the lower trip key first among equals; "" without trips.
QString tripIdByStartDate(bool latest);

}  // namespace ledgrix::reports
