// A quarter's trips keyed from the keyboard alone through the trip dialog:
// three trips in each mileage scheme (mileage lines, the odometer grid, a
// route), each with its header, driver and trailer, a fuel receipt, a toll
// and its revenue; then every stored figure is read back.

#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip_dialog_fixture.h"
#include "platform/ui/tab_order.h"
#include "support/trip_data_builder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using data::TripPage;

// The helpers send keys to whichever widget has the focus, so a wrong tab order or a lost focus
// shows up as a failure. Their ASSERT checks leave only the helper they stand in, which is why the
// test body looks at HasFatalFailure() after each keying step.
class TripQuarterTest : public TripDialogTest {
protected:
    static void ctrl(Qt::Key k) { key(k, Qt::ControlModifier); }
    static void typed(const QString& text) {
        // Without a focused widget there is nothing to receive the keys.
        ASSERT_NE(focus(), nullptr);
        QTest::keyClicks(focus(), text);
    }
    // Tab (or Shift+Tab) until `w` has the focus, at most 40 keys.
    static bool tabTo(QWidget* w, bool backward = false) {
        // A widget with a focus proxy never holds the focus itself, so reaching its proxy counts
        // as arriving. The limit of 40 ends the loop when the widget cannot be reached by Tab.
        for (int i = 0; i < 40 && focus() != w && !(w->focusProxy() && focus() == w->focusProxy()); ++i)
            QTest::keyClick(focus(), backward ? Qt::Key_Backtab : Qt::Key_Tab,
                            backward ? Qt::ShiftModifier : Qt::NoModifier);
        // Qt's hasFocus() follows the focus proxy too, so this agrees with the loop's stop
        // condition.
        return w->hasFocus();
    }
    // Picks in a list by typing, after the pause that ends the list's last
    // type-ahead search (a clerk keys other fields in between).
    static void pick(const QString& text) {
        // Letters typed within the interval extend the previous search, so a letter sent too early
        // would be added to it instead of starting a new one. The extra 10 ms puts the key clearly
        // past the limit.
        QTest::qWait(QApplication::keyboardInputInterval() + 10);
        typed(text);
    }
    // Tabs to `w` and types `text` over what it holds.
    static void into(QWidget* w, const QString& text) {
        // Arriving by Tab matters: a Qt line edit selects its text when tabbed into, so the keys
        // that follow replace the old value instead of adding to it.
        ASSERT_TRUE(tabTo(w)) << w->objectName().toStdString() << " not reached; focus on "
                              << focusName().toStdString();
        typed(text);
    }

    struct Trip {
        QString id, start, end;  // dates as typed, mm/dd/yyyy
        int startOdometer;
        // The number is also used as the preferred entry type for new trips and as the index into
        // the stored letters M, O and R.
        int scheme;  // 0 mileage lines, 1 odometer grid, 2 route
    };

