// The Trip page through its widgets: what a clerk types is what the test types.

#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip/get_trip_number.h"
#include "entry/trip/search_trip.h"
#include "entry/trip_header_fixture.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"
#include "support/grid_check.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace ledgrix::entry::test {
namespace {

using db::Dataset;
using ui::Answer;
using ui::MessageKind;

// The dialog shell as far as the Trip page needs it.
class FakeHost final : public TripDialogHost {
public:
    // Hands out the fixture's own object by reference, so a flag the page sets can be read from
    // host.tripState, as the DriversChanged checks do.
    TripEntryState& state() override { return tripState; }
    const data::GlobalPreferences& preferences() const override { return prefs; }
    bool returnToTripPage() override { return true; }
    void showTripPageDirectly() override {}
    data::TripPage activePage() const override { return data::TripPage::Trip; }
    void showCalculator() override { ++calculatorShown; }
    void clearOdometerGrid() override {
        ++odometerGridCleared;
        // The count lets a test see that the page asked for the clearing, and the flag is dropped
        // with it, so the state no longer reports a modified odometer grid.
        tripState.OdoGridModified = false;
    }
    QWidget* dialogWidget() override { return &dialog; }

    TripEntryState tripState;
    data::GlobalPreferences prefs{};
    // Declared after tripState and prefs and so destroyed before them. The page is a child of this
    // dialog and dies with it, while the state and preferences it was given still exist.
    QDialog dialog;
    int calculatorShown = 0;
    int odometerGridCleared = 0;
};

// Drives a real page on a real dialog over the tables of the base fixture. A test sets preferences
// and stores extra rows first, then calls openPage(), then registers the expected messages in
// script before the input that raises them.
class TripHeaderPageTest : public TripTablesTest {
protected:
    // Leaves one complete trip: key 10, with driver ADAMS and trailer TR1 assigned. BAKER and T2
    // stay unassigned, so a test can pick them and tell its own choice from the stored one.
    TripHeaderPageTest() {
        storeDriver(1, "ADAMS", "Al", "DGRP");
        storeDriver(2, "BAKER", "Bo");
        storeTrailer(1, "TR1");
        storeTruck(1, "T1");
        storeTruck(2, "T2");
        storeTrip(10, "A10", ymd(2026, 3, 1), ymd(2026, 3, 5));
        storeTripDriver(101, 10, 1);
        storeTripTrailer(101, 10, 1);
        module.TruckTable.setIndexName(QStringLiteral("TruckIdIdx"));
        // Comes after the rows are stored, so there is a trip to stand on: the table is at trip 10
        // when the page is built.
        module.TripTable.first();
    }
    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper before
    // the grids are loaded, and does not end the calling test by itself.
    void openPage() {
        page = new TripHeaderPage(host, module, &host.dialog);
        auto* layout = new QVBoxLayout(&host.dialog);
        layout->addWidget(page);
        host.dialog.resize(1280, 800);
        host.dialog.show();
        host.dialog.activateWindow();
        // Focus moves, and with them every field's exit check, need the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host.dialog));
        page->loadPickGrids(10);
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Sends single key presses, so the page sees every half-typed text on the way. Keys go in at
    // the cursor and replace a selection; a test that changes a filled box therefore calls
    // selectAll() first.
    void typeInto(QWidget* widget, const char* text) {
        widget->setFocus();
        QTest::keyClicks(widget, QString::fromLatin1(text));
    }
    // Leaves the widget as a clerk would, which is what sets off its exit check. A message
    // expected from that check must be in the script before this call.
    void tab(QWidget* from) { QTest::keyClick(from, Qt::Key_Tab); }
    // Types a new trip's header: ID, tractor T2, 03/06-03/08/2026.
    void typeHeader(const char* tripId) {
        typeInto(page->TripIDEdit, tripId);
        tab(page->TripIDEdit);
        page->TruckLookup->setFocus();
        // The first press reaches T1 and the second T2. The saved trip is later checked for truck
        // key 2, so a change in the order of the list shows up there.
        QTest::keyClick(page->TruckLookup, Qt::Key_Down);
        QTest::keyClick(page->TruckLookup, Qt::Key_Down);
        typeInto(page->StartDateEdit, "03/06/2026");
        tab(page->StartDateEdit);
        typeInto(page->EndDateEdit, "03/08/2026");
        tab(page->EndDateEdit);
    }

    FakeHost host;
    TripHeaderPage* page = nullptr;  // owned by the dialog
};

TEST_F(TripHeaderPageTest, ControlsFitAndFollowTheVisualOrder) {
    openPage();
    EXPECT_LE(host.dialog.minimumSizeHint().width(), 1280);
    EXPECT_LE(host.dialog.minimumSizeHint().height(), 800);
    QWidget* expected[] = {page->TripIDEdit, page->TruckLookup, page->StartDateEdit, page->EndDateEdit,
                           page->StartOdometerEdit, page->EndOdometerEdit, page->EditComment, page->driverSelect};
    // Compares neighbours, so eight widgets give seven comparisons; the last one, driverSelect, is
    // checked as a successor but not for what follows it.
    for (std::size_t i = 0; i + 1 < std::size(expected); ++i) {
        QWidget* next = expected[i]->nextInFocusChain();
        // The focus chain also holds widgets that Tab passes over, such as labels. They are
        // skipped so that the order compared is the one a clerk meets.
        while (next && next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        EXPECT_EQ(expected[i + 1]->objectName(), next ? next->objectName() : QString()) << i;
    }
    // These three texts belong to preferences left at their initial values; a test that sets a
    // preference before openPage() may see others.
    EXPECT_EQ(QStringLiteral("New trip # is entered"), page->TripNumberStatus->text());
    EXPECT_EQ(QStringLiteral("Group from driver"), page->GroupFromStatus->text());
    EXPECT_EQ(QStringLiteral("Odometer entry is enabled"), page->OdometerEntryStatus->text());
}

// The Selected grids are headed as the lists beside them and show a trip's
// driver and trailer whole.
TEST_F(TripHeaderPageTest, SelectedGridsAreHeadedAndShowTheirValuesWhole) {
    // A second trailer and a driver with a long three-part name join the short ones on trip 10, so
    // that a column too narrow for real values is noticed. They are stored before openPage(),
    // which fills the grids.
    store(data::tables::Trailer, {{"TrailerKey", 2}, {"TrailerID", "R48-02"}, {"Make", "GREAT DANE"},
                                  {"Model", "DURAPLATE"}, {"ActiveFlag", "Y"}});
    store(data::tables::Driver, {{"DriverKey", 3}, {"LastName", "LOPEZ-HERNANDEZ"}, {"FirstName", "ROBERTO"},
                                 {"MiddleName", "ALEJANDRO"}, {"ActiveFlag", "Y"}});
    storeTripDriver(102, 10, 3);
    storeTripTrailer(102, 10, 2);
    openPage();
    // Lets pending layout and paint events run, so the grids are measured at their final size.
    QApplication::processEvents();
    for (QTableWidget* grid : {page->SelectDriverGrid, page->SelectTrailerGrid})
        EXPECT_FALSE(grid->horizontalHeader()->isHidden()) << grid->objectName().toStdString();
    QStringList titles;
    for (int column = 0; column < 4; ++column)
        titles << page->SelectTrailerGrid->horizontalHeaderItem(column)->text();
    EXPECT_EQ((QStringList{"Trailer Id", "Make", "Model", "Trailer Key"}), titles);
    // The problems are joined into one text and compared with an empty one, so a failure prints
    // what is wrong and not just that something is.
    EXPECT_EQ("", ledgrix::test::wholeGridProblems(*page->SelectDriverGrid->parentWidget())
                      .join(QLatin1Char('\n'))
                      .toStdString());
    EXPECT_EQ("", ledgrix::test::wholeGridProblems(*page->SelectTrailerGrid->parentWidget())
                      .join(QLatin1Char('\n'))
                      .toStdString());
}

// The whole path of a new trip, from Add through typing and picking to the stored rows. With
// automatic numbering on, Add opens no number dialog and the trip gets key 11, one above the
// stored 10.
TEST_F(TripHeaderPageTest, AddTypeATripWithADriverAndATrailerAndSave) {
    host.prefs.CreateTripNoAutomatically = true;
    openPage();
    click(page->AddBtn);
    ASSERT_EQ(Dataset::State::Insert, module.TripTable.state());
    EXPECT_FALSE(page->tripNav->isEnabled());
    typeHeader("T100");
    page->driverSelect->setFocus();
    // The letter searches the list and lands on BAKER; Space then assigns the driver found. The
    // trailer below needs no search, as TR1 is the one row in its list.
    QTest::keyClick(page->driverSelect, Qt::Key_B);
    EXPECT_EQ(QStringLiteral("Searching for: B"), page->LsearchStr->text());
    QTest::keyClick(page->driverSelect, Qt::Key_Space);
    page->trailerSelect->setFocus();
    QTest::keyClick(page->trailerSelect, Qt::Key_Space);
    EXPECT_EQ(QStringLiteral("BAKER"), page->SelectDriverGrid->item(0, 0)->text());
    EXPECT_EQ(QStringLiteral("TR1"), page->SelectTrailerGrid->item(0, 0)->text());
    click(page->SaveBtn);
    EXPECT_EQ(Dataset::State::Browse, module.TripTable.state());
    EXPECT_EQ("T100", textOf("SELECT TripID FROM zyntrip WHERE TripKey = 11").toStdString());
    EXPECT_EQ("2026-03-06", textOf("SELECT StartDate FROM zyntrip WHERE TripKey = 11").toStdString());
    EXPECT_EQ("2026-03-08", textOf("SELECT EndDate FROM zyntrip WHERE TripKey = 11").toStdString());
    // count() gives back the number the query yields, not a tally of rows: the 2 here is the key
    // of T2, and the 2 below it the key of BAKER.
    EXPECT_EQ(2, count("SELECT TruckNo FROM zyntrip WHERE TripKey = 11"));
    EXPECT_EQ(2, count("SELECT DriverKey FROM zyntripdriver WHERE TripKey = 11"));
    EXPECT_EQ(1, count("SELECT TrailerKey FROM zyntriptrailer WHERE TripKey = 11"));
    EXPECT_TRUE(page->tripNav->isEnabled());
}

TEST_F(TripHeaderPageTest, ATypedTripNumberComesFromTheNumberDialog) {
    openPage();
    // Registered before the click, since the dialog opens inside the click on Add. With automatic
    // numbering left off, Add asks for the number this way.
    script.expectModal(QStringLiteral("ledgrix::entry::TGetTripNumber"), [](QObject& o) {
        auto& dialog = static_cast<TGetTripNumber&>(o);
        // Called by hand so that the box holds its proposal, 11 after the stored 10, before it is
        // read. Selecting that text makes the typed 25 replace it instead of joining it.
        dialog.FormShow();
        EXPECT_EQ(QStringLiteral("11"), dialog.TripNumberEdit->text());
        dialog.TripNumberEdit->selectAll();
        QTest::keyClicks(dialog.TripNumberEdit, QStringLiteral("25"));
        QTest::keyClick(dialog.TripNumberEdit, Qt::Key_Return);
        return dialog.result();
    });
    click(page->AddBtn);
    ASSERT_EQ(Dataset::State::Insert, module.TripTable.state());
    EXPECT_EQ(25, module.TripTable.field(QStringLiteral("TripKey")).asInt());
    EXPECT_FALSE(page->TripNumberEdit->isReadOnly());
}

TEST_F(TripHeaderPageTest, CloseWithYesRefusesATripWithoutDrivers) {
    host.prefs.CreateTripNoAutomatically = true;
    openPage();
    click(page->AddBtn);
    typeHeader("NODRV");
    // A trailer is assigned so that the missing driver is the one error left, and the message can
    // be compared word for word.
    page->trailerSelect->setFocus();
    QTest::keyClick(page->trailerSelect, Qt::Key_Space);
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes"),
                  Answer::Yes);
    script.expect(MessageKind::Error,
                  QStringLiteral("One or more errors must be corrected before the trip can be saved:\r\n"
                                 "You must assign a driver to this trip before it can be saved."));
    click(page->CloseBtn);
    // Answering Yes asks for a save, and a refused save also stops the close: the dialog stays
    // open with the insert pending, so nothing typed is lost.
    EXPECT_TRUE(host.dialog.isVisible());
    EXPECT_EQ(Dataset::State::Insert, module.TripTable.state());
    EXPECT_EQ(0, count("SELECT count(*) FROM zyntrip WHERE TripKey = 11"));
}

// Answering No ends the edit without a save: the box returns to the stored empty comment, the
// navigator works again and the host is asked once to clear its odometer grid.
TEST_F(TripHeaderPageTest, CancelWithNoDropsTheTyping) {
    openPage();
    click(page->EditBtn);
    typeInto(page->EditComment, "typed");
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes"),
                  Answer::No);
    click(page->cancelBtn);
    EXPECT_EQ(Dataset::State::Browse, module.TripTable.state());
    EXPECT_EQ(QString(), page->EditComment->toPlainText());
    EXPECT_EQ(0, count("SELECT count(*) FROM zyntrip WHERE Comment IS NOT NULL"));
    EXPECT_TRUE(page->tripNav->isEnabled());
    EXPECT_EQ(1, host.odometerGridCleared);
}

TEST_F(TripHeaderPageTest, AnImpossibleDateIsRefusedAndKeptForCorrection) {
    openPage();
    click(page->EditBtn);
    page->StartDateEdit->selectAll();
    script.expect(MessageKind::Error, QStringLiteral("'02/31/2026' is not a valid date in the Start Date field"));
    typeInto(page->StartDateEdit, "02/31/2026");
    tab(page->StartDateEdit);
    // Lets posted events run, so the focus is checked where it finally settles and not halfway
    // through the move.
    QApplication::processEvents();
    script.verify();
    // Not stored as another date ("02/3/20" on the way), the text and the cursor stay for correction.
    EXPECT_EQ(ymd(2026, 3, 1), module.TripTable.field(QStringLiteral("StartDate")).asDate());
    EXPECT_EQ(QStringLiteral("02/31/2026"), page->StartDateEdit->text());
    EXPECT_TRUE(page->StartDateEdit->hasFocus());
    page->StartDateEdit->selectAll();
    // The refusal must not lock the box: a valid date typed over the kept text passes the same
    // exit check and is stored.
    QTest::keyClicks(page->StartDateEdit, QStringLiteral("03/02/2026"));
    tab(page->StartDateEdit);
    EXPECT_EQ(ymd(2026, 3, 2), module.TripTable.field(QStringLiteral("StartDate")).asDate());
}

TEST_F(TripHeaderPageTest, AReversedOdometerPairIsSwappedOnOk) {
    openPage();
    click(page->EditBtn);
    typeInto(page->StartOdometerEdit, "5300");
    tab(page->StartOdometerEdit);
    // Set before the second reading is typed, because the pair can be compared once both are
    // there. Start 5300 and end 5000 are reversed; Ok makes them 5000 and 5300, hence 300 miles.
    script.expect(MessageKind::Error,
                  QStringLiteral("Starting odometer reading cannot be greater than ending odometer reading. Click OK "
                                 "to switch the two readings or Cancel to re-enter the readings"),
                  Answer::Ok);
    typeInto(page->EndOdometerEdit, "5000");
    tab(page->EndOdometerEdit);
    script.verify();
    EXPECT_EQ(QStringLiteral("300"), page->TotalMiles->text());
    EXPECT_EQ("5000", module.TripTable.field(QStringLiteral("StartOdometer")).asFixed().toString(0));
    EXPECT_EQ("5300", module.TripTable.field(QStringLiteral("EndOdometer")).asFixed().toString(0));
}

TEST_F(TripHeaderPageTest, ADuplicateTripIdIsEmptiedWithTheFocusKeptInItsBox) {
    host.prefs.CreateTripNoAutomatically = true;
    // Trip 11 gets a driver and a trailer, so that at Save the duplicate ID is the one thing
    // standing in the way.
    storeTrip(11, "B11", ymd(2026, 3, 6), ymd(2026, 3, 8));
    storeTripDriver(102, 11, 2);
    storeTripTrailer(102, 11, 1);
    openPage();
    const QString inUse = QStringLiteral("Trip ID A10 is already in use. Please enter a unique Trip ID.");

    // A new trip: on leaving the box.
    click(page->AddBtn);
    typeInto(page->TripIDEdit, "A10");
    script.expect(MessageKind::Error, inUse);
    tab(page->TripIDEdit);
    QApplication::processEvents();
    script.verify();
    EXPECT_EQ(QString(), page->TripIDEdit->text());
    EXPECT_TRUE(module.TripTable.field(QStringLiteral("TripID")).isNull());
    EXPECT_EQ(page->TripIDEdit, QApplication::focusWidget());
    // Ends the insert before the table is moved to trip 11 for the second half.
    page->cancelBtnClick();

    // A stored trip given another trip's ID: at Save, the focus back in the box.
    ASSERT_TRUE(module.TripTable.findKey({db::Value(11)}));
    // Moving the table does not replace this call: the grids were loaded for trip 10 and must be
    // filled for the trip about to be edited.
    page->loadPickGrids(11);
    click(page->EditBtn);
    page->TripIDEdit->selectAll();
    typeInto(page->TripIDEdit, "A10");
    tab(page->TripIDEdit);
    // Registered after Tab on purpose: for a stored trip, leaving the box raises no message, and
    // the duplicate is reported at Save.
    script.expect(MessageKind::Error, inUse);
    click(page->SaveBtn);
    script.verify();
    EXPECT_EQ(QString(), page->TripIDEdit->text());
    EXPECT_EQ(page->TripIDEdit, QApplication::focusWidget());
    EXPECT_EQ("B11", textOf("SELECT TripID FROM zyntrip WHERE TripKey = 11").toStdString());
}

TEST_F(TripHeaderPageTest, ANegativeStartingOdometerIsRefusedNamedAndNotStored) {
    openPage();
    click(page->EditBtn);
    typeInto(page->StartOdometerEdit, "-150");
    tab(page->StartOdometerEdit);
    // Leaving the box with -150 is allowed and the focus moves on. The sign is checked at Save,
    // which then brings the focus back to the box at fault.
    EXPECT_EQ(page->EndOdometerEdit, QApplication::focusWidget());
    script.expect(MessageKind::Error,
                  QStringLiteral("The Starting Odometer reading cannot be negative - enter a reading of 0 or more and "
                                 "then save the trip or press Ctrl-X to cancel the entry"));
    click(page->SaveBtn);
    script.verify();
    EXPECT_EQ(page->StartOdometerEdit, QApplication::focusWidget());
    EXPECT_NE(Dataset::State::Browse, module.TripTable.state());
    EXPECT_EQ(0, count("SELECT count(*) FROM zyntrip WHERE StartOdometer IS NOT NULL"));
}

TEST_F(TripHeaderPageTest, SearchByNumberAndEscMovesToTheTripListed) {
    storeTrip(11, "B11", ymd(2026, 3, 6), ymd(2026, 3, 8));
    storeTripDriver(102, 11, 2);
    openPage();
    // The table stands at trip 10 when the search opens. Finding 11 and leaving with Esc still
    // moves it there, and the driver grid follows from ADAMS to BAKER.
    script.expectModal(QStringLiteral("ledgrix::entry::TSearchTrip"), [](QObject& o) {
        auto& dialog = static_cast<TSearchTrip&>(o);
        dialog.FormShow();
        dialog.ISearchField->selectAll();
        QTest::keyClicks(dialog.ISearchField, QStringLiteral("11"));
        QTest::mouseClick(dialog.searchByTripBtn, Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    });
    click(page->SearchBtn);
    EXPECT_EQ(11, module.TripTable.field(QStringLiteral("TripKey")).asInt());
    EXPECT_EQ(QStringLiteral("BAKER"), page->SelectDriverGrid->item(0, 0)->text());
}

TEST_F(TripHeaderPageTest, CtrlXAfterAddingADriverWithNoShowsTheStoredList) {
    openPage();
    page->driverSelect->setFocus();
    QTest::keyClick(page->driverSelect, Qt::Key_B);
    QTest::keyClick(page->driverSelect, Qt::Key_Space);
    // Picking a driver counts as a change even though Edit was not clicked. The new row joins
    // ADAMS, giving two, and the flag is what Ctrl-X has to undo.
    ASSERT_TRUE(host.tripState.DriversChanged);
    ASSERT_EQ(2, page->SelectDriverGrid->rowCount());
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes"),
                  Answer::No);
    page->ctrlXCancel();
    EXPECT_FALSE(host.tripState.DriversChanged);
    EXPECT_EQ(1, page->SelectDriverGrid->rowCount());
    EXPECT_EQ(QStringLiteral("ADAMS"), page->SelectDriverGrid->item(0, 0)->text());
}

TEST_F(TripHeaderPageTest, RemovingTheOnlyDriverLeavesAnEmptyRowAndSaveNamesIt) {
    openPage();
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current driver assignment - Are you sure?"),
                  Answer::Yes);
    click(page->RemoveDriverBtn);
    // An emptied grid keeps one blank row, so a row count of 1 does not mean that a driver is
    // assigned; the text of the cell tells the two apart.
    EXPECT_EQ(1, page->SelectDriverGrid->rowCount());
    EXPECT_EQ(QString(), page->SelectDriverGrid->item(0, 0)->text());
    script.expect(MessageKind::Error,
                  QStringLiteral("One or more errors must be corrected before the trip can be saved:\r\n"
                                 "You must assign a driver to this trip before it can be saved."));
    click(page->SaveBtn);
    // The removal was confirmed but the save refused, so the stored assignment of ADAMS is still
    // in the table.
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntripdriver WHERE TripKey = 10"));
}

}  // namespace
}  // namespace ledgrix::entry::test
