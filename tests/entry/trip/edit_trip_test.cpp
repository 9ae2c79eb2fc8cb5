// The trip entry dialog as a whole: page changes and their refusals, the key
// table, the date format while it is open, the read-only trip list, the
// recap's figures and jump buttons.

#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip/edit_trip_pages.h"
#include "entry/trip_dialog_fixture.h"
#include "entry/trip/trip_recap.h"
#include "reports/trip_sheet_printer.h"
#include "support/grid_check.h"
#include "support/qt_printers.h"
#include "support/trip_data_builder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cstdint>
#include <utility>
#include <vector>

namespace ledgrix::entry::test {
namespace {

using data::TripPage;

// Drives the dialog in two ways: keyUp hands a key straight to FormKeyUp, while press and typeInto
// send key events to widgets. Results are read from the module's open tables, from the widgets, or
// with stored from the database. Each test closes the dialog with done, and some then check what
// closing puts back.
class EditTripTest : public TripDialogTest {
protected:
    // Goes past event delivery, so the result does not depend on which widget has the focus.
    void keyUp(TEditTrip& dialog, int key, Qt::KeyboardModifiers mods) { dialog.FormKeyUp(key, mods); }
    // A key pressed and released where the focus is, as a clerk types it.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The key goes to whatever has the focus, so a test sets the focus first where it matters.
        // With nothing focused the assertion ends press alone, and the calling test runs on.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    }
    // Replaces the text of a line edit; any other widget gets the keys without a selection made
    // first. The closing Tab moves the focus on, as when a clerk has finished the box.
    void typeInto(QWidget* edit, const char* text) {
        edit->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // Asks the database and not the open table, so it shows that a save was really written. It
    // reads the first column of the first row, so the query has to return one.
    QString stored(const char* sql) {
        auto statement = m_data.database().prepare(QString::fromUtf8(sql));
        statement->step();
        return statement->column(0).toString();
    }
};

TEST_F(EditTripTest, EveryPageChangeIsRefusedWithoutTrips) {
    storeMasterData();
    TEditTrip dialog;
    open(dialog);
    // Each refusal needs its own scripted warning, set before the call that raises it. changePage
    // must both return false and leave the Trip page active.
    for (int page : {1, 5, 6, 7}) {
        script.expect(MessageKind::Warning, TripEntryFlow::noTripsText());
        EXPECT_FALSE(dialog.changePage(page));
        EXPECT_EQ(dialog.activePage(), TripPage::Trip);
    }
    script.expect(MessageKind::Warning,
                  "You must enter at least one trip before going to any of the trip detail pages");
    keyUp(dialog, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(dialog.activePage(), TripPage::Trip);
    dialog.done(QDialog::Accepted);
}

// The date format is shared and not the dialog's own: opening changes it, and closing has to put
// the two-digit year back for the screens that follow.
TEST_F(EditTripTest, ShortDateFormatIsLongYearWhileOpenAndRestoredOnClose) {
    storeMasterData();
    TEditTrip dialog;
    open(dialog);
    EXPECT_EQ(ui::dateFormat().shortDateFormat(), QStringLiteral("mm/dd/yyyy"));
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(ui::dateFormat().shortDateFormat(), QStringLiteral("mm/dd/yy"));
}

// Opening leaves the inactive driver added here out of DriverTable, so one record is counted, and
// orders the table by last name. The module's tables outlive the dialog, so closing must undo
// this: both drivers count again and tsCityTable is closed.
TEST_F(EditTripTest, ShowNarrowsMasterTablesToActiveRowsAndCloseUndoesIt) {
    storeMasterData();
    TripDataBuilder().add(tables::Driver,
                          {{"DriverKey", 2}, {"FirstName", "BOB"}, {"LastName", "ADAMS"}, {"ActiveFlag", "N"}});
    TEditTrip dialog;
    open(dialog);
    EXPECT_EQ(module.DriverTable.recordCount(), 1);
    EXPECT_EQ(module.DriverTable.indexName(), QStringLiteral("LastNameIdx"));
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(module.DriverTable.recordCount(), 2);
    EXPECT_FALSE(module.tsCityTable.active());
}

// Trip 2 starts a month after trip 1, so under the descending date index it comes first. Esc
// returns to the Trip page but keeps that index, so the trips stay ordered latest first there too.
TEST_F(EditTripTest, TripListShowsTripsLatestFirstReadOnlyAndEscKeepsItsOrder) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    storeTrip(2, "A2", "2026-04-01", "2026-04-03");
    TEditTrip dialog;
    open(dialog);
    ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::TripList)));
    EXPECT_EQ(module.TripTable.indexName(), QStringLiteral("idxDateDescending"));
    for (ui::DatasetGrid* grid : {dialog.PageTripList->RxDBGrid6, dialog.PageTripList->RxDBGrid7,
                                  dialog.PageTripList->RxDBGrid10, dialog.PageTripList->RxDBGrid11,
                                  dialog.PageTripList->tlmileagegrid, dialog.PageTripList->tldrivergrid,
                                  dialog.PageTripList->tltrailergrid})
        EXPECT_FALSE(grid->datasetModel()->editable()) << grid->objectName().toStdString();
    module.TripTable.first();
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 2);
    keyUp(dialog, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(dialog.activePage(), TripPage::Trip);
    EXPECT_EQ(module.TripTable.indexName(), QStringLiteral("idxDateDescending"));
    dialog.done(QDialog::Accepted);
}

