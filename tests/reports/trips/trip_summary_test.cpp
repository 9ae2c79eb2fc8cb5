// The trip summary: its work rows (range, split mark, tractor fuel only),
// its page model with tractor subtotals and totals, and its options.
#include "report_fixture.h"

#include "platform/ui/check_tree.h"
#include "reports/report_problems.h"
#include "reports/trips/qr_trip_summary_form.h"
#include "reports/trips/trip_summary_setup_form.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace ledgrix::test {
namespace {

using reports::trips::TTripSummarySetupForm;

// Builds a small set of trips, miles and fuel in test tables, prints the trip summary from its
// setup dialog to the preview, and compares the printed items with figures worked out by hand.
// SetUp stores five trips that the tests share, and openDialog opens the dialog on April 1 to June
// 30, 2026. A test then changes the sort order, ranges or extra rows before it prints. Expected
// items are written as page, bar, text, with a lone space for a blank figure. Changing a number in
// SetUp therefore shifts the expected values in several tests.
class TripSummary : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // The tables are opened before the first row is added; revenue and expense tables are
        // opened only by the test that needs them.
        openTables({&module.TruckTable, &module.TripTable, &module.TripTrailerTable, &module.TripDriverTable});
        addTruck(1, "A-1");
        addTruck(2, "B-2");
        // Trip 1 starts in March: its March line does not count, its start prints as the range start.
        addTrip(1, "S-01", 1, day(2026, 3, 25), day(2026, 4, 5));
        // Dated before April 1, so S-01 shows 200 TML with the date range on and 300 (100 + 200)
        // with it off.
        addMiles(1, 1, "OR", day(2026, 3, 28), 100, 0, 0, 0);
        // The four figures feed separate columns: 200 is TML, 200 + 20 gives the taxable total
        // 220, 10 + 5 gives the non-taxable total 15, and together they make 235 miles.
        addMiles(2, 1, "OR", day(2026, 4, 2), 200, 20, 10, 5);
        addFuel(1, 1, "OR", day(2026, 4, 3), "TF", "50", "175");
        // This RF purchase falls on the same day as the TF one but must stay out of the figures:
        // S-01 prints 50 gallons and 175.00, not 60 and 205.00.
        addFuel(2, 1, "OR", day(2026, 4, 3), "RF", "10", "30");
        addTrip(2, "S-02", 2, day(2026, 4, 10), day(2026, 4, 12));
        addMiles(3, 2, "OR", day(2026, 4, 10), 300, 0, 0, 0);
        addFuel(3, 2, "OR", day(2026, 4, 11), "TF", "60", "200");
        addTrip(3, "S-03", 1, day(2026, 5, 1), day(2026, 5, 3));
        addMiles(4, 3, "OR", day(2026, 5, 1), 400, 100, 0, 0);
        // Trip 4's tractor is not in the tractor table.
        addTrip(4, "S-04", 99, day(2026, 6, 1), day(2026, 6, 2));
        // Only the third figure is set, so this trip prints blank TML and taxable miles beside 50
        // non-taxable miles.
        addMiles(5, 4, "OR", day(2026, 6, 1), 0, 0, 50, 0);
        // Trip 5 spans the whole range with neither date inside it.
        addTrip(5, "S-05", 2, day(2026, 3, 1), day(2026, 7, 15));
        // The miles are dated inside the range, yet the trip is left out of the dated reports,
        // which shows that trips are chosen by their own start and end dates and not by their mile
        // lines.
        addMiles(6, 5, "OR", day(2026, 5, 5), 1000, 0, 0, 0);
    }
    // Hides the base class's addTrip, so the qualified call is required to reach it. Odometers are
    // derived from the key, which makes them easy to recognise in the output: trip 3 starts at
    // 3000 and ends at 3500.
    void addTrip(int key, const char* id, int truck, ledgrix::Date start, ledgrix::Date end) {
        ReportTest::addTrip(key, id, truck, start, end, key * 1000, key * 1000 + 500);
    }
    // Tests that add trips do so before calling this, because the dialog's trip identifier boxes
    // are already filled from the stored trips when it returns.
    std::unique_ptr<TTripSummarySetupForm> openDialog() {
        auto dialog = std::make_unique<TTripSummarySetupForm>();
        createWithRange(*dialog, QDate(2026, 4, 1), QDate(2026, 6, 30));
        return dialog;
    }
};

