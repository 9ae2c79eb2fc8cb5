// The data module's services: trip numbers and dates, tractor look-ups, the
// jurisdiction list, default indexes, trip filters and the trip lists.

#include "module_fixture.h"

#include <map>

namespace ledgrix::data::test {
namespace {

// Starts each test with an open database and adds a short way to store trips.
class DataModule : public ModuleTest {
protected:
    void SetUp() override { openDB(); }

    // The trip ID is T followed by the key, and the trip ends three days after it starts.
    void addTrip(int key, ledgrix::Date start)
    {
        insertRow("zynTrip", {"TripKey", "TripId", "StartDate", "EndDate"},
                  {key, QString("T%1").arg(key), start, start.addDays(3)});
    }
};

// A grid of cells in memory, as the trip entry dialog's pick grids hold them.
class MemoryGrid final : public PickGrid {
public:
    int tag() const override { return m_tag; }
    void setTag(int tag) override { m_tag = tag; }
    void setColumnCount(int count) override { columns = count; }
    void setRowCount(int count) override { rows = count; }
    void setColumnWidth(int column, int width) override { widths[column] = width; }
    void setRowHeight(int, int) override {}
    // A cell that was never set reads as empty text, so a test can look at any position without
    // filling the grid first.
    QString cell(int column, int row) const override
    {
        const auto it = m_cells.find({column, row});
        return it == m_cells.end() ? QString() : it->second;
    }
    void setCell(int column, int row, const QString& text) override { m_cells[{column, row}] = text; }

