// The Fuel, Other Road Expenses and Revenue pages driven through their
// widgets, as a clerk keys a receipt, a toll and a load's revenue.

#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip_lines_fixture.h"
#include "support/grid_check.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// Replaces the edit's text by typing and finishes it with Enter.
void key(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST_F(TripLinesTest, FuelReceiptKeyedOnThePage) {
    FuelPage& page = show<FuelPage>();
    EXPECT_EQ(page.ItemCodeLookup->currentText(), QStringLiteral("Tractor Fuel"));
    EXPECT_EQ(page.FuelDriverLookup->currentText(), QStringLiteral("Baker, Ann"));

    page.FuelAddBtn->click();
    EXPECT_EQ(page.LogDateEdit->text(), QStringLiteral("03/01/2024"));
    QTest::keyClicks(page.StateLookup, QStringLiteral("IL"));
    EXPECT_EQ(page.StateLookup->currentText(), QStringLiteral("IL"));
    key(page.LogDateEdit, "03/02/2024");
    key(page.FuelQuantityEdit, "1x00");  // the letter is refused
    key(page.PricePerUnitEdit, "3");
    key(page.InvoiceNumberEdit, "A-17");
    EXPECT_EQ(page.FuelAmountEdit->text(), QStringLiteral("300.00"));
    page.FuelSaveBtn->click();

    EXPECT_EQ(count("select count(*) from zynTripFuel where TripKey = 7 and StateID = 'IL' and LogDate = "
                    "'2024-03-02' and FuelQuantity = 100 and PricePerUnit = 3 and AmountPaid = 300 and TaxPaid = 25 "
                    "and ItemCode = 'TF' and DriverKey = 3 and InvoiceNumber = 'A-17' and FuelEntryKey is not null"),
              1);
}

// The list the Fuel page catches up with reads as the trip's rule fills it:
// every driver row of the trip in its order, a driver no longer stored as ", ".
TEST_F(TripLinesTest, TheFuelDriverListKeepsADriverNoLongerStored) {
    exec("INSERT INTO zynTripDriver (TripDriverNo, TripKey, DriverKey) VALUES (2, 7, 9)");
    EXPECT_EQ((std::vector<ListItem>{{QStringLiteral("Baker, Ann"), QStringLiteral("3")},
                                      {QStringLiteral(", "), QStringLiteral("9")}}),
              TripLines::fuelDrivers(7));
}

TEST_F(TripLinesTest, ImpossibleDateIsRefusedAndNotStored) {
    FuelPage& page = show<FuelPage>();
    page.FuelAddBtn->click();
    script.expect(MessageKind::Error, QStringLiteral("'02/31/2024' is not a valid date"));
    key(page.LogDateEdit, "02/31/2024");
    EXPECT_TRUE(page.lines().table().field(QStringLiteral("LogDate")).isNull());
    EXPECT_EQ(page.LogDateEdit->text(), QString());
    script.expect(MessageKind::Error, QStringLiteral("'03/02' is not a valid date"));
    key(page.LogDateEdit, "03/02");  // no year: refused, not taken as this year's
    EXPECT_TRUE(page.lines().table().field(QStringLiteral("LogDate")).isNull());
}

TEST_F(TripLinesTest, TruckStopAddedFromTheFuelPage) {
    FuelPage& page = show<FuelPage>();
    EXPECT_FALSE(page.tsSaveBtn->isEnabled());
    page.tsAddBtn->click();
    EXPECT_TRUE(page.tsSaveBtn->isEnabled());
    QTest::keyClicks(page.tsStateLookup, QStringLiteral("IA"));
    QTest::keyClicks(page.truckStopAddEdit, QStringLiteral("Pilot"));
    QTest::keyClicks(page.cityAddEdit, QStringLiteral("Ames"));
    page.tsSaveBtn->click();
    EXPECT_EQ(count("select count(*) from tscity where TruckStop = 'Pilot' and City = 'Ames' and State = 'IA'"), 1);
    EXPECT_FALSE(page.tsSaveBtn->isEnabled());
    EXPECT_TRUE(page.tsAddBtn->isEnabled());
}

TEST_F(TripLinesTest, FuelPageCloseSavesOnYes) {
    FuelPage& page = show<FuelPage>();
    page.FuelAddBtn->click();
    QTest::keyClicks(page.StateLookup, QStringLiteral("IN"));
    key(page.FuelQuantityEdit, "20");
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes?"),
                  Answer::Yes);
    page.fpBtnClose->click();
    EXPECT_EQ(dialog.returnedToTripPage, 1);
    EXPECT_EQ(count("select count(*) from zynTripFuel where StateID = 'IN' and FuelQuantity = 20"), 1);
}

