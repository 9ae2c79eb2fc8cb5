// The trip dialog keyed as a clerk keys it, keyboard only: each key acts in
// the window that got its press, Ctrl keys typed briskly, Tab from field to
// field through lists and date boxes to Save.

#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip/get_trip_number.h"
#include "entry/trip_dialog_fixture.h"
#include "support/trip_data_builder.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/tab_order.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using data::TripPage;
using ui::MessageKind;

class TripKeysTest : public TripDialogTest {
protected:
    static void tab() { key(Qt::Key_Tab); }
    // Ctrl+`k` typed briskly: Ctrl comes up before the key does.
    static void briskCtrl(Qt::Key k) {
        QWidget* w = focus();
        ASSERT_NE(w, nullptr);
        QTest::keyPress(w, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(w, k, Qt::ControlModifier);
        QTest::keyRelease(w, Qt::Key_Control, Qt::NoModifier);
        QTest::keyRelease(w, k, Qt::NoModifier);
    }
    QString stored(const char* sql) {
        auto statement = m_data.database().prepare(QString::fromUtf8(sql));
        statement->step();
        return statement->column(0).toString();
    }
};

TEST_F(TripKeysTest, TheEscThatAnswersABoxIsNotTheDialogsEsc) {
    storeMasterData();
    prefs.CreateTripNoAutomatically = true;
    TEditTrip dialog;
    TripHeaderPage& trip = openOnTripId(dialog);
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
    typed("T1");

    // The box closes on the press; the release comes up in the dialog.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ledgrix"), QStringLiteral("A box"), QMessageBox::Ok,
                    &dialog);
    box.show();
    QTest::keyPress(&box, Qt::Key_Escape);
    QTest::keyRelease(focus(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
    EXPECT_EQ(trip.TripIDEdit->text(), QStringLiteral("T1"));

    // An Esc of the dialog's own still runs its Close.
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes"),
                  ui::Answer::No);
    key(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(TripKeysTest, CtrlLetGoBeforeTheLetterStillActs) {
    storeMasterData();
    TEditTrip dialog;
    TripHeaderPage& trip = openForANewTrip(dialog);
    briskCtrl(Qt::Key_A);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
    typed("T1");
    trip.TruckLookup->setFocus();
    key(Qt::Key_Down);
    trip.StartDateEdit->setFocus();
    trip.StartDateEdit->selectAll();
    typed("03/01/2026");
    trip.EndDateEdit->setFocus();
    trip.EndDateEdit->selectAll();
    typed("03/05/2026");
    trip.trailerSelect->setFocus();
    key(Qt::Key_Space);
    trip.driverSelect->setFocus();
    key(Qt::Key_Space);
    // Saved from the selection list: no search letter "S", and the trip is stored.
    briskCtrl(Qt::Key_S);
    EXPECT_EQ(trip.LsearchStr->text(), QString());
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(stored("SELECT TripID || ' ' || StartDate || ' ' || EndDate FROM zyntrip"),
              QStringLiteral("T1 2026-03-01 2026-03-05"));

    // Ctrl+PgDn and Ctrl+X typed briskly too.
    trip.TripIDEdit->setFocus();
    briskCtrl(Qt::Key_E);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Edit);
    briskCtrl(Qt::Key_X);
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    briskCtrl(Qt::Key_PageDown);
    EXPECT_EQ(dialog.activePage(), TripPage::Mileage);
    dialog.done(QDialog::Accepted);
}

// The clerk's sequence on the Mileage page of a trip, Tab for Tab, with the
// new line's date box already holding the default date.
TEST_F(TripKeysTest, AMileageLineKeyedByTabStoresWhatWasTyped) {
    storeMasterData();
    storeTrip(1, "A1", "2026-10-05", "2026-10-20");
    prefs.SkipOdometerOnTrip = true;
    TEditTrip dialog;
    open(dialog);
    key(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(dialog.activePage(), TripPage::Mileage);
    MileagePage& mileage = *dialog.PageMileageItems;
    ASSERT_EQ(focus(), mileage.mileStateSelect);
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(mileage.mileDateEdit->text(), QStringLiteral("10/05/2026"));
    typed("IL");
    tab();
    ASSERT_EQ(focus(), mileage.mileDateEdit);
    typed("10072026");
    tab();
    ASSERT_EQ(focus(), mileage.TMLEdit);
    typed("300");
    tab();
    ASSERT_EQ(focus(), mileage.TMEEdit) << focus()->objectName().toStdString();
    typed("20");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stored("SELECT StateID || ' ' || ItemDate || ' ' || TaxableMilesLoaded || ' ' || TaxableMilesEmpty "
                     "FROM zynTripMileage"),
              QStringLiteral("IL 2026-10-07 300.0 20.0"));
    dialog.done(QDialog::Accepted);
}

// Tab goes through the Trip page's lists to Save and Search, and reaches
// the Mileage page's list of lines; the arrows move inside a list.
TEST_F(TripKeysTest, TabLeavesTheListsForTheNextControl) {
    storeMasterData();
    storeTrip(1, "A1", "2026-10-05", "2026-10-20");
    storeTrip(2, "A2", "2026-10-21", "2026-10-25");
    prefs.CreateTripNoAutomatically = true;
    prefs.SkipOdometerOnTrip = true;
    TEditTrip dialog;
    ui::setReadingTabOrder(&dialog);  // as the dialog is shown
    open(dialog);
    TripHeaderPage& trip = *dialog.PageTripItems;
    trip.TripIDEdit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo(trip.driverSelect));
    EXPECT_TRUE(tabTo(trip.trailerSelect));
    EXPECT_TRUE(tabTo(trip.SaveBtn));
    EXPECT_TRUE(tabTo(trip.SearchBtn));
    QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), trip.cancelBtn);

    // Tripped from the Trip page, two lines of the first trip in the list of lines.
    exec("INSERT INTO zynTripMileage (MileKey, TripKey, ItemDate, StateID, MileageScheme) VALUES "
         "(1, 1, '2026-10-06', 'IA', 'M'), (2, 1, '2026-10-07', 'IL', 'M')");
    trip.TripIDEdit->setFocus();
    key(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(dialog.activePage(), TripPage::Mileage);
    MileagePage& mileage = *dialog.PageMileageItems;
    ASSERT_EQ(focus(), mileage.mileStateSelect);
    for (int i = 0; i < 10 && focus() != mileage.MileageGrid; ++i)
        QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focus(), mileage.MileageGrid);
    const std::int32_t first = module.tripMileageTable.field(QStringLiteral("MileKey")).asInt();
    key(Qt::Key_Down);
    EXPECT_NE(module.tripMileageTable.field(QStringLiteral("MileKey")).asInt(), first);
    tab();
    EXPECT_NE(focus(), mileage.MileageGrid);
    dialog.done(QDialog::Accepted);
}