// Sorting by trip ID alternates the tractors, so A-1 gets two separate subtotals, one for each
// unbroken run of its trips. The average price is total cost over total gallons, 375 / 110 = 3.41,
// not an average of the trip prices.
TEST_F(TripSummary, TripOrderSubtotalsEachChangeOfTractor) {
    auto dialog = openDialog();
    // These two identifiers are in reverse alphabetical order, which does no harm here because the
    // trip range box stays unticked.
    EXPECT_EQ(QStringLiteral("S-05"), dialog->tripIdStartEdit->text());  // earliest start date
    EXPECT_EQ(QStringLiteral("S-04"), dialog->tripIDEndEdit->text());    // latest start date
    dialog->sortItems[2]->setChecked(true);
    ASSERT_TRUE(printedToPreview(*dialog));
    expectItems({
        {"TripId", {"1|S-01", "1|S-02", "1|S-03", "1|S-04"}},
        {"TruckId", {"1|A-1", "1|B-2", "1|A-1", "1|** Error **"}},
        {"startDate", {"1|04/01/26*", "1|04/10/26", "1|05/01/26", "1|06/01/26"}},
        {"endDate", {"1|04/05/26", "1|04/12/26", "1|05/03/26", "1|06/02/26"}},
        {"TML", {"1|200", "1|300", "1|400", "1| "}},
        {"taxTotal", {"1|220", "1|300", "1|500", "1| "}},
        {"nonTaxTotal", {"1|15", "1| ", "1| ", "1|50"}},
        {"milesTotal", {"1|235", "1|300", "1|500", "1|50"}},
        {"FuelGallons", {"1|50", "1|60", "1| ", "1| "}},
        {"FuelCost", {"1|175.00", "1|200.00", "1| ", "1| "}},
        {"pricePerGallon", {"1|3.50", "1|3.33", "1| ", "1| "}},
        {"subtotalCaption",
         {"1|Subtotal for A-1", "1|Subtotal for B-2", "1|Subtotal for A-1", "1|Subtotal for ** Error **"}},
        {"subMiles", {"1|235", "1|300", "1|500", "1|50"}},
        {"subPrice", {"1|3.50", "1|3.33", "1| ", "1| "}},
        {"totTML", {"1|900"}},
        {"totTaxTotal", {"1|1020"}},
        {"totMiles", {"1|1085"}},
        {"totGallons", {"1|110"}},
        {"totCost", {"1|375.00"}},
        {"averagePrice", {"1|3.41"}},
        {"option1", {"1|Sorted by Trip ID"}},
        {"option2", {"1|Trips with dates between 04/01/2026 and 06/30/2026"}},
        {"componentName", {"1|qrTripSummaryForm"}},
    });
    // A finished run must leave the work table and the query closed and the buttons back in their
    // idle state.
    EXPECT_FALSE(module.repTempTable.active());
    EXPECT_FALSE(module.adhoc.active());
    EXPECT_TRUE(dialog->printBtn->isEnabled());
    EXPECT_FALSE(dialog->abortBtn->isEnabled());
    // The bar ends at 4, matching the four trips printed.
    EXPECT_EQ(4, dialog->prog->value());
}

