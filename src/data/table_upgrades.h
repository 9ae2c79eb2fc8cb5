#pragma once
// Upgrades of single tables whose old layouts the layout check recognises by
// missing fields or indexes: each rebuilds its table (table_rebuild.h) and
// carries the rows over field by field, filling the fields that are new with
// fixed defaults. Every upgrade is one transaction and raises eDBUtilError
// when it fails, leaving the old table as it was.

#include "data/table_rebuild.h"

namespace ledgrix::data {

class TDBTools;

// How the state agency upgrade fills the newer fields the old table lacks:
// with the older layout's defaults ("S", "T", "T" and the IFTA flag "Y"), or
// blank, for fields the table has lost and the clerk enters again.
enum class StateAgencyDefaults { Filled, Blank };
// `fields` is the field list of the old table.
void UpdateStateAgencyTable(TDBTools& tools, const StructureList& fields,
                            StateAgencyDefaults defaults = StateAgencyDefaults::Filled);
void UpdateCompanyTable(TDBTools& tools, const StructureList& fields);
void UpdateStateLookupTable(TDBTools& tools);
void UpdateTaxCalculationTable(TDBTools& tools, const StructureList& fields);
void UpdateTaxIdTable(TDBTools& tools);
void UpdateTruckCalcIdTable(TDBTools& tools, const StructureList& fields);
void UpdateTruckCalculationTable(TDBTools& tools, const StructureList& fields);
void UpdateStateCalculationTable(TDBTools& tools);
void UpdateEditTaxRateTable(TDBTools& tools);
// Takes each rate's weight-distance and surcharge fields from its state's
// agency record; leaves StateTable open on its idxStateId index.
void UpdateStateTaxRateTable(TDBTools& tools);
void UpdateTruckTable(TDBTools& tools);
void UpdateTrailerTable(TDBTools& tools);
void UpdateTripRevenueTable(TDBTools& tools);
void UpdateTripExpenseTable(TDBTools& tools);
void UpdateItemCodeTable(TDBTools& tools);

// Per-tractor calculation lines without a calculation set number get the
// number of their tractor set. Runs at every opening; opens and closes the
// per-tractor line and set tables itself.
void ProcessTruckCalculationTable(TDBTools& tools);

// Revenue and expense lines without a driver get the first driver of their
// trip (expense lines: a driver key of 0 counts as none). Runs at every opening.
void fillMissingDrivers(TDBTools& tools, db::Table& lines, bool zeroIsMissing);

}  // namespace ledgrix::data
