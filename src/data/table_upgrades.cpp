#include "data/table_upgrades.h"

#include "data/data_module.h"
#include "data/db_tools.h"

#include <initializer_list>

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

}  // namespace

void UpdateStateAgencyTable(TDBTools& tools, const StructureList& fields)
{
    RebuildSteps steps;
    steps.orderBy = QStringLiteral("order by StateId");
    steps.copy = [&fields](db::Dataset& saved, db::Table& table) {
        for (saved.first(); !saved.eof(); saved.next()) {
            table.append();
            copyFields(saved, table,
                       {"StateId", "TaxAgency", "Address1", "Address2", "City", "State", "Zip", "Contact",
                        "Email", "Phone", "Fax", "DateUpdate", "Country", "ReportCode", "UnitOfMeasure",
                        "FuelType", "Frequency", "DueBy", "TaxMethod", "PayAtPump", "TaxBasis", "ReportType",
                        "StateName", "IFTAFuelDescription", "IFTASortOrder", "WDTFlag", "WDTDefaultRate",
                        "TaxRateSetNo", "FuelSurchargeTaxFlag", "FuelSurchargeRate"});
            copyOrFill(saved, table, fields, QStringLiteral("MileageTaxType"), db::Value("S"));
            copyOrFill(saved, table, fields, QStringLiteral("TaxWhichMiles"), db::Value("T"));
            copyOrFill(saved, table, fields, QStringLiteral("TaxWhichMilesFuel"), db::Value("T"));
            copyOrFill(saved, table, fields, QStringLiteral("IFTAEntity"), db::Value("Y"));
            table.post();
        }
    };
    rebuildTable(tools, tools.module().StateTable, steps);
}

void UpdateCompanyTable(TDBTools& tools, const StructureList& fields)
{
    const QString dataDirectory = tools.GetAliasPath(QStringLiteral("zyn"));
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
        table.post();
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
    RebuildSteps steps;
    steps.orderBy = QStringLiteral("order by taxCalculationId,CalculationDate");
    steps.copy = [](db::Dataset& saved, db::Table& table) {
        for (saved.first(); !saved.eof(); saved.next()) {
            table.append();
            copyFields(saved, table,
                       {"TaxCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear",
                        "StartDate", "EndDate", "IFTATotalMiles", "IFTATotalGallons", "CalculationType",
                        "FleetMPG", "PeriodType"});
            table.post();
        }
    };
    rebuildTable(tools, tools.module().TaxIdTable, steps);
}

void UpdateTruckCalcIdTable(TDBTools& tools, const StructureList& fields)
{
    RebuildSteps steps;
    steps.orderBy = QStringLiteral("order by TruckCalculationId");
    steps.copy = [&fields](db::Dataset& saved, db::Table& table) {
        for (saved.first(); !saved.eof(); saved.next()) {
            table.append();
            copyFields(saved, table,
                       {"TruckCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear",
                        "StartDate", "EndDate", "CalculationType", "CalculationState"});
            copyOrFill(saved, table, fields, QStringLiteral("PeriodType"), db::Value("Q"));
            copyOrFill(saved, table, fields, QStringLiteral("TaxCalculationID"), db::Value(0));
            table.post();
        }
    };
    rebuildTable(tools, tools.module().TruckCalcIDTable, steps);
}

void UpdateStateCalculationTable(TDBTools& tools)
{
    RebuildSteps steps;
    steps.orderBy = QStringLiteral("order by TaxCalculationID,StateID,ItemKey");
    steps.copy = [](db::Dataset& saved, db::Table& table) {
        for (saved.first(); !saved.eof(); saved.next()) {
            table.append();
            copyFields(saved, table, {"TaxCalculationID", "StateId", "ItemKey"});
            put(table, QStringLiteral("LadenWeight"), saved.field(QStringLiteral("Weight")).value());
            copyFields(saved, table,
                       {"OdometerStart", "OdometerEnd", "TaxableMilesLoaded", "TaxableMilesEmpty",
                        "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "LadenRate", "UnladenRate", "TaxDue",
                        "OtherTax", "OtherTaxType", "Penalty", "Interest"});
            table.post();
        }
    };
    rebuildTable(tools, tools.module().StateCalculationTable, steps);
}

