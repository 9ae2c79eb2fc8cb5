// The performance trends report: its intervals, the work table of a run and
// the printed lines of tractors and drivers through the page model.
#include "report_fixture.h"

#include "platform/ui/check_tree.h"
#include "reports/management/iur_form.h"
#include "reports/management/qr_interval_utilization.h"
#include "reports/report_options_frame.h"
#include "reports/report_run.h"
#include "support/trip_data_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace ledgrix::test {
namespace {

using reports::management::IntervalKind;
using reports::management::TiurForm;
namespace mgmt = reports::management;
namespace tables = data::tables;

// Interval i starts 7 * i days after the beginning date and ends 6 days later, so the weeks follow
// the chosen weekday and not the calendar week.
TEST(PerformanceTrendIntervals, WeeksFromAWednesdayEndOnTuesdays) {
    const ledgrix::Date wednesday = ledgrix::Date::fromYmd(2026, 1, 7);
    const mgmt::IntervalTable t = mgmt::weeklyIntervals(wednesday);
    EXPECT_EQ(12, t.IntervalCount);
    EXPECT_EQ(ledgrix::Date::fromYmd(2026, 1, 14), t.IntervalStart[1]);
    EXPECT_EQ(ledgrix::Date::fromYmd(2026, 1, 13), t.IntervalEnd[0]);
    // The twelfth week ends 11 * 7 + 6 = 83 days after the start.
    EXPECT_EQ(wednesday.addDays(83), t.IntervalEnd[11]);
    EXPECT_EQ(t.IntervalEnd[0].dayOfWeek(), t.IntervalEnd[11].dayOfWeek());
}

// The arrays count from zero, so index 1 is February. Its end has to come from the calendar: 29
// days in 2024.
TEST(PerformanceTrendIntervals, MonthsOfALeapYear) {
    const mgmt::IntervalTable t = mgmt::monthlyIntervals(2024);
    EXPECT_EQ(ledgrix::Date::fromYmd(2024, 2, 1), t.IntervalStart[1]);
    EXPECT_EQ(ledgrix::Date::fromYmd(2024, 2, 29), t.IntervalEnd[1]);
    EXPECT_EQ(ledgrix::Date::fromYmd(2024, 12, 31), t.IntervalEnd[11]);
}

TEST(PerformanceTrendIntervals, FutureIntervalsAskForConfirmation) {
    const ledgrix::Date today = ledgrix::Date::fromYmd(2026, 3, 14);
    // What decides is the start of the last interval, 77 days after the beginning. Beginning 77
    // days ago it starts today and passes, although it ends six days ahead; beginning 76 days ago
    // it starts tomorrow and counts as future. For months the last start is 1 December of the
    // year.
    const struct {
        mgmt::IntervalTable table;
        bool future;
    } cases[] = {
        {mgmt::weeklyIntervals(today), true},               // today is accepted but runs ahead
        {mgmt::weeklyIntervals(today.addDays(-77)), false},  // the last week starts today
        {mgmt::weeklyIntervals(today.addDays(-76)), true},
        {mgmt::monthlyIntervals(2026), true},
        {mgmt::monthlyIntervals(2025), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.future, mgmt::reachesIntoFuture(c.table, today));
}

TEST(PerformanceTrendNames, DriverNamesAndYears) {
    // The middle name is cut to its initial.
    EXPECT_EQ(QStringLiteral("Smith, John Q"), mgmt::trendDriverName("Smith", "John", "Quincy"));
    // Without a middle name the space after the first name stays, so code that compares printed
    // names has to allow for it.
    EXPECT_EQ(QStringLiteral("Smith, John "), mgmt::trendDriverName("Smith", "John", ""));
    // A missing first name drops the middle initial as well, and the comma with it.
    EXPECT_EQ(QStringLiteral("Smith"), mgmt::trendDriverName("Smith", "", "Q"));
    // A last name of blanks counts as empty, which leaves the first name alone without a comma.
    EXPECT_EQ(QStringLiteral("Ann"), mgmt::trendDriverName("  ", "Ann", ""));
    // The tree node carries the driver key in brackets, and trendDriverKey() reads it back from
    // the text. The two have to keep the same format, or a checked node no longer leads to its
    // driver.
    EXPECT_EQ(QStringLiteral("Smith, John[12]"), mgmt::trendDriverNodeText("Smith", "John", 12));
    EXPECT_EQ(12, mgmt::trendDriverKey(QStringLiteral("Smith, John[12]")));
    // The accepted years run from 1980 to five years past the given one, both ends included: for
    // 2026 that is 1980 to 2031.
    EXPECT_TRUE(mgmt::acceptableYear("1980", 2026));
    EXPECT_TRUE(mgmt::acceptableYear("2031", 2026));
    EXPECT_FALSE(mgmt::acceptableYear("1979", 2026));
    EXPECT_FALSE(mgmt::acceptableYear("2032", 2026));
    EXPECT_FALSE(mgmt::acceptableYear("20x6", 2026));
}

// Seeds mileage and fuel around the edges of the twelve weeks that weeklyDialog() selects. The
// tests check the same rows by tractor, by driver and by month.
class PerformanceTrends : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        openTables({&module.TruckTable, &module.DriverTable});
        TripDataBuilder rows;
        // TRK5 gets no trip, so it shows how a tractor without any lines is printed.
        for (const auto& [key, id] : {std::pair{5, "TRK5"}, std::pair{7, "TRK7"}, std::pair{9, "TRK9"}})
            rows.add(tables::Truck, {{"TruckKey", key}, {"TruckID", id}});
        rows.add(tables::Driver, {{"DriverKey", 1}, {"LastName", "Smith"}, {"FirstName", "John"}, {"MiddleName", "Quincy"}})
            .add(tables::Driver, {{"DriverKey", 2}, {"LastName", ""}, {"FirstName", "Ann"}})
            .add(tables::Driver, {{"DriverKey", 3}, {"LastName", "Brown"}, {"FirstName", ""}});
        // Twelve weeks from Monday 1 December 2025: week 1 ends 7 December,
        // week 12 runs 16 to 22 February 2026.
        rows.add(tables::Trip, {{"TripKey", 1}, {"TripID", "T1"}, {"StartDate", day(2025, 12, 1)},
                                {"EndDate", day(2025, 12, 20)}, {"TruckNo", 7}})
            .add(tables::Trip, {{"TripKey", 2}, {"TripID", "T2"}, {"StartDate", day(2026, 2, 20)},
                                {"EndDate", day(2026, 2, 22)}, {"TruckNo", 9}});
        // Trip 2 has two drivers, and each is credited with all of its miles and fuel.
        rows.add(tables::TripDriver, {{"TripDriverNo", 1}, {"TripKey", 1}, {"DriverKey", 1}})
            .add(tables::TripDriver, {{"TripDriverNo", 2}, {"TripKey", 2}, {"DriverKey", 2}})
            .add(tables::TripDriver, {{"TripDriverNo", 3}, {"TripKey", 2}, {"DriverKey", 3}});
        // The amounts give round results: week 1 has 300 + 200 = 500 miles on 100 gallons, week 2
        // has 300 + 100 = 400 miles on 50, and week 12 has 600 miles on 120.
        mile(1, 1, day(2025, 12, 1), "300", "0", "0");
        mile(2, 1, day(2025, 12, 7), "200", "0", "0");     // last day of week 1
        mile(3, 1, day(2025, 12, 9), "0", "300", "100");   // week 2: all four kinds count
        mile(4, 1, day(2025, 12, 15), "250", "0", "0");    // week 3, no fuel
        mile(5, 2, day(2026, 2, 20), "600", "0", "0");     // week 12
        mile(6, 2, day(2026, 2, 23), "999", "0", "0");     // after the twelfth week
        fuel(1, 1, day(2025, 12, 2), "TF", "100");
        fuel(2, 1, day(2025, 12, 3), "RF", "50");           // reefer fuel is not tractor fuel
        fuel(3, 1, day(2025, 12, 10), "TF", "50");
        fuel(4, 2, day(2026, 2, 21), "TF", "120");
    }
    // Takes the loaded and empty taxable miles and the loaded non-taxable miles; the empty
    // non-taxable miles are stored as zero.
    void mile(int key, int trip, ledgrix::Date date, const char* tml, const char* tme, const char* ntml) {
        TripDataBuilder().add(tables::TripMileage,
                              {{"MileKey", key}, {"TripKey", trip}, {"ItemDate", date}, {"StateID", "OR"},
                               {"TaxableMilesLoaded", amount(tml)}, {"TaxableMilesEmpty", amount(tme)},
                               {"NonTaxableMilesLoaded", amount(ntml)}, {"NonTaxableMilesEmpty", 0}});
    }
    // Only the gallons, date and code vary. The amount paid is zero because these tests look at
    // miles and fuel quantity, not at cost.
    void fuel(int key, int trip, ledgrix::Date date, const char* code, const char* gallons) {
        TripDataBuilder().add(tables::TripFuel, {{"FuelEntryKey", key}, {"TripKey", trip}, {"StateID", "OR"},
                                                 {"LogDate", date}, {"FuelQuantity", amount(gallons)},
                                                 {"AmountPaid", 0}, {"ItemCode", code}});
    }
    // Brown rides trip 2 a second time.
    void driverTwice() {
        // The new row has its own TripDriverNo but repeats the pair of trip 2 and driver 3, so a
        // plain join over the driver rows would meet each line of that trip twice for Brown.
        TripDataBuilder().add(tables::TripDriver, {{"TripDriverNo", 4}, {"TripKey", 2}, {"DriverKey", 3}});
    }
    // Sets only the beginning date and leaves the other choices as the dialog opens: weekly
    // intervals, tractors, everything checked. The caller owns the dialog and has to keep it alive
    // while its frame is in use.
    std::unique_ptr<TiurForm> weeklyDialog() {
        auto dialog = std::make_unique<TiurForm>();
        dialog->beginningDate->setDate(QDate(2025, 12, 1));
        return dialog;
    }
};

