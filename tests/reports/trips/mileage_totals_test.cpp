// The mileage totals by tractor or trailer and jurisdiction: the gathered work
// rows, both report forms as page-model text, and the options' checks.
#include "report_fixture.h"

#include "platform/ui/check_tree.h"
#include "reports/report_run.h"
#include "reports/trips/mileage_totals_work_table.h"
#include "reports/trips/qr_trip_detail_by_trailer.h"
#include "reports/trips/qr_trip_detail_by_truck.h"
#include "reports/trips/qr_trip_group_detail_by_truck.h"
#include "reports/trips/qr_trip_group_dtl_by_trailer.h"
#include "reports/trips/trip_analysis_form.h"
#include "reports/trips/trip_trailer_analysis_form.h"
#include "support/report_texts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ledgrix::test {
namespace {

using namespace reports::trips;
using report::BandKind;
using ui::MessageKind;

// Closes every totals line the tests compare, in the grand total as well as in the totals of a
// page.
const QString Note = QStringLiteral("Note: The gallon totals in the report do not reflect any reefer fuel.");

// The tests take three routes through the same data: gatherMileageTotals alone for the sums,
// print() for the pages of one form, and the dialogs for the choice of form, the messages and the
// ticks. Expected figures come from the rows SetUp adds, so a change to one of them shifts the
// totals in many tests. In the band texts the first field is the page number and "|" parts the
// fields.
class MileageTotals : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // "insert or ignore" leaves a state that is already there as it is, so OR keeps its name
        // "Oregon", which TripIdsCompareAsText checks.
        for (const char* s : {"ID", "OR", "WA"})
            sql("insert or ignore into States (StateId, StateName) values (?, ?)",
                {QString::fromLatin1(s), QString::fromLatin1(s)});
        addTruck(1, "T1");
        addTruck(2, "T2");
        addTrailer(1, "TRA");
        addTrailer(2, "TRB");
        // Trip ids are text: "10" sorts between "1" and "2".
        addTrip(1, "1", 1, day(2026, 1, 5), day(2026, 1, 7));
        addTrip(2, "2", 2, day(2026, 1, 10), day(2026, 1, 12));
        addTrip(3, "10", 1, day(2026, 2, 1), day(2026, 2, 2));
        // The last four numbers print in this order as the first two mile columns, their sum, the
        // next two and their sum: 100, 20, 5, 0 gives 100|20|120|5|0|5, and 125 miles in all.
        addMiles(1, 1, "OR", day(2026, 1, 5), 100, 20, 5, 0);
        addMiles(2, 1, "WA", day(2026, 1, 6), 50, 0, 0, 10);
        addMiles(3, 2, "OR", day(2026, 1, 10), 200, 0, 0, 0);
        addMiles(4, 3, "OR", day(2026, 2, 1), 30, 10, 0, 0);
        // The trip itself runs in February, so this line shows that a date range tests the date of
        // each mileage line and not that of its trip. A trip id range does count the 999 miles.
        addMiles(5, 3, "OR", day(2026, 4, 1), 999, 0, 0, 0);  // after the quarter
        // 50.125 and 10.004 have a third decimal so that the tests can tell where gallons are
        // rounded.
        addFuel(1, 1, "OR", day(2026, 1, 5), "TF", "50.125", "150", "20");
        addFuel(2, 3, "OR", day(2026, 2, 1), "TF", "10.004", "30", "4");
        // Trip 2 has no miles in ID, so this fuel makes a row of its own with zero miles and 40
        // gallons.
        addFuel(3, 2, "ID", day(2026, 1, 11), "TF", "40", "120", "10");
        addFuel(4, 1, "OR", day(2026, 1, 5), "RF", "99", "300", "0");  // reefer fuel never counts
        // Trip 1 carries both trailers, trip 2 the second, trip 3 none.
        addTripTrailer(1, 1, 1);
        addTripTrailer(2, 1, 2);
        addTripTrailer(3, 2, 2);
    }

    // The options start out filtering by dates; tests that want a trip id range switch byDateRange
    // off. No tractors, trailers or states are set, which means no limit on them.
    static MileageTotalsOptions firstQuarter(MileageUnit unit = MileageUnit::Tractor) {
        MileageTotalsOptions o;
        o.unit = unit;
        o.startDate = day(2026, 1, 1);
        o.endDate = day(2026, 3, 31);
        return o;
    }

    // The work table filled for `options`, in the order of `index`, and the form's pages.
    std::shared_ptr<const report::Document> print(MileageTotalsForm& form, const MileageTotalsOptions& options,
                                                  const QString& index, const MileageTotalsHeading& heading) {
        // An EXPECT and not an ASSERT, since a gtest ASSERT can't be used in a function that
        // returns a value.
        EXPECT_TRUE(tools.MakeRepMileTable(dataDir() + QStringLiteral("/")));
        module.repTempTable.open();
        writeMileageTotals(module.repTempTable, gatherMileageTotals(options));
        // An empty name leaves the table in its default order, by state and then unit; TruckIdIdx
        // puts the unit first. The forms break their groups and running totals on this order, so
        // it has to be set before the pages are generated.
        module.repTempTable.setIndexName(index);
        form.setHeading(heading);
        // The form is handed only its heading, so the pages must be made while the work table is
        // still open. The document stays usable after the table is closed.
        auto doc = form.generate();
        tools.CloseTable(module.repTempTable);
        return doc;
    }
};

