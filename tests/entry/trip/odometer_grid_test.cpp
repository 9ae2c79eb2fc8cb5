/*
 * Exercises the odometer grid of trip entry end to end: cells are typed, the grid checks them
 * against the trip's start and end readings, and a save writes them as stored mileage lines or
 * leaves storage as it was. The tests use one trip, key 7, running from 5000 to 5300, so entered
 * miles must come to 300. Message boxes are scripted before the call that raises them, and results
 * are read back through the stored lines, the lock and the shared OdoGridModified flag. Later
 * tests let a second connection change the data midway.
 */
#include "entry/trip/odometer_grid.h"

#include "entry/mileage_fixture.h"
#include "support/statement_hook.h"

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;

class OdometerGridTest : public MileageTest {
protected:
    // The body runs after the grid member has been built, so this setting counts only if the grid
    // reads the preferences when it saves. With 1, the saved lines carry the trip's end date,
    // 2024-03-05.
    OdometerGridTest() { prefs.TaxCalculationDate = 1; }

    // Types a row's cells as a clerk would (the proposals left aside).
    void typeRow(int row, const char* st, const char* endMeter, const char* tml, const char* tme = "") {
        // Row is zero-based, so rows are appended until rowCount() exceeds it; existing rows are
        // reused and overwritten.
        while (grid.rowCount() <= row)
            grid.appendRow();
        grid.setCell(0, row, QString::fromLatin1(st));
        grid.setCell(1, row, QString::fromLatin1(endMeter));
        grid.setCell(2, row, QString::fromLatin1(tml));
        grid.setCell(3, row, QString::fromLatin1(tme));
    }
    bool save() {
        // Starts at -1, which is no row, so a test can tell whether the grid named a row for the
        // cursor. The value is kept in cursorRow even when the save fails.
        int row = -1;
        const bool ok = grid.save(module.CurrentTrip, row);
        cursorRow = row;
        return ok;
    }

    OdometerGrid grid{state, prefs};
    int cursorRow = -1;
};

// The readings give IA 5120 - 5000 = 120 miles and IL 5300 - 5120 = 180, which IL splits as 170 +
// 10. The MO line stored beforehand under scheme M is gone afterwards: a save replaces the trip's
// lines instead of adding to them.
TEST_F(OdometerGridTest, BalancedRowsSaveAsOdometerLinesAndLock) {
    storeLine(1, "MO", "M", {}, 300);
    typeRow(0, "IA", "5120", "120");
    typeRow(1, "IL", "5300", "170", "10");
    ASSERT_TRUE(save());
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"O IA 2024-03-05 120 0 0 0 5120 -",
                                                        "O IL 2024-03-05 170 10 0 0 5300 -"}));
    EXPECT_TRUE(grid.locked());
    EXPECT_FALSE(state.OdoGridModified);
}

TEST_F(OdometerGridTest, SaveDatesLinesByTheTripStartWhenTaxesGoByStartDate) {
    // Changed after the grid was built, yet it must still take effect: the line is dated
    // 2024-03-01, the trip's start.
    prefs.TaxCalculationDate = 0;
    typeRow(0, "IA", "5300", "300");
    ASSERT_TRUE(save());
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"O IA 2024-03-01 300 0 0 0 5300 -"}));
}

TEST_F(OdometerGridTest, RowsThatDoNotAddUpStopTheSave) {
    struct Case {
        const char* ilTml;
        const char* ilEnd;
        QString message;
        int row;
    };
    // In the first case IL has 160 + 10 = 170 miles against 5300 - 5120 = 180, so its own row is
    // at fault and the cursor goes to row 1. In the second IL balances, 80 + 10 = 5210 - 5120, but
    // the rows total 210 of the trip's 300, which belongs to no single row, so the cursor goes to
    // row 0.
    const Case cases[] = {
        {"160", "5300", QStringLiteral("The total miles for state IL do not match the odometer readings"), 1},
        {"80", "5210", QStringLiteral("The total miles entered for all states does not match the odometer readings"),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ilTml);
        // The grid outlives each pass of the loop, so the previous case's rows have to go before
        // the next is typed.
        grid.ClearOdoGrid();
        typeRow(0, "IA", "5120", "120");
        typeRow(1, "IL", c.ilEnd, c.ilTml, "10");
        script.expect(MessageKind::Error, c.message);
        EXPECT_FALSE(save());
        EXPECT_EQ(cursorRow, c.row);
        EXPECT_TRUE(storedLines().empty());
        EXPECT_FALSE(grid.locked());
        EXPECT_TRUE(state.OdoGridModified);
        script.verify();
    }
}

