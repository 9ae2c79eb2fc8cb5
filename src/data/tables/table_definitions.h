#pragma once
// The layouts of every stored table of a data set and of the report work
// table rpTemp.db, as pure data: fields in order with type and size, the
// unnamed primary index, the named secondary indexes and the seed rows.
//
// One function per definition routine of TDBTools, named after it without
// "Make" (MakeCompanyTable -> companyTableDef). Each returns a fresh copy; the
// file name is spelled as the routine creates it ("ZYNDRIVER.DB", "zynTrip.db").
// Index field lists keep their own spelling where it differs in letter case
// from the field (the engine matches field names without regard to case).

#include "platform/db/table_def.h"

#include <QString>
#include <array>
#include <vector>

namespace ledgrix::data {

// ---- master data
db::TableDef companyTableDef();       // "zynCompany.db"
db::TableDef driverTableDef();        // "ZYNDRIVER.DB"
db::TableDef truckTableDef();         // "zynTruck.db"
db::TableDef trailerTableDef();       // "zynTrailer.db"
db::TableDef itemCodeTableDef();      // "zynItemCode.db", seeded with "TF" and "RF"
db::TableDef routeTableDef();         // "zynRoute.db"
db::TableDef routeSegTableDef();      // "zynRouteSeg.db"
db::TableDef tsCityTableDef();        // "tscity.db"
db::TableDef ticklerTableDef();       // "zynTickler.db"
db::TableDef keyTableDef();           // "Key.DB"

// ---- trips
db::TableDef tripTableDef();          // "zynTrip.db"
db::TableDef tripDriverTableDef();    // "zynTripDriver.db"
db::TableDef tripTrailerTableDef();   // "zynTripTrailer.db"
db::TableDef tripMileageTableDef();   // "zynTripMileage.db"
db::TableDef tripFuelTableDef();      // "zynTripFuel.db"
db::TableDef tripExpenseTableDef();   // "zynTripExpense.db"
db::TableDef tripRevenueTableDef();   // "zynTripRevenue.db"

// ---- jurisdictions and tax rates
db::TableDef stateTaxTableDef();        // "zynState.db"
db::TableDef stateLookupTableDef();     // "States.db", seeded with the 62 jurisdictions
db::TableDef stateTaxRateTableDef();    // "StateTaxRate.db"
db::TableDef editTaxRateTableDef();     // "EditTaxRate.db"
db::TableDef stateTruckRateTableDef();  // "StateTruckRate.db"

// ---- calculation sets and history
db::TableDef exceptionTableDef();               // "zynException.db"
db::TableDef taxIdTableDef();                   // "taxid.db"
db::TableDef taxCalculationTableDef();          // "taxcalculation.db"
db::TableDef taxIdTaxRateSetTableDef();         // "taxidtaxrateset.DB"
db::TableDef taxIdGroupTableDef();              // "taxidgroup.db"
db::TableDef truckCalcIdTableDef();             // "truckcalcid.db"
db::TableDef truckCalculationTableDef();        // "truckcalculation.db"
db::TableDef truckMPGTableDef();                // "TruckMPG.db"
db::TableDef stateCalcIdTableDef();             // "statecalcid.db"
db::TableDef stateCalculationTableDef();        // "statecalculation.db"
db::TableDef taxHistoryTableDef();              // "taxHistory.db"
db::TableDef taxHistoryDetailTableDef();        // "taxHistoryDetail.db"
db::TableDef stateCalcHistoryTableDef();        // "statecalchistory.db"
db::TableDef stateCalcHistoryDetailTableDef();  // "statecalchistorydetail.db"
db::TableDef truckHistoryTableDef();            // "truckhistory.db"
db::TableDef truckHistoryDetailTableDef();      // "truckhistorydetail.db"
db::TableDef stateTaxRateHistoryTableDef();     // "StateTaxRateHistory.db"

// ---- report work table "rpTemp.db", one layout per builder
db::TableDef repTempStatisticsDef();  // MakeRepTempTable: statistics
db::TableDef repMileDef();            // MakeRepMileTable: mileage by trip, jurisdiction, tractor, day
db::TableDef tripSheetWorkDef();      // CreateWorkTable: one row per detail line of a trip
db::TableDef tripSummaryWorkDef();    // CreateSummaryWorkTable: one row per trip

// The work table's file name, shared by all its layouts.
inline constexpr const char* RepTempFileName = "rpTemp.db";

// ---- the jurisdiction list seeded into States.db: "AB" ... "YT", then "MX"
struct Jurisdiction {
    const char* code;  // two letters
    const char* name;
};
inline constexpr int JurisdictionCount = 62;
const std::array<Jurisdiction, JurisdictionCount>& jurisdictions();

// ---- the creation table of TDBTools.CreateOrOpen
// Pairs each table dataset of the data module with its definition.
struct CreationEntry {
    const char* datasetName;      // component name: "KeyTable"
    const char* moduleTableName;  // table name the data module holds: "key.db" ("" for TaxIDGroupTable)
    const char* definitionName;   // "MakeKeyTable"
    const char* fileCreated;      // "Key.DB"
    db::TableDef (*definition)();
};

// The 40 entries in their fixed order (repTempTable with the statistics layout among them).
const std::vector<CreationEntry>& creationTable();
// Looks a dataset up by component name without regard to case; nullptr when none.
const CreationEntry* findCreationEntry(const QString& datasetName);
// The 39 stored-table definitions: the creation table without repTempTable, in its order.
std::vector<db::TableDef> storedTableDefs();

}  // namespace ledgrix::data
