// Master data: company and preferences, drivers, tractors, trailers, trip
// codes, routes and their segments, truck stops, reminders and the key table.

#include "data/tables/definition_options.h"
#include "data/tables/table_definitions.h"

namespace ledgrix::data {

using namespace db;
using namespace detail;

// Each function here builds its TableDef in a local and returns it by value, so a caller may
// change its copy without touching another's. Nothing is opened or written. Index lists and
// references pick columns by name, while seed rows fill them by position, so moving a field
// matters most where rows are seeded. Tables point at one another through key columns alone, such
// as a segment's RouteKey at a route's, so the type and size of a key have to change on both sides
// together.
TableDef companyTableDef()
{
    TableDef t;
    t.fileName = "zynCompany.db";
    // TaxCalculationDate is a single character of text, not a date like DateUpdate. Phone and Fax
    // hold 12 characters, just enough for 555-123-4567, and Zip holds 10, just enough for
    // 12345-6789.
    t.fields = {
        longInt("CompanyKey"),
        alpha("Name", 100),
        alpha("Address1", 60),
        alpha("Address2", 60),
        alpha("City", 40),
        alpha("State", 2),
        alpha("Zip", 10),
        alpha("Phone", 12),
        alpha("Fax", 12),
        alpha("Email", 100),
        alpha("Country", 6),
        date("DateUpdate"),
        alpha("FedIdNo", 20),
        alpha("IFTANumber", 20),
        alpha("OwnerName", 60),
        alpha("ICCNumber", 20),
        alpha("TaxCalculationDate", 1),
        alpha("GroupCodeFrom", 1),
        logical("SkipOdometerOnTrip"),
        alpha("DefaultMileageEntryType", 1),
        logical("CreateTripNoAutomatically"),
        alpha("BaseState", 2),
        alpha("PrintMode", 1),
        logical("ReportFullStateName"),
        logical("ReportFuelType"),
        alpha("TemporaryPath", 255),
        logical("DataEntryAutoInsert"),
        logical("ckFuelAgainstMileage"),
        memo("ExtendedPreferences", 240),
        alpha("DefaultDataPath", 100),
    };
    t.indexes = {primaryIndex({"CompanyKey", "Name"})};
    // The primary index joins CompanyKey and Name, so by itself it would accept key 1 under two
    // different names. countedKey singles out CompanyKey as the key column of the pair.
    t.countedKey = "CompanyKey";
    return t;
}

TableDef driverTableDef()
{
    TableDef t;
    t.fileName = "ZYNDRIVER.DB";
    t.fields = {
        longInt("DriverKey"),
        alpha("FirstName", 20),
        alpha("LastName", 20),
        alpha("MiddleName", 20),
        alpha("LicenseNumber", 15),
        date("LicenseExpireDate"),
        alpha("CDLNumber", 15),
        date("CDLExpireDate"),
        alpha("Address1", 30),
        alpha("Address2", 30),
        alpha("City", 30),
        alpha("State", 2),
        alpha("Zip", 10),
        alpha("Phone", 12),
        alpha("Email", 60),
        alpha("NotifyName1", 40),
        alpha("NotifyPhone1", 12),
        alpha("NotifyName2", 40),
        alpha("NotifyPhone2", 12),
        date("AvailableFromDate"),
        date("AvailableToDate"),
        alpha("GroupCode", 10),
        alpha("ActiveFlag", 1),
    };
    // DriverKey alone identifies a driver, and the trip's driver rows refer to it. LastNameIdx is
    // not unique, so two drivers may share a full name, and it ignores case, so "smith" and
    // "Smith" sort together.
    t.indexes = {
        primaryIndex({"DriverKey"}),
        secondaryIndex("LastNameIdx", {"LastName", "FirstName"}, CaseInsensitive),
    };
    return t;
}

TableDef truckTableDef()
{
    TableDef t;
    t.fileName = "zynTruck.db";
    t.fields = {
        longInt("TruckKey"),
        alpha("TruckID", 20),
        alpha("FuelType", 1),
        date("DateAcquired"),
        alpha("AcquisitionType", 1),
        alpha("Make", 20),
        alpha("Model", 20),
        memo("Comments", 10),
        date("DateUpdate"),
        alpha("License", 20),
        alpha("LicenseState", 2),
        date("LicenseExpire"),
        alpha("OthLicense", 20),
        date("OthLicenseExpire"),
        alpha("GroupCode", 10),
        alpha("Vin", 20),
        number("LastOdometerReading"),
        number("TaxWeight"),
        alpha("ActiveFlag", 1),
    };
    // Trips and weight-distance rates refer to TruckKey by itself, while the primary index pairs
    // it with the ID. TruckIDIdx orders tractors by the ID a person reads; it is not unique, so
    // the index does not refuse a second tractor with an ID already in use.
    t.indexes = {
        primaryIndex({"TruckKey", "TruckId"}),
        secondaryIndex("TruckIDIdx", {"TruckId"}, CaseInsensitive),
        secondaryIndex("idxTruckKey", {"TruckKey"}, CaseInsensitive),
    };
    t.countedKey = "TruckKey";
    return t;
}

TableDef trailerTableDef()
{
    TableDef t;
    t.fileName = "zynTrailer.db";
    t.fields = {
        longInt("TrailerKey"),
        alpha("TrailerId", 20),
        alpha("Make", 20),
        alpha("Model", 20),
        date("DateAcquired"),
        alpha("AcquisitionType", 1),
        alpha("Type", 10),
        alpha("FuelType", 1),
        memo("Comments", 60),
        alpha("GroupCode", 10),
        alpha("Vin", 20),
        alpha("ActiveFlag", 1),
        date("AvailableFromDate"),
        date("AvailableToDate"),
    };
    // TrailerKey stands alone in the primary index, so a repeated key is refused there and no
    // countedKey is set, unlike the tractor table with its paired key.
    t.indexes = {
        primaryIndex({"TrailerKey"}),
        secondaryIndex("TrailerIDIdx", {"TrailerId"}, CaseInsensitive),
    };
    return t;
}

TableDef itemCodeTableDef()
{
    TableDef t;
    t.fileName = "zynItemCode.db";
    t.fields = {
        alpha("ItemCode", 5),
        alpha("ItemCodeDesc", 60),
        alpha("ItemCodeCategory", 1),
        logical("ItemTaxable"),
        logical("TractorFuel"),
    };
    // ItemCode is the text key that fuel, expense and revenue lines store, 5 characters wide in
    // all four tables. The second index is unique without regard to case, so "tf" in category F
    // collides with the seeded "TF". Seed values follow the field order: for "RF" the two closing
    // false values land in ItemTaxable and TractorFuel.
    t.indexes = {
        primaryIndex({"ItemCode"}),
        secondaryIndex("ItemCodeIdx", {"ItemCode", "ItemCodeCategory"}, UniqueCaseInsensitive),
    };
    // The two fuel codes every data set starts with, appended in this order.
    t.seedRows = {
        {"TF", "Tractor Fuel", "F", true, true},
        {"RF", "Reefer Fuel", "F", false, false},
    };
    return t;
}

TableDef routeTableDef()
{
    TableDef t;
    t.fileName = "zynRoute.db";
    t.fields = {
        alpha("RouteKey", 20),
        alpha("StateID", 2),
        alpha("Description", 60),
        memo("Comments", 60),
    };
    t.indexes = {primaryIndex({"RouteKey"})};
    return t;
}

TableDef routeSegTableDef()
{
    TableDef t;
    t.fileName = "zynRouteSeg.db";
    t.fields = {
        alpha("RouteKey", 20),
        longInt("RouteSegment"),
    };
    // The order of these calls is the column order: the four mile columns become columns 3 to 6,
    // and SegmentDesc and StateID follow as 7 and 8.
    append(t.fields, mileColumns());
    t.fields.push_back(alpha("SegmentDesc", 60));
    t.fields.push_back(alpha("StateID", 2));
    // Segments are numbered within their route, so segment 1 may exist under many routes but once
    // under each.
    t.indexes = {primaryIndex({"RouteKey", "RouteSegment"})};
    // A deleted route leaves its segments; a segment is never written for one.
    t.references = {{{"RouteKey"}, "zynRoute.db", {"RouteKey"}, "Route %1", "segment",
                     "A deleted route's segments cannot be changed or added to: cancel this segment."}};
    return t;
}

TableDef tsCityTableDef()
{
    TableDef t;
    t.fileName = "tscity.db";
    t.fields = {
        longInt("TSCityKey"),
        alpha("City", 30),
        alpha("TruckStop", 30),
        alpha("State", 2),
    };
    // No index here but the primary is unique, so the same stop can be entered twice under two
    // keys. TruckStop needs its own index because it comes last in tsCSTSIdx, which cannot be
    // searched by stop without a city and state.
    t.indexes = {
        primaryIndex({"TSCityKey"}),
        secondaryIndex("tsCSTSIdx", {"City", "State", "TruckStop"}, CaseInsensitive),
        secondaryIndex("tsCityStateIdx", {"City", "State"}, CaseInsensitive),
        secondaryIndex("tsCityIdx", {"City"}, CaseInsensitive),
        secondaryIndex("tsTruckstopIdx", {"TruckStop"}, CaseInsensitive),
    };
    return t;
}

TableDef ticklerTableDef()
{
    TableDef t;
    t.fileName = "zynTickler.db";
    // The action has one combined timestamp, but the alarm is split into a date and a time.
    // AlarmDateIdx therefore needs both columns to put 08:00 before 09:00 on the same day. The
    // db:: prefix on time keeps it apart from the C library function of that name.
    t.fields = {
        longInt("TicklerKey"),
        timestamp("ActionDateTime"),
        date("AlarmDate"),
        db::time("AlarmTime"),
        memo("ActionMessage", 240),
        logical("ActionActive"),
        alpha("ActionHint", 30),
    };
    t.indexes = {
        primaryIndex({"TicklerKey"}),
        secondaryIndex("ActionDateTimeIdx", {"ActionDateTime"}, CaseInsensitive),
        secondaryIndex("AlarmDateIdx", {"AlarmDate", "AlarmTime"}, CaseInsensitive),
    };
    return t;
}

TableDef keyTableDef()
{
    TableDef t;
    t.fileName = "Key.DB";
    t.fields = {
        alpha("TableName", 200),
        longInt("NextKeyVal"),
    };
    // TableName is the whole primary index, so there is at most one NextKeyVal row for a given
    // name.
    t.indexes = {primaryIndex({"TableName"})};
    return t;
}

}  // namespace ledgrix::data