TEST_F(OdometerGridTest, OneLetterFirstStateIsRefusedAndEmptied) {
    typeRow(0, "I", "5300", "300");
    script.expect(MessageKind::Error, QStringLiteral("You must enter a two character state or province abbreviation"));
    EXPECT_FALSE(save());
    EXPECT_EQ(grid.cell(0, 0), QString());
    EXPECT_TRUE(storedLines().empty());
}

// Neither the blank row nor the one with a lone "I" has a reading or miles, so both are passed
// over without a message. The same single letter is refused when it stands in the first row with
// miles, as the test above shows.
TEST_F(OdometerGridTest, RowsTheSaveSkipsAreNotWritten) {
    typeRow(0, "IA", "5300", "300");
    typeRow(1, "", "", "");
    typeRow(2, "I", "", "");
    ASSERT_TRUE(save());
    EXPECT_EQ(storedLines().size(), 1u);
}

TEST_F(OdometerGridTest, NothingTypedIsNothingToSave) {
    script.expect(MessageKind::Warning, QStringLiteral("There is nothing to save"));
    EXPECT_FALSE(save());
}

TEST_F(OdometerGridTest, RefusedLineRollsBackTheWholeSave) {
    storeLine(1, "MO", "O", {}, 300);
    // The rows balance, 120 + 180 = 300, so the save gets past the grid's checks and fails only
    // while posting.
    typeRow(0, "IA", "5120", "120");
    typeRow(1, "IL", "5300", "180");
    // The second line's post is refused by a rule.
    module.tripMileageTable.beforePost = [](db::Dataset& ds) {
        if (ds.field(QStringLiteral("StateID")).asString() == QLatin1String("IL"))
            throw db::Abort();
    };
    script.expect(MessageKind::Error,
                  QStringLiteral("The mileage lines could not be saved (a mileage line for IL was refused); the "
                                 "trip's mileage was left as it was."));
    EXPECT_FALSE(save());
    // The old MO line is back and no IA line remains, although IA comes before the refused IL.
    // Removing old lines and writing new ones therefore has to be one unit of work.
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"O MO - 300 - - - - -"}));
    EXPECT_FALSE(grid.locked());
    EXPECT_TRUE(state.OdoGridModified);
}

// Selecting a cell fills in what the readings still leave open, so the order of selecting and
// typing matters: each proposal builds on the cells before it.
TEST_F(OdometerGridTest, ProposalsFollowTheOdometerReadings) {
    const data::TripRecord& trip = module.CurrentTrip;
    grid.setCell(0, 0, QStringLiteral("IA"));
    grid.selectCell(1, 0, trip);
    // With no reading typed yet, the trip's end odometer is proposed, as if this were the last
    // state.
    EXPECT_EQ(grid.cell(1, 0), QStringLiteral("5300"));
    grid.setCell(1, 0, QStringLiteral("5120"));
    grid.selectCell(2, 0, trip);
    // 5120 - 5000 = 120; the clerk then types 100 over it, which leaves 20 for the next column.
    EXPECT_EQ(grid.cell(2, 0), QStringLiteral("120"));
    grid.setCell(2, 0, QStringLiteral("100"));
    grid.selectCell(3, 0, trip);
    EXPECT_EQ(grid.cell(3, 0), QStringLiteral("20"));
    grid.selectCell(4, 0, trip);
    EXPECT_EQ(grid.cell(4, 0), QString());  // the row's miles are all entered

    grid.appendRow();
    grid.selectCell(1, 1, trip);
    EXPECT_EQ(grid.cell(1, 1), QString());  // no State yet
    grid.setCell(0, 1, QStringLiteral("IL"));
    // The proposed 5300 is kept here, and the miles proposed next depend on it: 5300 - 5120 = 180.
    // Together with IA's 120 that uses up the trip's 300 miles, so nothing remains after the last
    // row.
    grid.selectCell(1, 1, trip);
    grid.selectCell(2, 1, trip);
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("180"));
    EXPECT_EQ(grid.remainingAfterLastRow(), ledgrix::Fixed());
}

