/*
 * Exercises the mileage page as a clerk would use it, by keys and clicks on real widgets, with a
 * small host in place of the dialog. A test sets preferences and stored rows first, then opens the
 * page, types, and compares cell texts, focus and stored lines. The page shows one of three
 * schemes, single lines, an odometer grid or route segments, picked by the default entry type.
 * Messages are scripted before the action that raises them. Several tests commit a change from a
 * second program in mid-edit, to see a save refused first and accepted when repeated.
 */
#include "entry/trip/edit_trip_mileage_page.h"

#include "entry/mileage_fixture.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/tab_order.h"
#include "support/key_input.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// The dialog as far as the page needs it.
class FakeHost final : public TripDialogHost {
public:
    // The preferences are held by reference, so what a test changes in them before open() reaches
    // the page.
    explicit FakeHost(data::GlobalPreferences& prefs) : m_prefs(prefs) {}
    TripEntryState& state() override { return m_state; }
    const data::GlobalPreferences& preferences() const override { return m_prefs; }
    // Counts the page's requests to close and agrees to each. A test reads the count to tell a
    // refused close (0) from one that went through (1).
    bool returnToTripPage() override {
        ++returns;
        return true;
    }
    void showTripPageDirectly() override {}
    data::TripPage activePage() const override { return data::TripPage::Mileage; }
    void showCalculator() override {}
    // The host owns the modified flag but has no grid to empty, so dropping the flag is the whole
    // effect.
    void clearOdometerGrid() override { m_state.OdoGridModified = false; }
    QWidget* dialogWidget() override { return nullptr; }

    int returns = 0;

private:
    TripEntryState m_state;
    data::GlobalPreferences& m_prefs;
};

class MileagePageTest : public MileageTest {
protected:
    // Preferences and stored lines have to be in place before this call. The window must be active
    // before keys are sent, because the tests follow the focus through
    // QApplication::focusWidget(). enterPage() comes last, on a page already shown.
    void open() {
        page = std::make_unique<MileagePage>(host);
        page->resize(1200, 700);
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        page->enterPage();
    }
    // Expects an open page and a trip without stored lines, and takes the labels of the scheme
    // being tested.
    void expectTotalsFollowAnotherProgramsOdometer(QLabel* total, QLabel* remaining);
    // The text goes in key by key, so that validators and proposals react as they do to real
    // typing.
    void type(QWidget* w, const char* text) { QTest::keyClicks(w, QString::fromLatin1(text)); }
    // The same widget receives each Tab, even if focus has moved on. That suits a grid, which
    // stays the receiver while its current cell advances.
    void tab(QWidget* w, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(w, Qt::Key_Tab);
    }

    // The page on the odometer scheme, the cursor in the grid's first cell.
    QTableWidget* openOdometerGrid() {
        // Type 1 selects the odometer scheme and has to be set before the page opens.
        prefs.DefaultMileageEntryType = 1;
        open();
        QTableWidget* grid = page->odoGrid;
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        return grid;
    }

    // A new line of 10 miles in IA with the cursor in its date, text selected.
    void startLineAtTheDate() {
        open();
        QTest::mouseClick(page->msAddBtn, Qt::LeftButton);
        type(page->mileStateSelect, "IA");
        type(page->TMLEdit, "10");
        // Moving on takes the focus out of the miles edit, and selecting the proposed date lets
        // the next typed text replace it.
        page->mileDateEdit->setFocus();
        page->mileDateEdit->selectAll();
    }

    // Declared before the page, so it is destroyed after it and the page does not outlive its
    // host.
    FakeHost host{prefs};
    std::unique_ptr<MileagePage> page;
};

