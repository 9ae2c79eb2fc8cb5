// The trip dialog refuses what it cannot store as typed, names the field and
// keeps the typing: negative miles, unknown state codes, a Trip ID in use; Del
// stores nothing unchecked; the labels follow the trip shown; the trip list
// shows the fuel lines' unit prices and invoices.

#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip/edit_trip_pages.h"
#include "entry/trip_dialog_fixture.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "support/trip_data_builder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using data::TripPage;

const QString DeleteQuestion = QStringLiteral(
    "Warning! This will delete all mileage, revenue, expense and fuel entries associated \r\nwith this trip. It will "
    "also remove the applicable entries in the TripDriver table, \r\nas well as the TripTrailer table.\r\nDelete the "
    "current trip record (and all associated records) - Are you sure?");

class TripDialogFaultsTest : public TripDialogTest {
protected:
    TripDialogFaultsTest() { prefs.CreateTripNoAutomatically = true; }
    // A key pressed and released where the focus is.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    }
    void typeHere(const char* text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text)); }
    void typeInto(QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // Trip 1, 03/01-03/05/2026, odometer 5000 to 5300.
    void storeTripWithOdometers() {
        storeMasterData();
        storeTrip(1, "A1", "2026-03-01", "2026-03-05");
        exec("UPDATE zyntrip SET StartOdometer = 5000, EndOdometer = 5300 WHERE TripKey = 1");
    }
    // Shows `dialog` on `page`; false when the dialog refuses the page.
    bool shownOnPage(TEditTrip& dialog, TripPage page) {
        open(dialog);
        return dialog.changePage(static_cast<int>(page));
    }
    // Ctrl+A from `box`: a new row of its page.
    void startRowFrom(QWidget* box) {
        box->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
    }
    // The key pressed, and every box it was to raise raised.
    void pressAnswered(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(key, mods);
        script.verify();
    }
    // "z" typed in a state box: no code begins with it, and the box says so.
    void typeALetterNoStateBeginsWith() {
        script.expect(MessageKind::Error, QStringLiteral("No state or province code begins with 'Z': type a code of the "
                                                         "state list in the State field"));
        typeHere("z");
        script.verify();
    }
    // The refusal the save checks give a new trip keyed with nothing but its Trip ID.
    void expectTheSaveChecksToRefuseATripIdAlone() {
        script.expect(MessageKind::Error,
                      QStringLiteral("One or more errors must be corrected before the trip can be saved:\r\n"
                                     "You must assign a driver to this trip before it can be saved.\r\n"
                                     "You must assign a trailer to this trip before it can be saved.\r\n"
                                     "You must assign a tractor to this trip before it can be saved.\r\n"
                                     "Invalid trip date(s)."));
    }
    // `dialog` shown with a new trip started from the Trip ID box.
    TripHeaderPage& startNewTrip(TEditTrip& dialog) {
        open(dialog);
        TripHeaderPage& trip = *dialog.PageTripItems;
        startRowFrom(trip.TripIDEdit);
        return trip;
    }
    // A new mileage line started on the Mileage page `dialog` shows.
    MileagePage& startMileageLine(TEditTrip& dialog) {
        MileagePage& page = *dialog.PageMileageItems;
        startRowFrom(page.mileStateSelect);
        return page;
    }
    QString cellText(QAbstractItemView* grid, int row, int column) {
        return grid->model()->index(row, column).data().toString();
    }
};