TEST_F(OdometerGridTest, EndMeterOutsideTheTripReadingsIsRefused) {
    grid.setCell(0, 0, QStringLiteral("IA"));
    // One below the trip's start reading of 5000. The refused reading is also emptied from the
    // cell, while 5300, the upper limit itself, is accepted.
    grid.setCell(1, 0, QStringLiteral("4999"));
    script.expect(MessageKind::Error, QStringLiteral("The End Meter reading must be between 5000 and 5300"));
    EXPECT_FALSE(grid.checkEndMeter(0, module.CurrentTrip.StartOdometer, module.CurrentTrip.EndOdometer));
    EXPECT_EQ(grid.cell(1, 0), QString());
    grid.setCell(1, 0, QStringLiteral("5300"));
    EXPECT_TRUE(grid.checkEndMeter(0, module.CurrentTrip.StartOdometer, module.CurrentTrip.EndOdometer));
}

TEST_F(OdometerGridTest, LoadLocksAndDelStartsOver) {
    typeRow(0, "IA", "5120", "120");
    typeRow(1, "IL", "5300", "170", "10");
    ASSERT_TRUE(save());
    // A second grid on the same state and preferences has only the stored lines to go by, so its
    // rows and its lock must come from the load.
    OdometerGrid reloaded{state, prefs};
    ASSERT_TRUE(reloaded.LoadOdoGrid(TripKey));
    EXPECT_TRUE(reloaded.locked());
    ASSERT_EQ(reloaded.rowCount(), 2);
    EXPECT_EQ(reloaded.cell(0, 1), QStringLiteral("IL"));
    EXPECT_EQ(reloaded.cell(3, 1), QStringLiteral("10"));

    script.expect(MessageKind::Error, QStringLiteral("You cannot add more mileage records.  To modify mileage data "
                                                     "click Del and re-enter mileage"));
    EXPECT_FALSE(reloaded.add());
    script.expect(MessageKind::Confirmation, QStringLiteral("Delete all mileage entries and start over?"),
                  Answer::Cancel);
    // Cancel must leave both lines stored; only Yes deletes them, unlocks the grid and leaves a
    // single row to start again from.
    EXPECT_FALSE(reloaded.deleteAll(TripKey));
    EXPECT_EQ(storedLines().size(), 2u);
    script.expect(MessageKind::Confirmation, QStringLiteral("Delete all mileage entries and start over?"),
                  Answer::Yes);
    EXPECT_TRUE(reloaded.deleteAll(TripKey));
    EXPECT_TRUE(storedLines().empty());
    EXPECT_FALSE(reloaded.locked());
    EXPECT_EQ(reloaded.rowCount(), 1);
}

// Another clerk stores an IL line for the trip in the moment between the two
// reads of the grid's load: the rows the grid starts from and the rows it
// shows, in whichever order they run. Del is refused for the other clerk's
// line, never deleting it unseen as if the clerk had.
TEST_F(OdometerGridTest, ALineSavedWhileTheGridLoadsIsTheOtherClerksChange) {
    typeRow(0, "IA", "5300", "300");
    ASSERT_TRUE(save());
    ledgrix::test::OtherConnection other(m_data.dataDir());
    OdometerGrid loaded{state, prefs};
    {
        // The hook lives only for this block, so the insert falls within the load and not in a
        // later read by Del.
        const ledgrix::test::SaveBetweenReads save(QStringLiteral("zynTripMileage"), QStringLiteral("select rowid, "), [&] {
            other.execute(QStringLiteral(
                "INSERT INTO zynTripMileage (MileKey, TripKey, ItemDate, StateID, MileageScheme, OdometerReading, "
                "TaxableMilesLoaded) VALUES (50, 7, '2024-03-05', 'IL', 'O', 5300, 0)"));
        });
        ASSERT_TRUE(loaded.LoadOdoGrid(TripKey));
        // Without this check the test could pass the load with no insert having happened between
        // the reads.
        ASSERT_TRUE(save.saved());
    }
    ASSERT_EQ(loaded.rowCount(), 2);
    EXPECT_EQ(loaded.cell(0, 1), QStringLiteral("IL"));

    script.expect(MessageKind::Confirmation, QStringLiteral("Delete all mileage entries and start over?"),
                  Answer::Yes);
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the mileage lines of trip 7 while you were working on it: the "
                                 "mileage line for IL was added. Your changes were not saved. The grid now shows the "
                                 "lines stored."));
    EXPECT_FALSE(loaded.deleteAll(TripKey));
    script.verify();
    // The clerk's own IA line stays too: a refused Del removes nothing, not just the line that was
    // added.
    EXPECT_EQ(storedLines().size(), 2u);
}