TEST_F(MileagePageTest, MileageLinesKeyedOneByOne) {
    open();
    EXPECT_TRUE(page->mileageSchemePageActive());
    EXPECT_EQ(page->msTripNumberLabel->text(), QStringLiteral("Trip Number: 7"));
    QTest::mouseClick(page->msAddBtn, Qt::LeftButton);
    type(page->mileStateSelect, "ia");
    tab(page->mileStateSelect);
    // The edit already holds the trip's start date, proposed for the new line. Without the
    // selection the typed date would be added to it.
    page->mileDateEdit->selectAll();
    type(page->mileDateEdit, "03/02/2024");
    tab(page->mileDateEdit);
    type(page->TMLEdit, "12x0.5");  // the letter is refused
    type(page->TMEEdit, "9.1234");  // three decimals at most
    QTest::mouseClick(page->msSaveBtn, Qt::LeftButton);
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"M IA 2024-03-02 120.5 9.123 - - - -"}));
    EXPECT_EQ(page->msStartDateLabel->text(), QStringLiteral("Start Date: 03/01/2024"));
    // Loaded and empty miles both count: 300 - 120.5 - 9.123 = 170.377.
    EXPECT_EQ(page->remainingMilMiles->text(), QStringLiteral("170.377"));
    // The next line starts on the date just used.
    EXPECT_EQ(page->mileDateEdit->text(), QStringLiteral("03/02/2024"));
}

TEST_F(MileagePageTest, FitsTheDialogAndTabsInVisualOrder) {
    open();
    // A minimum size beyond 1240 by 700 would force the page larger than the room it has to fit
    // into.
    const QSize least = page->minimumSizeHint();
    EXPECT_LE(least.width(), 1240);
    EXPECT_LE(least.height(), 700);
    const QWidget* order[] = {page->mileStateSelect, page->mileDateEdit, page->TMLEdit, page->TMEEdit,
                              page->NTMLEdit,        page->NTMEEdit,     page->mileCommentEdit, page->msAddBtn};
    // The next widget Tab reaches: focusable by Tab and shown.
    const auto nextByTab = [](const QWidget* w) {
        QWidget* next = w->nextInFocusChain();
        // The focus chain is a ring that can also hold labels, widgets on hidden tabs and disabled
        // controls. They are skipped here as Tab itself skips them.
        while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled())
            next = next->nextInFocusChain();
        return next;
    };
    // Neighbours are compared in pairs, so eight widgets give seven checks. A failure prints the
    // name of the widget that Tab left.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(nextByTab(order[i]), order[i + 1]) << order[i]->objectName().toStdString();
}

TEST_F(MileagePageTest, ImpossibleDateIsRefusedNotStored) {
    startLineAtTheDate();
    // February 2024 has 29 days, so this text has the right form but names no real day.
    type(page->mileDateEdit, "02/31/2024");
    script.expect(MessageKind::Error, QStringLiteral("'02/31/2024' is not a valid date in the Date field"));
    page->TMLEdit->setFocus();  // leaving the edit refuses the text
    // Lets events queued by the refusal run before the script and the cursor are checked.
    QApplication::processEvents();
    script.verify();
    // The text and the cursor stay for correction; the line keeps its date.
    EXPECT_EQ(page->mileDateEdit->text(), QStringLiteral("02/31/2024"));
    EXPECT_TRUE(page->mileDateEdit->hasFocus());
    // The record still holds the start date proposed when the line was added, so the refused text
    // did not reach it.
    EXPECT_EQ(module.tripMileageTable.field(QStringLiteral("ItemDate")).asDate(), ledgrix::Date::fromYmd(2024, 3, 1));
    page->mileDateEdit->selectAll();
    type(page->mileDateEdit, "03/02/2024");
    QTest::mouseClick(page->msSaveBtn, Qt::LeftButton);
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"M IA 2024-03-02 10 - - - - -"}));
}

