// The trip search's queries and the trip number check.

#include "entry/trip/search_trip.h"
#include "entry/trip_header_fixture.h"
#include "entry/trip/trip_search.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/tab_order.h"
#include "support/key_input.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using db::Value;
using ui::Answer;
using ui::MessageKind;

// Runs the trip search, the search dialog and the trip number check against a small set of stored
// rows. The constructor fills the tables and opens the initial list; a test then runs one search
// and reads the resulting keys through listed(). The dialog works on the same module as the search
// member, so a search clicked in the dialog is read back through that member's query. Messages are
// scripted: each expected text has to be set before the call that raises it.
class TripSearchTest : public TripTablesTest {
protected:
    TripSearchTest() {
        storeTruck(1, "T1");
        storeTruck(2, "T2");
        storeDriver(1, "ADAMS", "Al");
        storeDriver(2, "BAKER", "Bo");
        storeTrailer(1, "TR1");
        // Three of the four trip IDs contain 12, and 1X2 does not. The start dates of trips 14 and
        // 15, January 31 and February 1, lie on either side of a month end, so a range ending on
        // January 31 has to separate them.
        storeTrip(12, "12", ymd(2026, 1, 5), ymd(2026, 1, 6), 1);
        storeTrip(13, "A12B", ymd(2026, 1, 10), ymd(2026, 1, 12), 2);
        storeTrip(14, "9912", ymd(2026, 1, 31), ymd(2026, 2, 2), 1);
        storeTrip(15, "1X2", ymd(2026, 2, 1), ymd(2026, 2, 3), 1);
        storeTripDriver(101, 13, 2);
        storeTripDriver(102, 14, 2);
        storeTripTrailer(101, 14, 1);
        module.TripTable.first();
        // The list is opened only after the rows are stored. Tests of refused searches rely on
        // these four rows still being listed.
        search.initialQuery();
    }
    // Trip keys of the list, in its order.
    std::vector<std::int64_t> listed() {
        // Walking the query leaves it at its end, so a test that reads fields afterwards must call
        // first() again.
        std::vector<std::int64_t> keys;
        db::Query& q = search.query();
        for (q.first(); !q.eof(); q.next())
            keys.push_back(q.field(QStringLiteral("TripKey")).asInt());
        return keys;
    }

    // Members are built before the constructor body runs, so the search exists before any trip is
    // stored.
    TripSearch search{module};
};

TEST_F(TripSearchTest, InitialListShowsEveryTripWithATractorLatestFirst) {
    EXPECT_EQ((std::vector<std::int64_t>{15, 14, 13, 12}), listed());
    db::Query& q = search.query();
    // Two steps from the first row lead to the third, trip 13, the one trip made with truck 2.
    q.first();
    q.next();
    q.next();
    EXPECT_EQ(QStringLiteral("T2"), q.field(QStringLiteral("TruckId")).asString());
    // There is one title for each field of the query; a field added without a title would fail
    // here.
    EXPECT_EQ(TripSearch::initialTitles().size(), q.fieldCount());
}

TEST_F(TripSearchTest, ByNumberRefusesTextThatIsNoNumber) {
    // Zero is refused although it is a number, with the same message as letters or no text.
    for (const char* text : {"abc", "0", ""}) {
        script.expect(MessageKind::Information, QStringLiteral("You must enter a trip number."));
        EXPECT_FALSE(search.byTripNumber(QString::fromLatin1(text)));
    }
    // A refused search leaves the earlier list as it was.
    EXPECT_EQ(4u, listed().size());
    // The number is the trip key, not the trip ID: 13 finds the trip whose ID is A12B.
    ASSERT_TRUE(search.byTripNumber(QStringLiteral("13")));
    EXPECT_EQ((std::vector<std::int64_t>{13}), listed());
}

TEST_F(TripSearchTest, ByTripIdMatchesTheTextAnywhere) {
    ASSERT_TRUE(search.byTripId(QStringLiteral("12")));
    EXPECT_EQ((std::vector<std::int64_t>{14, 13, 12}), listed());
    // Wildcard characters are matched as they stand.
    ASSERT_TRUE(search.byTripId(QStringLiteral("1%2")));
    // If % stood for any text, all four IDs would match, 1X2 among them. No stored ID contains the
    // three characters 1%2, so the list is empty.
    EXPECT_TRUE(listed().empty());
    script.expect(MessageKind::Information, QStringLiteral("You must enter a trip ID."));
    EXPECT_FALSE(search.byTripId(QString()));
}