TEST_F(PerformanceTrends, TractorLinesAndIntervalTotals) {
    auto dialog = weeklyDialog();
    EXPECT_TRUE(dialog->rbWeeklyIntvl->isChecked());
    // Fatal, because the document in previewed is read right after it.
    ASSERT_TRUE(printedToPreview(*dialog));
    const report::Document& doc = *previewed;

    EXPECT_EQ((QStringList{"1|Interval - Weeks"}), itemTexts(doc, "option1"));
    EXPECT_EQ((QStringList{"1|Tractors"}), itemTexts(doc, "itemHeading"));
    EXPECT_EQ((QStringList{"1|12/01/25"}), itemTexts(doc, "start1"));
    // 1 December plus 77 days.
    EXPECT_EQ((QStringList{"1|02/16/26"}), itemTexts(doc, "start12"));
    // One line per tractor, in tractor id order; a tractor without lines prints blanks.
    EXPECT_EQ((QStringList{"1|TRK5", "1|TRK7", "1|TRK9"}), itemTexts(doc, "itemName"));
    EXPECT_EQ((QStringList{"1| ", "1|500", "1| "}), itemTexts(doc, "miles1"));
    // 500 miles on 100 gallons. Adding the 50 gallons of reefer fuel from the same week would give
    // 3.33 instead.
    EXPECT_EQ((QStringList{"1| ", "1|5.00", "1| "}), itemTexts(doc, "mpg1"));
    EXPECT_EQ((QStringList{"1| ", "1|400", "1| "}), itemTexts(doc, "miles2"));
    EXPECT_EQ((QStringList{"1| ", "1|8.00", "1| "}), itemTexts(doc, "mpg2"));
    EXPECT_EQ((QStringList{"1| ", "1|250", "1| "}), itemTexts(doc, "miles3"));
    EXPECT_EQ((QStringList{"1| ", "1| ", "1| "}), itemTexts(doc, "mpg3"));  // miles without fuel
    EXPECT_EQ((QStringList{"1| ", "1| ", "1|600"}), itemTexts(doc, "miles12"));
    EXPECT_EQ((QStringList{"1| ", "1| ", "1|5.00"}), itemTexts(doc, "mpg12"));
    // 500 + 400 + 250 miles. The 999 miles on 23 February are one day past the last week and do
    // not reach the total of TRK9.
    EXPECT_EQ((QStringList{"1| ", "1|1,150", "1|600"}), itemTexts(doc, "totalMiles"));
    // Total miles over total fuel: 1,150 / 150 = 7.67. Week 3 adds its 250 miles although it has
    // no fuel, so this is not the average of the weekly values 5.00 and 8.00.
    EXPECT_EQ((QStringList{"1| ", "1|7.67", "1|5.00"}), itemTexts(doc, "avgMpg"));

    // Interval totals: 1,750 miles on 270 gallons of tractor fuel.
    EXPECT_EQ((QStringList{"1|500"}), itemTexts(doc, "sumMiles1"));
    EXPECT_EQ((QStringList{"1|5.00"}), itemTexts(doc, "sumMpg1"));
    EXPECT_EQ((QStringList{"1|250"}), itemTexts(doc, "sumMiles3"));
    EXPECT_EQ((QStringList{"1| "}), itemTexts(doc, "sumMpg3"));
    // An interval in which no tractor has miles prints a blank and not a zero.
    EXPECT_EQ((QStringList{"1| "}), itemTexts(doc, "sumMiles4"));
    EXPECT_EQ((QStringList{"1|1,750"}), itemTexts(doc, "sumTotalMiles"));
    // 1,750 / 270 = 6.48, taken from the summed miles and gallons; the average of the two line
    // values would be about 6.33.
    EXPECT_EQ((QStringList{"1|6.48"}), itemTexts(doc, "sumAvgMpg"));
    // Fatal, since the first note is indexed on the next line.
    ASSERT_EQ(1, itemTexts(doc, "notes").size());
    EXPECT_TRUE(itemTexts(doc, "notes")[0].startsWith("1|Note: The weekly MPG values"));
    EXPECT_EQ((QStringList{"1|qrIntervalUtilization"}), itemTexts(doc, "componentName"));
}

