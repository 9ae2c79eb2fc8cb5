/*
 * Tests of the database tools' record questions: whether a row in entry is still blank, whether a
 * trip has lines outside a date range, what a trip adds up to, and how truck stops and
 * jurisdictions are stored or looked up. A test puts rows into the data module's tables through
 * the helpers here and in the base fixture, calls the tools object, then checks the answer. Many
 * tests also check what the call left behind, such as the current record, the index or the dataset
 * state. Expected error boxes must be scripted before the call that shows them.
 */
#include "rules_fixture.h"

#include "data/trip_queries.h"

namespace ledgrix::test {
namespace {

using ui::MessageKind;

// Adds writers for a trip's detail lines to the rule fixture. They post straight into the module's
// tables, so a line may be dated outside its trip, which the split and summary tests depend on.
class RecordTests : public RulesTest {
protected:
    // Appends a detail row without posting rules getting in the way of the fixture.
    void addMileage(std::int32_t trip, ledgrix::Date date, std::int64_t tml, std::int64_t tme = 0) {
        db::Table& t = module->tripMileageTable;
        t.append();
        t.field(QStringLiteral("TripKey")).setValue(trip);
        t.field(QStringLiteral("ItemDate")).setValue(date);
        t.field(QStringLiteral("StateID")).setValue(QStringLiteral("OR"));
        t.field(QStringLiteral("TaxableMilesLoaded")).setValue(ledgrix::Fixed::fromInt(tml));
        t.field(QStringLiteral("TaxableMilesEmpty")).setValue(ledgrix::Fixed::fromInt(tme));
        t.post();
    }
    // The date goes into LogDate here, while the mileage, expense and revenue rows use ItemDate.
    // The item code decides later whether a line counts as tractor fuel ("TF") or reefer fuel
    // ("RF").
    void addFuel(std::int32_t trip, ledgrix::Date date, const QString& code, std::int64_t gallons,
                 std::int64_t paidCents) {
        db::Table& t = module->TripFuelTable;
        t.append();
        t.field(QStringLiteral("TripKey")).setValue(trip);
        t.field(QStringLiteral("LogDate")).setValue(date);
        t.field(QStringLiteral("StateID")).setValue(QStringLiteral("ID"));
        t.field(QStringLiteral("ItemCode")).setValue(code);
        t.field(QStringLiteral("FuelQuantity")).setValue(ledgrix::Fixed::fromInt(gallons));
        // Fixed keeps four decimal places in an integer, so cents times 100 gives the raw value:
        // 10000 cents becomes raw 1000000, which is 100.0000.
        t.field(QStringLiteral("AmountPaid")).setValue(ledgrix::Fixed::fromRaw(paidCents * 100));
        t.post();
    }
    // Serves both the revenue and the expense table. They share the key and date fields but name
    // their amount differently, so the caller passes that field's name.
    void addMoney(db::Table& t, const char* amountField, std::int32_t trip, ledgrix::Date date, std::int64_t cents) {
        t.append();
        t.field(QStringLiteral("TripKey")).setValue(trip);
        t.field(QStringLiteral("ItemDate")).setValue(date);
        t.field(QString::fromLatin1(amountField)).setValue(ledgrix::Fixed::fromRaw(cents * 100));
        t.post();
    }
};

// ---- RecordIsEmpty

struct EmptyCase {
    const char* name;        // component name passed
    const char* field;       // field given a value besides the date ("" for none)
    int dateOffset;          // date of the row: given date + offset; 99 leaves it blank
    bool expected;
};

class RecordIsEmptyCases : public RecordTests, public ::testing::WithParamInterface<EmptyCase> {};

// The row is deliberately left unposted: the question is put about a row still being entered, and
// the cancel at the end throws it away so that nothing is stored.
TEST_P(RecordIsEmptyCases, Answers) {
    const EmptyCase& c = GetParam();
    const ledgrix::Date given = day(2024, 4, 10);
    db::Table& t = module->tripMileageTable;
    t.append();
    // 99 is a marker and not an offset. The other values shift the row's date, so offset 1 gives
    // 11 April against a given date of 10 April.
    if (c.dateOffset != 99)
        t.field(QStringLiteral("ItemDate")).setValue(given.addDays(c.dateOffset));
    // The pointer is set even in cases without a field, so the test looks at the first character
    // of the string and not at the pointer.
    if (*c.field)
        t.field(QString::fromLatin1(c.field)).setValue(ledgrix::Fixed());  // zero is a value
    EXPECT_EQ(c.expected, tools->RecordIsEmpty(QString::fromLatin1(c.name), given));
    t.cancel();
}

// The first and last cases build the same row and differ in the name passed: the last one is
// refused because of the name, not because of what the row holds.
INSTANTIATE_TEST_SUITE_P(
    Mileage, RecordIsEmptyCases,
    ::testing::Values(EmptyCase{"TripMileageTable", "", 0, true},           // only the given date
                      EmptyCase{"TripMileageTable", "", 99, true},          // nothing at all
                      EmptyCase{"tripmileagetable", "", 0, true},           // name without regard to case
                      EmptyCase{"TripMileageTable", "", 1, false},          // another date
                      EmptyCase{"TripMileageTable", "TaxableMilesLoaded", 0, false},  // zero is not empty
                      EmptyCase{"DriverTable", "", 0, false}));             // not a trip table

// For a trip the start date plays the part that the item date plays for a mileage line. The row
// dated 5 January is not empty when asked about the 6th and is empty when asked about the 5th,
// until a truck number of 0 is set.
TEST_F(RecordTests, TripRowWithOtherStartDateIsNotEmpty) {
    db::Table& t = module->TripTable;
    t.append();
    t.field(QStringLiteral("StartDate")).setValue(day(2024, 1, 5));
    EXPECT_FALSE(tools->RecordIsEmpty(QStringLiteral("TripTable"), day(2024, 1, 6)));
    EXPECT_TRUE(tools->RecordIsEmpty(QStringLiteral("TripTable"), day(2024, 1, 5)));
    t.field(QStringLiteral("TruckNo")).setValue(0);
    EXPECT_FALSE(tools->RecordIsEmpty(QStringLiteral("TripTable"), day(2024, 1, 5)));
    t.cancel();
}

// These rows get no date at all, so the first answer covers a wholly blank row and the second
// shows that a single zero is enough to make it count as filled. The component name is taken from
// the table itself.
TEST_F(RecordTests, FuelExpenseAndRevenueRowsWithAnyValueAreNotEmpty) {
    const std::pair<db::Table*, const char*> cases[] = {
        {&module->TripFuelTable, "DriverKey"}, {&module->TripExpenseTable, "ItemAmount"},
        {&module->TripRevenueTable, "Rate"}};
    for (const auto& [table, field] : cases) {
        table->append();
        EXPECT_TRUE(tools->RecordIsEmpty(table->name(), day(2024, 1, 1))) << table->name().toStdString();
        table->field(QString::fromLatin1(field)).setValue(0);
        EXPECT_FALSE(tools->RecordIsEmpty(table->name(), day(2024, 1, 1))) << table->name().toStdString();
        table->cancel();
    }
}

// ---- TripIsSplit

TEST_F(RecordTests, FuelLineAfterTripEndSplitsTheTrip) {
    // Trip 1 has no part in the answer. It gives the table another record to stand on, so that a
    // call which failed to return to it would be noticed.
    addTrip(1, day(2024, 1, 1), day(2024, 1, 10));
    addTrip(2, day(2024, 2, 1), day(2024, 2, 10));
    addMileage(2, day(2024, 2, 5), 100);
    // One day past the trip's end of 10 February. The mileage line of 5 February lies inside and
    // cannot cause the split by itself.
    addFuel(2, day(2024, 2, 11), QStringLiteral("TF"), 50, 10000);
    module->TripTable.first();  // stands on trip 1
    // The range is taken from the arguments and includes its end date: ending on the 10th leaves
    // the fuel line of the 11th outside, ending on the 11th takes it in.
    EXPECT_TRUE(tools->TripIsSplit(2, day(2024, 2, 1), day(2024, 2, 10)));
    EXPECT_FALSE(tools->TripIsSplit(2, day(2024, 2, 1), day(2024, 2, 11)));
    EXPECT_EQ(1, module->TripTable.field(QStringLiteral("TripKey")).asInt());  // put back
}

TEST_F(RecordTests, MileageLineBeforeStartSplitsTheTrip) {
    addTrip(3, day(2024, 3, 1), day(2024, 3, 10));
    // 2024 is a leap year, so 29 February is the day directly before the trip's start on 1 March.
    addMileage(3, day(2024, 2, 29), 10);
    EXPECT_TRUE(tools->TripIsSplit(3, day(2024, 3, 1), day(2024, 3, 10)));
}

TEST_F(RecordTests, SplitTestOfMissingTripShowsErrorAndAnswersFalse) {
    addTrip(1, day(2024, 1, 1), day(2024, 1, 10));
    // Searching by trip key may need another index, so the table is first put on a different one
    // to show that it is given back even when the trip is not found.
    module->TripTable.setIndexName(QStringLiteral("StartDateIdx"));
    messages().expect(MessageKind::Error, QStringLiteral("Error (TripIsSplit): Unable to locate Trip record with key of 44"));
    EXPECT_FALSE(tools->TripIsSplit(44, day(2024, 1, 1), day(2024, 1, 10)));
    EXPECT_EQ(0, module->TripTable.indexName().compare(QStringLiteral("StartDateIdx"), Qt::CaseInsensitive));
}

// ---- CollectTripSummary

class TripRecap : public RecordTests {
protected:
    void SetUp() override {
        RecordTests::SetUp();
        // The rows go in as given: tractor 17 and trip code XX are not stored.
        const db::ReferencesUnchecked asGiven;
        // The unchecked references last until the end of this function, so they also cover the
        // fuel row with code XX and the trip-driver rows further down.
        addTrip(5, day(2024, 7, 1), day(2024, 7, 10));
        db::Table& t = module->TripTable;
        // Relies on addTrip leaving the table on the row it has just posted, so the edit changes
        // trip 5.
        t.edit();
        t.field(QStringLiteral("TruckNo")).setValue(17);
        // Raw 10005000 is 1000.5 miles. The half mile shows that the summary carries the fraction
        // through.
        t.field(QStringLiteral("StartOdometer")).setValue(ledgrix::Fixed::fromRaw(10005000));
        t.field(QStringLiteral("EndOdometer")).setValue(ledgrix::Fixed::fromInt(2000));
        t.post();
        addTrip(6, day(2024, 8, 1), day(2024, 8, 2));
        addMileage(5, day(2024, 7, 2), 300, 20);
        addMileage(5, day(2024, 7, 11), 50);  // outside the trip's dates
        addMileage(6, day(2024, 8, 1), 999);  // another trip
        addFuel(5, day(2024, 7, 3), QStringLiteral("TF"), 100, 40050);
        addFuel(5, day(2024, 7, 4), QStringLiteral("RF"), 20, 8000);
        addFuel(5, day(2024, 7, 4), QStringLiteral("XX"), 5, 100);
        // Dated on the trip's last day, so it is counted just if the end of the range is
        // inclusive.
        addMoney(module->TripRevenueTable, "RevenueAmount", 5, day(2024, 7, 10), 250000);
        addMoney(module->TripExpenseTable, "ItemAmount", 5, day(2024, 7, 5), 1525);
        for (int i = 1; i <= 2; ++i) {
            db::Table& d = module->TripDriverTable;
            d.append();
            d.field(QStringLiteral("TripDriverNo")).setValue(i);
            d.field(QStringLiteral("TripKey")).setValue(5);
            d.field(QStringLiteral("DriverKey")).setValue(i);
            d.post();
        }
    }
};

// With the trip's own dates as the range, lines of other trips and lines dated outside must drop
// out, and the remaining lines must land in the right totals.
TEST_F(TripRecap, TotalsOfTheTripsLinesWithinItsDates) {
    data::TripSummary s;
    bool found = false;
    tools->CollectTripSummary(5, s, day(2024, 7, 1), day(2024, 7, 10), found);
    ASSERT_TRUE(found);
    EXPECT_EQ(17, s.TruckNo);
    EXPECT_EQ(10005000, s.StartOdometer.raw());
    EXPECT_EQ(day(2024, 7, 10), s.EndDate);
    EXPECT_EQ(2, s.DriverCount);
    EXPECT_EQ(0, s.TrailerCount);
    // Of the three mileage rows one is dated 11 July and one belongs to trip 6, which leaves the
    // row of 2 July.
    EXPECT_EQ(1, s.MileageCount);
    EXPECT_EQ(3200000, s.TaxableMilesLoaded.raw() + s.TaxableMilesEmpty.raw());
    // 320 miles, the 300 loaded plus the 20 empty of the counted line. The odometer readings of
    // 1000.5 and 2000 would give 999.5, so the total does not come from them.
    EXPECT_EQ(3200000, s.TotalMiles.raw());
    EXPECT_EQ(1, s.RevenueCount);
    EXPECT_EQ(25000000, s.RevenueAmount.raw());
    EXPECT_EQ(1, s.ExpenseCount);
    EXPECT_EQ(152500, s.ExpenseAmount.raw());
    EXPECT_EQ(1, s.TractorFuelCount);
    EXPECT_EQ(4005000, s.TractorFuelAmount.raw());
    EXPECT_EQ(1000000, s.TractorFuelQuantity.raw());
    EXPECT_EQ(1, s.ReeferFuelCount);
    EXPECT_EQ(800000, s.ReeferFuelAmount.raw());
    // One expense, one tractor fuel and one reefer fuel line. The fuel line with code XX is in the
    // range but enters neither the fuel counts nor the cost.
    EXPECT_EQ(3, s.CostCount);
    // 15.25 plus 400.50 plus 80.00, which makes 495.75 or raw 4957500.
    EXPECT_EQ(152500 + 4005000 + 800000, s.CostAmount.raw());
    EXPECT_FALSE(s.OutsideRange);  // the trip's own dates never cut the trip
    // Trip 6 was the last one posted in the set-up, so the call has moved the table to the trip it
    // summed up and left it there, unlike TripIsSplit.
    EXPECT_EQ(5, module->TripTable.field(QStringLiteral("TripKey")).asInt());
}

// The range now ends on 4 July. The expense of the 5th and the revenue of the 10th fall out, while
// the fuel lines of the 3rd and 4th stay and make up the cost count of 2.
TEST_F(TripRecap, NarrowerRangeMarksLinesOutsideIt) {
    data::TripSummary s;
    bool found = false;
    tools->CollectTripSummary(5, s, day(2024, 7, 1), day(2024, 7, 4), found);
    ASSERT_TRUE(found);
    EXPECT_EQ(0, s.RevenueCount);
    EXPECT_EQ(0, s.ExpenseCount);
    EXPECT_EQ(2, s.CostCount);
    EXPECT_TRUE(s.OutsideRange);
}

TEST_F(TripRecap, MissingTripAnswersNotFoundWithZeroTotals) {
    data::TripSummary s;
    // The summary and the flag start with wrong values, so the zeros and the false below must have
    // been written by the call.
    s.MileageCount = 4;
    s.RevenueAmount = ledgrix::Fixed::fromInt(3);
    bool found = true;
    tools->CollectTripSummary(99, s, day(2024, 7, 1), day(2024, 7, 10), found);
    EXPECT_FALSE(found);
    EXPECT_EQ(0, s.MileageCount);
    EXPECT_EQ(0, s.RevenueAmount.raw());
    // The early way out must leave no query open and no filter set. A filter still on trip 99
    // would show none of the three stored mileage rows.
    EXPECT_FALSE(module->tripDriverQuery.active());
    EXPECT_EQ(3, module->tripMileageTable.recordCount());  // filters cleared
}

TEST_F(RecordTests, DriverNameWithoutMiddleNameIsNotNull) {
    // In SQL, joining text with a null gives null, so a driver without a middle name could lose
    // the whole name unless the statement allows for it.
    addDriver("Smith", "Ann");
    // The first driver posted draws key 1, which this row refers to. Trip 1 is not stored, which
    // the helper permits.
    addTripDriver(1, 1, 1);
    db::Query q(QStringLiteral("names"), dataSetAlias());
    q.setSql(data::tripDriverAllTripsSql());
    q.open();
    ASSERT_EQ(1, q.recordCount());
    EXPECT_EQ(QStringLiteral("Smith, Ann"), q.field(QStringLiteral("Name")).asString());
}

// ---- truck stops and jurisdictions

TEST_F(RecordTests, TruckStopNeedsNameCityAndState) {
    QString message;
    // A missing entry is reported through the message argument and not in a box, so no message is
    // scripted here.
    EXPECT_FALSE(tools->AddTruckStop(QStringLiteral("Flying J"), QString(), QStringLiteral("OR"), message));
    EXPECT_EQ(QStringLiteral("You must enter something for both the City and Truckstop fields as well as select a state"),
              message);
    EXPECT_EQ(0, module->tsCityTable.recordCount());
}

TEST_F(RecordTests, TruckStopIsAppendedWithKey) {
    // The text set beforehand shows that success leaves the caller's message alone.
    QString message = QStringLiteral("kept");
    EXPECT_TRUE(tools->AddTruckStop(QStringLiteral("Flying J"), QStringLiteral("Boise"), QStringLiteral("ID"), message));
    EXPECT_EQ(QStringLiteral("kept"), message);
    ASSERT_EQ(1, module->tsCityTable.recordCount());
    EXPECT_EQ(1, module->tsCityTable.field(QStringLiteral("TSCityKey")).asInt());
}

TEST_F(RecordTests, FailedTruckStopIsReportedAndLeavesNoRow) {
    QString message;
    // Unlike a missing entry, a value the table refuses is shown in an error box, and the message
    // argument is not checked.
    messages().expect(MessageKind::Error,
                      QStringLiteral("The state can hold no more than 2 characters; \"IDX\" has 3."));
    const bool added = tools->AddTruckStop(QStringLiteral("Flying J"), QStringLiteral("Boise"), QStringLiteral("IDX"), message);
    EXPECT_FALSE(added);
    // Back in browse state means the half-entered row was cancelled. Otherwise the table would
    // still hold a pending insert for the next caller.
    EXPECT_EQ(db::Dataset::State::Browse, module->tsCityTable.state());
    EXPECT_EQ(0, module->tsCityTable.recordCount());
}

TEST_F(RecordTests, JurisdictionLookupsByName) {
    db::Table& s = module->StateLookupTable;
    // Puts the table on a record that none of the lookups asks for, so the checks at the end can
    // tell whether they moved it or changed its index.
    ASSERT_TRUE(s.findKey({QStringLiteral("TX")}));
    EXPECT_EQ(QStringLiteral("OR"), tools->StateIdFromName(QStringLiteral("Oregon")));
    // Looking up the id takes the full name: a name that merely begins like Oregon finds nothing.
    // StateNameLookup below does accept the beginning of a name, so "Ore" gives OR.
    EXPECT_EQ(QString(), tools->StateIdFromName(QStringLiteral("Oregano")));
    EXPECT_EQ(QStringLiteral("OR"), tools->StateNameLookup(QStringLiteral("Ore")));
    EXPECT_EQ(QString(), tools->StateNameLookup(QStringLiteral("Zzz")));
    EXPECT_EQ(QStringLiteral("TX"), s.field(QStringLiteral("StateId")).asString());
    EXPECT_EQ(QString(), s.indexName());
}

}  // namespace
}  // namespace ledgrix::test