// The field after the second mile sum and the one after the gallons are running totals that start
// again with each tractor. T1 has 165 miles in OR and 60 in WA, so its second line shows 225,
// while T2 starts at 0 with its fuel-only ID line.
TEST_F(MileageTotals, TractorThenStateListWithRunningTotalsAndGrandTotal) {
    TqrTripDetailByTruck form;
    const auto doc = print(form, firstQuarter(), QStringLiteral("TruckIdIdx"),
                           {QStringLiteral("Sorted by Tractor then State"),
                            mileageDateRangeLine(day(2026, 1, 1), day(2026, 3, 31)), false});
    ASSERT_EQ(1, doc->pageCount());
    // Comparing words instead of the enum makes a failure name the orientation.
    EXPECT_EQ(QStringLiteral("landscape"), doc->setup().orientation == report::Orientation::Landscape
                                               ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    EXPECT_EQ((QStringList{"1|ACME Trucking|Fuel & Mileage Totals|Sorted by Tractor then State|"
                           "From Date 01/01/2026 to 03/31/2026"}),
              bandTexts(*doc, BandKind::PageHeader));
    // Two trips' OR fuel of T1: 50.125 and 10.004 gallons, each rounded to hundredths.
    EXPECT_EQ((QStringList{
                  "1|OR|T1|130|30| 160 |5|0| 5 | 165 |60.13| 60.13 |$180.00",
                  "1|WA|T1|50|0| 50 |0|10| 10 | 225 |0.00| 60.13 |$0.00",
                  "1|ID|T2|0|0| 0 |0|0| 0 | 0 |40.00| 40.00 |$120.00",
                  "1|OR|T2|200|0| 200 |0|0| 0 | 200 |0.00| 40.00 |$0.00",
              }),
              bandTexts(*doc, BandKind::Detail));
    // The grand total adds up the rows of both tractors: 130 + 50 + 0 + 200 = 380 for the first
    // column and 60.13 + 40.00 = 100.13 gallons.
    EXPECT_EQ((QStringList{"1|Totals|380|30|410|5|10|15|425|100.13|$300.00|" + Note}),
              bandTexts(*doc, BandKind::Summary));
    EXPECT_EQ(1, bandTexts(*doc, BandKind::ColumnHeader).size());
    EXPECT_TRUE(bandTexts(*doc, BandKind::PageFooter).first().endsWith(QStringLiteral("|qrTripDetailByTruck")));
}

// Here the running totals go by state: in OR, T1's 165 miles and T2's 200 give 365 on the second
// line, and WA starts again at 60. This form prints gallons with one decimal, so 60.13 shows as
// 60.1.
TEST_F(MileageTotals, StateThenTractorPagePerState) {
    TqrTripGroupDetailByTruck form;
    const auto doc = print(form, firstQuarter(), QString(),
                           {QStringLiteral("Sorted by State then Tractor"), mileageTripRangeLine("1", "2"), true});
    // One page per jurisdiction, each with its headings and totals, no grand total.
    ASSERT_EQ(3, doc->pageCount());
    EXPECT_EQ(3, bandTexts(*doc, BandKind::GroupHeader).size());
    EXPECT_EQ((QStringList{
                  "1|ID|T2|0|0|0|0|0|0|0|40.0|40.0|$120.00",
                  "2|OR|T1|130|30|160|5|0|5|165|60.1|60.1|$180.00",
                  "2|OR|T2|200|0|200|0|0|0|365|0.0|60.1|$0.00",
                  "3|WA|T1|50|0|50|0|10|10|60|0.0|0.0|$0.00",
              }),
              bandTexts(*doc, BandKind::Detail));
    EXPECT_EQ((QStringList{
                  "1|Totals|0|0|0|0|0|0|0|40.0|$120.00|" + Note,
                  "2|Totals|330|30|360|5|0|5|365|60.1|$180.00|" + Note,
                  "3|Totals|50|0|50|0|10|10|60|0.0|$0.00|" + Note,
              }),
              bandTexts(*doc, BandKind::GroupFooter));
    EXPECT_TRUE(bandTexts(*doc, BandKind::Summary).isEmpty());
    EXPECT_TRUE(bandTexts(*doc, BandKind::PageFooter).last().endsWith(QStringLiteral("|qrTripGroupDetailByTruck")));
}

// The same form as in the test before, now in tractor order, breaks its pages on the tractor. T1's
// page adds OR and WA: 165 + 60 = 225 miles.
TEST_F(MileageTotals, TractorPagePerTractor) {
    TqrTripGroupDetailByTruck form;
    const auto doc = print(form, firstQuarter(), QStringLiteral("TruckIdIdx"),
                           {QStringLiteral("Sorted by Tractor then State"), QString(), false});
    ASSERT_EQ(2, doc->pageCount());
    EXPECT_EQ((QStringList{
                  "1|Totals|180|30|210|5|10|15|225|60.1|$180.00|" + Note,
                  "2|Totals|200|0|200|0|0|0|200|40.0|$120.00|" + Note,
              }),
              bandTexts(*doc, BandKind::GroupFooter));
}

TEST_F(MileageTotals, TripIdsCompareAsText) {
    MileageTotalsOptions o = firstQuarter();
    o.byDateRange = false;
    o.firstTripId = QStringLiteral("1");
    o.lastTripId = QStringLiteral("2");
    // "10" lies between "1" and "2": trip 3 counts, with its April line too.
    std::vector<MileageTotalsRow> rows = gatherMileageTotals(o);
    // The four rows are OR and WA for T1, ID and OR for T2. The units come first in the gathered
    // order, otherwise ID would lead.
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ(QStringLiteral("OR"), rows[0].stateId);
    EXPECT_EQ(QStringLiteral("T1"), rows[0].unitId);
    // 100 miles of trip 1 and 30 + 999 of trip 3.
    EXPECT_EQ(ledgrix::Fixed::fromInt(1129), rows[0].tml);
    EXPECT_EQ(QStringLiteral("Oregon"), rows[0].stateName);
    // "100" to "99" holds "2" only; "3" to "99" holds none of the trips.
    o.firstTripId = QStringLiteral("100");
    o.lastTripId = QStringLiteral("99");
    // As text, "1" and "10" both sort before "100", being its beginnings, and "2" sorts before
    // "99". Trip 2 alone is left, with its ID fuel and its OR miles.
    rows = gatherMileageTotals(o);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(QStringLiteral("T2"), rows[0].unitId);
    EXPECT_EQ(QStringLiteral("T2"), rows[1].unitId);
    // The end stays "99", and all three ids sort before "3".
    o.firstTripId = QStringLiteral("3");
    EXPECT_TRUE(gatherMileageTotals(o).empty());
}

// Both limits apply together: T1 has no ID row, its WA row is not selected, and T2's rows drop out
// with the tractor, so one row is left. Its tax paid is 20 + 4 from trips 1 and 3.
TEST_F(MileageTotals, SelectedTractorsAndStates) {
    MileageTotalsOptions o = firstQuarter();
    o.unitKeys = std::vector<std::int32_t>{1};
    o.stateIds = QStringList{QStringLiteral("OR"), QStringLiteral("ID")};
    const std::vector<MileageTotalsRow> rows = gatherMileageTotals(o);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(QStringLiteral("T1"), rows[0].unitId);
    EXPECT_EQ(amount("60.13"), rows[0].fuelQuantity);
    EXPECT_EQ(amount("24"), rows[0].fuelTaxPaid);
}

TEST_F(MileageTotals, NegativeFuelOfATripAddsItsGallonsMadePositive) {
    // Trip 1 has 50.125 gallons in OR for T1, trip 3 10.004. A correction nets
    // within its own trip first; a trip whose gallons sum below zero adds them
    // made positive. The cost is added as it comes.
    struct Case {
        const char* name;
        int trip;
        const char* gallons;
        const char* expected;
    };
    // Gallons are rounded trip by trip. Within trip 3, 10.004 - 4 = 6.004 gives 6.00, and with
    // trip 1's 50.13 that makes 56.13. On trip 4, -4 counts as 4.00: 50.13 + 10.00 + 4.00 = 64.13.
    // There -4.005 becomes 4.005 and then 4.01, so 64.14; rounding the unrounded sum 64.134 would
    // give 64.13.
    for (const Case& c : {Case{"within trip 3", 3, "-4", "56.13"}, Case{"a trip of its own", 4, "-4", "64.13"},
                          Case{"rounded made positive", 4, "-4.005", "64.14"}}) {
        SCOPED_TRACE(c.name);
        // Each round uses fuel key 5 and trip key 4 again, so the rows of the round before go
        // first. In the first round there is nothing to delete.
        sql("delete from zynTripFuel where FuelEntryKey = 5");
        sql("delete from zynTrip where TripKey = 4");
        addTrip(4, "4", 1, day(2026, 2, 10), day(2026, 2, 11));
        addFuel(5, c.trip, "OR", day(2026, 2, 10), "TF", c.gallons, "-12", "0");
        const std::vector<MileageTotalsRow> rows = gatherMileageTotals(firstQuarter());
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(QStringLiteral("T1"), rows[0].unitId);
        EXPECT_EQ(amount(c.expected), rows[0].fuelQuantity);
        // The cost keeps its sign in all three cases: 150 + 30 - 12 = 168.
        EXPECT_EQ(amount("168"), rows[0].fuelCost);
    }
}

TEST_F(MileageTotals, TrailersCountEachTripForEveryTrailer) {
    TqrTripDetailByTrailer form;
    const auto doc = print(form, firstQuarter(MileageUnit::Trailer), QStringLiteral("TruckIdIdx"),
                           {QStringLiteral("Sorted by Trailer then State"), QString(), false});
    // Trip 1's miles and fuel go to both trailers; trip 3 has none and counts nowhere.
    EXPECT_EQ((QStringList{
                  "1|OR|TRA|100|20| 120 |5|0| 5 | 125 |50.13| 50.13 |$150.00",
                  "1|WA|TRA|50|0| 50 |0|10| 10 | 185 |0.00| 50.13 |$0.00",
                  "1|ID|TRB|0|0| 0 |0|0| 0 | 0 |40.00| 40.00 |$120.00",
                  "1|OR|TRB|300|20| 320 |5|0| 5 | 325 |50.13| 90.13 |$150.00",
                  "1|WA|TRB|50|0| 50 |0|10| 10 | 385 |0.00| 90.13 |$0.00",
              }),
              bandTexts(*doc, BandKind::Detail));
    // 140.25 is 50.125 + 40 + 50.125, the gallons before rounding; the printed lines would add up
    // to 140.26. The 570 miles include trip 1's 185 twice, once for each trailer.
    EXPECT_EQ((QStringList{"1|Totals|500|40|540|10|20|30|570|140.25|$420.00|" + Note}),
              bandTexts(*doc, BandKind::Summary));
    EXPECT_TRUE(doc->outline(BandKind::ColumnHeader).first().contains(QStringLiteral("Trailer ID")));
}

// Page 2 holds OR for both trailers: 125 + 325 = 450 miles and 50.125 + 50.125 = 100.25 gallons,
// printed as 100.3. Trip 3's OR miles and fuel are missing because it has no trailer.
TEST_F(MileageTotals, TrailerPagePerState) {
    TqrTripGroupDtlByTrailer form;
    const auto doc = print(form, firstQuarter(MileageUnit::Trailer), QString(),
                           {QStringLiteral("Sorted by State then Trailer"), QString(), true});
    EXPECT_EQ(3, doc->pageCount());
    EXPECT_EQ((QStringList{
                  "1|Totals|0|0|0|0|0|0|0|40.0|$120.00|" + Note,
                  "2|Totals|400|40|440|10|0|10|450|100.3|$300.00|" + Note,
                  "3|Totals|100|0|100|0|20|20|120|0.0|$0.00|" + Note,
              }),
              bandTexts(*doc, BandKind::GroupFooter));
}

TEST_F(MileageTotals, RowWithoutMilesAndFuelPrintsNoLine) {
    // WA would sort after OR within T2, so a line printed for this row would be the last one. The
    // ID line of T2, with no miles but 40 gallons, still prints.
    addMiles(6, 2, "WA", day(2026, 1, 11), 0, 0, 0, 0);
    TqrTripDetailByTruck form;
    const auto doc = print(form, firstQuarter(), QStringLiteral("TruckIdIdx"), {});
    const QStringList lines = bandTexts(*doc, BandKind::Detail);
    EXPECT_EQ(4, lines.size());
    EXPECT_EQ(QStringLiteral("1|OR|T2|200|0| 200 |0|0| 0 | 200 |0.00| 40.00 |$0.00"), lines.last());
}

TEST_F(MileageTotals, OptionProblems) {
    const QString reversed = QStringLiteral(
        "The report start date must be earlier than the report end date. Solution: Change the dates so that the "
        "start date is earlier than the end date.");
    const QString noStart = QStringLiteral(
        "The Starting Trip ID for the Trip ID Filter is missing.Solution: Enter a starting Trip ID.");
    const QString noEnd = QStringLiteral(
        "The Ending Trip ID for the Trip ID Filter is missing.Solution: Enter an ending Trip ID.");
    // Only an end before the start is a problem; a report for a single day passes with an empty
    // text.
    MileageTotalsOptions sameDay = firstQuarter();
    sameDay.endDate = sameDay.startDate;
    MileageTotalsOptions backwards = firstQuarter();
    backwards.endDate = day(2025, 12, 31);
    MileageTotalsOptions noIds = firstQuarter();
    noIds.byDateRange = false;
    noIds.endDate = day(2025, 12, 31);  // the dates do not count for a trip id range
    MileageTotalsOptions oneId = noIds;
    oneId.firstTripId = QStringLiteral("1");
    MileageTotalsOptions noStates = firstQuarter(MileageUnit::Trailer);
    // An empty selection is not the same as none: a list without entries means nothing is ticked
    // and is refused, while an unset one means no limit. The unit decides whether the text speaks
    // of tractors or trailers.
    noStates.unitKeys = std::vector<std::int32_t>{};
    noStates.stateIds = QStringList{};
    const struct {
        const char* name;
        MileageTotalsOptions options;
        QString text;
    } cases[] = {
        {"same day", sameDay, QString()},
        {"reversed", backwards, reversed},
        {"no trip ids", noIds, noStart + QStringLiteral("\r\n") + noEnd},
        {"no last trip id", oneId, noEnd},
        {"empty selections", noStates,
         QStringLiteral("You must select at least one trailer to be able to print the report. Solution: Select at "
                        "least one trailer.\r\nYou must select at least one state to be able to print the report. "
                        "Solution: Select at least one state.")},
    };
    // Several problems come in one text, parted by a line break, in a fixed order: starting id
    // before ending id, trailers before states.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, mileageTotalsProblems(c.options).text()) << c.name;
}

// ---- the options dialogs

TEST_F(MileageTotals, TractorDialogProposesAndPrintsSelectedTractorOnPagesOfItsOwn) {
    TTripAnalysisForm dialog;
    // The proposed range ends at "10", the trip with the highest key and the latest dates, and not
    // at "2", the last one as text.
    EXPECT_EQ(QStringLiteral("1"), dialog.tripIDStartEdit->text());
    EXPECT_EQ(QStringLiteral("10"), dialog.tripIdEndEdit->text());
    EXPECT_EQ(2, dialog.TruckCheckTree->nodeCount());
    EXPECT_TRUE(dialog.TruckCheckTree->allChecked());
    EXPECT_EQ(QStringLiteral("AK - Alaska"), dialog.stateCheckTree->nodes().at(1)->text(0));
    EXPECT_FALSE(dialog.cbPrintSelected->isChecked());
    // Unticking T2 limits the report to T1.
    dialog.TruckCheckTree->nodes().at(1)->setCheckState(0, Qt::Unchecked);
    // The dialog ticks this option by itself once a tree is no longer fully ticked; the test never
    // touches the box.
    EXPECT_TRUE(dialog.cbPrintSelected->isChecked());
    dialog.rangeStartDate->setDate(QDate(2026, 1, 1));
    dialog.rangeEndDate->setDate(QDate(2026, 3, 31));
    // A page for each tractor means the group form, so the totals sit in a group footer. T2 is
    // left out and one page remains, with the same figures as T1's page in TractorPagePerTractor.
    dialog.cbNewPage->setChecked(true);
    ASSERT_TRUE(printedToPreview(dialog));
    EXPECT_EQ(1, previewed->pageCount());
    EXPECT_EQ((QStringList{"1|Totals|180|30|210|5|10|15|225|60.1|$180.00|" + Note}),
              bandTexts(*previewed, BandKind::GroupFooter));
    EXPECT_FALSE(module.repTempTable.active());
    EXPECT_TRUE(dialog.printBtn->isEnabled());
}

// The option box follows both trees, so the order of the clicks matters here: each check relies on
// the ticks left by the steps before it.
TEST_F(MileageTotals, TreeButtonsAndTheSelectedOption) {
    TTripAnalysisForm dialog;
    dialog.stateCheckTree->nodes().first()->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(dialog.cbPrintSelected->isChecked());
    // All tractors ticked does not drop the jurisdiction selection.
    dialog.SelectAllBtn->click();
    EXPECT_TRUE(dialog.cbPrintSelected->isChecked());
    // Now both trees are fully ticked, and the option goes off.
    dialog.stateSelectAllBtn->click();
    EXPECT_FALSE(dialog.cbPrintSelected->isChecked());
    // Clearing all states warns at once, on the click. Printing in that state brings the longer
    // error text and ends before a preview.
    script.expect(MessageKind::Warning, QStringLiteral("You must select at least one state to be able to print the report"));
    dialog.stateSelectNoneBtn->click();
    EXPECT_TRUE(dialog.cbPrintSelected->isChecked());
    script.expect(MessageKind::Error, QStringLiteral("You must select at least one state to be able to print the "
                                                     "report. Solution: Select at least one state."));
    dialog.printBtnClick();
    // Inverting an empty selection ticks every state, so the option goes off again.
    dialog.stateSelectInvertBtn->click();
    EXPECT_FALSE(dialog.cbPrintSelected->isChecked());
    // Clearing the tractors leaves the option off, unlike clearing the states, and no message is
    // scripted for this click.
    dialog.SelectNoneBtn->click();
    EXPECT_FALSE(dialog.cbPrintSelected->isChecked());
    EXPECT_EQ(0, previewCount);
    // Every node ticked: the option adds no condition.
    dialog.SelectAllBtn->click();
    dialog.cbPrintSelected->setChecked(true);
    // Both are left unset though the option is ticked, so the gathering is not limited to a list
    // of all keys.
    EXPECT_FALSE(dialog.options().unitKeys.has_value());
    EXPECT_FALSE(dialog.options().stateIds.has_value());
}

// The note is expected once for two prints. The first print already uses it up, although a missing
// trip id then ends that print with an error.
TEST_F(MileageTotals, TrailerDialogNotesTheOverstatementOnItsFirstPrintOnly) {
    TTripTrailerAnalysisForm dialog;
    EXPECT_EQ(QStringLiteral("TRA"), dialog.TrailerCheckTree->nodes().first()->text(0));
    dialog.rbTripRange->setChecked(true);
    EXPECT_FALSE(dialog.rbDateRange->isChecked());
    // The ending id keeps its proposed value, so the error names the starting id alone.
    dialog.tripIDStartEdit->setText(QString());
    script.expect(MessageKind::Information,
                  QStringLiteral("Note: This report will overstate the mileage on trips where multiple trailers are "
                                 "assigned"));
    script.expect(MessageKind::Error, QStringLiteral("The Starting Trip ID for the Trip ID Filter is missing."
                                                     "Solution: Enter a starting Trip ID."));
    dialog.printBtnClick();
    dialog.tripIDStartEdit->setText(QStringLiteral("1"));
    dialog.tripIdEndEdit->setText(QStringLiteral("2"));
    // Button 1 sorts by state and then trailer. No new page was asked for, so the list form
    // qrTripDetailByTrailer prints it, as the page footer shows.
    dialog.rgDetailsBy->button(1)->setChecked(true);
    ASSERT_TRUE(printedToPreview(dialog));
    EXPECT_EQ((QStringList{"1|ACME Trucking|Fuel & Mileage Totals|Sorted by State then Trailer|From Trip 1 to 2"}),
              bandTexts(*previewed, BandKind::PageHeader));
    EXPECT_TRUE(bandTexts(*previewed, BandKind::PageFooter).first().endsWith(QStringLiteral("|qrTripDetailByTrailer")));
}

TEST_F(MileageTotals, DialogWithoutTripsOffersOnlyClose) {
    // The trips have to go before the dialog is built, as the message comes up from its
    // constructor.
    sql("delete from zynTrip");
    script.expect(MessageKind::Information,
                  QStringLiteral("No trips have been entered. Go to Actions->Enter Trips to enter trip information. "
                                 "\r\nDriver, and trailer information must be entered before entering trip "
                                 "information."));
    TTripTrailerAnalysisForm dialog;
    EXPECT_FALSE(dialog.printBtn->isEnabled());
    EXPECT_FALSE(dialog.stateSelectAllBtn->isEnabled());
    // TRA and TRB are still in the database, yet the tree stays empty when there are no trips.
    EXPECT_EQ(0, dialog.TrailerCheckTree->nodeCount());
}

}  // namespace
}  // namespace ledgrix::test
