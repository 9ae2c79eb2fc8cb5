#include "data/layout_check.h"

#include "data/clerk_words.h"
#include "data/data_module.h"
#include "data/tables/table_definitions.h"
#include "data/tables/table_names.h"
#include "data/db_tools.h"
#include "data/table_rebuild.h"
#include "data/table_upgrades.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/message_service.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace ledgrix::data {

namespace {

// SQLite's code for a damaged database file, which the start-up answers with
// the ways out of a damaged data set.
constexpr int DamagedDataSetCode = 11;

const QString KeyTableMessage = QStringLiteral(
    "Unable to open or rebuild the key table. Please contact customer support for assistance.");

// One entry of the engine's list of what was lost ("zynTrip.db: TruckNo" for
// a field, "zynTripFuel.db" for a whole table) in the clerk's words: "the
// Tractor of the trips", "all fuel lines".
QString lostPartText(const QString& lost)
{
    const QString table = lost.section(QStringLiteral(": "), 0, 0);
    const QString field = lost.section(QStringLiteral(": "), 1);
    if (field.isEmpty())
        return QStringLiteral("all ") + tableWords(table).many;
    return QStringLiteral("the ") + fieldCaption(table, field) + QStringLiteral(" of the ") + tableWords(table).many;
}

db::Database& dataSet()
{
    return db::defaultSession().database(zynAlias());
}

// The tables whose record key an old layout kept in an auto-increment field,
// in the order of the check, with the key field whose series the rebuild
// carries over.
struct KeyFieldTable {
    const char* datasetName;
    const char* keyField;
};
constexpr KeyFieldTable KeyFieldTables[] = {
    {"CompanyTable", "CompanyKey"},
    {"DriverTable", "DriverKey"},
    {"ExceptionTable", "ExceptionKey"},
    {"TrailerTable", "TrailerKey"},
    {"TripDriverTable", "TripDriverNo"},
    {"TripExpenseTable", "ItemEntryKey"},
    {"TripFuelTable", "FuelEntryKey"},
    {"tripMileageTable", "MileKey"},
    {"TripRevenueTable", "RevenueKey"},
    {"TripTrailerTable", "TripTrailerNo"},
    {"StateCalcHistoryDetailTable", "DetailKey"},
    {"StateCalcIdTable", "TaxCalculationId"},
    {"StateTaxRateHistoryTable", "DetailKey"},
    {"TaxHistoryDetailTable", "DetailKey"},
    {"TaxIdTable", "TaxCalculationId"},
    {"TruckCalcIDTable", "TruckCalculationID"},
    {"TruckHistoryDetailTable", "DetailKey"},
};

bool isFloatingPoint(db::FieldType type)
{
    return type == db::FieldType::Number || type == db::FieldType::Float;
}

std::optional<db::TableDef> storedDef(const db::Table& table)
{
    return dataSet().readTableDef(table.tableName(), table.schema());
}

// Writes the saved row's field `from` into the new row's field `to`. A field
// the saved table lacks is an engine error, which undoes the rebuild.
void copyField(db::Dataset& saved, db::Table& table, const QString& from, const QString& to)
{
    table.field(to).setValue(saved.field(from).value());
}

void copyField(db::Dataset& saved, db::Table& table, const QString& name)
{
    copyField(saved, table, name, name);
}

}  // namespace

TLayoutCheck::TLayoutCheck(TDBTools& tools) : m_tools(tools), m_module(tools.module()) {}