// Ctrl+X in the odometer grid reaches the grid through the dialog's key table.
TEST_F(TripKeysTest, CtrlXInTheOdometerGridStartsItOver) {
    storeMasterData();
    ledgrix::test::TripDataBuilder().add(data::tables::Trip, {{"TripKey", 1},
                                                              {"TripID", "A1"},
                                                              {"TruckNo", 1},
                                                              {"StartDate", isoDate("2026-10-05")},
                                                              {"EndDate", isoDate("2026-10-20")},
                                                              {"StartOdometer", 5000},
                                                              {"EndOdometer", 5300}});
    toFirstRows();
    prefs.DefaultMileageEntryType = 1;
    TEditTrip dialog;
    open(dialog);
    key(Qt::Key_PageDown, Qt::ControlModifier);
    MileagePage& mileage = *dialog.PageMileageItems;
    ASSERT_EQ(focus(), mileage.odoGrid);
    mileage.odoGrid->setCurrentCell(0, 0);
    typed("IA");
    ASSERT_TRUE(dialog.state().OdoGridModified);
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), ui::Answer::Yes);
    briskCtrl(Qt::Key_X);
    script.verify();
    EXPECT_FALSE(dialog.state().OdoGridModified);
    EXPECT_EQ(mileage.odoGrid->item(0, 0)->text(), QString());
    dialog.done(QDialog::Accepted);
}

