// The trip detail report: its work rows, its pages with the "Partial" mark for
// trips with lines outside the date range, and the options dialog's choice of
// trips and checks.
#include "report_fixture.h"

#include "platform/ui/check_tree.h"
#include "reports/trips/qr_trip_analysis_form.h"
#include "reports/trips/qr_trip_detail_form.h"
#include "reports/trips/trip_detail_form.h"
#include "reports/trips/trip_detail_work_table.h"
#include "support/report_texts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace ledgrix::test {
namespace {

using namespace reports::trips;
using report::BandKind;
using ui::MessageKind;

// Takes the trip detail report from stored mileage and fuel lines to printed bands and checks the
// options dialog on the way. A range from 1 February to 31 March cuts through trip 1, holds trip 2
// and misses trip 3, which lets one set of data show partial, whole and skipped trips. The dialog
// tests start from openDialog(), change options and then either compare the bands of the preview
// or expect message boxes. The others call the choice check, the gathering of work rows and the
// trip analysis form directly.
const QString Note = QStringLiteral("Note: The gallon totals in the report do not reflect any reefer fuel.");

class TripDetail : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        openTables({&module.TripTable, &module.TruckTable, &module.TripFuelTable, &module.tripMileageTable});
        addTruck(1, "T1");
        addTruck(2, "T2");
        // Trip 1 starts before February; trip 3 lies wholly in April.
        addTrip(1, "A-1", 1, day(2026, 1, 30), day(2026, 2, 2), 1000, 1300);
        addTrip(2, "B-2", 2, day(2026, 2, 10), day(2026, 2, 11), 5000, 5300);
        addTrip(3, "C-3", 1, day(2026, 4, 5), day(2026, 4, 6), 2000, 2100);
        // The only line of trip 1 before February, and so the one that makes the trip partial.
        // After the date come loaded and empty taxable miles, loaded and empty non-taxable miles,
        // and the odometer.
        addMiles(1, 1, "OR", day(2026, 1, 30), 100, 0, 0, 0, 900);
        addMiles(2, 1, "OR", day(2026, 2, 1), 80, 20, 0, 0, 1100);
        addMiles(3, 1, "OR", day(2026, 2, 1), 10, 0, 0, 0, 1200);  // shares the row of the line before
        addMiles(4, 1, "WA", day(2026, 2, 2), 0, 0, 40, 5, 1300);
        addMiles(5, 2, "ID", day(2026, 2, 10), 300, 0, 0, 0, 5000);
        addMiles(6, 3, "OR", day(2026, 4, 5), 100, 0, 0, 0, 2000);
        // The three texts at the end are gallons, cost and tax paid.
        addFuel(1, 1, "OR", day(2026, 2, 1), "TF", "50", "150", "5");
        addFuel(2, 1, "OR", day(2026, 2, 1), "RF", "20", "60", "5");  // reefer fuel never counts
        addFuel(3, 2, "ID", day(2026, 2, 10), "TF", "100", "350", "5");
        addFuel(4, 2, "ID", day(2026, 2, 11), "TF", "25.5", "90", "5");  // a day without miles
    }

    // To be called after SetUp() has stored the trips, as the dialog takes its tree and the
    // proposed first and last trip number from them.
    std::unique_ptr<TTripDetailForm> openDialog() {
        auto dialog = std::make_unique<TTripDetailForm>();
        dialog->rangeStartDate->setDate(QDate(2026, 2, 1));
        dialog->rangeEndDate->setDate(QDate(2026, 3, 31));
        return dialog;
    }
};

