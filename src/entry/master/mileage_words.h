#pragma once
// The words the route editor's segments and the trip's mileage lines share:
// a refused mile amount and a route segment as the clerk reads it.

#include "data/others_changes.h"

#include <QString>

namespace ledgrix::entry {

// The refusal of a negative (or unreadable) amount typed into a mile field,
// named by the caption the clerk sees ("Miles Loaded", "TML").
QString milesRefusedMessage(const QString& caption);

// A route segment for the clerk: "10 of route I80".
data::RowName routeSegmentName();

}  // namespace ledgrix::entry
