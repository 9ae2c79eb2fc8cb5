#include "data/table_upgrades.h"

#include "platform/db/dataset_editing.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/zyn_alias.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ledgrix::data {

namespace {

// The value in the form of the new field (an integer into a number field, a
// number into an integer field); an empty value stays empty.
db::Value asFieldValue(const db::Value& value, db::FieldType type)
{
    if (value.isNull())
        return value;
    switch (type) {
    case db::FieldType::LongInt:
    case db::FieldType::SmallInt:
    case db::FieldType::AutoInc:
        return db::Value(value.toInt());
    case db::FieldType::Number:
    case db::FieldType::Money:
    case db::FieldType::Float:
        return db::Value(value.toFixed());
    case db::FieldType::Alpha:
    case db::FieldType::Memo:
        return db::Value(value.toString());
    case db::FieldType::Date:
        return db::Value(value.toDate());
    case db::FieldType::Time:
        return db::Value(value.toTime());
    case db::FieldType::Timestamp:
        return db::Value(value.toDateTime());
    case db::FieldType::Logical:
        return db::Value(value.toBool());
    }
    return value;
}

void put(db::Table& table, const QString& to, const db::Value& value)
{
    db::Field field = table.field(to);
    field.setValue(asFieldValue(value, field.type()));
}

// Fields the old layout always had: a saved table without one is an engine
// error, which undoes the upgrade.
void copyFields(db::Dataset& saved, db::Table& table, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QString field = QString::fromLatin1(name);
        put(table, field, saved.field(field).value());
    }
}

// A field the old layout may lack: copied when it had it, else `fallback`.
void copyOrFill(db::Dataset& saved, db::Table& table, const StructureList& oldFields, const QString& name,
                const db::Value& fallback)
{
    put(table, name, FindField(name, oldFields) ? saved.field(name).value() : fallback);
}

// Stores a copied row. A row that the table's post rules refuse leaves the
// table in insert state; it raises, so the rebuild is undone and the row stays
// in the old table rather than being dropped or overwritten by the next one.
void storeCopiedRow(db::Table& table)
{
    table.post();
    if (db::isEditing(table))
        throw db::DbError(QStringLiteral("Unable to store a row copied from ") + savedFileName(table.tableName()));
}

// A field the old layout may lack, with what the new row holds without it.
struct OptionalField {
    const char* name;
    db::Value fallback;
};

// How an upgrade carries each saved row over: the fields every old layout
// had, those it may lack, the rows it leaves out, and what the new layout
// fills or derives itself.
struct FieldCopy {
    std::vector<const char*> fields = {};
    std::vector<OptionalField> optional = {};
    std::function<bool(db::Dataset& saved)> skip = {};
    std::function<void(db::Dataset& saved, db::Table& table)> derive = {};
};

// The copy step of a rebuild: every saved row (bar the skipped ones) stored
// in the new table by `copy`. `oldFields` is the old table's field list.
RowCopy copyingRows(const StructureList& oldFields, FieldCopy copy)
{
    return [&oldFields, copy = std::move(copy)](db::Dataset& saved, db::Table& table) {
        for (saved.first(); !saved.eof(); saved.next()) {
            if (copy.skip && copy.skip(saved))
                continue;
            table.append();
            for (const char* name : copy.fields) {
                const QString field = QString::fromLatin1(name);
                put(table, field, saved.field(field).value());
            }
            for (const OptionalField& field : copy.optional)
                copyOrFill(saved, table, oldFields, QString::fromLatin1(field.name), field.fallback);
            if (copy.derive)
                copy.derive(saved, table);
            storeCopiedRow(table);
        }
    };
}

// A rebuild whose copy step is `copy` over the saved rows read in `orderBy` order.
void rebuildCopying(TDBTools& tools, db::Table& table, const char* orderBy, const StructureList& oldFields,
                    FieldCopy copy)
{
    RebuildSteps steps;
    steps.orderBy = QString::fromLatin1(orderBy);
    steps.copy = copyingRows(oldFields, std::move(copy));
    rebuildTable(tools, table, steps);
}

// For upgrades whose old layouts always had every copied field.
const StructureList noOldFields;