TEST_F(TripSearchTest, ByTractorNeedsBothDatesAndIncludesTheRangeEnds) {
    script.expect(MessageKind::Information,
                  QStringLiteral("You must enter both dates.  If you are not sure of the dates enter your best "
                                 "guess.  The trip list will display any trips between the two dates which were made "
                                 "by the selected truck."));
    // A default-built date counts as a date not entered.
    EXPECT_FALSE(search.byTractor(QStringLiteral("T1"), ymd(2026, 1, 1), ledgrix::Date()));
    EXPECT_EQ(4u, listed().size());
    ASSERT_TRUE(search.byTractor(QStringLiteral("T1"), ymd(2026, 1, 5), ymd(2026, 1, 31)));
    // The start date decides. Trip 12 starts on the first day of the range and trip 14 on the
    // last, though it ends on February 2. Trip 15 starts one day too late and trip 13 has the
    // other truck. This list runs earliest first, unlike the search by trip ID.
    EXPECT_EQ((std::vector<std::int64_t>{12, 14}), listed());
}

TEST_F(TripSearchTest, ByDriverNeedsADriver) {
    script.expect(MessageKind::Information,
                  QStringLiteral("You must select a driver from the drop-down list of drivers."));
    // Key 0 means no driver selected, and is refused even though both dates are given.
    EXPECT_FALSE(search.byDriver(0, ymd(2026, 1, 1), ymd(2026, 12, 31)));
    const QStringList entries = search.driverEntries();
    // An assertion that stops the test, because entries[1] is read next.
    ASSERT_EQ(2, entries.size());
    EXPECT_EQ(QStringLiteral("BAKER Bo,  [2]"), entries[1]);
    // The driver's key travels inside the entry text, so the entry ending in [2] gives back key 2,
    // the driver of trips 13 and 14.
    ASSERT_TRUE(search.byDriver(TripSearch::driverKeyOf(entries[1]), ymd(2026, 1, 1), ymd(2026, 12, 31)));
    EXPECT_EQ((std::vector<std::int64_t>{13, 14}), listed());
}

TEST_F(TripSearchTest, ByTrailer) {
    script.expect(MessageKind::Information,
                  QStringLiteral("You must enter both dates.  If you are not sure of the dates enter your best "
                                 "guess.  The trip list will display any trips between the two dates which were made "
                                 "by the selected trailer."));
    // Here the start date is the missing one; the tractor test leaves out the end date.
    EXPECT_FALSE(search.byTrailer(QStringLiteral("TR1"), ledgrix::Date(), ymd(2026, 1, 1)));
    ASSERT_TRUE(search.byTrailer(QStringLiteral("TR1"), ymd(2026, 1, 1), ymd(2026, 12, 31)));
    EXPECT_EQ((std::vector<std::int64_t>{14}), listed());
}

TEST_F(TripSearchTest, SelectMovesTheTripTableAndAnEmptyListCannot) {
    search.byTripNumber(QStringLiteral("14"));
    ASSERT_TRUE(search.selectCurrent());
    EXPECT_EQ(14, module.TripTable.field(QStringLiteral("TripKey")).asInt());
    // A successful selection also closes the query, so the next search has to open it again.
    EXPECT_FALSE(search.query().active());
    search.byTripNumber(QStringLiteral("99"));
    script.expect(MessageKind::Information, QStringLiteral("Unable to position TripTable"));
    EXPECT_FALSE(search.selectCurrent());
    // The failed selection leaves the trip table on the trip chosen before.
    EXPECT_EQ(14, module.TripTable.field(QStringLiteral("TripKey")).asInt());
}

// Reads the column headings from the grid's model, in column order, as the list shows them at that
// moment.
QStringList titles(const ui::DatasetGrid& grid) {
    QStringList shown;
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        shown << grid.model()->headerData(column, Qt::Horizontal).toString();
    return shown;
}

