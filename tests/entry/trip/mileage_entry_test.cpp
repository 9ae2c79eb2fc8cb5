/*
 * Drives the mileage entry rules directly on the tables, without a page: adding, saving, closing
 * and deleting lines, checking line dates, guarding a change of scheme and working out totals.
 * Lines go into the trip's mileage table, and the tests read back its edit state or the stored
 * rows. Messages are scripted before the call that raises them, along with the answer to give. The
 * expected numbers rest on trip 7, which runs from 03/01/2024 to 03/05/2024 with odometer readings
 * of 5000 and 5300, so 300 miles.
 */
#include "entry/trip/mileage_entry.h"

#include "entry/mileage_fixture.h"

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;

class MileageEntryTest : public MileageTest {
protected:
    // Writes into the current record of the mileage table, so addLine() has to have started a line
    // first. Nothing is stored until saveLine().
    void setMiles(const char* st, int tml) {
        db::Table& t = module.tripMileageTable;
        t.field(QStringLiteral("StateID")).setValue(db::Value(st));
        t.field(QStringLiteral("TaxableMilesLoaded")).setValue(db::Value(ledgrix::Fixed::fromInt(tml)));
    }

    // The base fixture is built before this member, so its state and preferences exist when the
    // entry is constructed.
    MileageEntry entry{state, prefs};
};

// With no line stored, the default type decides: 0 is Mileage, 1 Odometer and 2 Route. A stored
// line overrides the default.
TEST_F(MileageEntryTest, SchemeComesFromTheFirstLineOrTheDefault) {
    EXPECT_EQ(MileageEntry::schemeOf(TripKey, 0), MileageScheme::Mileage);
    EXPECT_EQ(MileageEntry::schemeOf(TripKey, 1), MileageScheme::Odometer);
    EXPECT_EQ(MileageEntry::schemeOf(TripKey, 2), MileageScheme::Route);
    storeLine(2, "IA", "M", ledgrix::Date::fromYmd(2024, 3, 3));
    storeLine(1, "IA", "R", ledgrix::Date::fromYmd(2024, 3, 2));
    EXPECT_EQ(MileageEntry::schemeOf(TripKey, 0), MileageScheme::Route);
}

TEST_F(MileageEntryTest, LinesAreAddedSavedAndTotalled) {
    ASSERT_TRUE(entry.addLine());
    EXPECT_EQ(module.tripMileageTable.field(QStringLiteral("ItemDate")).asDate(), module.CurrentTrip.StartDate);
    setMiles("IA", 120);
    // One call both stores the line and starts the next, which is why setMiles() can follow below
    // without another addLine().
    ASSERT_TRUE(entry.saveLine());
    // The total is 5300 - 5000 = 300, and 300 - 120 = 180 remain.
    EXPECT_EQ(entry.totalText(), QStringLiteral("300"));
    EXPECT_EQ(entry.remainingText(), QStringLiteral("180"));
    EXPECT_EQ(module.tripMileageTable.state(), db::Dataset::State::Insert);  // the next line is started
    setMiles("IL", 180);
    // With nothing remaining, the next Add asks first; Cancel starts nothing.
    script.expect(MessageKind::Confirmation,
                  QStringLiteral("It appears that all mileage has been entered.  Are you sure you want to enter more "
                                 "miles?"),
                  Answer::Cancel);
    // Cancel answers the question about a further line, so the save itself still succeeds.
    ASSERT_TRUE(entry.saveLine());
    EXPECT_EQ(entry.remainingText(), QStringLiteral("0"));
    // A row reads scheme, state, date, the four mile fields, end meter and route, with a dash
    // where nothing was set. The cancelled third line leaves no row.
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"M IA 2024-03-01 120 - - - - -",
                                                        "M IL 2024-03-01 180 - - - - -"}));
}

TEST_F(MileageEntryTest, ASecondAddWhileEditingIsRefused) {
    // This open line is what blocks the second call; it has to be saved or cancelled before
    // another can start.
    ASSERT_TRUE(entry.addLine());
    script.expect(MessageKind::Warning, QStringLiteral("You are already adding (or editing) a record.  Save the record "
                                                       "you are adding (editing) first."));
    EXPECT_FALSE(entry.addLine());
}

