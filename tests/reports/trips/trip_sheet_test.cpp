// The trip sheet: its work table, its pages and recap through the page model,
// and the options dialog's choice of trips, long run and stop.
#include "report_fixture.h"

#include "platform/report/dataset_cursor.h"
#include "platform/ui/check_tree.h"
#include "reports/report_options_frame.h"
#include "reports/selected_only_option.h"
#include "reports/trips/qr_trip_sheet.h"
#include "reports/trips/trip_sheet_setup.h"
#include "reports/trips/trip_sheet_work_table.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <tuple>
#include <vector>

namespace ledgrix::test {
namespace {

using reports::trips::TtripSheetSetup;
using ui::Answer;
using ui::MessageKind;

// Runs the trip sheet from its options dialog, through the work table, to the pages and recaps,
// and checks each stage. The fixture holds one trip full of detail lines and one nearly empty
// trip. Most tests open the dialog, choose trips, announce the expected message or preview and
// then press print; others fill the work table directly or call the recap functions alone. The
// runs share the module's datasets and work table, so several tests also check that these are
// closed again and that the dialog's buttons are back in their resting state.
class TripSheet : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        openTables({&module.TripTable, &module.TripExpenseTable, &module.TripFuelTable, &module.tripMileageTable,
                    &module.TripRevenueTable, &module.TripDriverTable, &module.TripTrailerTable, &module.TruckTable,
                    &module.TrailerTable, &module.DriverTable});
        addTruck(7, "TRK7");
        // The trailing blank and the full middle name are there to be cleaned up: the page must
        // show "Smith, John Q".
        tripData.add(tables::Driver,
                     {{"DriverKey", 1}, {"LastName", "Smith "}, {"FirstName", "John"}, {"MiddleName", "Quincy"}});
        addDriver(2, "Jones", "Ann");
        for (int i = 1; i <= 3; ++i) addTrailer(i, QStringLiteral("TR%1").arg(i));

        // Trip 1: 60 mileage lines of 10 taxable loaded miles (600 miles, end
        // odometer = start + miles), tractor, reefer and other fuel, one revenue
        // and one negative expense line; two drivers and three trailers.
        addTrip(1, "T-100", day(2026, 1, 5), day(2026, 1, 10), 1000, 1600);
        // The odometer runs from 1010 to 1600 in steps of 10, so the last reading equals the
        // trip's end odometer and the 600 miles match the distance driven.
        for (int i = 1; i <= 60; ++i) addMiles(i, 1, "OR", day(2026, 1, 5), 10, 0, 0, 0, 1000 + 10 * i);
        addFuel(1, 1, "TF", "100", "400", "TA Salem", "Salem");
        addFuel(2, 1, "RF", "20", "70", "Flying J", "Portland");
        // DF is neither tractor nor reefer fuel. Its line is printed, but its 10 dollars enter
        // neither fuel total nor the cost per mile.
        addFuel(3, 1, "DF", "5", "10", "Pilot", "Eugene");
        tripData.add(tables::TripRevenue, {{"RevenueKey", 1},
                                           {"TripKey", 1},
                                           {"ItemDate", day(2026, 1, 10)},
                                           {"RevenueAmount", 1500},
                                           {"Quantity", 1},
                                           {"Rate", 1500},
                                           {"ItemCode", "RV"},
                                           {"ItemDesc", "Freight"},
                                           {"InvoiceNumber", "INV-1"}});
        // A negative expense lowers the cost: 400 tractor fuel plus 70 reefer fuel less 25 gives
        // 445.
        tripData.add(tables::TripExpense, {{"ItemEntryKey", 1},
                                           {"TripKey", 1},
                                           {"ItemCode", "TL"},
                                           {"ItemDesc", "Toll refund"},
                                           {"ItemAmount", -25},
                                           {"ItemDate", day(2026, 1, 8)},
                                           {"Quantity", 1},
                                           {"Rate", -25}});
        addTripDriver(1, 1, 1);
        addTripDriver(2, 1, 2);
        for (int i = 1; i <= 3; ++i) addTripTrailer(i, 1, i);

