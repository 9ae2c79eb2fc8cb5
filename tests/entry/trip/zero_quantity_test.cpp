// A zero quantity beside an amount: the price or rate cannot be worked out
// from it. The clerk is told at once, and the revenue or expense line is not
// stored so; it stays in edit for the quantity.

#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip_lines_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using ui::MessageKind;

// Keys values into the fuel, revenue and expense pages as a clerk would and checks what happens
// when the value to divide by is 0. Each test enters the zero first and then the amount, since the
// Return that ends the amount is what sets off the calculation. The expected message is therefore
// scripted before that key, and the field that would have been worked out or the state of the
// table is checked after it.
void keyIn(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST_F(TripLinesTest, ZeroFuelQuantityWithAnAmountIsExplained) {
    FuelPage& page = show<FuelPage>();
    page.FuelAddBtn->click();
    QTest::keyClicks(page.StateLookup, QStringLiteral("IL"));
    keyIn(page.FuelQuantityEdit, "0");
    script.expect(MessageKind::Error, QStringLiteral("The Quantity is 0, so the Unit Price cannot be worked out from "
                                                     "the Amount. Enter the Quantity, or clear the Amount."));
    keyIn(page.FuelAmountEdit, "300");
    script.verify();
    // The price stays empty rather than showing a made-up figure.
    EXPECT_EQ(page.PricePerUnitEdit->text(), QString());
    EXPECT_EQ(module.TripFuelTable.state(), db::Dataset::State::Insert);
}

TEST_F(TripLinesTest, ZeroRevenueQuantityWithAnAmountStaysInEdit) {
    // With this preference on, the revenue line is keyed without pressing an Add button first.
    dialog.prefs.DataEntryAutoInsert = true;
    RevenuePage& page = show<RevenuePage>();
    QTest::keyClicks(page.revItemCodeLookup, QStringLiteral("L"));
    const QString message = QStringLiteral("The Quantity is 0, so the Rate cannot be worked out from the Amount. "
                                           "Enter the Quantity, or clear the Amount.");
    keyIn(page.RevenueQuantityEdit, "0");
    script.expect(MessageKind::Error, message);
    keyIn(page.RevenueAmountEdit, "1000");
    script.verify();
    // Saving meets the same refusal again, so the message is expected a second time.
    script.expect(MessageKind::Error, message);
    page.revSaveBtn->click();
    script.verify();
    EXPECT_EQ(module.TripRevenueTable.state(), db::Dataset::State::Insert);
    EXPECT_EQ(count("select count(*) from zynTripRevenue"), 0);
    keyIn(page.RevenueQuantityEdit, "500");
    page.revSaveBtn->click();
    // Once the quantity is 500, the rate follows as 1000 / 500 = 2 and the line is stored.
    EXPECT_EQ(count("select count(*) from zynTripRevenue where Quantity = 500 and Rate = 2 and RevenueAmount = 1000"),
              1);
}

TEST_F(TripLinesTest, ZeroExpenseRateWithAnAmountStaysInEdit) {
    RoadExpensePage& page = show<RoadExpensePage>();
    page.ExpAddBtn->click();
    // Here the rate is the divisor, so the quantity is what cannot be found.
    keyIn(page.expenseRateEdit, "0");
    script.expect(MessageKind::Error, QStringLiteral("The Rate is 0, so the Quantity cannot be worked out from the "
                                                     "Amount. Enter the Rate, or clear the Amount."));
    keyIn(page.ItemAmountEdit, "25");
    script.verify();
    EXPECT_EQ(page.expenseQuantityEdit->text(), QString());
}

}  // namespace
}  // namespace ledgrix::entry::test
