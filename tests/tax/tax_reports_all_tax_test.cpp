// The all-state tax report for the fleet and by tractor: the printed lines of
// small hand-worked sets, and the checks of its options dialog.

#include "tax_fixture.h"
#include "tax_report_texts.h"

#include "platform/report/preview_dialog.h"
#include "tax/qr_all_tax.h"
#include "tax/ifta_run.h"
#include "tax/tax_calc_form.h"
#include "tax/qr_alltax_by_truck.h"
#include "tax/tax_rates.h"
#include "tax/setup_all_tax_report_form.h"
#include "support/qt_printers.h"
#include "support/report_texts.h"
#include "support/key_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <ostream>

namespace ledgrix::tax::test {
namespace {

using report::BandKind;
using ui::MessageKind;

// Gives the texts of one named report item in print order, each behind its page as "1|text". An
// item that is not printed leaves no entry at all, while one printed blank leaves "1|", so the two
// cases can be told apart in the expected lists.
QStringList itemTexts(const report::Document& doc, const QString& item) {
    return ledgrix::test::itemTexts(doc, item, {.trimmed = true});
}

// Writes a company, five jurisdictions and calculation sets straight into the tables, so the
// reports are tested on known stored figures without running a calculation. A test writes a set
// with taxSet(), adds its lines with line(), turns it into options with choice() and prints it
// with fleet().
class AllTaxReport : public TaxTest {
protected:
    void SetUp() override {
        // There is no second address line, which the page header test relies on. GroupCodeFrom "T"
        // makes the options dialog take its groups from the tractors.
        insert("zynCompany", {"CompanyKey", "Name", "Address1", "City", "State", "Zip", "GroupCodeFrom"},
               {db::Value(1), db::Value("Test Freight"), db::Value("1 Main St"), db::Value("Salem"), db::Value("OR"),
                db::Value("97301"), db::Value("T")});
        // The jurisdictions differ where the report does: KY has a default weight-distance rate,
        // OR's flag "T" makes the fleet report print "Tractor" in place of a rate, and TX with "A"
        // is taxed on all miles instead of the taxable ones.
        stateRow("IL", "N", nullptr, "T");
        stateRow("IN", "N", nullptr, "T");
        stateRow("KY", "N", "0.0285", "T");
        stateRow("OR", "T", nullptr, "T");
        stateRow("TX", "N", nullptr, "A");
    }
    // A null defaultRate is stored as a database null, not as a rate of 0.
    void stateRow(const char* id, const char* wdtFlag, const char* defaultRate, const char* milesFuel) {
        insert("zynState", {"StateId", "StateName", "WDTFlag", "WDTDefaultRate", "TaxWhichMilesFuel"},
               {db::Value(id), db::Value(id), db::Value(wdtFlag), defaultRate ? num(defaultRate) : db::Value(),
                db::Value(milesFuel)});
    }
    // The defaults give an unposted fleet set for the first quarter. Dates, miles, gallons and MPG
    // are the same whatever the arguments, and they are not worked out from the lines: the header
    // prints 13,000 fleet miles even where the lines add up to 2,450.
    void taxSet(int id, const char* type = "F", const char* period = "Q", int number = 1, bool posted = false) {
        insert("taxid",
               {"TaxCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear", "StartDate", "EndDate",
                "IFTATotalMiles", "IFTATotalGallons", "CalculationType", "FleetMPG", "PeriodType"},
               {db::Value(id), day(2024, 4, 2), db::Value(number), db::Value(posted), db::Value(2024),
                day(2024, 1, 1), day(2024, 3, 31), num("13000"), num("2000"), db::Value(type), num("6.5"),
                db::Value(period)});
    }
    // One stored tax line. The amounts are decimal text and not doubles, so that a half such as
    // 150.005 reaches num() just as it is written here.
    struct Line {
        const char* state;
        int seq;
        const char* type;
        const char* tml;
        const char* tme;
        const char* ntme;
        const char* taxableGallons;
        const char* fuel;
        const char* rate;
        const char* ifta;
        const char* surcharge;
        const char* mileage;
        const char* wdt;
        int sortOrder;
    };
    // Loaded non-taxable miles are stored as 0, so a line's total miles are tml + tme + ntme: 1000
    // + 200 + 50 = 1,250 for IL in set 7. The set itself has to be written by taxSet().
    void line(int set, const Line& l) {
        insert("taxcalculation",
               {"StateId", "SeqNo", "TaxCalculationID", "TaxType", "TaxableMilesLoaded", "TaxableMilesEmpty",
                "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "TaxableGallons", "FuelQuantity", "TaxRate",
                "IFTAFuelTax", "FuelSurchargeTax", "MileageTax", "WeightDistanceTax", "SortOrder"},
               {db::Value(l.state), db::Value(l.seq), db::Value(set), db::Value(l.type), num(l.tml), num(l.tme),
                num("0"), num(l.ntme), num(l.taxableGallons), num(l.fuel), num(l.rate), num(l.ifta), num(l.surcharge),
                num(l.mileage), num(l.wdt), db::Value(l.sortOrder)});
    }
    // Set 7: worked by hand below.
    void fleetSet() {
        // The lines are written in alphabetical order, but their sort orders run IN 2, KY 5, OR 8,
        // IL 10, so the two orders of the report give different lists.
        taxSet(7);
        line(7, {"IL", 1, "F", "1000", "200", "50", "184.6153", "150.005", "0.455", "15.47", "0", "0", "0", 10});
        line(7, {"IN", 1, "F", "500", "0", "0", "76.92", "100.4", "0.33", "-7.92", "0", "0", "0", 2});
        // The surcharge line repeats the 76.92 taxable gallons of IN's fuel-tax line. A total that
        // took in both would count the same gallons twice.
        line(7, {"IN", 2, "S", "0", "0", "0", "76.92", "0", "0.115", "0", "8.74", "0", "0", 2});
        line(7, {"KY", 1, "F", "300", "0", "0", "46.15", "0", "0.246", "11.316", "0", "0", "8.55", 5});
        line(7, {"OR", 1, "F", "400", "0", "0", "61.5385", "70", "0", "0", "0", "1.10", "24.005", 8});
    }
    // The result of readAllTaxSet() is dereferenced without a check, so the set has to be in the
    // database before this is called.
    AllTaxReportChoice choice(int set) {
        AllTaxReportChoice c;
        c.set = *readAllTaxSet(set);
        return c;
    }
    // The form lives only for this call; the document it returns is shared and stays valid after
    // the form is gone.
    std::shared_ptr<const report::Document> fleet(const AllTaxReportChoice& c) {
        TqrAllTax form(c);
        return form.generate();
    }
    // Hides the base method of the same name and has the next preview stored in previewed. It has
    // to be called before Print is clicked.
    void expectPreview() { TaxTest::expectPreview(previewed); }
    // Empty until a preview has been shown, so the tests assert on it before they read the
    // document.
    std::shared_ptr<const report::Document> previewed;
};

// Each line: jurisdiction, fuel-tax rate, mileage-tax rate, total miles, taxable
// miles, taxable gallons, tax-paid gallons, net taxable gallons, fuel tax,
// mileage tax, total due.
TEST_F(AllTaxReport, FleetLinesRatesAndTotalsByJurisdiction) {
    // Parentheses mark negative figures: IN's net is 76 - 100 = (24). Total due is fuel tax plus
    // mileage tax, so KY owes 11.32 + 8.55 = 19.87.
    fleetSet();
    const auto doc = fleet(choice(7));
    EXPECT_EQ((QStringList{
                  // 1,250 mi; 184.6153 gal cut to 184; 150.005 -> 150.01 -> 150 tax-paid
                  "1:IL|45.50|0.000|1,250|1,200|184|150|34|15.47|0.00|15.47",
                  "1:IN|33.00|0.000|500|500|76|100|(24)|(7.92)|0.00|(7.92)",
                  // surcharge: its surcharge as fuel tax, rate with three decimals, 0.00 mileage rate
                  "1:IN|11.500|0.00|||76||76|8.74|0.00|8.74",
                  // 0.0285 default weight-distance rate as 2.850; 11.316 -> 11.32
                  "1:KY|24.60|2.850|300|300|46||46|11.32|8.55|19.87",
                  // rates per tractor; 1.10 + 24.005 -> 25.11
                  "1:OR|0.00|Tractor|400|400|61|70|(9)|0.00|25.11|25.11",
              }),
              bandTexts(*doc, BandKind::Detail));
    // Taxable gallons leave out the surcharge line's 76.
    EXPECT_EQ((QStringList{"1|2,450"}), itemTexts(*doc, "totalMilesTotal"));
    EXPECT_EQ((QStringList{"1|2,400"}), itemTexts(*doc, "taxMilesTotal"));
    // The total adds the gallons as printed: 184 + 76 + 46 + 61 = 367. The stored values would add
    // up to 369.22, which the reader could not get from the column.
    EXPECT_EQ((QStringList{"1|367"}), itemTexts(*doc, "taxableGallonsTotal"));
    EXPECT_EQ((QStringList{"1|320"}), itemTexts(*doc, "taxPaidGallonsTotal"));
    // Unlike the gallons, the surcharge line's money does count: 15.47 - 7.92 + 8.74 + 11.32 =
    // 27.61.
    EXPECT_EQ((QStringList{"1|27.61"}), itemTexts(*doc, "fuelTaxTotal"));
    // KY's 8.55 plus OR's 25.11, which holds both its mileage tax and its weight-distance tax.
    EXPECT_EQ((QStringList{"1|33.66"}), itemTexts(*doc, "mileageTaxTotal"));
    EXPECT_EQ((QStringList{"1|61.27"}), itemTexts(*doc, "totalDueTotal"));
    // Page header and the set's details.
    EXPECT_EQ((QStringList{"1|1 Main St"}), itemTexts(*doc, "address1"));
    // Without a second address line the city line closes up under the first.
    EXPECT_EQ((QStringList{"1|Salem, OR  97301"}), itemTexts(*doc, "address2"));
    EXPECT_EQ((QStringList{"1|Report"}), itemTexts(*doc, "reportKind"));
    EXPECT_EQ(QStringList{}, itemTexts(*doc, "groupCode"));  // empty: not printed
    EXPECT_EQ((QStringList{"1|1st Quarter of 2024"}), itemTexts(*doc, "periodLine"));
    // From here the figures come from the set's own row and not from its lines.
    EXPECT_EQ((QStringList{"1|13,000"}), itemTexts(*doc, "fleetMiles"));
    EXPECT_EQ((QStringList{"1|6.50"}), itemTexts(*doc, "mpg"));
    EXPECT_EQ((QStringList{"1|Calculation #: 7"}), itemTexts(*doc, "calcNumber"));
    EXPECT_EQ((QStringList{"1|Start Date: 01/01/2024"}), itemTexts(*doc, "startDate"));
    EXPECT_EQ((QStringList{"1|qrAllTax"}), itemTexts(*doc, "componentName"));
}

// A default weight-distance rate prints x 100 from its five stored decimals.
TEST_F(AllTaxReport, DefaultMileageRatesPrintAllTheirDecimals) {
    stateRow("NM", "N", "0.01235", "T");
    stateRow("ID", "N", "0.00285", "T");
    taxSet(9);
    // NM is written first and has the lower sort order, yet ID prints first, because without the
    // IFTA order the lines go by jurisdiction code.
    line(9, {"NM", 1, "F", "1000", "0", "0", "0", "0", "0.21", "0", "0", "0", "12.35", 1});
    line(9, {"ID", 1, "F", "1000", "0", "0", "0", "0", "0.32", "0", "0", "0", "2.85", 2});
    EXPECT_EQ((QStringList{"1|0.285", "1|1.235"}), itemTexts(*fleet(choice(9)), "mileageRate"));
}

// Taxes stored with more than four decimals print rounded once from the
// value stored, as the returns print them, and the rates with all their
// decimals: Kentucky's 2,107 mi x 0.00285 = 6.00495 prints 6.00 (not 6.01);
// 70.0212 gal x 0.11575 = 8.1049539 prints 8.10 (not 8.11) at 11.575.
TEST_F(AllTaxReport, StoredTaxesRoundOnceToCentsAndRatesKeepTheirDecimals) {
    taxSet(11);
    line(11, {"IN", 1, "F", "500", "0", "0", "76.92", "100.4", "0.33", "-7.92", "0", "0", "0", 2});
    // Rounding to four decimals on the way would turn 8.1049539 into 8.1050 and then into 8.11;
    // KY's 6.00495 would likewise become 6.0050 and then 6.01. Both values are chosen to catch
    // such a second rounding.
    line(11, {"IN", 2, "S", "0", "0", "0", "70.0212", "0", "0.11575", "0", "8.1049539", "0", "0", 2});
    line(11, {"KY", 1, "F", "2107", "0", "0", "46.15", "0", "0.246", "11.316", "0", "0", "6.00495", 5});
    const auto doc = fleet(choice(11));
    EXPECT_EQ((QStringList{"1|33.00", "1|11.575", "1|24.60"}), itemTexts(*doc, "fuelRate"));
    EXPECT_EQ((QStringList{"1|(7.92)", "1|8.10", "1|11.32"}), itemTexts(*doc, "fuelTax"));
    EXPECT_EQ((QStringList{"1|0.00", "1|0.00", "1|6.00"}), itemTexts(*doc, "mileageTax"));
    // Total due adds the two printed taxes of the line, so KY gives 11.32 + 6.00 = 17.32.
    EXPECT_EQ((QStringList{"1|(7.92)", "1|8.10", "1|17.32"}), itemTexts(*doc, "totalDue"));
    // The totals add the printed cents.
    EXPECT_EQ((QStringList{"1|11.50"}), itemTexts(*doc, "fuelTaxTotal"));
    EXPECT_EQ((QStringList{"1|6.00"}), itemTexts(*doc, "mileageTaxTotal"));
    // The stored values add up to 17.5059039, which would print 17.51. Adding the printed cents
    // gives 11.50 + 6.00 = 17.50, the sum a reader gets from the page.
    EXPECT_EQ((QStringList{"1|17.50"}), itemTexts(*doc, "totalDueTotal"));
}

TEST_F(AllTaxReport, IftaSortOrderAndFullStateNames) {
    fleetSet();
    // A line whose jurisdiction the state table lacks still prints and counts.
    line(7, {"ZZ", 1, "F", "5", "0", "0", "0", "0", "0", "0", "0", "0", "0", 99});
    AllTaxReportChoice c = choice(7);
    c.iftaOrder = true;
    c.fullStateName = true;
    const auto doc = fleet(c);
    // Five names for six lines: the ZZ line has sort order 99 and comes last, and it has no full
    // name to print. The order is that of the stored sort orders 2, 2, 5, 8, 10, which puts
    // Illinois at the end.
    EXPECT_EQ((QStringList{"1|Indiana", "1|Indiana", "1|Kentucky", "1|Oregon", "1|Illinois"}), itemTexts(*doc, "state"));
    // The 2,450 miles of set 7 plus the 5 of the ZZ line.
    EXPECT_EQ((QStringList{"1|2,455"}), itemTexts(*doc, "totalMilesTotal"));
    // Printing again starts the totals from zero.
    EXPECT_EQ(doc->outline(), fleet(c)->outline());
}

TEST_F(AllTaxReport, GroupSetAndMonthlySetInTheHeader) {
    // A group set of type "G" for month 3. Its stored dates still span the quarter, so "Month 3"
    // can only come from the period type and number.
    taxSet(8, "G", "M", 3);
    insert("taxidgroup", {"TaxCalculationID", "GroupCode"}, {db::Value(8), db::Value("East")});
    AllTaxReportChoice c = choice(8);
    // The report does not find out by itself that the set is a group set: the caller sets the flag
    // and passes the group code, which is stored in a table of its own.
    c.GroupReport = true;
    c.ReportGroupCode = readSetGroupCode(8);
    const auto doc = fleet(c);
    EXPECT_EQ((QStringList{"1|Report by Group"}), itemTexts(*doc, "reportKind"));
    EXPECT_EQ((QStringList{"1|Group:"}), itemTexts(*doc, "groupCaption"));
    EXPECT_EQ((QStringList{"1|East"}), itemTexts(*doc, "groupCode"));
    // A monthly set names its month.
    EXPECT_EQ((QStringList{"1|Month 3 of 2024"}), itemTexts(*doc, "periodLine"));
    EXPECT_EQ((QStringList{"1|Month"}), itemTexts(*doc, "calcPeriod"));
    // No lines: the report still prints, totals at zero.
    EXPECT_EQ(QStringList{}, bandTexts(*doc, BandKind::Detail));
    EXPECT_EQ((QStringList{"1|0.00"}), itemTexts(*doc, "totalDueTotal"));
}

// ---- by tractor

class AllTaxByTruckReport : public AllTaxReport {
protected:
    // Adds two tractors and a tractor calculation to the company and jurisdictions of the base.
    // Calculation 30 and set 7 have different numbers, so that mixing up the two ids would show.
    // Set 7 already exists here, so a test on this fixture adds lines to it but does not call
    // fleetSet(), which would write the set a second time.
    void SetUp() override {
        AllTaxReport::SetUp();
        truck(101, "T101");
        truck(102, "T102");
        taxSet(7);
        insert("truckcalcid", {"TruckCalculationID", "CalculationDate", "TaxCalculationID"},
               {db::Value(30), day(2024, 4, 2), db::Value(7)});
    }
    // One stored line of one tractor. Unlike a fleet line it carries its own weight-distance rate,
    // and its non-taxable miles are loaded ones.
    struct TruckLine {
        int truck;
        const char* state;
        int seq;
        const char* type;
        const char* tml;
        const char* ntml;
        const char* taxableGallons;
        const char* fuel;
        const char* rate;
        const char* ifta;
        const char* surcharge;
        const char* wdt;
        const char* wdtRate;
    };
    // Writes to calculation 30 and set 7. Empty miles are stored as 0, and the sort order is 1 on
    // all lines, so it cannot decide the order in which they print.
    void truckLine(const TruckLine& l) {
        insert("truckcalculation",
               {"TruckKey", "StateId", "SeqNo", "TruckCalculationID", "TaxType", "TaxableMilesLoaded",
                "TaxableMilesEmpty", "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "TaxableGallons", "FuelQuantity",
                "TaxRate", "IFTAFuelTax", "FuelSurchargeTax", "WeightDistanceTax", "WDTRate", "TaxCalculationID",
                "SortOrder"},
               {db::Value(l.truck), db::Value(l.state), db::Value(l.seq), db::Value(30), db::Value(l.type), num(l.tml),
                num("0"), num(l.ntml), num("0"), num(l.taxableGallons), num(l.fuel), num(l.rate), num(l.ifta),
                num(l.surcharge), num(l.wdt), num(l.wdtRate), db::Value(7), db::Value(1)});
    }
    // T101: 10,000 miles and 1,600 gallons on its lines that are not "S": 6.25 MPG.
    // T102: 900 miles, 100.004 + 49.996 gallons: 6.00 MPG.
    void tractorSet() {
        truckLine({101, "IL", 1, "F", "1000", "0", "153.8461", "0", "0.455", "70", "0", "0", "0"});
        truckLine({101, "IN", 1, "F", "2000", "0", "307.6923", "1000.4", "0.33", "-228.6", "0", "0", "0"});
        // The surcharge line repeats the miles and gallons of IN's fuel-tax line. If its 2,000
        // miles counted, T101 would come to 12,000 / 1,600 = 7.5 MPG instead of 6.25.
        truckLine({101, "IN", 2, "S", "2000", "0", "307.6923", "0", "0.115", "0", "35.305", "0", "0"});
        truckLine({101, "KY", 1, "F", "7000", "0", "1076.923", "599.6", "0.246", "117.34", "0", "199.5", "0.0285"});
        truckLine({102, "TX", 1, "F", "600", "300", "138.4615", "100.004", "0.2", "7.69", "0", "0", "0"});
        // Fuel bought in a jurisdiction without miles. It brings T102 to 150 gallons and so to
        // 6.00 MPG, and it tests a line whose miles and taxable gallons print blank.
        truckLine({102, "OR", 1, "F", "0", "0", "0", "49.996", "0", "0", "0", "0", "0"});
    }
    // Builds the options for a report by tractor. The tractors are chosen by their ids such as
    // "T101", while the MPG table goes by truck key.
    AllTaxByTruckChoice byTruck(bool useMPG, const QStringList& ids = {"T101", "T102"}) {
        AllTaxByTruckChoice c;
        c.base = choice(7);
        c.TruckCalcId = 30;
        c.truckIds = ids;
        c.useTruckMPG = useMPG;
        // tractorMPG() works from the stored lines at this moment, so with useMPG the lines have
        // to be written before this call. A test that wants another figure replaces the entries
        // afterwards.
        if (useMPG)
            for (int key : {101, 102})
                c.TractorMPGTable.entries.push_back({key, tractorMPG(30, key)});
        return c;
    }
    std::shared_ptr<const report::Document> generate(const AllTaxByTruckChoice& c) {
        TqrAlltaxByTruck form(c);
        return form.generate();
    }
};

TEST_F(AllTaxByTruckReport, TractorMileageRatePrintsAllItsDecimals) {
    // Written with NM first and printed with ID first, as on the fleet report. The rates shown are
    // those stored on the tractor's lines.
    truckLine({101, "NM", 1, "F", "1000", "0", "0", "0", "0.21", "0", "0", "12.35", "0.01235"});
    truckLine({101, "ID", 1, "F", "1000", "0", "0", "0", "0.32", "0", "0", "2.85", "0.00285"});
    EXPECT_EQ((QStringList{"1|0.285", "1|1.235"}), itemTexts(*generate(byTruck(false, {"T101"})), "mileageRate"));
}

// A tractor's weight-distance tax of 107 mi x 0.00285 = 0.30495 prints 0.30,
// its surcharge of 8.1049539 prints 8.10 at 11.575, with or without tractor MPG.
TEST_F(AllTaxByTruckReport, StoredTaxesRoundOnceToCentsAndRatesKeepTheirDecimals) {
    truckLine({101, "IN", 2, "S", "0", "0", "70.0212", "0", "0.11575", "0", "8.1049539", "0", "0"});
    // KY's default rate of 0.0285 would print as 2.850. The 0.285 expected below shows that the
    // tractor report takes the rate from the line and not from the jurisdiction.
    truckLine({101, "KY", 1, "F", "107", "0", "0", "0", "0.246", "0", "0", "0.30495", "0.00285"});
    const auto doc = generate(byTruck(false, {"T101"}));
    EXPECT_EQ((QStringList{"1|11.575", "1|24.60"}), itemTexts(*doc, "fuelRate"));
    EXPECT_EQ((QStringList{"1|0.000", "1|0.285"}), itemTexts(*doc, "mileageRate"));
    EXPECT_EQ((QStringList{"1|8.10", "1|0.00"}), itemTexts(*doc, "fuelTax"));
    EXPECT_EQ((QStringList{"1|0.00", "1|0.30"}), itemTexts(*doc, "mileageTax"));
    // 8.10 + 0.30 in printed cents. The stored taxes add up to 8.4099039, which would print 8.41.
    EXPECT_EQ((QStringList{"1|8.40"}), itemTexts(*doc, "tractorTotalDue"));
    // The report totals stand on the page after the tractor's, here page 2.
    EXPECT_EQ((QStringList{"2|8.40"}), itemTexts(*doc, "reportTotalDue"));

    AllTaxByTruckChoice mpg = byTruck(true, {"T101"});
    // These lines hold no tax-paid fuel, so the worked MPG would be 0; the test puts in 6 instead.
    mpg.TractorMPGTable.entries = {{101, *Fixed::parse("6")}};
    // Tractor MPG changes gallons and fuel tax only. The mileage tax is still the stored one,
    // rounded once.
    EXPECT_EQ((QStringList{"1|0.00", "1|0.30"}), itemTexts(*generate(mpg), "mileageTax"));
}

TEST_F(AllTaxByTruckReport, TractorMilesPerGallon) {
    tractorSet();
    // 10,000 miles over 1,600 gallons; the surcharge line is left out of both.
    EXPECT_EQ(*Fixed::parse("6.25"), tractorMPG(30, 101));
    EXPECT_EQ(*Fixed::parse("6"), tractorMPG(30, 102));
    EXPECT_EQ(Fixed(), tractorMPG(30, 999));  // no gallons: 0
    TractorMPGTable table{{{101, *Fixed::parse("6.25")}}};
    // A tractor that is not in the table has an MPG of 0.
    EXPECT_EQ(Fixed(), table.truckMPG(5));
}

TEST_F(AllTaxByTruckReport, StoredFuelTaxPerTractorWithFooterAndReportTotals) {
    tractorSet();
    // Without tractor MPG the stored gallons and taxes are printed, and the MPG table stays empty.
    const auto doc = generate(byTruck(false));
    // Each tractor starts a new page, and its lines go by jurisdiction: OR comes before TX
    // although TX was written first. IN's stored surcharge of 35.305 rounds its half upwards to
    // 35.31.
    EXPECT_EQ((QStringList{
                  "1:IL|45.50|0.000|1,000|1,000|153||153|70.00|0.00|70.00",
                  "1:IN|33.00|0.000|2,000|2,000|307|1,000|(693)|(228.60)|0.00|(228.60)",
                  // surcharge: no miles (not printed), no tax-paid gallons, net = taxable
                  "1:IN|11.500|0.000|307||307|35.31|0.00|35.31",
                  "1:KY|24.60|2.850|7,000|7,000|1,076|600|476|117.34|199.50|316.84",
                  "2:OR|0.00|0.000||||50|(50)|0.00|0.00|0.00",
                  "2:TX|20.00|0.000|900|600|138|100|38|7.69|0.00|7.69",
              }),
              bandTexts(*doc, BandKind::Detail));
    // T101's footer: miles and gallons of lines that are not "S"; net with the surcharge line's 307.
    EXPECT_EQ((QStringList{"1|10,000", "2|900"}), itemTexts(*doc, "tractorMiles"));
    // The gallons cut to whole numbers: 153 + 307 + 1,076 = 1,536, without the surcharge line.
    EXPECT_EQ((QStringList{"1|1,536", "2|138"}), itemTexts(*doc, "tractorTaxableGallons"));
    EXPECT_EQ((QStringList{"1|1,600", "2|150"}), itemTexts(*doc, "tractorTaxPaidGallons"));
    // 153 - 693 + 307 + 476 = 243. It differs from 1,536 - 1,600 = -64 by the 307 gallons of the
    // surcharge line, which the net column shows but the taxable total leaves out.
    EXPECT_EQ((QStringList{"1|243", "2|(12)"}), itemTexts(*doc, "tractorNetGallons"));
    // 70.00 - 228.60 + 35.31 + 117.34 = (5.95); the surcharge counts here.
    EXPECT_EQ((QStringList{"1|(5.95)", "2|7.69"}), itemTexts(*doc, "tractorFuelTax"));
    EXPECT_EQ((QStringList{"1|193.55", "2|7.69"}), itemTexts(*doc, "tractorTotalDue"));
    // Report totals on a page of their own; its net is the sum of the tractors' (243 - 12).
    EXPECT_EQ((QStringList{"3|10,900"}), itemTexts(*doc, "reportMiles"));
    EXPECT_EQ((QStringList{"3|231"}), itemTexts(*doc, "reportNetGallons"));
    EXPECT_EQ((QStringList{"3|201.24"}), itemTexts(*doc, "reportTotalDue"));
    // The tractor line of each page header; the summary page's.
    EXPECT_EQ((QStringList{"1|for Tractor T101", "2|for Tractor T102", "3|Totals for all tractors"}),
              itemTexts(*doc, "tractorLine"));
    // The caption tells which MPG the page shows. It reads "Tractor MPG" only when the report
    // works with the tractors' own figures.
    EXPECT_EQ((QStringList{"1|Fleet MPG", "2|Fleet MPG", "3|Fleet MPG"}), itemTexts(*doc, "mpgCaption"));
    EXPECT_EQ((QStringList{"1|qrAlltaxByTruck", "2|qrAlltaxByTruck", "3|qrAlltaxByTruck"}),
              itemTexts(*doc, "componentName"));
}

// A surcharge line with tax-paid fuel of its own: the net column prints its
// taxable gallons, and the footer and the report total add what is printed.
TEST_F(AllTaxByTruckReport, NetTaxableGallonsTotalsAreTheSumsOfThePrintedLines) {
    truckLine({101, "IL", 1, "F", "1000", "0", "100", "150", "0.455", "-22.75", "0", "0", "0"});
    truckLine({101, "IN", 1, "F", "2000", "0", "200", "300", "0.33", "-33", "0", "0", "0"});
    // The surcharge line has 59 taxable gallons against the 200 of IN's fuel-tax line, and 96
    // tax-paid gallons. A line of type "S" nets its taxable gallons in full, so the 96 must not
    // show up in any net figure.
    truckLine({101, "IN", 2, "S", "2000", "0", "59", "96", "0.115", "0", "6.79", "0", "0"});
    truckLine({102, "TX", 1, "F", "600", "300", "138.4615", "100.004", "0.2", "7.69", "0", "0", "0"});
    const auto doc = generate(byTruck(false));
    // (50) + (100) + 59 = (91), not (187) with the surcharge line's 96 gallons taken off again.
    EXPECT_EQ((QStringList{"1|(50)", "1|(100)", "1|59", "2|38"}), itemTexts(*doc, "netGallons"));
    EXPECT_EQ((QStringList{"1|(91)", "2|38"}), itemTexts(*doc, "tractorNetGallons"));
    // (91) + 38 = (53), not the taxable total less the tax-paid total (438 - 550).
    EXPECT_EQ((QStringList{"3|(53)"}), itemTexts(*doc, "reportNetGallons"));
}

TEST_F(AllTaxByTruckReport, TractorMpgWorksGallonsAndTaxAgain) {
    tractorSet();
    // The tax is worked again from miles and MPG, so IL's stored 70.00 gives way to 72.80, while
    // KY's stored mileage tax of 199.50 stays. T102 is not chosen and neither prints nor counts.
    const auto doc = generate(byTruck(true, {"T101"}));
    EXPECT_EQ((QStringList{
                  // 1,000 mi / 6.25 = 160 gal; 160 x 0.455 = 72.80
                  "1:IL|45.50|0.000|1,000|1,000|160||160|72.80|0.00|72.80",
                  // 2,000 / 6.25 = 320; (320 - 1,000) x 0.33 = -224.40
                  "1:IN|33.00|0.000|2,000|2,000|320|1,000|(680)|(224.40)|0.00|(224.40)",
                  // surcharge on the worked gallons: 320 x 0.115 = 36.80; no mileage tax
                  "1:IN|11.500|0.000|320||320|36.80|0.00|36.80",
                  // 7,000 / 6.25 = 1,120; (1,120 - 600) x 0.246 = 127.92
                  "1:KY|24.60|2.850|7,000|7,000|1,120|600|520|127.92|199.50|327.42",
              }),
              bandTexts(*doc, BandKind::Detail));
    EXPECT_EQ((QStringList{"1|Tractor MPG", "2|Tractor MPG"}), itemTexts(*doc, "mpgCaption"));
    // 6.25 is what byTruck() worked out from the stored lines: 10,000 miles / 1,600 gallons.
    EXPECT_EQ((QStringList{"1|6.25", "2|6.25"}), itemTexts(*doc, "mpg"));
}

TEST_F(AllTaxByTruckReport, TractorOverTwoPagesAndAFreshGenerationEachTime) {
    // Seventy lines are more than one page holds, so the tractor runs on to page 2 and the report
    // totals move to page 3.
    for (int seq = 1; seq <= 70; ++seq)
        truckLine({101, "IL", seq, "F", "10", "0", "1.5", "0", "0.455", "0.68", "0", "0", "0"});
    // The form is kept in a variable because the test generates from the same form twice.
    TqrAlltaxByTruck form(byTruck(false, {"T101"}));
    const auto first = form.generate();
    ASSERT_EQ(3, first->pageCount());
    // The continuation page's tractor line is empty (not printed).
    EXPECT_EQ((QStringList{"1|for Tractor T101", "3|Totals for all tractors"}), itemTexts(*first, "tractorLine"));
    // The footer comes once, on the tractor's last page, and covers both pages: 70 lines x 10
    // miles.
    EXPECT_EQ((QStringList{"2|700"}), itemTexts(*first, "tractorMiles"));
    EXPECT_EQ((QStringList{"2|47.60"}), itemTexts(*first, "tractorFuelTax"));
    // Printing again: totals and the header's tractor start from zero.
    const auto second = form.generate();
    // Totals carried over from the first generation would show as doubled figures in the second
    // outline.
    EXPECT_EQ(first->outline(), second->outline());
}

TEST_F(AllTaxByTruckReport, TractorMpgOnAllMilesAndHalfAwayCents) {
    // TX taxes all miles: (600 + 300) / 6 = 150 gal.
    truckLine({102, "TX", 1, "F", "600", "300", "0", "100.004", "0.2", "0", "0", "0", "0"});
    // 61.725 gal bought -> 62; 0 taxable; -62 x 0.1991 = -12.3442 -> (12.34).
    truckLine({102, "IL", 1, "F", "0", "0", "0", "61.725", "0.1991", "0", "0", "0", "0"});
    AllTaxByTruckChoice c = byTruck(true, {"T102"});
    // Replaces the figure worked from the lines, 900 miles / 161.729 gallons or about 5.56, by a
    // round 6 so that the gallons can be checked by hand.
    c.TractorMPGTable.entries = {{102, *Fixed::parse("6")}};
    const auto doc = generate(c);
    // IL comes before TX. For TX (150 - 100) x 0.2 = 10.00, although its stored tax is 0.
    EXPECT_EQ((QStringList{"1|(12.34)", "1|10.00"}), itemTexts(*doc, "fuelTax"));
    // IL's zero taxable gallons print as a blank item, not as "0".
    EXPECT_EQ((QStringList{"1|", "1|150"}), itemTexts(*doc, "taxableGallons"));
    // -12.345 prints as (12.35).
    TruckTaxLine l;
    l.TaxType = QStringLiteral("F");
    // With no miles the net is 0 - 50 gallons, and -50 x 0.2469 = -12.345. Rounding half away from
    // zero gives -12.35; rounding half up would give -12.34.
    l.FuelQuantity = *Fixed::parse("50");
    l.TaxRate = *Rate::fromText("0.2469");
    EXPECT_EQ(*Fixed::parse("-12.35"), truckTaxFigures(l, *Fixed::parse("6")).fuelTax);
    // No MPG: no taxable gallons.
    l.TaxableMilesLoaded = *Fixed::parse("500");
    // An MPG of 0 gives no gallons even with 500 taxable miles, instead of a division by zero.
    EXPECT_EQ(Fixed(), truckTaxFigures(l, Fixed()).taxableGallons);
}

// ---- on a set written by the IFTA calculation

class AllTaxOnCalculatedSet : public TaxTest {};

TEST_F(AllTaxOnCalculatedSet, FleetAndTractorLinesOfTheWorkedQuarter) {
    // The calculation itself writes the set here, so this test ties what IftaRun stores to what
    // both reports read. The fixtures above write the tables by hand and could not show a
    // difference between the two.
    quarter();
    // The message has to be scripted before the run that shows it.
    script.expect(MessageKind::Information, QStringLiteral("Tax calculation complete."));
    IftaRun run(database(), rateArrays());
    const IftaRunResult result = calculateTelling(run, firstQuarterRequest());
    ASSERT_EQ(IftaRunResult::Outcome::Completed, result.outcome);

    AllTaxReportChoice c;
    // The set is read by the number the run returned, since the test does not choose that number
    // itself.
    c.set = *readAllTaxSet(result.TaxCalculationID);
    TqrAllTax fleetForm(c);
    // The test looks for single lines with contains(), so other lines of the set do not matter to
    // it.
    const QStringList lines = bandTexts(*fleetForm.generate(), BandKind::Detail);
    // 1,000 mi at 8.00 MPG = 125 gal; 150.004 bought -> 150; -25 x 0.455 = -11.38
    EXPECT_TRUE(lines.contains(QStringLiteral("1:IL|45.50|0.000|1,000|1,000|125|150|(25)|(11.38)|0.00|(11.38)")))
        << lines.join(QLatin1Char('\n')).toStdString();
    // 500 mi -> 63 gal; 80.005 -> 80.01 -> 80; -17 x 0.33 = -5.61
    EXPECT_TRUE(lines.contains(QStringLiteral("1:IN|33.00|0.000|500|500|63|80|(17)|(5.61)|0.00|(5.61)")))
        << lines.join(QLatin1Char('\n')).toStdString();

    AllTaxByTruckChoice t;
    t.base = c;
    // The run has to have stored a tractor calculation for the set as well; its number is looked
    // up from the set's.
    t.TruckCalcId = *truckCalculationOf(result.TaxCalculationID);
    t.truckIds = {QStringLiteral("T101")};
    TqrAlltaxByTruck truckForm(t);
    const QStringList truckLines = bandTexts(*truckForm.generate(), BandKind::Detail);
    // T101's IL line agrees with the fleet's figure for figure, so both reports round in the same
    // way.
    EXPECT_TRUE(truckLines.contains(QStringLiteral("1:IL|45.50|0.000|1,000|1,000|125|150|(25)|(11.38)|0.00|(11.38)")))
        << truckLines.join(QLatin1Char('\n')).toStdString();
}

// ---- the dialog

class AllTaxDialog : public AllTaxByTruckReport {
protected:
    // Runs FormShow() directly without showing a window. A message that FormShow() brings up has
    // to be scripted before open() is called.
    std::unique_ptr<TsetupAllTaxReportForm> open() {
        auto dialog = std::make_unique<TsetupAllTaxReportForm>();
        dialog->FormShow();
        return dialog;
    }
};

TEST_F(AllTaxDialog, NoSetsDisablesPrint) {
    // Set 7 from the fixture is the only one, so the dialog finds nothing to list.
    seed(QStringLiteral("DELETE FROM taxid"));
    script.expect(MessageKind::Error, "There are no tax calculations to display");
    auto dialog = open();
    // With no set to print, both Print and the button that selects all tractors are switched off.
    EXPECT_FALSE(dialog->printBtn->isEnabled());
    EXPECT_FALSE(dialog->trAllBtn->isEnabled());
}

TEST_F(AllTaxDialog, GroupOrTractorModeNeedsASelection) {
    auto dialog = open();  // groups from tractors: none; tractors T101, T102
    EXPECT_EQ(0, dialog->groupListBox->count());
    EXPECT_EQ(2, dialog->truckListBox->count());
    // optionsProblem() returns the text that Print then shows, or an empty text when the options
    // will do. The test reads it directly and checks one of the texts through the Print button
    // too.
    dialog->rbGroup->setChecked(true);
    EXPECT_EQ(GroupRequiredText, dialog->optionsProblem());
    script.expect(MessageKind::Error, "You must select a group if you want to report by group");
    dialog->printBtnClick();
    dialog->rbTruck->setChecked(true);
    EXPECT_EQ(TractorRequiredText, dialog->optionsProblem());
    // One handler serves the buttons of both lists and tells them apart by the name it is given.
    dialog->gpAllBtnClick(QStringLiteral("trAllBtn"));
    EXPECT_EQ(QString(), dialog->optionsProblem());
    // All tractors are selected at this point, so inverting the selection leaves none and the
    // problem returns.
    dialog->gpAllBtnClick(QStringLiteral("trFlipBtn"));
    EXPECT_EQ(TractorRequiredText, dialog->optionsProblem());
}

TEST_F(AllTaxDialog, PrintWithoutRadioBuildsTheFleetReport) {
    line(7, {"IL", 1, "F", "1000", "200", "50", "184.6153", "150.005", "0.455", "15.47", "0", "0", "0", 10});
    taxSet(9, "F", "Q", 1, true);  // posted: not listed
    auto dialog = open();
    // Neither Fleet, Group nor Tractor is chosen by the test; Print takes the fleet report.
    expectPreview();
    dialog->printBtnClick();
    ASSERT_TRUE(previewed);
    EXPECT_EQ((QStringList{"1:IL|45.50|0.000|1,250|1,200|184|150|34|15.47|0.00|15.47"}),
              bandTexts(*previewed, BandKind::Detail));
    EXPECT_EQ(7, dialog->ChosenCalcId);
    // The stored 6.5 of the set, shown with two decimals as on the report.
    EXPECT_EQ(QStringLiteral("6.50"), dialog->fleetMPGValue->text());
}

// The chosen set is looked up again at Print: posted or deleted by another
// program since the list was shown, it is told, nothing prints, and the list
// shows the sets still unposted.
TEST_F(AllTaxDialog, ASetAnotherProgramPostedOrDeletedMeanwhilePrintsNothing) {
    // The %1 in both texts is filled with the number of the chosen set, which is not known until
    // the dialog has its list.
    const struct {
        const char* change;
        const char* told;
    } cases[] = {
        {"UPDATE taxid SET Posted = 1 WHERE TaxCalculationID = %1",
         "Calculation set %1 was posted to history by another user after this list was shown. The list now shows "
         "the sets still unposted; nothing was printed."},
        {"DELETE FROM taxid WHERE TaxCalculationID = %1",
         "Calculation set %1 was deleted by another user after this list was shown. The list now shows the sets "
         "still stored; nothing was printed."},
    };
    line(7, {"IL", 1, "F", "1000", "200", "50", "184.6153", "150.005", "0.455", "15.47", "0", "0", "0", 10});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // A second set beside set 7, so that one is still unposted after the chosen one has gone.
        taxSet(8);
        TsetupAllTaxReportForm dialog;
        ledgrix::test::showActive(dialog);
        QApplication::processEvents();  // the activation is over before the other program commits
        // The query behind the dialog's list. The test reads from its current record which set is
        // chosen instead of assuming an order.
        db::Query& list = module.adhoc;
        ASSERT_EQ(list.recordCount(), 2);
        const int chosen = static_cast<int>(list.field(QStringLiteral("ID")).asInt());
        // The change is committed while the dialog is open, after its list was read, so the list
        // still shows the set as unposted.
        ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QString::fromLatin1(c.change).arg(chosen));
        script.expect(MessageKind::Error, QString::fromLatin1(c.told).arg(chosen));
        // Print is reached with the focus and the space bar, as a user would do it, and not by
        // calling the handler.
        ledgrix::test::moveFocus(dialog.printBtn);
        QTest::keyClick(dialog.printBtn, Qt::Key_Space);
        script.verify();
        // The list was read again after the message: the changed set is gone and the other one is
        // left.
        ASSERT_EQ(list.recordCount(), 1);
        EXPECT_NE(list.field(QStringLiteral("ID")).asInt(), chosen);
        dialog.reject();
        // In the first case the posted row is still in the table, so it is deleted here; in the
        // second there is nothing left to delete.
        seed(QStringLiteral("DELETE FROM taxid WHERE TaxCalculationID = ?"), {db::Value(chosen)});
        // Just one row remains, 7 or 8 depending on which was chosen. Renumbering it to 7 frees 8
        // for the taxSet(8) of the next case.
        seed(QStringLiteral("UPDATE taxid SET TaxCalculationID = 7"));  // the next case as this one
    }
}