TEST_F(MileageEntryTest, SaveWithoutADateStaysInEdit) {
    ASSERT_TRUE(entry.addLine());
    setMiles("IA", 10);
    // addLine() proposed the trip's start date, so it has to be cleared to reach the check for a
    // missing one.
    module.tripMileageTable.field(QStringLiteral("ItemDate")).clear();
    script.expect(MessageKind::Error,
                  QStringLiteral("You must enter a date between 03/01/2024 and 03/05/2024 and for this mileage entry"));
    EXPECT_FALSE(entry.saveLine());
    EXPECT_EQ(module.tripMileageTable.state(), db::Dataset::State::Insert);
}

// Yes leads the close into the same date check as saveLine(). Its failure must stop the close, or
// the typed state and miles would be lost.
TEST_F(MileageEntryTest, CloseWithYesAndNoDateKeepsTheLine) {
    ASSERT_TRUE(entry.addLine());
    setMiles("IA", 10);
    module.tripMileageTable.field(QStringLiteral("ItemDate")).clear();
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes?"),
                  Answer::Yes);
    script.expect(MessageKind::Error,
                  QStringLiteral("You must enter a date between 03/01/2024 and 03/05/2024 and for this mileage entry"));
    EXPECT_FALSE(entry.closeLines());
    EXPECT_EQ(module.tripMileageTable.state(), db::Dataset::State::Insert);
    EXPECT_EQ(module.tripMileageTable.field(QStringLiteral("StateID")).asString(), QStringLiteral("IA"));
}

// No cancels the open line: the table goes back to Browse and the close goes ahead with nothing
// stored.
TEST_F(MileageEntryTest, CloseWithNoDropsTheLine) {
    ASSERT_TRUE(entry.addLine());
    setMiles("IA", 10);
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes?"),
                  Answer::No);
    EXPECT_TRUE(entry.closeLines());
    EXPECT_EQ(module.tripMileageTable.state(), db::Dataset::State::Browse);
    EXPECT_TRUE(storedLines().empty());
}

// The refused dates lie one day outside the trip: 03/06 after its last day, 02/29 before its
// first. An accepted date becomes the default for later lines, while a refused one leaves the
// default alone, so 03/03 survives both refusals. The cases build on one another and must keep
// their order.
TEST_F(MileageEntryTest, LineDatesOutsideTheTripAreRefused) {
    // A reference, not a copy, so each pass of the loop reads the default date as lineDateExit()
    // left it.
    const data::TripRecord& trip = module.CurrentTrip;
    struct Case {
        ledgrix::Date date;
        bool accepted;
        ledgrix::Date defaultAfter;
    };
    const ledgrix::Date start = ledgrix::Date::fromYmd(2024, 3, 1);
    const Case cases[] = {
        {start, true, start},
        {ledgrix::Date::fromYmd(2024, 3, 3), true, ledgrix::Date::fromYmd(2024, 3, 3)},
        {ledgrix::Date::fromYmd(2024, 3, 6), false, ledgrix::Date::fromYmd(2024, 3, 3)},
        {ledgrix::Date::fromYmd(2024, 2, 29), false, ledgrix::Date::fromYmd(2024, 3, 3)},
    };
    for (const Case& c : cases) {
        if (!c.accepted)
            script.expect(MessageKind::Error,
                          QStringLiteral("Mileage date cannot be before trip start date or after trip end date"));
        EXPECT_EQ(entry.lineDateExit(c.date), c.accepted);
        EXPECT_EQ(trip.DefaultMileageDate, c.defaultAfter);
    }
}

TEST_F(MileageEntryTest, DeleteAsksAndRecomputes) {
    script.expect(MessageKind::Information, QStringLiteral("There is no record to delete"));
    EXPECT_FALSE(entry.delLine());
    storeLine(1, "IA", "M", ledgrix::Date::fromYmd(2024, 3, 2), 100);
    // Puts the cursor on the line just stored, since delLine() needs a current record before it
    // asks.
    module.tripMileageTable.first();
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current mileage record - Are you sure?"), Answer::No);
    EXPECT_FALSE(entry.delLine());
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current mileage record - Are you sure?"),
                  Answer::Yes);
    EXPECT_TRUE(entry.delLine());
    EXPECT_TRUE(storedLines().empty());
    // With the 100 miles of the deleted line given back, the whole 300 remain.
    EXPECT_EQ(entry.remainingText(), QStringLiteral("300"));
}

