// The trip entry dialog as a whole: page changes and their refusals, the key
// table, the date format while it is open, the read-only trip list, the
// recap's figures and jump buttons.

#include "entry/edit_trip.h"
#include "entry/edit_trip_pages.h"
#include "entry/trip_dialog_fixture.h"
#include "entry/trip_recap.h"

#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace ledgrix::entry::test {
namespace {

using data::TripPage;
using ui::MessageKind;

// Drives the dialog without a modal loop: a test shows it, calls its page and key handlers
// directly, and ends it with done(), which runs the closing work that some tests then check.
class EditTripTest : public TripDialogTest {
protected:
    // Returns once the window is exposed, so what the dialog does on show has taken effect before
    // the test goes on. A failed assert here leaves only this helper, not the calling test.
    void open(TEditTrip& dialog) {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Calls the handler itself instead of sending a key event, so the result does not depend on
    // which control has the focus.
    void keyUp(TEditTrip& dialog, int key, Qt::KeyboardModifiers mods) { dialog.FormKeyUp(key, mods); }
};

TEST_F(EditTripTest, EveryPageChangeIsRefusedWithoutTrips) {
    storeMasterData();
    TEditTrip dialog;
    open(dialog);
    for (int page : {1, 5, 6, 7}) {
        // The expected warning is queued before the call, because the dialog raises it while
        // changePage is still running.
        script.expect(MessageKind::Warning, TripEntryFlow::noTripsText());
        EXPECT_FALSE(dialog.changePage(page));
        EXPECT_EQ(dialog.activePage(), TripPage::Trip);
    }
    // The keyboard route meets the same refusal, so it needs a queued warning of its own.
    script.expect(MessageKind::Warning, TripEntryFlow::noTripsText());
    keyUp(dialog, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(dialog.activePage(), TripPage::Trip);
    dialog.done(QDialog::Accepted);
}

TEST_F(EditTripTest, ShortDateFormatIsLongYearWhileOpenAndRestoredOnClose) {
    storeMasterData();
    TEditTrip dialog;
    open(dialog);
    // The format is application-wide state, not the dialog's own, so closing has to put the
    // two-digit year back for the other screens.
    EXPECT_EQ(ui::dateFormat().shortDateFormat(), QStringLiteral("mm/dd/yyyy"));
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(ui::dateFormat().shortDateFormat(), QStringLiteral("mm/dd/yy"));
}

TEST_F(EditTripTest, ShowNarrowsMasterTablesToActiveRowsAndCloseUndoesIt) {
    storeMasterData();
    // Adds an inactive driver beside the active one from the master data: 1 row shows while the
    // dialog is open, and 2 once closing lifts the restriction.
    exec("INSERT INTO zyndriver (DriverKey, FirstName, LastName, ActiveFlag) VALUES (2,'BOB','ADAMS','N')");
    TEditTrip dialog;
    open(dialog);
    EXPECT_EQ(module.DriverTable.recordCount(), 1);
    EXPECT_EQ(module.DriverTable.indexName(), QStringLiteral("LastNameIdx"));
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(module.DriverTable.recordCount(), 2);
    EXPECT_FALSE(module.tsCityTable.active());
}

TEST_F(EditTripTest, TripListShowsTripsLatestFirstReadOnlyAndEscKeepsItsOrder) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    storeTrip(2, "A2", "2026-04-01", "2026-04-03");
    TEditTrip dialog;
    open(dialog);
    ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::TripList)));
    EXPECT_EQ(module.TripTable.indexName(), QStringLiteral("idxDateDescending"));
    // All seven grids on the page must refuse edits; the object name in the message tells which
    // one did not.
    for (ui::DatasetGrid* grid : {dialog.PageTripList->RxDBGrid6, dialog.PageTripList->RxDBGrid7,
                                  dialog.PageTripList->RxDBGrid10, dialog.PageTripList->RxDBGrid11,
                                  dialog.PageTripList->tlmileagegrid, dialog.PageTripList->tldrivergrid,
                                  dialog.PageTripList->tltrailergrid})
        EXPECT_FALSE(grid->datasetModel()->editable()) << grid->objectName().toStdString();
    // Trip 2 starts on 2026-04-01, after trip 1 on 2026-03-01, so the descending index puts it
    // first.
    module.TripTable.first();
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 2);
    keyUp(dialog, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(dialog.activePage(), TripPage::Trip);
    // Leaving the list by Escape changes the page but not the index, so the trip page goes on in
    // latest-first order.
    EXPECT_EQ(module.TripTable.indexName(), QStringLiteral("idxDateDescending"));
    dialog.done(QDialog::Accepted);
}

