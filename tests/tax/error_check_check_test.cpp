// The data error check: every kind of finding on a small data set, the error
// level switches, the key range, the stored findings, stop and failure.

#include "tax_fixture.h"

#include "tax/data_error_check.h"
#include "tax/tax_posting.h"

#include <utility>
#include <vector>

namespace ledgrix::tax::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// Keeps the calls the check makes on its progress sink, so a test can read them after the run.
// Nothing here is reset between runs: after a second check in one test, `counted` holds the pairs
// of both runs and `ended` may still stem from the first.
struct RecordedProgress final : CheckProgress {
    // Lets a test act in the middle of a run, at the moment the check moves to a trip. The stop
    // test uses it to set the stop flag.
    std::function<void(int)> onAdvance;
    std::vector<std::pair<int, int>> counted;
    // Starts below zero so that a check that never called started() differs from one that
    // announced 0 trips.
    int trips = -1;
    bool ended = false;
    void started(int n) override { trips = n; }
    void advanced(int position) override {
        // Most tests set no hook, and calling an empty std::function throws
        // std::bad_function_call.
        if (onAdvance) onAdvance(position);
    }
    void counts(int errors, int warnings) override { counted.emplace_back(errors, warnings); }
    void finished() override { ended = true; }
};

// Drives the check without a form: the list, the stop flag and the progress recorder are members,
// so a test can set them before a run and read them after it.
class ErrorCheckTest : public TaxTest {
protected:
    // Empties the list first, so findings() shows this run alone even when a test checks several
    // times. The stop flag and the recorder carry over. The default range takes in both trips of
    // findingsData(), whose dates lie in different months.
    DataErrorCheck::Result check(ErrorLevel level, CheckRange range = {}) {
        list.clear();
        return DataErrorCheck(list, stop, progress).DBExceptionCheck(range, level);
    }
    QStringList findings() const { return list.lines().mid(1); }  // without the heading

    // Two trips with one finding of each kind per trip, and orphans of every
    // whole-table check.
    void findingsData() {
        company("T");
        truck(101, "T101");
        trip(1, 101, day(2024, 1, 1), day(2024, 1, 10));
        miles(1, 1, "IL", day(2024, 1, 5), "100");
        // This one row gives four findings: 12/30/2023 lies before the trip's start on 01/01/2024
        // and is reported both as an error and as a warning, and the null miles and null state add
        // one finding each.
        miles(2, 1, nullptr, day(2023, 12, 30), nullptr);  // outside, no miles, no state
        // Trip 1 gets a driver and a trailer so that it stays clear of the "no associated
        // driver(s)" and "trailer(s)" errors, which trip 2 is there to raise.
        insert("zynTripDriver", {"TripDriverNo", "TripKey", "DriverKey"}, {db::Value(1), db::Value(1), db::Value(3)});
        insert("zynTripTrailer", {"TripTrailerNo", "TripKey", "TrailerKey"}, {db::Value(1), db::Value(1), db::Value(4)});
        insert("zynTripRevenue", {"RevenueKey", "TripKey", "ItemDate", "RevenueAmount"},
               {db::Value(1), db::Value(1), day(2024, 2, 1), num("500")});
        // The date is inside the trip, so the missing IN mileage is the one finding here. The next
        // row is in IL, which has mileage from entry 1, and is reported for its quantity and date
        // instead.
        fuel(1, 1, "IN", day(2024, 1, 6), "50", nullptr);   // no IN mileage
        fuel(2, 1, "IL", day(2024, 1, 20), nullptr, nullptr);  // no quantity, outside
        // Trip 2: no trip ID, tractor 0, no detail rows.
        insert("zynTrip", {"TripKey", "StartDate", "EndDate", "TruckNo"},
               {db::Value(2), day(2024, 2, 1), day(2024, 2, 5), db::Value(0)});
        // Rows of a trip that does not exist, and calculation sets with missing parts.
        insert("zynTripTrailer", {"TripTrailerNo", "TripKey", "TrailerKey"}, {db::Value(2), db::Value(77), db::Value(7)});
        // Trip 77 has no zynTrip row. The walk over the trips cannot meet these two rows, so they
        // show that the trailer and driver tables are also checked as a whole.
        insert("zynTripDriver", {"TripDriverNo", "TripKey", "DriverKey"}, {db::Value(2), db::Value(77), db::Value(8)});
        // Set 5 gets no taxcalculation row and is reported for it. Set 6 gets one below, so it
        // turns up just as the set that two truck calculations share.
        insert("taxid", {"TaxCalculationID", "CalculationDate"}, {db::Value(5), day(2024, 4, 1)});
        insert("taxid", {"TaxCalculationID", "CalculationDate"}, {db::Value(6), day(2024, 4, 2)});
        insert("taxcalculation", {"StateId", "SeqNo", "TaxCalculationID"}, {db::Value("IL"), db::Value(1), db::Value(6)});
        // Truck calculations 8 and 9 both name tax calculation 6, which raises the "Multiple"
        // warning. Calculation 10 names 42, which has no taxid row.
        insert("truckcalcid", {"TruckCalculationID", "CalculationDate", "TaxCalculationID"},
               {db::Value(8), day(2024, 4, 2), db::Value(6)});
        insert("truckcalcid", {"TruckCalculationID", "CalculationDate", "TaxCalculationID"},
               {db::Value(9), day(2024, 4, 2), db::Value(6)});
        insert("truckcalcid", {"TruckCalculationID", "CalculationDate", "TaxCalculationID"},
               {db::Value(10), day(2024, 4, 3), db::Value(42)});
        // Leaves out 8, which makes it the one truck calculation without detail rows. 9 and 10
        // have theirs, so 10 is reported for its missing tax calculation alone.
        for (int id : {9, 10})
            insert("truckcalculation", {"TruckKey", "StateId", "SeqNo", "TruckCalculationID"},
                   {db::Value(101), db::Value("IL"), db::Value(1), db::Value(id)});
    }

