/*
 * Exercises how table definitions become stored tables and are read back: creating, replacing,
 * renaming, copying and dropping them, resolving their names, and deriving a definition for tables
 * made by plain SQL. The cases build on a shared trip-like definition, alter a copy of it and look
 * at the outcome through the database object, an open Table or direct SQL. Together they fix two
 * rules callers lean on: names match without regard to case while keeping their stored spelling,
 * and rows are not discarded unless the caller asks for it.
 */
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"
#include "db_test_util.h"

#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;
using namespace ledgrix::test;

using DefinitionTest = DbTest;

TEST_F(DefinitionTest, ReadsBackExactlyAsCreated) {
    TableDef def = tripDef();
    // Adds field types the shared definition lacks, because types that share a storage form in the
    // file could otherwise come back as one another. The 8 shared fields plus these 5 make the 13
    // checked below.
    def.fields.push_back({QStringLiteral("OldKey"), FieldType::AutoInc, 0});
    def.fields.push_back({QStringLiteral("Rate"), FieldType::Float, 0});
    def.fields.push_back({QStringLiteral("Count"), FieldType::SmallInt, 0});
    def.fields.push_back(time(QStringLiteral("AlarmTime")));
    def.fields.push_back(timestamp(QStringLiteral("ActionDateTime")));
    database().createTable(def);
    const auto back = database().readTableDef(QStringLiteral("ZYNTRIP.DB"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(def.fileName, back->fileName);
    EXPECT_EQ(def.fields, back->fields);
    EXPECT_EQ(def.indexes, back->indexes);
    EXPECT_EQ(13u, back->fields.size());
    EXPECT_EQ(4u, back->indexes.size());
    EXPECT_FALSE(database().readTableDef(QStringLiteral("missing.db")).has_value());
}

TEST_F(DefinitionTest, NamesResolveWithoutRegardToCase) {
    database().createTable(tripDef());
    // The same table is meant whether the reference has another case, a data set alias between
    // colons, no .db ending or quotes around it.
    for (const char* ref : {"zynTrip.db", "zyntrip.DB", ":zyn:zynTrip.db", "ZYNTRIP", "\":zyn:zyntrip.db\""})
        EXPECT_TRUE(database().tableExists(QString::fromLatin1(ref))) << ref;
    EXPECT_EQ(QStringLiteral("zynTrip"), sqlTableName(QStringLiteral(":zyn:zynTrip.db")));
    // The final .db is the part removed, so dots inside the name stay; in the next line a folder
    // path and an upper-case ending go as well.
    EXPECT_EQ(QStringLiteral("zynCompany.old.save"), sqlTableName(QStringLiteral("zynCompany.old.save.db")));
    EXPECT_EQ(QStringLiteral("Key"), sqlTableName(QStringLiteral("C:\\data\\Key.DB")));
    EXPECT_EQ((QStringList{"zynTrip.db"}), database().tableNames());
    Table t(QStringLiteral("TripTable"), QStringLiteral("ZYNTRIP.db"), dataSetAlias());
    t.open();
    EXPECT_TRUE(t.findField(QStringLiteral("tripkey")).has_value());
    EXPECT_EQ(QStringLiteral("TripKey"), t.field(QStringLiteral("TRIPKEY")).name());
    // findField reports an unknown name as no value, while field throws; use the first where a
    // field may be missing.
    EXPECT_FALSE(t.findField(QStringLiteral("nope")).has_value());
    EXPECT_THROW(t.field(QStringLiteral("nope")), DbError);
}

TEST_F(DefinitionTest, ReplacingATableThatHoldsRowsIsRefused) {
    database().createTable(tripDef());
    {
        // The inner scope destroys the Table before the definition is created again, so the
        // refusal comes from the stored row and not from an open dataset.
        Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
        t.open();
        addRow(t, {1, "T1"});
    }
    try {
        database().createTable(tripDef());
        FAIL() << "replaced";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("holds data"))) << e.message().toStdString();
    }
    EXPECT_EQ(1, database().rowCount(QStringLiteral("zynTrip.db")));
    TableDef changed = tripDef();
    changed.fields.push_back(alpha(QStringLiteral("Extra"), 5));
    // The last argument allows replacing a table that holds rows. The row is lost: the count falls
    // to 0 and the new layout has 8 + 1 = 9 fields.
    database().createTable(changed, Schema::Main, true);
    EXPECT_EQ(0, database().rowCount(QStringLiteral("zynTrip.db")));
    EXPECT_EQ(9u, database().readTableDef(QStringLiteral("zynTrip.db"))->fields.size());
}

