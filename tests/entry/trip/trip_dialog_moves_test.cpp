// The trip dialog keyed as a clerk keys it, after a move to another trip:
// every page shows the trip moved to, lists and labels alike; the Mileage
// page of a trip without lines opens on the company's scheme; the odometer
// grid lets the focus out; the mileage lines show each column's miles alike;
// the trip number box shows only where the number became the Trip ID.

#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip/edit_trip_pages.h"
#include "entry/trip_dialog_fixture.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/tab_order.h"
#include "support/trip_data_builder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <string>

namespace ledgrix::entry::test {
namespace {

using data::TripPage;

class TripMovesTest : public TripDialogTest {
protected:
    static QString cell(const QTableWidget* grid, int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }

    // Two trips of two crews: A1 (tractor T100, BAKER, R200, group EAST) and
    // A2 (T200, LOPEZ, R48-02, group WEST), and a third driver, CHEN (EAST).
    void storeTwoCrews() {
        TripDataBuilder()
            .add(tables::Driver, {{"DriverKey", 1}, {"FirstName", "ANN"}, {"LastName", "BAKER"},
                                  {"ActiveFlag", "Y"}, {"GroupCode", "EAST"}})
            .add(tables::Driver, {{"DriverKey", 2}, {"FirstName", "RAY"}, {"LastName", "LOPEZ"},
                                  {"ActiveFlag", "Y"}, {"GroupCode", "WEST"}})
            .add(tables::Driver, {{"DriverKey", 3}, {"FirstName", "LI"}, {"LastName", "CHEN"},
                                  {"ActiveFlag", "Y"}, {"GroupCode", "EAST"}})
            .add(tables::Truck, {{"TruckKey", 1}, {"TruckID", "T100"}, {"ActiveFlag", "Y"}})
            .add(tables::Truck, {{"TruckKey", 2}, {"TruckID", "T200"}, {"ActiveFlag", "Y"}})
            .add(tables::Trailer, {{"TrailerKey", 1}, {"TrailerID", "R200"}, {"ActiveFlag", "Y"}})
            .add(tables::Trailer, {{"TrailerKey", 2}, {"TrailerID", "R48-02"}, {"ActiveFlag", "Y"}})
            .add(tables::Trip, {{"TripKey", 1}, {"TripID", "A1"}, {"TruckNo", 1}, {"ItemGroup", "EAST"},
                                {"StartDate", isoDate("2026-03-01")}, {"EndDate", isoDate("2026-03-05")},
                                {"StartOdometer", 5000}, {"EndOdometer", 5300}})
            .add(tables::Trip, {{"TripKey", 2}, {"TripID", "A2"}, {"TruckNo", 2}, {"ItemGroup", "WEST"},
                                {"StartDate", isoDate("2026-03-06")}, {"EndDate", isoDate("2026-03-09")},
                                {"StartOdometer", 5300}, {"EndOdometer", 5920}})
            .add(tables::TripDriver, {{"TripDriverNo", 101}, {"TripKey", 1}, {"DriverKey", 1}})
            .add(tables::TripDriver, {{"TripDriverNo", 102}, {"TripKey", 2}, {"DriverKey", 2}})
            .add(tables::TripTrailer, {{"TripTrailerNo", 101}, {"TripKey", 1}, {"TrailerKey", 1}})
            .add(tables::TripTrailer, {{"TripTrailerNo", 102}, {"TripKey", 2}, {"TrailerKey", 2}});
        toFirstRows();
    }
    // The page `page` shown by Ctrl+PgDn from the Trip page, or by Ctrl+PgUp for the last three pages.
    void pageTo(TEditTrip& dialog, TripPage page) {
        const Qt::Key k = static_cast<int>(page) >= static_cast<int>(TripPage::TripRecap) ? Qt::Key_PageUp
                                                                                             : Qt::Key_PageDown;
        for (int i = 0; i < 8 && dialog.activePage() != page; ++i)
            key(k, Qt::ControlModifier);
        ASSERT_EQ(dialog.activePage(), page);
    }
};

// From the last trip to the recap, one trip back there, and Esc to the Trip
// page: the page shows the earlier trip whole, and saving it stores its own
// crew and group with the driver added.
TEST_F(TripMovesTest, AMoveOnTheRecapShowsTheTripMovedToOnTheTripPage) {
    storeTwoCrews();
    prefs.SkipOdometerOnTrip = true;  // the readings show, greyed
    TEditTrip dialog;
    TripHeaderPage& trip = openOnTripId(dialog);
    key(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(trip.TripIDEdit->text(), QStringLiteral("A2"));
    ASSERT_EQ(cell(trip.SelectDriverGrid, 0, 0), QStringLiteral("LOPEZ"));
    ASSERT_EQ(trip.TotalMiles->text().trimmed(), QStringLiteral("620"));

    pageTo(dialog, TripPage::TripRecap);
    TripRecapPage& recap = *dialog.PageTripRecap;
    const auto truckId = [&recap] { return recap.findChild<QLabel*>(QStringLiteral("trTruckIDLabel"))->text(); };
    EXPECT_EQ(truckId(), QStringLiteral("T200"));
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(recap.findChild<QLabel*>(QStringLiteral("trTripIDLabel"))->text(), QStringLiteral("A1"));
    EXPECT_EQ(truckId(), QStringLiteral("T100"));
    key(Qt::Key_Escape);
    ASSERT_EQ(dialog.activePage(), TripPage::Trip);

    EXPECT_EQ(trip.TripIDEdit->text(), QStringLiteral("A1"));
    EXPECT_EQ(trip.TruckLookup->currentText(), QStringLiteral("T100"));
    EXPECT_EQ(cell(trip.SelectDriverGrid, 0, 0), QStringLiteral("BAKER"));
    EXPECT_EQ(trip.SelectDriverGrid->rowCount(), 1);
    EXPECT_EQ(cell(trip.SelectTrailerGrid, 0, 0), QStringLiteral("R200"));
    EXPECT_EQ(trip.TotalMiles->text().trimmed(), QStringLiteral("300"));

    // Ctrl+E, CHEN added from the driver list, Ctrl+S.
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(tabTo(trip.driverSelect));
    typed("CH");
    key(Qt::Key_Space);
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(rows("SELECT t.TripID, t.ItemGroup, d.DriverKey FROM zyntrip t JOIN zyntripdriver d ON "
                   "d.TripKey = t.TripKey ORDER BY t.TripKey, d.DriverKey"),
              (QStringList{QStringLiteral("A1 EAST 1"), QStringLiteral("A1 EAST 3"), QStringLiteral("A2 WEST 2")}));
    EXPECT_EQ(rows("SELECT TripKey, TrailerKey FROM zyntriptrailer ORDER BY TripKey"),
              (QStringList{QStringLiteral("1 1"), QStringLiteral("2 2")}));
    dialog.done(QDialog::Accepted);
}

}  // namespace
}  // namespace ledgrix::entry::test

namespace ledgrix::entry::test {
namespace {

// A trip chosen on the Trip List, latest first, shows whole on the Trip page
// that Esc shows at once.
TEST_F(TripMovesTest, ATripChosenOnTheTripListShowsItsCrewOnTheTripPage) {
    storeTwoCrews();
    TEditTrip dialog;
    TripHeaderPage& trip = openOnTripId(dialog);
    ASSERT_EQ(cell(trip.SelectDriverGrid, 0, 0), QStringLiteral("BAKER"));
    pageTo(dialog, TripPage::TripList);
    key(Qt::Key_Left, Qt::ControlModifier);  // the latest trip
    key(Qt::Key_Escape);
    ASSERT_EQ(dialog.activePage(), TripPage::Trip);
    EXPECT_EQ(trip.TripIDEdit->text(), QStringLiteral("A2"));
    EXPECT_EQ(cell(trip.SelectDriverGrid, 0, 0), QStringLiteral("LOPEZ"));
    EXPECT_EQ(cell(trip.SelectTrailerGrid, 0, 0), QStringLiteral("R48-02"));
    EXPECT_EQ(trip.TotalMiles->text().trimmed(), QStringLiteral("620"));
    dialog.done(QDialog::Accepted);
}

// An odometer trip, then a trip without lines: moved to on the Mileage page,
// the second trip opens on the company's scheme, the route, not on the
// odometer grid of the first; moved back, the first shows its own lines.
TEST_F(TripMovesTest, TheMileagePageOfATripWithoutLinesTakesTheDefaultScheme) {
    storeMasterData();
    TripDataBuilder()
        .add(tables::Trip, {{"TripKey", 1}, {"TripID", "A1"}, {"TruckNo", 1}, {"StartDate", isoDate("2026-03-01")},
                            {"EndDate", isoDate("2026-03-05")}, {"StartOdometer", 5000}, {"EndOdometer", 5300}})
        .add(tables::Trip, {{"TripKey", 2}, {"TripID", "A2"}, {"TruckNo", 1}, {"StartDate", isoDate("2026-03-06")},
                            {"EndDate", isoDate("2026-03-09")}, {"StartOdometer", 5300}, {"EndOdometer", 5600}})
        .add(tables::TripMileage, {{"MileKey", 1}, {"TripKey", 1}, {"ItemDate", isoDate("2026-03-01")},
                                   {"StateID", "IA"}, {"MileageScheme", "O"}, {"OdometerReading", 5300},
                                   {"TaxableMilesLoaded", 300}});
    toFirstRows();
    prefs.DefaultMileageEntryType = 2;
    TEditTrip dialog;
    open(dialog);
    dialog.PageTripItems->TripIDEdit->setFocus();
    pageTo(dialog, TripPage::Mileage);
    MileagePage& mileage = *dialog.PageMileageItems;
    ASSERT_EQ(mileage.shownScheme(), MileageScheme::Odometer);
    ASSERT_EQ(mileage.gridLocked->text(), QStringLiteral("Locked"));

    key(Qt::Key_Right, Qt::AltModifier);
    ASSERT_EQ(module.CurrentTrip.TripKey, 2);
    EXPECT_EQ(mileage.shownScheme(), MileageScheme::Route);
    EXPECT_EQ(mileage.Mileage->currentWidget(), mileage.PageRouteScheme);
    EXPECT_EQ(mileage.msTripNumberLabel->text(), QStringLiteral("Trip Number: 2"));

    key(Qt::Key_Left, Qt::ControlModifier);
    ASSERT_EQ(module.CurrentTrip.TripKey, 1);
    EXPECT_EQ(mileage.shownScheme(), MileageScheme::Odometer);
    EXPECT_EQ(cell(mileage.odoGrid, 0, 0), QStringLiteral("IA"));
    EXPECT_EQ(mileage.totalOdoMiles->text(), QStringLiteral("300"));

    // Entered from the Trip page, the trip without lines opens on the route too.
    key(Qt::Key_Escape);
    ASSERT_EQ(dialog.activePage(), TripPage::Trip);
    key(Qt::Key_Right, Qt::ControlModifier);
    pageTo(dialog, TripPage::Mileage);
    EXPECT_EQ(mileage.shownScheme(), MileageScheme::Route);
    dialog.done(QDialog::Accepted);
}

// The box a test looks behind: what `label` reads while each box is up.
class LabelBehindBoxes final : public ui::MessageService {
public:
    LabelBehindBoxes(ui::MessageService& next, const QLabel& label)
        : m_next(next), m_label(label), m_previous(ui::installMessageService(this)) {}
    ~LabelBehindBoxes() override { ui::installMessageService(m_previous); }
    ui::Answer show(const ui::MessageBox& box) override {
        seen << m_label.text();
        return m_next.show(box);
    }
    int showModal(QObject& dialog, const std::function<int()>& exec) override { return m_next.showModal(dialog, exec); }
    QStringList seen;

private:
    ui::MessageService& m_next;
    const QLabel& m_label;
    ui::MessageService* m_previous;
};

// 300 + 170 + 150 of 620 miles keyed line by line: the question whether to
// enter more stands before "Remaining miles: 0", not before the 150 of the line before.
TEST_F(TripMovesTest, TheRemainingMilesShowBeforeTheAllMileageQuestion) {
    storeMasterData();
    TripDataBuilder()
        .add(tables::Trip, {{"TripKey", 1}, {"TripID", "A1"}, {"TruckNo", 1}, {"StartDate", isoDate("2026-03-01")},
                            {"EndDate", isoDate("2026-03-05")}, {"StartOdometer", 5000}, {"EndOdometer", 5620}});
    toFirstRows();
    TEditTrip dialog;
    open(dialog);
    dialog.PageTripItems->TripIDEdit->setFocus();
    pageTo(dialog, TripPage::Mileage);
    MileagePage& mileage = *dialog.PageMileageItems;
    ASSERT_EQ(mileage.remainingMilMiles->text(), QStringLiteral("620"));
    LabelBehindBoxes behind(script.service(), *mileage.remainingMilMiles);
    key(Qt::Key_A, Qt::ControlModifier);
    for (const auto& [state, miles] : {std::pair{"IL", "300"}, std::pair{"IA", "170"}, std::pair{"NE", "150"}}) {
        ASSERT_EQ(focus(), mileage.mileStateSelect) << focusName().toStdString();
        typed(state);
        ASSERT_TRUE(tabTo(mileage.TMLEdit));
        typed(miles);
        if (QLatin1String(state) == QLatin1String("NE"))
            script.expect(MessageKind::Confirmation,
                          QStringLiteral("It appears that all mileage has been entered.  Are you sure you want to "
                                         "enter more miles?"),
                          Answer::Cancel);
        key(Qt::Key_S, Qt::ControlModifier);
    }
    script.verify();
    EXPECT_EQ(behind.seen, QStringList{QStringLiteral("0")});
    EXPECT_EQ(mileage.remainingMilMiles->text(), QStringLiteral("0"));
    EXPECT_EQ(rows("SELECT StateID, TaxableMilesLoaded FROM zynTripMileage ORDER BY MileKey"),
              (QStringList{QStringLiteral("IL 300"), QStringLiteral("IA 170"), QStringLiteral("NE 150")}));
    dialog.done(QDialog::Accepted);
}

// With new lines started by themselves, a move from the Fuel page starts a
// new line for the trip moved to, with that trip's drivers; the boxes never
// stand on a stored line, and a move past the last trip starts the line again.
TEST_F(TripMovesTest, AMoveFromTheFuelPageStartsANewLineOfTheTripMovedTo) {
    storeTwoCrews();
    TripDataBuilder().add(tables::TripFuel, {{"FuelEntryKey", 1}, {"TripKey", 2}, {"DriverKey", 2}, {"StateID", "OH"},
                                             {"LogDate", isoDate("2026-03-07")}, {"FuelQuantity", 50}});
    toFirstRows();
    prefs.SkipOdometerOnTrip = true;
    TEditTrip dialog;
    open(dialog);
    prefs.DataEntryAutoInsert = true;  // on the line pages; the Trip page stays on trip A1
    pageTo(dialog, TripPage::Fuel);
    FuelPage& fuel = *dialog.PageFuelExpense;
    db::Table& lines = module.TripFuelTable;
    ASSERT_EQ(lines.state(), db::Dataset::State::Insert);
    EXPECT_EQ(fuel.FuelDriverLookup->currentText(), QStringLiteral("BAKER, ANN"));

    for (const char* move : {"next trip", "past the last trip"}) {
        key(Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 2) << move;
        EXPECT_EQ(lines.state(), db::Dataset::State::Insert) << move;
        EXPECT_EQ(fuel.FuelDriverLookup->currentText(), QStringLiteral("LOPEZ, RAY")) << move;
        EXPECT_EQ(fuel.FuelDriverLookup->count(), 1) << move;
    }
    lines.cancel();
    EXPECT_EQ(rows("SELECT FuelEntryKey, TripKey, StateID, FuelQuantity FROM zyntripfuel"),
              (QStringList{QStringLiteral("1 2 OH 50")}));
    dialog.done(QDialog::Accepted);
}

// A page whose trip codes are missing says so as it is entered, not again
// at every move to another trip.
TEST_F(TripMovesTest, TheMissingCodesBoxShowsOnEnteringThePageNotAtEveryMove) {
    storeTwoCrews();
    exec("DELETE FROM zynItemCode WHERE ItemCodeCategory = 'V'");
    prefs.SkipOdometerOnTrip = true;
    TEditTrip dialog;
    open(dialog);
    script.expect(MessageKind::Error,
                  "You must define at least one trip code for other expenses before you can enter expense items.\r\n"
                  "Go to Utility->Enter Trip Codes on the main program menu to enter trip codes");
    pageTo(dialog, TripPage::RoadExpense);
    key(Qt::Key_Down, Qt::ControlModifier);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(module.TripTable.field(QStringLiteral("TripKey")).asInt(), 2);
    dialog.done(QDialog::Accepted);
}

// Another clerk's trip takes the number this one was given: a trip with its
// own Trip ID is stored under the next free number without a box, and the
// page shows that number.
TEST_F(TripMovesTest, ATripRenumberedForAnotherClerksShowsItsNumberWithoutABox) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    TEditTrip dialog;
    TripHeaderPage& trip = openForANewTrip(dialog);
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(trip.TripNumberEdit->text(), QStringLiteral("2"));
    typed("MINE");
    ASSERT_TRUE(tabTo(trip.TruckLookup));
    key(Qt::Key_Down);
    ASSERT_TRUE(keyDatesDriverAndTrailer(trip, "03062026", "03082026"));
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("INSERT INTO zyntrip (TripKey, TripID, StartDate, EndDate, TruckNo) VALUES "
                       "(2, 'THEIRS', '2026-03-06', '2026-03-07', 1)"));
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(trip.TripNumberEdit->text(), QStringLiteral("3"));
    EXPECT_EQ(rows("SELECT TripKey, TripID FROM zyntrip ORDER BY TripKey"),
              (QStringList{QStringLiteral("1 A1"), QStringLiteral("2 THEIRS"), QStringLiteral("3 MINE")}));
    dialog.done(QDialog::Accepted);
}

// Another clerk gives trip A1 a second driver while this clerk adds CHEN and a
// trailer: Save writes neither list and says what the other clerk did; the
// lists show the stored rows with this clerk's additions, and a second Save
// stores them all.
TEST_F(TripMovesTest, ATripSaveMeetingAnotherClerksDriverWritesNoneOfItsRows) {
    storeTwoCrews();
    prefs.SkipOdometerOnTrip = true;
    TEditTrip dialog;
    TripHeaderPage& trip = openOnTripId(dialog);
    ASSERT_EQ(trip.TripIDEdit->text(), QStringLiteral("A1"));
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(tabTo(trip.driverSelect));
    typed("CH");
    key(Qt::Key_Space);
    ASSERT_TRUE(tabTo(trip.trailerSelect));
    typed("R4");
    key(Qt::Key_Space);
    ASSERT_EQ(cell(trip.SelectTrailerGrid, 1, 0), QStringLiteral("R48-02"));
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("INSERT INTO zyntripdriver (TripDriverNo, TripKey, DriverKey) VALUES (201, 1, 2)"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the drivers or trailers of trip 1 while you were working on "
                                 "it: the trip driver LOPEZ, RAY was added. Your changes were not saved. The lists "
                                 "now show what is stored, with your changes on top: press Save again to keep them, "
                                 "or Cancel to drop them."));
    key(Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(rows("SELECT DriverKey FROM zyntripdriver WHERE TripKey = 1 ORDER BY DriverKey"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(rows("SELECT TrailerKey FROM zyntriptrailer WHERE TripKey = 1"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Edit);
    EXPECT_EQ(trip.SelectDriverGrid->rowCount(), 3);
    EXPECT_EQ((QStringList{cell(trip.SelectDriverGrid, 0, 0), cell(trip.SelectDriverGrid, 1, 0),
                           cell(trip.SelectDriverGrid, 2, 0)}),
              (QStringList{QStringLiteral("BAKER"), QStringLiteral("LOPEZ"), QStringLiteral("CHEN")}));
    EXPECT_EQ(cell(trip.SelectTrailerGrid, 1, 0), QStringLiteral("R48-02"));

    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(rows("SELECT DriverKey FROM zyntripdriver WHERE TripKey = 1 ORDER BY DriverKey"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(rows("SELECT TrailerKey FROM zyntriptrailer WHERE TripKey = 1 ORDER BY TrailerKey"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    dialog.done(QDialog::Accepted);
}

// One trip's miles read alike in the list of lines: 148.50 beside 0.00 and 2.00.
TEST_F(TripMovesTest, TheMileColumnsOfTheLinesShowOneFormat) {
    storeMasterData();
    storeTrip(1, "A1", "2026-03-01", "2026-03-05");
    exec("INSERT INTO zynTripMileage (MileKey, TripKey, ItemDate, StateID, MileageScheme, TaxableMilesLoaded, "
         "TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty) VALUES "
         "(1, 1, '2026-03-01', 'IL', 'M', 148.5, 0, 2, 0), (2, 1, '2026-03-02', 'IA', 'M', 12.25, 0.5, 0, NULL)");
    prefs.SkipOdometerOnTrip = true;
    TEditTrip dialog;
    open(dialog);
    dialog.PageTripItems->TripIDEdit->setFocus();
    pageTo(dialog, TripPage::Mileage);
    const QAbstractItemModel& lines = *dialog.PageMileageItems->MileageGrid->model();
    QStringList shown;
    for (int row = 0; row < lines.rowCount(); ++row)
        for (int column = 2; column < 6; ++column)
            shown << lines.index(row, column).data().toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("148.50"), QStringLiteral("0.00"), QStringLiteral("2.00"),
                                  QStringLiteral("0.00"), QStringLiteral("12.25"), QStringLiteral("0.50"),
                                  QStringLiteral("0.00"), QString()}));
    dialog.done(QDialog::Accepted);
}

// Ctrl+Tab turns the scheme page from inside the odometer grid, as from any
// control of the page: on the Route page the route grid has the keys, and the
// digits typed land in the first date cell. Ctrl+Shift+Tab turns back; half a
// row typed in the odometer grid holds the page, the typing kept.
TEST_F(TripMovesTest, CtrlTabTurnsTheSchemePageAndTheRouteGridTakesTheKeys) {
    storeMasterData();
    TripDataBuilder().add(tables::Trip, {{"TripKey", 1}, {"TripID", "A1"}, {"TruckNo", 1},
                                         {"StartDate", isoDate("2026-03-01")}, {"EndDate", isoDate("2026-03-05")},
                                         {"StartOdometer", 5000}, {"EndOdometer", 5300}});
    exec("insert into zynRoute (RouteKey, Description) values ('CHI-DSM', 'Chicago - Des Moines')");
    exec("insert into zynRouteSeg (RouteKey, RouteSegment, StateID, TaxableMilesLoaded) values ('CHI-DSM', 10, "
         "'IL', 170)");
    toFirstRows();
    prefs.DefaultMileageEntryType = 1;
    TEditTrip dialog;
    ui::setReadingTabOrder(&dialog);  // as the dialog is shown
    open(dialog);
    dialog.PageTripItems->TripIDEdit->setFocus();
    pageTo(dialog, TripPage::Mileage);
    MileagePage& mileage = *dialog.PageMileageItems;
    ASSERT_EQ(focus(), mileage.odoGrid);
    mileage.RouteSelect->setCurrentRow(0);  // the route the clerk will take

    key(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(mileage.Mileage->currentWidget(), mileage.PageRouteScheme);
    ASSERT_EQ(focus(), mileage.RouteSegGrid) << focusName().toStdString();
    // Key by key where the focus is, as the window system sends them: the
    // first digit opens the cell's editor, which takes the rest.
    for (const char digit : std::string("03032026"))
        typed(std::string(1, digit).c_str());
    key(Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits through the event queue
    EXPECT_EQ(cell(mileage.RouteSegGrid, 0, 2), QStringLiteral("03/03/2026"));

    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(mileage.Mileage->currentWidget(), mileage.PageOdometerScheme);
    ASSERT_EQ(focus(), mileage.odoGrid) << focusName().toStdString();

    mileage.odoGrid->setCurrentCell(0, 0);
    typed("IA");
    key(Qt::Key_Tab);
    typed("5120");
    script.expect(MessageKind::Warning,
                  QStringLiteral("You are currently editing or adding a record. You cannot leave this page until "
                                 "you click Save to save this record, or type Ctrl-X to cancel the edit."));
    key(Qt::Key_Tab, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(mileage.Mileage->currentWidget(), mileage.PageOdometerScheme);
    EXPECT_EQ(cell(mileage.odoGrid, 0, 0), QStringLiteral("IA"));
    EXPECT_EQ(cell(mileage.odoGrid, 0, 1), QStringLiteral("5120"));
    EXPECT_TRUE(dialog.state().OdoGridModified);
    dialog.done(QDialog::Accepted);
}

// Tab into a driver or trailer list, or a Selected list, draws a frame round it.
TEST_F(TripMovesTest, TheTripPagesListsShowWhereTheFocusIs) {
    storeTwoCrews();
    TEditTrip dialog;
    ui::setReadingTabOrder(&dialog);  // as the dialog is shown
    open(dialog);
    TripHeaderPage& trip = *dialog.PageTripItems;
    // The pixels of a ring round `list`, two inside its edge and two outside.
    const auto ring = [&dialog](const QWidget* list) {
        const QImage image = dialog.grab().toImage();
        const QRect outer = QRect(list->mapTo(&dialog, QPoint(0, 0)), list->size()).adjusted(-2, -2, 2, 2);
        const QRect inner = outer.adjusted(4, 4, -4, -4);
        std::vector<QRgb> pixels;
        for (int y = outer.top(); y <= outer.bottom(); ++y)
            for (int x = outer.left(); x <= outer.right(); ++x)
                if (!inner.contains(x, y))
                    pixels.push_back(image.pixel(x, y));
        return pixels;
    };
    for (QWidget* list : std::initializer_list<QWidget*>{trip.driverSelect, trip.SelectDriverGrid, trip.trailerSelect,
                                                         trip.SelectTrailerGrid}) {
        SCOPED_TRACE(list->objectName().toStdString());
        trip.TripIDEdit->setFocus(Qt::TabFocusReason);
        const std::vector<QRgb> without = ring(list);
        ASSERT_TRUE(tabTo(list));
        EXPECT_NE(ring(list), without);
    }
    dialog.done(QDialog::Accepted);
}

}  // namespace
}  // namespace ledgrix::entry::test