    int columns = 0;
    // Starts at -1 so that a row count of 0 set by the code under test differs from one never set.
    // The tag below starts at -1 for the same reason.
    int rows = -1;
    std::map<int, int> widths;

private:
    int m_tag = -1;
    std::map<std::pair<int, int>, QString> m_cells;
};

TEST_F(DataModule, MaxTripNumberIsOneForAnEmptyTable)
{
    EXPECT_EQ(1, module.GetMaxTripNumber());
}

TEST_F(DataModule, MaxTripNumberIsTheHighestKeyAndTheTripTableStays)
{
    // The highest key is stored in the middle, so taking the last row added would give 5 instead
    // of 17.
    for (int key : {3, 17, 5})
        addTrip(key, ledgrix::Date::fromYmd(2024, 1, key));
    module.TripTable.open();
    // Parks the table on trip 5; the lookup must find 17 without moving it.
    module.TripTable.findKey({5});
    EXPECT_EQ(17, module.GetMaxTripNumber());
    EXPECT_EQ(5, module.TripTable.field("TripKey").asInt());
    tools.CloseTable(module.TripTable);
}

TEST_F(DataModule, LastTripDateIsEmptyForAnEmptyTable)
{
    EXPECT_TRUE(module.GetLastTripDate(ledgrix::Date::fromYmd(2025, 6, 1)).isEmpty());
}

TEST_F(DataModule, LastTripDateIsTheLatestStartWhateverTheArgument)
{
    // The latest start belongs to the second trip, so neither the last one added nor the highest
    // key gives the right answer.
    addTrip(1, ledgrix::Date::fromYmd(2024, 3, 9));
    addTrip(2, ledgrix::Date::fromYmd(2024, 11, 2));
    addTrip(3, ledgrix::Date::fromYmd(2023, 12, 30));
    // One argument lies before all the trips and one after them, yet both calls return the same
    // date.
    EXPECT_EQ(ledgrix::Date::fromYmd(2024, 11, 2), module.GetLastTripDate(ledgrix::Date::fromYmd(2000, 1, 1)));
    EXPECT_EQ(ledgrix::Date::fromYmd(2024, 11, 2), module.GetLastTripDate(ledgrix::Date::fromYmd(2030, 1, 1)));
}

TEST_F(DataModule, TruckIdAndKeyTranslateAndUnknownLeavesTheTableAsItWas)
{
    insertRow("zynTruck", {"TruckKey", "TruckId"}, {4, "RIG-4"});
    insertRow("zynTruck", {"TruckKey", "TruckId"}, {9, "RIG-9"});
    db::Table& trucks = module.TruckTable;
    trucks.open();
    // Picks an index and a row on purpose, so that the checks after each lookup can tell whether
    // the table was put back.
    trucks.setIndexName("TruckIDIdx");
    trucks.last();

    // An unknown ID gives -1, whereas an unknown key further down gives an empty string.
    EXPECT_EQ(-1, module.TruckId2TruckKey("NOPE"));
    EXPECT_EQ(QString("TruckIDIdx"), trucks.indexName());
    EXPECT_EQ(QString("RIG-9"), trucks.field("TruckId").asString());

    EXPECT_EQ(4, module.TruckId2TruckKey("RIG-4"));
    EXPECT_EQ(QString("RIG-9"), module.TruckKey2TruckId(9));
    EXPECT_EQ(QString(), module.TruckKey2TruckId(77));
    // Checked again after successful lookups, which have to restore the index and the row just as
    // the failed one did.
    EXPECT_EQ(QString("TruckIDIdx"), trucks.indexName());
    EXPECT_EQ(QString("RIG-9"), trucks.field("TruckId").asString());
    tools.CloseTable(trucks);
}

TEST_F(DataModule, StateListSeedsAnEmptyTableWith62Rows)
{
    // Emptied first, because the seeding is expected only when the table holds no rows.
    module.StateLookupTable.emptyTable();
    module.LoadStateList();
    EXPECT_EQ(62, database().rowCount("States.db"));
    ASSERT_EQ(62, module.StateIdList.size());
    EXPECT_EQ(QString("AB"), module.StateIdList.first());  // table order: alphabetical
    EXPECT_EQ(QString("YT"), module.StateIdList.last());
    EXPECT_TRUE(module.StateIdList.contains("MX"));
}

TEST_F(DataModule, StateListLeavesAFilledTableAlone)
{
    module.StateLookupTable.emptyTable();
    // Oregon goes in before Idaho, so the expected ID, OR order shows that the list follows the
    // table's order and not that of insertion.
    insertRow("States", {"StateId", "StateName"}, {"OR", "Oregon"});
    insertRow("States", {"StateId", "StateName"}, {"ID", "Idaho"});
    module.LoadStateList();
    EXPECT_EQ(2, database().rowCount("States.db"));
    EXPECT_EQ(QStringList({"ID", "OR"}), module.StateIdList);

    QStringList items;
    QStringList values;
    // Names and IDs come back in two parallel lists, where the same position means the same state.
    module.LoadStatesDBLookup(items, values, true);
    EXPECT_EQ(QStringList({"Idaho", "Oregon"}), items);
    EXPECT_EQ(QStringList({"ID", "OR"}), values);
}

TEST_F(DataModule, DefaultIndexesSkipATableLackingItsIndex)
{
    for (db::Table* table : {&module.TripDriverTable, &module.TripTrailerTable})
        table->open();
    // Slot 0 gets an index that does not exist and slot 5 a valid one. The bad name must leave its
    // table on the index it had, without keeping the later table from getting its own.
    module.DefaultIndexNames[0] = "NoSuchIdx";         // TripDriverTable
    module.DefaultIndexNames[5] = "TripKeyTrailerKeyIdx";  // TripTrailerTable
    module.TripDriverTable.setIndexName("DriverKeyIdx");
    module.SetDefaultIndexes();
    EXPECT_EQ(QString("DriverKeyIdx"), module.TripDriverTable.indexName());
    EXPECT_EQ(QString("TripKeyTrailerKeyIdx"), module.TripTrailerTable.indexName());
    tools.CloseTable(module.TripDriverTable);
    tools.CloseTable(module.TripTrailerTable);
}

TEST_F(DataModule, TripFiltersNarrowTheDetailTablesToOneTrip)
{
    // One fuel entry for each of two trips, so filtering on trip 11 has to leave exactly entry 2.
    insertRow("zynTripFuel", {"FuelEntryKey", "TripKey"}, {1, 10});
    insertRow("zynTripFuel", {"FuelEntryKey", "TripKey"}, {2, 11});
    module.TripFuelTable.open();
    module.SetTripFilters(11);
    EXPECT_EQ(1, module.TripFuelTable.recordCount());
    EXPECT_EQ(2, module.TripFuelTable.field("FuelEntryKey").asInt());
    module.ClearTripFilters();
    EXPECT_EQ(2, module.TripFuelTable.recordCount());
    tools.CloseTable(module.TripFuelTable);
}

TEST_F(DataModule, DriverNameWithoutMiddleNameIsNotBlank)
{
    // MiddleName is left null. Joining a null to text in SQL gives null, which would blank the
    // whole name.
    insertRow("ZYNDRIVER", {"DriverKey", "FirstName", "LastName"}, {3, "Ann", "Lee"});
    insertRow("zynTripDriver", {"TripDriverNo", "TripKey", "DriverKey"}, {1, 20, 3});
    // The query takes its trip from CurrentTrip, so the key must be set before the refresh.
    module.CurrentTrip.TripKey = 20;
    module.RefreshTripDriverQuery();
    ASSERT_EQ(1, module.tripDriverQuery.recordCount());
    EXPECT_EQ(QString("Lee, Ann"), module.tripDriverQuery.field("Name").asString().trimmed());
    module.tripDriverQuery.close();
}

TEST_F(DataModule, DriverListSavesAndLoadsThroughTheGrid)
{
    // A known starting value lets the test see how many numbers the save draws.
    setCounter("TRIPDRIVERTABLE", 7);
    insertRow("ZYNDRIVER", {"DriverKey", "FirstName", "LastName", "MiddleName"}, {3, "Ann", "Lee", "Q"});
    insertRow("ZYNDRIVER", {"DriverKey", "FirstName", "LastName"}, {4, "Bo", "Ray"});
    addTrip(30, ledgrix::Date::fromYmd(2024, 5, 1));
    // Driver 4 is already on the trip before the save; the two rows expected afterwards show that
    // he is not stored twice.
    insertRow("zynTripDriver", {"TripDriverNo", "TripKey", "DriverKey"}, {1, 30, 4});
    for (db::Table* table : {&module.TripTable, &module.TripDriverTable, &module.DriverTable})
        table->open();

    MemoryGrid chosen;
    // The tag carries the number of drivers and column 3 their keys; the save gets nothing else
    // from this grid.
    chosen.setTag(2);
    chosen.setCell(3, 0, "3");
    chosen.setCell(3, 1, "4");
    module.SaveDriverList(30, chosen);
    EXPECT_EQ(2, database().rowCount("zynTripDriver.db"));
    // The counter moves by two, from 7 to 9, although driver 4 was on the trip before.
    EXPECT_EQ(std::optional<std::int64_t>(9), counter("TRIPDRIVERTABLE"));

    MemoryGrid loaded;
    // Reads the saved drivers back into a fresh grid; the names must come from the driver table,
    // as the saved grid held only keys.
    module.AddDriversToGrid(30, loaded);
    EXPECT_EQ(2, loaded.tag());
    EXPECT_EQ(4, loaded.columns);
    EXPECT_EQ(70, loaded.widths[0]);
    EXPECT_EQ(QString("Lee"), loaded.cell(0, 0));
    EXPECT_EQ(QString("Q"), loaded.cell(2, 0));
    EXPECT_EQ(QString("4"), loaded.cell(3, 1));
    // Loading must not leave the driver table narrowed to this trip.
    EXPECT_FALSE(module.TripDriverTable.filtered());

    MemoryGrid none;
    // A trip without drivers must still set the tag and the row count to 0, not leave the grid's
    // starting values.
    module.AddDriversToGrid(99, none);
    EXPECT_EQ(0, none.tag());
    EXPECT_EQ(0, none.rows);
    EXPECT_EQ(QString(), none.cell(0, 0));
    for (db::Table* table : {&module.TripTable, &module.TripDriverTable, &module.DriverTable})
        tools.CloseTable(*table);
}

}  // namespace
}  // namespace ledgrix::data::test