// The surcharge and taxable gallons of a calculation line. Layouts before the
// surcharge kept the taxable gallons in the surcharge field (for lines other
// than surcharge lines); the new layout's net gallons and tax miles start at 0.
void copySurchargeAndGallons(db::Dataset& saved, db::Table& table, bool oldHasGallons)
{
    put(table, QStringLiteral("NetTaxableGallons"), db::Value(0));
    put(table, QStringLiteral("TotalTaxMiles"), db::Value(0));
    const db::Value surcharge = saved.field(QStringLiteral("FuelSurchargeTax")).value();
    if (oldHasGallons) {
        put(table, QStringLiteral("FuelSurchargeTax"), surcharge);
        put(table, QStringLiteral("TaxableGallons"), saved.field(QStringLiteral("TaxableGallons")).value());
    } else if (saved.field(QStringLiteral("TaxType")).asString() == QLatin1String("S")) {
        put(table, QStringLiteral("FuelSurchargeTax"), surcharge);
        put(table, QStringLiteral("TaxableGallons"), db::Value(0));
    } else {
        put(table, QStringLiteral("FuelSurchargeTax"), db::Value(0));
        put(table, QStringLiteral("TaxableGallons"), surcharge);
    }
}

}  // namespace

void UpdateStateAgencyTable(TDBTools& tools, const StructureList& fields, StateAgencyDefaults defaults)
{
    const auto fill = [defaults](const char* value) {
        return defaults == StateAgencyDefaults::Filled ? db::Value(QString::fromLatin1(value)) : db::Value();
    };
    db::Table& agencies = tools.module().StateTable;
    // The agencies' post rule gives an empty mileage tax type "S": a lost
    // one comes back blank, as the clerk was told, and is entered again.
    struct RuleHeldBack {
        db::Table& table;
        db::Dataset::Handler rule;
        ~RuleHeldBack() { table.beforePost = std::move(rule); }
    } held{agencies, defaults == StateAgencyDefaults::Blank ? std::exchange(agencies.beforePost, {})
                                                             : agencies.beforePost};
    rebuildCopying(tools, agencies, "order by StateId", fields,
                   {.fields = {"StateId", "TaxAgency", "Address1", "Address2", "City", "State", "Zip", "Contact",
                               "Email", "Phone", "Fax", "DateUpdate", "Country", "ReportCode", "UnitOfMeasure",
                               "FuelType", "Frequency", "DueBy", "TaxMethod", "PayAtPump", "TaxBasis", "ReportType",
                               "StateName", "IFTAFuelDescription", "IFTASortOrder", "WDTFlag", "WDTDefaultRate",
                               "TaxRateSetNo", "FuelSurchargeTaxFlag", "FuelSurchargeRate"},
                    .optional = {{"MileageTaxType", fill("S")},
                                 {"TaxWhichMiles", fill("T")},
                                 {"TaxWhichMilesFuel", fill("T")},
                                 {"IFTAEntity", fill("Y")},
                                 {"StateIdNumber", db::Value()},
                                 {"StateAccountNumber", db::Value()}}});
}

void UpdateCompanyTable(TDBTools& tools, const StructureList& fields)
{
    const QString dataDirectory = tools.GetAliasPath(zynAlias());
    RebuildSteps steps;
    steps.copy = [&fields, dataDirectory](db::Dataset& saved, db::Table& table) {
        saved.first();
        if (saved.eof())
            return;
        // The table holds one company: only the first saved row comes over.
        table.append();
        copyFields(saved, table,
                   {"CompanyKey", "Name", "Address1", "Address2", "City", "State", "Zip", "Phone", "Fax",
                    "Email", "Country", "DateUpdate", "FedIdNo", "IFTANumber", "OwnerName", "ICCNumber",
                    "TaxCalculationDate", "GroupCodeFrom", "SkipOdometerOnTrip", "DefaultMileageEntryType",
                    "CreateTripNoAutomatically", "BaseState", "PrintMode", "ReportFullStateName",
                    "ReportFuelType", "TemporaryPath"});
        copyOrFill(saved, table, fields, QStringLiteral("DataEntryAutoInsert"), db::Value(true));
        copyOrFill(saved, table, fields, QStringLiteral("ckFuelAgainstMileage"), db::Value(true));
        copyOrFill(saved, table, fields, QStringLiteral("ExtendedPreferences"), db::Value());
        copyOrFill(saved, table, fields, QStringLiteral("DefaultDataPath"), db::Value(dataDirectory));
        storeCopiedRow(table);
    };
    rebuildTable(tools, tools.module().CompanyTable, steps);
}