TEST_F(DefinitionTest, SeedRowsAndIndexNamesPerTable) {
    TableDef states;
    states.fileName = QStringLiteral("States.db");
    states.fields = {alpha(QStringLiteral("StateId"), 2), alpha(QStringLiteral("StateName"), 30)};
    states.indexes = {primaryIndex({"StateId"}), secondaryIndex(QStringLiteral("idxSortOrder"), {"StateName"})};
    // A seed row may be shorter than the field list; the fields left over stay null, as the MX row
    // shows at the end of the test.
    states.seedRows = {{"AB", "Alberta"}, {"AK", "Alaska"}, {"MX"}};
    database().createTable(states);
    TableDef other = states;
    other.fileName = QStringLiteral("zynState.db");
    other.seedRows.clear();
    database().createTable(other);  // the same index name in another table
    EXPECT_EQ(3, database().rowCount(QStringLiteral("states.DB")));
    Table t(QStringLiteral("StateLookupTable"), QStringLiteral("states.DB"), dataSetAlias());
    t.open();
    // The primary index orders the rows by StateId, so MX comes last.
    t.last();
    EXPECT_EQ("MX", t.field("StateId").asString());
    EXPECT_TRUE(t.field("StateName").isNull());
}

TEST_F(DefinitionTest, DropRenameAndCopyRows) {
    database().createTable(tripDef());
    {
        Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
        t.open();
        // Values fill the fields from the left, and the ones after Driver are left unset.
        addRow(t, {1, "T1", Date::fromYmd(2024, 1, 1), Fixed::fromInt(10), "Able"});
        addRow(t, {2, "T2", Date::fromYmd(2024, 1, 2), Fixed::fromInt(20), "Baker"});
    }
    database().renameTable(QStringLiteral("zynTrip.db"), QStringLiteral("zynTrip.old.save.db"));
    EXPECT_FALSE(database().tableExists(QStringLiteral("zynTrip.db")));
    EXPECT_EQ(QStringLiteral("zynTrip.old.save.db"), database().readTableDef(QStringLiteral("zynTrip.old.save.db"))->fileName);
    // The new layout: a field gone, a field added, a type changed.
    TableDef now = tripDef();
    // The position counts from 0: TripKey, TripId, StartDate, Revenue, Driver. Changing the order
    // in tripDef would drop another field here.
    now.fields.erase(now.fields.begin() + 4);        // Driver dropped
    now.fields.push_back(alpha(QStringLiteral("Added"), 4));
    now.fields[1] = alpha(QStringLiteral("TripId"), 1);  // too short for "T1"
    // This is the index on Driver. It has to go with its field, because a definition whose index
    // names an unknown field is refused.
    now.indexes.erase(now.indexes.begin() + 1);
    database().createTable(now);
    // The copy goes from the renamed table into the new layout. Text that no longer fits becomes
    // null, neither cut to "T" nor a reason to lose the row, and a field without a source stays
    // null.
    database().copyRows(QStringLiteral("zynTrip.old.save.db"), QStringLiteral("zyntrip.db"));
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    EXPECT_EQ((std::vector<std::int64_t>{1, 2}), walkInts(t, "TripKey"));
    t.first();
    EXPECT_TRUE(t.field("TripId").isNull());
    EXPECT_TRUE(t.field("Added").isNull());
    EXPECT_EQ(Fixed::fromInt(10), t.field("Revenue").asFixed());
    t.close();
    database().dropTable(QStringLiteral("zynTrip.old.save.db"));
    EXPECT_FALSE(database().tableExists(QStringLiteral("zynTrip.old.save.db")));
    // Dropping a table that does not exist is an error, so a caller that is unsure must ask
    // tableExists first.
    EXPECT_THROW(database().dropTable(QStringLiteral("zynTrip.old.save.db")), DbError);
    EXPECT_THROW(database().rowCount(QStringLiteral("missing")), DbError);
}