void UpdateEditTaxRateTable(TDBTools& tools)
{
    RebuildSteps steps;
    steps.orderBy = QStringLiteral("order by StateId,TaxYear");
    steps.copy = [](db::Dataset& saved, db::Table& table) {
        for (saved.first(); !saved.eof(); saved.next()) {
            table.append();
            copyFields(saved, table,
                       {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate", "TaxRate", "DefaultRate",
                        "RefundRate", "AssessmentRate", "WeightDistanceTax", "UnloadedHighwayRate",
                        "LoadedHighwayRate", "UnloadedOtherRate", "LoadedOtherRate", "WeightDistanceTaxRate",
                        "TaxRateSetNo", "IFTASortOrder", "EffectiveDateEnd"});
            table.post();
        }
    };
    rebuildTable(tools, tools.module().EditTaxRateTable, steps);
}

void UpdateTaxCalculationTable(TDBTools& tools, const StructureList& fields)
{
    RebuildSteps steps;
    steps.orderBy = QStringLiteral("order by StateId,SeqNo,taxCalculationId");
    steps.copy = [&fields](db::Dataset& saved, db::Table& table) {
        const bool hasGallons = FindField(QStringLiteral("TaxableGallons"), fields);
        for (saved.first(); !saved.eof(); saved.next()) {
            table.append();
            copyFields(saved, table,
                       {"StateId", "SeqNo", "TaxCalculationID", "TaxableMilesLoaded", "TaxableMilesEmpty",
                        "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "MileageTax", "WeightDistanceTax",
                        "IFTAFuelTax", "FuelQuantity", "TaxPaid", "TaxRate", "TaxType", "GroupCode"});
            put(table, QStringLiteral("NetTaxableGallons"), db::Value(0));
            put(table, QStringLiteral("TotalTaxMiles"), db::Value(0));
            const db::Value surcharge = saved.field(QStringLiteral("FuelSurchargeTax")).value();
            if (hasGallons) {
                put(table, QStringLiteral("FuelSurchargeTax"), surcharge);
                put(table, QStringLiteral("TaxableGallons"), saved.field(QStringLiteral("TaxableGallons")).value());
            } else if (saved.field(QStringLiteral("TaxType")).asString() == QLatin1String("S")) {
                put(table, QStringLiteral("FuelSurchargeTax"), surcharge);
                put(table, QStringLiteral("TaxableGallons"), db::Value(0));
            } else {
                // Layouts before the surcharge kept the taxable gallons in this field.
                put(table, QStringLiteral("FuelSurchargeTax"), db::Value(0));
                put(table, QStringLiteral("TaxableGallons"), surcharge);
            }
            copyOrFill(saved, table, fields, QStringLiteral("SortOrder"), db::Value(0));
            table.post();
        }
    };
    rebuildTable(tools, tools.module().TaxCalculationTable, steps);
}

void UpdateTripRevenueTable(TDBTools& tools)
{
    RebuildSteps steps;
    steps.orderBy = QStringLiteral("order by revenuekey");
    steps.copy = [](db::Dataset& saved, db::Table& table) {
        for (saved.first(); !saved.eof(); saved.next()) {
            table.append();
            copyFields(saved, table,
                       {"RevenueKey", "TripKey", "ItemDate", "Comment", "Hours", "RevenueAmount", "Quantity", "Rate",
                        "ItemCode"});
            table.post();
        }
    };
    rebuildTable(tools, tools.module().TripRevenueTable, steps);
}

void UpdateTripExpenseTable(TDBTools& tools)
{
    RebuildSteps steps;
    steps.orderBy = QStringLiteral("order by ItemEntrykey");
    steps.copy = [](db::Dataset& saved, db::Table& table) {
        for (saved.first(); !saved.eof(); saved.next()) {
            table.append();
            copyFields(saved, table,
                       {"ItemEntryKey", "TripKey", "ItemCode", "ItemDesc", "Comment", "ItemAmount", "DriverKey",
                        "InvoiceNumber", "ItemDate"});
            table.post();
        }
    };
    rebuildTable(tools, tools.module().TripExpenseTable, steps);
}

void UpdateItemCodeTable(TDBTools& tools)
{
    RebuildSteps steps;
    steps.orderBy = QStringLiteral("order by itemcode");
    steps.copy = [](db::Dataset& saved, db::Table& table) {
        for (saved.first(); !saved.eof(); saved.next()) {
            // The new table seeds the two fuel codes itself.
            const QString code = saved.field(QStringLiteral("ItemCode")).asString();
            if (code == QLatin1String("TF") || code == QLatin1String("RF"))
                continue;
            table.append();
            copyFields(saved, table, {"ItemCode", "ItemCodeDesc", "ItemCodeCategory", "ItemTaxable"});
            put(table, QStringLiteral("TractorFuel"), db::Value(false));
            table.post();
        }
    };
    rebuildTable(tools, tools.module().ItemCodeTable, steps);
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