TEST_F(MileagePageTest, CloseWithYesAndNoDateKeepsThePageOpen) {
    startLineAtTheDate();
    // Deleting the selected text empties the date. An empty date may be left without a message; it
    // is caught when the line is saved.
    QTest::keyClick(page->mileDateEdit, Qt::Key_Delete);
    page->TMLEdit->setFocus();
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes?"),
                  Answer::Yes);
    script.expect(MessageKind::Error,
                  QStringLiteral("You must enter a date between 03/01/2024 and 03/05/2024 and for this mileage entry"));
    // Close asks, Yes tries to save, and the save stops at the missing date, which is why two
    // messages are scripted for one click. The host is then not asked to return.
    QTest::mouseClick(page->mileageCloseBtn, Qt::LeftButton);
    EXPECT_EQ(host.returns, 0);
    EXPECT_EQ(module.tripMileageTable.state(), db::Dataset::State::Insert);
    EXPECT_EQ(page->TMLEdit->text(), QStringLiteral("10"));
}

TEST_F(MileagePageTest, OdometerGridKeyedThroughItsProposals) {
    prefs.DefaultMileageEntryType = 1;
    // With this set to 1 the rows are stored under the trip's last day, 2024-03-05. The odometer
    // test that leaves it alone gets 2024-03-01.
    prefs.TaxCalculationDate = 1;
    open();
    ASSERT_EQ(page->shownScheme(), MileageScheme::Odometer);
    EXPECT_EQ(page->totalOdoMiles->text(), QStringLiteral("300"));
    EXPECT_EQ(page->gridLocked->text(), QStringLiteral("Unlocked"));
    QTableWidget* grid = page->odoGrid;
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    type(grid, "ia");
    tab(grid);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("5300"));  // the end reading is proposed
    // Typing replaces the proposed 5300, and Tab turns the reading into miles: 5120 - 5000 = 120.
    type(grid, "5120");
    tab(grid);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("120"));
    tab(grid, 4);  // past TME, NTML, NTME: the row is complete, 180 miles remain
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(page->remainingOdoMiles->text(), QStringLiteral("180"));
    type(grid, "IL");
    // The second row counts on from the first row's 5120, so accepting the proposed end reading of
    // 5300 gives 180 miles.
    tab(grid, 2);
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("180"));
    // Lowering the loaded miles to 170 leaves 10 of the row's 180 unassigned, and these are
    // proposed in the next cell.
    type(grid, "170");
    tab(grid);
    EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("10"));
    EXPECT_TRUE(host.state().OdoGridModified);
    EXPECT_FALSE(page->escapeAllowed());
    // The cursor is still inside the second row. Save takes the row as it stands, with the two
    // untouched mile fields as 0.
    QTest::mouseClick(page->osSaveBtn, Qt::LeftButton);
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"O IA 2024-03-05 120 0 0 0 5120 -",
                                                        "O IL 2024-03-05 170 10 0 0 5300 -"}));
    EXPECT_EQ(page->gridLocked->text(), QStringLiteral("Locked"));
    // A locked grid keeps the trip on its scheme.
    script.expect(MessageKind::Error,
                  QStringLiteral("Once you enter mileage using the odometer entry you cannot switch to a different "
                                 "mileage entry scheme.\r\nTo change mileage entry schemes you must delete all "
                                 "mileage entries for this trip and then select a different scheme."));
    // Index 0 is the mileage tab and 1 the odometer tab. The refused change must put the tab back,
    // so that the page shown still matches the stored lines.
    page->Mileage->setCurrentIndex(0);
    EXPECT_EQ(page->Mileage->currentIndex(), 1);
}

