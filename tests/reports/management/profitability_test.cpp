// The profitability reports: both work tables for a small fleet, the fleet
// totals and summary pages through the page model with their rounding, and
// the options' checks.
#include "reports/trips/report_fixture.h"

#include "platform/ui/check_tree.h"
#include "reports/management/profitability_report_setup.h"
#include "reports/management/profitability_work_table.h"
#include "reports/management/qr_profitability_breakdown.h"
#include "reports/management/qr_profitability_report.h"
#include "reports/management/report_work_table.h"
#include "support/trip_data_builder.h"

#include "platform/report/page_painter.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <zlib.h>

namespace ledgrix::test {
namespace {

using reports::management::FleetFigures;
using reports::management::ProfitabilityWorkTable;
using reports::management::TProfitabilityReportSetup;
using reports::management::TqrProfitabilityBreakdown;
using reports::management::TqrProfitabilityReport;
using ui::MessageKind;
namespace tables = data::tables;

// The page footer is left out of the outline, so the expected lists below hold the other bands
// alone.
QStringList bodyLines(const report::Document& doc) { return outlineLines(doc, {QStringLiteral("PageFooter")}); }

// Line by line, so a failure names the line.
void expectLines(const QStringList& actual, const QStringList& expected) {
    // The sizes must match before the loop runs, as it indexes both lists with the same i. A fatal
    // assertion returns from this helper, not from the test that called it.
    ASSERT_EQ(actual.size(), expected.size()) << actual.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "line " << i;
}

// Seeds two trips that differ in tractor, drivers and item codes, so that fleet, per-driver and
// per-tractor figures come out different. The expected numbers in the tests are worked out from
// these rows; changing one amount here moves several totals, rates and percentages below.
class Profitability : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        openTables({&module.TripTable, &module.TripExpenseTable, &module.TripFuelTable, &module.TripRevenueTable,
                    &module.tripMileageTable, &module.TruckTable, &module.ItemCodeTable, &module.DriverTable});
        TripDataBuilder rows;
        // Driver 1 has a middle name and prints as "Smith, John Q"; driver 2 has none and prints
        // as "Jones, Ann". Driver 3 is put on no trip, which gives the summary a driver with
        // nothing but an end row.
        rows.add(tables::Driver, {{"DriverKey", 1}, {"LastName", "Smith"}, {"FirstName", "John"}, {"MiddleName", "Quincy"}})
            .add(tables::Driver, {{"DriverKey", 2}, {"LastName", "Jones"}, {"FirstName", "Ann"}})
            .add(tables::Driver, {{"DriverKey", 3}, {"LastName", "Doe"}, {"FirstName", "Jane"}});
        rows.add(tables::Truck, {{"TruckKey", 7}, {"TruckID", "TRK7"}})
            .add(tables::Truck, {{"TruckKey", 8}, {"TruckID", "TRK8"}});
        // Code XX, used by an expense of trip 2, has no row here on purpose: it is the one that
        // prints as "** Error **". The fuel codes TF and RF have no row either, yet print as
        // Tractor Fuel and Reefer Fuel.
        rows.add(tables::ItemCode, {{"ItemCode", "RV"}, {"ItemCodeDesc", "Freight"}, {"ItemCodeCategory", "R"}})
            .add(tables::ItemCode, {{"ItemCode", "TL"}, {"ItemCodeDesc", "Tolls"}, {"ItemCodeCategory", "V"}});
        // Trip 1: tractor 7, drivers 1 and 2, 1000 miles (800 loaded, 200 empty).
        rows.add(tables::Trip, {{"TripKey", 1}, {"TripID", "T1"}, {"StartDate", day(2026, 1, 5)},
                                {"EndDate", day(2026, 1, 9)}, {"TruckNo", 7}});
        // Both drivers share trip 1, and the driver summary credits the whole trip to each of
        // them. Driver 1 gets 1000 miles and 2000 revenue; driver 2 gets the same plus trip 2, so
        // 1400 miles and 3000.
        rows.add(tables::TripDriver, {{"TripDriverNo", 1}, {"TripKey", 1}, {"DriverKey", 1}})
            .add(tables::TripDriver, {{"TripDriverNo", 2}, {"TripKey", 1}, {"DriverKey", 2}});
        // Loaded miles are 600 taxable plus 200 non-taxable, 800 in all; empty miles are 100 plus
        // 100, 200 in all.
        mileage(1, 1, day(2026, 1, 5), 600, 100, 200, 100);
        revenue(1, 1, day(2026, 1, 9), "RV", "1", "2000");
        fuel(1, 1, day(2026, 1, 6), "TF", "150", "600");
        // Reefer fuel counts as a fuel cost but not in miles per gallon or the price per gallon.
        // Trip 1 gives 1000 / 150 = 6.67 MPG and 600 / 150 = 4.00 a gallon; adding these 10
        // gallons would turn the MPG into 6.25.
        fuel(2, 1, day(2026, 1, 6), "RF", "10", "40");
        // The amount is the total for the row, not a unit price: quantity 2 with 35.50 adds 35.50
        // to the cost, not 71.00.
        expense(1, 1, day(2026, 1, 7), "TL", "2", "35.50");
        // Trip 2: tractor 8, driver 2, 400 loaded miles; a revenue row without
        // an amount and one outside the period count nowhere.
        rows.add(tables::Trip, {{"TripKey", 2}, {"TripID", "T2"}, {"StartDate", day(2026, 2, 1)},
                                {"EndDate", day(2026, 2, 3)}, {"TruckNo", 8}});
        rows.add(tables::TripDriver, {{"TripDriverNo", 3}, {"TripKey", 2}, {"DriverKey", 2}});
        mileage(2, 2, day(2026, 2, 1), 400, 0, 0, 0);
        revenue(2, 2, day(2026, 2, 2), "RV", "1", "1000");
        // RevenueAmount is not set here. The row must not raise the quantity either: the fleet's
        // RV quantity stays at 2, not 3.
        rows.add(tables::TripRevenue,
                 {{"RevenueKey", 3}, {"TripKey", 2}, {"ItemDate", day(2026, 2, 2)}, {"Quantity", 1}, {"ItemCode", "RV"}});
        // Dated one day after the period's last day, 31 March. If it were counted, fleet revenue
        // would be 3500 instead of 3000.
        revenue(4, 2, day(2026, 4, 1), "RV", "1", "500");
        fuel(3, 2, day(2026, 2, 2), "TF", "50", "210");
        // The only use of a code that has no ItemCode row. It belongs to trip 2, so it shows up
        // for driver 2 and tractor 8 but not for driver 1 or tractor 7.
        expense(2, 2, day(2026, 2, 2), "XX", "1", "10");
    }

