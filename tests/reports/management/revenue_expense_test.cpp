// The revenue and expense detail reports: their checks, ranges, the lines by
// tractor, driver or code with group and report totals through the page
// model, and the options dialogs' rules.
#include "report_fixture.h"

#include "platform/ui/check_tree.h"
#include "reports/management/expense_report_setup.h"
#include "reports/management/money_detail_query.h"
#include "reports/management/money_detail_report.h"
#include "reports/management/radio_group.h"
#include "reports/management/revenue_report_setup.h"
#include "support/trip_data_builder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>

namespace ledgrix::test {
namespace {

namespace mgmt = reports::management;
namespace tables = data::tables;
using mgmt::MoneyDetailOptions;
using mgmt::MoneyKind;

// Two trips with revenue and expense lines, kept small enough to add up by hand. Most tests take
// january(), change some options and pass them to run(), which returns the finished document; the
// dialog tests go through the setup dialogs instead.
class RevenueExpense : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        openTables({&module.TripTable, &module.TripRevenueTable, &module.TripExpenseTable, &module.TruckTable,
                    &module.ItemCodeTable, &module.DriverTable});
        TripDataBuilder rows;
        rows.add(tables::Truck, {{"TruckKey", 7}, {"TruckID", "TRK7"}})
            .add(tables::Truck, {{"TruckKey", 9}, {"TruckID", "TRK9"}});
        rows.add(tables::Driver, {{"DriverKey", 1}, {"LastName", "Smith"}, {"FirstName", "John"}})
            .add(tables::Driver, {{"DriverKey", 2}, {"LastName", "Jones"}, {"FirstName", "Ann"}})
            .add(tables::Driver, {{"DriverKey", 3}, {"LastName", "Adams"}, {"FirstName", "Bob"}});
        // The category decides where a code is offered: the revenue dialog lists the two "R" codes
        // and the expense dialog the two "V" codes. The description repeats the code.
        for (const auto& [code, category] : {std::pair{"RV", "R"}, std::pair{"DT", "R"}, std::pair{"TL", "V"},
                                             std::pair{"LU", "V"}})
            rows.add(tables::ItemCode, {{"ItemCode", code}, {"ItemCodeDesc", code}, {"ItemCodeCategory", category}});
        rows.add(tables::Trip, {{"TripKey", 1}, {"TripID", "T-100"}, {"StartDate", day(2026, 1, 5)},
                                {"EndDate", day(2026, 1, 6)}, {"TruckNo", 7}})
            .add(tables::Trip, {{"TripKey", 2}, {"TripID", "T-200"}, {"StartDate", day(2026, 1, 7)},
                                {"EndDate", day(2026, 1, 8)}, {"TruckNo", 9}});
        // Trip 1 has two drivers, while its revenue lines name one driver each. The driver
        // selection test depends on this difference.
        rows.add(tables::TripDriver, {{"TripDriverNo", 1}, {"TripKey", 1}, {"DriverKey", 1}})
            .add(tables::TripDriver, {{"TripDriverNo", 2}, {"TripKey", 1}, {"DriverKey", 2}})
            .add(tables::TripDriver, {{"TripDriverNo", 3}, {"TripKey", 2}, {"DriverKey", 3}});
        // The lines use quantities that end in a half, 2.5 and 3.5, to show how the totals round
        // them. Paid is quantity times rate, as in 2.5 x 30 = 75.
        revenue(1, 1, day(2026, 1, 5), "1500", "1", "1500", "RV", 1);
        revenue(2, 1, day(2026, 1, 6), "75", "2.5", "30", "DT", 2);
        revenue(3, 2, day(2026, 1, 7), "800", "1", "800", "RV", 3);
        revenue(4, 2, day(2026, 1, 8), "105", "3.5", "30", "DT", 3);
        revenue(5, 1, day(2026, 2, 2), "999", "1", "999", "RV", 1);  // after January
        // Both TL lines have quantity 0, which gives the expense test a group whose quantity adds
        // up to zero.
        expense(1, 1, day(2026, 1, 5), "25", "0", "TL", 1);
        expense(2, 2, day(2026, 1, 7), "50", "1", "LU", 3);
        expense(3, 2, day(2026, 1, 8), "-10", "0", "TL", 3);         // a refund
    }
    // Amounts are passed as text so that decimals such as 2.153 are stored as written. Nothing
    // here checks paid against quantity times rate. The driver is stored on the line and need not
    // be among the trip's drivers.
    void revenue(int key, int trip, ledgrix::Date date, const char* paid, const char* qty, const char* rate,
                 const char* code, int driver) {
        TripDataBuilder().add(tables::TripRevenue,
                              {{"RevenueKey", key}, {"TripKey", trip}, {"ItemDate", date}, {"RevenueAmount", amount(paid)},
                               {"Quantity", amount(qty)}, {"Rate", amount(rate)}, {"ItemCode", code},
                               {"ItemDesc", "Freight"}, {"InvoiceNumber", QStringLiteral("INV-%1").arg(key)},
                               {"DriverKey", driver}, {"Comment", "ok"}});
    }
    // The rate is fixed at 0, so a test that needs a rate on an expense line adds its row with the
    // builder directly.
    void expense(int key, int trip, ledgrix::Date date, const char* paid, const char* qty, const char* code, int driver) {
        TripDataBuilder().add(tables::TripExpense,
                              {{"ItemEntryKey", key}, {"TripKey", trip}, {"ItemDate", date}, {"ItemAmount", amount(paid)},
                               {"Quantity", amount(qty)}, {"Rate", 0}, {"ItemCode", code}, {"ItemDesc", "Road"},
                               {"DriverKey", driver}});
    }
    // The options not set here keep their defaults, which the first report test shows to be all
    // drivers and tractors, sorted by tractor, code and date.
    static MoneyDetailOptions january(MoneyKind kind) {
        MoneyDetailOptions o;
        o.kind = kind;
        o.start = day(2026, 1, 1);
        o.end = day(2026, 1, 31);
        return o;
    }
    // Sets up the query, prints while it is open and releases it again, so a test can call this
    // several times with changed options. The document is complete when generate() returns and can
    // be read after the query is closed.
    std::shared_ptr<const report::Document> run(const MoneyDetailOptions& o) {
        mgmt::setMoneyDetailQuery(module.adhoc, o);
        module.adhoc.prepare();
        module.adhoc.open();
        std::shared_ptr<const report::Document> doc;
        if (o.kind == MoneyKind::Revenue)
            doc = mgmt::TqrRevenueDetail(o).generate();
        else
            doc = mgmt::TqrExpenseDetail(o).generate();
        module.adhoc.close();
        module.adhoc.unprepare();
        return doc;
    }
};

