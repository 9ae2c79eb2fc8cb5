// The creation table of TDBTools.CreateOrOpen: every table dataset of the data
// module with the table name the module holds and the definition that creates
// its file. Fixed for the program's life.

#include "data/tables/table_definitions.h"

namespace ledgrix::data {

// Ties each dataset name to the data module's table name, a creation routine name, a file name and
// the function that builds the definition. The list is built at the first call and handed out by
// const reference afterwards. findCreationEntry searches it for a single dataset, while
// storedTableDefs runs the definition functions of all rows but the work table's. A definition is
// therefore built only when someone calls through the pointer, and a new table needs just one row
// here to be seen by both.
const std::vector<CreationEntry>& creationTable()
{
    // The two file names of a row often differ in case, as in taxCalculation.DB and
    // taxcalculation.db, so they cannot be compared case-sensitively. For the definitions in
    // calculation_tables.cpp the second one repeats the definition's fileName and has to change
    // along with it.
    static const std::vector<CreationEntry> entries = {
        {"KeyTable", "key.db", "MakeKeyTable", "Key.DB", &keyTableDef},
        {"CompanyTable", "zyncompany.DB", "MakeCompanyTable", "zynCompany.db", &companyTableDef},
        {"DriverTable", "zyndriver.DB", "MakeDriverTable", "ZYNDRIVER.DB", &driverTableDef},
        {"ItemCodeTable", "zynItemCode.DB", "MakeItemCodeTable", "zynItemCode.db", &itemCodeTableDef},
        {"RouteTable", "zynRoute.DB", "MakeRouteTable", "zynRoute.db", &routeTableDef},
        {"RouteSegmentTable", "zynRouteSeg.DB", "MakeRouteSegTable", "zynRouteSeg.db", &routeSegTableDef},
        {"StateTable", "zynstate.DB", "MakeStateTaxTable", "zynState.db", &stateTaxTableDef},
        {"StateTaxRateTable", "StateTaxRate.DB", "MakeStateTaxRateTable", "StateTaxRate.db", &stateTaxRateTableDef},
        {"EditTaxRateTable", "EditTaxRate.db", "MakeEditTaxRateTable", "EditTaxRate.db", &editTaxRateTableDef},
        {"TruckRateTable", "StateTruckRate.DB", "MakeStateTruckRateTable", "StateTruckRate.db",
         &stateTruckRateTableDef},
        {"TicklerTable", "zyntickler.DB", "MakeTicklerTable", "zynTickler.db", &ticklerTableDef},
        {"TrailerTable", "zyntrailer.DB", "MakeTrailerTable", "zynTrailer.db", &trailerTableDef},
        {"TripTable", "zyntrip.DB", "MakeTripTable", "zynTrip.db", &tripTableDef},
        {"TripDriverTable", "zynTripDriver.DB", "MakeTripDriverTable", "zynTripDriver.db", &tripDriverTableDef},
        {"TripExpenseTable", "zynTripExpense.DB", "MakeTripExpenseTable", "zynTripExpense.db",
         &tripExpenseTableDef},
        {"TripFuelTable", "zynTripFuel.DB", "MakeTripFuelTable", "zynTripFuel.db", &tripFuelTableDef},
        {"tripMileageTable", "zynTripMileage.DB", "MakeTripMileageTable", "zynTripMileage.db",
         &tripMileageTableDef},
        {"TripRevenueTable", "zynTripRevenue.DB", "MakeTripRevenueTable", "zynTripRevenue.db",
         &tripRevenueTableDef},
        {"TripTrailerTable", "zynTripTrailer.DB", "MakeTripTrailerTable", "zynTripTrailer.db",
         &tripTrailerTableDef},
        {"TruckTable", "zyntruck.DB", "MakeTruckTable", "zynTruck.db", &truckTableDef},
        {"StateLookupTable", "states.DB", "MakeStateLookupTable", "States.db", &stateLookupTableDef},
        {"tsCityTable", "tscity.db", "MakeTSCityTable", "tscity.db", &tsCityTableDef},
        {"ExceptionTable", "zynException.DB", "MakeExceptionTable", "zynException.db", &exceptionTableDef},
        {"TaxCalculationTable", "taxCalculation.DB", "MakeTaxCalculationTable", "taxcalculation.db",
         &taxCalculationTableDef},
        {"TaxHistoryTable", "TaxHistory.DB", "MakeTaxHistoryTable", "taxHistory.db", &taxHistoryTableDef},
        {"TaxHistoryDetailTable", "TaxHistoryDetail.DB", "MakeTaxHistoryDetailTable", "taxHistoryDetail.db",
         &taxHistoryDetailTableDef},
        {"TaxIdTable", "Taxid.DB", "MakeTaxIdTable", "taxid.db", &taxIdTableDef},
        // The data module gives this dataset no table name; creation on demand points it at its file.
        {"TaxIDGroupTable", "", "MakeTaxIdGroupTable", "taxidgroup.db", &taxIdGroupTableDef},
        {"TruckCalculationTable", "truckcalculation.db", "MakeTruckCalculationTable", "truckcalculation.db",
         &truckCalculationTableDef},
        {"TruckCalcIDTable", "truckCalcID.DB", "MakeTruckCalcIdTable", "truckcalcid.db", &truckCalcIdTableDef},
        {"TruckMPGTable", "TruckMPG.db", "MakeTruckMPGTable", "TruckMPG.db", &truckMPGTableDef},
        // The work table, created on demand in its statistics layout.
        {"repTempTable", "rpTemp.db", "MakeRepTempTable", "rpTemp.db", &repTempStatisticsDef},
        {"StateCalculationTable", "StateCalculation.db", "MakeStateCalculationTable", "statecalculation.db",
         &stateCalculationTableDef},
        {"StateCalcIdTable", "StateCalcId.DB", "MakeStateCalcIdTable", "statecalcid.db", &stateCalcIdTableDef},
        {"StateCalcHistoryTable", "statecalcHistory.db", "MakeStateCalcHistoryTable", "statecalchistory.db",
         &stateCalcHistoryTableDef},
        {"StateCalcHistoryDetailTable", "statecalcHistoryDetail.db", "MakeStateCalcHistoryDetailTable",
         "statecalchistorydetail.db", &stateCalcHistoryDetailTableDef},
        {"TruckHistoryTable", "truckHistory.db", "MakeTruckHistoryTable", "truckhistory.db",
         &truckHistoryTableDef},
        {"TruckHistoryDetailTable", "truckHistoryDetail.db", "MakeTruckHistoryDetailTable",
         "truckhistorydetail.db", &truckHistoryDetailTableDef},
        {"StateTaxRateHistoryTable", "StateTaxRateHistory.db", "MakeStateTaxRateHistoryTable",
         "StateTaxRateHistory.db", &stateTaxRateHistoryTableDef},
        {"TaxidTaxRateSetTable", "taxidtaxrateset.DB", "MakeTaxIdTaxRateSetTable", "taxidtaxrateset.DB",
         &taxIdTaxRateSetTableDef},
    };
    return entries;
}

// Returns a pointer into the static list, which the caller must not delete and which stays valid
// while the program runs. An unknown or empty name gives null, so the result needs a check before
// use.
const CreationEntry* findCreationEntry(const QString& datasetName)
{
    // A linear scan is enough for 40 rows. The first match wins, so dataset names must differ by
    // more than case.
    for (const CreationEntry& e : creationTable()) {
        // Compares the whole name, ignoring case: "tripmileagetable" finds tripMileageTable, but
        // "Trip" finds nothing.
        if (datasetName.compare(QLatin1String(e.datasetName), Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

// Builds the definitions anew on each call, in the order of the creation table, and leaves out the
// work table. The caller owns the result and may change it without affecting the list.
std::vector<db::TableDef> storedTableDefs()
{
    std::vector<db::TableDef> defs;
    // One row is skipped below, so 40 entries give 39 definitions. The figure only sizes the
    // allocation; if the number of skipped rows changed, the result would still be right.
    defs.reserve(creationTable().size() - 1);
    for (const CreationEntry& e : creationTable()) {
        // The work table is recognised by the address of its definition function, not by its name.
        // Should its row be given another function, this test has to follow, or the table would
        // slip in among the stored ones.
        if (e.definition != &repTempStatisticsDef)
            defs.push_back(e.definition());
    }
    return defs;
}

}  // namespace ledgrix::data