    // The four mile counts go in the order taxable loaded, taxable empty, non-taxable loaded,
    // non-taxable empty. They are all plain ints, so a swapped pair compiles and quietly shifts
    // the loaded and empty totals.
    void mileage(int key, int trip, ledgrix::Date date, int tml, int tme, int ntml, int ntme) {
        TripDataBuilder().add(tables::TripMileage,
                              {{"MileKey", key}, {"TripKey", trip}, {"ItemDate", date}, {"StateID", "OR"},
                               {"TaxableMilesLoaded", tml}, {"TaxableMilesEmpty", tme},
                               {"NonTaxableMilesLoaded", ntml}, {"NonTaxableMilesEmpty", ntme}});
    }
    // Quantity and amount come as text and go through amount(), so a value such as 35.50 is never
    // written as a binary floating-point literal.
    void revenue(int key, int trip, ledgrix::Date date, const char* code, const char* qty, const char* amt) {
        TripDataBuilder().add(tables::TripRevenue, {{"RevenueKey", key}, {"TripKey", trip}, {"ItemDate", date},
                                                    {"Quantity", amount(qty)}, {"RevenueAmount", amount(amt)},
                                                    {"ItemCode", code}});
    }
    void fuel(int key, int trip, ledgrix::Date date, const char* code, const char* qty, const char* amt) {
        TripDataBuilder().add(tables::TripFuel, {{"FuelEntryKey", key}, {"TripKey", trip}, {"StateID", "OR"},
                                                 {"LogDate", date}, {"FuelQuantity", amount(qty)},
                                                 {"AmountPaid", amount(amt)}, {"ItemCode", code}});
    }
    void expense(int key, int trip, ledgrix::Date date, const char* code, const char* qty, const char* amt) {
        TripDataBuilder().add(tables::TripExpense, {{"ItemEntryKey", key}, {"TripKey", trip}, {"ItemCode", code},
                                                    {"ItemDate", date}, {"Quantity", amount(qty)},
                                                    {"ItemAmount", amount(amt)}});
    }

    // Reads the whole work table in its current index order, one string per row with the cells
    // joined by a bar. The order is part of what the tests compare, so the summary tests set the
    // index before calling this. A field whose text is empty leaves an empty cell, as in the
    // trailing bar of the mileage rows.
    QStringList workRows(const QStringList& fields) {
        QStringList rows;
        db::Table& work = module.repTempTable;
        for (work.first(); !work.eof(); work.next()) {
            QStringList cells;
            for (const QString& f : fields)
                cells << work.field(f).asString();
            rows << cells.join(QLatin1Char('|'));
        }
        // Puts the cursor back on the first row instead of leaving it at the end of the table.
        work.first();
        return rows;
    }

