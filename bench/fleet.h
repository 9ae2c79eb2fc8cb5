#pragma once
// A large fleet generated straight into a data set, as the benchmarks use it:
// the company row, every jurisdiction's agency row with rates every quarter,
// `tractors` tractors with their weight-distance rates, and 50 trips a year per
// tractor from `firstYear` for `years` years, each about a week long with six
// mileage lines in six jurisdictions and eight fuel purchases (one of them
// reefer fuel). Trips are keyed 1, 2, ... in date order across the fleet.

#include "platform/db/database.h"

namespace ledgrix::bench {

struct FleetCounts {
    int trips = 0, mileage = 0, fuel = 0, rates = 0;
};

FleetCounts generateFleet(db::Database& db, int tractors, int firstYear, int years);

// One driver and one trailer per trip (keys 1 .. trips), from pools of 600
// drivers and 800 trailers, the size of a large fleet's.
void addCrews(db::Database& db, int trips);

}  // namespace ledgrix::bench
