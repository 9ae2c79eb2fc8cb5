// Calculation sets of the IFTA and the state weight-distance calculations, the
// findings of the data error check, and the history tables that posting fills.

#include "data/tables/definition_options.h"
#include "data/tables/table_definitions.h"

namespace ledgrix::data {

using namespace db;
using namespace detail;

namespace {

// Describes the tables of the calculations, the error check and posting as plain TableDef values:
// file name, ordered fields, indexes and, for some, a counted key. Each definition function builds
// a fresh value and touches no file; creationTable holds the functions' addresses, and
// storedTableDefs calls them. Column groups that recur come from mileColumns, taxLineColumns and
// stateLineColumns and are joined on by append, so one edit in a helper changes the calculation
// tables and their history tables together. In every definition the primary index names the
// leading fields in field order, so new columns belong behind the key columns.
void append(std::vector<FieldDef>& to, std::vector<FieldDef> more)
{
    // `more` is the function's own copy, so its elements can be moved out without harming the
    // caller. An empty `more` leaves `to` unchanged.
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Taxable and non-taxable miles, loaded and empty.
std::vector<FieldDef> mileColumns()
{
    // Feeds four tax line tables directly and the two state line tables through stateLineColumns,
    // so a column added here changes six layouts at once.
    return {
        number("TaxableMilesLoaded"),
        number("TaxableMilesEmpty"),
        number("NonTaxableMilesLoaded"),
        number("NonTaxableMilesEmpty"),
    };
}

// The columns of one tax line, from MileageTax to SortOrder.
std::vector<FieldDef> taxLineColumns()
{
    // Shared by the tax and tractor calculation lines and their two history detail tables.
    // SortOrder has to stay in the list because the idxSortOrder indexes of both calculation
    // tables name it. GroupCode has the same width, 10, as the key column in taxIdGroupTableDef,
    // so a code fits both.
    return {
        number("MileageTax"),
        number("WeightDistanceTax"),
        number("FuelSurchargeTax"),
        number("IFTAFuelTax"),
        number("FuelQuantity"),
        number("TaxPaid"),
        number("TaxRate"),
        alpha("TaxType", 1),
        alpha("GroupCode", 10),
        number("NetTaxableGallons"),
        number("TotalTaxMiles"),
        number("TaxableGallons"),
        longInt("SortOrder"),
    };
}

// A state calculation line from LadenWeight to Interest.
std::vector<FieldDef> stateLineColumns()
{
    // Built in three steps because an initializer list cannot splice in another vector: 4 columns
    // here, 4 mile columns and 7 rate and amount columns give 15.
    std::vector<FieldDef> f = {
        number("LadenWeight"),
        number("UnLadenWeight"),
        number("OdometerStart"),
        number("OdometerEnd"),
    };
    append(f, mileColumns());
    append(f, {
        number("LadenRate"),
        number("UnladenRate"),
        number("TaxDue"),
        number("OtherTax"),
        alpha("OtherTaxType", 2),
        number("Penalty"),
        number("Interest"),
    });
    return f;
}

}  // namespace

// Findings are identified by ExceptionKey alone, so the same record can be reported repeatedly, on
// one date or on several.
TableDef exceptionTableDef()
{
    TableDef t;
    t.fileName = "zynException.db";
    t.fields = {
        longInt("ExceptionKey"),
        timestamp("ExceptionDate"),
        alpha("ExceptionTable", 30),
        alpha("ExceptionError", 255),
        longInt("ExceptionRecordKey"),
        longInt("ExceptionTripKey"),
        alpha("Exceptionlevel", 1),
    };
    // Indexes refer to columns by name, and nothing in this function checks the spelling against
    // the field list, so a renamed field must be changed in both places. The three secondary
    // indexes order the same findings by date, by table and by trip.
    t.indexes = {
        primaryIndex({"ExceptionKey"}),
        secondaryIndex("idxExceptionDateTableKey", {"ExceptionDate", "ExceptionTable", "ExceptionRecordKey"},
                       CaseInsensitive),
        secondaryIndex("idxExceptionTableDateKey", {"ExceptionTable", "ExceptionDate", "ExceptionRecordKey"},
                       CaseInsensitive),
        secondaryIndex("idxExceptionTripDateTable", {"ExceptionTripKey", "ExceptionDate", "ExceptionTable"},
                       CaseInsensitive),
    };
    return t;
}

// Header row of a tax calculation set; lines, groups and rate sets refer to it by
// TaxCalculationID. The primary index would accept number 7 under two different dates, and it is
// idxTaxCalcId that refuses the second row.
TableDef taxIdTableDef()
{
    TableDef t;
    t.fileName = "taxid.db";
    t.fields = {
        longInt("TaxCalculationID"),
        date("CalculationDate"),
        longInt("TaxPeriodNumber"),
        logical("Posted"),
        longInt("TaxYear"),
        date("StartDate"),
        date("EndDate"),
        number("IFTATotalMiles"),
        number("IFTATotalGallons"),
        alpha("CalculationType", 1),
        number("FleetMPG"),
        alpha("PeriodType", 1),
    };
    // The primary index carries the calculation date; idxTaxCalcId alone keeps the identifiers unique.
    t.indexes = {
        primaryIndex({"TaxCalculationID", "CalculationDate"}),
        secondaryIndex("idxTaxCalcId", {"TaxCalculationID"}, UniqueCaseSensitive),
    };
    // Of the definitions here, just the three set headers (tax, tractor and state) name a counted
    // key. Line and history tables hold the same numbers without marking them.
    t.countedKey = "TaxCalculationID";
    return t;
}

// Lines of a tax calculation set, 3 key columns plus 4 mile and 13 tax columns, 20 in all.
// idxSortOrder starts with the set number, so the lines of one set stand together: those with
// SortOrder and SeqNo 1/1, 1/2 and 2/1 are read in that order.
TableDef taxCalculationTableDef()
{
    TableDef t;
    t.fileName = "taxcalculation.db";
    t.fields = {
        alpha("StateId", 2),
        longInt("SeqNo"),
        longInt("TaxCalculationID"),
    };
    append(t.fields, mileColumns());
    append(t.fields, taxLineColumns());
    t.indexes = {
        primaryIndex({"StateId", "SeqNo", "TaxCalculationID"}),
        secondaryIndex("idxTaxCalc", {"StateId", "SeqNo", "TaxCalculationID"}, UniqueCaseSensitive),
        secondaryIndex("idxSortOrder", {"TaxCalculationID", "SortOrder", "SeqNo"}, CaseInsensitive),
    };
    return t;
}

// All four columns form the primary key, so a row only records that a set used a rate set for a
// state and rate type, and the same combination cannot be stored twice. The secondary indexes hold
// the same columns reordered, to search by set and state or by state first.
TableDef taxIdTaxRateSetTableDef()
{
    TableDef t;
    t.fileName = "taxidtaxrateset.DB";
    t.fields = {
        longInt("TaxCalculationID"),
        longInt("TaxRateSetNo"),
        alpha("StateId", 2),
        alpha("RateType", 1),
    };
    t.indexes = {
        primaryIndex({"TaxCalculationID", "TaxRateSetNo", "StateId", "RateType"}),
        secondaryIndex("idxTaxCalcIdStateId", {"TaxCalculationID", "StateId", "TaxRateSetNo", "RateType"},
                       UniqueCaseInsensitive),
        secondaryIndex("idxStateIdCalcIdSetNo", {"StateId", "TaxCalculationID", "TaxRateSetNo", "RateType"},
                       UniqueCaseInsensitive),
    };
    return t;
}

// One row per group code within a calculation set, holding the totals and the mileage figure of
// that group.
TableDef taxIdGroupTableDef()
{
    TableDef t;
    t.fileName = "taxidgroup.db";
    t.fields = {
        longInt("TaxCalculationID"),
        alpha("GroupCode", 10),
        number("IFTATotalMiles"),
        number("IFTATotalGallons"),
        number("GroupMPG"),
    };
    t.indexes = {primaryIndex({"TaxCalculationID", "GroupCode"})};
    return t;
}

// Header row of a per-tractor calculation set. TaxCalculationID links it to a tax calculation set,
// and idxTaxCalcID finds the tractor sets from that side; being non-unique, it lets several of
// them share one tax set. CalculationState is three characters wide, while the StateId columns
// have two.
TableDef truckCalcIdTableDef()
{
    TableDef t;
    t.fileName = "truckcalcid.db";
    t.fields = {
        longInt("TruckCalculationID"),
        date("CalculationDate"),
        longInt("TaxPeriodNumber"),
        logical("Posted"),
        longInt("TaxYear"),
        date("StartDate"),
        date("EndDate"),
        alpha("CalculationType", 1),
        alpha("CalculationState", 3),
        alpha("PeriodType", 1),
        longInt("TaxCalculationID"),
    };
    t.indexes = {
        primaryIndex({"TruckCalculationID", "CalculationDate"}),
        secondaryIndex("idxIDDateState", {"TruckCalculationID", "CalculationDate"}, CaseInsensitive),
        secondaryIndex("idxTypeDate", {"PeriodType", "TaxPeriodNumber", "TaxYear"}, CaseInsensitive),
        secondaryIndex("idxTaxCalcID", {"TaxCalculationID"}, CaseInsensitive),
        secondaryIndex("idxTruckCalcID", {"TruckCalculationID"}, CaseInsensitive),
    };
    t.countedKey = "TruckCalculationID";
    return t;
}

// Same line layout as taxCalculationTableDef, but keyed by tractor first, so one state and
// sequence number can occur once per tractor in a set.
TableDef truckCalculationTableDef()
{
    TableDef t;
    t.fileName = "truckcalculation.db";
    t.fields = {
        longInt("TruckKey"),
        alpha("StateId", 2),
        longInt("SeqNo"),
        longInt("TruckCalculationID"),
    };
    append(t.fields, mileColumns());
    append(t.fields, taxLineColumns());
    // These two are added here and not in taxLineColumns because that helper also serves
    // taxCalculationTableDef, which already has a TaxCalculationID and would then name it twice.
    t.fields.push_back(longInt("TaxCalculationID"));
    t.fields.push_back(number("WDTRate"));
    t.indexes = {
        primaryIndex({"TruckKey", "StateId", "SeqNo", "TruckCalculationID"}),
        secondaryIndex("idxSortOrder", {"TruckCalculationID", "TruckKey", "SortOrder", "SeqNo"}, CaseInsensitive),
        secondaryIndex("idxTaxCalc", {"TruckKey", "StateId", "SeqNo", "TruckCalculationID"}, CaseInsensitive),
    };
    return t;
}

// Stores miles and gallons, not their quotient: 600 miles on 100 gallons gives 6, and a reader has
// to handle zero gallons before dividing. The set number is called TaxCalcID here, so code that
// looks fields up by name cannot use the spelling of the other tables.
TableDef truckMPGTableDef()
{
    TableDef t;
    t.fileName = "TruckMPG.db";
    t.fields = {
        longInt("TaxCalcID"),
        longInt("TruckKey"),
        number("Miles"),
        number("Gallons"),
    };
    t.indexes = {primaryIndex({"TaxCalcID", "TruckKey"})};
    return t;
}

// The key pairs the set number with the state, so number 5 can stand once for OH and once for KY.
TableDef stateCalcIdTableDef()
{
    TableDef t;
    t.fileName = "statecalcid.db";
    t.fields = {
        longInt("TaxCalculationID"),
        alpha("StateId", 2),
        date("CalculationDate"),
        longInt("TaxPeriodNumber"),
        longInt("TaxYear"),
        alpha("IntervalType", 1),
        logical("Posted"),
    };
    t.indexes = {
        primaryIndex({"TaxCalculationID", "StateId"}),
        secondaryIndex("idxCalculationDate", {"CalculationDate"}, CaseInsensitive),
        secondaryIndex("idxStateDate", {"StateId", "CalculationDate"}, CaseInsensitive),
    };
    t.countedKey = "TaxCalculationID";
    return t;
}

// ItemKey tells apart the lines of one set and state; the 15 columns of stateLineColumns follow
// the three key columns.
TableDef stateCalculationTableDef()
{
    TableDef t;
    t.fileName = "statecalculation.db";
    t.fields = {
        longInt("TaxCalculationID"),
        alpha("StateId", 2),
        longInt("ItemKey"),
    };
    append(t.fields, stateLineColumns());
    t.indexes = {primaryIndex({"TaxCalculationID", "StateId", "ItemKey"})};
    return t;
}

// The fields of taxIdTableDef without Posted, with PostingCode in front and a comment at the end.
// Because PostingCode leads the key, the same set can be kept under more than one posting.
TableDef taxHistoryTableDef()
{
    TableDef t;
    t.fileName = "taxHistory.db";
    t.fields = {
        longInt("PostingCode"),
        longInt("TaxCalculationID"),
        date("CalculationDate"),
        longInt("TaxPeriodNumber"),
        longInt("TaxYear"),
        date("StartDate"),
        date("EndDate"),
        number("IFTATotalMiles"),
        number("IFTATotalGallons"),
        alpha("CalculationType", 1),
        number("FleetMPG"),
        alpha("PeriodType", 1),
        memo("PostingComment", 100),
    };
    t.indexes = {primaryIndex({"PostingCode", "TaxCalculationID", "CalculationDate"})};
    return t;
}

// Lines get a DetailKey of their own, since state, sequence and set number may recur under another
// posting. idxPostingCode is not unique and gathers all lines of one posting.
TableDef taxHistoryDetailTableDef()
{
    TableDef t;
    t.fileName = "taxHistoryDetail.db";
    t.fields = {
        longInt("DetailKey"),
        longInt("PostingCode"),
        alpha("StateId", 2),
        longInt("SeqNo"),
        longInt("TaxCalculationID"),
    };
    append(t.fields, mileColumns());
    append(t.fields, taxLineColumns());
    t.indexes = {
        primaryIndex({"DetailKey"}),
        secondaryIndex("idxPostingCode", {"PostingCode"}, CaseInsensitive),
    };
    return t;
}

// Mirrors stateCalcIdTableDef without Posted; StateId is part of the key because one set number
// may cover several states.
TableDef stateCalcHistoryTableDef()
{
    TableDef t;
    t.fileName = "statecalchistory.db";
    t.fields = {
        longInt("PostingCode"),
        longInt("TaxCalculationID"),
        alpha("StateId", 2),
        date("CalculationDate"),
        longInt("TaxPeriodNumber"),
        longInt("TaxYear"),
        alpha("IntervalType", 1),
        memo("PostingComment", 100),
    };
    t.indexes = {primaryIndex({"PostingCode", "TaxCalculationID", "StateId", "CalculationDate"})};
    return t;
}

// Takes its amounts from the same helper as stateCalculationTableDef, which keeps names and types
// alike in both tables.
TableDef stateCalcHistoryDetailTableDef()
{
    TableDef t;
    t.fileName = "statecalchistorydetail.db";
    t.fields = {
        longInt("DetailKey"),
        longInt("PostingCode"),
        longInt("TaxCalculationID"),
        alpha("StateId", 2),
        longInt("ItemKey"),
    };
    append(t.fields, stateLineColumns());
    t.indexes = {
        primaryIndex({"DetailKey"}),
        secondaryIndex("idxPostingCode", {"PostingCode"}, CaseInsensitive),
    };
    return t;
}

// Mirrors truckCalcIdTableDef without Posted, including the link to the tax calculation set.
TableDef truckHistoryTableDef()
{
    TableDef t;
    t.fileName = "truckhistory.db";
    t.fields = {
        longInt("PostingCode"),
        longInt("TruckCalculationID"),
        date("CalculationDate"),
        longInt("TaxPeriodNumber"),
        longInt("TaxYear"),
        date("StartDate"),
        date("EndDate"),
        alpha("CalculationType", 1),
        alpha("CalculationState", 3),
        alpha("PeriodType", 1),
        longInt("TaxCalculationID"),
        memo("PostingComment", 100),
    };
    t.indexes = {primaryIndex({"PostingCode", "TruckCalculationID", "CalculationDate"})};
    return t;
}

// Follows truckCalculationTableDef behind its own DetailKey and PostingCode.
TableDef truckHistoryDetailTableDef()
{
    TableDef t;
    t.fileName = "truckhistorydetail.db";
    t.fields = {
        longInt("DetailKey"),
        longInt("PostingCode"),
        longInt("TruckKey"),
        alpha("StateId", 2),
        longInt("SeqNo"),
        longInt("TruckCalculationID"),
    };
    append(t.fields, mileColumns());
    append(t.fields, taxLineColumns());
    t.fields.push_back(longInt("TaxCalculationID"));  // no WDTRate in history
    t.indexes = {
        primaryIndex({"DetailKey"}),
        secondaryIndex("idxPostingCode", {"PostingCode"}, CaseInsensitive),
    };
    return t;
}

// Has no PostingCode, so a row cannot be traced to a posting. With DetailKey as the sole key,
// several rows for one state, year and quarter can coexist.
TableDef stateTaxRateHistoryTableDef()
{
    TableDef t;
    t.fileName = "StateTaxRateHistory.db";
    // The rate columns up to EffectiveDateEnd; no surcharge columns.
    t.fields = {
        longInt("DetailKey"),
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
    t.indexes = {primaryIndex({"DetailKey"})};
    return t;
}

}  // namespace ledgrix::data