// Another clerk stores a line of the trip while this one keys the odometer
// grid: Save writes nothing and says so; the grid keeps the rows typed, and a
// second Save replaces the stored lines by them.
TEST_F(MileagePageTest, OdometerSaveRefusesLinesAnotherClerkStoredMeanwhile) {
    QTableWidget* grid = openOdometerGrid();
    type(grid, "ia");
    tab(grid);
    type(grid, "5120");
    // From the End Meter cell four Tabs pass through the mile cells, and the fifth starts the
    // second row because 180 miles remain.
    tab(grid, 5);
    type(grid, "IL");
    tab(grid, 2);
    type(grid, "170");
    tab(grid);
    ASSERT_EQ(grid->item(1, 3)->text(), QStringLiteral("10"));
    // This line arrives after the grid was opened on a trip without lines, so it is the difference
    // the save has to report.
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("INSERT INTO zynTripMileage (MileKey, TripKey, ItemDate, StateID, MileageScheme, "
                       "TaxableMilesLoaded) VALUES (900, 7, '2024-03-02', 'MO', 'M', 300)"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the mileage lines of trip 7 while you were working on it: the "
                                 "mileage line for MO was added. Your changes were not saved. The grid keeps your "
                                 "rows: press Save again to store them in place of the lines now stored, or Ctrl+X "
                                 "to drop them."));
    QTest::mouseClick(page->osSaveBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"M MO 2024-03-02 300 - - - - -"}));
    // The grid has to stay unlocked and marked as modified, since the message offers both another
    // Save and Ctrl+X.
    EXPECT_EQ(page->gridLocked->text(), QStringLiteral("Unlocked"));
    EXPECT_TRUE(host.state().OdoGridModified);
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("IL"));

    // No message is scripted this time: the clerk has been told of the MO line, so the two typed
    // rows now take its place.
    QTest::mouseClick(page->osSaveBtn, Qt::LeftButton);
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"O IA 2024-03-01 120 0 0 0 5120 -",
                                                        "O IL 2024-03-01 170 10 0 0 5300 -"}));
    EXPECT_EQ(page->gridLocked->text(), QStringLiteral("Locked"));
}

// Tab moves from cell to cell while there is something to type, and then on
// out of the grid: past the last cell once every mile is entered, from a
// locked grid, and back out of the first cell with Shift+Tab.
TEST_F(MileagePageTest, TabLeavesTheOdometerGridWhenNothingIsLeftToType) {
    QTableWidget* grid = openOdometerGrid();
    // There is no cell before the first one, so Shift+Tab goes to another widget.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), grid);
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    type(grid, "IA");
    // Brings up the proposed end reading of 5300; accepting it with the next Tab uses up the 300
    // miles of the trip.
    tab(grid);
    tab(grid);  // the proposed 300 miles loaded
    tab(grid, 4);
    ASSERT_EQ(grid->rowCount(), 1);  // nothing remains: no row is added
    EXPECT_NE(QApplication::focusWidget(), grid);
    // Saving locks the grid for the last case, where a single Tab has to move the focus out.
    QTest::mouseClick(page->osSaveBtn, Qt::LeftButton);
    ASSERT_EQ(page->gridLocked->text(), QStringLiteral("Locked"));
    grid->setFocus();
    tab(grid);
    EXPECT_NE(QApplication::focusWidget(), grid);
}