// No sort button is touched, so this covers the default order. S-01 and S-03 now stand together
// and share one subtotal: 200 + 400 = 600 TML and 235 + 500 = 735 miles.
TEST_F(TripSummary, TractorOrderWithOdometersAndTripRange) {
    auto dialog = openDialog();
    dialog->cbIncludeOdometer->setChecked(true);
    dialog->cbTripRange->setChecked(true);
    dialog->tripIdStartEdit->setText(QStringLiteral("S-01"));
    // The upper bound is inclusive, since S-03 is printed; S-04 drops out although its dates lie
    // within the range.
    dialog->tripIDEndEdit->setText(QStringLiteral("S-03"));
    ASSERT_TRUE(printedToPreview(*dialog));
    expectItems({
        {"TripId", {"1|S-01", "1|S-03", "1|S-02"}},
        {"subtotalCaption", {"1|Subtotal for A-1", "1|Subtotal for B-2"}},
        {"subTML", {"1|600", "1|300"}},
        {"subMiles", {"1|735", "1|300"}},
        {"subCost", {"1|175.00", "1|200.00"}},
        {"subPrice", {"1|3.50", "1|3.33"}},
        {"startOdometer", {"1|1000", "1|3000", "1|2000"}},
        {"endOdometer", {"1|1500", "1|3500", "1|2500"}},
        {"option1", {"1|Sorted by Tractor # / Date"}},
        {"option2", {"1|Trips with dates between 04/01/2026 and 06/30/2026"}},
        {"option3", {"1| and trip identifiers between S-01 and S-03"}},
    });
}

TEST_F(TripSummary, WithoutDateRangeTheSpanOfTheTripsAndNoSplit) {
    auto dialog = openDialog();
    dialog->cbDateRange->setChecked(false);
    dialog->sortItems[2]->setChecked(true);
    ASSERT_TRUE(printedToPreview(*dialog));
    // After printing, the date boxes hold the earliest start and latest end among the trips, both
    // taken from S-05. With nothing outside that span, S-01 prints its real start date without an
    // asterisk.
    EXPECT_EQ(QDate(2026, 3, 1), dialog->reportStartDate->date());
    EXPECT_EQ(QDate(2026, 7, 15), dialog->reportEndDate->date());
    expectItems({
        {"TripId", {"1|S-01", "1|S-02", "1|S-03", "1|S-04", "1|S-05"}},
        {"startDate", {"1|03/25/26", "1|04/10/26", "1|05/01/26", "1|06/01/26", "1|03/01/26"}},
        {"TML", {"1|300", "1|300", "1|400", "1| ", "1|1000"}},
        {"option1", {"1|Sorted by Trip ID"}},
    });
    EXPECT_EQ(QStringList(), texts("option2"));
}

// A split needs both a trip that extends past the range and an item dated outside it. The added
// mile lines all lie inside the range, so only the revenue or expense rows can cause the mark.
TEST_F(TripSummary, RevenueOrExpenseOutsideTheRangeSplitsOnlyATripReachingOutside) {
    openTables({&module.TripRevenueTable, &module.TripExpenseTable});
    // Only the date matters to this test; the amount and code are fixed because no money is
    // checked.
    const auto revenue = [this](int key, int trip, ledgrix::Date date) {
        tripData.add(tables::TripRevenue, {{"RevenueKey", key},
                                           {"TripKey", trip},
                                           {"ItemDate", date},
                                           {"RevenueAmount", amount("100")},
                                           {"ItemCode", "LH"}});
    };
    const auto expense = [this](int key, int trip, ledgrix::Date date) {
        tripData.add(tables::TripExpense, {{"ItemEntryKey", key},
                                           {"TripKey", trip},
                                           {"ItemCode", "TL"},
                                           {"ItemAmount", amount("12")},
                                           {"ItemDate", date}});
    };
    revenue(1, 2, day(2026, 3, 1));  // trip 2 lies inside the range: no split
    addTrip(6, "S-06", 2, day(2026, 6, 28), day(2026, 7, 2));
    addMiles(7, 6, "OR", day(2026, 6, 29), 10, 0, 0, 0);
    // S-06 is split by revenue alone: July 1 is past the range, so its end prints as 06/30/26*
    // instead of July 2.
    revenue(2, 6, day(2026, 7, 1));
    addTrip(7, "S-07", 2, day(2026, 6, 27), day(2026, 7, 3));
    addMiles(8, 7, "OR", day(2026, 6, 28), 10, 0, 0, 0);
    // The same case for an expense alone, so each table is shown to trigger the split by itself.
    expense(1, 7, day(2026, 7, 2));
    addTrip(8, "S-08", 1, day(2026, 6, 26), day(2026, 7, 4));
    addMiles(9, 8, "OR", day(2026, 6, 27), 10, 0, 0, 0);
    revenue(3, 8, day(2026, 6, 27));
    // June 30 is the last day of the range and counts as inside. S-08 therefore keeps its real end
    // date, July 4, even though the trip runs past the range.
    expense(2, 8, day(2026, 6, 30));
    auto dialog = openDialog();
    dialog->sortItems[2]->setChecked(true);
    ASSERT_TRUE(printedToPreview(*dialog));
    expectItems({
        {"TripId", {"1|S-01", "1|S-02", "1|S-03", "1|S-04", "1|S-06", "1|S-07", "1|S-08"}},
        {"endDate",
         {"1|04/05/26", "1|04/12/26", "1|05/03/26", "1|06/02/26", "1|06/30/26*", "1|06/30/26*", "1|07/04/26"}},
    });
}