TEST_F(TripLinesTest, TollKeyedOnTheExpensePage) {
    RoadExpensePage& page = show<RoadExpensePage>();
    page.ExpAddBtn->click();
    QTest::keyClicks(page.ORECodeLookup, QStringLiteral("T"));
    EXPECT_EQ(page.ORECodeLookup->currentText(), QStringLiteral("Tolls"));
    key(page.DescriptionEdit, "Bridge toll");
    key(page.ItemDateEdit, "03042024");  // digits alone
    key(page.expenseQuantityEdit, "2");
    key(page.expenseRateEdit, "6.25");
    page.ExpSaveBtn->click();
    EXPECT_EQ(count("select count(*) from zynTripExpense where TripKey = 7 and ItemCode = 'TOLL' and ItemDesc = "
                    "'Bridge toll' and ItemDate = '2024-03-04' and Quantity = 2 and Rate = 6.25 and ItemAmount = 12.5 "
                    "and DriverKey = 3"),
              1);
}

TEST_F(TripLinesTest, ExpensePageWithoutCodesSaysSo) {
    exec("delete from zynItemCode where ItemCodeCategory = 'V'");
    script.expect(MessageKind::Error,
                  QStringLiteral("You must define at least one trip code for other expenses before you can enter "
                                 "expense items.\r\nGo to Utility->Enter Trip Codes on the main program menu to enter "
                                 "trip codes"));
    dialog.prefs.DataEntryAutoInsert = true;
    show<RoadExpensePage>();
    EXPECT_EQ(module.TripExpenseTable.state(), db::Dataset::State::Browse);
}