TEST_F(MileagePageTest, OdometerDelEmptiesTheMileageGridAbove) {
    prefs.DefaultMileageEntryType = 1;
    open();
    QTableWidget* grid = page->odoGrid;
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    type(grid, "IA");
    // Six Tabs accept the proposed 5300 and its 300 miles and run past the last cell, so one row
    // covers the whole trip.
    tab(grid, 6);
    QTest::mouseClick(page->osSaveBtn, Qt::LeftButton);
    ASSERT_EQ(storedLines().size(), 1u);
    // This grid is a second view of the stored lines. It is counted before and after the delete,
    // because emptying the table alone would not prove that the view follows.
    ASSERT_EQ(page->MileageGrid->model()->rowCount(), 1);
    script.expect(MessageKind::Confirmation, QStringLiteral("Delete all mileage entries and start over?"), Answer::Yes);
    QTest::mouseClick(page->osDelBtn, Qt::LeftButton);
    script.verify();
    EXPECT_TRUE(storedLines().empty());
    EXPECT_EQ(page->MileageGrid->model()->rowCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST_F(MileagePageTest, EndMeterBelowTheStartIsRefusedOnTab) {
    prefs.DefaultMileageEntryType = 1;
    open();
    QTableWidget* grid = page->odoGrid;
    grid->setCurrentCell(0, 0);
    type(grid, "IA");
    tab(grid);
    // One below the trip's starting reading of 5000, which is the lowest value the message allows.
    type(grid, "4999");
    script.expect(MessageKind::Error, QStringLiteral("The End Meter reading must be between 5000 and 5300"));
    tab(grid);
    // Tab must not move on: the cursor stays in the End Meter cell, which is emptied and keeps
    // neither 4999 nor the proposed reading.
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(grid->item(0, 1)->text(), QString());
}

TEST_F(MileagePageTest, UnsavedGridBlocksClose) {
    prefs.DefaultMileageEntryType = 1;
    open();
    page->odoGrid->setCurrentCell(0, 0);
    // A state alone counts as unsaved entry; the row needs no reading or miles to block the close.
    type(page->odoGrid, "IA");
    script.expect(MessageKind::Warning,
                  QStringLiteral("You are currently editing or adding a record. You cannot leave this page until you "
                                 "click Save to save this record, or type Ctrl-X to cancel the edit."));
    page->closeClick();
    EXPECT_EQ(host.returns, 0);
    // Ctrl+X asks before it drops the entry. Once the modified flag is cleared, the same close
    // that was refused above reaches the host.
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
    QTest::keyClick(page->odoGrid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(host.state().OdoGridModified);
    page->closeClick();
    EXPECT_EQ(host.returns, 1);
}

TEST_F(MileagePageTest, RouteSegmentsSavedWithTheCopiedDate) {
    // Type 2 selects the route scheme. The route and its segments are stored before open(), so
    // that the list has them to show.
    prefs.DefaultMileageEntryType = 2;
    exec("insert into zynRoute (RouteKey, Description) values ('CHI-DSM', 'Chicago - Des Moines')");
    addSegment("CHI-DSM", 10, "IL", 170);
    addSegment("CHI-DSM", 20, "IA", 130);
    open();
    ASSERT_EQ(page->shownScheme(), MileageScheme::Route);
    ASSERT_EQ(page->RouteSelect->count(), 1);
    QListWidgetItem* item = page->RouteSelect->item(0);
    page->RouteSelect->setCurrentItem(item);
    // The click goes to the viewport, where a list view takes its mouse events, at the centre of
    // the item. It fills the grid with the route's two segments.
    QTest::mouseClick(page->RouteSelect->viewport(), Qt::LeftButton, {},
                      page->RouteSelect->visualItemRect(item).center());
    ASSERT_EQ(page->RouteSegGrid->rowCount(), 2);
    QTest::mouseClick(page->rsAddBtn, Qt::LeftButton);
    // Add opens an editor on the date cell and gives it the focus, which is how the test gets hold
    // of it. The check of its parent proves that it belongs to the segment grid.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->parent(), page->RouteSegGrid->viewport());
    // Half a date is refused where it was typed, and kept for correction.
    type(editor, "0303");
    script.expect(MessageKind::Error, QStringLiteral("'0303' is not a valid date in the Date field"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    script.verify();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("0303"));
    // Every digit typed counts: the year is 2024, not 2020.
    type(editor, "2024");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits through the event queue
    EXPECT_EQ(page->RouteSegGrid->item(0, 2)->text(), QStringLiteral("03/03/2024"));
    // One typed date serves both segments: it is copied from the first row to the second.
    EXPECT_EQ(page->RouteSegGrid->item(1, 2)->text(), QStringLiteral("03/03/2024"));
    QTest::mouseClick(page->rsSaveBtn, Qt::LeftButton);
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"R IL 2024-03-03 170 0 0 0 - CHI-DSM",
                                                        "R IA 2024-03-03 130 0 0 0 - CHI-DSM"}));
    script.expect(MessageKind::Confirmation,
                  QStringLiteral("The segments of route CHI-DSM have already been saved for this trip.  Add them "
                                 "again?"),
                  Answer::No);
    // The segments are recognised as already stored for this trip. Answering No leaves the two
    // lines as they are instead of doubling them.
    QTest::mouseClick(page->rsSaveBtn, Qt::LeftButton);
    EXPECT_EQ(storedLines().size(), 2u);
}

// A route chosen by keyboard lists its segments' miles in one form, a mile
// field left blank as the 0 it counts for.
TEST_F(MileagePageTest, RouteSegmentMilesShowInOneForm) {
    prefs.DefaultMileageEntryType = 2;
    exec("insert into zynRoute (RouteKey, Description) values ('CHI-DSM', 'Chicago - Des Moines')");
    // Written directly so that three of the four mile columns stay unset. These are the ones
    // expected to show as 0.
    exec("insert into zynRouteSeg (RouteKey, RouteSegment, StateID, TaxableMilesLoaded) values ('CHI-DSM', 10, 'IL', "
         "105)");
    addSegment("CHI-DSM", 20, "IA", 130);
    open();
    ASSERT_EQ(page->shownScheme(), MileageScheme::Route);
    page->RouteSelect->setFocus();
    // With a single route in the list, Down makes it current, and that fills the grid without a
    // click.
    QTest::keyClick(page->RouteSelect, Qt::Key_Down);
    ASSERT_EQ(page->RouteSegGrid->rowCount(), 2);
    // Columns 3 to 6 hold the four mile fields. They are gathered row by row, so the first four
    // texts belong to segment 10.
    QStringList shown;
    for (int row = 0; row < 2; ++row)
        for (int column = 3; column < 7; ++column)
            shown << page->RouteSegGrid->item(row, column)->text();
    EXPECT_EQ(shown, (QStringList{"105", "0", "0", "0", "130", "0", "0", "0"}));
}

// Another clerk changes a segment of the route between the click that filled
// the grid and Save: no line is written, the grid shows the stored segment
// with the date typed, and a second Save writes the stored miles.
TEST_F(MileagePageTest, RouteSaveRefusesSegmentsAnotherClerkChangedMeanwhile) {
    prefs.DefaultMileageEntryType = 2;
    exec("insert into zynRoute (RouteKey, Description) values ('CHI-DSM', 'Chicago - Des Moines')");
    addSegment("CHI-DSM", 10, "IL", 170);
    addSegment("CHI-DSM", 20, "IA", 130);
    open();
    QListWidgetItem* item = page->RouteSelect->item(0);
    page->RouteSelect->setCurrentItem(item);
    QTest::mouseClick(page->RouteSelect->viewport(), Qt::LeftButton, {},
                      page->RouteSelect->visualItemRect(item).center());
    QTest::mouseClick(page->rsAddBtn, Qt::LeftButton);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Typed without separators, 03032024 is shown as 03/03/2024 and copied to the second row.
    type(editor, "03032024");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(page->RouteSegGrid->item(1, 2)->text(), QStringLiteral("03/03/2024"));
    // The grid was filled while segment 20 still had 130 miles, so the save finds a stored segment
    // that differs from the one on screen.
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE zynRouteSeg SET TaxableMilesLoaded = 140 WHERE RouteSegment = 20"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the segments of route CHI-DSM while you were working on it: "
                                 "the route segment 20 of route CHI-DSM: Miles Loaded is now 140. Your changes were "
                                 "not saved. The grid now shows the stored segments with your dates: check them and "
                                 "press Save again."));
    QTest::mouseClick(page->rsSaveBtn, Qt::LeftButton);
    script.verify();
    EXPECT_TRUE(storedLines().empty());
    EXPECT_EQ(page->RouteSegGrid->item(1, 3)->text(), QStringLiteral("140"));
    EXPECT_EQ(page->RouteSegGrid->item(1, 2)->text(), QStringLiteral("03/03/2024"));
    // The grid now agrees with the stored segments, so this Save raises no message and writes 170
    // and 140 miles.
    QTest::mouseClick(page->rsSaveBtn, Qt::LeftButton);
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"R IL 2024-03-03 170 0 0 0 - CHI-DSM",
                                                        "R IA 2024-03-03 140 0 0 0 - CHI-DSM"}));
}