    // Fixed at four decimals so that rounding shows: 200 / 1400 as a percentage reads 14.2857, and
    // whole numbers are padded, as in 3000.0000.
    static QString text(ledgrix::Fixed v) { return QString::fromStdString(v.toString(4)); }
};

TEST_F(Profitability, FleetTotalsWorkTableAndFigures) {
    db::Table& work = module.repTempTable;
    // The table has to be created before it can be opened and filled; without it the rest of the
    // test has nothing to run on, hence the fatal assertion.
    ASSERT_TRUE(ProfitabilityWorkTable::CreateWorkTable(work, reports::management::ReportWorkTable::dataDirectoryPrefix()));
    work.open();
    const FleetFigures fleet = ProfitabilityWorkTable(work, day(2026, 1, 1), day(2026, 3, 31)).buildFleetTotals();
    // Rows of both trips are summed per item code under DetailKey 0: TF is 150 + 50 = 200 gallons
    // and 600 + 210 = 810. The digit that starts ItemType keeps revenue, fuel and expense in print
    // order.
    EXPECT_EQ(workRows({"DetailKey", "ItemType", "ItemCode", "Quantity", "Amount"}),
              (QStringList{"0|1REV|RV|2|3000", "0|2FUEL|RF|10|40", "0|2FUEL|TF|200|810", "0|3EXP|TL|2|35.5",
                           "0|3EXP|XX|1|10"}));
    // Cost is 850 fuel plus 45.50 expense, 895.50. Deadhead is 200 empty of 1400 miles, 14.2857
    // percent. MPG is 1400 / 200 and the fuel price 810 / 200, both on tractor fuel alone.
    EXPECT_EQ((QStringList{text(fleet.FleetTotalRevenue), text(fleet.FleetTotalCost), text(fleet.FleetTotalMiles),
                           text(fleet.FleetDeadheadPct), text(fleet.FleetMilesPerGallon), text(fleet.FleetFuelCostPerGallon),
                           text(fleet.FleetTractorFuelQuantity)}),
              (QStringList{"3000.0000", "895.5000", "1400.0000", "14.2857", "7.0000", "4.0500", "200.0000"}));

    TqrProfitabilityReport form(fleet);
    // Revenue percentages are taken of total revenue, fuel and expense percentages of total cost:
    // tractor fuel is 810 / 895.50 = 90.5%. Net profit is a share of revenue, 2104.50 / 3000 =
    // 70.15, printed as 70.2%. Group rates come from the group's amount, not from the printed
    // lines: expense is 45.50 / 1400 = 0.03, although its two lines show 0.03 and 0.01.
    EXPECT_EQ(bodyLines(*form.generate()),
              (QStringList{
                  "1 Title QRBand1: Code | Quantity | Amount | Fleet | $/Mile | % of | Total",
                  "1 PageHeader pageHeader: ACME Trucking | Profitability Report - Fleet Totals | Overall Fleet Miles: 1,400.0",
                  "1 GroupHeader QRGroup2: Revenue:",
                  "1 Detail QRSubDetail1: Freight | 2.0 | 3,000.00 | 2.14 | 100.0%",
                  "1 GroupFooter truckGroupFooter: Total Revenue: | 3,000.00 | 2.14 | 100.0%",
                  "1 GroupHeader QRGroup2: Fuel:",
                  "1 Detail QRSubDetail1: Reefer Fuel | 10.0 | 40.00 | 0.03 | 4.5%",
                  "1 Detail QRSubDetail1: Tractor Fuel | 200.0 | 810.00 | 0.58 | 90.5%",
                  "1 GroupFooter truckGroupFooter: Total Fuel: | 850.00 | 0.61",
                  "1 GroupHeader QRGroup2: Expense:",
                  "1 Detail QRSubDetail1: Tolls | 2.0 | 35.50 | 0.03 | 4.0%",
                  "1 Detail QRSubDetail1: ** Error ** | 1.0 | 10.00 | 0.01 | 1.1%",
                  "1 GroupFooter truckGroupFooter: Total Expense: | 45.50 | 0.03",
                  "1 Summary TotalsBand: Total Cost: | 895.50 | 0.64 | 100.0% | Net Profit: | 2,104.50 | 1.50 | 70.2% | Fleet "
                  "Summary | MPG: | 7.00 | Avg Fuel Cost/Gal: | 4.05 | Loaded Miles: | 1,200.0 | Empty Miles: | 200.0 | "
                  "Total Miles: | 1,400.0 | Deadhead % | 14.3% | Rev/Ld Mile: | 2.50 | Rev/Ttl Mile: | 2.14",
              }));
}