TEST_F(PerformanceTrends, DriverLinesByPrintedName) {
    auto dialog = weeklyDialog();
    // Choosing drivers also turns the selection tabs to the driver page.
    dialog->rbDrivers->click();
    EXPECT_EQ(1, dialog->SetupSelection->currentIndex());
    // The tree keeps the comma even where a name part is missing, unlike the printed names checked
    // below.
    EXPECT_EQ((QStringList{", Ann[2]", "Brown, [3]", "Smith, John[1]"}),
              [&] {
                  QStringList texts;
                  for (QTreeWidgetItem* node : dialog->DriverSelect->nodes())
                      texts << node->text(0);
                  return texts;
              }());
    ASSERT_TRUE(printedToPreview(*dialog));
    const report::Document& doc = *previewed;
    EXPECT_EQ((QStringList{"1|Drivers"}), itemTexts(doc, "itemHeading"));
    // Ann has no last name, Brown no first name; both drove trip 2.
    EXPECT_EQ((QStringList{"1|Ann", "1|Brown", "1|Smith, John Q"}), itemTexts(doc, "itemName"));
    EXPECT_EQ((QStringList{"1|600", "1|600", "1| "}), itemTexts(doc, "miles12"));
    EXPECT_EQ((QStringList{"1|600", "1|600", "1|1,150"}), itemTexts(doc, "totalMiles"));
    // The 600 miles of trip 2 count once for Ann and once for Brown, so the column total of 1,200
    // is more than the tractor drove.
    EXPECT_EQ((QStringList{"1|1,200"}), itemTexts(doc, "sumMiles12"));
}