// Ctrl+X in the revenue code list drops a line where nothing was entered and
// moves on to Close; on a line with an amount it is the dialog's cancel.
TEST_F(TripKeysTest, CtrlXInTheRevenueCodeListDropsAnEmptyLine) {
    storeMasterData();
    storeTrip(1, "A1", "2026-10-05", "2026-10-20");
    ledgrix::test::TripDataBuilder().add(
        data::tables::ItemCode,
        {{"ItemCode", "LH"}, {"ItemCodeDesc", "Line Haul"}, {"ItemCodeCategory", "R"}, {"ItemTaxable", false}});
    toFirstRows();
    TEditTrip dialog;
    open(dialog);
    prefs.DataEntryAutoInsert = true;  // the Revenue page starts its line
    ASSERT_TRUE(dialog.changePage(static_cast<int>(TripPage::Revenue)));
    RevenuePage& revenue = *dialog.PageRevenueItems;
    ASSERT_EQ(module.TripRevenueTable.state(), db::Dataset::State::Insert);
    ASSERT_TRUE(revenue.revItemCodeLookup->hasFocus());
    briskCtrl(Qt::Key_X);
    EXPECT_EQ(module.TripRevenueTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(focus(), revenue.revenueBtnClose);

    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(revenue.revItemCodeLookup->hasFocus());
    ASSERT_TRUE(tabTo(revenue.RevenueAmountEdit));
    typed("900");
    QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    revenue.revItemCodeLookup->setFocus();
    briskCtrl(Qt::Key_X);
    EXPECT_EQ(module.TripRevenueTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(count("SELECT count(*) FROM zynTripRevenue"), 0);
    EXPECT_TRUE(revenue.revItemCodeLookup->hasFocus());
    dialog.done(QDialog::Accepted);
}

// A new trip keyed by Tab with a negative Starting Odometer: after the
// refusal the clerk's correction lands in Starting Odometer, and the trip is
// saved with it; Trip Number and Trip ID keep what they held.
TEST_F(TripKeysTest, TheCorrectionAfterARefusalLandsInTheFieldItNames) {
    storeMasterData();
    prefs.CreateTripNoAutomatically = false;
    prefs.SkipOdometerOnTrip = false;
    TEditTrip dialog;
    ui::setReadingTabOrder(&dialog);
    open(dialog);
    TripHeaderPage& trip = *dialog.PageTripItems;
    trip.TripIDEdit->setFocus(Qt::TabFocusReason);
    script.expectModal(QStringLiteral("ledgrix::entry::TGetTripNumber"), [](QObject& o) {
        auto& numberDialog = static_cast<TGetTripNumber&>(o);
        numberDialog.FormShow();
        QTest::keyClick(numberDialog.TripNumberEdit, Qt::Key_Return);
        return numberDialog.result();
    });
    key(Qt::Key_A, Qt::ControlModifier);
    script.verify();
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
    ASSERT_EQ(focus(), trip.TripNumberEdit);
    const QString number = trip.TripNumberEdit->text();
    tab();
    ASSERT_EQ(focus(), trip.TripIDEdit);
    typed("T1");
    tab();
    key(Qt::Key_Down);
    tab();
    ASSERT_EQ(focus(), trip.StartDateEdit);
    typed("03/01/2026");
    tab();
    typed("03/05/2026");
    tab();
    ASSERT_EQ(focus(), trip.StartOdometerEdit);
    typed("-150");
    tab();
    typed("5300");
    ASSERT_TRUE(tabTo(trip.driverSelect));
    key(Qt::Key_Space);
    ASSERT_TRUE(tabTo(trip.trailerSelect));
    key(Qt::Key_Space);
    script.expect(MessageKind::Error,
                  QStringLiteral("The Starting Odometer reading cannot be negative - enter a reading of 0 or more and "
                                 "then save the trip or press Ctrl-X to cancel the entry"));
    key(Qt::Key_S, Qt::ControlModifier);
    script.verify();
    ASSERT_EQ(focus(), trip.StartOdometerEdit) << focusName().toStdString();
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Backspace);
    typed("5000");
    EXPECT_EQ(trip.TripNumberEdit->text(), number);
    EXPECT_EQ(trip.TripIDEdit->text(), QStringLiteral("T1"));
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(stored("SELECT TripID || ' ' || StartOdometer || ' ' || EndOdometer FROM zyntrip"),
              QStringLiteral("T1 5000.0 5300.0"));
    dialog.done(QDialog::Accepted);
}

}  // namespace
}  // namespace ledgrix::entry::test