// The page content streams of a PDF file, inflated.
QByteArray pdfContent(const QString& path) {
    // A file that cannot be opened gives empty content, which then fails the caller's search for
    // the colour operator.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    QByteArray content;
    for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at)) {
        // Skips the six letters of "stream" and then the line end after it, either CR LF or a lone
        // LF. The compressed data must start at exactly this byte, or zlib rejects its header.
        qsizetype begin = at + 6;
        if (pdf.mid(begin, 2) == "\r\n")
            begin += 2;
        else if (pdf.at(begin) == '\n')
            ++begin;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        // Room for 1 MiB of inflated data. size goes in as the buffer's capacity and comes back as
        // the number of bytes written, which is why the result is cut to it.
        QByteArray out(1 << 20, '\0');
        uLongf size = static_cast<uLongf>(out.size());
        // A stream that does not inflate, because it is not zlib data or needs more than the
        // buffer, is passed over and the scan goes on. The line end before "endstream" may be part
        // of the input, since zlib stops at the end of its own data.
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(pdf.constData() + begin), static_cast<uLong>(end - begin)) == Z_OK)
            content += out.left(static_cast<qsizetype>(size)) + "\n";
        // Steps over the nine letters of "endstream"; otherwise the next search would find the
        // "stream" inside that word and take it for a new start.
        at = end + 9;
    }
    return content;
}

// Pixels of `page` inside `rect` (points, one pixel a point) that are red ink.
int redPixels(const QImage& page, const report::Rect& rect) {
    // Works straight in page coordinates, so the image must be rendered at scale 1.0. The right
    // and bottom edges are not included.
    int red = 0;
    for (int y = rect.y; y < rect.bottom(); ++y)
        for (int x = rect.x; x < rect.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Adds 1 for a pixel that is strongly red and weak in green and blue. White paper
            // fails on green and blue, black ink fails on red, and a pale pink edge pixel such as
            // 255, 128, 128 is not counted either.
            red += c.red() > 160 && c.green() < 100 && c.blue() < 100;
        }
    return red;
}

TEST_F(Profitability, MissingTripCodePrintsItsErrorInRed) {
    db::Table& work = module.repTempTable;
    ASSERT_TRUE(ProfitabilityWorkTable::CreateWorkTable(work, reports::management::ReportWorkTable::dataDirectoryPrefix()));
    work.open();
    const FleetFigures fleet = ProfitabilityWorkTable(work, day(2026, 1, 1), day(2026, 3, 31)).buildFleetTotals();
    TqrProfitabilityReport form(fleet);
    const auto doc = form.generate();
    // Copies the code cells of the first page. Five are expected, one per fleet row: Freight,
    // Reefer Fuel, Tractor Fuel, Tolls and the error text.
    std::vector<report::Element> codes;
    for (const report::PlacedBand& band : doc->page(0).bands)
        for (const report::Element& e : band.elements)
            if (e.item == QLatin1String("code"))
                codes.push_back(e);
    ASSERT_EQ(5u, codes.size());
    report::Rect errorRect, tollsRect;
    for (const report::Element& e : codes) {
        const bool error = e.text == QLatin1String("** Error **");
        EXPECT_EQ(error ? report::Color::redInk() : report::Color::black(), e.color) << e.text.toStdString();
        if (error)
            errorRect = e.rect;
        else if (e.text == QLatin1String("Tolls"))
            tollsRect = e.rect;
    }
    // Makes sure the error cell was found and has an area before its pixels are counted.
    ASSERT_GT(errorRect.width, 0);

    // The one paint path: the page image and the PDF page carry the red.
    const QImage page = report::renderPage(*doc, 0, 1.0);
    // A lower bound rather than an exact count, because the number of solid pixels depends on the
    // font and its smoothing. The Tolls cell is the control: black text in the same column must
    // give none.
    EXPECT_GT(redPixels(page, errorRect), 10);
    EXPECT_EQ(0, redPixels(page, tollsRect));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("profitability.pdf"));
    ASSERT_TRUE(report::exportPdf(*doc, pdf));
    const QByteArray content = pdfContent(pdf);
    // In PDF, rg and scn set the fill colour and RG and SCN the stroke colour, so "1 0 0" before
    // one of them is pure red. Latin-1 turns each byte into one character, which lets the pattern
    // run over binary content too.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b1 0 0 (rg|RG|scn|SCN)\\b")).match(QString::fromLatin1(content)).hasMatch())
        << content.left(2000).toStdString();
}