void UpdateStateLookupTable(TDBTools& tools)
{
    // The new table brings its 62 seeded jurisdictions; nothing is copied.
    RebuildSteps steps;
    steps.copy = [](db::Dataset&, db::Table&) {};
    rebuildTable(tools, tools.module().StateLookupTable, steps);
}

void UpdateTaxIdTable(TDBTools& tools)
{
    rebuildCopying(
        tools, tools.module().TaxIdTable, "order by taxCalculationId,CalculationDate", noOldFields,
        {.fields = {"TaxCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear", "StartDate",
                    "EndDate", "IFTATotalMiles", "IFTATotalGallons", "CalculationType", "FleetMPG", "PeriodType"}});
}

void UpdateTruckCalcIdTable(TDBTools& tools, const StructureList& fields)
{
    rebuildCopying(tools, tools.module().TruckCalcIDTable, "order by TruckCalculationId", fields,
                   {.fields = {"TruckCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear",
                               "StartDate", "EndDate", "CalculationType", "CalculationState"},
                    .optional = {{"PeriodType", db::Value("Q")}, {"TaxCalculationID", db::Value(0)}}});
}

void UpdateStateCalculationTable(TDBTools& tools)
{
    rebuildCopying(
        tools, tools.module().StateCalculationTable, "order by TaxCalculationID,StateID,ItemKey", noOldFields,
        {.fields = {"TaxCalculationID", "StateId", "ItemKey", "OdometerStart", "OdometerEnd", "TaxableMilesLoaded",
                    "TaxableMilesEmpty", "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "LadenRate", "UnladenRate",
                    "TaxDue", "OtherTax", "OtherTaxType", "Penalty", "Interest"},
         .derive = [](db::Dataset& saved, db::Table& table) {
             put(table, QStringLiteral("LadenWeight"), saved.field(QStringLiteral("Weight")).value());
         }});
}

void UpdateEditTaxRateTable(TDBTools& tools)
{
    rebuildCopying(tools, tools.module().EditTaxRateTable, "order by StateId,TaxYear", noOldFields,
                   {.fields = {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate", "TaxRate", "DefaultRate",
                               "RefundRate", "AssessmentRate", "WeightDistanceTax", "UnloadedHighwayRate",
                               "LoadedHighwayRate", "UnloadedOtherRate", "LoadedOtherRate", "WeightDistanceTaxRate",
                               "TaxRateSetNo", "IFTASortOrder", "EffectiveDateEnd"}});
}

void UpdateTaxCalculationTable(TDBTools& tools, const StructureList& fields)
{
    const bool hasGallons = FindField(QStringLiteral("TaxableGallons"), fields);
    rebuildCopying(tools, tools.module().TaxCalculationTable, "order by StateId,SeqNo,taxCalculationId", fields,
                   {.fields = {"StateId", "SeqNo", "TaxCalculationID", "TaxableMilesLoaded", "TaxableMilesEmpty",
                               "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "MileageTax", "WeightDistanceTax",
                               "IFTAFuelTax", "FuelQuantity", "TaxPaid", "TaxRate", "TaxType", "GroupCode"},
                    .optional = {{"SortOrder", db::Value(0)}},
                    .derive = [hasGallons](db::Dataset& saved, db::Table& table) {
                        copySurchargeAndGallons(saved, table, hasGallons);
                    }});
}

void UpdateTruckCalculationTable(TDBTools& tools, const StructureList& fields)
{
    const bool hasGallons = FindField(QStringLiteral("TaxableGallons"), fields);
    rebuildCopying(tools, tools.module().TruckCalculationTable, "order by StateId,SeqNo,truckkey,truckCalculationId",
                   fields,
                   {.fields = {"TruckKey", "StateId", "TruckCalculationID", "SeqNo", "TaxableMilesLoaded",
                               "TaxableMilesEmpty", "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "MileageTax",
                               "WeightDistanceTax", "FuelQuantity", "TaxPaid", "TaxRate", "TaxType", "GroupCode"},
                    // A line without its set number keeps it empty: the calculation pass that follows
                    // fills it from the line's tractor set. A missing IFTAFuelTax marks the layout as
                    // old, so it may be absent.
                    .optional = {{"TaxCalculationID", db::Value()},
                                 {"IFTAFuelTax", db::Value(0)},
                                 {"SortOrder", db::Value(0)},
                                 {"WDTRate", db::Value(0)}},
                    .derive = [hasGallons](db::Dataset& saved, db::Table& table) {
                        copySurchargeAndGallons(saved, table, hasGallons);
                    }});
}