TEST_F(PerformanceTrends, DriverListedTwiceOnATripCountsItsLinesOnce) {
    driverTwice();
    const mgmt::TrendItem brown{3, QString(), QStringLiteral("Brown")};
    // The first argument selects drivers; the work table tests pass false for tractors. The dates
    // are those of week 12.
    const mgmt::IntervalTotals totals = mgmt::intervalTotals(true, brown, day(2026, 2, 16), day(2026, 2, 22));
    // Counting each driver row would double both values, to 1,200 miles and 240 gallons.
    EXPECT_EQ(amount("600"), totals.miles);
    EXPECT_EQ(amount("120"), totals.fuel);
}

// Totals are computed in two ways: for one item and one interval, or for all items and intervals
// together. Both have to agree, also for a driver listed twice on a trip and for a key without any
// trip.
TEST_F(PerformanceTrends, EveryItemsIntervalsMatchTheirOwnTotals) {
    driverTwice();
    const std::vector<mgmt::TrendItem> drivers{{3, QString(), QStringLiteral("Brown")},
                                               {99, QString(), QStringLiteral("Nobody")}};
    const mgmt::IntervalTable weeks = mgmt::weeklyIntervals(day(2026, 2, 2));
    const auto totals = mgmt::intervalTotalsOfItems(true, drivers, weeks);
    // Driver 99 does not exist but still gets an entry, so results can be matched to items by
    // position. The check is fatal because the loop indexes by item.
    ASSERT_EQ(2u, totals.size());
    for (std::size_t item = 0; item < drivers.size(); ++item)
        for (int i = 0; i < weeks.IntervalCount; ++i) {
            const mgmt::IntervalTotals one =
                mgmt::intervalTotals(true, drivers[item], weeks.IntervalStart[i], weeks.IntervalEnd[i]);
            // The item and interval are added to the message, since the loop would otherwise not
            // show which pair differs.
            EXPECT_EQ(one.miles, totals[item][i].miles) << item << " " << i;
            EXPECT_EQ(one.fuel, totals[item][i].fuel) << item << " " << i;
        }
    // A fixed value guards against both ways agreeing on zero. Counted from 2 February, index 2 is
    // the week of 16 to 22 February, which holds the 600 miles.
    EXPECT_EQ(amount("600"), totals[0][2].miles);
}

