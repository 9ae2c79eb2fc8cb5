#pragma once
// The trip sheet of one trip, as trip entry's recap page asks for it. Trip
// entry sits below the trip reports, so the program installs the trip
// reports' printer here at start-up and trip entry calls through it.

#include <cstdint>
#include <functional>

class QWidget;

namespace ledgrix::reports {

using TripSheetPrinter = std::function<bool(std::int32_t tripKey, QWidget* owner)>;

// Installs the printer (empty: none).
void installTripSheetPrinter(TripSheetPrinter printer);
// Prints the trip's sheet through the installed printer; false when none is installed.
bool printTripSheetOf(std::int32_t tripKey, QWidget* owner);

}  // namespace ledgrix::reports
