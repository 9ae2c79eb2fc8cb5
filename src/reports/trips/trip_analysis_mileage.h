#pragma once
// The mileage lines the trip analysis prints under each trip.

#include "platform/report/cursor.h"

#include <cstdint>

namespace ledgrix::reports::trips {

// Appends the trip's mileage lines to `rows` in entry order: StateID and the
// four mile figures.
void loadTripAnalysisMiles(report::MemoryCursor& rows, std::int64_t tripKey);

}  // namespace ledgrix::reports::trips
