// The driver and tractor statistics: their options dialog, work rows,
// sorting, total and year-to-date lines and the multiple-driver list.
#include "report_fixture.h"

#include "data/sortable_query.h"
#include "platform/ui/check_tree.h"
#include "reports/report_problems.h"
#include "reports/trips/qr_driver_stat.h"
#include "reports/trips/qr_truck_stat.h"
#include "reports/trips/report_setup_form.h"
#include "reports/trips/statistics_work_table.h"
#include "support/key_input.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>

namespace ledgrix::test {
namespace {

using reports::trips::StatisticsSort;
using reports::trips::TReportSetupForm;
using ui::MessageKind;

// Takes the driver and tractor statistics from stored trips to printed texts and compares the
// figures. The fixture's trips lie on both sides of 15 January 2026, the start of the usual range,
// so that year-to-date figures differ from the totals of the range. Most tests get a dialog in
// driver or tractor mode from openDialog(), set its options, print to a preview and read the texts
// by item name. A message box has to be announced to script before the call that raises it. The
// work row arithmetic, the tractor form without its year-to-date row and the box wordings are also
// checked without the dialog.
QDate qdate(int y, int m, int d) { return QDate(y, m, d); }

class StatReports : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        openTables({&module.TripTable, &module.TruckTable, &module.DriverTable, &module.TripDriverTable});
        addTruck(1, "A-100");
        addTruck(2, "B-200");
        addTruck(3, "C-300");
        addDriver(1, "Adams", "Ann");
        addDriver(2, "Baker", "Bob");
        // Trip 1 (January, before the range; year to date only): A-100, Adams and Baker.
        addTrip(1, 1, day(2026, 1, 10));
        // The figures are loaded and empty taxable miles, then loaded and empty non-taxable ones.
        // Trip 1 thus has 400 + 50 = 450 loaded and 100 + 50 = 150 empty miles, 600 in all.
        addMiles(1, 1, "OR", day(2026, 1, 10), 400, 100, 50, 50);
        // 350 for 100 gallons is 3.50 a gallon. The other tractor fuel of the fixture has the same
        // price, so a unit cost other than $3.50 or zero points to wrong fuel being counted.
        addFuel(1, 1, "OR", day(2026, 1, 11), "TF", "100", "350");
        // Trip 2: A-100, Adams and Baker, 1000 miles, tractor and reefer fuel.
        addTrip(2, 1, day(2026, 2, 5));
        addMiles(2, 2, "OR", day(2026, 2, 5), 900, 100, 0, 0);
        addFuel(2, 2, "OR", day(2026, 2, 6), "TF", "160", "560");
        // Reefer fuel must stay out of the figures: 1,000 miles on 160 gallons is 6.25 MPG, but on
        // 180 gallons it would be 5.56.
        addFuel(3, 2, "OR", day(2026, 2, 6), "RF", "20", "60");
        // Trip 3: B-200, Baker, miles without fuel.
        addTrip(3, 2, day(2026, 2, 20));
        addMiles(3, 3, "OR", day(2026, 2, 20), 250, 0, 0, 50);
        // Trip 4: C-300, Adams, fuel without miles.
        addTrip(4, 3, day(2026, 3, 1));
        addFuel(4, 4, "OR", day(2026, 3, 1), "TF", "50", "175");
        // Numbers the link rows from 1. Trips 1 and 2 have both drivers, trip 3 has Baker alone
        // and trip 4 Adams alone.
        int no = 0;
        for (auto [trip, driver] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 2}, {4, 1}})
            addTripDriver(++no, trip, driver);
    }

    // Names trip 2 "T2" and ends it two days after its start. This form hides the base one, so the
    // call inside needs the ReportTest:: qualifier to compile.
    void addTrip(int key, int truck, ledgrix::Date start) {
        ReportTest::addTrip(key, QStringLiteral("T%1").arg(key), truck, start, start.addDays(2));
    }

    // The mode is set before the dialog is built, as the buttons it shows depend on it. The range
    // leaves out trip 1 of 10 January.
    std::unique_ptr<TReportSetupForm> openDialog(bool drivers) {
        fields.drivers = drivers;
        auto dialog = std::make_unique<TReportSetupForm>();
        createWithRange(*dialog, qdate(2026, 1, 15), qdate(2026, 3, 31));
        return dialog;
    }


    // A fixture member, so it outlives the dialogs, which are locals of the tests.
    InstalledReportFields fields;
};

