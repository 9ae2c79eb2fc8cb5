// Jurisdictions and tax rates: the tax agency of each jurisdiction, the fixed
// jurisdiction list, the dated fuel-tax rates, the pending rate set and the
// weight-distance rates per tractor.

#include "data/tables/definition_options.h"
#include "data/tables/table_definitions.h"

namespace ledgrix::data {

using namespace db;
using namespace detail;

namespace {

// In list order: alphabetical by code, then Mexico last. The seeding follows
// this order; the table itself keeps its rows by StateId.
constexpr std::array<Jurisdiction, JurisdictionCount> kJurisdictions{{
    {"AB", "Alberta"},        {"AK", "Alaska"},
    {"AL", "Alabama"},        {"AR", "Arkansas"},
    {"AZ", "Arizona"},        {"BC", "British Columbia"},
    {"CA", "California"},     {"CO", "Colorado"},
    {"CT", "Connecticut"},    {"DC", "D.C."},
    {"DE", "Delaware"},       {"FL", "Florida"},
    {"GA", "Georgia"},        {"IA", "Iowa"},
    {"ID", "Idaho"},          {"IL", "Illinois"},
    {"IN", "Indiana"},        {"KS", "Kansas"},
    {"KY", "Kentucky"},       {"LA", "Louisiana"},
    {"MA", "Massachusetts"},  {"MB", "Manitoba"},
    {"MD", "Maryland"},       {"ME", "Maine"},
    {"MI", "Michigan"},       {"MN", "Minnesota"},
    {"MO", "Missouri"},       {"MS", "Mississippi"},
    {"MT", "Montana"},        {"NB", "New Brunswick"},
    {"NC", "North Carolina"}, {"ND", "North Dakota"},
    {"NE", "Nebraska"},       {"NF", "New Foundland"},
    {"NH", "New Hampshire"},  {"NJ", "New Jersey"},
    {"NM", "New Mexico"},     {"NS", "Nova Scotia"},
    {"NV", "Nevada"},         {"NY", "New York"},
    {"OH", "Ohio"},           {"OK", "Oklahoma"},
    {"ON", "Ontario"},        {"OR", "Oregon"},
    {"PA", "Pennsylvania"},   {"PE", "Prince Edward Island"},
    {"PQ", "Quebec"},         {"RI", "Rhode Island"},
    {"SC", "South Carolina"}, {"SD", "South Dakota"},
    {"SK", "Saskatchewan"},   {"TN", "Tennessee"},
    {"TX", "Texas"},          {"UT", "Utah"},
    {"VA", "Virginia"},       {"VT", "Vermont"},
    {"WA", "Washington"},     {"WI", "Wisconsin"},
    {"WV", "West Virginia"},  {"WY", "Wyoming"},
    {"YT", "Yukon"},          {"MX", "Mexico"},
}};

}  // namespace

// Returns 17 columns in a new vector, which callers extend with columns of their own. A column
// added here shifts those later ones in all the tables built on it, and a renamed one must also be
// renamed in their index lists, which repeat names such as TaxRateSetNo and IFTASortOrder as plain
// text.
std::vector<FieldDef> detail::rateFields()
{
    return {
        alpha("StateId", 2),
        longInt("TaxYear"),
        longInt("TaxQuarter"),
        date("EffectiveDate"),
        number("TaxRate"),
        number("DefaultRate"),
        number("RefundRate"),
        number("AssessmentRate"),
        alpha("WeightDistanceTax", 1),
        number("UnloadedHighwayRate"),
        number("LoadedHighwayRate"),
        number("UnloadedOtherRate"),
        number("LoadedOtherRate"),
        number("WeightDistanceTaxRate"),
        longInt("TaxRateSetNo"),
        longInt("IFTASortOrder"),
        date("EffectiveDateEnd"),
    };
}

// Hands out the constant list itself and not a copy; it has static storage, so the reference stays
// valid for the whole run. The array's size is fixed by JurisdictionCount: one entry too many
// fails to compile, but one too few leaves a last element with null code and name, so the count
// and the list must change together.
const std::array<Jurisdiction, JurisdictionCount>& jurisdictions()
{
    return kJurisdictions;
}

TableDef stateTaxTableDef()
{
    TableDef t;
    t.fileName = "zynState.db";
    // StateId is the jurisdiction the row describes, while State belongs to the agency's postal
    // address, between City and Zip. TaxRateSetNo, IFTASortOrder and the two fuel surcharge
    // columns appear again in the rate table under the same names and types, so a change to one of
    // them concerns both layouts. StateName holds 20 characters, as it does in States.db.
    t.fields = {
        alpha("StateId", 2),
        alpha("TaxAgency", 100),
        alpha("Address1", 60),
        alpha("Address2", 60),
        alpha("City", 40),
        alpha("State", 2),
        alpha("Zip", 10),
        alpha("Contact", 50),
        alpha("Email", 60),
        alpha("Phone", 12),
        alpha("Fax", 12),
        date("DateUpdate"),
        alpha("Country", 6),
        alpha("ReportCode", 2),
        alpha("UnitOfMeasure", 1),
        alpha("FuelType", 1),
        alpha("Frequency", 1),
        longInt("DueBy"),
        alpha("TaxMethod", 1),
        alpha("PayAtPump", 1),
        alpha("TaxBasis", 1),
        alpha("ReportType", 1),
        alpha("StateName", 20),
        alpha("IFTAFuelDescription", 100),
        longInt("IFTASortOrder"),
        alpha("WDTFlag", 1),
        number("WDTDefaultRate"),
        longInt("TaxRateSetNo"),
        alpha("FuelSurchargeTaxFlag", 1),
        number("FuelSurchargeRate"),
        alpha("MileageTaxType", 1),
        alpha("TaxWhichMiles", 1),
        alpha("TaxWhichMilesFuel", 1),
        alpha("StateIdNumber", 20),
        alpha("StateAccountNumber", 20),
        alpha("IFTAEntity", 1),
    };
    // StateId is indexed twice: the primary index keeps one row per jurisdiction, and idxStateId
    // gives the same column a named index that ignores case. The sort order and rate set indexes
    // are not unique, so several jurisdictions may share a value in either.
    t.indexes = {
        primaryIndex({"StateId"}),
        secondaryIndex("idxIFTASortOrder", {"IFTASortOrder"}, CaseInsensitive),
        secondaryIndex("idxTaxRateSetNo", {"TaxRateSetNo"}, CaseInsensitive),
        secondaryIndex("idxStateId", {"StateId"}, CaseInsensitive),
    };
    return t;
}

TableDef stateLookupTableDef()
{
    TableDef t;
    t.fileName = "States.db";
    // StateName has no room to spare: "Prince Edward Island" is exactly 20 characters. A longer
    // name in the jurisdiction list would need a wider column here, and in zynState.db too if it
    // is to be stored there.
    t.fields = {
        alpha("StateId", 2),
        alpha("StateName", 20),
        alpha("Country", 20),
    };
    t.indexes = {
        primaryIndex({"StateId"}),
        secondaryIndex("idxStateName", {"StateName"}, CaseInsensitive),
    };
    // Country stays blank in every seeded row.
    t.seedRows.reserve(kJurisdictions.size());
    // Values fill the columns from the left, so the code goes to StateId and the name to
    // StateName; the first row is {"AB", "Alberta"} and the sixty-second {"MX", "Mexico"}. StateId
    // is the primary key, so a code may appear only once in the list.
    for (const Jurisdiction& j : kJurisdictions)
        t.seedRows.push_back({j.code, j.name});
    return t;
}

TableDef stateTaxRateTableDef()
{
    TableDef t;
    t.fileName = "StateTaxRate.db";
    t.fields = rateFields();
    // The surcharge columns follow the shared 17 as columns 18 and 19. In the pending set
    // Temporary comes before them and they are 19 and 20, so rows moved between the two tables
    // have to be matched by column name, not by position.
    t.fields.push_back(alpha("FuelSurchargeTaxFlag", 1));
    t.fields.push_back(number("FuelSurchargeRate"));
    // EffectiveDate is part of the key, so a jurisdiction can have two rates in one quarter, say
    // from January 1 and from February 15, but not two from the same day. idxTaxRateSetNo lists a
    // rate set in IFTASortOrder; both its columns are integers, so letter case plays no part in
    // it.
    t.indexes = {
        primaryIndex({"StateId", "TaxYear", "TaxQuarter", "EffectiveDate"}),
        secondaryIndex("idxTaxRateSetNo", {"TaxRateSetNo", "IFTASortOrder"}, CaseSensitive),
        secondaryIndex("idxStateId", {"StateId"}, CaseInsensitive),
        // Latest effective date first.
        secondaryIndex("idxDateDescending", {"EffectiveDate", "EffectiveDateEnd", "StateId"},
                       DescendingCaseSensitive),
        secondaryIndex("idxStateDate", {"StateId", "EffectiveDate"}, CaseInsensitive),
    };
    return t;
}

TableDef editTaxRateTableDef()
{
    TableDef t;
    t.fileName = "EditTaxRate.db";
    t.fields = rateFields();
    // Temporary exists only in the pending set, not in the rate table. The year, quarter and dates
    // are ordinary columns here and no part of the key, so a second pending rate for a state
    // collides with the first even when its dates differ.
    t.fields.push_back(logical("Temporary"));
    t.fields.push_back(alpha("FuelSurchargeTaxFlag", 1));
    t.fields.push_back(number("FuelSurchargeRate"));
    // One pending row per jurisdiction.
    t.indexes = {
        primaryIndex({"StateId"}),
        secondaryIndex("idxSortOrder", {"IFTASortOrder", "StateID"}, CaseInsensitive),
    };
    return t;
}

TableDef stateTruckRateTableDef()
{
    TableDef t;
    t.fileName = "StateTruckRate.db";
    t.fields = {
        alpha("StateId", 2),
        longInt("TruckKey"),
        longInt("TaxYear"),
        longInt("TaxQuarter"),
        date("EffectiveDate"),
        number("TaxRateLaden"),
        longInt("WeightLaden"),
        longInt("TaxRateSetNo"),
        date("EffectiveDateEnd"),
        number("TaxRateUnladen"),
        longInt("WeightUnladen"),
        alpha("TruckID", 20),
    };
    // The key adds TruckKey to the four columns that identify a fuel-tax rate, so two tractors can
    // have different rates in one state from the same day. idxTaxRateSetNo leads with the set
    // number, which lets a whole set be read state by state.
    t.indexes = {
        primaryIndex({"StateId", "TruckKey", "TaxYear", "TaxQuarter", "EffectiveDate"}),
        secondaryIndex("idxTaxRateSetNo", {"TaxRateSetNo", "StateId"}, CaseInsensitive),
        secondaryIndex("idxStateId", {"StateId"}, CaseInsensitive),
    };
    // A rate depends on two other rows. The tractor is matched by TruckKey, while TruckID, a
    // 20-character column in both tables, is listed for the wording, since the clerk does not know
    // the key number. The state is matched against zynState.db, not the fixed list in States.db,
    // so a code that appears only in the fixed list does not satisfy it.
    t.references = {{{"TruckKey"}, "zynTruck.db", {"TruckKey"}, "Tractor %1", "rate",
                     "Choose another tractor, then add the rate again.", {"TruckID"}},
                    {{"StateId"}, "zynState.db", {"StateId"}, "State %1", "rate",
                     "Choose another state, then add the rate again."}};
    return t;
}

}  // namespace ledgrix::data
