/*
 * Keeps one replaceable trip sheet printer for the whole program and forwards print requests to
 * it, answering false while the slot is empty.
 */
#include "reports/trip_sheet_printer.h"

#include <utility>

namespace ledgrix::reports {

namespace {
TripSheetPrinter& installed() {
    static TripSheetPrinter printer;
    return printer;
}
}  // namespace

void installTripSheetPrinter(TripSheetPrinter printer) { installed() = std::move(printer); }

bool printTripSheetOf(std::int32_t tripKey, QWidget* owner) {
    const TripSheetPrinter& printer = installed();
    // Calling an empty std::function throws, hence the test.
    return printer ? printer(tripKey, owner) : false;
}

}  // namespace ledgrix::reports