        // Trip 2: one revenue line only, no trailers, a driver missing from the
        // driver table, no end odometer.
        addTrip(2, "T-200", day(2026, 2, 1), day(2026, 2, 3), 2000, 0);
        tripData.add(tables::TripRevenue, {{"RevenueKey", 2},
                                           {"TripKey", 2},
                                           {"ItemDate", day(2026, 2, 2)},
                                           {"RevenueAmount", 300},
                                           {"Quantity", 1},
                                           {"Rate", 300},
                                           {"ItemCode", "RV"}});
        // Driver 99 is skipped without leaving an empty line, so the header names only Smith, who
        // comes second in trip-driver order.
        addTripDriver(3, 2, 99);
        addTripDriver(4, 2, 1);
    }

    void addTrip(int key, const char* id, ledgrix::Date start, ledgrix::Date end, int startOdo, int endOdo) {
        ReportTest::addTrip(key, id, 7, start, end, startOdo, endOdo);
    }
    // The log date is fixed at 6 January 2026, which lies inside trip 1 but before trips 3 and 4
    // of the comparison test. The price per unit is fixed too, so an average that differs from 4
    // must come from amount and gallons.
    void addFuel(int key, int trip, const char* code, const char* gallons, const char* paid, const char* stop,
                 const char* city) {
        tripData.add(tables::TripFuel, {{"FuelEntryKey", key},
                                        {"TripKey", trip},
                                        {"StateID", "OR"},
                                        {"LogDate", day(2026, 1, 6)},
                                        {"FuelQuantity", amount(gallons)},
                                        {"AmountPaid", amount(paid)},
                                        {"InvoiceNumber", QStringLiteral("F%1").arg(key)},
                                        {"TruckStop", stop},
                                        {"City", city},
                                        {"PricePerUnit", 4},
                                        {"ItemCode", code}});
    }

    // The dialog as the menu shows it, on the first show.
    std::unique_ptr<TtripSheetSetup> openDialog() {
        auto dialog = std::make_unique<TtripSheetSetup>();
        // FormShow is called directly, without a visible window; it fills the trip tree and sets
        // the default ranges that the tests start from.
        dialog->FormShow();
        return dialog;
    }
};

