// The data error repairs: what each pass changes and lists, that a second run
// finds the generic records of the first, and that a failed repair is rolled
// back and says why.

#include "tax_fixture.h"

#include "support/trip_data_builder.h"
#include "tax/data_error_repairs.h"

namespace ledgrix::tax::test {
namespace {

using ui::MessageKind;
using ledgrix::test::TripDataBuilder;
namespace tables = data::tables;

// Seeds a small trip database with known errors, runs DataErrorRepairs over it and compares two
// results: the numbered lines the repair leaves in the shared finding list, and the rows left in
// the tables, read back by SQL. A test calls repairData or builds its own rows first, then adds
// triggers or expected message boxes, and calls repair last. The returned outcome tells a
// completed run from one that ended early or failed. The passes build on each other, so the order
// of the listed lines is checked as well as their words.
class ErrorRepairsTest : public TaxTest {
protected:
    // Clearing the list first keeps the lines of an earlier run out, so a second call in one test
    // is compared from Fix 1 again.
    DataErrorRepairs::Result repair(CheckRange range = {}) {
        list.clear();
        return DataErrorRepairs(list).FixDataErrors(range);
    }
    // The row names driver 1, though no driver record is seeded. That key is free until the repair
    // creates its generic driver, which then gets key 1.
    void driverRow(int no, int tripKey) {
        TripDataBuilder().add(tables::TripDriver, {{"TripDriverNo", no}, {"TripKey", tripKey}, {"DriverKey", 1}});
    }
    void trailerRow(int no, int tripKey) {
        TripDataBuilder().add(tables::TripTrailer, {{"TripTrailerNo", no}, {"TripKey", tripKey}, {"TrailerKey", 1}});
    }
    // Trip 2 lacks driver, trailer and tractor; trips 4 and 5 name tractor 555,
    // which does not exist; trip 1 and trip 3 are gone or empty.
    void repairData() {
        // BaseState IL comes back in the first test as the LicenseState expected of the added
        // tractor 555.
        insert("zynCompany", {"CompanyKey", "Name", "BaseState"}, {db::Value(1), db::Value("Test Freight"), db::Value("IL")});
        // The only item code has category R, so a revenue entry without a code can be given LH,
        // while the expense entry finds no code to take.
        TripDataBuilder().add(tables::ItemCode,
                              {{"ItemCode", "LH"}, {"ItemCodeDesc", "Line haul"}, {"ItemCodeCategory", "R"}});
        // Tractor 101 has no truck record either, yet no added truck is listed for it: the trip is
        // removed as empty before the tractor numbers are checked.
        trip(1, 101, day(2024, 1, 1), day(2024, 1, 2));  // no detail rows at all
        // Tractor number 0 counts as no tractor, so this trip gets the generic one. Its span, 1 to
        // 10 January, gives the dates for the new driver row and for mileage entry 1.
        trip(2, 0, day(2024, 1, 1), day(2024, 1, 10));
        miles(1, 2, "IL", day(2023, 12, 25), "100");              // before the trip
        miles(2, 2, "IL", day(2024, 1, 3), nullptr);              // no miles at all
        // The end date belongs to the span: this entry keeps its date, while entry 1, a week
        // before the start, is moved to the start date.
        miles(3, 2, "IN", day(2024, 1, 10), "50");                // on the end date
        miles(4, 3, "IN", day(2024, 1, 4), "50");                 // trip 3 does not exist
        trip(4, 555, day(2024, 2, 1), day(2024, 2, 5));
        trip(5, 555, day(2024, 2, 6), day(2024, 2, 9));
        // Their own driver and trailer rows keep trips 4 and 5 out of the generic driver and
        // trailer assignments, so only their tractor needs repair.
        for (int key : {4, 5}) {
            driverRow(key, key);
            trailerRow(key, key);
        }
        driverRow(9, 88);   // trip 88 does not exist
        trailerRow(9, 88);
        fuel(1, 99, "IL", day(2024, 1, 1), "10", nullptr);         // trip 99 does not exist
        // Fuel entry 2 holds nothing but its keys and is removed. Entry 3 has a quantity and is
        // repaired twice: 20 February lies after the end of trip 4, so it moves to 5 February, and
        // then it gets a code. The revenue and expense entries lie inside trip 5 and lack only
        // their codes.
        TripDataBuilder()
            .add(tables::TripFuel, {{"FuelEntryKey", 2}, {"TripKey", 4}})  // empty
            .add(tables::TripFuel, {{"FuelEntryKey", 3}, {"TripKey", 4}, {"StateID", "IL"}, {"LogDate", day(2024, 2, 20)},
                                    {"FuelQuantity", num("40")}})  // after, no code
            .add(tables::TripRevenue,
                 {{"RevenueKey", 1}, {"TripKey", 5}, {"ItemDate", day(2024, 2, 7)}, {"RevenueAmount", num("900")}})
            .add(tables::TripExpense,
                 {{"ItemEntryKey", 1}, {"TripKey", 5}, {"ItemDate", day(2024, 2, 7)}, {"ItemAmount", num("25")}});
        // Neither set has lines in taxcalculation. Set 5 is unposted and goes, together with
        // tractor set 8 that points to it; set 6 differs only in being posted and stays. The
        // removal adds no line to the list.
        insert("taxid", {"TaxCalculationID", "CalculationDate", "Posted"}, {db::Value(5), day(2024, 4, 1), db::Value(0)});
        insert("taxid", {"TaxCalculationID", "CalculationDate", "Posted"}, {db::Value(6), day(2024, 4, 1), db::Value(1)});
        insert("truckcalcid", {"TruckCalculationID", "CalculationDate", "TaxCalculationID"},
               {db::Value(8), day(2024, 4, 1), db::Value(5)});
    }