TEST_F(TripDetail, DateRangeMarksPartialTripsAndSkipsTripsWithoutLines) {
    auto dialog = openDialog();
    EXPECT_EQ(QStringLiteral("1"), dialog->rangeStartTrip->text());
    EXPECT_EQ(QStringLiteral("3"), dialog->rangeEndTrip->text());
    EXPECT_FALSE(dialog->cbTripRange->isChecked());
    // The highest trip comes first and shows its ID with the key in brackets. Tests that pick a
    // node by index rely on this order.
    EXPECT_EQ(QStringLiteral("C-3 [3]"), dialog->TripCheckTree->nodes().first()->text(0));
    ASSERT_TRUE(printedToPreview(*dialog));
    const report::Document& doc = *previewed;
    ASSERT_EQ(1, doc.pageCount());
    EXPECT_EQ((QStringList{"1|ACME Trucking|Trip Detail Report|Detail By Trip|For Trips between 02/01/2026 to "
                           "03/31/2026|Sorted by Tractor ID / Date"}),
              bandTexts(doc, BandKind::PageHeader));
    // By tractor and date: trip 1 (T1), trip 2 (T2); trip 3 has no line in the range.
    EXPECT_EQ((QStringList{
                  "1|Trip No.|1|Trip ID|A-1|Tractor|T1|Start Date|01/30/2026|End Date|02/02/2026|Start Odom.|1000|"
                  "End Odom.|1300",
                  "1|Trip No.|2|Trip ID|B-2|Tractor|T2|Start Date|02/10/2026|End Date|02/11/2026|Start Odom.|5000|"
                  "End Odom.|5300",
              }),
              bandTexts(doc, BandKind::Detail));
    // The two Oregon lines of 1 February share a row: 80 + 10 = 90 loaded miles with the odometer
    // of the first line, 1100. The 20 reefer gallons are left out. A row without fuel prints no
    // gallons or cost, and a row without miles prints no odometer or miles.
    EXPECT_EQ((QStringList{
                  "1|OR|02/01/2026|1100.0|90.0|20.0|0.0|0.0|50.0|$150.00",
                  "1|WA|02/02/2026|1300.0|0.0|0.0|40.0|5.0",
                  "1|ID|02/10/2026|5000.0|300.0|0.0|0.0|0.0|100.0|$350.00",
                  "1|ID|02/11/2026|25.5|$90.00",
              }),
              bandTexts(doc, BandKind::SubDetail));
    // Trip 1 shows 90 loaded miles and not 190, as the 100 of 30 January lie outside the range;
    // "Partial" tells the reader so.
    EXPECT_EQ((QStringList{
                  "1|Trip Totals|Partial|90.0|20.0|40.0|5.0|50.0|$150.00",
                  "1|Trip Totals|300.0|0.0|0.0|0.0|125.5|$440.00",
              }),
              bandTexts(doc, BandKind::GroupFooter));
    // The sums of the trip totals: 90 + 300 = 390 loaded miles, 50 + 125.5 = 175.5 gallons and
    // $150 + $440 = $590.
    EXPECT_EQ((QStringList{"1|Report Totals|390.0|20.0|40.0|5.0|175.5|$590.00|" + Note}),
              bandTexts(doc, BandKind::Summary));
    EXPECT_TRUE(bandTexts(doc, BandKind::PageFooter).first().endsWith(QStringLiteral("|qrTripDetailForm")));
    // The run leaves the shared tables as it found them.
    EXPECT_FALSE(module.repTempTable.active());
    EXPECT_FALSE(module.TripTable.filtered());
    EXPECT_EQ(QString(), module.TripTable.indexName());
    EXPECT_TRUE(dialog->printBtn->isEnabled());
}

TEST_F(TripDetail, OneTripTickedAmongUntickedOnesReportsExactlyThatTrip) {
    auto dialog = openDialog();
    // Clearing the ticks turns on the trip range, which is off when the dialog opens. Ticking a
    // trip afterwards does the reverse: both ranges go off and the selection goes on.
    dialog->SelectNoneBtn->click();
    EXPECT_TRUE(dialog->cbDateRange->isChecked());
    EXPECT_TRUE(dialog->cbTripRange->isChecked());
    // Index 1 is trip 2, since the nodes run 3, 2, 1.
    dialog->TripCheckTree->nodes().at(1)->setCheckState(0, Qt::Checked);  // trip 2, as the user ticks it
    EXPECT_TRUE(dialog->cbPrintSelect->isChecked());
    EXPECT_FALSE(dialog->cbDateRange->isChecked());
    EXPECT_FALSE(dialog->cbTripRange->isChecked());
    dialog->rgSortOption->button(2)->setChecked(true);
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|ACME Trucking|Trip Detail Report|Detail By Trip|For Selected Trips|Sorted by Trip ID"}),
              bandTexts(*previewed, BandKind::PageHeader));
    EXPECT_EQ((QStringList{"1|Trip Totals|300.0|0.0|0.0|0.0|125.5|$440.00"}),
              bandTexts(*previewed, BandKind::GroupFooter));
    // Without the date range the edits show the dates the lines cover.
    EXPECT_EQ(QDate(2026, 2, 10), dialog->rangeStartDate->date());
    EXPECT_EQ(QDate(2026, 2, 11), dialog->rangeEndDate->date());
}