TEST_F(EditTripTest, CtrlPageDownFromTripOptionsWrapsToTheTripPage) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    TEditTrip dialog;
    open(dialog);
    ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::TripOptions)));
    // Trip options is the last stop going forward and the trip page the first, so Page Down wraps
    // round and Page Up wraps back again.
    keyUp(dialog, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(dialog.activePage(), TripPage::Trip);
    keyUp(dialog, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(dialog.activePage(), TripPage::TripOptions);
    dialog.done(QDialog::Accepted);
}

TEST_F(EditTripTest, CtrlWShowsTheFormName) {
    storeMasterData();
    TEditTrip dialog;
    open(dialog);
    // Sends a real press and release through Qt, unlike the keyUp helper, so the shortcut is
    // tested as the dialog receives it.
    QTest::keyClick(&dialog, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(dialog.TripStatusBar->currentMessage(), QStringLiteral("EditTrip"));
    dialog.done(QDialog::Accepted);
}

TEST_F(EditTripTest, AltLeftMovesToThePriorTripAndRefreshesTheRecapButtons) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    storeTrip(2, "A2", "2026-04-01", "2026-04-03");
    storeTrip(3, "A3", "2026-05-01", "2026-05-03");
    TEditTrip dialog;
    open(dialog);
    // Starts on trip 3, so one step back lands on trip 2, which has a neighbour on both sides and
    // keeps the jump buttons enabled.
    module.TripTable.last();
    keyUp(dialog, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 2);
    EXPECT_TRUE(dialog.PageTripRecap->jumpNextBtn->isEnabled());
    EXPECT_TRUE(dialog.PageTripRecap->jumpEOFBtn->isEnabled());
    EXPECT_TRUE(dialog.PageTripRecap->jumpPrevBtn->isEnabled());
    keyUp(dialog, Qt::Key_Left, Qt::AltModifier);
    // The press before this one reaches trip 1. This one has nowhere to go: the table stays on
    // trip 1 and both backward buttons turn off.
    keyUp(dialog, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 1);
    EXPECT_FALSE(dialog.PageTripRecap->jumpPrevBtn->isEnabled());
    EXPECT_FALSE(dialog.PageTripRecap->jumpBOFbtn->isEnabled());
    dialog.done(QDialog::Accepted);
}

TEST_F(EditTripTest, RecapShowsTheTripsFiguresAndItsJumpButtonsFollowTheTable) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    storeTrip(2, "A2", "2026-04-01", "2026-04-03");
    // 5300 - 5000 gives 300 odometer miles, equal to the 300 detail miles stored next, so the
    // comparison label reads Same.
    exec("UPDATE zyntrip SET StartOdometer = 5000, EndOdometer = 5300 WHERE TripKey = 1");
    exec("INSERT INTO zynTripMileage (MileKey, TripKey, ItemDate, StateID, TaxableMilesLoaded) "
         "VALUES (1, 1, '2026-03-02', 'IA', 300)");
    // 162.75 paid for 50 units gives the average of $3.255, and 300 miles over 50 units gives 6.00
    // MPG.
    exec("INSERT INTO zynTripFuel (FuelEntryKey, TripKey, LogDate, StateId, ItemCode, FuelQuantity, AmountPaid) "
         "VALUES (1, 1, '2026-03-02', 'IA', 'TF', 50, 162.75)");
    // 900 of revenue over 300 miles gives $3.00 per mile.
    exec("INSERT INTO zynTripRevenue (RevenueKey, TripKey, ItemDate, ItemCode, RevenueAmount) "
         "VALUES (1, 1, '2026-03-03', 'LH', 900)");
    TEditTrip dialog;
    open(dialog);
    ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::TripRecap)));
    TripRecapPage& recap = *dialog.PageTripRecap;
    EXPECT_EQ(recap.labelText(QStringLiteral("totalMilesLabel")), QStringLiteral("300"));
    EXPECT_EQ(recap.labelText(QStringLiteral("tlmdTotalLabel")), QStringLiteral(" miles in 1 Mileage entries"));
    EXPECT_EQ(recap.labelText(QStringLiteral("odoVSdetailLabel")), QStringLiteral(" Same "));
    EXPECT_EQ(recap.labelText(QStringLiteral("FuelRecapAverage")), QStringLiteral("$3.255"));
    EXPECT_EQ(recap.labelText(QStringLiteral("trMPGlabel")), QStringLiteral("6.00"));
    EXPECT_EQ(recap.labelText(QStringLiteral("trRevPerMileLabel")), QStringLiteral(" $3.00 "));
    recap.jumpBOFbtnClick();  // already on the first trip: nothing happens
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 1);
    // A jump moves the trip table itself, and the recap's labels and buttons must follow it.
    recap.jumpEOFBtnClick();
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 2);
    EXPECT_FALSE(recap.jumpNextBtn->isEnabled());
    EXPECT_FALSE(recap.jumpEOFBtn->isEnabled());
    EXPECT_TRUE(recap.jumpBOFbtn->isEnabled());
    EXPECT_TRUE(recap.jumpPrevBtn->isEnabled());
    // The rows above belong to trip 1, so trip 2 has no miles to divide by and shows the fallback,
    // without the blanks that surround a computed figure.
    EXPECT_EQ(recap.labelText(QStringLiteral("trRevPerMileLabel")), QStringLiteral("$0.00"));
    dialog.done(QDialog::Accepted);
}

