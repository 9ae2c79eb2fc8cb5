// Every layout creates in a real data set and reads back as defined, with its
// seed rows.

#include "data/tables/table_definitions.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/references_unchecked.h"
#include "support/db_fixture.h"
#include "support/qt_printers.h"
#include "support/unguarded_writes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace ledgrix::data {
namespace {

using TableCreation = test::DbTest;

void expectReadsBackEqual(const db::Database& database, const db::TableDef& def, db::Schema schema)
{
    SCOPED_TRACE(def.fileName.toStdString());
    const std::optional<db::TableDef> back = database.readTableDef(def.fileName, schema);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(def.fields.size(), back->fields.size());
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        EXPECT_EQ(def.fields[i].name, back->fields[i].name);
        EXPECT_EQ(def.fields[i].type, back->fields[i].type) << def.fields[i].name.toStdString();
        EXPECT_EQ(def.fields[i].size, back->fields[i].size) << def.fields[i].name.toStdString();
    }
    EXPECT_EQ(def.indexes, back->indexes);
}

TEST_F(TableCreation, EveryStoredTableCreatesAndReadsBack)
{
    for (const db::TableDef& def : storedTableDefs()) {
        database().createTable(def);
        expectReadsBackEqual(database(), def, db::Schema::Main);
        EXPECT_EQ(static_cast<std::int64_t>(def.seedRows.size()), database().rowCount(def.fileName));
    }
    EXPECT_EQ(39, database().tableNames().size());
}

// Each layout replaces the one before in the same file.
TEST_F(TableCreation, WorkLayoutsReplaceEachOther)
{
    for (auto definition : {&repTempStatisticsDef, &repMileDef, &tripSheetWorkDef, &tripSummaryWorkDef}) {
        const db::TableDef def = definition();
        database().createTable(def, db::Schema::Work, true);
        expectReadsBackEqual(database(), def, db::Schema::Work);
    }
}

// The tables whose primary key holds, beside other fields, a key counted up
// for each new row, and that key.
struct CountedKeyCase {
    db::TableDef (*definition)();
    const char* countedKey;
};
const CountedKeyCase countedKeyCases[] = {
    {&companyTableDef, "CompanyKey"},         {&truckTableDef, "TruckKey"},
    {&tripMileageTableDef, "MileKey"},        {&tripFuelTableDef, "FuelEntryKey"},
    {&tripExpenseTableDef, "ItemEntryKey"},   {&tripRevenueTableDef, "RevenueKey"},
    {&taxIdTableDef, "TaxCalculationID"},     {&truckCalcIdTableDef, "TruckCalculationID"},
    {&stateCalcIdTableDef, "TaxCalculationID"},
};

TEST_F(TableCreation, OnlyTheTablesKeyedByACountedKeyAmongOthersNameOne)
{
    QStringList named;
    for (const db::TableDef& def : storedTableDefs())
        if (!def.countedKey.isEmpty())
            named << def.fileName + QStringLiteral(": ") + def.countedKey;
    QStringList expected;
    for (const CountedKeyCase& c : countedKeyCases)
        expected << c.definition().fileName + QStringLiteral(": ") + QString::fromLatin1(c.countedKey);
    named.sort();
    expected.sort();
    EXPECT_EQ(expected.join(u'\n'), named.join(u'\n'));
}

// A key field's value as a test stores it: the `n`th of its type.
db::Value keyValue(db::FieldType type, int n)
{
    switch (type) {
    case db::FieldType::Date: return db::Value(Date::fromYmd(2026, 3, n));
    case db::FieldType::Alpha: return db::Value(QStringLiteral("K%1").arg(n));
    default: return db::Value(n);
    }
}