TEST_F(DefinitionTest, RenameOnlyChangingCase) {
    database().createTable(tripDef());
    // Old and new name are equal when case is ignored, so a plain check that the new name is free
    // would find the table itself and refuse the rename.
    database().renameTable(QStringLiteral("zynTrip.db"), QStringLiteral("ZYNTRIP.DB"));
    EXPECT_EQ((QStringList{"ZYNTRIP.DB"}), database().tableNames());
    // Replacing finds the table under its other spelling and leaves one table, listed with the
    // spelling of the new definition.
    database().createTable(tripDef(), Schema::Main, true);
    EXPECT_EQ((QStringList{"zynTrip.db"}), database().tableNames());
}

TEST_F(DefinitionTest, StorageTypesHaveTheRightAffinity) {
    database().createTable(tripDef());
    {
        Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
        t.open();
        // The text values with leading zeros are the point: SQLite would turn 0123 into the number
        // 123 in a column with numeric affinity.
        addRow(t, {1, "0123", Date::fromYmd(2024, 3, 9), Fixed::fromRaw(12345), "007", true, Fixed::fromRaw(5)});
    }
    // typeof gives the storage class in the file, while reading the column itself gives the
    // converted value. Checking both shows that a date is stored as text yet read as a Date, and
    // that a logical is stored as an integer yet read as true.
    auto st = database().prepare(QStringLiteral(
        "SELECT typeof(TripId), TripId, typeof(StartDate), StartDate, typeof(Revenue), typeof(Done), Done, "
        "typeof(TripKey) FROM zynTrip"));
    ASSERT_TRUE(st->step());
    EXPECT_EQ(Value("text"), st->column(0));
    EXPECT_EQ(Value("0123"), st->column(1));  // no NUMERIC affinity eating the zero
    EXPECT_EQ(Value("text"), st->column(2));
    EXPECT_EQ(Value(Date::fromYmd(2024, 3, 9)), st->column(3));
    EXPECT_EQ(Value("real"), st->column(4));
    EXPECT_EQ(Value("integer"), st->column(5));
    EXPECT_EQ(Value(true), st->column(6));
    EXPECT_EQ(Value("integer"), st->column(7));
    // Joining an empty string makes this an expression, which has no declared column type in
    // SQLite, so the stored text comes back unconverted.
    auto raw = database().prepare(QStringLiteral("SELECT StartDate || '' FROM zynTrip"));
    ASSERT_TRUE(raw->step());
    EXPECT_EQ(Value("2024-03-09"), raw->column(0));
}

TEST_F(DefinitionTest, WorkTablesLiveInTheScratchDatabase) {
    TableDef rp;
    rp.fileName = QStringLiteral("rpTemp.db");
    rp.fields = {alpha(QStringLiteral("TruckId"), 10), money(QStringLiteral("Miles"))};
    database().createTable(rp, Schema::Work);
    EXPECT_TRUE(database().tableExists(QStringLiteral("rpTemp.db"), Schema::Work));
    EXPECT_FALSE(database().tableExists(QStringLiteral("rpTemp.db")));
    Table t(QStringLiteral("repTempTable"), QStringLiteral("rpTemp.db"), dataSetAlias());
    // The schema must be set before opening, as the table exists in the work schema and not in the
    // main one.
    t.setSchema(Schema::Work);
    t.open();
    // T1 goes in before T0 so that the order of insertion differs from the sorted order and the
    // check below can tell them apart.
    addRow(t, {"T1", Fixed::fromInt(7)});
    addRow(t, {"T0", Fixed::fromInt(3)});
    EXPECT_EQ(2, t.recordCount());
    t.first();
    EXPECT_EQ("T1", t.field("TruckId").asString());  // no primary index: the order of insertion
    EXPECT_EQ((QStringList{"rpTemp.db"}), database().tableNames(Schema::Work));
}