void ProcessTruckCalculationTable(TDBTools& tools)
{
    TzynDataModule& module = tools.module();
    db::Table& lines = module.TruckCalculationTable;
    db::Table& sets = module.TruckCalcIDTable;
    auto closeBoth = [&tools, &lines, &sets] {
        tools.CloseTable(sets);
        tools.CloseTable(lines);
    };
    if (!tools.CreateOrOpen(lines))
        return;
    try {
        if (tools.CreateOrOpen(sets)) {
            sets.setIndexName(QStringLiteral("idxTruckCalcID"));
            int failures = 0;
            for (lines.first(); !lines.eof(); lines.next()) {
                if (!lines.field(QStringLiteral("TaxCalculationId")).isNull())
                    continue;
                const db::Value setId = lines.field(QStringLiteral("TruckCalculationId")).value();
                if (sets.findKey({setId})) {
                    lines.edit();
                    lines.field(QStringLiteral("TaxCalculationId"))
                        .setValue(sets.field(QStringLiteral("TaxCalculationId")).value());
                    lines.post();
                    continue;
                }
                // The line stays as it is; after six boxes the rest pass silently.
                ++failures;
                const QString text = QStringLiteral("Unable to locate the TruckCalcID Record # ") + setId.toString()
                                     + QStringLiteral(" while updating the Truck Calculation table.");
                if (failures < 6)
                    ui::showError(text);
                else if (failures == 6)
                    ui::showError(text + QStringLiteral(" No more errors will be displayed"));
            }
        }
    } catch (...) {
        closeBoth();
        throw;
    }
    closeBoth();
}

void UpdateStateTaxRateTable(TDBTools& tools)
{
    db::Table& agencies = tools.module().StateTable;
    QString missingStates;
    RebuildSteps steps;
    steps.orderBy = QStringLiteral("order by StateId,TaxYear");
    steps.copy = [&agencies, &missingStates](db::Dataset& saved, db::Table& table) {
        if (!agencies.active())
            agencies.open();
        agencies.setIndexName(QStringLiteral("idxStateId"));
        const bool hasOwnWeightDistance = saved.findField(QStringLiteral("WeightDistanceTax")).has_value();
        const bool hasOwnWeightDistanceRate = saved.findField(QStringLiteral("WeightDistanceTaxRate")).has_value();
        // Called with the same saved row and new row as this step.
        const auto takeAgencyFields = [&](db::Dataset&, db::Table&) {
            const db::Value stateId = saved.field(QStringLiteral("StateId")).value();
            if (agencies.findKey({stateId})) {
                put(table, QStringLiteral("WeightDistanceTax"), agencies.field(QStringLiteral("WDTFlag")).value());
                put(table, QStringLiteral("WeightDistanceTaxRate"),
                    agencies.field(QStringLiteral("WDTDefaultRate")).value());
                put(table, QStringLiteral("FuelSurchargeTaxFlag"),
                    agencies.field(QStringLiteral("FuelSurchargeTaxFlag")).value());
                put(table, QStringLiteral("FuelSurchargeRate"),
                    agencies.field(QStringLiteral("FuelSurchargeRate")).value());
            } else {
                // Without an agency record the rate keeps its own weight-distance
                // fields, where the old layout had them; the surcharge stays empty.
                if (hasOwnWeightDistance)
                    put(table, QStringLiteral("WeightDistanceTax"),
                        saved.field(QStringLiteral("WeightDistanceTax")).value());
                if (hasOwnWeightDistanceRate)
                    put(table, QStringLiteral("WeightDistanceTaxRate"),
                        saved.field(QStringLiteral("WeightDistanceTaxRate")).value());
                if (missingStates.isEmpty())
                    missingStates = QStringLiteral("Unable to locate state tax record for state ") + stateId.toString()
                                    + QStringLiteral(". Fuel surcharge cannot be determined for this state following "
                                                     "states (if any):");
                else
                    missingStates += QStringLiteral("\r\n") + stateId.toString();
            }
        };
        copyingRows(noOldFields,
                    {.fields = {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate", "TaxRate", "DefaultRate",
                                "RefundRate", "AssessmentRate", "UnloadedHighwayRate", "LoadedHighwayRate",
                                "UnloadedOtherRate", "LoadedOtherRate", "TaxRateSetNo", "IFTASortOrder",
                                "EffectiveDateEnd"},
                     .derive = takeAgencyFields})(saved, table);
    };
    rebuildTable(tools, tools.module().StateTaxRateTable, steps);
    // Shown once the rates are safely in the new table.
    if (!missingStates.isEmpty())
        ui::showInformation(missingStates);
}