// Another clerk deletes the trip, its lines with it, while this clerk types
// the grid or before Del: nothing is written, the box says why, the typing
// is dropped and the page is told that no trip is left.
TEST_F(OdometerGridTest, ASaveOrDelForATripDeletedMeanwhileWritesNothing) {
    ledgrix::test::OtherConnection other(m_data.dataDir());
    std::vector<bool> tripsLeft;
    grid.storedTripShown = [&tripsLeft](bool tripLeft) { tripsLeft.push_back(tripLeft); };
    for (const bool del : {false, true}) {
        SCOPED_TRACE(del ? "Del" : "Save");
        if (del) {
            // The first pass deleted the trip, so the Del pass has to store it again and move the
            // trip table back to it before typing.
            exec("insert into zyntrip (TripKey, TripID, StartDate, EndDate, StartOdometer, EndOdometer) values "
                 "(7, 'T7', '2024-03-01', '2024-03-05', 5000, 5300)");
            module.TripTable.first();
        }
        tripsLeft.clear();
        grid.ClearOdoGrid(TripKey);
        typeRow(0, "IA", "5300", "300");
        if (del) {
            // Del needs stored lines to work on, so this pass saves first; in the Save pass the
            // rows are still unsaved when the trip disappears.
            ASSERT_TRUE(save());
        }
        other.execute(QStringLiteral("DELETE FROM zynTripMileage WHERE TripKey = 7"));
        other.execute(QStringLiteral("DELETE FROM zyntrip WHERE TripKey = 7"));
        if (del)
            script.expect(MessageKind::Confirmation, QStringLiteral("Delete all mileage entries and start over?"),
                          Answer::Yes);
        script.expect(MessageKind::Error,
                      QStringLiteral("Trip 7 was deleted by another user while you were working on this trip. Your "
                                     "changes were not saved. The dialog now shows what is stored."));
        EXPECT_FALSE(del ? grid.deleteAll(TripKey) : save());
        script.verify();
        EXPECT_TRUE(storedLines().empty());
        // Exactly one call, with false, since the list was emptied: neither clearing the grid nor
        // the successful save of the Del pass may report through this callback.
        EXPECT_EQ(tripsLeft, std::vector<bool>{false});
        EXPECT_FALSE(state.OdoGridModified);
    }
}

// No confirmation is scripted, unlike in the other Del tests: with nothing typed or loaded, the
// call returns false without a question.
TEST_F(OdometerGridTest, DelOnAnUntouchedGridDoesNothing) {
    EXPECT_FALSE(grid.deleteAll(TripKey));
}

TEST(CellToAmount, ReadsCellTexts) {
    struct Case {
        const char* text;
        std::int64_t raw;
    };
    // Raw values count ten-thousandths, so 12.5 is 125000. A fifth decimal is rounded, 1.23456
    // giving 12346; surrounding blanks and a dollar sign are ignored, and empty or non-numeric
    // text reads as zero instead of failing.
    for (const Case& c : {Case{" 12.5 ", 125000}, Case{"$3", 30000}, Case{"", 0}, Case{"abc", 0},
                          Case{"1.23456", 12346}, Case{"-4", -40000}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CellToAmount(QString::fromLatin1(c.text)).raw(), c.raw);
    }
    // The way back to text drops trailing zeros and uses no thousands separator.
    EXPECT_EQ(plainNumber(ledgrix::Fixed::fromRaw(125000)), QStringLiteral("12.5"));
    EXPECT_EQ(plainNumber(ledgrix::Fixed::fromInt(5300)), QStringLiteral("5300"));
}

}  // namespace
}  // namespace ledgrix::entry::test