TEST_F(TripSheet, TwoTripsPrintTheirPagesAndRecaps) {
    auto dialog = openDialog();
    // The tree opens with every trip checked, so ticking this option prints both. Left on the
    // default date range, the run would find no trip.
    dialog->cbPrintSelect->setChecked(true);
    ASSERT_TRUE(printedToPreview(*dialog));
    const report::Document& doc = *previewed;

    // Trip 1 runs over two pages, trip 2 starts a page of its own.
    EXPECT_EQ(3, doc.pageCount());
    EXPECT_EQ((QStringList{"1|Trip Sheet", "2|Trip Sheet (cont.)", "3|Trip Sheet"}), itemTexts(doc, "title"));
    // Jones has no middle name, and the blank before the missing initial stays in the text. The
    // header repeats on the continuation page.
    EXPECT_EQ((QStringList{"1|Driver: Smith, John Q\nJones, Ann ", "2|Driver: Smith, John Q\nJones, Ann ",
                           "3|Driver: Smith, John Q"}),
              itemTexts(doc, "drivers"));
    EXPECT_EQ((QStringList{"1|Trailers: TR1,TR2,TR3", "2|Trailers: TR1,TR2,TR3", "3|Trailers: None listed"}),
              itemTexts(doc, "trailers"));
    EXPECT_EQ((QStringList{"1|Tractor: TRK7", "2|Tractor: TRK7", "3|Tractor: TRK7"}), itemTexts(doc, "tractor"));
    // The trip group prints once per trip, not on continuation pages.
    EXPECT_EQ((QStringList{"1|T-100", "3|T-200"}), itemTexts(doc, "tripId"));
    EXPECT_EQ((QStringList{"1|01/05/2026 to 01/10/2026", "3|02/01/2026 to 02/03/2026"}), itemTexts(doc, "tripDates"));
    // An end odometer of 0 counts as not entered: it prints as nothing, and trip 2 therefore gets
    // no difference item below.
    EXPECT_EQ((QStringList{"1|1000 to 1600", "3|2000 to "}), itemTexts(doc, "odometer"));
    EXPECT_EQ((QStringList{"1| Same "}), itemTexts(doc, "difference"));

    // Recap of each trip after its last line.
    const struct {
        const char* item;
        QStringList texts;
    } recap[] = {
        {"tractorPurchases", {"2|1", "3|0"}},
        {"tractorGallons", {"2|100", "3|0"}},
        {"tractorAmount", {"2|$400.00", "3|0.00"}},
        {"tractorAverage", {"2|$4.000", "3|0.000"}},
        {"reeferPurchases", {"2|1", "3|0"}},
        {"reeferAverage", {"2|$3.500", "3|0.000"}},
        {"expensePurchases", {"2|1", "3|0"}},
        {"expenseAmount", {"2|-$25.00", "3|0.00"}},
        {"revenueReceipts", {"2|1", "3|1"}},
        {"revenueAmount", {"2|$1,500.00", "3|$300.00"}},
        {"taxableLoaded", {"2|600", "3|0"}},
        {"totalMiles", {"2|600", "3|0"}},
        {"mpg", {"2|6.00"}},
        {"profitPerMile", {"2| $1.76 ", "3|$0.00"}},
        {"revenuePerMile", {"2| $2.50 ", "3|$0.00"}},
        {"costPerMile", {"2| $0.74 ", "3|$0.00"}},
    };
    // Trip 1 works out as 600 miles / 100 gallons = 6.00 mpg, 445 / 600 = 0.74 cost, 1500 / 600 =
    // 2.50 revenue and 1055 / 600 = 1.76 profit per mile. Trip 2 has no miles, so its per-mile
    // figures are zero, and with no tractor fuel it has no mpg item at all.
    for (const auto& r : recap)
        EXPECT_EQ(r.texts, itemTexts(doc, QString::fromLatin1(r.item))) << r.item;

    // Every line of both trips, fuel of any trip code listed, a negative amount in parentheses.
    const QStringList lines = itemTexts(doc, "line");
    // 60 mileage, 3 fuel, 1 revenue and 1 expense line of trip 1, plus the single revenue line of
    // trip 2.
    EXPECT_EQ(60 + 3 + 1 + 1 + 1, lines.size());
    // Lines are compared with their column padding, so a change of any column width shows up here,
    // including the 31 blanks at the end.
    EXPECT_EQ(QStringLiteral("1| 01/05/2026   OR      1010        10") + QString(31, QLatin1Char(' ')), lines.first());
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "2| 01/06/2026   OR   DF      5.000      10.00 F3         Pilot                  Eugene                 ")));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "2| 01/08/2026    TL       1.00     (25.00)     (25.00)            Toll refund                    ")));

    // The run leaves the shared datasets as it found them.
    EXPECT_FALSE(module.repTempTable.active());
    // A filter left on the mileage table, or a query left open, would carry over into whatever
    // uses the shared module next.
    EXPECT_FALSE(module.tripMileageTable.filtered());
    EXPECT_FALSE(module.tripDriverQuery.active());
    EXPECT_TRUE(dialog->printBtn->isEnabled());
    EXPECT_TRUE(dialog->CloseBtn->isEnabled());
    EXPECT_FALSE(dialog->abortBtn->isEnabled());
    // The bar went on through page building and stands at its end.
    EXPECT_EQ(dialog->prog->maximum(), dialog->prog->value());
    // Only two trips are printed, so a value above 2 shows that the bar counts more than the trips
    // loaded.
    EXPECT_GT(dialog->prog->value(), 2);
}