TEST_F(TripSearchTest, DialogListKeepsOneSetOfTitlesAfterEverySearch) {
    TSearchTrip dialog(module);
    ledgrix::test::showActive(dialog);
    const QStringList initial = {"Trip ID", "Start Date", "End Date", "Tractor ID", "Trip No."};
    EXPECT_EQ(initial, titles(*dialog.TripGrid));

    QTest::keyClicks(dialog.IDSearchField, QStringLiteral("12"));
    QTest::mouseClick(dialog.searchByTripIdBtn, Qt::LeftButton);
    EXPECT_EQ(3, search.query().recordCount());
    EXPECT_EQ(initial, titles(*dialog.TripGrid));

    // The second entry is BAKER, the driver with trips.
    dialog.DriverListCombo->setCurrentIndex(1);
    QTest::keyClicks(dialog.DSrchStDate, QStringLiteral("01/01/2026"));
    QTest::keyClicks(dialog.DSrchEnDate, QStringLiteral("12/31/2026"));
    QTest::mouseClick(dialog.searchByDriverBtn, Qt::LeftButton);
    EXPECT_EQ((std::vector<std::int64_t>{13, 14}), listed());
    // The driver search has its own columns: the tractor gives way to the three name parts, so the
    // titles must change along with the query.
    EXPECT_EQ(QStringList({"Trip ID", "Start Date", "End Date", "Trip No.", "Last Name", "First Name", "Middle Name"}),
              titles(*dialog.TripGrid));

    QTest::keyClicks(dialog.TrSrchStDate, QStringLiteral("01/01/2026"));
    QTest::keyClicks(dialog.TrSrchEnDate, QStringLiteral("12/31/2026"));
    // No trailer is typed or picked in the dialog; the trailer table is placed on its one row,
    // TR1, before the click.
    module.TrailerTable.first();
    QTest::mouseClick(dialog.searchByTrailerBtn, Qt::LeftButton);
    EXPECT_EQ((std::vector<std::int64_t>{14}), listed());
    EXPECT_EQ(QStringList({"Trip ID", "Start Date", "End Date", "Trailer ID", "Trip No."}), titles(*dialog.TripGrid));

    QTest::mouseClick(dialog.resetSearchBtn, Qt::LeftButton);
    // Reset has to bring back the first set of titles, not only the first list.
    EXPECT_EQ(initial, titles(*dialog.TripGrid));
    dialog.BitBtn1Click();
}

// The driver group keyed by Tab: Alt+D to the driver box, a driver, the dates
// typed as digits alone, Search. A box left empty is told that both dates are
// needed, text that is no date as such, in its own box.
TEST_F(TripSearchTest, TheDateBoxesTakeDigitsAloneAndTellWhatIsNoDate) {
    TSearchTrip dialog(module);
    ui::setReadingTabOrder(&dialog);  // as the program's modal show orders Tab
    ledgrix::test::showActive(dialog);
    // The steps are the same for each pair of dates. An ASSERT inside the lambda leaves only the
    // lambda, not the test around it.
    const auto keyDates = [&](const char* start, const char* end) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
        ASSERT_EQ(dialog.DriverListCombo, QApplication::focusWidget());
        // The selection is cleared first so that two Down keys reach the second entry on every
        // run, wherever the last run left the box.
        dialog.DriverListCombo->setCurrentIndex(-1);
        QTest::keyClick(dialog.DriverListCombo, Qt::Key_Down);
        QTest::keyClick(dialog.DriverListCombo, Qt::Key_Down);
        ASSERT_EQ(QStringLiteral("BAKER Bo,  [2]"), dialog.DriverListCombo->currentText());
        for (QLineEdit* box : {dialog.DSrchStDate, dialog.DSrchEnDate}) {
            ASSERT_EQ(box, ledgrix::test::pressTab(QApplication::focusWidget()));
            // Dates from the run before are still in the boxes. With an empty end text, clearing
            // is all that happens and the box stays empty.
            box->clear();
            QTest::keyClicks(box, QString::fromLatin1(box == dialog.DSrchStDate ? start : end));
        }
        ASSERT_EQ(dialog.searchByDriverBtn, ledgrix::test::pressTab(QApplication::focusWidget()));
        QTest::keyClick(dialog.searchByDriverBtn, Qt::Key_Space);
    };
    keyDates("01012026", "01312026");
    EXPECT_EQ((std::vector<std::int64_t>{13, 14}), listed());

    // The text has eight digits like a good date, but there is no month 13. The message quotes it
    // as typed.
    script.expect(MessageKind::Error, QStringLiteral("'13012026' is not a valid date in the Start Date field"));
    keyDates("13012026", "01312026");
    // The focus returns to the box at fault, and the list of the previous search stays.
    EXPECT_EQ(dialog.DSrchStDate, QApplication::focusWidget());
    EXPECT_EQ((std::vector<std::int64_t>{13, 14}), listed());

    script.expect(MessageKind::Information,
                  QStringLiteral("You must enter both dates.  If you are not sure of the dates enter your best "
                                 "guess.  The trip list will display any trips between the two dates which were made "
                                 "by the selected driver."));
    keyDates("01102026", "");
    script.verify();
    dialog.BitBtn1Click();
}