TEST_F(AllTaxDialog, TractorRunWithoutTractorCalculation) {
    seed(QStringLiteral("DELETE FROM truckcalcid"));
    auto dialog = open();
    dialog->rbTruck->click();
    // With tractors selected the options pass their check, so Print gets as far as looking for the
    // tractor calculation.
    dialog->gpAllBtnClick(QStringLiteral("trAllBtn"));
    script.expect(MessageKind::Error,
                  "There is not a tractor calculation record associated with the current tax calculation. \r\n"
                  "To print the All State tax report by tractor you must calculate taxes for both states and tractors");
    dialog->printBtnClick();
}

TEST_F(AllTaxDialog, TractorRunPrintsTheSelectedTractors) {
    tractorSet();
    auto dialog = open();
    // Selecting an item from code is not a click, so the handler is called by hand on the next
    // line. It is what switches the dialog to the tractor report.
    dialog->truckListBox->item(1)->setSelected(true);  // T102
    dialog->truckListBoxClick();
    EXPECT_TRUE(dialog->rbTruck->isChecked());
    expectPreview();
    dialog->printBtnClick();
    ASSERT_TRUE(previewed);
    // T102 now prints on page 1, because T101 is not chosen and takes up no page.
    EXPECT_EQ((QStringList{"1:OR|0.00|0.000||||50|(50)|0.00|0.00|0.00", "1:TX|20.00|0.000|900|600|138|100|38|7.69|0.00|7.69"}),
              bandTexts(*previewed, BandKind::Detail));
    // The dialog found calculation 30 from the chosen set 7.
    EXPECT_EQ(30, dialog->TruckCalcId);
}