// Another program changes the rest of the key of a row under edit (a
// tractor's ID, the company name, a road expense line's code): the row is
// still found by its counted key, the change is told like any other, and the
// save after it writes the edit over the row as now stored.
TEST_F(TableCreation, ARowKeepsItsCountedKeyWhenAnotherProgramChangesTheRestOfItsKey)
{
    for (const CountedKeyCase& c : countedKeyCases) {
        const db::TableDef def = c.definition();
        SCOPED_TRACE(def.fileName.toStdString());
        database().createTable(def);
        // The rows stand alone: the records they name are not stored.
        const db::ReferencesUnchecked asGiven;
        const QStringList key = def.primaryIndex()->fields;
        const auto other = std::find_if(key.begin(), key.end(), [&](const QString& f) {
            return f.compare(QString::fromLatin1(c.countedKey), Qt::CaseInsensitive) != 0;
        });
        ASSERT_NE(other, key.end());
        const db::FieldDef& otherField = def.fields[static_cast<std::size_t>(def.fieldIndex(*other))];
        // The field this program edits, and what it types there.
        const auto edited = std::find_if(def.fields.begin(), def.fields.end(), [&](const db::FieldDef& f) {
            const bool typable = (f.type == db::FieldType::Alpha && f.size >= 4) || f.type == db::FieldType::LongInt;
            return typable && !key.contains(f.name, Qt::CaseInsensitive);
        });
        ASSERT_NE(edited, def.fields.end());
        const db::Value typed = edited->type == db::FieldType::Alpha ? db::Value("MINE") : db::Value(42);

        db::Table rows(QStringLiteral("Rows"), def.fileName, test::dataSetAlias());
        rows.open();
        rows.insert();
        for (const QString& field : key)
            rows.field(field).setValue(keyValue(def.fields[static_cast<std::size_t>(def.fieldIndex(field))].type, 1));
        rows.post();
        rows.edit();
        rows.field(edited->name).setValue(typed);
        {
            db::Database another(dataDir());
            auto rename =
                another.prepare(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(def.tableName(), otherField.name));
            rename->bind(1, keyValue(otherField.type, 2));
            ledgrix::test::fixtureWrite([&] { return rename->step(); });
        }
        QStringList told;
        try {
            rows.post();
            ADD_FAILURE() << "wrote over another program's change";
        } catch (const db::RowChanged& e) {
            for (const db::Refusal::ChangedField& f : e.refusal()->changes)
                told << f.field + QStringLiteral(" ") + f.stored.toString();
        }
        const QString renamed = keyValue(otherField.type, 2).toString();
        EXPECT_EQ(QStringList{otherField.name + QStringLiteral(" ") + renamed}, told);
        EXPECT_EQ(typed.toString(), rows.field(edited->name).value().toString());
        rows.post();
        auto stored = database().prepare(
            QStringLiteral("SELECT count(*), max(\"%2\") FROM \"%1\"").arg(def.tableName(), edited->name));
        ASSERT_TRUE(stored->step());
        EXPECT_EQ(1, stored->column(0).toInt());
        EXPECT_EQ(typed.toString(), stored->column(1).toString());
        EXPECT_EQ(renamed, rows.field(otherField.name).value().toString());
        rows.close();
    }
}

// Tractors of an older data set stored without their counted number are
// told apart by their whole key: the save of one never meets the other.
TEST_F(TableCreation, RowsWithoutTheirCountedNumberAreFoundByTheirWholeKey)
{
    database().createTable(truckTableDef());
    shellWrite(QStringLiteral("INSERT INTO zynTruck (TruckID, Model) VALUES ('T1', '379'), ('T2', '579')"));
    db::Table trucks(QStringLiteral("Trucks"), QStringLiteral("zynTruck.db"), test::dataSetAlias());
    trucks.open();
    trucks.last();
    ASSERT_EQ(QStringLiteral("T2"), trucks.field(QStringLiteral("TruckID")).value().toString());
    trucks.edit();
    trucks.field(QStringLiteral("Make")).setValue(db::Value("KW"));
    test::commitAsAnotherProgram(dataDir(), QStringLiteral("UPDATE zynTruck SET Model = '389' WHERE TruckID = 'T1'"));
    trucks.post();
    auto stored = database().prepare(
        QStringLiteral("SELECT group_concat(TruckID || ' ' || Model || ' ' || coalesce(Make, '-'), ', ') FROM "
                       "(SELECT * FROM zynTruck ORDER BY TruckID)"));
    ASSERT_TRUE(stored->step());
    EXPECT_EQ(QStringLiteral("T1 389 -, T2 579 KW"), stored->column(0).toString());
}

// A data set whose layout record was made before its table named a counted
// key takes the key in at the next index check.
TEST_F(TableCreation, ALayoutRecordedWithoutItsCountedKeyTakesItIn)
{
    db::TableDef before = truckTableDef();
    before.countedKey.clear();
    database().createTable(before);
    EXPECT_EQ(QString(), database().readTableDef(before.fileName)->countedKey);
    database().makeMissingIndexes(truckTableDef());
    EXPECT_EQ(QStringLiteral("TruckKey"), database().readTableDef(before.fileName)->countedKey);
}

TEST_F(TableCreation, JurisdictionRowsStored)
{
    database().createTable(stateLookupTableDef());
    EXPECT_EQ(62, database().rowCount("States.db"));
    auto query = database().prepare("select StateName, Country from States where StateId = ?");
    query->bind(1, db::Value("MX"));
    ASSERT_TRUE(query->step());
    EXPECT_EQ(QString("Mexico"), query->column(0).toString());
    EXPECT_TRUE(query->column(1).isNull());
}

TEST_F(TableCreation, TripCodesStoredAndPairUniqueWithoutCase)
{
    database().createTable(itemCodeTableDef());
    auto query = database().prepare("select ItemTaxable, TractorFuel from zynItemCode where ItemCode = ?");
    query->bind(1, db::Value("TF"));
    ASSERT_TRUE(query->step());
    EXPECT_TRUE(query->column(0).toBool());
    EXPECT_TRUE(query->column(1).toBool());
    query->reset();
    query->bind(1, db::Value("RF"));
    ASSERT_TRUE(query->step());
    EXPECT_FALSE(query->column(0).toBool());
    EXPECT_FALSE(query->column(1).toBool());

    // "tf" passes the case-sensitive primary index but not ItemCodeIdx.
    auto insert = database().prepare("insert into zynItemCode (ItemCode, ItemCodeCategory) values (?, ?)");
    insert->bind(1, db::Value("tf"));
    insert->bind(2, db::Value("F"));
    EXPECT_THROW(insert->step(), db::DbError);
}

}  // namespace
}  // namespace ledgrix::data
