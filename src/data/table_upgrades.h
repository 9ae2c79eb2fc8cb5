#pragma once
// Upgrades of single tables whose old layouts the layout check recognises by
// missing fields or indexes: each rebuilds its table (table_rebuild.h) and
// carries the rows over field by field, filling the fields that are new with
// fixed defaults. Every upgrade is one transaction and raises eDBUtilError
// when it fails, leaving the old table as it was.

#include "data/table_rebuild.h"

namespace ledgrix::data {

class TDBTools;

// `fields` is the field list of the old table. `iftaEntity` fills the IFTA
// flag of a table without it: the older layout's "Y", or blank for a flag lost.
void UpdateStateAgencyTable(TDBTools& tools, const StructureList& fields,
                            const db::Value& iftaEntity = db::Value(QStringLiteral("Y")));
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
