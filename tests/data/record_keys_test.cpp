// Issuing record keys, the key check at the database open and the rebuild.

#include "module_fixture.h"

#include "platform/db/errors.h"

namespace ledgrix::data::test {
namespace {

class RecordKeys : public ModuleTest {
protected:
    void SetUp() override { openDB(); }

    QString keyBox() const
    {
        return "There is a problem with the key table (" + dataDir() + "/key.db).\r\n"
               "The table will be rebuilt to ensure system integrity. You should contact \r\n"
               "customer support if this message appears again.";
    }

    void addTrucks(std::initializer_list<int> keys)
    {
        for (int key : keys)
            insertRow("zynTruck", {"TruckKey", "TruckId"}, {key, QString("T%1").arg(key)});
    }
};

TEST_F(RecordKeys, FirstKeyWithoutCounterRowIsOneAndRowThenHoldsTwo)
{
    deleteCounter("TRIPFUELTABLE");
    EXPECT_EQ(1, tools.GetTableKey(module.TripFuelTable));
    EXPECT_EQ(std::optional<std::int64_t>(2), counter("TRIPFUELTABLE"));
}

TEST_F(RecordKeys, KeysAreConsecutiveAndCountersIndependent)
{
    EXPECT_EQ(1, tools.GetTableKey(module.TripFuelTable));
    EXPECT_EQ(2, tools.GetTableKey(module.TripFuelTable));
    EXPECT_EQ(1, tools.GetTableKey(module.TruckTable));
    EXPECT_EQ(3, tools.GetTableKey(module.TripFuelTable));
    EXPECT_EQ(1, tools.GetTableKey(module.TrailerTable));
    EXPECT_EQ(2, tools.GetTableKey(module.TruckTable));
}

// While another connection holds the write lock, no key is issued and the
// counter stays; once it is released, issuing goes on where it was.
TEST_F(RecordKeys, KeyIsIssuedOnlyUnderTheWriteLock)
{
    EXPECT_EQ(1, tools.GetTableKey(module.DriverTable));
    {
        db::Database other(dataDir());
        db::Transaction lock(other, db::Transaction::Mode::Immediate);
        EXPECT_THROW(tools.GetTableKey(module.DriverTable), db::DbError);
    }
    EXPECT_EQ(std::optional<std::int64_t>(2), counter("DRIVERTABLE"));
    EXPECT_EQ(2, tools.GetTableKey(module.DriverTable));
}

TEST_F(RecordKeys, CounterAtOrAboveHighestKeyPlusOneIsSound)
{
    addTrucks({3, 7});
    setCounter("TRUCKTABLE", 8);
    EXPECT_TRUE(tools.ValidateTableKey(module.TruckTable, "TruckKey"));
    setCounter("TRUCKTABLE", 20);  // the highest rows were deleted: their numbers stay used
    EXPECT_TRUE(tools.ValidateTableKey(module.TruckTable, "TruckKey"));
    EXPECT_FALSE(tools.KeyTableIntegrityIsBad());

    tools.CloseDB();
    openDB();  // no box: the script holds none
    EXPECT_EQ(std::optional<std::int64_t>(20), counter("TRUCKTABLE"));
}

TEST_F(RecordKeys, LowCounterIsRepairedAtOpenWithoutLoweringOthers)
{
    addTrucks({3, 7});
    setCounter("TRUCKTABLE", 5);      // would issue 7 a second time
    setCounter("DRIVERTABLE", 40);    // ahead of the data: kept
    EXPECT_FALSE(tools.ValidateTableKey(module.TruckTable, "TruckKey"));

    tools.CloseDB();
    script.expect(ui::MessageKind::Information, keyBox());
    openDB();
    EXPECT_EQ(std::optional<std::int64_t>(8), counter("TRUCKTABLE"));
    EXPECT_EQ(std::optional<std::int64_t>(40), counter("DRIVERTABLE"));
    EXPECT_EQ(std::optional<std::int64_t>(1), counter("TRAILERTABLE"));
    EXPECT_EQ(8, tools.GetTableKey(module.TruckTable));
}

TEST_F(RecordKeys, MissingCounterIsRebuiltFromTheData)
{
    insertRow("truckhistorydetail", {"DetailKey"}, {12});
    deleteCounter("TRUCKHISTORYDETAILTABLE");
    EXPECT_TRUE(tools.KeyTableIntegrityIsBad());

    tools.CloseDB();
    script.expect(ui::MessageKind::Information, keyBox());
    openDB();
    EXPECT_EQ(std::optional<std::int64_t>(13), counter("TRUCKHISTORYDETAILTABLE"));
}

// The reminders draw keys from the same table; the rebuild covers them, so a
// reminder key is not issued twice either.
TEST_F(RecordKeys, RebuildCoversTheReminderTable)
{
    insertRow("zynTickler", {"TicklerKey", "ActionHint"}, {4, "call"});
    tools.RebuildTableKeys();
    EXPECT_EQ(std::optional<std::int64_t>(5), counter("TICKLERTABLE"));
    EXPECT_EQ(5, tools.GetTableKey(module.TicklerTable));
}

TEST_F(RecordKeys, RebuildGivesEmptyTablesOneAndKeepsIssuedCounters)
{
    EXPECT_EQ(1, tools.GetTableKey(module.TripFuelTable));
    EXPECT_EQ(2, tools.GetTableKey(module.TripFuelTable));  // counter 3, table still empty
    tools.RebuildTableKeys();
    EXPECT_EQ(std::optional<std::int64_t>(1), counter("EXCEPTIONTABLE"));
    EXPECT_EQ(std::optional<std::int64_t>(3), counter("TRIPFUELTABLE"));
    EXPECT_TRUE(module.KeyTable.active());
}

TEST_F(RecordKeys, SetTruckKeyRecordsTheHighestTractorKey)
{
    addTrucks({2, 9, 4});
    tools.SetTruckKey();
    EXPECT_EQ(9, module.MaxTruckKey);
    EXPECT_FALSE(module.SettingTruckKey);
}

}  // namespace
}  // namespace ledgrix::data::test