// Moving the start back to 1 January makes the range and the year to date cover the same trips, so
// both lines must agree to the last digit.
TEST_F(StatReports, TotalAndYearToDateLinesOfOneQuarterPrintTheSameMpg) {
    // 1,900 miles on 320.1367 gallons: 5.93496..., which rounded twice would print 5.94.
    addFuel(5, 4, "OR", day(2026, 3, 2), "TF", "10.1367", "35");
    auto dialog = openDialog(false);
    ledgrix::test::clickKeys(dialog->rangeStartDate, QStringLiteral("01012026"));  // typed as a clerk does
    EXPECT_EQ(qdate(2026, 1, 1), dialog->rangeStartDate->date());
    dialog->truckMPGBtn->click();
    dialog->ytdComparison->setChecked(true);
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|1,900"}), texts("totalMiles"));
    EXPECT_EQ((QStringList{"1|1,900"}), texts("ytdMiles"));
    // 5.93496 rounds straight to 5.93; rounded first to 5.9350 it would go up to 5.94.
    EXPECT_EQ((QStringList{"1|5.93"}), texts("totalMPG"));
    EXPECT_EQ((QStringList{"1|5.93"}), texts("ytdMPG"));
}

TEST_F(StatReports, TractorMpgQuickSetWithYearToDate) {
    auto dialog = openDialog(false);
    // A child of a window that is not on screen is never visible, so isHidden() is asked as well:
    // it tells whether the button itself was hidden.
    EXPECT_TRUE(dialog->truckMPGBtn->isVisible() || !dialog->truckMPGBtn->isHidden());
    EXPECT_TRUE(dialog->driverMPGBtn->isHidden());
    // Ticked beforehand so that the check after the click can show the quick set clearing it.
    dialog->cbPrintSelect->setChecked(true);
    dialog->truckMPGBtn->click();
    EXPECT_FALSE(dialog->cbPrintSelect->isChecked());
    EXPECT_EQ(StatisticsSort::MPG, dialog->sortBy());
    EXPECT_TRUE(dialog->descending());
    EXPECT_TRUE(dialog->ytdComparison->isChecked());

    ASSERT_TRUE(printedToPreview(*dialog));
    // MPG descending; the year-to-date row sorts second but never prints as a line.
    EXPECT_EQ((QStringList{"1|A-100", "1|B-200", "1|C-300"}), texts("ItemName"));
    // Totals divide summed miles by summed gallons and do not average the lines: 1,300 miles on
    // 160 + 50 gallons is 6.19. The fuel of C-300 counts although it has no miles. The year adds
    // trip 1, giving 1,900 miles on 310 gallons, or 6.13.
    expectItems({
        {"MilesLoaded", {"1|900", "1|250", "1|0"}},
        {"MilesEmpty", {"1|100", "1|50", "1|0"}},
        {"MilesTotal", {"1|1,000", "1|300", "1|0"}},
        {"MPG", {"1|6.25", "1|0.00", "1|0.00"}},
        {"FuelUnitCost", {"1|$3.50", "1|$0.00", "1|$3.50"}},
        {"FuelDistCost", {"1|$0.56", "1|$0.00", "1|$0.00"}},
        {"DeadheadPct", {"1|10.0%", "1|16.7%", "1|0"}},
        // Fleet totals of the printed lines.
        {"totalLoaded", {"1|1,150"}},
        {"totalEmpty", {"1|150"}},
        {"totalMiles", {"1|1,300"}},
        {"totalMPG", {"1|6.19"}},
        {"totalUnitCost", {"1|$3.50"}},
        {"totalDistCost", {"1|$0.57"}},
        {"totalDeadhead", {"1|11.5%"}},
        // Year to date: 1 January to the end date, the whole fleet.
        {"ytdCaption", {"1|YTD Comparison"}},
        {"ytdName", {"1|YTD Total"}},
        {"ytdLoaded", {"1|1,600"}},
        {"ytdEmpty", {"1|300"}},
        {"ytdMiles", {"1|1,900"}},
        {"ytdMPG", {"1|6.13"}},
        {"ytdUnitCost", {"1|$3.50"}},
        {"ytdDistCost", {"1|$0.57"}},
        {"ytdDeadhead", {"1|15.8%"}},
        {"title", {"1|Tractor Statistics Report"}},
        {"option2", {"1|01/15/2026 to 03/31/2026"}},
        {"option3", {"1|Sorted By MPG Descending"}},
        {"componentName", {"1|qrTruckStat"}},
    });
    // The work table and the sort query belong to the shared module, not to the dialog, so a run
    // has to close them.
    EXPECT_FALSE(module.repTempTable.active());
    EXPECT_FALSE(module.qsort().active());
    EXPECT_TRUE(dialog->printBtn->isEnabled());
}

