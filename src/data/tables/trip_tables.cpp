// Trips: the header and its six kinds of detail rows, each detail row carrying
// the trip's TripKey.

#include "data/tables/definition_options.h"
#include "data/tables/table_definitions.h"

namespace ledgrix::data {

using namespace db;
using namespace detail;

namespace {

// What a trip's rows name, in the clerk's words: the trip itself (on a line,
// "this fuel line"; on the trip's own lists, "this trip") and a line's trip
// code.
Reference namesTrip(const char* onWhat) {
    // The calling table must have a TripKey column, since the reference names it as text and
    // nothing checks that at compile time. Only onWhat differs between callers: "trip" for the
    // driver and trailer lists, "fuel line" and the like for detail lines.
    return {{"TripKey"}, "zynTrip.db", {"TripKey"}, "Trip %1", QString::fromLatin1(onWhat),
            "The dialog now shows what is stored."};
}

// Shared by fuel, expense and revenue, which all store ItemCode as 5 characters of text. Mileage
// lines have no trip code and do not use it.
Reference namesTripCode() {
    return {{"ItemCode"}, "zynItemCode.db", {"ItemCode"}, "Trip code %1", "line",
            "Choose another trip code, then save the line again."};
}

}  // namespace

TableDef tripTableDef()
{
    TableDef t;
    t.fileName = "zynTrip.db";
    // TruckNo holds the tractor's TruckKey, not the TruckID people read, and the differing names
    // make the two easy to confuse. TripID is the trip's readable number; it has no index, so the
    // layout does not keep it unique. Other tables refer to TripKey.
    t.fields = {
        longInt("TripKey"),
        alpha("TripID", 10),
        date("StartDate"),
        number("StartOdometer"),
        date("EndDate"),
        number("EndOdometer"),
        longInt("TruckNo"),
        alpha("ItemCommodity", 30),
        alpha("ItemGroup", 10),
        memo("Comment", 60),
        logical("TaxCalculatedFlag"),
        date("DateTaxCalculated"),
    };
    // TruckNoStartEndDateIdx serves searches for one tractor's trips in date order, while
    // idxDateDescending begins with the date and so runs across all tractors. TripKey alone is the
    // primary key, so no countedKey is set.
    t.indexes = {
        primaryIndex({"TripKey"}),
        secondaryIndex("TruckNoIdx", {"TruckNo"}, CaseInsensitive),
        secondaryIndex("StartDateIdx", {"StartDate"}, CaseInsensitive),
        secondaryIndex("StartOdometerIdx", {"StartOdometer"}, CaseInsensitive),
        secondaryIndex("TruckNoStartEndDateIdx", {"TruckNo", "StartDate", "EndDate"}, CaseInsensitive),
        secondaryIndex("TripKeyStartDateidx", {"TripKey", "StartDate"}, CaseInsensitive),
        // Latest start date first.
        secondaryIndex("idxDateDescending", {"StartDate", "TripKey", "TruckNo"}, DescendingCaseInsensitive),
    };
    // The trip names its tractor by number; the clerk knows it by the ID the
    // Tractor list showed.
    t.references = {{{"TruckNo"}, "zynTruck.db", {"TruckKey"}, "The tractor chosen", "trip",
                     "Choose another tractor, then press Save again.", {}, "Tractor %1"}};
    // In the reference above, the empty list holds the place of the label columns that the
    // weight-distance rates fill with TruckID. Without it, "Tractor %1" would land in the wrong
    // member.
    return t;
}

TableDef tripDriverTableDef()
{
    TableDef t;
    t.fileName = "zynTripDriver.db";
    t.fields = {
        longInt("TripDriverNo"),
        longInt("TripKey"),
        longInt("DriverKey"),
        number("OdometerStart"),
        date("DateStart"),
        number("OdometerEnd"),
        date("DateEnd"),
    };
    // A row has its own number as key, and the trip and driver pair is not unique. One driver can
    // therefore appear twice on a trip, say from odometer 1000 to 1200 and again from 1500 to
    // 1700. DriverKeyIdx is needed to find a driver's trips, because DriverKey comes second in the
    // paired index.
    t.indexes = {
        primaryIndex({"TripDriverNo"}),
        secondaryIndex("TripKeyDriverKeyIdx", {"TripKey", "DriverKey"}, CaseInsensitive),
        secondaryIndex("TripKeyIdx", {"TripKey"}, CaseInsensitive),
        secondaryIndex("DriverKeyIdx", {"DriverKey"}, CaseInsensitive),
    };
    t.references = {namesTrip("trip"),
                    {{"DriverKey"}, "ZYNDRIVER.DB", {"DriverKey"}, "A driver chosen", "trip",
                     "The trip's lists no longer show what was deleted: press Save again to save the trip without it."}};
    return t;
}

TableDef tripTrailerTableDef()
{
    TableDef t;
    t.fileName = "zynTripTrailer.db";
    t.fields = {
        longInt("TripTrailerNo"),
        longInt("TripKey"),
        longInt("TrailerKey"),
    };
    // The row only links a trip to a trailer, with no dates or odometer readings. As with drivers,
    // the pair is indexed but not unique, so the index does not refuse the same trailer listed
    // twice on one trip.
    t.indexes = {
        primaryIndex({"TripTrailerNo"}),
        secondaryIndex("TripKeyTrailerKeyIdx", {"TripKey", "TrailerKey"}, CaseInsensitive),
        secondaryIndex("TripKeyIdx", {"TripKey"}, CaseInsensitive),
        secondaryIndex("TrailerKeyIdx", {"TrailerKey"}, CaseInsensitive),
    };
    t.references = {namesTrip("trip"),
                    {{"TrailerKey"}, "zynTrailer.db", {"TrailerKey"}, "A trailer chosen", "trip",
                     "The trip's lists no longer show what was deleted: press Save again to save the trip without it."}};
    return t;
}

TableDef tripMileageTableDef()
{
    TableDef t;
    t.fileName = "zynTripMileage.db";
    t.fields = {
        longInt("MileKey"),
        longInt("TripKey"),
        alpha("RouteKey", 20),
        date("ItemDate"),
        alpha("StateID", 2),
        number("OdometerReading"),
    };
    // The mile columns become columns 7 to 10, between OdometerReading and the toll flags. The
    // route segments use the same four, so the names and types agree when a segment's miles are
    // carried to a trip line.
    append(t.fields, mileColumns());
    append(t.fields, {
        logical("TaxableMilesToll"),
        logical("NonTaxableMilesToll"),
        alpha("MileageScheme", 1),
        memo("Comment", 60),
        logical("TruckCalc"),
        logical("TaxCalc"),
    });
    t.indexes = {
        primaryIndex({"MileKey", "TripKey"}),
        secondaryIndex("idxTripKey", {"TripKey"}, CaseInsensitive),
        secondaryIndex("idxTripState", {"TripKey", "StateID"}, CaseInsensitive),
        secondaryIndex("idxItemDateTripKey", {"ItemDate", "TripKey"}, CaseInsensitive),
        secondaryIndex("idxStateDate", {"StateID", "ItemDate"}, CaseInsensitive),
    };
    // The primary index would accept MileKey 5 in trip 1 and again in trip 2, so countedKey marks
    // MileKey as the line's own number. idxTripKey is separate because TripKey comes second in the
    // primary index.
    t.countedKey = "MileKey";
    // The trip is the one reference declared. RouteKey and StateID are stored as plain values,
    // with no such entry for the route or the state.
    t.references = {namesTrip("mileage line")};
    return t;
}

TableDef tripFuelTableDef()
{
    TableDef t;
    t.fileName = "zynTripFuel.db";
    // The stop is kept as text in City, StateID and TruckStop, not as a TSCityKey, so a later
    // change to the truck stop list leaves old fuel lines as they were. Both text columns are 30
    // wide in the two tables and should stay equal.
    t.fields = {
        longInt("FuelEntryKey"),
        longInt("TripKey"),
        alpha("StateID", 2),
        date("LogDate"),
        number("FuelQuantity"),
        money("AmountPaid"),
        alpha("InvoiceNumber", 15),
        alpha("TruckStop", 30),
        alpha("City", 30),
        memo("Comment", 40),
        number("PricePerUnit"),
        money("TaxPaid"),
        longInt("DriverKey"),
        alpha("ItemCode", 5),
        logical("TruckCalc"),
        logical("TaxCalc"),
    };
    // One index bears the same name as its column, ItemCode, so a use of that name must make clear
    // which of the two is meant.
    t.indexes = {
        primaryIndex({"FuelEntryKey", "TripKey"}),
        secondaryIndex("ItemCode", {"ItemCode"}, CaseInsensitive),
        secondaryIndex("idxTripKey", {"TripKey"}, CaseInsensitive),
        secondaryIndex("idxTripState", {"TripKey", "StateId"}, CaseInsensitive),
    };
    t.countedKey = "FuelEntryKey";
    t.references = {namesTrip("fuel line"), namesTripCode()};
    return t;
}

TableDef tripExpenseTableDef()
{
    TableDef t;
    t.fileName = "zynTripExpense.db";
    t.fields = {
        longInt("ItemEntryKey"),
        longInt("TripKey"),
        alpha("ItemCode", 5),
        alpha("ItemDesc", 100),
        memo("Comment", 60),
        money("ItemAmount"),
        longInt("DriverKey"),
        alpha("InvoiceNumber", 15),
        date("ItemDate"),
        number("Quantity"),
        number("Rate"),
    };
    // ItemCode is part of the primary key here, so giving a line another trip code changes its
    // key, not just a value. TripKey comes second, and no index leads with it.
    t.indexes = {primaryIndex({"ItemEntryKey", "TripKey", "ItemCode"})};
    t.countedKey = "ItemEntryKey";
    t.references = {namesTrip("expense line"), namesTripCode()};
    return t;
}

TableDef tripRevenueTableDef()
{
    TableDef t;
    t.fileName = "zynTripRevenue.db";
    t.fields = {
        longInt("RevenueKey"),
        longInt("TripKey"),
        date("ItemDate"),
        memo("Comment", 60),
        number("Hours"),
        money("RevenueAmount"),
        number("Quantity"),
        number("Rate"),
        alpha("ItemCode", 5),
        longInt("DriverKey"),
        alpha("ItemDesc", 100),
        alpha("InvoiceNumber", 15),
    };
    // ItemCode is left out of this key, unlike the expense table's, so a revenue line keeps its
    // key when its trip code changes. The two layouts share many columns but order them
    // differently and name the amount differently, so neither can stand in for the other by
    // position.
    t.indexes = {primaryIndex({"RevenueKey", "TripKey"})};
    t.countedKey = "RevenueKey";
    t.references = {namesTrip("revenue line"), namesTripCode()};
    return t;
}

}  // namespace ledgrix::data