TEST_F(TripSheet, SecondRunStartsAfresh) {
    auto dialog = openDialog();
    dialog->cbTripRange->setChecked(true);
    // The end of the range already stands at 2, the highest trip key, so the first run prints trip
    // 2 alone.
    dialog->rangeStartTrip->setText(QStringLiteral("2"));
    ASSERT_TRUE(printedToPreview(*dialog));
    dialog->rangeStartTrip->setText(QStringLiteral("1"));
    dialog->rangeEndTrip->setText(QStringLiteral("1"));
    expectPreview();
    dialog->printBtnClick();
    EXPECT_EQ((QStringList{"1|Trip Sheet", "2|Trip Sheet (cont.)"}), itemTexts(*previewed, "title"));
    EXPECT_EQ((QStringList{"1|T-100"}), itemTexts(*previewed, "tripId"));
    // 60 + 3 + 1 + 1 lines of trip 1. Had the count of the first run been kept, trip 2's line
    // would make it 66.
    EXPECT_EQ(65, dialog->lineCounts().total());
}

TEST_F(TripSheet, BuildWorkTableLoadsATripOnce) {
    // The work table has to be created before it can be opened; tests that go through the dialog
    // leave this step to the run.
    ASSERT_TRUE(tools.CreateWorkTable(dataDir() + QStringLiteral("/")));
    module.repTempTable.open();
    TtripSheetSetup dialog;
    dialog.BuildWorkTable(1);
    // The repeated call must add neither rows nor counts, otherwise the totals below would double.
    dialog.BuildWorkTable(1);
    EXPECT_EQ(65, module.repTempTable.recordCount());
    EXPECT_EQ(60, dialog.lineCounts().mileage);
    EXPECT_EQ(3, dialog.lineCounts().fuel);
    EXPECT_EQ(1, dialog.lineCounts().revenue);
    EXPECT_EQ(1, dialog.lineCounts().expense);
    EXPECT_EQ(0, module.repTempTable.indexName().compare(QStringLiteral("ReportKey"), Qt::CaseInsensitive));
    // The work table reads in trip and kind order.
    module.repTempTable.last();
    EXPECT_EQ(QStringLiteral("E"), module.repTempTable.field(QStringLiteral("RecordType")).asString());
    module.repTempTable.close();
}