void UpdateTruckTable(TDBTools& tools)
{
    // The old auto-increment numbers become the tractors' keys; the key check
    // that follows the layout check brings the tractor key row in step.
    rebuildCopying(
        tools, tools.module().TruckTable, "order by truckkey", noOldFields,
        {.fields = {"TruckKey", "TruckID", "FuelType", "DateAcquired", "AcquisitionType", "Make", "Model", "Comments",
                    "DateUpdate", "License", "LicenseState", "LicenseExpire", "OthLicense", "OthLicenseExpire",
                    "GroupCode", "Vin", "LastOdometerReading", "TaxWeight", "ActiveFlag"}});
}

void UpdateTrailerTable(TDBTools& tools)
{
    // AvailableFromDate and AvailableToDate stay empty.
    rebuildCopying(tools, tools.module().TrailerTable, "order by trailerkey", noOldFields,
                   {.fields = {"TrailerKey", "TrailerId", "Make", "Model", "DateAcquired", "AcquisitionType", "Type",
                               "FuelType", "Comments", "GroupCode", "Vin", "ActiveFlag"}});
}

void UpdateTripRevenueTable(TDBTools& tools)
{
    rebuildCopying(tools, tools.module().TripRevenueTable, "order by revenuekey", noOldFields,
                   {.fields = {"RevenueKey", "TripKey", "ItemDate", "Comment", "Hours", "RevenueAmount", "Quantity",
                               "Rate", "ItemCode"}});
}

void UpdateTripExpenseTable(TDBTools& tools)
{
    rebuildCopying(tools, tools.module().TripExpenseTable, "order by ItemEntrykey", noOldFields,
                   {.fields = {"ItemEntryKey", "TripKey", "ItemCode", "ItemDesc", "Comment", "ItemAmount", "DriverKey",
                               "InvoiceNumber", "ItemDate"}});
}

void UpdateItemCodeTable(TDBTools& tools)
{
    rebuildCopying(tools, tools.module().ItemCodeTable, "order by itemcode", noOldFields,
                   {.fields = {"ItemCode", "ItemCodeDesc", "ItemCodeCategory", "ItemTaxable"},
                    // The new table seeds the two fuel codes itself.
                    .skip =
                        [](db::Dataset& saved) {
                            const QString code = saved.field(QStringLiteral("ItemCode")).asString();
                            return code == QLatin1String("TF") || code == QLatin1String("RF");
                        },
                    .derive = [](db::Dataset&, db::Table& table) {
                        put(table, QStringLiteral("TractorFuel"), db::Value(false));
                    }});
}

void fillMissingDrivers(TDBTools& tools, db::Table& lines, bool zeroIsMissing)
{
    TzynDataModule& module = tools.module();
    db::Table& tripDrivers = module.TripDriverTable;
    if (!tools.CreateOrOpen(lines))
        return;
    try {
        if (tools.CreateOrOpen(tripDrivers)) {
            tripDrivers.setIndexName(QStringLiteral("TripKeyIdx"));
            for (lines.first(); !lines.eof(); lines.next()) {
                const db::Field driver = lines.field(QStringLiteral("DriverKey"));
                const bool missing = driver.isNull() || (zeroIsMissing && driver.asInt() == 0);
                if (!missing)
                    continue;
                if (!tripDrivers.findKey({lines.field(QStringLiteral("TripKey")).value()}))
                    continue;
                lines.edit();
                lines.field(QStringLiteral("DriverKey")).setValue(tripDrivers.field(QStringLiteral("DriverKey")).value());
                lines.post();
            }
        }
    } catch (...) {
        tools.CloseTable(tripDrivers);
        tools.CloseTable(lines);
        throw;
    }
    tools.CloseTable(tripDrivers);
    tools.CloseTable(lines);
}

}  // namespace ledgrix::data