// With no miles, no gallons and no cost, the rates would all divide by zero. The tables are
// emptied before the work table is built, so the zeros run through the whole calculation. Revenue
// remains, so net profit is 3,000.00 and 100.0% of it, while MPG prints blank.
TEST_F(Profitability, RevenueOnlyPeriodHasZeroCost) {
    module.TripFuelTable.emptyTable();
    module.TripExpenseTable.emptyTable();
    module.tripMileageTable.emptyTable();
    db::Table& work = module.repTempTable;
    ASSERT_TRUE(ProfitabilityWorkTable::CreateWorkTable(work, reports::management::ReportWorkTable::dataDirectoryPrefix()));
    work.open();
    const FleetFigures fleet = ProfitabilityWorkTable(work, day(2026, 1, 1), day(2026, 3, 31)).buildFleetTotals();
    TqrProfitabilityReport form(fleet);
    EXPECT_EQ(bodyLines(*form.generate()).last(),
              "1 Summary TotalsBand: Total Cost: | 0 | 0 | 0 | Net Profit: | 3,000.00 | 0.00 | 100.0% | Fleet Summary | MPG: "
              "|   | Avg Fuel Cost/Gal: | 0.00 | Loaded Miles: | 0.0 | Empty Miles: | 0.0 | Total Miles: | 0.0 | Deadhead % "
              "| 0 | Rev/Ld Mile: | 0 | Rev/Ttl Mile: | 0");
}