TEST_F(TripLinesTest, RevenueKeyedOnTheRevenuePage) {
    dialog.prefs.DataEntryAutoInsert = true;  // the page starts the line itself
    RevenuePage& page = show<RevenuePage>();
    ASSERT_EQ(module.TripRevenueTable.state(), db::Dataset::State::Insert);
    QTest::keyClicks(page.revItemCodeLookup, QStringLiteral("L"));
    key(page.RevenueAmountEdit, "1000");
    key(page.RevenueQuantityEdit, "500");
    key(page.RevenueHoursEdit, "4.55");  // one decimal only
    page.revSaveBtn->click();
    EXPECT_EQ(count("select count(*) from zynTripRevenue where TripKey = 7 and ItemCode = 'LH' and RevenueAmount = "
                    "1000 and Quantity = 500 and Rate = 2 and Hours = 4.5 and ItemDate = '2024-03-01'"),
              1);
    // Auto insert started the next line; Ctrl+X in the code list drops it.
    ASSERT_EQ(module.TripRevenueTable.state(), db::Dataset::State::Insert);
    QTest::keyClick(page.revItemCodeLookup, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(module.TripRevenueTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(count("select count(*) from zynTripRevenue"), 1);
}

TEST_F(TripLinesTest, TaxPaidFollowsTheJurisdictionPicked) {
    FuelPage& page = show<FuelPage>();
    page.FuelAddBtn->click();
    QTest::keyClicks(page.StateLookup, QStringLiteral("IL"));
    key(page.FuelQuantityEdit, "100");
    EXPECT_EQ(value(page.lines().table(), "TaxPaid"), fx("25"));
    QTest::keyClick(page.StateLookup, Qt::Key_Down);  // IL -> IN
    EXPECT_EQ(page.lines().table().field(QStringLiteral("StateID")).asString(), QStringLiteral("IN"));
    EXPECT_EQ(value(page.lines().table(), "TaxPaid"), Fixed());
}

// The entry controls in Tab order, read from the focus chain.
QStringList tabOrder(QWidget* first, int count) {
    QStringList names;
    for (QWidget* w = first; names.size() < count; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())  // Tab passes a proxied control by, as Qt does
            names << w->objectName();
    return names;
}

// Tax Paid, which Tab passes by, is drawn as no box to type in: on the
// window's colour, where the boxes Tab reaches are drawn white.
TEST_F(TripLinesTest, TaxPaidIsDrawnAsTheReadOnlyBoxItIs) {
    FuelPage& fuel = show<FuelPage>();
    fuel.FuelAddBtn->click();
    const auto background = [](QWidget* box) {
        const QImage image = box->grab().toImage();
        return image.pixelColor(image.width() - 5, image.height() / 2);
    };
    EXPECT_EQ(background(fuel.TaxPaidEdit), fuel.palette().color(QPalette::Window));
    EXPECT_NE(background(fuel.TaxPaidEdit), background(fuel.InvoiceNumberEdit));
    EXPECT_NE(background(fuel.TaxPaidEdit), background(fuel.cityEdit));
}

// The line being entered shows its description whole in the grid below, as
// soon as the clerk goes on to the next box, not only once it is saved.
TEST_F(TripLinesTest, TheExpenseGridShowsTheLineBeingEnteredWhole) {
    RoadExpensePage& page = show<RoadExpensePage>();
    page.ExpAddBtn->click();
    QTest::keyClicks(page.ORECodeLookup, QStringLiteral("T"));
    page.DescriptionEdit->setFocus();
    QTest::keyClicks(page.DescriptionEdit, QStringLiteral("UNLOAD AT SIOUX FALLS DISTRIBUTION CENTER"));
    QTest::keyClick(page.DescriptionEdit, Qt::Key_Tab);
    ASSERT_EQ(page.lines().table().field(QStringLiteral("ItemDesc")).asString(),
              QStringLiteral("UNLOAD AT SIOUX FALLS DISTRIBUTION CENTER"));
    EXPECT_EQ(ledgrix::test::cutValueProblems(page).join(QLatin1Char('\n')).toStdString(), "");
    page.lines().table().cancel();
}

TEST_F(TripLinesTest, TabFollowsTheFormAndThePagesFitTheScreen) {
    FuelPage& fuel = show<FuelPage>();
    EXPECT_EQ(tabOrder(fuel.StateLookup, 11),
              QStringList({"StateLookup", "LogDateEdit", "FuelQuantityEdit", "PricePerUnitEdit", "FuelAmountEdit",
                           "InvoiceNumberEdit", "truckStopEdit", "cityEdit", "FuelCommentEdit", "ItemCodeLookup",
                           "FuelDriverLookup"}));
    EXPECT_LE(fuel.minimumSizeHint().width(), 1260);
    EXPECT_LE(fuel.minimumSizeHint().height(), 700);
    RevenuePage& revenue = show<RevenuePage>();
    EXPECT_EQ(tabOrder(revenue.revItemCodeLookup, 9),
              QStringList({"revItemCodeLookup", "revenueDescEdit", "RevenueDateEdit", "RevenueQuantityEdit",
                           "RevenueRateEdit", "RevenueAmountEdit", "RevenueHoursEdit", "RevenueInvoiceEdit",
                           "revenueCommentEdit"}));
    EXPECT_LE(revenue.minimumSizeHint().height(), 700);
}

}  // namespace
}  // namespace ledgrix::entry::test