    // Expects the focus to be on the trip page. It ends with the trip saved and its table in
    // Browse, which the detail pages build on.
    void keyHeader(TEditTrip& dialog, const Trip& t) {
        TripHeaderPage& page = *dialog.PageTripItems;
        ctrl(Qt::Key_A);
        ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
        ASSERT_EQ(focus(), page.TripIDEdit) << focusName().toStdString();
        typed(t.id);
        ASSERT_TRUE(tabTo(page.TruckLookup));
        // Takes a truck from the list with the arrow key; the read-back expects truck number 1.
        key(Qt::Key_Down);
        into(page.StartDateEdit, t.start);
        into(page.EndDateEdit, t.end);
        into(page.StartOdometerEdit, QString::number(t.startOdometer));
        // Each trip is 300 miles long, and the mileage keyed in each scheme adds up to the same:
        // 170 + 130 or 120 + 180.
        into(page.EndOdometerEdit, QString::number(t.startOdometer + 300));
        ASSERT_TRUE(tabTo(page.driverSelect));
        // Space ticks the current entry of the list. The read-back counts the links to driver 1
        // and, for the next list, trailer 1.
        key(Qt::Key_Space);
        ASSERT_TRUE(tabTo(page.trailerSelect));
        key(Qt::Key_Space);
        ctrl(Qt::Key_S);
        ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Browse) << t.id.toStdString();
    }

    void keyMileage(TEditTrip& dialog, const Trip& t) {
        MileagePage& page = *dialog.PageMileageItems;
        switch (t.scheme) {
        case 0:
            // The first line is the clerk's Ctrl+A; Save starts the next while miles remain.
            ctrl(Qt::Key_A);
            // Each pass expects a line already open with the focus on the state. Ctrl+A provides
            // it for IL, and the save of IL provides it for IA, since 130 of the 300 miles are
            // still to be entered.
            for (const auto& [state, miles] : {std::pair{"IL", "170"}, std::pair{"IA", "130"}}) {
                ASSERT_EQ(module.tripMileageTable.state(), db::Dataset::State::Insert);
                ASSERT_EQ(focus(), page.mileStateSelect) << focusName().toStdString();
                typed(QString::fromLatin1(state));
                into(page.mileDateEdit, t.start);
                into(page.TMLEdit, QString::fromLatin1(miles));
                // Only the second save brings the total to 170 + 130 = 300, so the question is
                // expected there. It has to be scripted before Ctrl+S, because the box opens while
                // that key is being handled. Cancel means that no third line is wanted.
                if (QLatin1String(state) == QLatin1String("IA"))
                    script.expect(ui::MessageKind::Confirmation,
                                  QStringLiteral("It appears that all mileage has been entered.  Are you sure you "
                                                 "want to enter more miles?"),
                                  ui::Answer::Cancel);
                ctrl(Qt::Key_S);
            }
            break;
        case 1:
            // The grid must have the focus on its first cell without any Tab, since the typing
            // starts there.
            ASSERT_EQ(focus(), page.odoGrid) << focusName().toStdString();
            ASSERT_EQ(page.odoGrid->currentRow(), 0);
            ASSERT_EQ(page.odoGrid->currentColumn(), 0);
            typed(QStringLiteral("IA"));
            key(Qt::Key_Tab);
            // The reading is where the state ends, not a distance: a trip starting at 12000 has
            // 12120 here, from which 120 miles follow.
            typed(QString::number(t.startOdometer + 120));
            key(Qt::Key_Tab);  // 120 miles loaded proposed
            // Crosses the rest of the row and lands on the state cell of the next one.
            for (int i = 0; i < 4; ++i)
                key(Qt::Key_Tab);
            typed(QStringLiteral("IL"));
            key(Qt::Key_Tab);
            key(Qt::Key_Tab);  // the ending odometer proposed, and 180 miles
            for (int i = 0; i < 4; ++i)
                key(Qt::Key_Tab);
            // With 300 miles accounted for, the same four Tabs now lead out of the grid instead of
            // into a third row.
            ASSERT_NE(focus(), page.odoGrid);
            ctrl(Qt::Key_S);
            break;
        case 2:
            // Goes backwards because the route list comes before the field that has the focus on
            // this page.
            ASSERT_TRUE(tabTo(page.RouteSelect, true));
            key(Qt::Key_Down);
            key(Qt::Key_Return);
            // One row for each of the two segments stored for the route, IL and IA.
            ASSERT_EQ(page.RouteSegGrid->rowCount(), 2);
            ctrl(Qt::Key_A);
            // For 10/12/2026 the first six characters, 10/12/, and the last two, 26, give
            // 10/12/26.
            typed(t.start.left(6) + t.start.right(2));  // the route grid's mm/dd/yy
            key(Qt::Key_Return);
            QCoreApplication::processEvents();  // the delegate commits through the event queue
            ctrl(Qt::Key_S);
            break;
        }
    }

    // Walks the fuel, expense and revenue pages in that order with Page Down, saving one line on
    // each. Every save must end in Browse before the next page is opened.
    void keyMoney(TEditTrip& dialog) {
        ctrl(Qt::Key_PageDown);
        ASSERT_EQ(dialog.activePage(), TripPage::Fuel);
        FuelPage& fuel = *dialog.PageFuelExpense;
        ctrl(Qt::Key_A);
        ASSERT_EQ(focus(), fuel.StateLookup) << focusName().toStdString();
        pick(QStringLiteral("IL"));
        into(fuel.FuelQuantityEdit, QStringLiteral("100"));
        // The amount is not keyed: 100 x 3.5 = 350 has to come from the page. The date, fuel code
        // and driver are not keyed either, yet the read-back expects them.
        into(fuel.PricePerUnitEdit, QStringLiteral("3.5"));
        key(Qt::Key_Tab);
        ctrl(Qt::Key_S);
        ASSERT_EQ(module.TripFuelTable.state(), db::Dataset::State::Browse);

        ctrl(Qt::Key_PageDown);
        ASSERT_EQ(dialog.activePage(), TripPage::RoadExpense);
        RoadExpensePage& expense = *dialog.PageRoadExpense;
        ctrl(Qt::Key_A);
        ASSERT_EQ(focus(), expense.ORECodeLookup) << focusName().toStdString();
        pick(QStringLiteral("T"));  // Tolls
        into(expense.ItemAmountEdit, QStringLiteral("25"));
        key(Qt::Key_Tab);
        ctrl(Qt::Key_S);
        ASSERT_EQ(module.TripExpenseTable.state(), db::Dataset::State::Browse);

        ctrl(Qt::Key_PageDown);
        ASSERT_EQ(dialog.activePage(), TripPage::Revenue);
        RevenuePage& revenue = *dialog.PageRevenueItems;
        ctrl(Qt::Key_A);
        ASSERT_EQ(focus(), revenue.revItemCodeLookup) << focusName().toStdString();
        pick(QStringLiteral("L"));  // Line Haul
        into(revenue.RevenueQuantityEdit, QStringLiteral("300"));
        // Quantity and amount are keyed and the rate is left to the page; the read-back does not
        // compare it.
        into(revenue.RevenueAmountEdit, QStringLiteral("1000"));
        key(Qt::Key_Tab);
        ctrl(Qt::Key_S);
        ASSERT_EQ(module.TripRevenueTable.state(), db::Dataset::State::Browse);

        // Returns to the trip page, where the Ctrl+A for the next trip has to be pressed.
        key(Qt::Key_Escape);
        ASSERT_EQ(dialog.activePage(), TripPage::Trip);
    }
};