TEST_F(Profitability, SummaryPerDriverWithDollarsPerMileAndRounding) {
    db::Table& work = module.repTempTable;
    ASSERT_TRUE(ProfitabilityWorkTable::CreateDoTSummaryWorkTable(work, reports::management::ReportWorkTable::dataDirectoryPrefix()));
    work.open();
    ProfitabilityWorkTable(work, day(2026, 1, 1), day(2026, 3, 31)).buildSummary(true, {1, 2, 3});
    // Orders the rows by DetailKey, then item type, then code, which puts the fleet's rows under
    // key 0 first and each resource's end row last in its group.
    work.setIndexName(QStringLiteral("DetailidxItem"));
    const QStringList rows = workRows({"DetailKey", "ItemType", "ItemCode", "Quantity", "Amount", "DoTDollarMile",
                                       "FleetDollarMile", "Variance"});
    // The mileage row reuses the money columns for miles: Amount and DoTDollarMile hold the loaded
    // miles, 1000 + 200, and Quantity and FleetDollarMile the empty ones, 100 + 100. The fleet's
    // item rows carry no rates, as there is nothing to compare them with.
    EXPECT_EQ(rows.mid(0, 6), (QStringList{"0|0MILE|MI|100|1000|200|100|", "0|1REV|RV|2|3000|||", "0|2FUEL|RF|10|40|||",
                                           "0|2FUEL|TF|200|810|||", "0|3EXP|TL|2|35.5|||", "0|3EXP|XX|1|10|||"}));
    // Variance is the driver's rate less the fleet's, each first rounded to three decimals.
    // Tractor fuel: 600 / 1000 = 0.6, 810 / 1400 = 0.5786 or 0.579, and the difference is 0.021.
    EXPECT_EQ(rows.mid(6, 6), (QStringList{"1|0MILE|MI|100|600|200|100|", "1|1REV|RV|1|2000|2|2.143|-0.143",
                                           "1|2FUEL|RF|10|40|0.04|0.029|0.011", "1|2FUEL|TF|150|600|0.6|0.579|0.021",
                                           "1|3EXP|TL|2|35.5|0.036|0.025|0.011", "1|5END|ZZ|0|0|0|0|0"}));
    EXPECT_EQ(rows.last(), "3|5END|ZZ|0|0|0|0|0");

    db::Query& master = module.adhoc;
    reports::management::openSummaryMaster(master);
    TqrProfitabilityBreakdown form(master);
    // Selects the "Driver :" captions; the two texts set next appear in the page header as given.
    form.ReportByDriver = true;
    form.IAmShowing = QStringLiteral("All Drivers");
    form.dateRangeIs = QStringLiteral("From 01/01/2026 to 03/31/2026");
    const auto doc = form.generate();
    // The finished document no longer needs its data, so the range and the master query are
    // released before the pages are checked.
    work.cancelRange();
    master.close();
    // The missing trip code's error in red, every other code in black.
    int red = 0;
    for (int p = 0; p < doc->pageCount(); ++p)
        for (const report::PlacedBand& band : doc->page(p).bands)
            for (const report::Element& e : band.elements)
                if (e.item == QLatin1String("code")) {
                    const bool error = e.text == QLatin1String("** Error **");
                    red += error;
                    EXPECT_EQ(error ? report::Color::redInk() : report::Color::black(), e.color) << e.text.toStdString();
                }
    // One error over all pages: XX is on trip 2, which driver 1 did not drive, and driver 3 has no
    // rows.
    EXPECT_EQ(1, red);
    const QStringList lines = bodyLines(*doc);
    const QString heading = QStringLiteral(" | Code | Quantity | Amount | Driver | $/Mile | Fleet | $/Mile | Variance");
    // The doubled backslash makes the expected text hold a backslash and an n, not a real line
    // break.
    const QString note = QStringLiteral(
        " | Note: Overall Cost and Net Earnings totals are the sums / differences of their respective\\ncolumns.  Rounding "
        "may cause these totals to vary slightly from the sums / \\ndifferences of the totals.");
    // Totals here add the rates already rounded to cents, which the printed note warns about. For
    // Jones, expense is 0.03 + 0.01 = 0.04 and overall cost 0.61 + 0.04 = 0.65, so net earnings
    // are 2.14 - 0.65 = 1.49 a mile, where the fleet report prints 1.50 for the same amounts. In
    // the fleet column for Smith, the XX expense is missing because he has no such row.
    expectLines(lines,
              (QStringList{
                  "1 PageHeader pageHeader: ACME Trucking | Profitability Report - Summary Report | All Drivers | From "
                  "01/01/2026 to 03/31/2026",
                  "1 GroupHeader drivertractorgroup: Driver : | Smith, John Q | Total Driver Miles: | 1,000 | Fleet Miles: | 1,400" + heading,
                  "1 Detail DoTDetailBand: Revenue:",
                  "1 SubDetail QRSubDetail1: Freight | 1.0 | 2,000.00 | 2.00 | 2.14 | -0.14",
                  "1 SubDetailFooter truckGroupFooter: Total Revenue: | 2,000.00 | 2.00 | 2.14 | -0.14",
                  "1 Detail DoTDetailBand: Fuel:",
                  "1 SubDetail QRSubDetail1: Reefer Fuel | 10.0 | 40.00 | 0.04 | 0.03 | 0.01",
                  "1 SubDetail QRSubDetail1: Tractor Fuel | 150.0 | 600.00 | 0.60 | 0.58 | 0.02",
                  "1 SubDetailFooter truckGroupFooter: Total Fuel: | 640.00 | 0.64 | 0.61 | 0.03",
                  "1 Detail DoTDetailBand: Expense:",
                  "1 SubDetail QRSubDetail1: Tolls | 2.0 | 35.50 | 0.04 | 0.03 | 0.01",
                  "1 SubDetailFooter truckGroupFooter: Total Expense: | 35.50 | 0.04 | 0.03 | 0.01",
                  "1 Child DoT_Totals_Band: Overall Cost: | 675.50 | 0.68 | 0.64 | 0.04 | Net Earnings: | 1,324.50 | 1.32 | "
                  "1.50 | -0.18 | Driver / Tractor Summary | MPG: | 6.67 | Avg Fuel Cost/Gal: | 4.00 | Loaded Miles: | 800 | "
                  "Empty Miles: | 200 | Total Miles: | 1,000 | Deadhead % | 20.0% | Rev/Ld Mile: | 2.50 | Rev/Ttl Mile: | 2.00" + note,
                  "2 PageHeader pageHeader: ACME Trucking | Profitability Report - Summary Report | All Drivers | From "
                  "01/01/2026 to 03/31/2026",
                  "2 GroupHeader drivertractorgroup: Driver : | Jones, Ann | Total Driver Miles: | 1,400 | Fleet Miles: | 1,400" + heading,
                  "2 Detail DoTDetailBand: Revenue:",
                  "2 SubDetail QRSubDetail1: Freight | 2.0 | 3,000.00 | 2.14 | 2.14 | 0.00",
                  "2 SubDetailFooter truckGroupFooter: Total Revenue: | 3,000.00 | 2.14 | 2.14 | 0.00",
                  "2 Detail DoTDetailBand: Fuel:",
                  "2 SubDetail QRSubDetail1: Reefer Fuel | 10.0 | 40.00 | 0.03 | 0.03 | 0.00",
                  "2 SubDetail QRSubDetail1: Tractor Fuel | 200.0 | 810.00 | 0.58 | 0.58 | 0.00",
                  "2 SubDetailFooter truckGroupFooter: Total Fuel: | 850.00 | 0.61 | 0.61 | 0.00",
                  "2 Detail DoTDetailBand: Expense:",
                  "2 SubDetail QRSubDetail1: Tolls | 2.0 | 35.50 | 0.03 | 0.03 | 0.00",
                  "2 SubDetail QRSubDetail1: ** Error ** | 1.0 | 10.00 | 0.01 | 0.01 | 0.00",
                  "2 SubDetailFooter truckGroupFooter: Total Expense: | 45.50 | 0.04 | 0.04 | 0.00",
                  "2 Child DoT_Totals_Band: Overall Cost: | 895.50 | 0.65 | 0.65 | 0.00 | Net Earnings: | 2,104.50 | 1.49 | "
                  "1.49 | 0.00 | Driver / Tractor Summary | MPG: | 7.00 | Avg Fuel Cost/Gal: | 4.05 | Loaded Miles: | 1,200 | "
                  "Empty Miles: | 200 | Total Miles: | 1,400 | Deadhead % | 14.3% | Rev/Ld Mile: | 2.50 | Rev/Ttl Mile: | 2.14" + note,
                  "3 PageHeader pageHeader: ACME Trucking | Profitability Report - Summary Report | All Drivers | From "
                  "01/01/2026 to 03/31/2026",
                  "3 GroupHeader drivertractorgroup: Driver : | Doe, Jane | Total Driver Miles: |   | Fleet Miles: | 1,400" + heading,
                  "3 Child DoT_Totals_Band: Overall Cost: | 0.00 | 0.00 | 0.00 | 0.00 | Net Earnings: | 0.00 | 0.00 | 0.00 | "
                  "0.00 | Driver / Tractor Summary | MPG: | 0.00 | Avg Fuel Cost/Gal: | 0.00 | Loaded Miles: | 0 | Empty "
                  "Miles: | 0 | Total Miles: | 0 | Deadhead % | 0 | Rev/Ld Mile: | 0.00 | Rev/Ttl Mile: | 0.00" + note,
              }));
}