// Every row of the work table, field by field, in its order.
QStringList workRows(db::Table& work) {
    // Gives two work tables a form that can be compared. Column 0 is left out because row numbers
    // follow the order of loading. In the joined text, section n is therefore field n + 1: section
    // 0 is the trip and section 1 the record type. The walk leaves the table at its end.
    QStringList rows;
    for (work.first(); !work.eof(); work.next()) {
        QStringList values;
        for (int i = 1; i < work.fieldCount(); ++i)  // after the row number
            values << work.field(i).asString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Flattens a recap into one string so that two can be compared in a single check, with a readable
// difference on failure. A field missing from these lists is not compared, so a new field of the
// summary has to be added here too.
QString recapText(const data::TripSummary& s) {
    QStringList t;
    for (const ledgrix::Fixed f :
         {s.StartOdometer, s.EndOdometer, s.TotalMiles, s.TaxableMilesLoaded, s.TaxableMilesEmpty,
          s.NonTaxableMilesLoaded, s.NonTaxableMilesEmpty, s.RevenueAmount, s.ExpenseAmount, s.CostAmount,
          s.TractorFuelAmount, s.TractorFuelQuantity, s.ReeferFuelAmount, s.ReeferFuelQuantity})
        t << QString::fromStdString(f.toString());
    // OutsideRange is cast because a braced list in a range-for needs elements of one type.
    for (const int n : {s.TruckNo, s.MileageCount, s.RevenueCount, s.ExpenseCount, s.CostCount, s.TractorFuelCount,
                        s.ReeferFuelCount, int(s.OutsideRange)})
        t << QString::number(n);
    t << QString::fromStdString(s.StartDate.toIso()) << QString::fromStdString(s.EndDate.toIso());
    return t.join(QLatin1Char(' '));
}

TEST_F(TripSheet, TripsReadTogetherGiveTheRowsAndRecapsOfTripsReadOneByOne) {
    // Trips 3 and 4 share the key ranges of their lines, each with a line
    // dated outside the trip; trip 6 is listed, has a line and is gone from
    // the trip table.
    addTrip(3, "T-300", day(2026, 3, 1), day(2026, 3, 4), 0, 0);
    addTrip(4, "T-400", day(2026, 3, 2), day(2026, 3, 6), 500, 900);
    for (const auto& [key, trip, date, miles] : std::vector<std::tuple<int, int, ledgrix::Date, int>>{
             {70, 4, day(2026, 3, 2), 40}, {71, 3, day(2026, 3, 1), 30}, {72, 4, day(2026, 3, 9), 7},
             {73, 3, day(2026, 2, 27), 5}, {74, 3, day(2026, 3, 4), 20}, {75, 6, day(2026, 3, 4), 1}})
        addMiles(key, trip, "WA", date, miles, 1, 2, 3);
    addFuel(10, 4, "TF", "50.5", "200.25", "Pilot", "Yakima");
    addFuel(11, 3, "RF", "12", "48", "Loves", "Tacoma");
    addFuel(12, 3, "TF", "30", "120", "TA", "Olympia");
    for (const auto& [key, trip, date, money] : std::vector<std::tuple<int, int, ledgrix::Date, const char*>>{
             {20, 4, day(2026, 3, 3), "100.10"}, {21, 3, day(2026, 3, 2), "55"}, {22, 4, day(2026, 3, 20), "9"}})
        tripData.add(tables::TripRevenue, {{"RevenueKey", key},
                                           {"TripKey", trip},
                                           {"ItemDate", date},
                                           {"RevenueAmount", amount(money)},
                                           {"Quantity", 1},
                                           {"Rate", 1},
                                           {"ItemCode", "RV"}});
    // Entry key 30 occurs three times, twice within trip 3, so the key alone does not settle the
    // order there. The item code does: AA must come before TL although it was added later.
    for (const auto& [key, trip, code, money] : std::vector<std::tuple<int, int, const char*, const char*>>{
             {30, 3, "TL", "4.50"}, {30, 4, "LU", "10"}, {30, 3, "AA", "1.25"}, {31, 4, "TL", "-2"}})
        tripData.add(tables::TripExpense, {{"ItemEntryKey", key},
                                           {"TripKey", trip},
                                           {"ItemCode", code},
                                           {"ItemDesc", "x"},
                                           {"ItemAmount", amount(money)},
                                           {"ItemDate", day(2026, 3, 3)}});
    // Trips 4 and 3 come in one read (the reads grow from one trip).
    const std::vector<std::int32_t> trips{1, 2, 4, 3, 6};

    ASSERT_TRUE(tools.CreateWorkTable(dataDir() + QStringLiteral("/")));
    db::Table& work = module.repTempTable;
    work.open();
    reports::trips::TripSheetLineCounts together;
    reports::trips::TripSheetWorkTable lines(work);
    // The list of coming trips must be given before the first append, since it is what lets one
    // read fetch the lines of several trips ahead.
    lines.setComingTrips(trips);
    for (const std::int32_t trip : trips)
        EXPECT_TRUE(lines.append(trip, together)) << trip;
    // A trip that was already appended is refused with false, even though its lines were fetched
    // together with those of other trips.
    EXPECT_FALSE(lines.append(4, together));  // once per trip
    // The rows are taken now because the second load creates the work table anew.
    const QStringList rows = workRows(work);
    work.close();

    ASSERT_TRUE(tools.CreateWorkTable(dataDir() + QStringLiteral("/")));
    work.open();
    reports::trips::TripSheetLineCounts oneByOne;
    // A new loader for each trip has no list of coming trips and carries nothing over, so this is
    // the plain trip-by-trip load that the shared reads must match.
    for (const std::int32_t trip : trips)
        reports::trips::TripSheetWorkTable(work).append(trip, oneByOne);
    EXPECT_EQ(workRows(work), rows);
    work.close();
    // Trip 1 gives 65 rows and trip 2 one; the added lines are 6 mileage, 3 fuel, 3 revenue and 4
    // expense, 82 in all. Lines dated outside their trip and the line of the vanished trip 6 are
    // loaded as well.
    EXPECT_EQ(65 + 1 + 6 + 3 + 3 + 4, rows.size());
    EXPECT_EQ(oneByOne.total(), together.total());
    EXPECT_EQ(oneByOne.expense, together.expense);
    // The table reads trip by trip, each trip's lines in their key order.
    QStringList expenses;
    // Picks the expense rows and keeps trip and item code, which are sections 0 and 14 of the
    // joined row.
    for (const QString& row : rows)
        if (row.section(QLatin1Char('|'), 1, 1) == QLatin1String("E"))
            expenses << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char(' ') + row.section(QLatin1Char('|'), 14, 14);
    EXPECT_EQ((QStringList{"1 TL", "3 AA", "3 TL", "4 LU", "4 TL"}), expenses);

    // Each recap is the one the trip's detail tables give for its own dates.
    for (const std::int32_t trip : trips) {
        // The recaps come from the loader itself; the work table is closed by now. Trip 6 has no
        // trip record, hence no dates, and must give a null recap rather than an empty one.
        const data::TripSummary* read = lines.recap(trip);
        const auto dates = reports::trips::tripSheetDates(trip);
        ASSERT_EQ(dates.has_value(), read != nullptr) << trip;
        if (!read)
            continue;
        data::TripSummary walked;
        bool found = false;
        // Walks the trip's detail tables within the trip's own dates, as an independent source for
        // the same figures. The filters this walk uses are cleared after the loop.
        tools.CollectTripSummary(trip, walked, dates->start, dates->end, found);
        ASSERT_TRUE(found);
        EXPECT_EQ(recapText(walked), recapText(*read)) << trip;
    }
    module.ClearTripFilters();
}

TEST_F(TripSheet, OneTripForTheTripEntryDialog) {
    expectPreview();
    // Prints a single trip by its key without an options dialog, and must close the work table
    // just as a run from the dialog does.
    EXPECT_TRUE(reports::trips::printTripSheet(2));
    ASSERT_TRUE(previewed);
    EXPECT_EQ(1, previewed->pageCount());
    EXPECT_EQ((QStringList{"1|T-200"}), itemTexts(*previewed, "tripId"));
    EXPECT_FALSE(module.repTempTable.active());
}

TEST_F(TripSheet, OptionsOpenOnTheDefaultQuarterWithEveryTripChecked) {
    auto dialog = openDialog();
    // Latest trip 1 Feb 2026 lies in today's quarter: the quarter before today's.
    EXPECT_EQ(QDate(2025, 10, 1), dialog->rangeStartDate->date());
    EXPECT_EQ(QDate(2025, 12, 31), dialog->rangeEndDate->date());
    // The trip range starts out spanning the lowest to the highest trip key.
    EXPECT_EQ(QStringLiteral("1"), dialog->rangeStartTrip->text());
    EXPECT_EQ(QStringLiteral("2"), dialog->rangeEndTrip->text());
    EXPECT_TRUE(dialog->cbDateRange->isChecked());
    ASSERT_EQ(2, dialog->TripSelect->nodeCount());
    // The tree lists the latest trip first and shows the key in parentheses after the trip ID.
    EXPECT_EQ(QStringLiteral("T-200 (2)"), dialog->TripSelect->nodes().first()->text(0));
    EXPECT_TRUE(dialog->TripSelect->allChecked());

    // The default quarter holds no trip.
    script.expect(MessageKind::Error, "There were no trips in the trip number range you specified.");
    // The same box serves an empty date range, although its words speak of trip numbers.
    dialog->printBtnClick();
    EXPECT_TRUE(dialog->printBtn->isEnabled());
}

TEST_F(TripSheet, OptionsAreOneChoice) {
    auto dialog = openDialog();
    QTreeWidgetItem* node = dialog->TripSelect->nodes().first();
    node->setCheckState(0, Qt::Unchecked);  // the user unchecks a trip
    EXPECT_TRUE(dialog->cbPrintSelect->isChecked());
    EXPECT_FALSE(dialog->cbDateRange->isChecked());
    // With all trips checked again there is no selection left to speak of, so the option clears
    // itself.
    node->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(dialog->cbPrintSelect->isChecked());

    dialog->cbPrintSelect->setChecked(true);
    dialog->AllBtn->click();  // clears the selected-trips option and chooses no other
    EXPECT_FALSE(dialog->cbPrintSelect->isChecked());
    EXPECT_FALSE(dialog->cbDateRange->isChecked());
    EXPECT_FALSE(dialog->cbTripRange->isChecked());
    // With none of the three options ticked, the run finds no trips and says so instead of
    // printing all of them.
    script.expect(MessageKind::Error, reports::trips::NoTripsInRangeText);
    dialog->printBtnClick();

    dialog->rangeEndDate->setDate(QDate(2026, 12, 31));
    EXPECT_TRUE(dialog->cbDateRange->isChecked());
}

TEST_F(TripSheet, SelectedTripsWithNothingCheckedIsNoQuery) {
    auto dialog = openDialog();
    dialog->NoneBtn->click();
    dialog->cbPrintSelect->setChecked(true);
    // An empty selection has to end in this message before a query is built from a list without
    // keys.
    script.expect(MessageKind::Error, reports::trips::NoTripsInRangeText);
    dialog->printBtnClick();
    EXPECT_FALSE(module.repTempTable.active());
    EXPECT_TRUE(dialog->printBtn->isEnabled());
}

TEST_F(TripSheet, TooManySelectedTrips) {
    // Keys 3 to 101 are 99 trips; with the fixture's two that makes 101 checked trips, one over
    // the limit.
    for (int key = 3; key <= 101; ++key)
        addTrip(key, "X", day(2026, 2, 5), day(2026, 2, 6), 0, 0);
    auto dialog = openDialog();
    dialog->cbPrintSelect->setChecked(true);
    script.expect(MessageKind::Error, QStringLiteral("Too many trips selected. You can select a maximum of 100 trips."));
    dialog->printBtnClick();
}

TEST_F(TripSheet, TripNumberThatIsNoNumber) {
    auto dialog = openDialog();
    dialog->cbTripRange->setChecked(true);
    dialog->rangeEndTrip->setText(QStringLiteral("x2"));
    script.expect(MessageKind::Error, QStringLiteral("The ending trip \"x2\" is not a whole number. Solution: Type the "
                                                     "number of the last trip of the range."));
    dialog->printBtnClick();
    EXPECT_TRUE(dialog->printBtn->isEnabled());
}

TEST_F(TripSheet, TripsWithoutDetailLines) {
    // The trip exists and lies in the range but has no lines, which calls for a different message
    // than a range without trips.
    addTrip(5, "EMPTY", day(2026, 2, 10), day(2026, 2, 11), 0, 0);
    auto dialog = openDialog();
    dialog->cbTripRange->setChecked(true);
    dialog->rangeStartTrip->setText(QStringLiteral("5"));
    dialog->rangeEndTrip->setText(QStringLiteral("5"));
    script.expect(MessageKind::Error, "There were no detail records (fuel, mileage, expense, revenue) associated with "
                                      "the selected trip(s) therefore no tripsheet will be displayed.");
    dialog->printBtnClick();
    EXPECT_FALSE(module.repTempTable.active());
}

TEST_F(TripSheet, StopAnsweredNoGoesOnAndYesEndsSilently) {
    auto dialog = openDialog();
    dialog->cbPrintSelect->setChecked(true);
    // The user clicks the stop button while the first trip is handled.
    int steps = 0;
    // The hook runs whenever the report lets events through. Counting the steps makes the click
    // happen once per run, so each run asks for just one confirmation.
    ui::setProcessEventsHook([&] {
        if (++steps == 1)
            dialog->abortBtn->click();
    });
    script.expect(MessageKind::Confirmation, reports::StopReportConfirmText, Answer::No);
    expectPreview();
    dialog->printBtnClick();
    EXPECT_EQ(1, previewCount);

    // Setting the counter back to zero arms the hook again for the second run.
    steps = 0;
    script.expect(MessageKind::Confirmation, reports::StopReportConfirmText, Answer::Yes);
    dialog->printBtnClick();
    // The hook refers to locals of this test, so it must be gone before they are destroyed.
    ui::setProcessEventsHook({});
    // Still one preview, the one from the first run: after Yes the second run shows neither pages
    // nor a message.
    EXPECT_EQ(1, previewCount);
    EXPECT_TRUE(dialog->printBtn->isEnabled());
    EXPECT_TRUE(dialog->CloseBtn->isEnabled());
    EXPECT_FALSE(dialog->abortBtn->isEnabled());
    EXPECT_FALSE(module.repTempTable.active());
}

TEST_F(TripSheet, FailureInsideTheLoopIsShown) {
    auto dialog = openDialog();
    dialog->cbPrintSelect->setChecked(true);
    // The table is dropped after the dialog has opened, so the failure comes up while the trips
    // are being loaded.
    sql("drop table zynTripFuel");
    {
        RecordingMessages boxes;
        dialog->printBtnClick();
        // An ASSERT, since the next lines read the first box. Only its kind and the presence of a
        // text are checked, not the wording.
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(MessageKind::Error, boxes.boxes[0].kind);
        EXPECT_FALSE(boxes.boxes[0].text.isEmpty());
    }
    EXPECT_TRUE(dialog->printBtn->isEnabled());
    EXPECT_TRUE(dialog->CloseBtn->isEnabled());
    EXPECT_FALSE(module.repTempTable.active());
}

TEST_F(TripSheet, EmptyTripTableOffersOnlyClose) {
    sql("delete from zynTrip");
    // The message is expected before the dialog opens because it appears during FormShow.
    script.expect(MessageKind::Information, reports::NoTripsText);
    auto dialog = openDialog();
    EXPECT_EQ(0, dialog->TripSelect->nodeCount());
    EXPECT_FALSE(dialog->printBtn->isEnabled());
    EXPECT_FALSE(dialog->AllBtn->isEnabled());
    EXPECT_FALSE(dialog->NoneBtn->isEnabled());
    EXPECT_FALSE(dialog->InvertBtn->isEnabled());
    EXPECT_TRUE(dialog->CloseBtn->isEnabled());
}

TEST(TripSheetRecap, DifferenceMilesPerGallonAndPerMileFigures) {
    data::TripSummary s;
    s.StartOdometer = ledgrix::Fixed::fromInt(100);
    s.EndOdometer = ledgrix::Fixed::fromInt(90);
    s.TotalMiles = ledgrix::Fixed::fromInt(0);
    // The difference is end less start less the miles entered: 90 - 100 - 0 = -10, shown in
    // parentheses.
    EXPECT_EQ(QStringLiteral("(10)"), reports::trips::odometerDifference(s));
    s.EndOdometer = ledgrix::Fixed::fromInt(0);
    EXPECT_EQ(QString(), reports::trips::odometerDifference(s));

    s.TotalMiles = ledgrix::Fixed::fromInt(1000);
    s.TractorFuelQuantity = *ledgrix::Fixed::parse("150");
    s.RevenueAmount = ledgrix::Fixed::fromInt(500);
    s.CostAmount = ledgrix::Fixed::fromInt(1234);
    // 1000 miles / 150 gallons rounds to 6.67, (500 - 1234) / 1000 to -0.73 and 1234 / 1000 to
    // 1.23. Positive amounts have a blank on either side where a negative one has its parentheses.
    const reports::trips::TripSheetRecap r = reports::trips::tripSheetRecap(s);
    EXPECT_EQ(QStringLiteral("6.67"), r.mpg);
    EXPECT_EQ(QStringLiteral("($0.73)"), r.profitPerMile);
    EXPECT_EQ(QStringLiteral(" $1.23 "), r.costPerMile);
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(TripSheetBoxTexts, EachBoxSaysItsWords) {
    // Other tests expect some messages through the constants and would follow any change to them;
    // comparing with literals here pins the wording itself.
    EXPECT_EQ(QString(reports::trips::NoDetailRecordsText),
              QStringLiteral("There were no detail records (fuel, mileage, expense, revenue) associated with "
                             "the selected trip(s) therefore "
                             "no tripsheet will be displayed."));
    EXPECT_EQ(QString(reports::trips::NoTripsInRangeText),
              QStringLiteral("There were no trips in the trip number range you specified."));
}

}  // namespace ledgrix::test