TEST_F(AllTaxDialog, TractorMpgWarnsOncePerShow) {
    auto dialog = open();
    // The MPG option belongs to the tractor report and can be ticked only once that is chosen.
    dialog->rbTruck->click();
    ASSERT_TRUE(dialog->cbUseTruckMPG->isEnabled());
    script.expect(MessageKind::Warning,
                  "Note: When Using tractor MPG the report totals will NOT match the report totals\r\n"
                  "for the All State tax report by fleet. Also, the values calculated for taxable gallons, \r\n"
                  "fuel tax due, and total tax due are not stored in the database.  They are calculated at \r\n"
                  "the time the report is printed.");
    dialog->cbUseTruckMPG->click();
    dialog->cbUseTruckMPG->click();  // off
    dialog->cbUseTruckMPG->click();  // on again: no second warning
    // Checked before FormShow(), so that the first warning is accounted for before the second is
    // scripted.
    script.verify();
    // A new show counts anew, so the warning is due once more and then not again, however often
    // the box is clicked.
    dialog->FormShow();
    script.expect(MessageKind::Warning, TractorMPGWarningText);
    dialog->cbUseTruckMPG->click();
    dialog->cbUseTruckMPG->click();
    dialog->cbUseTruckMPG->click();
    // Fleet disables the option again.
    dialog->rbFleet->click();
    EXPECT_FALSE(dialog->cbUseTruckMPG->isEnabled());
}

