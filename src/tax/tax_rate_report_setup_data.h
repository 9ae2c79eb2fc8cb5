#pragma once
// The stored tax rate sets (StateTaxRate.db) the tax rate report offers.

namespace ledgrix::db {
class Query;
}

namespace ledgrix::tax {

// Whether any tax rate is stored.
bool ratesStored();
// Opens `list` on one row per rate set and effective period (ID, StartDate,
// EndDate, Records), latest set first.
void openRateSetList(db::Query& list);

}  // namespace ledgrix::tax