TEST_F(TripDetail, DetailByTractorWithTripRangeHasNoOdometerNorPartial) {
    auto dialog = openDialog();
    // Nothing here ticks the trip range by hand, yet the page header below shows it in force after
    // these changes.
    dialog->cbDateRange->setChecked(false);
    dialog->rangeStartTrip->setText(QStringLiteral("1"));
    dialog->rangeEndTrip->setText(QStringLiteral("1"));
    dialog->rbDetailBy->button(0)->setChecked(true);
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|ACME Trucking|Trip Detail Report|Detail By Tractor|For Trips between Trip 1 and trip 1|"
                           "Sorted by Tractor ID / Date"}),
              bandTexts(*previewed, BandKind::PageHeader));
    // Without a date range the line of 30 January prints too. Detail by tractor leaves out the
    // odometer column, so the miles follow the date directly.
    EXPECT_EQ((QStringList{
                  "1|OR|01/30/2026|100.0|0.0|0.0|0.0",
                  "1|OR|02/01/2026|90.0|20.0|0.0|0.0|50.0|$150.00",
                  "1|WA|02/02/2026|0.0|0.0|40.0|5.0",
              }),
              bandTexts(*previewed, BandKind::SubDetail));
    // 100 + 90 = 190 loaded miles: the whole trip is covered, so there is no "Partial" mark.
    EXPECT_EQ((QStringList{"1|Trip Totals|190.0|20.0|40.0|5.0|50.0|$150.00"}),
              bandTexts(*previewed, BandKind::GroupFooter));
}

TEST_F(TripDetail, ProblemsComeInOneBoxAndTheStartTripIsRaised) {
    auto dialog = openDialog();
    // One day before the start date of 1 February, which gives the first problem in the box.
    dialog->rangeEndDate->setDate(QDate(2026, 1, 31));
    dialog->rangeStartTrip->setText(QStringLiteral("1.5"));
    dialog->cbTripRange->setChecked(false);
    // The boxes are expected in this order. "1.5" is refused as a number first, and then counts as
    // lower than the lowest trip, which adds the second problem to the common box.
    script.expect(MessageKind::Error, "Enter a trip number as a number without commas or periods");
    script.expect(MessageKind::Error,
                  QStringLiteral("The report start date must be earlier than the report end date. Solution: Change "
                                 "the dates so that the start date is earlier than the end date.\r\nThe start trip "
                                 "number is lower than the lowest trip number.Solution: Setting starting trip to "
                                 "first trip number."));
    dialog->printBtnClick();
    // The check has put the lowest trip number in place of the bad text and turned the trip range
    // back on, though the test had cleared it. The date problem still keeps the report from
    // printing.
    EXPECT_EQ(QStringLiteral("1"), dialog->rangeStartTrip->text());
    EXPECT_TRUE(dialog->cbTripRange->isChecked());
    EXPECT_EQ(0, previewCount);
    EXPECT_TRUE(dialog->printBtn->isEnabled());
}