// Each page as it opens: no grid title cut at its column's width, and no
// column blank for want of its field (a fuel line's unit price and invoice).
TEST_F(EditTripTest, EveryPageShowsItsGridTitlesWholeAndEveryColumnItsField) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    // The figures agree with one another: 5312 less 5000 is 312 miles, the 300 taxable and 12
    // nontaxable ones below, and a quantity of 50 at 4 makes the 200 paid.
    exec("UPDATE zyntrip SET StartOdometer = 5000, EndOdometer = 5312 WHERE TripKey = 1");
    TripDataBuilder()
        .add(tables::ItemCode, {{"ItemCode", "TL"}, {"ItemCodeDesc", "Tolls"}, {"ItemCodeCategory", "V"}})
        .add(tables::ItemCode, {{"ItemCode", "LH"}, {"ItemCodeDesc", "Linehaul"}, {"ItemCodeCategory", "R"}})
        .add(tables::TripMileage, {{"MileKey", 1}, {"TripKey", 1}, {"ItemDate", ledgrix::Date::fromYmd(2026, 3, 2)},
                                   {"StateID", "IA"}, {"TaxableMilesLoaded", 300}, {"NonTaxableMilesLoaded", 12}})
        .add(tables::TripFuel, {{"FuelEntryKey", 1}, {"TripKey", 1}, {"LogDate", ledgrix::Date::fromYmd(2026, 3, 2)},
                                {"StateId", "IA"}, {"ItemCode", "TF"}, {"FuelQuantity", 50}, {"PricePerUnit", 4},
                                {"AmountPaid", 200}, {"InvoiceNumber", "INV-1"}});
    TEditTrip dialog;
    open(dialog);
    for (const TripPage page : {TripPage::Mileage, TripPage::Fuel, TripPage::RoadExpense, TripPage::Revenue,
                                TripPage::TripRecap, TripPage::TripList, TripPage::TripOptions}) {
        ASSERT_TRUE(dialog.changePage(static_cast<int>(page))) << static_cast<int>(page);
        // Lets pending layout and paint events run, so the column widths are settled before they
        // are checked.
        QApplication::processEvents();
        EXPECT_EQ(ledgrix::test::gridProblems(dialog), QStringList()) << static_cast<int>(page);
        ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::Trip)));
    }
    dialog.done(QDialog::Accepted);
}

// Takes the titles in column order, so a title's place in the list is also its column number,
// which cell relies on.
QStringList titles(const ui::DatasetGrid& grid) {
    QStringList shown;
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        shown << grid.model()->headerData(column, Qt::Horizontal).toString();
    return shown;
}