// By keys alone: Shift+Tab to the scheme tabs, Right to Odometer and on to
// Route, Tab into the route list; each route the arrows move to fills the
// grid, and Tab goes on to the grid and the buttons.
TEST_F(MileagePageTest, RoutePageReachedAndUsedByKeys) {
    exec("insert into zynRoute (RouteKey, Description) values ('CHI-DSM', 'Chicago - Des Moines')");
    exec("insert into zynRoute (RouteKey, Description) values ('DSM-OMA', 'Des Moines - Omaha')");
    addSegment("CHI-DSM", 10, "IL", 170);
    addSegment("CHI-DSM", 20, "IA", 130);
    addSegment("DSM-OMA", 10, "IA", 135);
    open();
    ui::setReadingTabOrder(page.get());  // as the dialog's show does
    ASSERT_TRUE(page->mileageSchemePageActive());
    page->mileStateSelect->setFocus();
    QWidget* bar = page->Mileage->tabBar();
    // The number of steps is capped, so that a tab order without the tab bar fails the check below
    // instead of looping on.
    for (int i = 0; i < 12 && QApplication::focusWidget() != bar; ++i)
        ledgrix::test::pressTab(QApplication::focusWidget(), true);
    ASSERT_EQ(QApplication::focusWidget(), bar);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(page->shownScheme(), MileageScheme::Odometer);
    // Showing another scheme must not pull the focus off the tab bar, or a clerk's next Right
    // would not reach it.
    ASSERT_EQ(QApplication::focusWidget(), bar);
    QTest::keyClick(bar, Qt::Key_Right);
    ASSERT_EQ(page->shownScheme(), MileageScheme::Route);
    EXPECT_EQ(ledgrix::test::pressTab(bar), page->RouteSelect);
    // Starting on the first route lets Down and Up show the grid following the current one: two
    // segments, then one, then two again.
    page->RouteSelect->setCurrentRow(0);
    ASSERT_EQ(page->RouteSegGrid->rowCount(), 2);
    QTest::keyClick(page->RouteSelect, Qt::Key_Down);
    ASSERT_EQ(page->RouteSegGrid->rowCount(), 1);
    EXPECT_EQ(page->RouteSegGrid->item(0, 1)->text(), QString());
    EXPECT_EQ(page->RouteSegGrid->item(0, 3)->text(), QStringLiteral("135"));
    QTest::keyClick(page->RouteSelect, Qt::Key_Up);
    EXPECT_EQ(page->RouteSegGrid->rowCount(), 2);
    // Here Tab treats the segment grid as one stop, unlike the odometer grid with its moves from
    // cell to cell, so the Add button is one step further.
    EXPECT_EQ(ledgrix::test::pressTab(page->RouteSelect), page->RouteSegGrid);
    EXPECT_EQ(ledgrix::test::pressTab(page->RouteSegGrid), page->rsAddBtn);
}