TEST(MoneyDetailRanges, WeeksMonthsAndQuantities) {
    // A week is the start date and the six days after it, whatever weekday it starts on, so 26
    // February 2026 runs over the month's end to 4 March.
    EXPECT_EQ((reports::DateRange{ledgrix::Date::fromYmd(2026, 2, 26), ledgrix::Date::fromYmd(2026, 3, 4)}),
              mgmt::weekRange(ledgrix::Date::fromYmd(2026, 2, 26)));
    // February of a leap year shows that the last day is worked out for the given year.
    EXPECT_EQ((reports::DateRange{ledgrix::Date::fromYmd(2024, 2, 1), ledgrix::Date::fromYmd(2024, 2, 29)}),
              mgmt::monthRange(2024, 2));
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. Other fractions
    // go to the nearest whole number, so 2.4999 gives 2.
    const struct {
        const char* quantity;
        std::int64_t whole;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"2.4999", 2}, {"-1.5", -2}, {"0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.whole, mgmt::wholeQuantity(*ledgrix::Fixed::parse(c.quantity))) << c.quantity;
}

TEST(MoneyDetailChecks, ProblemsAreCollected) {
    MoneyDetailOptions o;
    o.start = ledgrix::Date::fromYmd(2026, 2, 1);
    o.end = ledgrix::Date::fromYmd(2026, 1, 31);
    o.oneCode = true;
    // The check does not stop at the first problem. The reversed dates and the missing code are
    // both reported, one to a line.
    EXPECT_EQ(reports::StartAfterEndProblem + QStringLiteral("\r\n") + mgmt::NoTripCodeChosenText,
              mgmt::checkMoneyDetail(o).text());
    o.end = o.start;  // equal dates pass
    o.code = QStringLiteral("DT");
    EXPECT_TRUE(mgmt::checkMoneyDetail(o).isEmpty());
    // The dates and the code are in order by now, so the empty selection is the only problem left.
    // The forDrivers flag makes the text speak of drivers.
    o.selectedOnly = true;  // with nothing checked
    o.forDrivers = true;
    EXPECT_EQ(QStringLiteral("No drivers are selected. Solution: Check at least one of the drivers or choose \"All "
                             "Drivers / Tractors\"."),
              mgmt::checkMoneyDetail(o).text());
}

TEST_F(RevenueExpense, RevenueByTractorWithGroupAndReportTotals) {
    // The February line for 999 must not appear, which is why four of the five revenue lines are
    // listed below.
    const auto doc = run(january(MoneyKind::Revenue));
    EXPECT_EQ((QStringList{"1|Revenue Detail Report"}), itemTexts(*doc, "title"));
    EXPECT_EQ((QStringList{"1|For 01/01/2026 to 01/31/2026"}), itemTexts(*doc, "option1"));
    EXPECT_EQ((QStringList{"1|For All Drivers / Tractors"}), itemTexts(*doc, "option2"));
    EXPECT_EQ((QStringList{"1|Sorted by Tractor/Code/Date"}), itemTexts(*doc, "option3"));
    // Within a tractor the code comes before the date: DT of 6 January prints ahead of RV of 5
    // January.
    EXPECT_EQ((QStringList{"1|DT", "1|RV", "1|DT", "1|RV"}), itemTexts(*doc, "ItemCode"));
    EXPECT_EQ((QStringList{"1|TRK7", "1|TRK7", "1|TRK9", "1|TRK9"}), itemTexts(*doc, "TruckID"));
    EXPECT_EQ((QStringList{"1|01/06/26", "1|01/05/26", "1|01/08/26", "1|01/07/26"}), itemTexts(*doc, "ItemDate"));
    EXPECT_EQ((QStringList{"1|2.50", "1|1.00", "1|3.50", "1|1.00"}), itemTexts(*doc, "Quantity"));
    EXPECT_EQ((QStringList{"1|75.00", "1|1,500.00", "1|105.00", "1|800.00"}), itemTexts(*doc, "Amount"));
    EXPECT_EQ((QStringList{"1|Jones, A", "1|Smith, J", "1|Adams, B", "1|Adams, B"}), itemTexts(*doc, "driverName"));
    EXPECT_EQ((QStringList{"1|INV-2", "1|INV-1", "1|INV-4", "1|INV-3"}), itemTexts(*doc, "InvoiceNumber"));
    // 2.5 counts 2 and 3.5 counts 4.
    EXPECT_EQ((QStringList{"1|3", "1|5"}), itemTexts(*doc, "groupQuantity"));
    // The group amounts are exact sums, 1,500 + 75 = 1,575 for TRK7 and 800 + 105 = 905 for TRK9.
    EXPECT_EQ((QStringList{"1|$1,575.00", "1|$905.00"}), itemTexts(*doc, "groupAmount"));
    // The report total adds the whole quantities of the lines, 2 + 1 + 4 + 1 = 8. Rounding happens
    // line by line and not on the sum: TRK7's 2.5 + 1 is 3.5, which would round to 4, yet its
    // group shows 3.
    EXPECT_EQ((QStringList{"1|8"}), itemTexts(*doc, "reportQuantity"));
    EXPECT_EQ((QStringList{"1|$2,480.00"}), itemTexts(*doc, "reportAmount"));
    EXPECT_EQ((QStringList{"1|qrRevenueDetail"}), itemTexts(*doc, "componentName"));
}

// Quantity and rate print with the decimals they are stored with, the amount
// in cents: 350 at 2.153 is 753.55, and the line says so.
TEST_F(RevenueExpense, QuantityAndRatePrintWithTheDecimalsTheyAreStoredWith) {
    revenue(6, 2, day(2026, 1, 9), "753.55", "350", "2.153", "DT", 3);
    // The row is added with the builder because the expense() helper stores no rate. Its amount is
    // 2.125 x 3.5 = 7.4375, four decimals that have to be cut to cents.
    TripDataBuilder().add(tables::TripExpense,
                          {{"ItemEntryKey", 4}, {"TripKey", 2}, {"ItemDate", day(2026, 1, 9)},
                           {"ItemAmount", amount("7.4375")}, {"Quantity", amount("2.125")}, {"Rate", amount("3.5")},
                           {"ItemCode", "LU"}, {"ItemDesc", "Road"}, {"DriverKey", 3}});
    for (MoneyKind kind : {MoneyKind::Revenue, MoneyKind::Expense}) {
        MoneyDetailOptions o = january(kind);
        // No other line is dated 9 January, so each report has a single detail line.
        o.start = o.end = day(2026, 1, 9);
        const auto doc = run(o);
        // value(0) gives an empty text if an item did not print, so the comparison fails instead
        // of reading past the end of a list.
        const QStringList line{itemTexts(*doc, "Quantity").value(0), itemTexts(*doc, "Rate").value(0),
                               itemTexts(*doc, "Amount").value(0)};
        // At least two decimals are printed and stored ones beyond that are kept: 350 becomes
        // 350.00 and 3.5 becomes 3.50, while 2.153 and 2.125 stay whole. Only the amount is
        // rounded, 7.4375 to 7.44.
        const QStringList printed = kind == MoneyKind::Revenue ? QStringList{"1|350.00", "1|2.153", "1|753.55"}
                                                               : QStringList{"1|2.125", "1|3.50", "1|7.44"};
        EXPECT_EQ(printed, line);
    }
}

TEST_F(RevenueExpense, DriverSelectionTakesInTheirTripsOtherDrivers) {
    MoneyDetailOptions o = january(MoneyKind::Revenue);
    o.forDrivers = true;
    o.selectedOnly = true;
    // Only driver 2, Jones, is checked. The selection works through the trip, so Smith's line on
    // trip 1 prints too, while Adams, who drove only trip 2, stays out.
    o.checkedKeys = {2};
    o.entryCount = 3;
    const auto doc = run(o);
    EXPECT_EQ((QStringList{"1|For Selected Drivers"}), itemTexts(*doc, "option2"));
    EXPECT_EQ((QStringList{"1|Sorted by Driver/Code/Date"}), itemTexts(*doc, "option3"));
    EXPECT_EQ((QStringList{"1|Jones, A", "1|Smith, J"}), itemTexts(*doc, "driverName"));
    EXPECT_EQ((QStringList{"1|2", "1|1"}), itemTexts(*doc, "groupQuantity"));

    // One code, every driver.
    o.selectedOnly = false;
    o.oneCode = true;
    o.code = QStringLiteral("DT");
    EXPECT_EQ((QStringList{"1|105.00", "1|75.00"}), itemTexts(*run(o), "Amount"));
}

TEST_F(RevenueExpense, DriversOfOneLastNameKeepTheirGroupsWhole) {
    TripDataBuilder().add(tables::Driver, {{"DriverKey", 4}, {"LastName", "Smith"}, {"FirstName", "Zed"}});
    // The second Smith has a DT line and an RV line, while the first has only RV. Sorting by last
    // name and then code would put John's RV between Zed's two lines and break Zed's group in two.
    revenue(6, 2, day(2026, 1, 9), "40", "1", "40", "DT", 4);
    revenue(7, 2, day(2026, 1, 10), "60", "1", "60", "RV", 4);
    MoneyDetailOptions o = january(MoneyKind::Revenue);
    o.forDrivers = true;
    const auto doc = run(o);
    EXPECT_EQ((QStringList{"1|Adams, B", "1|Adams, B", "1|Jones, A", "1|Smith, J", "1|Smith, Z", "1|Smith, Z"}),
              itemTexts(*doc, "driverName"));
    // One total per driver and not per last name: John Smith keeps 1,500.00 and Zed Smith gets 40
    // + 60 = 100.00.
    EXPECT_EQ((QStringList{"1|$905.00", "1|$75.00", "1|$1,500.00", "1|$100.00"}), itemTexts(*doc, "groupAmount"));
}

TEST_F(RevenueExpense, ExpenseByCodeAndEmptyQuantity) {
    MoneyDetailOptions o = january(MoneyKind::Expense);
    // The sort is an index into the list of sort orders; the group now follows the code and no
    // longer the tractor.
    o.sort = 2;  // Code/Tractor/Date
    const auto doc = run(o);
    EXPECT_EQ((QStringList{"1|Expense Detail Report"}), itemTexts(*doc, "title"));
    EXPECT_EQ((QStringList{"1|Sorted by Code/Tractor/Date"}), itemTexts(*doc, "option3"));
    EXPECT_EQ((QStringList{"1|LU", "1|TL", "1|TL"}), itemTexts(*doc, "ItemCode"));
    EXPECT_EQ((QStringList{"1|50.00", "1|25.00", "1|-10.00"}), itemTexts(*doc, "Amount"));
    // The toll group's quantities add up to zero: its quantity prints empty.
    EXPECT_EQ((QStringList{"1|1"}), itemTexts(*doc, "groupQuantity"));
    // The refund is subtracted from its group, 25 - 10 = 15. The LU group's 50 brings the report
    // total to 65.
    EXPECT_EQ((QStringList{"1|$50.00", "1|$15.00"}), itemTexts(*doc, "groupAmount"));
    EXPECT_EQ((QStringList{"1|$65.00"}), itemTexts(*doc, "reportAmount"));
    EXPECT_EQ((QStringList{"1|qrExpenseDetail"}), itemTexts(*doc, "componentName"));

    // Equal dates cover that one day; revenue codes are never expense lines.
    o.start = o.end = day(2026, 1, 8);
    EXPECT_EQ((QStringList{"1|-10.00"}), itemTexts(*run(o), "Amount"));
}

TEST_F(RevenueExpense, RevenueDialogRangesAndKinds) {
    mgmt::TRevenueReportSetup dialog;
    EXPECT_EQ(QStringLiteral("RevenueReportSetup"), dialog.objectName());
    EXPECT_TRUE(dialog.rbAllRevenue->isChecked());
    EXPECT_EQ(2, dialog.ItemCodeCombo->count());  // DT and RV, category "R"
    // The expected number of years, the year and the month are fixed values, so this part would
    // fail if the dialog's opening dates followed the real clock.
    EXPECT_EQ(11, dialog.yearCombo->count());
    EXPECT_EQ(QStringLiteral("2026"), dialog.yearCombo->currentText());
    EXPECT_EQ(QStringLiteral("Mar"), dialog.monthCombo->currentText());

    // click() sends the clicked signal as a user's press would, whereas setChecked() sends only
    // toggled. With the weekly interval chosen, setting the beginning date fills in the range of
    // seven days.
    dialog.rbWeeklyIntvl->click();
    dialog.beginningDate->setDate(QDate(2026, 2, 26));
    EXPECT_EQ(QDate(2026, 2, 26), dialog.reportStartDate->date());
    EXPECT_EQ(QDate(2026, 3, 4), dialog.reportEndDate->date());

    // The weekly button is still on at this point. Picking a year and month has to switch to the
    // monthly interval by itself and work out the range from them; month index 1 is February.
    dialog.yearCombo->setCurrentText(QStringLiteral("2024"));
    dialog.monthCombo->setCurrentIndex(1);
    EXPECT_TRUE(dialog.rbMonthlyIntvl->isChecked());
    EXPECT_EQ(QDate(2024, 2, 1), dialog.reportStartDate->date());
    EXPECT_EQ(QDate(2024, 2, 29), dialog.reportEndDate->date());

    // Leaving a range date chooses the range button, the dates as they stand.
    Q_EMIT dialog.reportEndDate->editingFinished();
    EXPECT_TRUE(dialog.rbRevenueBetween->isChecked());

    // The sort is moved off the first entry beforehand, so that the reset to entry 0 on changing
    // the page can be seen. The page change also moves the report group to drivers and gives the
    // sort list its driver wording.
    dialog.rgSortOption->setItemIndex(3);
    dialog.SetupSelection->setCurrentIndex(1);
    EXPECT_EQ(1, dialog.rgReportGroup->itemIndex());
    EXPECT_EQ(0, dialog.rgSortOption->itemIndex());
    EXPECT_EQ(QStringLiteral("Driver/Code/Date"), dialog.rgSortOption->itemText(0));

    script.expect(ui::MessageKind::Information,
                  "The first item in the selected sort list (i.e. Driver / Tractor / Trip Code) will be item which "
                  "forces the page break.\r\n"
                  "For example, if you select to sort by Driver / Date / Code, each new driver will force a page "
                  "break if the option is checked.");
    // The explanation opens from a label, which has no click() to call, so a left button release
    // is sent to it directly. The box was queued just before.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.Label3, &release);

    // A chosen code with no list entry selected is a problem.
    dialog.rbSelectedItem->setChecked(true);
    script.expect(ui::MessageKind::Error, "You must select a Trip Code from the list");
    dialog.printBtnClick();
    EXPECT_EQ(0, previewCount);
}

TEST_F(RevenueExpense, ExpenseDialogPrintsTheChosenRange) {
    mgmt::TexpenseReportSetup dialog;
    EXPECT_EQ(2, dialog.ItemCodeCombo->count());  // LU and TL, category "V"
    // The range button is chosen first, and the dates entered after it are those the report uses.
    dialog.rbExpenseBetween->click();
    dialog.reportStartDate->setDate(QDate(2026, 1, 1));
    dialog.reportEndDate->setDate(QDate(2026, 1, 31));
    // Entry 1 is TL, as the two amounts below show: the toll of 25.00 and the refund of -10.00.
    // The LU line for 50.00 falls in the same range and must be left out.
    dialog.ItemCodeCombo->setCurrentIndex(1);
    dialog.rbSelectedItem->setChecked(true);
    // Asserted because the lines below dereference previewed, which needs a finished preview.
    ASSERT_TRUE(printedToPreview(dialog));
    EXPECT_EQ((QStringList{"1|25.00", "1|-10.00"}), itemTexts(*previewed, "Amount"));
    EXPECT_EQ((QStringList{"1|qrExpenseDetail"}), itemTexts(*previewed, "componentName"));
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(RevenueExpenseBoxTexts, EachBoxSaysItsWords) {
    // The checks test compares its result with this same constant and would pass with any wording,
    // so the text is held against a literal here.
    EXPECT_EQ(QString(mgmt::NoTripCodeChosenText),
              QStringLiteral("You must select a Trip Code from the list"));
    // The literal is split at other places than in the dialog test, but the pieces join to the
    // same text, including the line break after "page break."
    EXPECT_EQ(QString(mgmt::PageBreakInfoText),
              QStringLiteral("The first item in the selected sort list (i.e. Driver / Tractor / Trip Code) will "
                             "be item which forces the "
                             "page break.\r\nFor example, if you select to sort by Driver / Date / Code, each "
                             "new driver will force a page "
                             "break if the option is checked."));
}

}  // namespace ledgrix::test