TEST_F(TripQuarterTest, NineTripsKeyedInTheThreeSchemesStoreEveryFigure) {
    storeMasterData();  // the data set comes with the fuel code TF
    // Tolls and Line Haul are the entries that the letters T and L find in the lists. The two
    // route segments add up to 300 miles, the same as the odometer difference of each trip.
    TripDataBuilder()
        .add(tables::ItemCode,
             {{"ItemCode", "TOLL"}, {"ItemCodeDesc", "Tolls"}, {"ItemCodeCategory", "V"}, {"ItemTaxable", false}})
        .add(tables::ItemCode,
             {{"ItemCode", "LH"}, {"ItemCodeDesc", "Line Haul"}, {"ItemCodeCategory", "R"}, {"ItemTaxable", false}})
        .add(tables::Route, {{"RouteKey", "CHI-DSM"}, {"Description", "Chicago - Des Moines"}})
        .add(tables::RouteSeg, {{"RouteKey", "CHI-DSM"}, {"RouteSegment", 10}, {"StateID", "IL"},
                                {"TaxableMilesLoaded", 170}, {"TaxableMilesEmpty", 0}, {"NonTaxableMilesLoaded", 0},
                                {"NonTaxableMilesEmpty", 0}})
        .add(tables::RouteSeg, {{"RouteKey", "CHI-DSM"}, {"RouteSegment", 20}, {"StateID", "IA"},
                                {"TaxableMilesLoaded", 130}, {"TaxableMilesEmpty", 0}, {"NonTaxableMilesLoaded", 0},
                                {"NonTaxableMilesEmpty", 0}});
    toFirstRows();
    prefs.CreateTripNoAutomatically = true;

    std::vector<Trip> trips;
    // Three trips a month from October to December, starting on the 3rd, 12th and 21st and ending
    // four days later. For i = 4 this gives Q5, 11/12/2026 to 11/16/2026, odometer 14000 and
    // scheme (3 - 1) % 3 = 2. Within a month the schemes come in the order 0, 2, 1.
    for (int i = 0; i < 9; ++i) {
        const QString month = QStringLiteral("%1").arg(10 + i / 3);
        const QString day = QStringLiteral("%1").arg(3 + (i % 3) * 9, 2, 10, QLatin1Char('0'));
        const QString endDay = QStringLiteral("%1").arg(3 + (i % 3) * 9 + 4, 2, 10, QLatin1Char('0'));
        trips.push_back({QStringLiteral("Q%1").arg(i + 1), month + u'/' + day + QStringLiteral("/2026"),
                         month + u'/' + endDay + QStringLiteral("/2026"), 10000 + i * 1000, (3 - i % 3) % 3});
    }

    // A short type-ahead pause keeps the run quick.
    struct Interval {
        // Read before the constructor body changes the setting, so the destructor can restore it
        // even when a failed assertion leaves the test early.
        int before = QApplication::keyboardInputInterval();
        Interval() { QApplication::setKeyboardInputInterval(30); }
        ~Interval() { QApplication::setKeyboardInputInterval(before); }
    } interval;
    TEditTrip dialog;
    ui::setReadingTabOrder(&dialog);  // as the dialog is shown
    dialog.show();
    // Keys are sent to the focused widget, and a window has to be active for one of its widgets to
    // have the focus.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Gives the first Ctrl+A a widget to go to; later trips start from where keyMoney() leaves the
    // focus.
    dialog.PageTripItems->TripIDEdit->setFocus();
    for (const Trip& t : trips) {
        SCOPED_TRACE(t.id.toStdString());
        // Set before the trip is keyed, so that the mileage page opens in the scheme whose keys
        // keyMileage() is about to send.
        prefs.DefaultMileageEntryType = t.scheme;
        keyHeader(dialog, t);
        // Stops at the first trip that goes wrong; otherwise the following keys would land on the
        // wrong page and bury the real failure.
        ASSERT_FALSE(HasFatalFailure());
        ctrl(Qt::Key_PageDown);
        ASSERT_EQ(dialog.activePage(), TripPage::Mileage);
        keyMileage(dialog, t);
        ASSERT_FALSE(HasFatalFailure());
        // No mileage line may be left open, including the one that a save starts while miles
        // remain.
        ASSERT_EQ(module.tripMileageTable.state(), db::Dataset::State::Browse);
        keyMoney(dialog);
        ASSERT_FALSE(HasFatalFailure());
    }
    dialog.done(QDialog::Accepted);

    QStringList expectedTrips, expectedMiles, expectedFuel, expectedExpense, expectedRevenue;
    const char* scheme[] = {"M", "O", "R"};
    for (const Trip& t : trips) {
        const QString start = QDate::fromString(t.start, QStringLiteral("MM/dd/yyyy")).toString(Qt::ISODate);
        const QString end = QDate::fromString(t.end, QStringLiteral("MM/dd/yyyy")).toString(Qt::ISODate);
        // For the first trip this gives Q1 1 2026-10-03 2026-10-07 10000 10300 1 1, where the last
        // two figures are the counts of linked drivers and trailers.
        expectedTrips << QStringLiteral("%1 1 %2 %3 %4 %5 1 1")
                             .arg(t.id, start, end)
                             .arg(t.startOdometer)
                             .arg(t.startOdometer + 300);
        const QString s = QString::fromLatin1(scheme[t.scheme]);
        // The odometer scheme stores the reading at the end of each state: Q3 has IA 120 12120 and
        // IL 180 12300. The other two schemes have no reading, which the query turns into empty
        // text, so their expected rows end in a space.
        if (t.scheme == 1)
            expectedMiles << t.id + u' ' + s + QStringLiteral(" IA 120 ") + QString::number(t.startOdometer + 120)
                          << t.id + u' ' + s + QStringLiteral(" IL 180 ") + QString::number(t.startOdometer + 300);
        else
            expectedMiles << t.id + u' ' + s + QStringLiteral(" IL 170 ") << t.id + u' ' + s + QStringLiteral(" IA 130 ");
        expectedFuel << t.id + QStringLiteral(" IL ") + start + QStringLiteral(" 100 3.5 350 TF 1");
        expectedExpense << t.id + QStringLiteral(" TOLL ") + start + QStringLiteral(" 25");
        expectedRevenue << t.id + QStringLiteral(" LH ") + start + QStringLiteral(" 300 1000");
    }
    // Sorting by TripID gives the keying order because Q1 to Q9 have one digit each. A tenth trip
    // would sort between Q1 and Q2 and break the comparison.
    EXPECT_EQ(rows("SELECT TripID, TruckNo, StartDate, EndDate, StartOdometer, EndOdometer, "
                   "(SELECT count(*) FROM zyntripdriver d WHERE d.TripKey = t.TripKey AND d.DriverKey = 1), "
                   "(SELECT count(*) FROM zyntriptrailer r WHERE r.TripKey = t.TripKey AND r.TrailerKey = 1) "
                   "FROM zyntrip t ORDER BY TripID"),
              expectedTrips);
    // Ordering by MileKey within a trip keeps the lines in the order they were stored: IA before
    // IL in the odometer scheme, IL before IA in the others.
    EXPECT_EQ(rows("SELECT t.TripID, m.MileageScheme, m.StateID, m.TaxableMilesLoaded, "
                   "coalesce(m.OdometerReading, '') FROM zynTripMileage m JOIN zyntrip t ON t.TripKey = m.TripKey "
                   "ORDER BY t.TripID, m.MileKey"),
              expectedMiles);
    // The whole list is compared, so a missing fuel row or a second one for a trip fails as surely
    // as a wrong figure.
    EXPECT_EQ(rows("SELECT t.TripID, f.StateID, f.LogDate, f.FuelQuantity, f.PricePerUnit, f.AmountPaid, f.ItemCode, "
                   "f.DriverKey FROM zynTripFuel f JOIN zyntrip t ON t.TripKey = f.TripKey ORDER BY t.TripID"),
              expectedFuel);
    EXPECT_EQ(rows("SELECT t.TripID, e.ItemCode, e.ItemDate, e.ItemAmount FROM zynTripExpense e "
                   "JOIN zyntrip t ON t.TripKey = e.TripKey ORDER BY t.TripID"),
              expectedExpense);
    EXPECT_EQ(rows("SELECT t.TripID, r.ItemCode, r.ItemDate, r.Quantity, r.RevenueAmount FROM zynTripRevenue r "
                   "JOIN zyntrip t ON t.TripKey = r.TripKey ORDER BY t.TripID"),
              expectedRevenue);
}

}  // namespace
}  // namespace ledgrix::entry::test
