// Layouts of the report work table rpTemp.db. Each report run drops the table
// and creates it again in the layout it needs; the reports add layouts of
// their own for the same file.

#include "data/tables/definition_options.h"
#include "data/tables/table_definitions.h"

namespace ledgrix::data {

using namespace db;
using namespace detail;

TableDef repTempStatisticsDef()
{
    TableDef t;
    t.fileName = RepTempFileName;
    t.fields = {
        autoInc("primaryKey"),
        alpha("ItemName", 25),
        number("MilesLoaded"),
        number("MilesEmpty"),
        number("MilesTotal"),
        number("MPG"),
        number("FuelUnitCost"),
        number("FuelDistCost"),
        number("DeadheadPct"),
        alpha("sortMPG", 10),
        number("FuelGallons"),
        number("FuelCost"),
    };
    t.indexes = {
        primaryIndex({"primaryKey"}),
        secondaryIndex("idxMPG", {"MPG", "MilesTotal"}, CaseInsensitive),
        secondaryIndex("idxMileage", {"MilesTotal", "MPG"}, CaseInsensitive),
        secondaryIndex("idxItemName", {"ItemName"}, CaseInsensitive),
    };
    return t;
}

TableDef repMileDef()
{
    TableDef t;
    t.fileName = RepTempFileName;
    t.fields = {
        longInt("TripKey"),
        alpha("StateId", 2),
        alpha("TruckId", 20),
        date("ItemDate"),
        number("tml"),
        number("tme"),
        number("ntml"),
        number("ntme"),
        number("FuelQuantity"),
        number("FuelCost"),
        number("FuelTaxPatP"),
        alpha("StateName", 20),
        number("OdometerReading"),
        alpha("TripId", 10),
    };
    // One row per trip, jurisdiction, tractor and day: the filler must not
    // write two rows with the same four values. The date field of an index
    // compares the same with or without case, so a whole index is marked
    // case-insensitive where its text fields are.
    t.indexes = {
        primaryIndex({"TripKey", "StateId", "TruckId", "ItemDate"}),
        secondaryIndex("TruckIdIdx", {"TruckId", "StateId", "ItemDate"}, CaseInsensitive),
        secondaryIndex("TripKeyIdx", {"TripKey", "TruckId", "StateId", "ItemDate"}, CaseInsensitive),
        secondaryIndex("idxTruckTrip", {"TruckId", "TripID"}, CaseInsensitive),
        secondaryIndex("idxTruckDate", {"TruckId", "ItemDate"}, CaseInsensitive),
    };
    return t;
}

TableDef tripSheetWorkDef()
{
    TableDef t;
    t.fileName = RepTempFileName;
    t.fields = {
        autoInc("primaryKey"),
        longInt("tripKey"),
        alpha("RecordType", 1),  // "M" mileage, "F" fuel, "R" revenue, "E" expense
        longInt("SortField"),
        timestamp("ItemDate"),
        alpha("StateId", 2),
        number("Odometer"),
        number("TML"),
        number("TME"),
        number("NTML"),
        number("NTME"),
        number("Rate"),
        number("Quantity"),
        number("Amount"),
        number("Hours"),
        alpha("ItemCode", 5),
        alpha("InvoiceNumber", 15),
        alpha("ItemDesc", 100),
        logical("TripIsSplit"),
        longInt("TruckKey"),
    };
    t.indexes = {
        primaryIndex({"primaryKey", "tripKey"}),
        secondaryIndex("reportKey", {"TripKey", "SortField"}, CaseInsensitive),
        secondaryIndex("tripKeyIdx", {"TripKey"}, CaseInsensitive),
    };
    return t;
}

TableDef tripSummaryWorkDef()
{
    TableDef t;
    t.fileName = RepTempFileName;
    t.fields = {
        autoInc("primaryKey"),
        longInt("tripKey"),
        timestamp("StartDate"),
        timestamp("EndDate"),
        alpha("TripId", 20),
        alpha("TruckId", 20),
        number("TML"),
        number("TME"),
        number("NTML"),
        number("NTME"),
        number("FuelCost"),
        number("FuelGallons"),
        logical("TripIsSplit"),
        longInt("TruckKey"),
    };
    t.indexes = {
        primaryIndex({"primaryKey", "tripKey"}),
        secondaryIndex("tripKeyIdx", {"TripKey"}, CaseInsensitive),
    };
    return t;
}

}  // namespace ledgrix::data