TEST_F(TripDialogFaultsTest, AMileageLineRefusesUnknownStatesAndNegativeMiles) {
    storeTripWithOdometers();
    TEditTrip dialog;
    ASSERT_TRUE(shownOnPage(dialog, TripPage::Mileage));
    MileagePage& page = startMileageLine(dialog);
    ASSERT_EQ(module.tripMileageTable.state(), db::Dataset::State::Insert);
    ASSERT_TRUE(page.mileStateSelect->hasFocus());
    typeALetterNoStateBeginsWith();
    script.expect(MessageKind::Error,
                  QStringLiteral("'IZ' is not a state or province code: type a code of the state list in the State field"));
    typeHere("iz");
    script.verify();
    EXPECT_EQ(page.mileStateSelect->text(), QStringLiteral("I"));
    typeHere("a");
    typeInto(page.TMLEdit, "-200");
    script.expect(MessageKind::Error, QStringLiteral("You must enter a valid number in the Miles Loaded field"));
    pressAnswered(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage"), 0);
    EXPECT_EQ(module.tripMileageTable.state(), db::Dataset::State::Insert);
    EXPECT_TRUE(page.TMLEdit->hasFocus());
    EXPECT_EQ(page.TMLEdit->text(), QStringLiteral("-200"));
    typeInto(page.TMLEdit, "200");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage WHERE StateID = 'IA' AND TaxableMilesLoaded = 200"), 1);
    EXPECT_EQ(page.remainingMilMiles->text(), QStringLiteral("100"));
    dialog.done(QDialog::Accepted);
}

TEST_F(TripDialogFaultsTest, AMileageLineWithoutAStateIsNotStored) {
    storeTripWithOdometers();
    TEditTrip dialog;
    ASSERT_TRUE(shownOnPage(dialog, TripPage::Mileage));
    MileagePage& page = startMileageLine(dialog);
    typeInto(page.TMLEdit, "120");
    script.expect(MessageKind::Error, QStringLiteral("You must enter a valid state or province code in the State field"));
    pressAnswered(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage"), 0);
    EXPECT_TRUE(page.mileStateSelect->hasFocus());
    // Closed with the line still refused, the dialog asks; the line is dropped.
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes?"),
                  ui::Answer::No);
    dialog.done(QDialog::Accepted);
    script.verify();
    EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage"), 0);
}

TEST_F(TripDialogFaultsTest, TheOdometerGridRefusesUnknownStatesAndNegativeMilesAndShowsWhatRemains) {
    storeTripWithOdometers();
    prefs.DefaultMileageEntryType = 1;
    TEditTrip dialog;
    ASSERT_TRUE(shownOnPage(dialog, TripPage::Mileage));
    MileagePage& page = *dialog.PageMileageItems;
    ASSERT_EQ(page.shownScheme(), MileageScheme::Odometer);
    EXPECT_EQ(page.remainingOdoMiles->text(), QStringLiteral("300"));
    page.odoGrid->setFocus();
    typeALetterNoStateBeginsWith();
    typeHere("ia");
    press(Qt::Key_Tab);
    EXPECT_EQ(page.odoGrid->currentColumn(), 1);
    press(Qt::Key_Tab);  // End Meter proposed: 5300
    QTest::keyClicks(page.odoGrid, QStringLiteral("-50"));  // TML replaced by a negative
    script.expect(MessageKind::Error, QStringLiteral("You must enter a valid number in the TML field"));
    pressAnswered(Qt::Key_Tab);
    EXPECT_EQ(page.odoGrid->currentColumn(), 2);  // the cursor stays with the negative
    EXPECT_EQ(page.odoGrid->item(0, 2)->text(), QStringLiteral("-50"));
    script.expect(MessageKind::Error, QStringLiteral("You must enter a valid number in the TML field"));
    pressAnswered(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage"), 0);
    // Corrected, the row balances and is saved; nothing remains.
    page.odoGrid->setCurrentCell(0, 2);
    QTest::keyClicks(page.odoGrid, QStringLiteral("300"));
    press(Qt::Key_Tab);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage WHERE StateID = 'IA' AND TaxableMilesLoaded = 300"), 1);
    EXPECT_EQ(page.remainingOdoMiles->text(), QStringLiteral("0"));
    dialog.done(QDialog::Accepted);
}

TEST_F(TripDialogFaultsTest, ANewTripShowsNoTotalMilesOfTheTripBefore) {
    storeTripWithOdometers();
    TEditTrip dialog;
    open(dialog);
    TripHeaderPage& trip = *dialog.PageTripItems;
    EXPECT_EQ(trip.TotalMiles->text().trimmed(), QStringLiteral("300"));
    startRowFrom(trip.TripIDEdit);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
    EXPECT_EQ(trip.TotalMiles->text(), QString());
    dialog.done(QDialog::Rejected);
}

TEST_F(TripDialogFaultsTest, ATripIdInUseIsEmptiedWithTheCursorKeptInItsBox) {
    storeTripWithOdometers();
    TEditTrip dialog;
    TripHeaderPage& trip = startNewTrip(dialog);
    typeHere("A1");
    script.expect(MessageKind::Error, QStringLiteral("Trip ID A1 is already in use. Please enter a unique Trip ID."));
    press(Qt::Key_Tab);
    QApplication::processEvents();
    script.verify();
    EXPECT_EQ(trip.TripIDEdit->text(), QString());
    EXPECT_TRUE(trip.TripIDEdit->hasFocus());
    dialog.done(QDialog::Rejected);
}

TEST_F(TripDialogFaultsTest, DelAnsweredNoStoresTheNewTripOnlyThroughSavesChecks) {
    storeTripWithOdometers();
    TEditTrip dialog;
    startNewTrip(dialog);
    typeHere("B2");
    script.expect(MessageKind::Warning, DeleteQuestion, Answer::No);
    expectTheSaveChecksToRefuseATripIdAlone();
    pressAnswered(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(count("SELECT count(*) FROM zyntrip"), 1);
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
    // Yes drops the new trip and deletes nothing stored.
    script.expect(MessageKind::Warning, DeleteQuestion, Answer::Yes);
    pressAnswered(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(count("SELECT count(*) FROM zyntrip WHERE TripKey = 1"), 1);
    dialog.done(QDialog::Rejected);
}

TEST_F(TripDialogFaultsTest, DelOnARowStartedByEditInAnEmptyTableLetsNoErrorOut) {
    storeMasterData();
    TEditTrip dialog;
    TripHeaderPage& trip = openOnTripId(dialog);
    press(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
    trip.TripIDEdit->setFocus();
    typeHere("X1");
    script.expect(MessageKind::Warning, DeleteQuestion, Answer::No);
    expectTheSaveChecksToRefuseATripIdAlone();
    try {
        press(Qt::Key_D, Qt::ControlModifier);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "Del let an error through: " << e.what();
    }
    script.verify();
    EXPECT_EQ(count("SELECT count(*) FROM zyntrip"), 0);
    dialog.done(QDialog::Rejected);
}

TEST_F(TripDialogFaultsTest, TheTripListShowsTheFuelUnitPriceAndInvoice) {
    storeTripWithOdometers();
    TripDataBuilder().add(tables::TripFuel,
                          {{"FuelEntryKey", 1}, {"TripKey", 1}, {"LogDate", ledgrix::Date::fromYmd(2026, 3, 2)},
                           {"StateId", "IA"}, {"ItemCode", "TF"}, {"FuelQuantity", 50},
                           {"PricePerUnit", *ledgrix::Fixed::parse("3.255")}, {"AmountPaid", *ledgrix::Fixed::parse("162.75")},
                           {"InvoiceNumber", "INV-17"}});
    TEditTrip dialog;
    ASSERT_TRUE(shownOnPage(dialog, TripPage::TripList));
    ui::DatasetGrid* fuel = dialog.PageTripList->RxDBGrid7;
    ASSERT_GT(fuel->model()->rowCount(), 0);
    EXPECT_EQ(fuel->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Unit Price"));
    EXPECT_EQ(cellText(fuel, 0, 5), QStringLiteral("3.255"));
    EXPECT_EQ(cellText(fuel, 0, 6), QStringLiteral("INV-17"));
    dialog.done(QDialog::Accepted);
}

// Alt with a letter no control of the window marks types nothing: the clerk
// reaching for the main menu leaves the Trip ID and the trip as they were.
TEST_F(TripDialogFaultsTest, AltWithALetterWithoutAnAccessKeyTypesNothing) {
    ui::ignoreUnmarkedAltChords();  // as the program's widget services do at its start
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    TEditTrip dialog;
    TripHeaderPage& trip = openOnTripId(dialog);
    trip.TripIDEdit->end(false);
    QTest::keyClick(trip.TripIDEdit, 'u', Qt::AltModifier);
    QTest::keyClick(trip.TripIDEdit, 'p', Qt::AltModifier);
    EXPECT_EQ(trip.TripIDEdit->text(), QStringLiteral("A1"));
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    dialog.done(QDialog::Accepted);
}

// Esc on the Mileage page drops the new line the page started by itself,
// untouched, without asking to save it.
TEST_F(TripDialogFaultsTest, EscOnTheMileagePageDropsTheUntouchedNewLine) {
    storeTripWithOdometers();
    TEditTrip dialog;
    open(dialog);
    prefs.DataEntryAutoInsert = true;  // after the show, which would start a new trip
    ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::Mileage)));
    MileagePage& page = *dialog.PageMileageItems;
    ASSERT_EQ(module.tripMileageTable.state(), db::Dataset::State::Insert);
    page.mileStateSelect->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(dialog.activePage(), TripPage::Trip);
    EXPECT_EQ(module.tripMileageTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage"), 0);
    dialog.done(QDialog::Accepted);
}

// The fuel line's state box takes a code only whole: "I" and Tab is refused
// with the page's own words, the letter and the focus kept.
TEST_F(TripDialogFaultsTest, TheFuelLineStateBoxTakesOnlyAWholeCode) {
    storeTripWithOdometers();
    TEditTrip dialog;
    ASSERT_TRUE(shownOnPage(dialog, TripPage::Fuel));
    FuelPage& fuel = *dialog.PageFuelExpense;
    startRowFrom(fuel.StateLookup);
    ASSERT_EQ(module.TripFuelTable.state(), db::Dataset::State::Insert);
    ASSERT_TRUE(fuel.StateLookup->hasFocus());
    typeHere("i");
    script.expect(MessageKind::Error, QStringLiteral("You must select a state."));
    pressAnswered(Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(fuel.StateLookup->hasFocus());
    EXPECT_EQ(fuel.StateLookup->currentText(), QStringLiteral("I"));
    typeHere("a");
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), fuel.LogDateEdit);
    EXPECT_EQ(module.TripFuelTable.field(QStringLiteral("StateID")).asString(), QStringLiteral("IA"));
    module.TripFuelTable.cancel();
    dialog.done(QDialog::Accepted);
}

}  // namespace
}  // namespace ledgrix::entry::test
