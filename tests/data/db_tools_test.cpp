// Opening and closing the database, aliases, the temporary directory, table
// titles, and the creation of tables on demand.

#include "module_fixture.h"
#include "support/recording_messages.h"

#include "data/tables/table_definitions.h"

#include <QDir>
#include <QFileInfo>
#include <tuple>

namespace ledgrix::data::test {
namespace {

using DbTools = ModuleTest;

using ledgrix::test::RecordingMessages;

// Opening an empty data set creates the stored tables, puts the supplied rows into two of them and
// opens the five core tables. The seven trip tables exist afterwards but stay closed.
TEST_F(DbTools, OpenOnFreshDataSetCreatesEveryTableAndOpensTheCoreTables)
{
    openDB();
    for (const db::TableDef& def : storedTableDefs())
        EXPECT_TRUE(database().tableExists(def.fileName)) << def.fileName.toStdString();
    // These two tables come with rows of their own. CreateOrOpen has to give the same counts when
    // it creates them singly, as a later test checks.
    EXPECT_EQ(62, database().rowCount("States.db"));
    EXPECT_EQ(2, database().rowCount("zynItemCode.db"));

    for (db::Table* core : {&module.KeyTable, &module.StateTable, &module.TicklerTable, &module.CompanyTable,
                            &module.StateLookupTable})
        EXPECT_TRUE(core->active()) << core->name().toStdString();
    for (db::Table* trip : {&module.TripTable, &module.TripDriverTable, &module.TripTrailerTable,
                            &module.TripExpenseTable, &module.TripFuelTable, &module.tripMileageTable,
                            &module.TripRevenueTable})
        EXPECT_FALSE(trip->active()) << trip->name().toStdString();
    for (const QString& name : module.DefaultIndexNames)
        EXPECT_EQ(QString(), name);
    // A new counter starts at 1. The comparison is with an optional, so a missing counter fails
    // here just as a wrong value does.
    EXPECT_EQ(std::optional<std::int64_t>(1), counter("TRUCKTABLE"));
    EXPECT_EQ(std::optional<std::int64_t>(1), counter("TICKLERTABLE"));
}

// No table of that name exists, so the open fails when it reaches StateTable. The failure comes
// back as false with a text in lastError(), not as an exception.
TEST_F(DbTools, OpenFailureAfterTheLayoutCheckKeepsItsReason)
{
    module.StateTable.setTableName("nosuchtable.db");
    EXPECT_FALSE(tools.OpenDB());
    EXPECT_FALSE(tools.lastError().isEmpty());
}

// Index name and filter are settings of the dataset and can outlast its closing. CloseTable has to
// clear them in any case, or the next user of the shared table would open it narrowed or in
// another order.
TEST_F(DbTools, CloseTableClearsIndexAndFilterEvenWhenClosed)
{
    openDB();
    db::Table& trucks = module.TruckTable;
    trucks.open();
    trucks.setIndexName("TruckIDIdx");
    trucks.setFilter(db::Filter::equals("TruckId", db::Value("T1")));
    trucks.setFiltered(true);
    // Closed beforehand, so that CloseTable meets an inactive table and may not stop at that.
    trucks.close();

    tools.CloseTable(trucks);
    EXPECT_FALSE(trucks.active());
    EXPECT_EQ(QString(), trucks.indexName());
    EXPECT_EQ(QString(), trucks.filterText());
    EXPECT_FALSE(trucks.filtered());
}

// The path comes back with or without its last separator, just as it was registered, so a caller
// that adds a file name cannot count on one. An unknown alias gives an empty string, not an error.
TEST_F(DbTools, AliasPathIsReturnedAsRegistered)
{
    session().addStandardAlias("withsep", "/srv/ledgrix/data/");
    session().addStandardAlias("nosep", "/srv/ledgrix/data");
    EXPECT_EQ(QString("/srv/ledgrix/data/"), tools.GetAliasPath("withsep"));
    EXPECT_EQ(QString("/srv/ledgrix/data"), tools.GetAliasPath("nosep"));
    EXPECT_EQ(QString(), tools.GetAliasPath("nosuchalias"));
    EXPECT_EQ(dataDir(), tools.GetAliasPath("zyn"));
}

// The lookup respects case: TripTable has a title, triptable has none. A name without an entry
// gets the starred text and never an empty title, and that includes KeyTable, although the module
// has such a table.
TEST_F(DbTools, TitlesMatchComponentNamesExactly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"TripTable", "Trip Table"},
        {"TruckTable", "Tractor Table"},
        {"tsCityTable", "City/Truckstop Table"},
        {"TaxIDGroupTable", "TaxIDGroup Table (table)"},
        {"adhoc", "adhoc (internal)"},
        {"tripTrailerQuery", "TripTrailer Query (internal)"},
        {"triptable", "***** Unknown table *****"},
        {"KeyTable", "***** Unknown table *****"},
        {"qsort", "***** Unknown table *****"},
        {"", "***** Unknown table *****"},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(QString(title), TDBTools::dbNameToTableName(name)) << name;
}

// Gives each test an open data set with one company row whose TemporaryPath is unset. That row is
// what CheckCreateTempDir reads and, where needed, fills.
class TempDir : public ModuleTest {
protected:
    void SetUp() override
    {
        openDB();
        insertRow("zynCompany", {"CompanyKey", "Name"}, {1, "Acme Hauling"});
        // openDB() opened the table before the row was inserted, so the cursor is moved onto it
        // here.
        module.CompanyTable.first();
    }
    // The part of the warning that all the offers share, after an intro that says what is wrong
    // with the path. Line breaks are CR LF, and the folder offered is always temp under the data
    // directory.
    QString offerText(const QString& intro) const
    {
        return intro
               + "This will cause some reports to fail.  Click \"OK\" to allow this program \r\n"
                 "to create a temporary directory at "
               + dataDir()
               + "/temp\r\n"
                 "Click Cancel to continue without creating a temporary directory.\r\n"
                 "If you click Cancel you must create a temporary directory and enter that location \r\n"
                 "in the Utility->Edit Company / Preferences screen.";
    }
    // A path that was never set reads as an empty string.
    QString storedPath()
    {
        module.CompanyTable.first();
        return module.CompanyTable.field("TemporaryPath").asString();
    }
    const QString noPath = "There is no temporary directory path specified in the Company setup screen.\r\n";
};

// OK leads to three results: the folder exists, its path is in the company row, and a second box
// confirms it. The boxes are scripted in the order they appear.
TEST_F(TempDir, EmptyPathAnsweredOkCreatesAndStoresTheFolder)
{
    script.expect(ui::MessageKind::Warning, offerText(noPath), ui::Answer::Ok);
    script.expect(ui::MessageKind::Information, "Temporary directory created");
    tools.CheckCreateTempDir();
    EXPECT_EQ(dataDir() + "/temp", storedPath());
    EXPECT_TRUE(QFileInfo(dataDir() + "/temp").isDir());
}

// Cancel touches neither the company row nor the disk, and no confirmation is scripted.
TEST_F(TempDir, EmptyPathAnsweredCancelStoresNothing)
{
    script.expect(ui::MessageKind::Warning, offerText(noPath), ui::Answer::Cancel);
    tools.CheckCreateTempDir();
    EXPECT_EQ(QString(), storedPath());
    EXPECT_FALSE(QFileInfo(dataDir() + "/temp").exists());
}

TEST_F(TempDir, MissingStoredPathIsReplacedByTheProposedFolder)
{
    // This folder is never created. The offer names the temp folder under the data directory
    // instead, and OK overwrites the stored path with that.
    const QString gone = rootDir() + "/gone";
    module.CompanyTable.edit();
    module.CompanyTable.field("TemporaryPath").setValue(gone);
    module.CompanyTable.post();
    script.expect(ui::MessageKind::Warning,
                  offerText("The temporary directory path \"" + gone
                            + "\" specified in the Company setup screen\r\ndoes not exist.  "),
                  ui::Answer::Ok);
    script.expect(ui::MessageKind::Information, "Temporary directory created");
    tools.CheckCreateTempDir();
    EXPECT_EQ(dataDir() + "/temp", storedPath());
}

// The stored directory exists, so no box is scripted and the path has to stay as it is.
TEST_F(TempDir, ExistingWritablePathAsksNothing)
{
    module.CompanyTable.edit();
    module.CompanyTable.field("TemporaryPath").setValue(rootDir());
    module.CompanyTable.post();
    tools.CheckCreateTempDir();
    EXPECT_EQ(rootDir(), storedPath());
}

// Two programs starting together on a company record with no temporary path
// while the data set's temp folder exists: the other program stores a path
// while this start-up fills it. No box, no failure: what is stored stands.
TEST_F(TempDir, APathAnotherProgramStoresMeanwhileIsTakenWithoutABox)
{
    ASSERT_TRUE(QDir().mkpath(dataDir() + "/temp"));
    const std::pair<const char*, QString> cases[] = {
        {"the same path", dataDir() + "/temp"},
        {"another path", rootDir()},
    };
    for (const auto& [what, othersPath] : cases) {
        SCOPED_TRACE(what);
        // Clears the path again for each case, since the case before left one stored.
        shellWrite("UPDATE zynCompany SET TemporaryPath = NULL");
        // A plain copy for the hook to capture, as a lambda cannot capture a structured binding
        // before C++20.
        const QString path = othersPath;
        // The hook runs after the module has begun its edit and before the row is written, so the
        // other program's commit falls exactly between the two.
        module.CompanyTable.beforePost = [this, path](db::Dataset&) {
            ledgrix::test::commitAsAnotherProgram(dataDir(),
                                                  "UPDATE zynCompany SET TemporaryPath = '" + path + "'");
        };
        EXPECT_NO_THROW(tools.CheckCreateTempDir());
        module.CompanyTable.beforePost = nullptr;
        // No edit may be left pending after the clash, or the table would carry it into the next
        // case.
        EXPECT_EQ(db::Dataset::State::Browse, module.CompanyTable.state());
        EXPECT_EQ(othersPath, storedPath());
    }
}

// A table that is gone is created again together with its supplied rows, not just as an empty
// layout. It is closed before it is dropped, so nothing is using it at that moment.
TEST_F(DbTools, CreateOrOpenCreatesMissingSeededTables)
{
    openDB();
    const std::tuple<db::Table*, const char*, int> cases[] = {
        {&module.ItemCodeTable, "zynItemCode.db", 2},
        {&module.StateLookupTable, "States.db", 62},
    };
    for (const auto& [table, file, rows] : cases) {
        tools.CloseTable(*table);
        database().dropTable(file);
        ASSERT_TRUE(tools.CreateOrOpen(*table)) << file;
        EXPECT_EQ(rows, table->recordCount()) << file;
        tools.CloseTable(*table);
    }
}

// The group-totals dataset has no table name of its own: the first open finds
// the existing file, whose rows survive.
TEST_F(DbTools, CreateOrOpenOpensTheExistingGroupTotalsTable)
{
    openDB();
    insertRow("taxidgroup", {"TaxCalculationID"}, {3});
    ASSERT_TRUE(tools.CreateOrOpen(module.TaxIDGroupTable));
    EXPECT_EQ(1, module.TaxIDGroupTable.recordCount());
    tools.CloseTable(module.TaxIDGroupTable);
}

// By truck ID the order is A, B, so last() is on B, the row with key 1. Reopening in that order
// would land on A, and losing the index would show in its name, so the two checks together catch
// either change.
TEST_F(DbTools, CreateOrOpenOnAnOpenTableChangesNothing)
{
    openDB();
    insertRow("zynTruck", {"TruckKey", "TruckId"}, {1, "B"});
    insertRow("zynTruck", {"TruckKey", "TruckId"}, {2, "A"});
    db::Table& trucks = module.TruckTable;
    trucks.open();
    trucks.setIndexName("TruckIDIdx");
    trucks.last();
    EXPECT_TRUE(tools.CreateOrOpen(trucks));
    EXPECT_EQ(QString("TruckIDIdx"), trucks.indexName());
    EXPECT_EQ(QString("B"), trucks.field("TruckId").asString());
    tools.CloseTable(trucks);
}

// Each open resolves the alias anew: after the alias moves, the same dataset
// opens (and, when missing, creates) its table in the new data set.
TEST_F(DbTools, CreateOrOpenFollowsTheAliasToANewDataSet)
{
    openDB();
    ASSERT_TRUE(tools.CreateOrOpen(module.TruckTable));
    // Lets go of the first data set before the alias is pointed elsewhere.
    tools.CloseDB();

    const QString second = rootDir() + "/second";
    ASSERT_TRUE(QDir().mkpath(second));
    session().modifyAlias("zyn", {"PATH=" + second + "/"});
    ASSERT_TRUE(tools.CreateOrOpen(module.TruckTable));
    EXPECT_TRUE(session().database(second).tableExists("zynTruck.db"));
    // QDir brings both paths to the same form, so the separator at the end of the alias path makes
    // no difference.
    EXPECT_EQ(QDir(second).absolutePath(), QDir(module.TruckTable.database().directory()).absolutePath());
    tools.CloseTable(module.TruckTable);
}

// The creation entry's file exists, so nothing is created and the second
// open fails with the dataset's component name.
TEST_F(DbTools, CreateOrOpenOfAnExistingTableThatWillNotOpenNamesTheDataset)
{
    openDB();
    module.TripTable.setTableName("zynTripElsewhere.db");
    script.expect(ui::MessageKind::Error,
                  "The table TripTable does not have a creation block in the routine CreateOrOpen");
    EXPECT_FALSE(tools.CreateOrOpen(module.TripTable));
    EXPECT_TRUE(database().tableExists("zynTrip.db"));
}

// With zynTrip.db dropped, the creation entry for TripTable does run and makes that file. The
// dataset still looks for zynTripElsewhere.db and cannot open, so the message differs from the one
// above and names the path that was wanted.
TEST_F(DbTools, CreateOrOpenReportsATableItCreatedButCannotOpen)
{
    openDB();
    database().dropTable("zynTrip.db");
    module.TripTable.setTableName("zynTripElsewhere.db");
    script.expect(ui::MessageKind::Error,
                  "Unable to create (or set to active) table TripTable(" + dataDir() + "/zynTripElsewhere.db)");
    EXPECT_FALSE(tools.CreateOrOpen(module.TripTable));
    EXPECT_TRUE(database().tableExists("zynTrip.db"));
}

// By default a table with rows is not replaced: the error ends in a box and a false result, and
// the row survives. With ReplaceRows::Yes the same call makes the table anew, empty.
TEST_F(DbTools, DefinitionRefusesToReplaceATableHoldingRows)
{
    openDB();
    insertRow("zynTrip", {"TripKey"}, {5});
    {
        // Collects the boxes while it lives, so that only the beginning and the end of the text
        // need checking and the reason in between is left open. The block ends it before the
        // second call.
        RecordingMessages boxes;
        EXPECT_FALSE(tools.MakeTripTable(dataDir() + "/"));
        // Stops here unless there is exactly one box, because boxes[0] is read next.
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(ui::MessageKind::Error, boxes.boxes[0].kind);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith("EDatabaseError: "));
        EXPECT_TRUE(boxes.boxes[0].text.endsWith(".  Table creation failed for table " + dataDir() + "/zynTrip.db"))
            << boxes.boxes[0].text.toStdString();
    }
    EXPECT_EQ(1, database().rowCount("zynTrip.db"));

    EXPECT_TRUE(tools.MakeTripTable(dataDir() + "/", TDBTools::ReplaceRows::Yes));
    EXPECT_EQ(0, database().rowCount("zynTrip.db"));
}

}  // namespace
}  // namespace ledgrix::data::test