TEST_F(PerformanceTrends, OnlyCheckedTractorsAreListed) {
    auto dialog = weeklyDialog();
    // The first node is TRK5. Unchecking it ticks the print-selected box without a click on that
    // box, and so the tractor loses its blank line in the report.
    dialog->TruckSelect->nodes().at(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(dialog->cbPrintSelect->isChecked());
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|TRK7", "1|TRK9"}), itemTexts(*previewed, "itemName"));
}

// A beginning date in the future is an error that ends printing. Intervals that merely run ahead
// bring a question instead, as the monthly test shows.
TEST_F(PerformanceTrends, FutureBeginningDateIsRefused) {
    auto dialog = weeklyDialog();
    dialog->beginningDate->setDate(QDate(2026, 3, 15));
    script.expect(ui::MessageKind::Error, "You cannot select a future date for this report. Select a date at least 12 "
                                          "weeks in the past.");
    dialog->printBtnClick();
    EXPECT_EQ(0, previewCount);
}

TEST_F(PerformanceTrends, MonthlyRunOfTheCurrentYearAsksFirst) {
    auto dialog = weeklyDialog();
    EXPECT_EQ(6, dialog->yearCombo->count());
    EXPECT_EQ(QStringLiteral("2026"), dialog->yearCombo->currentText());
    dialog->rbMonthlyIntvl->setChecked(true);
    // December 2026 has not begun, so the run asks first, and Cancel leaves without a preview.
    script.expect(ui::MessageKind::Confirmation, "Part of the interval specified is in the future. Continue?",
                  ui::Answer::Cancel);
    dialog->printBtnClick();
    EXPECT_EQ(0, previewCount);

    // A past year asks nothing; months print as "mm/yy".
    dialog->yearCombo->setCurrentIndex(4);
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|Interval - Months"}), itemTexts(*previewed, "option1"));
    EXPECT_EQ((QStringList{"1|12/25"}), itemTexts(*previewed, "start12"));
    // All lines of trip 1 fall in December 2025, so one month holds the 1,150 miles that the
    // weekly run spreads over three weeks. Trip 2 lies in 2026 and leaves TRK9 blank.
    EXPECT_EQ((QStringList{"1| ", "1|1,150", "1| "}), itemTexts(*previewed, "miles12"));
    EXPECT_EQ((QStringList{"1| ", "1|7.67", "1| "}), itemTexts(*previewed, "mpg12"));
    // The note about weekly MPG values belongs to weekly runs only.
    EXPECT_EQ(QStringList(), itemTexts(*previewed, "notes"));
}

TEST_F(PerformanceTrends, ConfirmedStopEndsTheBuild) {
    auto dialog = weeklyDialog();
    // The work table has to exist before it can be opened, so a failure here ends the test.
    ASSERT_TRUE(mgmt::createIntervalWorkTable(dataDir()));
    module.repTempTable.open();
    reports::ReportRun run(&dialog->frame());
    run.beginItems(24);
    // The click comes before the question is scripted: it only asks for the stop, and the
    // confirmation opens once the fill below runs.
    dialog->frame().abortBtnClick();
    script.expect(ui::MessageKind::Confirmation, reports::StopReportConfirmText, ui::Answer::Yes);
    // A Yes leaves the fill through an exception, so callers have to be ready to clean up when it
    // is thrown.
    EXPECT_THROW(mgmt::fillIntervalWorkTable(run, false, dialog->chosenItems(), mgmt::weeklyIntervals(day(2025, 12, 1))),
                 reports::eUserAbortException);
    // The stop takes effect before the first row is written.
    EXPECT_EQ(0, module.repTempTable.recordCount());
    module.repTempTable.close();
}

TEST_F(PerformanceTrends, WorkTableHoldsTwelveRowsPerItem) {
    auto dialog = weeklyDialog();
    ASSERT_TRUE(mgmt::createIntervalWorkTable(dataDir()));
    module.repTempTable.open();
    reports::ReportRun run(&dialog->frame());
    run.beginItems(36);
    mgmt::fillIntervalWorkTable(run, false, dialog->chosenItems(), mgmt::weeklyIntervals(day(2025, 12, 1)));
    // Three tractors times twelve weeks. Weeks without miles get a row too, also for TRK5, which
    // has no trip.
    EXPECT_EQ(36, module.repTempTable.recordCount());
    // Progress moves one step per row and ends on the number announced to beginItems().
    EXPECT_EQ(36, dialog->intProgressBar->value());
    module.repTempTable.close();
}

TEST_F(PerformanceTrends, InvalidTypedYearIsNamed) {
    auto dialog = weeklyDialog();
    // 1970 is below the lowest accepted year, 1980. Setting the text does not move the focus, so
    // the exit handler is called directly below.
    dialog->yearCombo->setEditText(QStringLiteral("1970"));
    script.expect(ui::MessageKind::Error,
                  QStringLiteral("1970 is an invalid year. Select a valid year from the drop-down list."));
    dialog->yearComboExit();
}

}  // namespace
}  // namespace ledgrix::test

namespace ledgrix::test {
namespace {

// Adds no rows to the base fixture, so the dialog opens without trips.
class EmptyTripTable : public ReportTest {};

TEST_F(EmptyTripTable, DialogsOfferOnlyClose) {
    // Scripted before the dialog is constructed, because the constructor already shows this box.
    script.expect(ui::MessageKind::Information, reports::NoTripsText);
    reports::management::TiurForm dialog;
    EXPECT_FALSE(dialog.printBtn->isEnabled());
    EXPECT_FALSE(dialog.SelectAllBtn->isEnabled());
    EXPECT_EQ(0, dialog.TruckSelect->nodeCount());
    dialog.printBtnClick();  // nothing happens
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(PerformanceTrendsBoxTexts, EachBoxSaysItsWords) {
    EXPECT_EQ(QString(mgmt::FutureBeginningText),
              QStringLiteral("You cannot select a future date for this report. Select a date at least 12 weeks "
                             "in the past."));
    EXPECT_EQ(QString(reports::StopReportConfirmText),
              QStringLiteral("Stop report creation? Are you sure?"));
}

}  // namespace ledgrix::test