// Each caption marks a letter of its own: the five Search buttons among
// them, the labels and Reset taking other letters of theirs.
TEST_F(TripSearchTest, NoTwoCaptionsMarkOneLetter) {
    TSearchTrip dialog(module);
    ledgrix::test::showActive(dialog);
    // Compared as text, so that a failure prints what the helper found.
    EXPECT_EQ(ledgrix::test::lettersMarkedTwice(dialog).toStdString(), "");
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        EXPECT_EQ(ledgrix::test::accessKeyFault(button).toStdString(), "");
    dialog.BitBtn1Click();
}

TEST_F(TripSearchTest, EnterInATripBoxRunsItsSearch) {
    TSearchTrip dialog(module);
    ledgrix::test::showActive(dialog);
    ledgrix::test::moveFocus(dialog.IDSearchField);
    QTest::keyClicks(dialog.IDSearchField, QStringLiteral("A12"));
    QTest::keyClick(dialog.IDSearchField, Qt::Key_Return);
    // Only A12B contains A12.
    EXPECT_EQ((std::vector<std::int64_t>{13}), listed());

    ledgrix::test::moveFocus(dialog.ISearchField);
    // Selecting the text first makes the new number replace whatever the box holds.
    dialog.ISearchField->selectAll();
    QTest::keyClicks(dialog.ISearchField, QStringLiteral("15"));
    // Key_Enter is the keypad key and Key_Return above the main one; both have to run the search.
    QTest::keyClick(dialog.ISearchField, Qt::Key_Enter);
    EXPECT_EQ((std::vector<std::int64_t>{15}), listed());
    // In a QDialog, Enter can press a default button. The dialog still being open shows that the
    // key did not close it.
    EXPECT_TRUE(dialog.isVisible());
    dialog.BitBtn1Click();
}

class TripNumberTest : public TripTablesTest {
protected:
    TripNumberCheck check{module};
};

TEST_F(TripNumberTest, AnEmptyTableProposesTwoAndTakesOne) {
    // With no trips stored the proposal is 2, yet 1 is free and is accepted when typed.
    EXPECT_EQ(2, check.proposal());
    const TripNumberCheck::Result r = check.check(QStringLiteral("1"));
    EXPECT_EQ(TripNumberCheck::Outcome::Accepted, r.outcome);
    EXPECT_EQ(1, r.number);
}

TEST_F(TripNumberTest, RefusesWhatIsNoWholeNumberAboveZero) {
    script.expect(MessageKind::Error, QStringLiteral("Enter a trip number or press the Esc key to cancel"));
    EXPECT_EQ(TripNumberCheck::Outcome::Refused, check.check(QString()).outcome);
    // Zero and -3 are too low, 7.5 is not whole and x is no number; all four get one message,
    // while empty text has its own.
    for (const char* text : {"0", "-3", "7.5", "x"}) {
        script.expect(MessageKind::Error, QStringLiteral("The trip number must be a whole number greater than 0"));
        EXPECT_EQ(TripNumberCheck::Outcome::Refused, check.check(QString::fromLatin1(text)).outcome) << text;
    }
}

TEST_F(TripNumberTest, ANumberInUseOffersTheNextFreeOne) {
    storeTrip(7, "A", ymd(2026, 1, 1), ymd(2026, 1, 2));
    storeTrip(9, "B", ymd(2026, 1, 1), ymd(2026, 1, 2));
    const QString used = QStringLiteral("That trip number is already being used. Click OK to get the next available "
                                        "number or click Cancel to try again");
    script.expect(MessageKind::Error, used, Answer::Ok);
    const TripNumberCheck::Result replaced = check.check(QStringLiteral("7"));
    EXPECT_EQ(TripNumberCheck::Outcome::Replaced, replaced.outcome);
    // The replacement is one above the highest number in use, 9 + 1 = 10, and not the gap at 8.
    EXPECT_EQ(10, replaced.number);
    script.expect(MessageKind::Error, used, Answer::Cancel);
    EXPECT_EQ(TripNumberCheck::Outcome::Refused, check.check(QStringLiteral("9")).outcome);
    // The gap can still be taken by typing it, and no message is expected.
    EXPECT_EQ(TripNumberCheck::Outcome::Accepted, check.check(QStringLiteral("8")).outcome);
}

}  // namespace
}  // namespace ledgrix::entry::test
