// Each spelled-out table name is the one its definition creates, and its SQL
// name is the engine's name for that file.

#include "data/tables/table_definitions.h"
#include "data/tables/table_names.h"

#include <gtest/gtest.h>

namespace ledgrix::data {
namespace {

// Pairs a spelled-out table name with the function that builds its definition. Holding a function
// pointer keeps the definitions from being built while this table is set up; the test calls each
// one when it reaches that row.
struct NamedTable {
    tables::TableName name;
    db::TableDef (*definition)();
};

// One row for each stored table, plus the trip sheet work table in the last row. A newly stored
// table needs a row here too, or the count check in the test fails.
const NamedTable kNames[] = {
    {tables::Company, &companyTableDef},
    {tables::Driver, &driverTableDef},
    {tables::Truck, &truckTableDef},
    {tables::Trailer, &trailerTableDef},
    {tables::ItemCode, &itemCodeTableDef},
    {tables::Route, &routeTableDef},
    {tables::RouteSeg, &routeSegTableDef},
    {tables::TsCity, &tsCityTableDef},
    {tables::Tickler, &ticklerTableDef},
    {tables::Key, &keyTableDef},
    {tables::Trip, &tripTableDef},
    {tables::TripDriver, &tripDriverTableDef},
    {tables::TripTrailer, &tripTrailerTableDef},
    {tables::TripMileage, &tripMileageTableDef},
    {tables::TripFuel, &tripFuelTableDef},
    {tables::TripExpense, &tripExpenseTableDef},
    {tables::TripRevenue, &tripRevenueTableDef},
    {tables::StateTax, &stateTaxTableDef},
    {tables::StateLookup, &stateLookupTableDef},
    {tables::StateTaxRate, &stateTaxRateTableDef},
    {tables::EditTaxRate, &editTaxRateTableDef},
    {tables::StateTruckRate, &stateTruckRateTableDef},
    {tables::Exception, &exceptionTableDef},
    {tables::TaxId, &taxIdTableDef},
    {tables::TaxCalculation, &taxCalculationTableDef},
    {tables::TaxIdTaxRateSet, &taxIdTaxRateSetTableDef},
    {tables::TaxIdGroup, &taxIdGroupTableDef},
    {tables::TruckCalcId, &truckCalcIdTableDef},
    {tables::TruckCalculation, &truckCalculationTableDef},
    {tables::TruckMPG, &truckMPGTableDef},
    {tables::StateCalcId, &stateCalcIdTableDef},
    {tables::StateCalculation, &stateCalculationTableDef},
    {tables::TaxHistory, &taxHistoryTableDef},
    {tables::TaxHistoryDetail, &taxHistoryDetailTableDef},
    {tables::StateCalcHistory, &stateCalcHistoryTableDef},
    {tables::StateCalcHistoryDetail, &stateCalcHistoryDetailTableDef},
    {tables::TruckHistory, &truckHistoryTableDef},
    {tables::TruckHistoryDetail, &truckHistoryDetailTableDef},
    {tables::StateTaxRateHistory, &stateTaxRateHistoryTableDef},
    {tables::RepTemp, &tripSheetWorkDef},
};

TEST(TableNames, MatchTheirDefinitions) {
    // With N stored definitions the list must hold N + 1 rows, because the work table is not among
    // the stored ones. EXPECT rather than ASSERT lets the loop run even when the count is off, so
    // a wrong pairing is still reported.
    EXPECT_EQ(std::size(kNames), storedTableDefs().size() + 1);  // and the work table
    for (const NamedTable& n : kNames) {
        const db::TableDef def = n.definition();
        // The checks below print only the two values they compare, so the trace adds the name of
        // the table being checked to a failure.
        SCOPED_TRACE(n.name.fileName);
        EXPECT_EQ(n.name.file(), def.fileName);
        EXPECT_EQ(n.name.sql(), db::sqlTableName(def.fileName));
        // The aliased form is the alias prefix followed by the file name unchanged: a file
        // zynCompany.db has to give ":zyn:zynCompany.db".
        EXPECT_EQ(n.name.aliased(), QStringLiteral(":zyn:") + def.fileName);
        // The data module's spelling names the same file.
        EXPECT_EQ(0, n.name.moduleFile().compare(def.fileName, Qt::CaseInsensitive)) << n.name.moduleFile().toStdString();
    }
}

}  // namespace
}  // namespace ledgrix::data