// Finds the column by its title, so a check does not depend on column order. The title must be one
// the grid shows, as indexOf gives -1 otherwise; of two equal titles the first is read.
QString cell(const ui::DatasetGrid& grid, int row, const QString& title) {
    return grid.model()->index(row, static_cast<int>(titles(grid).indexOf(title))).data().toString();
}

// Trip 1 has the inactive tractor 2, and its fuel line names driver 1. The grids must turn these
// stored keys into what a clerk can read: 2 into T202 and 1 into BAKER, ANN.
TEST_F(EditTripTest, TripListShowsTheTractorAndDriverAndCaptionsItsColumns) {
    storeMasterData();
    ledgrix::test::TripDataBuilder()
        .add(data::tables::Truck, {{"TruckKey", 2}, {"TruckID", "T202"}, {"ActiveFlag", "N"}})
        .add(data::tables::Trip, {{"TripKey", 1}, {"TripID", "A1"}, {"TruckNo", 2},
                                  {"StartDate", isoDate("2026-03-01")}, {"EndDate", isoDate("2026-03-05")}})
        .add(data::tables::TripDriver, {{"TripDriverNo", 1}, {"TripKey", 1}, {"DriverKey", 1}})
        .add(data::tables::TripFuel, {{"FuelEntryKey", 1}, {"TripKey", 1}, {"DriverKey", 1}, {"StateID", "OH"}});
    toFirstRows();
    TEditTrip dialog;
    open(dialog);
    ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::TripList)));
    const TripListPage& page = *dialog.PageTripList;
    EXPECT_EQ(QStringList({"Trip Number", "Trip ID", "Start Date", "Starting Odometer", "End Date", "Ending Odometer",
                           "Tractor", "Commodity", "Group Code", "Comments", "Tax Calculated", "Date Tax Calculated"}),
              titles(*page.RxDBGrid6));
    // An inactive tractor, which the dialog's own tractor table leaves out, still shows by its ID.
    EXPECT_EQ(QStringLiteral("T202"), cell(*page.RxDBGrid6, 0, QStringLiteral("Tractor")));
    EXPECT_EQ(QStringList({"Trip Code", "Description", "Amount", "Line Number", "Trip Number"}),
              titles(*page.RxDBGrid11));
    EXPECT_EQ(QStringLiteral("BAKER, ANN"), cell(*page.RxDBGrid7, 0, QStringLiteral("Driver")));
    EXPECT_EQ(QStringList({"Name", "Trip Number", "Driver Number", "First Name", "Last Name", "License Number",
                           "Middle Name", "License Expire Date", "CDL Number", "CDL Expire Date", "Phone"}),
              titles(*page.tldrivergrid));
    EXPECT_EQ(QStringList({"Trailer ID", "Make", "Trip Number", "Trailer Number", "Model", "Group Code"}),
              titles(*page.tltrailergrid));
    dialog.done(QDialog::Accepted);
}

// The pages form a ring: forward from Trip Options comes Trip, and back from Trip comes Trip
// Options. A trip is stored first because without one leaving the Trip page is refused.
TEST_F(EditTripTest, CtrlPageDownFromTripOptionsWrapsToTheTripPage) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    TEditTrip dialog;
    open(dialog);
    ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::TripOptions)));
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
    QTest::keyClick(&dialog, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(dialog.TripStatusBar->currentMessage(), QStringLiteral("EditTrip"));
    dialog.done(QDialog::Accepted);
}