TEST_F(StatReports, WorkRowsOfTractorsWithoutFuelOrMiles) {
    // A tractor without fuel: zero MPG and costs, "0000000000" as its sort key.
    const auto noFuel = reports::trips::statisticsRow(QStringLiteral("B-200"), {amount("250"), {}, {}, amount("50")}, {});
    EXPECT_EQ(amount("300"), noFuel.MilesTotal);
    EXPECT_EQ(ledgrix::Fixed(), noFuel.MPG);
    EXPECT_EQ(QStringLiteral("0000000000"), noFuel.sortMPG);
    // 50 empty miles of 300. The work row keeps four decimals; the report prints the same share as
    // 16.7%.
    EXPECT_EQ(amount("16.6667"), noFuel.DeadheadPct);
    const auto fuel = reports::trips::statisticsRow(QStringLiteral("A-100"), {amount("1000"), {}, {}, {}},
                                                    {amount("160"), amount("560"), true});
    // The sort key is text: the MPG in hundredths, padded to ten digits so that text order follows
    // number order. Unpadded, 10.00 as "1000" would sort before 6.25 as "625".
    EXPECT_EQ(QStringLiteral("0000000625"), fuel.sortMPG);
    EXPECT_EQ(amount("0.56"), fuel.FuelDistCost);
    // Gallons that sum to zero divide nothing.
    const auto zeroGallons = reports::trips::statisticsRow(QStringLiteral("Z"), {amount("10"), {}, {}, {}},
                                                           {{}, amount("5"), true});
    // Fuel is given here but its gallons are zero, so the guard has to look at the sum itself and
    // not at whether there was fuel.
    EXPECT_EQ(ledgrix::Fixed(), zeroGallons.MPG);
    EXPECT_EQ(ledgrix::Fixed(), zeroGallons.FuelUnitCost);
}

TEST_F(StatReports, DriversCountSharedTripsTwiceAndListTheLaterDriver) {
    auto dialog = openDialog(true);
    EXPECT_TRUE(dialog->truckMPGBtn->isHidden());
    dialog->ytdComparison->setChecked(true);
    script.expect(MessageKind::Information, "Note: This report will overstate the mileage on trips where multiple "
                                            "drivers are assigned");
    ASSERT_TRUE(printedToPreview(*dialog));
    // Trip 2 counts in full for both drivers, so the total is 1,000 + 1,300 = 2,300 miles against
    // 1,300 for the tractors. The year-to-date miles rise by Baker's 1,600 to 3,500, yet the MPG
    // stays at the fleet's own 1,900 / 310 = 6.13.
    expectItems({
        {"ItemName", {"1|Adams, Ann", "1|Baker, Bob"}},
        {"MilesTotal", {"1|1,000", "1|1,300"}},
        {"MPG", {"1|4.76", "1|8.13"}},
        {"FuelDistCost", {"1|$0.74", "1|$0.43"}},
        {"DeadheadPct", {"1|10.0%", "1|11.5%"}},
        {"totalMiles", {"1|2,300"}},
        {"totalMPG", {"1|6.22"}},
        // The fleet's year to date plus the miles credited twice (Baker on trips 1 and 2).
        {"ytdLoaded", {"1|2,950"}},
        {"ytdEmpty", {"1|550"}},
        {"ytdMiles", {"1|3,500"}},
        {"ytdMPG", {"1|6.13"}},
        {"option3", {"1|Sorted By Name Ascending"}},
        {"title", {"1|Driver Statistics Report"}},
        {"componentName", {"1|qrDriverStat"}},
    });
    EXPECT_EQ((QStringList{"1|Driver                            Miles     Miles     Miles\n"
                           "Name                             Loaded     Empty     Total"}),
              texts("overstateHead"));
    // Lists trip 2 only, as trip 1 lies before the range.
    EXPECT_EQ((QStringList{"1|Baker, Bob                          900       100      1000\n"
                           "--------------------           --------  --------  --------\n"
                           "Total                               900       100      1000"}),
              texts("overstateList"));
    ASSERT_EQ(1u, dialog->overstatement().entries.size());
    // Unlike the printed list, this sum reaches back to 1 January: 450 loaded miles of trip 1 and
    // 900 of trip 2.
    EXPECT_EQ(amount("1350"), dialog->overstatement().ytdLoaded);

    // The note shows once per dialog; a run without shared trips lists nothing,
    // and without YTD the year-to-date line is blank.
    dialog->ytdComparison->setChecked(false);
    // Only trips 3 and 4 remain from 10 February on. Adams has fuel but no miles in them and gets
    // no line.
    dialog->rangeStartDate->setDate(qdate(2026, 2, 10));
    expectPreview();
    dialog->printBtnClick();
    EXPECT_EQ((QStringList{"1|Baker, Bob"}), texts("ItemName"));
    EXPECT_EQ(QStringList(), texts("overstateList"));
    EXPECT_EQ(QStringList(), texts("overstateExplain"));
    EXPECT_EQ(QStringList(), texts("ytdCaption"));
    EXPECT_EQ(QStringList(), texts("ytdLoaded"));
}