    FindingList list;
};

TEST_F(ErrorRepairsTest, EachPassRepairsAndListsWhatItCan) {
    repairData();
    const DataErrorRepairs::Result result = repair();
    EXPECT_EQ(result.outcome, DataErrorRepairs::Outcome::Completed);
    // The numbers run on through all passes. A generic record is created just before its first
    // assignment, and the orphans of trip 88 are listed for trailers before drivers.
    EXPECT_EQ(list.lines(), (QStringList{
        "Fix 1 : Remove empty trip entry 1(Trip)",
        "Fix 2 : Create generic driver 1(Driver)",
        "Fix 3 : Assign generic driver 1 to trip entry 2(Trip)",
        "Fix 4 : Create generic trailer 1(Trailer)",
        "Fix 5 : Assign generic trailer 1 to trip entry 2(Trip)",
        "Fix 6 : Create generic tractor 1(Tractor)",
        "Fix 7 : Assign generic tractor 1 to trip entry 2(Trip)",
        "Fix 8 : For trip (Key: 2) set mileage entry 1 to date 01/01/2024(TripMileage)",
        "Fix 9 : For trip (Key: 2) removed empty mileage entry 2(TripMileage)",
        "Fix 10 : For trip (Key: 3) removed orphaned mileage entry 4(TripMileage)",
        "Fix 11 : For trip (Key: 88) removed orphaned trailer entry 9(TripTrailer)",
        "Fix 12 : For trip (Key: 88) removed orphaned driver entry 9(TripDriver)",
        "Fix 13 : Adding a \"generic\" truck with Truck No 555(Trip)",
        "Fix 14 : Remove orphaned fuel entry 1(TripFuel)",
        "Fix 15 : Remove empty fuel entry 2(TripFuel)",
        "Fix 16 : Set fuel entry 3 to date 02/05/2024(TripFuel)",
        "Fix 17 : Set fuel entry 3 to item type TF(TripFuel)",
        "Fix 18 : Set revenue entry 1 to item type LH(TripRevenue)",
    }));
    // The error count equals the number of listed lines, so a line added to or dropped from the
    // list changes this figure too.
    EXPECT_EQ(result.errors, 18);

    EXPECT_EQ(count("SELECT COUNT(*) FROM zynTrip WHERE TripKey = 1"), 0);
    // The day in the text is the program's current date, so this holds only while the clock of the
    // test stands at 15 May 2024.
    EXPECT_EQ(row("SELECT LastName, FirstName, ActiveFlag FROM zynDriver"),
              (QStringList{"*Generic*", "Added 05/15/2024", "Y"}));
    // The new assignment covers the whole trip: its dates are copied from the trip's start and
    // end.
    EXPECT_EQ(row("SELECT DriverKey, DateStart, DateEnd FROM zynTripDriver WHERE TripKey = 2"),
              (QStringList{"1", "2024-01-01", "2024-01-10"}));
    EXPECT_EQ(row("SELECT TrailerKey FROM zynTripTrailer WHERE TripKey = 2"), QStringList{"1"});
    EXPECT_EQ(row("SELECT TrailerId, Make, Comments FROM zynTrailer"),
              (QStringList{"*Generic*", "Added 05/15/2024",
                           "This trailer was added on 05/15/2024 by the error correction module."}));
    EXPECT_EQ(row("SELECT TruckNo FROM zynTrip WHERE TripKey = 2"), QStringList{"1"});
    // The inner query sorts by MileKey before the dates are joined: entry 1 at its new date, then
    // entry 3 unchanged. Entries 2 and 4 are gone.
    EXPECT_EQ(row("SELECT group_concat(ItemDate) FROM (SELECT ItemDate FROM zynTripMileage ORDER BY MileKey)"),
              QStringList{"2024-01-01,2024-01-10"});
    EXPECT_EQ(row("SELECT TruckID, FuelType, Model, LicenseState, ActiveFlag, DateAcquired FROM zynTruck "
                  "WHERE TruckKey = 555"),
              (QStringList{"*Generic*", "D", "*Unknown*", "IL", "Y", "2024-05-15"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynTruck"), 2);  // one for both trips of tractor 555
    EXPECT_EQ(row("SELECT FuelEntryKey, LogDate, ItemCode FROM zynTripFuel"), (QStringList{"3", "2024-02-05", "TF"}));
    // No expense code exists: the expense keeps its empty code.
    EXPECT_EQ(row("SELECT ItemCode FROM zynTripExpense"), QStringList{""});
    // The unposted set without lines goes; the posted one keeps its header.
    EXPECT_EQ(row("SELECT group_concat(TaxCalculationID) FROM taxid"), QStringList{"6"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM truckcalcid"), 0);
}

TEST_F(ErrorRepairsTest, ASecondRunFindsTheGenericRecordsOfTheFirst) {
    repairData();
    repair();
    // A trip added after the first run, again without driver, trailer or tractor, so that generic
    // records are needed once more.
    trip(6, 0, day(2024, 3, 1), day(2024, 3, 2));
    // Without a detail row, trip 6 would be removed as empty, as trip 1 was, and nothing would be
    // assigned.
    miles(5, 6, "IL", day(2024, 3, 1), "10");
    repair();
    // No line says "Create", because the records of the first run are reused. No older row is
    // listed again either, so the first run left nothing that a second one would change.
    EXPECT_EQ(list.lines(), (QStringList{"Fix 1 : Assign generic driver 1 to trip entry 6(Trip)",
                                         "Fix 2 : Assign generic trailer 1 to trip entry 6(Trip)",
                                         "Fix 3 : Assign generic tractor 1 to trip entry 6(Trip)"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynDriver"), 1);
}

TEST_F(ErrorRepairsTest, AnAddedTractorNumberIsNotIssuedAgain) {
    repairData();
    repair();
    // The added truck took its key from the trips, not from the key counter. The next key must
    // therefore lie above 555, or a later new tractor would collide with it.
    EXPECT_EQ(tools.GetTableKey(module.TruckTable), 556);
}

TEST_F(ErrorRepairsTest, DatesMoveOnlyIntoASoundTripSpan) {
    // The trip has no EndDate, so there is no complete span that a mileage date could be moved
    // into.
    TripDataBuilder().add(tables::Trip, {{"TripKey", 1}, {"TripID", "1"}, {"StartDate", day(2024, 1, 1)}, {"TruckNo", 0}});
    driverRow(1, 1);
    trailerRow(1, 1);
    // The generic tractor is recognised by its TruckID and not by a fixed key: with key 7 it is
    // still the one assigned, and no second one is created.
    TripDataBuilder().add(tables::Truck, {{"TruckKey", 7}, {"TruckID", "*Generic*"}});
    miles(1, 1, "IL", day(2024, 1, 5), "10");  // after the empty end date: stays
    repair();
    EXPECT_EQ(list.lines(), QStringList{"Fix 1 : Assign generic tractor 7 to trip entry 1(Trip)"});
    EXPECT_EQ(row("SELECT ItemDate FROM zynTripMileage"), QStringList{"2024-01-05"});
}

TEST_F(ErrorRepairsTest, AFailedGenericRecordIsRolledBackAndTheRepairGoesOn) {
    repairData();
    // The trigger must come after repairData, which itself inserts driver rows. It refuses the
    // assignment, by which time the generic driver has already been inserted.
    seed("CREATE TRIGGER fail_link BEFORE INSERT ON zynTripDriver "
         "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    script.expect(MessageKind::Error, "An error occurred while trying to create a \"Generic\" driver. This error "
                                      "indicates that\r\nthere might be problems with the data tables rather than "
                                      "the data.  You should run \r\nthe \"File->Repair Data Files\" option as soon "
                                      "as this process completes, and then try this process again.\r\n\r\n"
                                      "INSERT INTO zynTripDriver (TripDriverNo, TripKey, DriverKey, DateStart, "
                                      "DateEnd) VALUES (?, ?, ?, ?, ?): disk is full");
    const DataErrorRepairs::Result result = repair();
    EXPECT_EQ(result.outcome, DataErrorRepairs::Outcome::Completed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynDriver"), 0);  // the generic driver went with its assignment
    // Index 1 is the second line. Mileage follows the removed trip directly, so the failed driver
    // step also skips the generic trailer and tractor steps, while the later passes still run.
    EXPECT_EQ(list.lines().value(1), "Fix 2 : For trip (Key: 2) set mileage entry 1 to date 01/01/2024(TripMileage)");
    EXPECT_FALSE(list.lines().join("\n").contains("generic driver"));
    EXPECT_TRUE(list.lines().join("\n").contains("Set revenue entry 1 to item type LH"));
}

TEST_F(ErrorRepairsTest, AFailedRowRepairIsRolledBackAndEndsTheRepair) {
    repairData();
    // The trigger fires only on an update that sets ItemCode, so the removal of fuel entries 1 and
    // 2 and the date move of entry 3 get through before the failure.
    seed("CREATE TRIGGER fail_code BEFORE UPDATE OF ItemCode ON zynTripFuel "
         "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    const DataErrorRepairs::Result result = repair();
    EXPECT_EQ(result.outcome, DataErrorRepairs::Outcome::Failed);
    EXPECT_TRUE(result.error.contains("disk is full")) << result.error.toStdString();
    // The row's date move went with the failed code: neither is stored nor listed.
    EXPECT_EQ(row("SELECT LogDate, ItemCode FROM zynTripFuel"), (QStringList{"2024-02-20", ""}));
    // The list ends at the last stored repair: the date move of entry 3 would have been Fix 16.
    EXPECT_EQ(list.lines().last(), "Fix 15 : Remove empty fuel entry 2(TripFuel)");
    // What came before stays; the later passes did not run.
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynTrip WHERE TripKey = 1"), 0);
    // Revenue comes after fuel in the order of passes, so its entry still has no code.
    EXPECT_EQ(row("SELECT ItemCode FROM zynTripRevenue"), QStringList{""});
    EXPECT_FALSE(module.TripFuelTable.active());
}

TEST_F(ErrorRepairsTest, ATripStartingBefore1900EndsTheRepair) {
    repairData();
    // Trip 3 now exists but has no start date, which counts as before 1900. Mileage entry 4
    // belongs to it, so the trip is not removed as empty and the mileage pass reaches it.
    TripDataBuilder().add(tables::Trip, {{"TripKey", 3}, {"TripID", "3"}, {"TruckNo", 101}});
    script.expect(MessageKind::Information,
                  "The trip start date for trip 3 appears to be invalid. \r\nThe \"fixing\" part of the data check "
                  "will now be termined to avoid the possibility \r\nof damaging the data.");
    const DataErrorRepairs::Result result = repair();
    EXPECT_EQ(result.outcome, DataErrorRepairs::Outcome::EndedEarly);
    // The number is 11 instead of 9 because trip 3 also lacks a driver and a trailer and receives
    // both assignments before the mileage pass stops the run.
    EXPECT_EQ(list.lines().last(), "Fix 11 : For trip (Key: 2) removed empty mileage entry 2(TripMileage)");
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynTripTrailer WHERE TripKey = 88"), 1);
}

TEST_F(ErrorRepairsTest, RangePassesKeepToTheChosenTripsWholeTablePassesDoNot) {
    repairData();
    // February selects trips 4 and 5 by their dates. Passes bound to the range then work on trip
    // keys 4 to 5.
    const CheckRange february{false, Date::fromYmd(2024, 2, 1), Date::fromYmd(2024, 2, 29)};
    repair(february);
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynTrip WHERE TripKey = 1"), 1);           // outside: kept
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynTripMileage WHERE MileKey = 4"), 1);   // trip key 3 outside 4..5
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynTripFuel WHERE FuelEntryKey = 1"), 0); // whole table
    // Trip 88 does not exist and lies outside keys 4 to 5, yet its trailer row goes: this pass
    // reads the whole table whatever range is chosen.
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynTripTrailer WHERE TripKey = 88"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynTruck WHERE TruckKey = 555"), 1);
}

}  // namespace
}  // namespace ledgrix::tax::test