// One step back from trip 3 lands on trip 2, which has a neighbour on either side, so the buttons
// for both directions are on. They belong to a page this test never opens, so a move by key has to
// refresh them as well.
TEST_F(EditTripTest, AltLeftMovesToThePriorTripAndRefreshesTheRecapButtons) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    storeTrip(2, "A2", "2026-04-01", "2026-04-03");
    storeTrip(3, "A3", "2026-05-01", "2026-05-03");
    TEditTrip dialog;
    open(dialog);
    module.TripTable.last();
    keyUp(dialog, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 2);
    EXPECT_TRUE(dialog.PageTripRecap->jumpNextBtn->isEnabled());
    EXPECT_TRUE(dialog.PageTripRecap->jumpEOFBtn->isEnabled());
    EXPECT_TRUE(dialog.PageTripRecap->jumpPrevBtn->isEnabled());
    keyUp(dialog, Qt::Key_Left, Qt::AltModifier);
    // One step more than there are trips: the step before reached trip 1, and this one must stay
    // there with the two backward buttons off.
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
    // Makes the odometer agree with the mileage line below: 5300 less 5000 is 300, which the recap
    // shows as Same.
    exec("UPDATE zyntrip SET StartOdometer = 5000, EndOdometer = 5300 WHERE TripKey = 1");
    TripDataBuilder()
        .add(tables::TripMileage, {{"MileKey", 1}, {"TripKey", 1}, {"ItemDate", ledgrix::Date::fromYmd(2026, 3, 2)},
                                   {"StateID", "IA"}, {"TaxableMilesLoaded", 300}})
        .add(tables::TripFuel, {{"FuelEntryKey", 1}, {"TripKey", 1}, {"LogDate", ledgrix::Date::fromYmd(2026, 3, 2)},
                                {"StateId", "IA"}, {"ItemCode", "TF"}, {"FuelQuantity", 50},
                                {"AmountPaid", *ledgrix::Fixed::parse("162.75")}})
        .add(tables::TripRevenue, {{"RevenueKey", 1}, {"TripKey", 1}, {"ItemDate", ledgrix::Date::fromYmd(2026, 3, 3)},
                                   {"ItemCode", "LH"}, {"RevenueAmount", 900}});
    TEditTrip dialog;
    open(dialog);
    ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::TripRecap)));
    TripRecapPage& recap = *dialog.PageTripRecap;
    EXPECT_EQ(recap.labelText(QStringLiteral("totalMilesLabel")), QStringLiteral("300"));
    EXPECT_EQ(recap.labelText(QStringLiteral("tlmdTotalLabel")), QStringLiteral(" miles in 1 Mileage entries"));
    EXPECT_EQ(recap.labelText(QStringLiteral("odoVSdetailLabel")), QStringLiteral(" Same "));
    // 162.75 paid for a quantity of 50 is 3.255 each, which two decimals could not show.
    EXPECT_EQ(recap.labelText(QStringLiteral("FuelRecapAverage")), QStringLiteral("$3.255"));
    // The fuel amounts to the tenth of a cent, a zero without its "$".
    EXPECT_EQ(recap.labelText(QStringLiteral("FuelRecapAmount")), QStringLiteral("$162.750"));
    EXPECT_EQ(recap.labelText(QStringLiteral("ReeferRecapAmount")), QStringLiteral("0.000"));
    EXPECT_EQ(recap.labelText(QStringLiteral("reeferRecapAverage")), QStringLiteral("0.000"));
    // 300 miles on a fuel quantity of 50 are 6.00 to the gallon.
    EXPECT_EQ(recap.labelText(QStringLiteral("trMPGlabel")), QStringLiteral("6.00"));
    // 900 of revenue over 300 miles is 3.00. With miles the figure stands between spaces; trip 2,
    // which has none, shows a bare $0.00 further down.
    EXPECT_EQ(recap.labelText(QStringLiteral("trRevPerMileLabel")), QStringLiteral(" $3.00 "));
    // The handler is called directly because Qt drops a click on a disabled button.
    recap.jumpBOFbtnClick();  // already on the first trip: nothing happens
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 1);
    recap.jumpEOFBtnClick();
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 2);
    EXPECT_FALSE(recap.jumpNextBtn->isEnabled());
    EXPECT_FALSE(recap.jumpEOFBtn->isEnabled());
    EXPECT_TRUE(recap.jumpBOFbtn->isEnabled());
    EXPECT_TRUE(recap.jumpPrevBtn->isEnabled());
    EXPECT_EQ(recap.labelText(QStringLiteral("trRevPerMileLabel")), QStringLiteral("$0.00"));
    dialog.done(QDialog::Accepted);
}