// A trip has one tractor, so unlike shared drivers the tractors split the fleet between them: 2000
// + 1000 revenue gives the fleet's 3000.
TEST_F(Profitability, SummaryPerTractorKeepsEachTractorsOwnTrips) {
    db::Table& work = module.repTempTable;
    ASSERT_TRUE(ProfitabilityWorkTable::CreateDoTSummaryWorkTable(work, reports::management::ReportWorkTable::dataDirectoryPrefix()));
    work.open();
    // Tractor 9 has no trips: its end row alone.
    ProfitabilityWorkTable(work, day(2026, 1, 1), day(2026, 3, 31)).buildSummary(false, {8, 7, 9});
    work.setIndexName(QStringLiteral("DetailidxItem"));
    const QStringList rows = workRows({"DetailKey", "ItemType", "ItemCode", "Quantity", "Amount", "DoTDollarMile",
                                       "FleetDollarMile", "Variance"});
    // Skips the six fleet rows. The keys went in as 8, 7, 9 and come back sorted by the index.
    // Tractor 8 is measured on its own 400 miles: 1000 / 400 = 2.5 against the fleet's 2.143, a
    // variance of 0.357.
    EXPECT_EQ(rows.mid(6), (QStringList{"7|0MILE|MI|100|600|200|100|", "7|1REV|RV|1|2000|2|2.143|-0.143",
                                        "7|2FUEL|RF|10|40|0.04|0.029|0.011", "7|2FUEL|TF|150|600|0.6|0.579|0.021",
                                        "7|3EXP|TL|2|35.5|0.036|0.025|0.011", "7|5END|ZZ|0|0|0|0|0",
                                        "8|0MILE|MI|0|400|0|0|", "8|1REV|RV|1|1000|2.5|2.143|0.357",
                                        "8|2FUEL|TF|50|210|0.525|0.579|-0.054", "8|3EXP|XX|1|10|0.025|0.007|0.018",
                                        "8|5END|ZZ|0|0|0|0|0", "9|5END|ZZ|0|0|0|0|0"}));
    work.cancelRange();
}

TEST(ProfitabilityRounding, DollarsPerMileAndCents) {
    using reports::management::dollarsPerMile;
    using reports::management::roundToCents;
    // The parse result is dereferenced at once, so the text given must be a valid number.
    const auto f = [](const char* t) { return *ledgrix::Fixed::parse(t); };
    const auto s = [](ledgrix::Fixed v) { return v.toString(4); };
    // Rates are rounded to three decimals with halves going away from zero: 35.5 / 1000 = 0.0355
    // becomes 0.036, and the negative amount mirrors it.
    EXPECT_EQ(s(dollarsPerMile(f("35.5"), f("1000"))), "0.0360");
    EXPECT_EQ(s(dollarsPerMile(f("-35.5"), f("1000"))), "-0.0360");
    EXPECT_EQ(s(dollarsPerMile(f("3000"), f("1400"))), "2.1430");
    // Zero miles gives a rate of zero instead of a division; drivers and periods without mileage
    // rely on this.
    EXPECT_EQ(s(dollarsPerMile(f("10"), f("0"))), "0.0000");
    // Cents round the same way, halves away from zero: 0.025 goes up to 0.03 and -0.145 down to
    // -0.15, while -0.143 is nearer to -0.14.
    EXPECT_EQ(s(roundToCents(f("0.025"))), "0.0300");
    EXPECT_EQ(s(roundToCents(f("-0.143"))), "-0.1400");
    EXPECT_EQ(s(roundToCents(f("-0.145"))), "-0.1500");
}

