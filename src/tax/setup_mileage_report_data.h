#pragma once
// The stored state calculation sets the mileage tax report offers.

#include "platform/core/date.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace ledgrix::tax {

// One listed set of statecalcid.db.
struct StateCalcListEntry {
    QString StateId;
    QString IntervalType;
    int TaxPeriodNumber = 0;
    int TaxYear = 0;
    ledgrix::Date CalculationDate;
    std::int32_t TaxCalculationID = 0;
};
// The sets to list: per state the one with the highest TaxCalculationID
// (`mostRecent`), else every set ordered by state, year and calculation date
// descending.
std::vector<StateCalcListEntry> loadStateCalcList(bool mostRecent);

}  // namespace ledgrix::tax