TEST_F(TripDetail, SelectionChecks) {
    TripDetailChoice choice;
    choice.startDate = day(2026, 1, 1);
    choice.endDate = day(2026, 3, 31);
    // Blanks around a number are ignored, so this reads as 5. The "x" for the end trip is no
    // number at all.
    choice.startTripText = QStringLiteral(" 5 ");
    choice.endTripText = QStringLiteral("x");
    choice.lowestTrip = 1;
    choice.highestTrip = 200;
    choice.printSelected = true;
    // The limit of 100 holds for trips only: 100 pass, 101 fail, and 101 tractors pass. Zero ticks
    // are refused on both pages, each with its own wording.
    const struct {
        bool tractors;
        int checked;
        QString text;
    } cases[] = {
        {false, 100, QString()},
        {false, 101, QStringLiteral("Too many trips are selected (You presently have 101 selected). Solution: "
                                    "Select a maximum of 100 trips.")},
        {true, 101, QString()},
        {false, 0, QStringLiteral("No trips were selected. Solution: Select at least one trip.")},
        {true, 0, QStringLiteral("No trucks were selected. Solution: Select at least one truck.")},
    };
    // The same choice is used again for each case; only the page and the number of ticks change,
    // so the trip numbers must come out alike each time.
    for (const auto& c : cases) {
        choice.tractorsPage = c.tractors;
        choice.checkedNodes = c.checked;
        const TripDetailCheck check = checkTripDetailChoice(choice);
        EXPECT_EQ(c.text, check.problems.text()) << c.checked;
        EXPECT_EQ(5, check.firstTrip);
        EXPECT_TRUE(check.endTripNotNumber);
        // An end trip that is not a number becomes one more than the highest, 200 + 1, and
        // endTripNotNumber reports it separately.
        EXPECT_EQ(201, check.lastTrip);
    }
}

TEST_F(TripDetail, MileageAndFuelShareARowByTripStateAndDate) {
    TripDetailOptions o;
    o.startDate = day(2026, 2, 1);
    o.endDate = day(2026, 2, 28);
    o.tripKeys = std::vector<std::int32_t>{2};
    CoveredDates covered;
    const std::vector<TripDetailRow> rows = gatherTripDetail(o, &covered);
    // Stops the test here if the count is wrong, since the checks below index both rows.
    ASSERT_EQ(2u, rows.size());
    EXPECT_TRUE(rows[0].hasMiles);
    EXPECT_TRUE(rows[0].hasFuel);
    EXPECT_EQ(amount("100"), rows[0].fuelQuantity);
    // Tax paid is dereferenced, so the row must hold a value; hasFuel has been checked just
    // before.
    EXPECT_EQ(amount("5"), *rows[0].fuelTaxPaid);
    EXPECT_EQ(QStringLiteral("B-2"), rows[0].tripId);
    EXPECT_FALSE(rows[1].hasMiles);
    // The row of 11 February comes from fuel alone, so its odometer stays empty and is not set to
    // zero.
    EXPECT_FALSE(rows[1].odometer.has_value());
    EXPECT_EQ(day(2026, 2, 10), *covered.first);
    // The fuel-only day counts towards the covered dates as well; with mileage lines alone the
    // last date would be 10 February.
    EXPECT_EQ(day(2026, 2, 11), *covered.last);
}

TEST_F(TripDetail, TripAnalysisFormListsEveryTripsMileageLines) {
    TqrTripAnalysisForm form;
    // No options are set, so the lines of all three trips come out, April included. Lines are not
    // merged here: the 80 and the 10 miles of 1 February, one row in the detail report, stay
    // apart.
    const auto doc = form.generate();
    EXPECT_EQ((QStringList{"1|OR|100|0|0|0", "1|OR|80|20|0|0", "1|OR|10|0|0|0", "1|WA|0|0|40|5", "1|ID|300|0|0|0",
                           "1|OR|100|0|0|0"}),
              bandTexts(*doc, BandKind::SubDetail));
    EXPECT_EQ((QStringList{"1|State|Loaded - Tax.Miles - Empty|Loaded - NonTax Miles - Empty|by State|For Tractor|T1"}),
              bandTexts(*doc, BandKind::Child));
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(TripDetailBoxTexts, EachBoxSaysItsWords) {
    // The dialog test above expects the same words as a literal; this ties them to the constant,
    // so a change of wording shows up without opening a dialog.
    EXPECT_EQ(QString(TripNumberNotWholeText),
              QStringLiteral("Enter a trip number as a number without commas or periods"));
}

}  // namespace ledgrix::test