TEST_F(DefinitionTest, TablesMadeBySqlGetADerivedDefinition) {
    // Made with SQL alone, this table has no definition saved by createTable, so the field types
    // have to follow from the declared column types: TEXT gives Alpha, REAL gives Number and
    // INTEGER gives LongInt.
    shellWrite(QStringLiteral("CREATE TABLE Legacy (Code TEXT, Amount REAL, N INTEGER, PRIMARY KEY (Code));"
                                      "CREATE INDEX Legacy__idxAmount ON Legacy (Amount)"));
    const auto def = database().readTableDef(QStringLiteral("legacy.db"));
    ASSERT_TRUE(def.has_value());
    ASSERT_EQ(3u, def->fields.size());
    EXPECT_EQ(FieldType::Alpha, def->fields[0].type);
    EXPECT_EQ(FieldType::Number, def->fields[1].type);
    EXPECT_EQ(FieldType::LongInt, def->fields[2].type);
    ASSERT_EQ(2u, def->indexes.size());
    EXPECT_TRUE(def->indexes[0].primary);
    // The stored index name is the table name, two underscores and the index name; the prefix is
    // taken off again in the definition.
    EXPECT_EQ(QStringLiteral("idxAmount"), def->indexes[1].name);
}

TEST_F(DefinitionTest, BadDefinitionsAreRefused) {
    TableDef d = tripDef();
    d.indexes.push_back(secondaryIndex(QStringLiteral("idxBad"), {"NoSuchField"}));
    EXPECT_THROW(database().createTable(d), DbError);
    // A refused definition must leave nothing behind, not even the table without its bad index.
    EXPECT_FALSE(database().tableExists(QStringLiteral("zynTrip.db")));
    TableDef twice = tripDef();
    // Differs from TripId in case alone, and so counts as the same field twice.
    twice.fields.push_back(alpha(QStringLiteral("tripid"), 3));
    EXPECT_THROW(database().createTable(twice), DbError);
}

TEST_F(DefinitionTest, StoredNamesOfATableAndItsOwnIndexes) {
    TableDef trips = tripDef();
    trips.fileName = QStringLiteral("ZynTrip.db");
    database().createTable(trips);
    // SQLite makes an index of its own for the UNIQUE rule. It must not appear among the names
    // below, as it cannot be dropped separately.
    shellWrite(QStringLiteral("CREATE TABLE Legacy (Code TEXT, Amount REAL, UNIQUE (Amount));"
                                      "CREATE INDEX Legacy__idxCode ON Legacy (Code)"));
    EXPECT_EQ(QStringLiteral("ZynTrip"), database().storedTableName(QStringLiteral("zyntrip.DB")));
    EXPECT_EQ(QStringLiteral("Legacy"), database().storedTableName(QStringLiteral("LEGACY")));
    EXPECT_EQ(QString(), database().storedTableName(QStringLiteral("missing.db")));

    QStringList tripIndexes = database().indexNames(QStringLiteral("ZYNTRIP.db"));
    // Sorted so that the comparison does not depend on the order in which the names are returned.
    tripIndexes.sort();
    // The definition has four indexes, but the primary one is not listed here. The prefix takes
    // the stored spelling ZynTrip, not the spelling used in the call.
    EXPECT_EQ((QStringList{"ZynTrip__idxDateDescending", "ZynTrip__idxDriver", "ZynTrip__idxTripId"}), tripIndexes);
    EXPECT_EQ(QStringList{"Legacy__idxCode"}, database().indexNames(QStringLiteral("legacy.db")));
    // An unknown table gives an empty list instead of an exception, unlike rowCount and dropTable.
    EXPECT_EQ(QStringList(), database().indexNames(QStringLiteral("missing.db")));
}