bool TLayoutCheck::hasOldKeyField(const db::TableDef& def, bool isExpenseTable)
{
    for (const db::FieldDef& field : def.fields) {
        if (field.type == db::FieldType::AutoInc)
            return true;
        if (isExpenseTable && isFloatingPoint(field.type)
            && field.name.compare(QLatin1String("ItemAmount"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TLayoutCheck::run()
{
    checkTripsKept();
    rebuildLayoutRecord();
    checkLostLayout();
    ensureTables();
    openKeyTable();
    try {
        rebuildKeyFieldTables();
        checkTruckStopCities();
        checkReminders();
        checkLayouts();
    } catch (...) {
        m_module.KeyTable.close();
        throw;
    }
    m_tools.CloseTable(m_module.KeyTable);
    addMissingFields();
    makeMissingIndexes();
}

bool TLayoutCheck::openForTest(db::Table& table)
{
    return m_tools.CreateOrOpen(table);
}

// Trip lines whose trips are gone (the trip table missing, or empty, while
// mileage, fuel and the other lines of trips remain) are damage, not a new
// data set: a trip table made empty in its place would hide them for good.
// The open ends before anything is written, as for a damaged file.
void TLayoutCheck::checkTripsKept()
{
    db::Database& database = dataSet();
    auto holdsRows = [&](const tables::TableName& table, const char* condition) {
        if (!database.tableExists(table.file()))
            return false;
        if (*condition) {
            // A line table that lost its trip key field points at no trip.
            auto field = database.prepare(QStringLiteral(
                "select exists (select 1 from pragma_table_info(?) where name = 'TripKey' collate nocase)"));
            field->bind(1, db::Value(database.storedTableName(table.file())));
            if (!field->step() || field->column(0).toInt() == 0)
                return false;
        }
        auto statement = database.prepare(QStringLiteral("select exists (select 1 from \"%1\"%2)")
                                              .arg(table.sql(), QString::fromLatin1(condition)));
        return statement->step() && statement->column(0).toInt() != 0;
    };
    if (holdsRows(tables::Trip, ""))
        return;
    for (const tables::TableName* lines : {&tables::TripMileage, &tables::TripFuel, &tables::TripExpense,
                                           &tables::TripRevenue, &tables::TripDriver, &tables::TripTrailer}) {
        if (holdsRows(*lines, " where TripKey is not null"))
            throw db::DbError(tripsLostText(m_tools.GetAliasPath(zynAlias())), DamagedDataSetCode);
    }
}

QString TLayoutCheck::tripsLostText(const QString& directory)
{
    return QStringLiteral("The data set in ") + directory
           + QStringLiteral(" has lost its trips: its mileage, fuel and other trip lines remain without them.");
}

// Without its layout record (gone, or holding text that is no definition) a
// data set could lose a table or field unnoticed: the record is made again
// from the tables as they are now, and the user is told once.
void TLayoutCheck::rebuildLayoutRecord()
{
    if (dataSet().recordMissingLayouts(storedTableDefs()).isEmpty())
        return;
    ui::showInformation(layoutRecordRebuiltText(m_tools.GetAliasPath(zynAlias())));
}

QString TLayoutCheck::layoutRecordRebuiltText(const QString& directory)
{
    return QStringLiteral("The data set in ") + directory
           + QStringLiteral(" had lost its record of what its tables hold. The record has been made again from "
                            "the tables as they are now.\r\nTables or fields missing from it now are made again "
                            "empty; from now on a table or field lost from the data set is named when it is opened.");
}

// A table or field that the data set's layout record says it had, but that
// is gone, is damage, not an older layout: it is named before anything is
// created, and recreating it (empty) is the user's choice. No ends the open
// with eDBUtilError and leaves the data set as it is.
void TLayoutCheck::checkLostLayout()
{
    db::Database& database = db::defaultSession().database(zynAlias());
    const QStringList lost = database.lostFromLayoutRecord();
    if (lost.isEmpty())
        return;
    askToRecreateLost(lost);
    database.recreateLostLayout();
}

void TLayoutCheck::askToRecreateLost(const QStringList& lost)
{
    const QString directory = m_tools.GetAliasPath(zynAlias());
    if (ui::showWarning(lostLayoutText(directory, lost), ui::Buttons::YesNo) != ui::Answer::Yes)
        throw eDBUtilError(QStringLiteral("The data set in ") + directory
                           + QStringLiteral(" was left as it is. Restore it from a backup."));
}

QString TLayoutCheck::lostLayoutText(const QString& directory, const QStringList& lost)
{
    QStringList parts;
    for (const QString& part : lost)
        parts << lostPartText(part);
    return QStringLiteral("The data set in ") + directory
           + QStringLiteral(" has lost tables or fields that it held:\r\n    ") + parts.join(QStringLiteral("\r\n    "))
           + QStringLiteral("\r\nTheir rows cannot be recovered by the program; restore the data set from a backup "
                            "to get them back.\r\nRecreate them empty and go on? (No ends without changing anything.)");
}

// Every stored table that the data directory lacks is created from its
// definition, so later steps and the first dialogs find them all.
void TLayoutCheck::ensureTables()
{
    m_tools.createMissingTables();
}

void TLayoutCheck::openKeyTable()
{
    db::Table& keys = m_module.KeyTable;
    if (!dataSet().tableExists(keys.tableName())) {
        m_tools.RebuildTableKeys();
        if (m_tools.KeyTableIntegrityIsBad())
            throw eDBUtilError(KeyTableMessage);
    }
    if (!keys.active())
        keys.open();
}

void TLayoutCheck::rebuildKeyFieldTables()
{
    for (const KeyFieldTable& entry : KeyFieldTables) {
        db::Table* table = m_module.tableByName(QString::fromLatin1(entry.datasetName));
        if (!table || !openForTest(*table))
            continue;
        const bool isExpense = table == &m_module.TripExpenseTable;
        const db::TableDef def = table->definition();
        m_tools.CloseTable(*table);

        bool autoInc = false;
        bool floatAmount = false;
        for (const db::FieldDef& field : def.fields) {
            if (field.type == db::FieldType::AutoInc) {
                autoInc = true;
                break;
            }
            if (isExpense && isFloatingPoint(field.type)
                && field.name.compare(QLatin1String("ItemAmount"), Qt::CaseInsensitive) == 0) {
                floatAmount = true;
                break;
            }
        }
        if (!autoInc && !floatAmount)
            continue;

        RebuildSteps steps;
        if (autoInc) {
            const QString keyField = QString::fromLatin1(entry.keyField);
            steps.before = [this, table, keyField] { m_tools.AddTableKey(*table, keyField); };
        }
        rebuildTable(m_tools, *table, steps);
    }
}

void TLayoutCheck::checkTruckStopCities()
{
    db::Table& cities = m_module.tsCityTable;
    if (openForTest(cities)) {
        const db::TableDef def = cities.definition();
        m_tools.CloseTable(cities);
        if (hasOldKeyField(def, false)) {
            RebuildSteps steps;
            steps.copy = [](db::Dataset& saved, db::Table& table) {
                for (saved.first(); !saved.eof(); saved.next()) {
                    table.append();
                    copyField(saved, table, QStringLiteral("Key"), QStringLiteral("TSCityKey"));
                    copyField(saved, table, QStringLiteral("City"));
                    copyField(saved, table, QStringLiteral("TruckStop"));
                    copyField(saved, table, QStringLiteral("State"));
                    table.post();
                }
            };
            steps.after = [this](db::Table& table) { m_tools.AddTableKey(table, QStringLiteral("TSCityKey")); };
            rebuildTable(m_tools, cities, steps);
        }
    }
    if (openForTest(m_module.StateTaxRateHistoryTable)) {
        m_tools.AddTableKey(m_module.StateTaxRateHistoryTable, QStringLiteral("DetailKey"));
        m_tools.CloseTable(m_module.StateTaxRateHistoryTable);
    }
}

void TLayoutCheck::checkReminders()
{
    db::Table& reminders = m_module.TicklerTable;
    if (!openForTest(reminders))
        return;
    const db::TableDef def = reminders.definition();
    m_tools.CloseTable(reminders);
    if (hasOldKeyField(def, false)) {
        RebuildSteps steps;
        steps.copy = [](db::Dataset& saved, db::Table& table) {
            for (saved.first(); !saved.eof(); saved.next()) {
                table.append();
                copyField(saved, table, QStringLiteral("Key"), QStringLiteral("TicklerKey"));
                copyField(saved, table, QStringLiteral("ActionDateTime"));
                copyField(saved, table, QStringLiteral("AlarmDate"));
                copyField(saved, table, QStringLiteral("AlarmTime"));
                copyField(saved, table, QStringLiteral("ActionMessage"));
                copyField(saved, table, QStringLiteral("ActionActive"));
                copyField(saved, table, QStringLiteral("ActionHint"));
                table.post();
            }
        };
        rebuildTable(m_tools, reminders, steps);
    }
    if (openForTest(reminders)) {
        m_tools.AddTableKey(reminders, QStringLiteral("TicklerKey"));
        m_tools.CloseTable(reminders);
    }
}

// A field that a definition holds and its stored table lacks, with no record
// of the data set ever having had it (the lost ones were named first), marks
// an older layout than the tests above know: the table is rebuilt in its
// current layout keeping its rows, so that no table opens without a field the
// program reads.
void TLayoutCheck::addMissingFields()
{
    for (const CreationEntry& entry : creationTable()) {
        const QString name = QString::fromLatin1(entry.datasetName);
        if (name == QLatin1String("repTempTable"))
            continue;
        const db::TableDef definition = entry.definition();
        const std::optional<db::TableDef> stored = dataSet().readTableDef(definition.fileName);
        if (!stored)
            continue;
        const bool lacksField = std::any_of(definition.fields.begin(), definition.fields.end(),
                                            [&](const db::FieldDef& field) { return stored->fieldIndex(field.name) < 0; });
        db::Table* table = m_module.tableByName(name);
        if (!lacksField || !table)
            continue;
        if (table->tableName().isEmpty())
            table->setTableName(QString::fromLatin1(entry.fileCreated));
        rebuildTable(m_tools, *table);
    }
}

// An index the data set lacks (it went with a field recreated empty, or was
// dropped outside the program) is made again, so that what it keeps unique
// stays unique and what it orders is read in order. Rows that already repeat
// a unique key keep that index from being made: the clerk is told which,
// and the next opening tries again.
void TLayoutCheck::makeMissingIndexes()
{
    const QString directory = m_tools.GetAliasPath(zynAlias());
    for (const db::TableDef& definition : storedTableDefs()) {
        std::vector<db::IndexDef> refused;
        dataSet().makeMissingIndexes(definition, &refused);
        for (const db::IndexDef& index : refused)
            ui::showInformation(repeatedKeyText(directory, definition.fileName, index.fields));
    }
}

QString TLayoutCheck::repeatedKeyText(const QString& directory, const QString& table, const QStringList& fields)
{
    QStringList captions;
    for (const QString& field : fields)
        captions << fieldCaption(table, field);
    return QStringLiteral("The data set in ") + directory + QStringLiteral(" holds ") + tableWords(table).many
           + QStringLiteral(" that have the same ") + captions.join(QStringLiteral(" and "))
           + QStringLiteral(" as another; no two may share them.\r\nDelete the repeated ones; until then nothing "
                            "keeps them apart.");
}

// The older layout of the state agencies lacked all five fields that came
// with the IFTA flag; its rows get their defaults ("S" mileage tax type,
// taxable miles, the IFTA flag "Y" when it lacks that too). A table that lacks
// only some of them is no layout the program wrote: it has lost them, and
// filling them would make every state an IFTA member (Mexico included) with
// "S" for its mileage tax type. They are named as lost and come back blank,
// to be entered again, when the user agrees.
void TLayoutCheck::upgradeStateAgencies(const QString& fileName, const StructureList& fields)
{
    static const char* const OlderLayoutLacks[] = {"MileageTaxType", "TaxWhichMiles", "TaxWhichMilesFuel",
                                                   "StateIdNumber", "StateAccountNumber"};
    QStringList lost;
    for (const char* name : OlderLayoutLacks)
        if (!FindField(QString::fromLatin1(name), fields))
            lost << fileName + QStringLiteral(": ") + QString::fromLatin1(name);
    if (lost.size() == static_cast<qsizetype>(std::size(OlderLayoutLacks))) {
        UpdateStateAgencyTable(m_tools, fields, StateAgencyDefaults::Filled);
        return;
    }
    if (!FindField(QStringLiteral("IFTAEntity"), fields))
        lost << fileName + QStringLiteral(": IFTAEntity");
    askToRecreateLost(lost);
    UpdateStateAgencyTable(m_tools, fields, StateAgencyDefaults::Blank);
}

// The structure tests of the remaining tables: a table found in an old
// layout goes to its upgrade; a missing one has been created by ensureTables.
void TLayoutCheck::checkLayouts()
{
    auto fieldsOf = [](const db::TableDef& def) {
        StructureList fields;
        BuildFieldList(def, fields);
        return fields;
    };
    auto lacksAny = [](const StructureList& list, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (!FindField(QString::fromLatin1(name), list))
                return true;
        }
        return false;
    };

    if (const auto def = storedDef(m_module.StateTable)) {
        const StructureList fields = fieldsOf(*def);
        if (lacksAny(fields, {"MileageTaxType", "TaxWhichMiles", "TaxWhichMilesFuel", "StateIdNumber",
                              "StateAccountNumber", "IFTAEntity"}))
            upgradeStateAgencies(def->fileName, fields);
    }

    if (const auto def = storedDef(m_module.CompanyTable)) {
        const StructureList fields = fieldsOf(*def);
        if (lacksAny(fields, {"DataEntryAutoInsert", "ckFuelAgainstMileage", "DefaultDataPath", "ExtendedPreferences"}))
            UpdateCompanyTable(m_tools, fields);
    }

    // The jurisdiction list: too few fields, or a row missing.
    if (const auto def = storedDef(m_module.StateLookupTable)) {
        if (def->fields.size() < 3 || dataSet().rowCount(m_module.StateLookupTable.tableName()) < 62)
            UpdateStateLookupTable(m_tools);
    }

    if (const auto def = storedDef(m_module.TaxCalculationTable)) {
        const StructureList fields = fieldsOf(*def);
        StructureList indexes;
        BuildIndexList(m_module.TaxCalculationTable, indexes);
        if (lacksAny(fields, {"TaxableGallons", "SortOrder"}) || !FindIndex(QStringLiteral("idxSortOrder"), indexes))
            UpdateTaxCalculationTable(m_tools, fields);
    }

    if (storedDef(m_module.TaxIdTable)) {
        StructureList indexes;
        if (BuildIndexList(m_module.TaxIdTable, indexes) && !FindIndex(QStringLiteral("idxTaxCalcId"), indexes))
            UpdateTaxIdTable(m_tools);
    }

    // The current per-tractor set layout has 11 fields and 5 indexes.
    if (const auto def = storedDef(m_module.TruckCalcIDTable)) {
        const StructureList fields = fieldsOf(*def);
        StructureList indexes;
        BuildIndexList(m_module.TruckCalcIDTable, indexes);
        if (fields.count <= 10 || indexes.count <= 4)
            UpdateTruckCalcIdTable(m_tools, fields);
    }

    // The per-tractor lines; old layout or not, lines without their set
    // number then get it from their tractor set.
    if (const auto def = storedDef(m_module.TruckCalculationTable)) {
        const StructureList fields = fieldsOf(*def);
        StructureList indexes;
        BuildIndexList(m_module.TruckCalculationTable, indexes);
        if (lacksAny(fields, {"IFTAFuelTax", "SortOrder", "WDTRate"})
            || !FindIndex(QStringLiteral("idxSortOrder"), indexes))
            UpdateTruckCalculationTable(m_tools, fields);
        ProcessTruckCalculationTable(m_tools);
    }

    if (const auto def = storedDef(m_module.StateCalculationTable)) {
        if (lacksAny(fieldsOf(*def), {"LadenWeight", "UnLadenWeight"}))
            UpdateStateCalculationTable(m_tools);
    }

    if (const auto def = storedDef(m_module.EditTaxRateTable)) {
        const StructureList fields = fieldsOf(*def);
        StructureList indexes;
        BuildIndexList(m_module.EditTaxRateTable, indexes);
        if (fields.count < 18 || !FindField(QStringLiteral("FuelSurchargeTaxFlag"), fields)
            || !FindIndex(QStringLiteral("idxSortOrder"), indexes))
            UpdateEditTaxRateTable(m_tools);
    }

    // After the agencies: the stored rates take fields from them.
    if (const auto def = storedDef(m_module.StateTaxRateTable)) {
        if (lacksAny(fieldsOf(*def), {"FuelSurchargeTaxFlag"}))
            UpdateStateTaxRateTable(m_tools);
    }

    // Tractors whose key the table numbered by itself.
    if (const auto def = storedDef(m_module.TruckTable)) {
        const bool oldKey = std::any_of(def->fields.begin(), def->fields.end(), [](const db::FieldDef& field) {
            return field.type == db::FieldType::AutoInc
                   && field.name.compare(QLatin1String("truckkey"), Qt::CaseInsensitive) == 0;
        });
        if (oldKey)
            UpdateTruckTable(m_tools);
    }

    if (const auto def = storedDef(m_module.TrailerTable)) {
        if (lacksAny(fieldsOf(*def), {"AvailableFromDate", "AvailableToDate"}))
            UpdateTrailerTable(m_tools);
    }

    // Lines entered without a driver get the first driver of their trip.
    if (const auto def = storedDef(m_module.TripRevenueTable)) {
        if (lacksAny(fieldsOf(*def), {"InvoiceNumber"}))
            UpdateTripRevenueTable(m_tools);
    }
    fillMissingDrivers(m_tools, m_module.TripRevenueTable, false);
    if (const auto def = storedDef(m_module.TripExpenseTable)) {
        if (lacksAny(fieldsOf(*def), {"Quantity"}))
            UpdateTripExpenseTable(m_tools);
    }
    fillMissingDrivers(m_tools, m_module.TripExpenseTable, true);

    if (const auto def = storedDef(m_module.ItemCodeTable)) {
        if (lacksAny(fieldsOf(*def), {"TractorFuel"}))
            UpdateItemCodeTable(m_tools);
    }
}

}  // namespace ledgrix::data
