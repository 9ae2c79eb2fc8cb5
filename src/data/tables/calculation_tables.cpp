// Calculation sets of the IFTA and the state weight-distance calculations, the
// findings of the data error check, and the history tables that posting fills.

#include "data/tables/definition_options.h"
#include "data/tables/table_definitions.h"

namespace ledgrix::data {

using namespace db;
using namespace detail;

namespace {

// The columns of one tax line, from MileageTax to SortOrder.
std::vector<FieldDef> taxLineColumns()
{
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

// When and for which period a set was calculated, and whether it is posted.
std::vector<FieldDef> calculationPeriodFields()
{
    return {date("CalculationDate"), longInt("TaxPeriodNumber"), logical("Posted"),
            longInt("TaxYear"), date("StartDate"), date("EndDate")};
}

// The header of an IFTA calculation set.
std::vector<FieldDef> taxIdFields()
{
    std::vector<FieldDef> f = {longInt("TaxCalculationID")};
    append(f, calculationPeriodFields());
    append(f, {
        number("IFTATotalMiles"),
        number("IFTATotalGallons"),
        alpha("CalculationType", 1),
        number("FleetMPG"),
        alpha("PeriodType", 1),
    });
    return f;
}

// The header of a per-tractor calculation set.
std::vector<FieldDef> truckCalcIdFields()
{
    std::vector<FieldDef> f = {longInt("TruckCalculationID")};
    append(f, calculationPeriodFields());
    append(f, {alpha("CalculationType", 1), alpha("CalculationState", 3), alpha("PeriodType", 1)});
    f.push_back(longInt("TaxCalculationID"));
    return f;
}

// The header of a state weight-distance calculation set.
std::vector<FieldDef> stateCalcIdFields()
{
    return {
        longInt("TaxCalculationID"),
        alpha("StateId", 2),
        date("CalculationDate"),
        longInt("TaxPeriodNumber"),
        longInt("TaxYear"),
        alpha("IntervalType", 1),
        logical("Posted"),
    };
}

// One jurisdiction's line of the set `setId` names: its miles and its tax.
std::vector<FieldDef> jurisdictionLine(const QString& setId)
{
    std::vector<FieldDef> f = {alpha("StateId", 2), longInt("SeqNo"), longInt(setId)};
    append(f, mileColumns());
    append(f, taxLineColumns());
    return f;
}

// One jurisdiction's line of an IFTA calculation set.
std::vector<FieldDef> taxCalculationFields()
{
    return jurisdictionLine(QStringLiteral("TaxCalculationID"));
}

// One tractor's jurisdiction line up to TaxCalculationID; the live table adds WDTRate.
std::vector<FieldDef> truckCalculationFields()
{
    std::vector<FieldDef> f = {longInt("TruckKey")};
    append(f, jurisdictionLine(QStringLiteral("TruckCalculationID")));
    f.push_back(longInt("TaxCalculationID"));
    return f;
}

// One item line of a state calculation set.
std::vector<FieldDef> stateCalculationFields()
{
    std::vector<FieldDef> f = {
        longInt("TaxCalculationID"),
        alpha("StateId", 2),
        longInt("ItemKey"),
    };
    append(f, stateLineColumns());
    return f;
}

// The posted copy of a calculation set's header: the posting's code first, the
// header's fields without Posted, the posting's comment last.
std::vector<FieldDef> postedHeader(std::vector<FieldDef> header)
{
    std::erase_if(header, [](const FieldDef& f) { return f.name == QLatin1String("Posted"); });
    header.insert(header.begin(), longInt("PostingCode"));
    header.push_back(memo("PostingComment", 100));
    return header;
}

// The posted copy of a calculation line, keyed by its own DetailKey and found
// by the posting's code.
TableDef postedLineTable(const char* fileName, std::vector<FieldDef> line)
{
    TableDef t;
    t.fileName = fileName;
    t.fields = {longInt("DetailKey"), longInt("PostingCode")};
    append(t.fields, std::move(line));
    t.indexes = {
        primaryIndex({"DetailKey"}),
        secondaryIndex("idxPostingCode", {"PostingCode"}, CaseInsensitive),
    };
    return t;
}

}  // namespace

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

TableDef taxIdTableDef()
{
    TableDef t;
    t.fileName = "taxid.db";
    t.fields = taxIdFields();
    // The primary index carries the calculation date; idxTaxCalcId alone keeps the identifiers unique.
    t.indexes = {
        primaryIndex({"TaxCalculationID", "CalculationDate"}),
        secondaryIndex("idxTaxCalcId", {"TaxCalculationID"}, UniqueCaseSensitive),
    };
    t.countedKey = "TaxCalculationID";
    return t;
}

TableDef taxCalculationTableDef()
{
    TableDef t;
    t.fileName = "taxcalculation.db";
    t.fields = taxCalculationFields();
    t.indexes = {
        primaryIndex({"StateId", "SeqNo", "TaxCalculationID"}),
        secondaryIndex("idxTaxCalc", {"StateId", "SeqNo", "TaxCalculationID"}, UniqueCaseSensitive),
        secondaryIndex("idxSortOrder", {"TaxCalculationID", "SortOrder", "SeqNo"}, CaseInsensitive),
    };
    return t;
}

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

TableDef truckCalcIdTableDef()
{
    TableDef t;
    t.fileName = "truckcalcid.db";
    t.fields = truckCalcIdFields();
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

TableDef truckCalculationTableDef()
{
    TableDef t;
    t.fileName = "truckcalculation.db";
    t.fields = truckCalculationFields();
    t.fields.push_back(number("WDTRate"));
    t.indexes = {
        primaryIndex({"TruckKey", "StateId", "SeqNo", "TruckCalculationID"}),
        secondaryIndex("idxSortOrder", {"TruckCalculationID", "TruckKey", "SortOrder", "SeqNo"}, CaseInsensitive),
        secondaryIndex("idxTaxCalc", {"TruckKey", "StateId", "SeqNo", "TruckCalculationID"}, CaseInsensitive),
    };
    return t;
}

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

TableDef stateCalcIdTableDef()
{
    TableDef t;
    t.fileName = "statecalcid.db";
    t.fields = stateCalcIdFields();
    t.indexes = {
        primaryIndex({"TaxCalculationID", "StateId"}),
        secondaryIndex("idxCalculationDate", {"CalculationDate"}, CaseInsensitive),
        secondaryIndex("idxStateDate", {"StateId", "CalculationDate"}, CaseInsensitive),
    };
    t.countedKey = "TaxCalculationID";
    return t;
}

TableDef stateCalculationTableDef()
{
    TableDef t;
    t.fileName = "statecalculation.db";
    t.fields = stateCalculationFields();
    t.indexes = {primaryIndex({"TaxCalculationID", "StateId", "ItemKey"})};
    return t;
}

TableDef taxHistoryTableDef()
{
    TableDef t;
    t.fileName = "taxHistory.db";
    t.fields = postedHeader(taxIdFields());
    t.indexes = {primaryIndex({"PostingCode", "TaxCalculationID", "CalculationDate"})};
    return t;
}

TableDef taxHistoryDetailTableDef()
{
    return postedLineTable("taxHistoryDetail.db", taxCalculationFields());
}

TableDef stateCalcHistoryTableDef()
{
    TableDef t;
    t.fileName = "statecalchistory.db";
    t.fields = postedHeader(stateCalcIdFields());
    t.indexes = {primaryIndex({"PostingCode", "TaxCalculationID", "StateId", "CalculationDate"})};
    return t;
}

TableDef stateCalcHistoryDetailTableDef()
{
    return postedLineTable("statecalchistorydetail.db", stateCalculationFields());
}

TableDef truckHistoryTableDef()
{
    TableDef t;
    t.fileName = "truckhistory.db";
    t.fields = postedHeader(truckCalcIdFields());
    t.indexes = {primaryIndex({"PostingCode", "TruckCalculationID", "CalculationDate"})};
    return t;
}

TableDef truckHistoryDetailTableDef()
{
    // No WDTRate in history.
    return postedLineTable("truckhistorydetail.db", truckCalculationFields());
}

TableDef stateTaxRateHistoryTableDef()
{
    TableDef t;
    t.fileName = "StateTaxRateHistory.db";
    // The rate columns up to EffectiveDateEnd; no surcharge columns.
    t.fields = {longInt("DetailKey")};
    append(t.fields, rateFields());
    t.indexes = {primaryIndex({"DetailKey"})};
    return t;
}

}  // namespace ledgrix::data
