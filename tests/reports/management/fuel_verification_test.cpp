// The fuel purchase verification: its checks, the detail lines grouped by
// state or tractor, and the totals by state and tractor pair through the page
// model, and the dialog's option rules.
#include "report_fixture.h"

#include "platform/ui/check_tree.h"
#include "reports/management/fuel_purch_verification_form.h"
#include "reports/management/qr_fuel_purch_ver_totals.h"
#include "reports/management/qr_fuel_purch_verification.h"
#include "reports/management/radio_group.h"
#include "support/trip_data_builder.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

namespace ledgrix::test {
namespace {

namespace mgmt = reports::management;
namespace tables = data::tables;
using mgmt::FuelReportType;
using mgmt::FuelSelectPage;
using mgmt::FuelSort;
using mgmt::FuelType;
using mgmt::FuelVerificationOptions;

// Seeds two trips with fuel in two states once per test; each test then varies only the options
// and compares what detail() or totals() generates.
class FuelVerification : public ReportTest {
protected:
    // The base SetUp runs first, since the tables opened here belong to the module it prepares.
    // Trucks, states and item codes go in before the trips and fuel lines that refer to them by
    // key or code.
    void SetUp() override {
        ReportTest::SetUp();
        openTables({&module.TripTable, &module.TruckTable, &module.TripFuelTable, &module.tripMileageTable});
        TripDataBuilder rows;
        rows.add(tables::Truck, {{"TruckKey", 7}, {"TruckID", "TRK7"}})
            .add(tables::Truck, {{"TruckKey", 9}, {"TruckID", "TRK9"}});
        for (const char* state : {"OR", "WA"})
            rows.add(tables::StateTax, {{"StateId", state}});
        // "TF" and "RF" come with the item code table.
        rows.add(tables::ItemCode, {{"ItemCode", "DF"}, {"ItemCodeDesc", "DF"}, {"ItemCodeCategory", "F"}});
        rows.add(tables::Trip, {{"TripKey", 1}, {"TripID", "T-100"}, {"StartDate", day(2026, 1, 5)},
                                {"EndDate", day(2026, 1, 7)}, {"TruckNo", 7}})
            .add(tables::Trip, {{"TripKey", 2}, {"TripID", "T-200"}, {"StartDate", day(2026, 1, 8)},
                                {"EndDate", day(2026, 1, 10)}, {"TruckNo", 9}});
        // The January lines are the source of the expected sums below: Oregon has 100 + 20 + 80 +
        // 5 = 205 gallons for 808, Washington 50 + 10 = 60 gallons for 240. Changing a quantity or
        // an amount here shifts the group and grand totals of several tests.
        fuel(1, 1, "OR", day(2026, 1, 5), "TF", "100", "4", "400", "TA Salem", "Salem");
        fuel(2, 1, "OR", day(2026, 1, 6), "RF", "20", "3.5", "70", "Flying J", "Portland");
        fuel(3, 1, "WA", day(2026, 1, 7), "TF", "50", "4.2", "210", "Pilot", "Tacoma");
        fuel(4, 2, "OR", day(2026, 1, 8), "TF", "80", "4.1", "328", "TA Salem", "Salem");
        fuel(5, 2, "WA", day(2026, 1, 9), "RF", "10", "3", "30", "Pilot", "Tacoma");
        // A code that is neither TF nor RF. The detail report lists and adds it, while the totals
        // report leaves its 10 dollars out, which is why the two reports end on different grand
        // totals.
        fuel(6, 2, "OR", day(2026, 1, 10), "DF", "5", "2", "10", "Pilot", "Eugene");
        fuel(7, 2, "OR", day(2026, 2, 1), "TF", "999", "9", "999", "Late", "Later");  // outside the range
    }
    // The invoice number is made from the key, so purchase 3 prints as F3 and a printed line can
    // be traced back to its row. Price and amount paid are stored as given; nothing here makes
    // them agree with the gallons.
    void fuel(int key, int trip, const char* state, ledgrix::Date date, const char* code, const char* gallons,
              const char* price, const char* paid, const char* stop, const char* city) {
        TripDataBuilder().add(tables::TripFuel,
                              {{"FuelEntryKey", key}, {"TripKey", trip}, {"StateID", state}, {"LogDate", date},
                               {"FuelQuantity", amount(gallons)}, {"PricePerUnit", amount(price)},
                               {"AmountPaid", amount(paid)}, {"InvoiceNumber", QStringLiteral("F%1").arg(key)},
                               {"TruckStop", stop}, {"City", city}, {"ItemCode", code}});
    }
    // Sets only the dates. Fuel type, report type, sort order and selection keep their defaults,
    // which the first detail test shows to be tractor and reefer fuel sorted by state, date and
    // tractor.
    static FuelVerificationOptions january() {
        FuelVerificationOptions o;
        o.start = day(2026, 1, 1);
        o.end = day(2026, 1, 31);
        return o;
    }
    // Runs the detail report over the module's shared query. The query is opened before the form
    // is built and closed only after generate() has returned; closing and unpreparing it lets one
    // test call this several times with changed options. The returned document stays readable
    // after the close.
    std::shared_ptr<const report::Document> detail(const FuelVerificationOptions& o) {
        mgmt::setFuelDetailQuery(module.adhoc, o);
        module.adhoc.prepare();
        module.adhoc.open();
        mgmt::TqrFuelPurchVerification form(o);
        auto doc = form.generate();
        module.adhoc.close();
        module.adhoc.unprepare();
        return doc;
    }
    // Builds the totals in two stages: the purchases are summed into the work table, then the form
    // prints from there. The table has to be created before it is opened, and opened before it is
    // filled.
    std::shared_ptr<const report::Document> totals(const FuelVerificationOptions& o) {
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(mgmt::createFuelWorkTable(dataDir()));
        module.repTempTable.open();
        mgmt::fillFuelTotalsWorkTable(module.adhoc, o);
        mgmt::TqrFuelPurchVerTotals form(o);
        auto doc = form.generate();
        module.repTempTable.close();
        return doc;
    }
};

TEST_F(FuelVerification, DetailListsEveryCodeByStateWithTotals) {
    const auto doc = detail(january());
    EXPECT_EQ((QStringList{"1|Report Type: Tractor and Reefer Fuel"}), itemTexts(*doc, "option1"));
    EXPECT_EQ((QStringList{"1|Sort by State/Date/Tractor"}), itemTexts(*doc, "option2"));
    EXPECT_EQ((QStringList{"1|Fuel purchase between 01/01/2026 and 01/31/2026"}), itemTexts(*doc, "option3"));
    // Sorting by state makes one group per state, and the column heading is printed again for each
    // group.
    EXPECT_EQ((QStringList{"1|State: OR", "1|State: WA"}), itemTexts(*doc, "groupCaption"));
    const QString heading = QStringLiteral(
        "1|State Date       Tractor              Truckstop                 Invoice         City                 FT "
        "Quantity  PPG    Amt Pd   Trip");
    EXPECT_EQ((QStringList{heading, heading}), itemTexts(*doc, "heading"));
    const QStringList lines = itemTexts(*doc, "line");
    // Seven purchases are seeded and the February one falls out. The check is fatal because the
    // lines are indexed right after it.
    ASSERT_EQ(6, lines.size());
    EXPECT_EQ(QStringLiteral("1|OR    01/05/2026 TRK7                 TA Salem                  F1              Salem     "
                             "           TF   100.000  4.000   400.00 T-100               "),
              lines[0]);
    EXPECT_EQ(QStringLiteral("1|OR    01/06/2026 TRK7                 Flying J                  F2              Portland  "
                             "           RF    20.000  3.500    70.00 T-100               "),
              lines[1]);
    // Within Oregon the lines run by date, F1, F2, F4, F6, so the diesel purchase of 10 January is
    // at index 3 and the Washington lines F3 and F5 follow at 4 and 5.
    EXPECT_EQ(QStringLiteral("1|OR    01/10/2026 TRK9                 Pilot                     F6              Eugene    "
                             "           DF     5.000  2.000    10.00 T-200               "),
              lines[3]);
    EXPECT_TRUE(lines[4].startsWith("1|WA    01/07/2026 TRK7"));
    EXPECT_TRUE(lines[5].startsWith("1|WA    01/09/2026 TRK9"));
    // Oregon pays 400 + 70 + 328 + 10 = 808 and Washington 210 + 30 = 240. Every fuel code counts
    // here, DF included.
    EXPECT_EQ((QStringList{"1|                                                                                ---------- "
                           "Totals          205.00          808.00",
                           "1|                                                                                ---------- "
                           "Totals           60.00          240.00"}),
              itemTexts(*doc, "groupTotals"));
    // The sum of both groups: 205 + 60 gallons and 808 + 240 dollars.
    EXPECT_EQ((QStringList{"1|                                                                            Grand Totals      "
                           "             265.00        1,048.00"}),
              itemTexts(*doc, "grandTotals"));
    EXPECT_EQ((QStringList{"1|qrFuelPurchVerification"}), itemTexts(*doc, "componentName"));
}

TEST_F(FuelVerification, DetailByTractorOfReeferFuelOnly) {
    FuelVerificationOptions o = january();
    o.fuelType = FuelType::Reefer;
    o.sort = FuelSort::TractorState;
    const auto doc = detail(o);
    EXPECT_EQ((QStringList{"1|Report Type: Reefer Fuel only"}), itemTexts(*doc, "option1"));
    EXPECT_EQ((QStringList{"1|Sort by Tractor/State/Date"}), itemTexts(*doc, "option2"));
    // The group follows the first sort key, so the captions name tractors instead of states.
    EXPECT_EQ((QStringList{"1|Tractor: TRK7", "1|Tractor: TRK9"}), itemTexts(*doc, "groupCaption"));
    const QStringList lines = itemTexts(*doc, "line");
    // Only F2 and F5 are reefer purchases, one for each tractor.
    ASSERT_EQ(2, lines.size());
    // In this sort the tractor moves to the front of the line, ahead of state and date, so the
    // columns differ from those of the state sort.
    EXPECT_EQ(QStringLiteral("1|TRK9                    WA 01/09/2026 Pilot                     F5              Tacoma    "
                             "           RF    10.000  3.000    30.00 T-200               "),
              lines[1]);
}

TEST_F(FuelVerification, SelectionFollowsThePageShown) {
    FuelVerificationOptions o = january();
    o.printSelect = true;
    o.page = FuelSelectPage::Tractors;
    o.truckKeys = {9};
    o.states = {QStringLiteral("WA")};  // the states page is not shown: no effect
    // Truck 9 bought F4, F5 and F6 in January. Were the Washington choice applied as well, only F5
    // would remain, so the count of three proves that the hidden page is ignored.
    EXPECT_EQ(3, itemTexts(*detail(o), "line").size());
    o.page = FuelSelectPage::States;
    // The reverse case: truckKeys still holds 9 but now has no effect. Washington gives F3 and F5,
    // and the first of them belongs to the other tractor.
    const QStringList lines = itemTexts(*detail(o), "line");
    ASSERT_EQ(2, lines.size());
    EXPECT_TRUE(lines[0].startsWith("1|WA    01/07/2026 TRK7"));
    // Without the date range the February purchase comes in too.
    o.checkDates = false;
    o.page = FuelSelectPage::Tractors;
    const auto all = detail(o);
    // The three January lines of truck 9 plus F7 of 1 February.
    EXPECT_EQ(4, itemTexts(*all, "line").size());
    EXPECT_EQ((QStringList{"1|Ignore Dates"}), itemTexts(*all, "option3"));
}

TEST_F(FuelVerification, TotalsByStateAndTractor) {
    FuelVerificationOptions o = january();
    o.reportType = FuelReportType::TotalsOnly;
    o.sort = FuelSort::StateTractor;
    const auto doc = totals(o);
    // One row per state and tractor pair that has fuel, ordered by state and then tractor. The
    // lists below run in this order, so their third entry is always Washington with TRK7.
    EXPECT_EQ((QStringList{"1|OR", "1|OR", "1|WA", "1|WA"}), itemTexts(*doc, "id1"));
    EXPECT_EQ((QStringList{"1|TRK7", "1|TRK9", "1|TRK7", "1|TRK9"}), itemTexts(*doc, "id2"));
    // A pair without tractor fuel prints a bare 0, with neither decimals nor a dollar sign.
    // Washington with TRK9 bought reefer fuel only.
    EXPECT_EQ((QStringList{"1|100.00", "1|80.00", "1|50.00", "1|0"}), itemTexts(*doc, "tfGal"));
    EXPECT_EQ((QStringList{"1|$400.00", "1|$328.00", "1|$210.00", "1|0"}), itemTexts(*doc, "tfCost"));
    EXPECT_EQ((QStringList{"1|$4.00", "1|$4.10", "1|$4.20", "1|0"}), itemTexts(*doc, "tfPrice"));
    // Reefer fuel of a pair with tractor fuel lands on the same row.
    EXPECT_EQ((QStringList{"1|20.00", "1|0", "1|0", "1|10.00"}), itemTexts(*doc, "rfGal"));
    EXPECT_EQ((QStringList{"1|$3.50", "1|0", "1|0", "1|$3.00"}), itemTexts(*doc, "rfPrice"));
    // Row cost is tractor plus reefer fuel: 400 + 70 = 470 for the first pair. The second stays at
    // 328 because the DF purchase of 10 is not part of it.
    EXPECT_EQ((QStringList{"1|$470.00", "1|$328.00", "1|$210.00", "1|$30.00"}), itemTexts(*doc, "totalCost"));
    // Group price: cost over gallons (728 / 180).
    EXPECT_EQ((QStringList{"1|180.00", "1|50.00"}), itemTexts(*doc, "group_tfGal"));
    // 728 / 180 is 4.044, printed as 4.04. Averaging the two row prices, 4.00 and 4.10, would give
    // 4.05, so this value tells the two methods apart.
    EXPECT_EQ((QStringList{"1|$4.04", "1|$4.20"}), itemTexts(*doc, "group_tfPrice"));
    EXPECT_EQ((QStringList{"1|$3.50", "1|$3.00"}), itemTexts(*doc, "group_rfPrice"));
    // 470 + 328 = 798, which is 10 less than the Oregon total of the detail report.
    EXPECT_EQ((QStringList{"1|$798.00", "1|$240.00"}), itemTexts(*doc, "group_totalCost"));
    // Grand price: the average of the rows' prices, over the rows that have one.
    EXPECT_EQ((QStringList{"1|230.00"}), itemTexts(*doc, "grand_tfGal"));
    EXPECT_EQ((QStringList{"1|$938.00"}), itemTexts(*doc, "grand_tfCost"));
    // (4.00 + 4.10 + 4.20) / 3 = 4.10. The pair without tractor fuel is left out of the count; as
    // a fourth row priced zero it would pull the average to about 3.08. Cost over gallons, 938 /
    // 230, would print 4.08.
    EXPECT_EQ((QStringList{"1|$4.10"}), itemTexts(*doc, "grand_tfPrice"));
    // (3.50 + 3.00) / 2 = 3.25, where cost over gallons, 100 / 30, would be 3.33.
    EXPECT_EQ((QStringList{"1|$3.25"}), itemTexts(*doc, "grand_rfPrice"));
    // 938 of tractor fuel plus 100 of reefer fuel.
    EXPECT_EQ((QStringList{"1|$1,038.00"}), itemTexts(*doc, "grand_totalCost"));
    EXPECT_EQ((QStringList{"1|Fuel Purchase Verification Summary Report"}), itemTexts(*doc, "title"));
}

TEST_F(FuelVerification, ReeferOnlyTotalsByTractorPriceZeroWithoutTractorFuel) {
    FuelVerificationOptions o = january();
    o.reportType = FuelReportType::TotalsOnly;
    o.fuelType = FuelType::Reefer;
    o.sort = FuelSort::TractorState;
    const auto doc = totals(o);
    // Pairs without reefer fuel get no row at all, so TRK7 appears with Oregon only and TRK9 with
    // Washington only. The tractor sort also puts the tractor in id1 and the state in id2.
    EXPECT_EQ((QStringList{"1|TRK7", "1|TRK9"}), itemTexts(*doc, "id1"));
    EXPECT_EQ((QStringList{"1|OR", "1|WA"}), itemTexts(*doc, "id2"));
    // No row has a tractor fuel price, so there is nothing to average and the grand price prints
    // as 0.
    EXPECT_EQ((QStringList{"1|0"}), itemTexts(*doc, "grand_tfPrice"));
    EXPECT_EQ((QStringList{"1|$3.25"}), itemTexts(*doc, "grand_rfPrice"));
    EXPECT_EQ((QStringList{"1|$100.00"}), itemTexts(*doc, "grand_totalCost"));
}

// Works on plain options without tables or a dialog. It has a suite name of its own because
// GoogleTest does not allow TEST and TEST_F under one suite name.
TEST(FuelVerificationChecks, ProblemsAreCollected) {
    FuelVerificationOptions o;
    o.start = ledgrix::Date::fromYmd(2026, 2, 1);
    o.end = ledgrix::Date::fromYmd(2026, 1, 31);
    o.printSelect = true;
    o.page = FuelSelectPage::States;
    o.truckKeys = {7};  // the tractor page is not shown
    const reports::ReportProblems problems = mgmt::checkFuelVerification(o);
    // The checks do not stop at the first failure. Both messages are kept and joined in the order
    // dates, then selection.
    EXPECT_EQ(2, problems.count());
    EXPECT_EQ(QStringLiteral(
                  "The report start date must be earlier than the report end date. \r\nSolution: Change the dates so "
                  "that the start date is earlier than the end date.\r\nYou have check \"Print selected states / "
                  "tractors only\" however there are no states or tractors selected. \r\nSolution: Check at least one "
                  "state or tractor by clicking on the little box to the left of each state / tractor,\r\n          or "
                  "clear the checkmark on \"Print selected states / tractors only\"."),
              problems.text());
    o.checkDates = false;  // the range is not checked when it is off
    o.end = o.start;
    // With the tractor page shown, truck key 7 counts as a selection, so the second problem goes
    // away without any change to the chosen keys.
    o.page = FuelSelectPage::Tractors;
    EXPECT_TRUE(mgmt::checkFuelVerification(o).isEmpty());
}

TEST_F(FuelVerification, DialogOptionRules) {
    mgmt::TfuelPurchVerificationForm dialog;
    EXPECT_EQ(2, dialog.rgFuelType->itemIndex());
    EXPECT_EQ(2, dialog.TruckSelect->nodeCount());
    // Each expected box is scripted before the click that opens it, with its exact words and, for
    // a question, the answer to give.
    script.expect(ui::MessageKind::Information, "The totals reports require that you select either of the last two "
                                                "sort options.");
    // Choosing a totals report while a detail sort is set shows the box and moves the sort to
    // index 2, the first one that totals accept.
    dialog.rgReportType->button(1)->click();
    EXPECT_EQ(2, dialog.rgSortOption->itemIndex());
    dialog.rgFuelType->button(0)->click();  // a totals sort already: nothing to say

    script.expect(ui::MessageKind::Information, "This sort option requires that you print report details.");
    // The rule works the other way too: picking a detail sort while a totals report is set puts
    // the report type back to index 0.
    dialog.rgSortOption->button(1)->click();
    EXPECT_EQ(0, dialog.rgReportType->itemIndex());

    script.expect(ui::MessageKind::Confirmation, "This will print all fuel purchases. Are you sure?", ui::Answer::No);
    dialog.cbCheckDates->click();
    // Answering No undoes the click, so the date range stays in force.
    EXPECT_TRUE(dialog.cbCheckDates->isChecked());

    // Invert of a full tree empties it and asks for a selection at Print.
    dialog.tripInvertSelectBtn->click();
    // Inverting the selection also ticks the print-selected box by itself. Without that tick an
    // empty tree would not count as a missing selection.
    EXPECT_TRUE(dialog.cbPrintSelect->isChecked());
    EXPECT_EQ(0, dialog.stateSelect->checkedCount());
    script.expect(ui::MessageKind::Error,
                  QStringLiteral("You have check \"Print selected states / tractors only\" however there are no "
                                 "states or tractors selected. \r\nSolution: Check at least one state or tractor by "
                                 "clicking on the little box to the left of each state / tractor,\r\n          or "
                                 "clear the checkmark on \"Print selected states / tractors only\"."));
    dialog.printBtnClick();
    // The error ends printing before a report is built. Only the selection problem is scripted, so
    // the dialog's own dates have to pass the check.
    EXPECT_EQ(0, previewCount);
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(FuelVerificationBoxTexts, EachBoxSaysItsWords) {
    // Compares the constants themselves, while the dialog test above spells out the same words; a
    // changed wording has to be updated in both places.
    EXPECT_EQ(QString(mgmt::FuelAllDatesConfirmText),
              QStringLiteral("This will print all fuel purchases. Are you sure?"));
    EXPECT_EQ(QString(mgmt::FuelSortNeedsDetailText),
              QStringLiteral("This sort option requires that you print report details."));
    EXPECT_EQ(QString(mgmt::FuelTotalsNeedLastSortsText),
              QStringLiteral("The totals reports require that you select either of the last two sort options."));
}

}  // namespace ledgrix::test