TEST_F(AllTaxDialog, FullStateNameFromTheCompanyAndItsNoteOncePerShow) {
    seed(QStringLiteral("UPDATE zynCompany SET ReportFullStateName = 1"));
    // No message is scripted yet, so ticking the box from the company's setting must not bring up
    // the note; only a click by the user does.
    auto dialog = open();  // ticked without the note
    EXPECT_TRUE(dialog->cbFullStateName->isChecked());
    script.expect(MessageKind::Information, "Note:  Changing this options here affects only the current report.  To "
                                            "change this option permanently you must change it from the Edit->Company "
                                            "/ Preferences option.");
    // The first click clears the box and shows the note, the second ticks it again without one.
    dialog->cbFullStateName->click();
    dialog->cbFullStateName->click();
    EXPECT_TRUE(dialog->cbFullStateName->isChecked());
}

TEST_F(AllTaxDialog, GroupListFromTheCompanysSourceAndSingleSelection) {
    seed(QStringLiteral("UPDATE zynCompany SET GroupCodeFrom = 'L'"));
    // Four trailers give two groups: the blank code is dropped, "East" is listed once, and the
    // list is sorted, so "East" comes before the "West" written first.
    insert("zynTrailer", {"TrailerKey", "TrailerID", "GroupCode"}, {db::Value(1), db::Value("L1"), db::Value("West")});
    insert("zynTrailer", {"TrailerKey", "TrailerID", "GroupCode"}, {db::Value(2), db::Value("L2"), db::Value("East")});
    insert("zynTrailer", {"TrailerKey", "TrailerID", "GroupCode"}, {db::Value(3), db::Value("L3"), db::Value(" ")});
    insert("zynTrailer", {"TrailerKey", "TrailerID", "GroupCode"}, {db::Value(4), db::Value("L4"), db::Value("East")});
    auto dialog = open();
    ASSERT_EQ(2, dialog->groupListBox->count());
    EXPECT_EQ(QStringLiteral("East"), dialog->groupListBox->item(0)->text());
    // The list holds one selection at a time, so its select-all button ends with only the last
    // item, "West", selected. It also switches the dialog to the group report.
    dialog->gpAllBtnClick(QStringLiteral("gpAllBtn"));
    EXPECT_TRUE(dialog->rbGroup->isChecked());
    ASSERT_EQ(1, dialog->groupListBox->selectedItems().size());
    EXPECT_EQ(QStringLiteral("West"), dialog->groupListBox->selectedItems().front()->text());
    dialog->gpAllBtnClick(QStringLiteral("gpNoneBtn"));
    EXPECT_EQ(0, dialog->groupListBox->selectedItems().size());
    // Another source letter: the note, the list disabled.
    seed(QStringLiteral("UPDATE zynCompany SET GroupCodeFrom = 'X'"));
    script.expect(MessageKind::Information, "Please edit the Company information (select Utility->Edit Company) to "
                                            "indicate from where the group information should be taken");
    // Showing the form reads the company again, so the changed source letter takes effect on the
    // same dialog.
    dialog->FormShow();
    EXPECT_FALSE(dialog->groupListBox->isEnabled());
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(TaxReportsAllTaxBoxTexts, EachBoxSaysItsWords) {
    // The words are written out here because some dialog tests compare with the constants
    // themselves, such as GroupRequiredText, and would still pass if a constant were changed.
    EXPECT_EQ(QString(FullStateNameNoteText),
              QStringLiteral("Note:  Changing this options here affects only the current report.  To change "
                             "this option "
                             "permanently you must change it from the Edit->Company / Preferences option."));
    EXPECT_EQ(QString(GroupRequiredText), QStringLiteral("You must select a group if you want to report by group"));
    EXPECT_EQ(QString(NoTaxCalculationsText), QStringLiteral("There are no tax calculations to display"));
    // The space before the line break is part of the text and is compared with it.
    EXPECT_EQ(QString(NoTractorCalculationText),
              QStringLiteral("There is not a tractor calculation record associated with the current tax calculation. "
                             "\r\nTo print the All State tax report by tractor you must calculate taxes for both "
                             "states and tractors"));
    EXPECT_EQ(QString(TractorMPGWarningText),
              QStringLiteral("Note: When Using tractor MPG the report totals will NOT match the report totals\r\n"
                             "for the All State tax report by fleet. Also, the values calculated for taxable "
                             "gallons, \r\n"
                             "fuel tax due, and total tax due are not stored in the database.  They are "
                             "calculated at \r\n"
                             "the time the report is printed."));
}

}  // namespace ledgrix::tax::test