TEST_F(Profitability, OptionsChecksAndPeriodButtons) {
    TProfitabilityReportSetup dialog;
    // The default quarter, with "The week of" checked.
    EXPECT_TRUE(dialog.rbWeeklyIntvl->isChecked());
    EXPECT_EQ(dialog.reportStartDate->date(), QDate(2025, 10, 1));
    EXPECT_EQ(dialog.beginningDate->date(), QDate(2025, 10, 1));
    // The choice between all and selected is disabled for the initial report type and becomes
    // available once the summary is chosen, as checked further down.
    EXPECT_FALSE(dialog.rbPrintAll->isEnabled());

    // The month, then a week date change keeps the month button checked.
    dialog.monthCombo->setCurrentIndex(1);
    // Index 1 is February, as the list counts from 0. The handler is called directly and sets both
    // dates, ending on the 28th since 2026 is not a leap year.
    dialog.yearComboChange();
    EXPECT_EQ(dialog.reportStartDate->date(), QDate(2026, 2, 1));
    EXPECT_EQ(dialog.reportEndDate->date(), QDate(2026, 2, 28));
    // A week runs from its first day to six days later, so 5 January gives an end date of 11
    // January.
    dialog.beginningDate->setDate(QDate(2026, 1, 5));
    EXPECT_TRUE(dialog.rbMonthlyIntvl->isChecked());
    EXPECT_EQ(dialog.reportEndDate->date(), QDate(2026, 1, 11));

    // Dates reversed: one error box, nothing else.
    dialog.reportStartDate->setDate(QDate(2026, 3, 1));
    dialog.reportEndDate->setDate(QDate(2026, 2, 1));
    // The expected box is registered before the click, because it comes up while printBtnClick is
    // still running.
    script.expect(MessageKind::Error,
                  "The report start date must be earlier than the report end date. Solution: Change the dates so that the "
                  "start date is earlier than the end date.");
    dialog.printBtnClick();
    // After the refusal the button must be usable again, so that the dates can be corrected and
    // the report retried.
    EXPECT_TRUE(dialog.printBtn->isEnabled());

    // Summary for selected drivers with none ticked: the warning, no report.
    dialog.reportStartDate->setDate(QDate(2026, 1, 1));
    dialog.reportEndDate->setDate(QDate(2026, 3, 31));
    dialog.rbSummaryReport->click();
    EXPECT_TRUE(dialog.rbPrintAll->isEnabled());
    // Choice 1 switches the dialog to drivers, which the tab change further down has to override.
    dialog.rgReportGroupClick(1);
    EXPECT_TRUE(dialog.driverMode());
    dialog.SelectNoneBtnClick();
    EXPECT_TRUE(dialog.rbPrintSelected->isChecked());
    script.expect(MessageKind::Warning, "Note:  You have selected to print only selected drivers. However, there are "
                                        "no drivers selected.  ");
    dialog.printBtnClick();
    // Covers both refused attempts, the reversed dates and the empty selection, as the count has
    // not been reset between them.
    EXPECT_EQ(previewCount, 0);

    // The page shown decides the mode: the Tractor tab prints per tractor.
    dialog.SelectAllBtnClick();
    // Page 0 is the Tractor tab. Driver mode was in force until now, so tractor captions in the
    // preview show that the visible page wins.
    dialog.SetupSelection->setCurrentIndex(0);
    expectPreview();
    dialog.printBtnClick();
    // Fatal, because the lines below dereference the previewed document.
    ASSERT_EQ(previewCount, 1);
    // Each text is prefixed with its page number: one page per tractor, in the order TRK7, TRK8.
    EXPECT_EQ(itemTexts(*previewed, QStringLiteral("resourceCaption")), (QStringList{"1|Tractor ID:", "2|Tractor ID:"}));
    EXPECT_EQ(itemTexts(*previewed, QStringLiteral("resourceName")), (QStringList{"1|TRK7", "2|TRK8"}));
    EXPECT_EQ(itemTexts(*previewed, QStringLiteral("option1")), (QStringList{"1|All Tractors", "2|All Tractors"}));
    // The fleet figures still cover both trips, whichever way the pages are split.
    EXPECT_EQ(text(dialog.fleet().FleetTotalRevenue), "3000.0000");
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(ProfitabilityBoxTexts, EachBoxSaysItsWords) {
    // The comparison is exact, including the two spaces after "Note:" and the two at the end.
    EXPECT_EQ(QString(reports::management::NoDriversSelectedText),
              QStringLiteral("Note:  You have selected to print only selected drivers. However, there are no "
                             "drivers selected.  "));
}

}  // namespace ledgrix::test