// Alt+D removes a row of the locked grid however briskly it is typed: Alt
// may come up before D.
TEST_F(MileagePageTest, AltDLetGoAltFirstStillRemovesARow) {
    prefs.DefaultMileageEntryType = 1;
    // Stored odometer lines make the page open with a locked grid, here two rows of 120 and 180
    // miles.
    storeLine(1, "IA", "O", ledgrix::Date::fromYmd(2024, 3, 2), db::Value(120));
    storeLine(2, "IL", "O", ledgrix::Date::fromYmd(2024, 3, 3), db::Value(180));
    open();
    QTableWidget* grid = page->odoGrid;
    ASSERT_EQ(page->gridLocked->text(), QStringLiteral("Locked"));
    ASSERT_EQ(grid->rowCount(), 2);
    grid->setFocus();
    grid->setCurrentCell(1, 0);
    script.expect(MessageKind::Confirmation, QStringLiteral("Remove the current row?"), Answer::Yes);
    // Alt is let go first, so the release of D arrives without the Alt modifier. The row can be
    // removed only if the grid takes Alt+D from the press and not from the modifiers at the
    // release.
    QTest::keyPress(grid, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyPress(grid, Qt::Key_D, Qt::AltModifier);
    QTest::keyRelease(grid, Qt::Key_Alt, Qt::NoModifier);
    QTest::keyRelease(grid, Qt::Key_D, Qt::NoModifier);
    script.verify();
    EXPECT_EQ(grid->rowCount(), 1);
    // A release whose press the grid did not get removes nothing.
    QTest::keyRelease(grid, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(grid->rowCount(), 1);
}

// Another clerk stored 230 miles on the line while this clerk changed only
// its comment: the save is refused and told, and the 230 miles stay.
TEST_F(MileagePageTest, AMileageLineSavedByAnotherClerkMeanwhileKeepsItsMiles) {
    storeLine(1, "IA", "M", ledgrix::Date::fromYmd(2024, 3, 2), db::Value(220));
    open();
    page->mileStateSelect->setFocus();
    tab(page->mileStateSelect);
    // Walks to the comment edit by Tab alone. The limit of ten steps turns a broken tab order into
    // a failed check instead of an endless loop.
    for (int i = 0; i < 10 && QApplication::focusWidget() != page->mileCommentEdit; ++i)
        tab(QApplication::focusWidget());
    ASSERT_EQ(QApplication::focusWidget(), page->mileCommentEdit);
    type(page->mileCommentEdit, "DETOUR");
    // Changes a field this clerk has not touched, so writing the whole line back as it was loaded
    // would restore the old 220 miles.
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE zynTripMileage SET TaxableMilesLoaded = 230 WHERE MileKey = 1"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed this mileage line while you were editing it: Miles Loaded is "
                                 "now 230. Your changes were not saved. The mileage line now shows what is stored, "
                                 "with your changes on top: press Save again to keep them, or Cancel to drop them."));
    QTest::mouseClick(page->msSaveBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"M IA 2024-03-02 230 - - - - -"}));
    EXPECT_EQ(page->mileCommentEdit->text(), QStringLiteral("DETOUR"));
    // The refused save brought the stored 230 miles into the line and kept the typed comment on
    // top, so this one can store both.
    QTest::mouseClick(page->msSaveBtn, Qt::LeftButton);
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"M IA 2024-03-02 230 - - - - -"}));
    // storedLines() leaves the comment out, so it takes a separate query to see that it was
    // stored.
    auto comment = m_data.database().prepare(QStringLiteral("select Comment from zynTripMileage"));
    ASSERT_TRUE(comment->step());
    EXPECT_EQ(comment->column(0).toString(), QStringLiteral("DETOUR"));
}