    FindingList list;
    StopFlag stop;
    RecordedProgress progress;
};

TEST_F(ErrorCheckTest, ListsEveryKindOfFindingInItsOrder) {
    findingsData();
    const DataErrorCheck::Result result = check(ErrorLevel::AllErrors);
    EXPECT_EQ(result.outcome, DataErrorCheck::Outcome::Completed);
    // The heading is compared with its time, so this holds only while the fixture's clock stands
    // at 05/15/2024 10:00:00.
    EXPECT_EQ(list.lines().value(0),
              "05/15/2024 10:00:00 Error check results for data " + tools.GetAliasPath(QStringLiteral("zyn")));
    // The order counts as much as the text: the findings of trip 1, then those of trip 2, then the
    // whole-table checks. A check moved within the engine changes this list.
    EXPECT_EQ(findings(), (QStringList{
        "Error: For Trip  ID: 1 (Key: 1), mileage entry with date 12/30/2023 (2) date is outside trip dates(TripMileage)",
        "Warning: For Trip  ID: 1 (Key: 1), Mileage entry with date 12/30/2023 (2) has no miles(TripMileage)",
        "Error: For Trip  ID: 1 (Key: 1), Mileage entry with date 12/30/2023 (2) has no state(TripMileage)",
        "Warning: For Trip  ID: 1 (Key: 1), Mileage entry with date 12/30/2023 (2) date is outside trip dates(TripMileage)",
        "Error: For Trip  ID: 1 (Key: 1), revenue entry with date 02/01/2024 (1) date is outside trip dates(TripRevenue)",
        "Warning: For trip  ID: 1 (Key: 1), fuel entry with date 01/06/2024 (1) and state IN has no associated mileage "
        "in the same state(TripFuel)",
        "Error: For trip  ID: 1 (Key: 1), fuel entry with date 01/20/2024 (2) has no fuel quantity(TripFuel)",
        "Error: For Trip  ID: 1 (Key: 1), fuel entry with date 01/20/2024 (2) purchase date is outside trip "
        "dates(TripFuel)",
        "Note: Trip  ID: 1 (Key: 1) has no expenses(TripExpense)",
        "Note: Trip  ID:  (Key: 2) has no Trip ID(Trip)",
        "Error: For Trip  ID:  (Key: 2), Truck with key number 0 cannot be located in the truck table.(Trip)",
        "Note: Trip  ID:  (Key: 2) has no associated mileage(Trip)",
        "Error: Trip  ID:  (Key: 2) has no associated driver(s)(Trip)",
        "Error: Trip  ID:  (Key: 2) has no associated trailer(s)(Trip)",
        "Error: Trip  ID:  (Key: 2) has no associated truck(Trip)",
        "Note: Trip  ID:  (Key: 2) has no associated revenue(Trip)",
        "Warning: Trip  ID:  (Key: 2) has no associated fuel expenses(Trip)",
        "Note: Trip  ID:  (Key: 2) has no expenses(TripExpense)",
        "Warning: Trailer with key 7 is assigned to nonexistent trip (Key: 77)(TripTrailer)",
        "Warning: Driver with key 8 is assigned to nonexistent trip (Key: 77)(TripDriver)",
        "Warning: Tax Calculation Record with TaxCalculationID 5 has no associated tax calculation records.(TaxIdTable)",
        "Warning: Multiple Truck Calculation Records with TaxCalculationID 6.(TruckCalcIdTable)",
        "Warning: Truck Calculation Record with TruckCalculationID 8 has no associated truck calculation "
        "records.(TruckCalcIdTable)",
        "Warning: Truck Calculation Record with TruckCalculationID 10 has no associated tax calculation "
        "records.(TruckCalcIdTable)",
    }));
    // The 24 lines above are 9 errors, 10 warnings and 5 notes. Notes have no counter, so the two
    // counts add up to 19.
    EXPECT_EQ(result.errors, 9);
    EXPECT_EQ(result.warnings, 10);
    EXPECT_EQ(result.tripsWalked, 2);
    EXPECT_TRUE(progress.ended);
    EXPECT_EQ(progress.trips, 2);
}