// Leaving is refused on three separate grounds: an edit in progress (second argument), the
// odometer flag (third), or stored lines of the scheme being left. No line is stored during the
// first four calls, so there the flags alone decide.
TEST_F(MileageEntryTest, LeavingASchemeThatHoldsLinesIsRefused) {
    EXPECT_TRUE(entry.mayLeaveScheme(MileageScheme::Mileage, false, false, TripKey));
    EXPECT_TRUE(entry.mayLeaveScheme(MileageScheme::Route, false, false, TripKey));
    script.expect(MessageKind::Warning,
                  QStringLiteral("You are currently editing or adding a record. You cannot leave this page until you "
                                 "click Save to save this record, or type Ctrl-X to cancel the edit."));
    EXPECT_FALSE(entry.mayLeaveScheme(MileageScheme::Odometer, true, false, TripKey));
    script.expect(MessageKind::Error,
                  QStringLiteral("Once you enter mileage using the odometer entry you cannot switch to a different "
                                 "mileage entry scheme.\r\nTo change mileage entry schemes you must delete all "
                                 "mileage entries for this trip and then select a different scheme."));
    EXPECT_FALSE(entry.mayLeaveScheme(MileageScheme::Odometer, false, true, TripKey));
    storeLine(1, "IA", "M", ledgrix::Date::fromYmd(2024, 3, 2));
    script.expect(MessageKind::Error,
                  QStringLiteral("Once you enter mileage using mileage you cannot switch to a different mileage entry "
                                 "scheme.\r\nTo change mileage entry schemes you must delete all mileage entries for "
                                 "this trip and then select a different scheme."));
    EXPECT_FALSE(entry.mayLeaveScheme(MileageScheme::Mileage, false, false, TripKey));
    // The stored line has scheme M, so it holds the trip on Mileage but does not hinder leaving
    // Route.
    EXPECT_TRUE(entry.mayLeaveScheme(MileageScheme::Route, false, false, TripKey));
}

// 5001 - 5000 is one mile and not more, so the total stays blank instead of showing 1. A missing
// reading is a different case and brings a warning.
TEST_F(MileageEntryTest, TotalsNeedBothReadingsAndMoreThanAMile) {
    exec("update zynTrip set EndOdometer = 5001");
    // Goes to the trip row again after the direct update, so that calcMiles() works with the new
    // reading.
    module.TripTable.first();
    entry.calcMiles();
    EXPECT_EQ(entry.totalText(), QString());
    EXPECT_TRUE(entry.addLine());  // nothing to ask
    // Drops the line opened above, so that no edit is pending in the second half of the test.
    module.tripMileageTable.cancel();
    exec("update zynTrip set EndOdometer = null");
    module.TripTable.first();
    script.expect(MessageKind::Warning, QStringLiteral("You must enter both a starting and ending odometer reading "
                                                       "before miles can be calculated"));
    entry.calcMiles();
}

TEST_F(MileageEntryTest, InformationTexts) {
    const TripInfoTexts texts = MileageInfoLabels(module.CurrentTrip, TripKey);
    EXPECT_EQ(texts.startDate, QStringLiteral("Start Date: 03/01/2024"));
    EXPECT_EQ(texts.endDate, QStringLiteral("End Date: 03/05/2024"));
    EXPECT_EQ(texts.tripNumber, QStringLiteral("Trip Number: 7"));
    EXPECT_EQ(tripInformationText(module.CurrentTrip),
              QStringLiteral("Trip number is 7\r\nTrip ID is T7\r\nTrip start date is 03/01/2024\r\nTrip end date is "
                             "03/05/2024\r\nStarting odometer is 5000\r\nEnding odometer is 5300"));
}

}  // namespace
}  // namespace ledgrix::entry::test
