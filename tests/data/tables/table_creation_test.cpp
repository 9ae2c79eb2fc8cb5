// Every layout creates in a real data set and reads back as defined, with its
// seed rows.

#include "data/tables/table_definitions.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"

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
