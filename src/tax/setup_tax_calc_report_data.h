#pragma once
// The stored tax calculations (taxid.db) the tax calculation report offers.

#include "platform/core/date.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace ledgrix::tax {

// How many calculations are stored and the first and last calculation dates.
struct StoredTaxCalcRange {
    std::int64_t count = 0;
    ledgrix::Date first, last;
};
StoredTaxCalcRange readStoredTaxCalcRange();

// One stored calculation as the list shows it; `idText` and `periodText` are
// the stored values as text.
struct StoredTaxCalc {
    std::int64_t id = 0;
    QString idText, periodText;
    ledgrix::Date start, end, calculated;
};
// Every stored calculation, latest calculation date first.
std::vector<StoredTaxCalc> readStoredTaxCalcs();

}  // namespace ledgrix::tax