// S-03 and S-04 have no fuel, so there is no gallon total to divide by and the average price item
// is not printed at all.
TEST_F(TripSummary, NoGallonsLeavesThePricesEmpty) {
    auto dialog = openDialog();
    dialog->cbTripRange->setChecked(true);
    dialog->tripIdStartEdit->setText(QStringLiteral("S-03"));
    dialog->tripIDEndEdit->setText(QStringLiteral("S-04"));
    dialog->cbDateRange->setChecked(false);
    ASSERT_TRUE(printedToPreview(*dialog));
    // With the date range off, the trip range moves up to the second option line and gets its own
    // full sentence; with both on it is the third line and continues the date text.
    EXPECT_EQ((QStringList{"1|Trips with Trip identifiers between S-03 and S-04"}), texts("option2"));
    EXPECT_EQ(QStringList(), texts("averagePrice"));
    // The helper blanks both a tiny value and text that is not a number, but returns other numbers
    // unchanged, thousands comma included.
    EXPECT_EQ(QString(), reports::trips::BlankIfNearZero(QStringLiteral("0.0004")));
    EXPECT_EQ(QString(), reports::trips::BlankIfNearZero(QStringLiteral("abc")));
    EXPECT_EQ(QStringLiteral("1,234.5"), reports::trips::BlankIfNearZero(QStringLiteral("1,234.5")));
}

TEST_F(TripSummary, TooManyTripsOnlyOnTheTripsPage) {
    // Keys 10 to 106 add 97 trips to the five from SetUp, giving the 102 named in the message, two
    // over the limit of 100.
    for (int key = 10; key < 107; ++key)
        addTrip(key, "X", 1, day(2026, 4, 1), day(2026, 4, 1));
    auto dialog = openDialog();
    // The range still ends on June 30, so this start date adds a second problem; both must be
    // reported together, the trip count first.
    dialog->reportStartDate->setDate(QDate(2026, 7, 1));
    const reports::ReportProblems problems = problemsPrintingSelected(*dialog);
    EXPECT_EQ(QStringLiteral("Too many trips are selected (You presently have 102 selected). Solution: Select a "
                             "maximumn of 100 trips.\r\n"
                             "The report start date must be earlier than the report end date. Solution: Change the "
                             "dates so that the start date is earlier than the end date."),
              problems.text());
    // On the tractor page the trip limit no longer applies, while the reversed dates are still
    // set, leaving one problem.
    dialog->showPage(true);
    const reports::ReportProblems tractorPage = problemsPrintingSelected(*dialog);
    EXPECT_EQ(1, tractorPage.count());
    // None ticks the selection-only box; All clears it.
    dialog->SelectNoneBtn->click();
    EXPECT_TRUE(dialog->cbPrintSelect->isChecked());
    EXPECT_EQ(0, dialog->TruckSelect->checkedCount());
    dialog->SelectAllBtn->click();
    EXPECT_FALSE(dialog->cbPrintSelect->isChecked());
}

}  // namespace
}  // namespace ledgrix::test