// Posting moves a set's detail rows into the history tables: the check does
// not report a posted set as missing them after every posting, while a set
// that is not posted and lacks them is still reported.
TEST_F(ErrorCheckTest, APostedSetsMovedRowsAreNotReportedMissing) {
    company("T");
    truck(101, "T101");
    // Tax calculations 2 and 4 get truck calculations 12 and 14. Set 2 alone receives detail rows
    // below, so before posting set 4 is the one with something missing.
    for (int id : {2, 4}) {
        insert("taxid", {"TaxCalculationID", "CalculationDate", "Posted"},
               {db::Value(id), day(2024, 4, id), db::Value(false)});
        insert("truckcalcid", {"TruckCalculationID", "CalculationDate", "TaxCalculationID", "Posted"},
               {db::Value(id + 10), day(2024, 4, id), db::Value(id), db::Value(false)});
    }
    insert("taxcalculation", {"StateId", "SeqNo", "TaxCalculationID"}, {db::Value("IL"), db::Value(1), db::Value(2)});
    insert("truckcalculation", {"TruckKey", "StateId", "SeqNo", "TruckCalculationID", "TaxCalculationID"},
           {db::Value(101), db::Value("IL"), db::Value(1), db::Value(12), db::Value(2)});
    // Runs a fresh check each time it is called and keeps the lines about calculation sets, so
    // other findings cannot disturb the comparison.
    const auto setFindings = [this] {
        check(ErrorLevel::AllErrors);
        return findings().filter(QStringLiteral("Calculation Record"));
    };
    const QStringList unpostedSetWithoutRows{
        "Warning: Tax Calculation Record with TaxCalculationID 4 has no associated tax calculation records.(TaxIdTable)",
        "Warning: Truck Calculation Record with TruckCalculationID 14 has no associated truck calculation "
        "records.(TruckCalcIdTable)",
        "Warning: Truck Calculation Record with TruckCalculationID 14 has no associated tax calculation "
        "records.(TruckCalcIdTable)",
    };
    // The state before posting: set 2 is complete and not mentioned. The same list must come back
    // after posting.
    EXPECT_EQ(setFindings(), unpostedSetWithoutRows);
    TaxPosting(database()).post({PostingItem{2, {}}}, QString());
    // Its rows are in the history now, not in the calculation tables.
    for (const char* table : {"taxcalculation", "truckcalculation"}) {
        // Shows that posting really emptied both tables. If set 2's rows were still there, the
        // last comparison would pass without testing the posted case. A table name cannot be a
        // bound parameter, so it is put into the text from the fixed list.
        auto rows = sql::prepare(database(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        ASSERT_TRUE(rows->step());
        ASSERT_EQ(0, rows->column(0).toInt()) << table;
    }
    EXPECT_EQ(setFindings(), unpostedSetWithoutRows);
}

TEST_F(ErrorCheckTest, StoresEachFindingWithItsLevelLabelsAndKeys) {
    findingsData();
    check(ErrorLevel::AllErrors);
    // One stored row for each of the 24 findings; the heading is not stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynException"), 24);
    // Stored label, level, record key and trip key of one finding of each shape.
    struct Case {
        const char* like;
        QStringList stored;
    };
    const Case cases[] = {
        {"%mileage entry%(2) date is outside%", {"TripMileage", "F", "2", "1"}},
        {"%has no associated mileage", {"TripMileage", "I", "", "2"}},
        {"%has no associated driver(s)", {"TripDriver", "F", "", "2"}},
        {"%Truck with key number 0%", {"Trip", "F", "2", "2"}},
        {"Multiple Truck%", {"TruckCalcIDTable", "W", "", "2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row("SELECT ExceptionTable, Exceptionlevel, ExceptionRecordKey, ExceptionTripKey FROM zynException "
                      "WHERE ExceptionError LIKE ?",
                      {db::Value(c.like)}),
                  c.stored)
            << c.like;
    // A second run clears what the first stored.
    check(ErrorLevel::FatalOnly);
    // 9 and not 33 (24 + 9): the rows of the first run are gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynException"), 9);
}

TEST_F(ErrorCheckTest, LevelSwitchesChooseWhatIsReported) {
    findingsData();
    struct Case {
        ErrorLevel level;
        int lines;
        int errors;
        int warnings;
        bool tripIdNote;
    };
    // The line counts follow from the data: 9 + 10 + 5 notes = 24, then 9 + 10 + 1 note = 20, then
    // the 9 errors alone. With FatalOnly the warning count is 0 as well, so what is not reported
    // is not counted.
    const Case cases[] = {
        {ErrorLevel::AllErrors, 24, 9, 10, true},
        {ErrorLevel::WarningsAndFatal, 20, 9, 10, true},  // of the notes only "has no Trip ID"
        {ErrorLevel::FatalOnly, 9, 9, 0, false},
    };
    for (const Case& c : cases) {
        const DataErrorCheck::Result result = check(c.level);
        EXPECT_EQ(findings().size(), c.lines);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.warnings, c.warnings);
        EXPECT_EQ(findings().contains("Note: Trip  ID:  (Key: 2) has no Trip ID(Trip)"), c.tripIdNote);
    }
}

TEST_F(ErrorCheckTest, KeyRangeComesFromTheChosenDatesButWalksEveryKeyBetween) {
    company("T");
    truck(101, "T101");
    trip(1, 101, day(2024, 1, 5), day(2024, 1, 8));
    trip(2, 101, day(2023, 6, 1), day(2023, 6, 2));  // outside the range, key between
    trip(3, 101, day(2024, 3, 1), day(2024, 3, 4));
    trip(4, 101, day(2024, 5, 1), day(2024, 5, 4));  // after the range
    insert("zynTripTrailer", {"TripTrailerNo", "TripKey", "TrailerKey"}, {db::Value(2), db::Value(77), db::Value(7)});
    // Trips 1 and 3 start in the quarter, so the keys run from 1 to 3. Trip 2 is walked because
    // its key lies between them, which makes 3 trips; key 4 is beyond the end.
    const CheckRange quarter{false, Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 3, 31)};
    EXPECT_EQ(check(ErrorLevel::FatalOnly, quarter).tripsWalked, 3);
    EXPECT_TRUE(findings().contains("Error: Trip  ID: 2 (Key: 2) has no associated driver(s)(Trip)"));
    EXPECT_FALSE(findings().contains("Error: Trip  ID: 4 (Key: 4) has no associated driver(s)(Trip)"));
    // No trip in the range: nothing walked, the whole-table checks still run.
    const CheckRange empty{false, Date::fromYmd(2022, 1, 1), Date::fromYmd(2022, 3, 31)};
    // The orphaned trailer is a warning, so this run needs WarningsAndFatal; with FatalOnly the
    // list would be empty whether or not the whole-table checks ran.
    EXPECT_EQ(check(ErrorLevel::WarningsAndFatal, empty).tripsWalked, 0);
    EXPECT_EQ(findings(), QStringList{"Warning: Trailer with key 7 is assigned to nonexistent trip (Key: 77)(TripTrailer)"});
    // No trip was walked, so the stored trip key stays empty, although the message names trip 77.
    EXPECT_EQ(row("SELECT ExceptionTripKey FROM zynException"), QStringList{""});
}

TEST_F(ErrorCheckTest, NoMilesMeansASumBelowOneTenThousandthNegativeIncluded) {
    company("T");
    truck(101, "T101");
    trip(1, 101, day(2024, 1, 1), day(2024, 1, 10));
    // The two mileage values add up to 0, so the entry counts as having no miles though neither
    // value is null or zero. Entry 2 sums to -3, also below the limit, and entry 3 is exactly
    // 0.0001, which is enough.
    miles(1, 1, "IL", day(2024, 1, 2), "5", "-5");
    miles(2, 1, "IL", day(2024, 1, 2), "-3");
    miles(3, 1, "IL", day(2024, 1, 2), "0.0001");
    check(ErrorLevel::WarningsAndFatal);
    const QString lines = findings().join("\n");
    EXPECT_TRUE(lines.contains("(1) has no miles"));
    EXPECT_TRUE(lines.contains("(2) has no miles"));
    EXPECT_FALSE(lines.contains("(3) has no miles"));
}

TEST_F(ErrorCheckTest, CountersAreRefreshedEveryTenthTrip) {
    company("T");
    // Truck key 0 and no detail rows give four errors a trip: truck not located, no driver, no
    // trailer, no truck. Twelve trips pass the tenth once and do not reach the twentieth, so one
    // refresh is due.
    for (int key = 1; key <= 12; ++key) trip(key, 0, day(2024, 1, 1), day(2024, 1, 2));
    check(ErrorLevel::FatalOnly);
    // Before the tenth trip's checks: nine trips of four errors each.
    EXPECT_EQ(progress.counted, (std::vector<std::pair<int, int>>{{36, 0}}));
}

TEST_F(ErrorCheckTest, AConfirmedStopEndsQuietlyAndKeepsTheFindings) {
    findingsData();
    // Assigns the flag at each position instead of just raising it, so position 1 of the second
    // run starts with it cleared and the question comes at trip 2 in both runs.
    progress.onAdvance = [this](int position) { stop.set = position == 2; };
    script.expect(MessageKind::Confirmation, "Stop error check? Are you sure?", Answer::No);
    EXPECT_EQ(check(ErrorLevel::FatalOnly).outcome, DataErrorCheck::Outcome::Completed);
    script.verify();

    // The question comes before trip 2 is checked, so the errors left are trip 1's five: two from
    // mileage entry 2, one from the revenue entry and two from fuel entry 2.
    script.expect(MessageKind::Confirmation, "Stop error check? Are you sure?", Answer::Yes);
    const DataErrorCheck::Result result = check(ErrorLevel::FatalOnly);
    EXPECT_EQ(result.outcome, DataErrorCheck::Outcome::Stopped);
    EXPECT_EQ(result.errors, 5);  // trip 1's, stored as well
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynException"), 5);
    // The check takes the request back once it is confirmed; a flag left set would ask to stop the
    // next run too.
    EXPECT_FALSE(stop.set);
    EXPECT_TRUE(progress.ended);
}

TEST_F(ErrorCheckTest, AFailureEndsTheCheckAndSaysWhy) {
    findingsData();
    // Makes the store fail at one known finding. With FatalOnly two errors of mileage entry 2 come
    // before the revenue entry, and ABORT undoes just the failing insert, so those two rows stay.
    seed(
        "CREATE TRIGGER fail_findings BEFORE INSERT ON zynException WHEN NEW.ExceptionError LIKE '%revenue entry%' "
        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    const DataErrorCheck::Result result = check(ErrorLevel::FatalOnly);
    EXPECT_EQ(result.outcome, DataErrorCheck::Outcome::Failed);
    EXPECT_TRUE(result.error.contains("disk is full")) << result.error.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynException"), 2);  // the findings before the failing one
    EXPECT_FALSE(module.TruckTable.active());                  // the tables it opened are closed
}

}  // namespace
}  // namespace ledgrix::tax::test