// The recap page's Trip Sheet prints the current trip through the printer
// the program installed in the reports, owned by the dialog.
TEST_F(EditTripTest, TripSheetPrintsTheCurrentTripThroughTheInstalledPrinter) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    storeTrip(2, "A2", "2026-04-01", "2026-04-03");
    std::vector<std::pair<std::int32_t, QWidget*>> printed;
    // Records the trip key and owner of each call in place of printing, so the test can tell how
    // often it was asked, for which trip and for which window.
    reports::installTripSheetPrinter([&printed](std::int32_t tripKey, QWidget* owner) {
        printed.emplace_back(tripKey, owner);
        return true;
    });
    TEditTrip dialog;
    open(dialog);
    // With the last trip current, a sheet made for the first stored trip would record key 1 and
    // not 2.
    module.TripTable.last();
    ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::TripRecap)));
    QTest::mouseClick(dialog.PageTripRecap->tripSheetBtn, Qt::LeftButton);
    // The installed printer refers to the local vector, so an empty one takes its place once the
    // click has been handled.
    reports::installTripSheetPrinter({});
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].first, 2);
    EXPECT_EQ(printed[0].second, &dialog);
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 2);
    dialog.done(QDialog::Accepted);
}

// A whole trip keyed through the dialog: the header with its driver and
// trailer, a mileage line and a fuel receipt; narrowed dates saved again
// widen to the lines.
TEST_F(EditTripTest, ATripKeyedFromAddToSaveWithMileageAndFuel) {
    storeMasterData();
    TEditTrip dialog;
    TripHeaderPage& trip = openForANewTrip(dialog);
    press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
    typeInto(trip.TripIDEdit, "T1");
    trip.TruckLookup->setFocus();
    press(Qt::Key_Down);
    typeInto(trip.StartDateEdit, "03/01/2026");
    typeInto(trip.EndDateEdit, "03/05/2026");
    trip.driverSelect->setFocus();
    // Space ticks the driver, and below it the trailer. Both are stored as rows of their own,
    // which the counts after the save look up by the new trip's key.
    QTest::keyClick(trip.driverSelect, Qt::Key_Space);
    trip.trailerSelect->setFocus();
    QTest::keyClick(trip.trailerSelect, Qt::Key_Space);
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    // Joining the columns gives one string to compare. In SQL a null in any part makes the whole
    // result null, so a field left unset fails the check as well.
    EXPECT_EQ(stored("SELECT TripID || ' ' || TruckNo || ' ' || StartDate || ' ' || EndDate FROM zyntrip"),
              QStringLiteral("T1 1 2026-03-01 2026-03-05"));
    // An empty trip table numbers its first trip 2, as the highest number of an empty table is 1.
    const std::int64_t key = count("SELECT TripKey FROM zyntrip");
    EXPECT_EQ(key, 2);
    EXPECT_EQ(count("SELECT count(*) FROM zyntripdriver WHERE TripKey = ? AND DriverKey = 1", {key}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM zyntriptrailer WHERE TripKey = ? AND TrailerKey = 1", {key}), 1);

    press(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(dialog.activePage(), TripPage::Mileage);
    MileagePage& mileage = *dialog.PageMileageItems;
    // Ctrl+A goes to the focused widget, so the focus has to be on the mileage page for the key to
    // add a mileage line.
    mileage.mileStateSelect->setFocus();
    press(Qt::Key_A, Qt::ControlModifier);
    typeInto(mileage.mileStateSelect, "ia");
    typeInto(mileage.mileDateEdit, "03/03/2026");
    typeInto(mileage.TMLEdit, "120");
    press(Qt::Key_S, Qt::ControlModifier);
    // The state typed as ia is stored as IA, and the join turns the 120 miles into the text 120.0.
    EXPECT_EQ(stored("SELECT StateID || ' ' || ItemDate || ' ' || TaxableMilesLoaded FROM zynTripMileage"),
              QStringLiteral("IA 2026-03-03 120.0"));

    press(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(dialog.activePage(), TripPage::Fuel);
    FuelPage& fuel = *dialog.PageFuelExpense;
    fuel.StateLookup->setFocus();
    press(Qt::Key_A, Qt::ControlModifier);
    fuel.StateLookup->setFocus();
    QTest::keyClicks(fuel.StateLookup, QStringLiteral("IA"));
    typeInto(fuel.LogDateEdit, "03/01/2026");
    typeInto(fuel.FuelQuantityEdit, "100");
    typeInto(fuel.PricePerUnitEdit, "3");
    press(Qt::Key_S, Qt::ControlModifier);
    // The test types no amount, driver or item code. The dialog has to supply them: 100 times 3 is
    // 300, with driver 1 and code TF.
    EXPECT_EQ(stored("SELECT StateID || ' ' || LogDate || ' ' || FuelQuantity || ' ' || AmountPaid || ' ' || "
                     "DriverKey || ' ' || ItemCode FROM zynTripFuel"),
              QStringLiteral("IA 2026-03-01 100.0 300.0 1 TF"));

    press(Qt::Key_Escape);
    ASSERT_EQ(dialog.activePage(), TripPage::Trip);
    trip.TripIDEdit->setFocus();
    press(Qt::Key_E, Qt::ControlModifier);
    // Both dates become 03/02, which shuts out the fuel line of 03/01 and the mileage line of
    // 03/03. The save must warn and widen the trip to just those two days, not back to the 03/05
    // it ended on before.
    typeInto(trip.StartDateEdit, "03/02/2026");
    typeInto(trip.EndDateEdit, "03/02/2026");
    script.expect(MessageKind::Warning,
                  QStringLiteral("There are detail records (mileage, fuel, expense or revenue) for this trip that have "
                                 "dates outside of the trip dates. This will cause calculations to be incorrect and "
                                 "reports to show incorrect data.  The trip dates are being set to 03/01/2026 and "
                                 "03/03/2026 so that the trip dates are inclusive of all the associated detail "
                                 "records.  You can change the detail records and then change the trip dates back to "
                                 "their original values if this is a problem."));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stored("SELECT StartDate || ' ' || EndDate FROM zyntrip"), QStringLiteral("2026-03-01 2026-03-03"));
    dialog.done(QDialog::Accepted);
}

// One row of the table below: a summary, the label to look at and the text it must show. The name
// serves to tell the cases apart in a failure.
struct RecapCase {
    const char* name;
    data::TripSummary summary;
    const char* label;
    const char* expected;
};

// Takes whole miles and whole money. The odometer and fuel fields keep their defaults, which the
// cases treat as nothing entered, so a case sets only the fields it is about.
data::TripSummary withMiles(std::int64_t miles, std::int64_t revenue, std::int64_t cost) {
    data::TripSummary s;
    s.TotalMiles = Fixed::fromInt(miles);
    s.RevenueAmount = Fixed::fromInt(revenue);
    s.CostAmount = Fixed::fromInt(cost);
    return s;
}

// Checks the recap texts from plain summaries, without a dialog or database. With no miles there
// is nothing to divide by, so the figures per mile read a bare $0.00, while zero revenue over real
// miles reads $0.00 between spaces. Revenue of 100 against a cost of 300 over 100 miles is a loss
// of 2 a mile, shown as ($2.00).
TEST(TripRecapTexts, FallbacksAndSigns) {
    data::TripSummary noFuel = withMiles(100, 0, 0);
    data::TripSummary noOdometer = withMiles(100, 0, 0);
    // 112 detail miles against an odometer that went from 1000 to 1100: the odometer figure is
    // 100, and the 12 miles by which the detail exceeds it appear as (12).
    data::TripSummary moreDetail = withMiles(112, 0, 0);
    moreDetail.StartOdometer = Fixed::fromInt(1000);
    moreDetail.EndOdometer = Fixed::fromInt(1100);
    // 1272.88 for a quantity of 326.5 is about 3.8986, rounded to $3.899. Reefer fuel, road
    // expenses and revenue are left out, so the same summary also yields the zero texts, 0.000 in
    // the fuel group and $0.00 elsewhere.
    data::TripSummary tractorFuelOnly = withMiles(1321, 0, 0);
    tractorFuelOnly.TractorFuelAmount = *Fixed::parse("1272.88");
    tractorFuelOnly.TractorFuelQuantity = *Fixed::parse("326.5");
    // Other money in cents with its "$" also at zero; the fuel group's amounts
    // and prices a gallon to the tenth of a cent, a zero without its "$".
    const RecapCase cases[] = {
        {"no tractor fuel: average", noFuel, "FuelRecapAverage", "0.000"},
        {"tractor fuel amount to the tenth of a cent", tractorFuelOnly, "FuelRecapAmount", "$1,272.880"},
        {"no reefer fuel: amount", tractorFuelOnly, "ReeferRecapAmount", "0.000"},
        {"no reefer fuel: average", tractorFuelOnly, "reeferRecapAverage", "0.000"},
        {"tractor fuel average", tractorFuelOnly, "FuelRecapAverage", "$3.899"},
        {"no road expenses", tractorFuelOnly, "oreAmount", "$0.00"},
        {"no revenue", tractorFuelOnly, "revAmount", "$0.00"},
        {"no revenue: revenue per mile", tractorFuelOnly, "trRevPerMileLabel", " $0.00 "},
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
        // Pairs the label names used by the cases with the fields of the result. A case for a
        // further label needs an entry here, since at throws on an unknown name and the test then
        // fails.
        const std::map<std::string, QString> shown = {
            {"FuelRecapAverage", t.FuelRecapAverage},   {"trMPGlabel", t.trMPGlabel},
            {"trRevPerMileLabel", t.trRevPerMileLabel}, {"trCostPerMileLabel", t.trCostPerMileLabel},
            {"trTripProfLabel", t.trTripProfLabel},     {"odometerTotalMilesLabel", t.odometerTotalMilesLabel},
            {"odoVSdetailLabel", t.odoVSdetailLabel},   {"FuelRecapAmount", t.FuelRecapAmount},
            {"ReeferRecapAmount", t.ReeferRecapAmount}, {"reeferRecapAverage", t.reeferRecapAverage},
            {"oreAmount", t.oreAmount},                 {"revAmount", t.revAmount}};
        EXPECT_EQ(shown.at(c.label), QString::fromUtf8(c.expected)) << c.name;
    }
}

// The button states follow from a word naming the jump and two flags. With both flags false the
// word alone decides: first turns off the two backward buttons, last turns off the two forward
// ones, and next leaves all four on.
TEST(TripRecapButtons, SetButtonsDisablesByWordAndEnds) {
    const JumpButtons first = TripRecap::buttons(QStringLiteral("first"), false, false);
    EXPECT_FALSE(first.first);
    EXPECT_FALSE(first.prior);
    EXPECT_TRUE(first.next);
    // The third argument is true here, for a step back that has reached the start: prior goes off
    // while last stays on.
    const JumpButtons prevAtStart = TripRecap::buttons(QStringLiteral("prev"), false, true);
    EXPECT_FALSE(prevAtStart.prior);
    EXPECT_TRUE(prevAtStart.last);
    const JumpButtons next = TripRecap::buttons(QStringLiteral("next"), false, false);
    EXPECT_TRUE(next.first && next.prior && next.next && next.last);
    const JumpButtons last = TripRecap::buttons(QStringLiteral("last"), false, false);
    EXPECT_FALSE(last.next);
    EXPECT_FALSE(last.last);
    EXPECT_TRUE(last.first);
}

}  // namespace
}  // namespace ledgrix::entry::test