// Another program saves the trip's end odometer while the page shows its
// totals: they follow when the page's window becomes active again.
void MileagePageTest::expectTotalsFollowAnotherProgramsOdometer(QLabel* total, QLabel* remaining) {
    ASSERT_EQ(total->text(), QStringLiteral("300"));
    // A second window takes the activation away, so that showing the page again is a real change
    // of activation and not a repeat.
    QWidget elsewhere;
    ledgrix::test::showActive(elsewhere);
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE zynTrip SET EndOdometer = 5450 WHERE TripKey = 7"));
    ledgrix::test::showActive(*page);
    QApplication::processEvents();
    // 5450 - 5000 = 450. With no lines stored, the same number remains.
    EXPECT_EQ(total->text(), QStringLiteral("450"));
    EXPECT_EQ(remaining->text(), QStringLiteral("450"));
}

// The two schemes have separate total and remaining labels, so this test and the next run the same
// check on each pair.
TEST_F(MileagePageTest, TotalsFollowTheOdometerAnotherProgramSaved) {
    open();
    expectTotalsFollowAnotherProgramsOdometer(page->totalMilMiles, page->remainingMilMiles);
}

TEST_F(MileagePageTest, OdometerTotalsFollowTheOdometerAnotherProgramSaved) {
    prefs.DefaultMileageEntryType = 1;
    open();
    ASSERT_EQ(page->shownScheme(), MileageScheme::Odometer);
    expectTotalsFollowAnotherProgramsOdometer(page->totalOdoMiles, page->remainingOdoMiles);
}

}  // namespace
}  // namespace ledgrix::entry::test