// One expectation on one label: name goes into the failure message, and label picks the text to
// compare from the map built in the loop.
struct RecapCase {
    const char* name;
    data::TripSummary summary;
    const char* label;
    const char* expected;
};

// Builds a summary from whole numbers. Fuel and odometer figures keep their defaults, which is
// what the cases without fuel or an ending odometer rely on.
data::TripSummary withMiles(std::int64_t miles, std::int64_t revenue, std::int64_t cost) {
    data::TripSummary s;
    s.TotalMiles = Fixed::fromInt(miles);
    s.RevenueAmount = Fixed::fromInt(revenue);
    s.CostAmount = Fixed::fromInt(cost);
    return s;
}

TEST(TripRecapTexts, FallbacksAndSigns) {
    data::TripSummary noFuel = withMiles(100, 0, 0);
    data::TripSummary noOdometer = withMiles(100, 0, 0);
    data::TripSummary moreDetail = withMiles(112, 0, 0);
    // 1100 - 1000 gives 100 odometer miles against 112 detail miles; the 12 extra detail miles are
    // shown in parentheses.
    moreDetail.StartOdometer = Fixed::fromInt(1000);
    moreDetail.EndOdometer = Fixed::fromInt(1100);
    // The loss case works out as (100 - 300) / 100 = -2.00 per mile, shown as ($2.00). Cases with
    // zero miles must give $0.00 instead of dividing.
    const RecapCase cases[] = {
        {"no tractor fuel: average", noFuel, "FuelRecapAverage", "0.000"},
        {"no tractor fuel: MPG blank", noFuel, "trMPGlabel", " "},
        {"no miles: revenue per mile", withMiles(0, 500, 100), "trRevPerMileLabel", "$0.00"},
        {"no miles: cost per mile", withMiles(0, 500, 100), "trCostPerMileLabel", "$0.00"},
        {"no miles: profit per mile", withMiles(0, 500, 100), "trTripProfLabel", "$0.00"},
        {"loss in parentheses", withMiles(100, 100, 300), "trTripProfLabel", "($2.00)"},
        {"no ending odometer", noOdometer, "odometerTotalMilesLabel", " "},
        {"no ending odometer: comparison", noOdometer, "odoVSdetailLabel", " "},
        {"more detail miles than odometer", moreDetail, "odoVSdetailLabel", "(12)"},
        {"odometer miles", moreDetail, "odometerTotalMilesLabel", "100"},
    };
    for (const RecapCase& c : cases) {
        const RecapTexts t = TripRecap::texts(c.summary);
        // Keyed by label name so that the table above can choose a text. Looking it up with at()
        // throws on a misspelt label instead of comparing an empty text.
        const std::map<std::string, QString> shown = {
            {"FuelRecapAverage", t.FuelRecapAverage},   {"trMPGlabel", t.trMPGlabel},
            {"trRevPerMileLabel", t.trRevPerMileLabel}, {"trCostPerMileLabel", t.trCostPerMileLabel},
            {"trTripProfLabel", t.trTripProfLabel},     {"odometerTotalMilesLabel", t.odometerTotalMilesLabel},
            {"odoVSdetailLabel", t.odoVSdetailLabel}};
        EXPECT_EQ(shown.at(c.label), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(TripRecapButtons, SetButtonsDisablesByWordAndEnds) {
    // Both flags are false, so the word alone turns off the two backward buttons.
    const JumpButtons first = TripRecap::buttons(QStringLiteral("first"), false, false);
    EXPECT_FALSE(first.first);
    EXPECT_FALSE(first.prior);
    EXPECT_TRUE(first.next);
    // With the last flag set, prior goes off while last stays available.
    const JumpButtons prevAtStart = TripRecap::buttons(QStringLiteral("prev"), false, true);
    EXPECT_FALSE(prevAtStart.prior);
    EXPECT_TRUE(prevAtStart.last);
    // A plain step with neither flag set leaves all four buttons on.
    const JumpButtons next = TripRecap::buttons(QStringLiteral("next"), false, false);
    EXPECT_TRUE(next.first && next.prior && next.next && next.last);
    // Mirror of the first case: the word turns off the forward pair and leaves the way back open.
    const JumpButtons last = TripRecap::buttons(QStringLiteral("last"), false, false);
    EXPECT_FALSE(last.next);
    EXPECT_FALSE(last.last);
    EXPECT_TRUE(last.first);
}

}  // namespace
}  // namespace ledgrix::entry::test