TEST_F(StatReports, YearToDateAcrossYearsOrWithoutItsRow) {
    auto dialog = openDialog(false);
    dialog->ytdComparison->setChecked(true);
    // Of the stored trips only trip 1 falls between these dates, so A-100 alone prints. The box
    // does not stop the run; it goes on with the comparison switched off.
    dialog->rangeStartDate->setDate(qdate(2025, 12, 1));
    dialog->rangeEndDate->setDate(qdate(2026, 1, 31));
    script.expect(MessageKind::Information, "YTD Comparison is meaningless when the report spans years. YTD "
                                            "Comparison will not be done.");
    expectPreview();
    dialog->printBtnClick();
    EXPECT_FALSE(dialog->ytdComparison->isChecked());
    EXPECT_EQ((QStringList{"1|A-100"}), texts("ItemName"));
    EXPECT_EQ(QStringList(), texts("ytdName"));

    // The form itself with YTD on and no "YTD Total" row among its rows.
    reports::trips::TqrTruckStat form;
    reports::trips::StatisticsReportSettings settings;
    settings.ytd = true;
    form.setSettings(settings);
    // The tractor table serves as rows here because none of its rows is the year-to-date one,
    // which brings out the fallback texts.
    form.setRows(&module.TruckTable);
    const auto doc = form.generate();
    EXPECT_EQ((QStringList{"1|Totals unavailable"}), itemTexts(*doc, "ytdName"));
    EXPECT_EQ((QStringList{"1|*"}), itemTexts(*doc, "ytdDeadhead"));
    EXPECT_EQ((QStringList{"1|0.00"}), itemTexts(*doc, "totalMPG"));
    EXPECT_EQ((QStringList{"1|$0.00"}), itemTexts(*doc, "totalDistCost"));
}

TEST_F(StatReports, OptionProblemsAndNoData) {
    auto dialog = openDialog(false);
    dialog->rangeStartDate->setDate(qdate(2026, 4, 1));
    dialog->TruckSelect->checkNone();
    dialog->cbPrintSelect->setChecked(true);
    reports::ReportProblems problems;
    // Both problems are gathered into one text, dates first, parted by a line break, so the clerk
    // sees them together.
    dialog->checkOptions(problems);
    EXPECT_EQ(QStringLiteral("The report start date must be earlier than the report end date. Solution: Change the "
                             "dates so that the start date is earlier than the end date.\r\n"
                             "No tractors are selected. Solution: Check at least one of the tractors or clear the "
                             "option \"Include only selected Drivers / Tractors\"."),
              problems.text());

    // The tree still has no ticks, but that is a problem only while this option is on.
    dialog->cbPrintSelect->setChecked(false);
    // The last stored line is the fuel of 1 March, so a range from 2 March finds nothing.
    dialog->rangeStartDate->setDate(qdate(2026, 3, 2));
    script.expect(MessageKind::Warning, "There was no data in the date range you specified");
    dialog->printBtnClick();
    EXPECT_EQ(0, previewCount);
    EXPECT_TRUE(dialog->printBtn->isEnabled());
}

TEST_F(StatReports, SelectedTractorsOnlySortedByMileage) {
    auto dialog = openDialog(false);
    // Unticking a node must switch on the "only selected" option by itself; the test does not
    // touch that box.
    dialog->TruckSelect->nodes().at(1)->setCheckState(0, Qt::Unchecked);  // B-200
    EXPECT_TRUE(dialog->cbPrintSelect->isChecked());
    dialog->setSortBy(StatisticsSort::Mileage);
    dialog->setDescending(false);
    expectPreview();
    dialog->printBtnClick();
    // C-300 with 0 miles comes before A-100 with 1,000.
    EXPECT_EQ((QStringList{"1|C-300", "1|A-100"}), texts("ItemName"));
    EXPECT_EQ((QStringList{"1|Sorted By Mileage Ascending"}), texts("option3"));
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(StatReportsBoxTexts, EachBoxSaysItsWords) {
    // Compares the constants themselves, which needs neither tables nor a dialog, so these checks
    // do without the fixture.
    EXPECT_EQ(QString(reports::trips::NoStatisticsDataText),
              QStringLiteral("There was no data in the date range you specified"));
    EXPECT_EQ(QString(reports::trips::YtdSpansYearsText),
              QStringLiteral("YTD Comparison is meaningless when the report spans years. YTD Comparison will "
                             "not be done."));
}

}  // namespace ledgrix::test
