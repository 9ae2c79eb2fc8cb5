// The state returns of the five weight-distance states, printed from stored
// sets; the picker that lists the sets; the calculation dialog that runs one
// state and shows its return at once.

#include "tax_fixture.h"

#include "data/dataset_rules.h"
#include "platform/report/document.h"
#include "platform/report/page_painter.h"
#include "platform/report/preview_dialog.h"
#include "tax/calculate_state_taxes_form.h"
#include "tax/qr_oregon_tax_report.h"
#include "tax/select_state_tax_report.h"
#include "tax/setup_mileage_report.h"
#include "tax/state_tax_return_data.h"
#include "support/qt_printers.h"
#include "support/grid_check.h"
#include "support/key_input.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>


namespace ledgrix::tax::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// Common ground for the tests of the returns, the picker and the calculation dialog, which build
// on it through two derived classes. Sets are written by hand with header() and line(), a print
// method or button is used, and expectPreview() catches the page model, which named() turns into
// plain strings to compare.
class StateReturnTest : public TaxTest {
protected:
    StateReturnTest() {
        // The returns print these fields themselves: Idaho, for example, shows the name, the first
        // address line, the town line and the federal number.
        insert("zynCompany", {"CompanyKey", "Name", "Address1", "Address2", "City", "State", "Zip", "FedIdNo"},
               {db::Value(1), db::Value("Test Freight"), db::Value("1 Main St"), db::Value(""), db::Value("Boise"),
                db::Value("ID"), db::Value("83701"), db::Value("12-3456789")});
        truck(101, "T101", "80000");
        truck(102, "T102");
        // Both licence fields are built from the tractor key with different prefixes, so a page
        // shows which one it uses: Oregon prints OR-101 and New York prints P-101.
        seed(QStringLiteral("UPDATE zynTruck SET License = 'OR-' || TruckKey, Make = 'Kenworth', "
                                             "FuelType = 'D', OthLicense = 'P-' || TruckKey"));
    }
    // The two numbers end differently so that they cannot be confused: Idaho and New Mexico print
    // the account number ending in 778, Kentucky the id number ending in 55. The last argument is
    // T for taxable miles or A for all miles.
    void agency(const char* code, const char* name, const char* frequency = "Q", const char* allMiles = "T") {
        insert("zynState",
               {"StateId", "StateName", "Frequency", "TaxWhichMiles", "WDTFlag", "StateAccountNumber", "StateIdNumber"},
               {db::Value(code), db::Value(name), db::Value(frequency), db::Value(allMiles), db::Value("T"),
                db::Value(QString::fromLatin1(code) + "-778"), db::Value(QString::fromLatin1(code) + "-55")});
    }
    // The defaults make a set of the second quarter of 2005, from which the returns work out
    // 04/01/2005 to 06/30/2005 and their due dates.
    void header(int id, const char* state, const char* interval = "Q", int number = 2, int year = 2005) {
        insert("statecalcid",
               {"TaxCalculationID", "StateId", "CalculationDate", "TaxPeriodNumber", "TaxYear", "IntervalType"},
               {db::Value(id), db::Value(state), day(2005, 7, 1), db::Value(number), db::Value(year),
                db::Value(interval)});
    }
    // One stored line, given in the order in which the tests fill it. The members after the tax
    // may be left off; New York's lines are the ones that use them.
    struct Line {
        int item;
        const char *tml, *tme, *ntml, *ntme, *rate, *tax;
        const char* unladenRate = nullptr;
        const char* otherTax = nullptr;
        const char* ladenWeight = nullptr;
        const char* unladenWeight = nullptr;
    };
    void line(int id, const char* state, const Line& l) {
        // A null pointer is stored as no value rather than as zero, so many tests also check that
        // the returns can add up miles that were never filled in.
        auto v = [](const char* t) { return t ? num(t) : db::Value(); };
        insert("statecalculation",
               {"TaxCalculationID", "StateId", "ItemKey", "TaxableMilesLoaded", "TaxableMilesEmpty",
                "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "LadenRate", "TaxDue", "UnladenRate", "OtherTax",
                "LadenWeight", "UnLadenWeight"},
               {db::Value(id), db::Value(state), db::Value(l.item), v(l.tml), v(l.tme), v(l.ntml), v(l.ntme), v(l.rate),
                v(l.tax), v(l.unladenRate), v(l.otherTax), v(l.ladenWeight), v(l.unladenWeight)});
    }

    // Keeps the page model of the next preview.
    void expectPreview() { TaxTest::expectPreview(previewed); }
    // "name=text" of every named element, page by page, in print order.
    static QStringList named(const report::Document& doc, const QStringList& names) {
        // The result follows the order on the page, not the order of the names. Names without an
        // element add nothing, so asking for a name and leaving it out of the expected list checks
        // that it is not printed.
        QStringList out;
        for (const report::Page& page : doc.pages())
            for (const report::PlacedBand& band : page.bands)
                for (const report::Element& e : band.elements)
                    if (names.contains(e.item)) out << e.item + QLatin1Char('=') + e.text;
        return out;
    }

    // Empty until a preview has opened. Tests that print several times reset it, so that an
    // earlier document cannot pass for the new one.
    std::shared_ptr<report::Document> previewed;
};

// ---- the returns, each from a hand-worked set of the second quarter of 2005

TEST_F(StateReturnTest, OregonListsEveryTractorAndTotalsThePrintedCents) {
    // For T101, col7 holds all miles, 1000 + 200 + 50, and col8 the taxable ones, 1000 + 200. The
    // miles are added up exactly and rounded at the end: 1,250 + 333.3 + 10 = 1,593.3. The tax
    // adds up what is printed: 70.20 + 16.63 + 0.59 = 87.42.
    agency("OR", "Oregon");
    header(5, "OR");
    line(5, "OR", {101, "1000", "200", "50", nullptr, "0.0585", "70.2"});
    line(5, "OR", {102, "333.3", nullptr, nullptr, nullptr, "0.0499", "16.63"});
    // The line prints no licence, truck, make or fuel element at all, but its miles and its tax
    // still count in the totals.
    line(5, "OR", {999, "10", nullptr, nullptr, nullptr, "0.0585", "0.585"});  // its tractor is gone: blank columns
    TselectStateTaxReport picker;
    expectPreview();
    // Called with the set id and without FormActivate(), so neither the list nor its highlighted
    // row has a part in the result.
    picker.DoPrintOregonTaxReport(5);
    ASSERT_TRUE(previewed);
    EXPECT_EQ(previewed->name(), "qrOregonTaxReport");
    EXPECT_EQ(named(*previewed, {"kind", "period", "col1", "col2", "col3", "col7", "col8", "col9", "col11", "col12",
                                 "total7", "total8", "line13", "printDate", "componentName"}),
              (QStringList{"kind=QUARTERLY MILEAGE",
                           "period=Q2 / 2005",
                           "col1=OR-101",
                           "col2=T101",
                           "col3=Kenworth",
                           "col7= 1,250 ",
                           "col8= 1,200 ",
                           "col9=D",
                           "col11= 0.05850 ",
                           "col12= 70.20 ",
                           "col1=OR-102",
                           "col2=T102",
                           "col3=Kenworth",
                           "col7= 333 ",
                           "col8= 333 ",
                           "col9=D",
                           "col11= 0.04990 ",
                           "col12= 16.63 ",
                           "col7= 10 ",
                           "col8= 10 ",
                           "col11= 0.05850 ",
                           "col12= 0.59 ",
                           "total7= 1,593 ",
                           "total8= 1,543 ",
                           "line13= 87.42 ",
                           "printDate=05/15/24",
                           "componentName=qrOregonTaxReport"}));
}

// The annual case passes the year as its period number. A letter other than M, Q or A falls back
// to the bare word and the year, so even such a set gets a heading.
TEST_F(StateReturnTest, OregonKindAndPeriodFollowTheInterval) {
    struct Case {
        const char* interval;
        int number;
        const char* kind;
        const char* period;
    } cases[] = {{"M", 3, "MONTHLY MILEAGE", "Mar / 2005"},
                 {"Q", 4, "QUARTERLY MILEAGE", "Q4 / 2005"},
                 {"A", 2005, "ANNUAL MILEAGE", "2005"},
                 {"X", 1, "MILEAGE", "2005"}};
    for (const Case& c : cases) {
        StateSetHeader h;
        h.IntervalType = QString::fromLatin1(c.interval);
        h.TaxPeriodNumber = c.number;
        h.TaxYear = 2005;
        EXPECT_EQ(oregonReportKind(h.IntervalType), c.kind);
        EXPECT_EQ(oregonPeriodText(h), c.period);
    }
}

// The title line of the first page as it reads on paper: its texts left to
// right, each gap printed as the blanks that fill it.
QString titleLine(const report::Document& doc) {
    // Takes the texts on the top row of the title band from x = 300 to the right, which leaves out
    // lower rows and whatever stands further left.
    std::vector<const report::Element*> texts;
    for (const report::PlacedBand& band : doc.page(0).bands)
        for (const report::Element& e : band.elements)
            if (band.name == QLatin1String("titleBand") && e.kind == report::Element::Kind::Text &&
                e.rect.y == band.top && e.rect.x >= 300)
                texts.push_back(&e);
    // Reading order is fixed by position, so the result does not depend on the order in which the
    // elements were added to the band.
    std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->rect.x < b->rect.x; });
    QString line;
    double end = 0;
    for (const report::Element* e : texts) {
        if (!line.isEmpty()) {
            // The gap is measured in blanks of the font of the text that follows. With a blank 4
            // wide, a gap of 8 gives two blanks.
            const double blank = report::printedTextWidth(QStringLiteral(" "), e->font);
            // A text that starts before the end of the one to its left counts as no gap, since a
            // negative number of blanks has no meaning.
            line += QString(static_cast<qsizetype>(std::max(0.0, std::round((e->rect.x - end) / blank))), u' ');
        }
        line += e->text;
        // The end is taken from the width of the printed text and not from the element's box,
        // which may be wider than its words and would hide a gap.
        end = e->rect.x + report::printedTextWidth(e->text, e->font);
    }
    return line;
}

TEST_F(StateReturnTest, OregonTitleReadsTaxReportRightAfterTheKind) {
    agency("OR", "Oregon");
    const struct {
        int id;
        const char* interval;
        const char* title;
    } cases[] = {{11, "M", "MONTHLY MILEAGE TAX REPORT"},
                 {12, "Q", "QUARTERLY MILEAGE TAX REPORT"},
                 {13, "A", "ANNUAL MILEAGE TAX REPORT"},
                 {14, "X", "MILEAGE TAX REPORT"}};
    for (const auto& c : cases) {
        // An annual set stores its year as the period number. The other three cases use 2.
        header(c.id, "OR", c.interval, c.interval[0] == 'A' ? 2005 : 2);
        line(c.id, "OR", {101, "1000", nullptr, nullptr, nullptr, "0.0585", "58.5"});
        TselectStateTaxReport picker;
        expectPreview();
        picker.DoPrintOregonTaxReport(c.id);
        ASSERT_TRUE(previewed);
        const QString title = titleLine(*previewed);
        // The ending is compared blank by blank, so a second blank between the kind and the words
        // TAX REPORT would fail the test.
        EXPECT_TRUE(title.endsWith(QLatin1Char(' ') + QString::fromLatin1(c.title))) << title.toStdString();
        EXPECT_TRUE(title.startsWith(QStringLiteral("MOTOR CARRIER "))) << title.toStdString();
        // Without this, the next round's check for a preview could pass on the document of this
        // round.
        previewed.reset();
    }
}

// The miles are 1000 + 234.5 + 500 = 1,734.5, printed 1,735, without the 100 non-taxable ones. The
// fee is the sum of the stored taxes, 27.7762 + 11.25 = 39.0262, and prints 39.03. One month after
// June 30 is July 30, not the last day of July.
TEST_F(StateReturnTest, IdahoSumsTheSetAndDueDateIsAMonthAfterTheQuarter) {
    agency("ID", "Idaho");
    header(6, "ID");
    line(6, "ID", {101, "1000", "234.5", "100", nullptr, "0.0225", "27.7762"});
    line(6, "ID", {102, "500", nullptr, nullptr, nullptr, "0.0225", "11.25"});
    TselectStateTaxReport picker;
    expectPreview();
    picker.DoPrintIdahoTaxReport(6);
    ASSERT_TRUE(previewed);
    // The penalty is asked for but not expected, so this also checks that the page has no element
    // of that name.
    EXPECT_EQ(named(*previewed, {"account1", "fein", "company1", "company2", "company4", "miles", "rate", "useFee",
                                 "penalty", "dueDate", "componentName"}),
              (QStringList{"account1=ID-778", "fein=12-3456789", "company1=Test Freight", "company2=1 Main St",
                           "company4=Boise, ID  83701", "dueDate=07/30/2005", "miles= 1,735 ", "rate= 0.02250 ",
                           "useFee= 39.03 ", "componentName=qrIdahoTaxReport"}));
}

TEST_F(StateReturnTest, IdahoLineOneHoldsTheMilesTheFeeWasTaxedOn) {
    agency("ID", "Idaho", "Q", "A");  // all miles taxed
    header(6, "ID");
    // The stored tax of 27 is 1,200 x 0.0225. Printed beside the 1,000 taxable miles alone, the
    // fee could not be worked out again from the page.
    line(6, "ID", {101, "1000", nullptr, "200", nullptr, "0.0225", "27"});
    TselectStateTaxReport picker;
    expectPreview();
    picker.DoPrintIdahoTaxReport(6);
    ASSERT_TRUE(previewed);
    EXPECT_EQ(named(*previewed, {"miles", "useFee"}), (QStringList{"miles= 1,200 ", "useFee= 27.00 "}));
}

// The miles 1134.5 + 100 = 1,234.5 print as 1,235 and the stored 35.18325 as 35.18. The due date
// is the last day of the next month, July 31, where Idaho's for the same quarter is July 30.
TEST_F(StateReturnTest, KentuckyTaxesAllMilesWhenTheStateSaysSoAndPrintsCents) {
    agency("KY", "Kentucky", "Q", "A");
    header(7, "KY");
    line(7, "KY", {101, "1134.5", nullptr, "100", nullptr, "0.0285", "35.18325"});
    TselectStateTaxReport picker;
    expectPreview();
    picker.DoPrintKentuckyTaxReport(7);
    ASSERT_TRUE(previewed);
    EXPECT_EQ(named(*previewed, {"kyuNumber", "date", "quarterEnding", "dueDate", "miles", "rate", "tax"}),
              (QStringList{"kyuNumber=KY-55", "date=05/15/2024", "quarterEnding=06/30/2005", "dueDate=07/31/2005",
                           "miles= 1,235 ", "rate= 0.02850 ", "tax= 35.18 "}));
}

// The lines' five-decimal taxes are summed as stored and rounded once:
// 5.70 + 0.30495 = 6.00495 prints 6.00, as the all-state and mileage reports print it.
TEST_F(StateReturnTest, KentuckySumsItsFiveDecimalTaxesAndRoundsOnce) {
    // The all-miles setting is left at T here, which makes no difference, as neither line has
    // non-taxable miles.
    agency("KY", "Kentucky");
    header(7, "KY");
    line(7, "KY", {101, "2000", nullptr, nullptr, nullptr, "0.00285", "5.7"});
    // Adding at four decimals would give 6.0050 and print 6.01, a cent more than the other reports
    // show for the same set.
    line(7, "KY", {102, "107", nullptr, nullptr, nullptr, "0.00285", "0.30495"});
    TselectStateTaxReport picker;
    expectPreview();
    picker.DoPrintKentuckyTaxReport(7);
    ASSERT_TRUE(previewed);
    EXPECT_EQ(named(*previewed, {"miles", "rate", "tax"}),
              (QStringList{"miles= 2,107 ", "rate= 0.00285 ", "tax= 6.00 "}));
}

TEST_F(StateReturnTest, NewMexicoSplitsPortOfEntryMilesAndPrintsTheTaxTwice) {
    agency("NM", "New Mexico");
    header(8, "NM");
    line(8, "NM", {101, "800", "200", "150", "50", "0.0153", "15.3"});
    // A tractor without miles, as the New Mexico routine writes it. Its rate equals the other
    // line's, so the set still has a single rate.
    line(8, "NM", {102, "0", "0", "0", "0", "0.0153", "0"});
    TselectStateTaxReport picker;
    expectPreview();
    picker.DoPrintNewMexicoTaxReport(8);
    ASSERT_TRUE(previewed);
    EXPECT_EQ(named(*previewed, {"filingPeriod", "taxUpper", "wdt", "line1", "line2", "line3", "millRate", "line4"}),
              (QStringList{"filingPeriod=04/01/2005 - 06/30/2005", "taxUpper= 15.30 ", "wdt=NM-778", "line1= 1,200 ",
                           "line2= 200 ", "line3= 1,000 ", "millRate= 0.01530 ", "line4= 15.30 "}));
}

// A summed return has room for one rate, so a set with 0.0285 and 0.0300 cannot be printed
// truthfully and the method throws. Nothing is previewed in either case, and no expectPreview() is
// set.
TEST_F(StateReturnTest, SummedReturnsRefuseTwoRatesAndAMissingStateRow) {
    agency("KY", "Kentucky");
    header(7, "KY");
    line(7, "KY", {101, "100", nullptr, nullptr, nullptr, "0.0285", "2.85"});
    line(7, "KY", {102, "100", nullptr, nullptr, nullptr, "0.0300", "3"});
    TselectStateTaxReport picker;
    try {
        picker.DoPrintKentuckyTaxReport(7);
        FAIL() << "printed a set with two rates";
    } catch (const eDBTaxReportError& e) {
        EXPECT_EQ(e.message(), "Multiple Rates for the same calculation!");
    }
    try {
        // Set 7 belongs to Kentucky and no Idaho row exists. The message is about the state row,
        // so that is looked up before the set's two rates can matter.
        picker.DoPrintIdahoTaxReport(7);
        FAIL() << "printed without an Idaho row";
    } catch (const eDBTaxReportError& e) {
        EXPECT_EQ(e.message(), "Unable to position to the Idaho record in the State table");
    }
}

// A rate with five decimals prints with all five beside the tax worked with
// it, so that the line can be checked by hand: 180 x 0.00285 = 0.51, not
// 180 x 0.0029 = 0.51; 1,000 x 0.13575 = 135.75, not 1,000 x 0.1358.
TEST_F(StateReturnTest, ReturnsPrintTheRateTheTaxWasWorkedWith) {
    agency("KY", "Kentucky");
    header(7, "KY");
    line(7, "KY", {101, "180", nullptr, nullptr, nullptr, "0.00285", "0.513"});
    agency("OR", "Oregon");
    header(5, "OR");
    line(5, "OR", {101, "1000", nullptr, nullptr, nullptr, "0.13575", "135.75"});
    agency("ID", "Idaho");
    header(6, "ID");
    line(6, "ID", {101, "1000", nullptr, nullptr, nullptr, "0.00285", "2.85"});
    // New York gets no agency row, because its return does not need one.
    header(9, "NY");
    line(9, "NY", {101, "1000", "200", nullptr, nullptr, "0.01235", "12.35", "0.00285", "0.57", "80000", "30000"});
    // Each case wraps its print call in a function, since the four methods do not take the same
    // arguments: New York's also wants the year.
    struct Case {
        std::function<void(TselectStateTaxReport&)> print;
        QStringList items;
        QStringList printed;
    };
    const Case cases[] = {
        {[](TselectStateTaxReport& p) { p.DoPrintKentuckyTaxReport(7); },
         {"miles", "rate", "tax"},
         {"miles= 180 ", "rate= 0.00285 ", "tax= 0.51 "}},
        {[](TselectStateTaxReport& p) { p.DoPrintOregonTaxReport(5); },
         {"col8", "col11", "col12"},
         {"col8= 1,000 ", "col11= 0.13575 ", "col12= 135.75 "}},
        {[](TselectStateTaxReport& p) { p.DoPrintIdahoTaxReport(6); },
         {"miles", "rate", "useFee"},
         {"miles= 1,000 ", "rate= 0.00285 ", "useFee= 2.85 "}},
        {[](TselectStateTaxReport& p) { p.DoPrintNewYorkTaxReport(9, 2005); },
         {"d", "e", "f", "g", "h", "i"},
         {"d= 1,000 ", "e= 0.01235 ", "f= 12.35 ", "g= 200 ", "h= 0.00285 ", "i= 0.57 "}},
    };
    for (const Case& c : cases) {
        // Forgets the document of the case before, so each case has to produce its own.
        previewed.reset();
        TselectStateTaxReport picker;
        expectPreview();
        c.print(picker);
        ASSERT_TRUE(previewed);
        EXPECT_EQ(named(*previewed, c.items), c.printed) << previewed->name().toStdString();
    }
}

// Each column adds up its printed cents: 17.504 prints 17.50, and 17.50 + 1.75 = 19.25. The empty
// miles add 1.10 + 0.00, and both together make the schedule total of 20.35.
TEST_F(StateReturnTest, NewYorkAddsThePrintedCentsAndPrintsTheSetsDetails) {
    header(9, "NY");
    line(9, "NY", {101, "1000.3", "200", nullptr, nullptr, "0.0175", "17.504", "0.0055", "1.1", "80000", "30000"});
    line(9, "NY", {102, "100", "0", nullptr, nullptr, "0.0175", "1.75", "0.0055", "0", "60000", "25000"});
    TselectStateTaxReport picker;
    expectPreview();
    // The year on the form comes from this argument.
    picker.DoPrintNewYorkTaxReport(9, 2005);  // no state row needed
    ASSERT_TRUE(previewed);
    // The last name, printTime, has no match in the expected list, so no element with that name
    // may be on the page.
    EXPECT_EQ(named(*previewed, {"taxYear",
                                 "truck",
                                 "a",
                                 "b",
                                 "c",
                                 "d",
                                 "e",
                                 "f",
                                 "g",
                                 "h",
                                 "i",
                                 "totalF",
                                 "totalI",
                                 "totalF2",
                                 "scheduleTotal",
                                 "calculationId",
                                 "calculationPeriod",
                                 "periodNumber",
                                 "startDate",
                                 "endDate",
                                 "printTime"}),
              (QStringList{"taxYear=2005",
                           "truck=T101",
                           "a=P-101",
                           "b= 80,000 ",
                           "c= 30,000 ",
                           "d= 1,000 ",
                           "e= 0.01750 ",
                           "f= 17.50 ",
                           "g= 200 ",
                           "h= 0.00550 ",
                           "i= 1.10 ",
                           "truck=T102",
                           "a=P-102",
                           "b= 60,000 ",
                           "c= 25,000 ",
                           "d= 100 ",
                           "e= 0.01750 ",
                           "f= 1.75 ",
                           "g= 0 ",
                           "h= 0.00550 ",
                           "i= 0.00 ",
                           "totalF= 19.25 ",
                           "totalI= 1.10 ",
                           "totalF2= 19.25 ",
                           "scheduleTotal= 20.35 ",
                           "calculationId=9",
                           "calculationPeriod=Quarter",
                           "periodNumber=2",
                           "startDate=04/01/2005",
                           "endDate=06/30/2005"}));
}

// Idaho's date is one month after the end of the period, cut back where the next month is shorter,
// as from January 31 to February 28. Kentucky's is the last day of the next month. The two agree
// for all periods here, which end on a 31st, and part when a period ends on June 30, as the two
// returns above show.
TEST_F(StateReturnTest, PeriodDatesOfMonthlyAndAnnualSets) {
    struct Case {
        const char* interval;
        int number;
        Date start, end, idahoDue, kentuckyDue;
    } cases[] = {
        {"Q", 1, Date::fromYmd(2005, 1, 1), Date::fromYmd(2005, 3, 31), Date::fromYmd(2005, 4, 30),
         Date::fromYmd(2005, 4, 30)},
        {"Q", 4, Date::fromYmd(2005, 10, 1), Date::fromYmd(2005, 12, 31), Date::fromYmd(2006, 1, 31),
         Date::fromYmd(2006, 1, 31)},
        {"M", 1, Date::fromYmd(2005, 1, 1), Date::fromYmd(2005, 1, 31), Date::fromYmd(2005, 2, 28),
         Date::fromYmd(2005, 2, 28)},
        {"A", 2005, Date::fromYmd(2005, 1, 1), Date::fromYmd(2005, 12, 31), Date::fromYmd(2006, 1, 31),
         Date::fromYmd(2006, 1, 31)},
    };
    // For the annual case the number is the year, 2005, so it must not be read as a month or a
    // quarter.
    for (const Case& c : cases) {
        const QString interval = QString::fromLatin1(c.interval);
        EXPECT_EQ(statePeriodStart(interval, c.number, 2005), c.start) << c.interval << c.number;
        EXPECT_EQ(statePeriodEnd(interval, c.number, 2005), c.end) << c.interval << c.number;
        EXPECT_EQ(idahoDueDate(c.end), c.idahoDue) << c.interval << c.number;
        EXPECT_EQ(kentuckyDueDate(c.end), c.kentuckyDue) << c.interval << c.number;
    }
}

// ---- the picker

class PickerTest : public StateReturnTest {
protected:
    // Four sets that the picker treats differently: Oregon has an old and a new one that print,
    // Kentucky's has two rates and Idaho's has no lines, so neither of those can be printed.
    PickerTest() {
        agency("OR", "Oregon");
        agency("KY", "Kentucky");
        header(5, "OR");
        line(5, "OR", {101, "100", nullptr, nullptr, nullptr, "0.05", "5"});
        header(7, "KY");
        line(7, "KY", {101, "100", nullptr, nullptr, nullptr, "0.0285", "2.85"});
        line(7, "KY", {102, "100", nullptr, nullptr, nullptr, "0.03", "3"});
        // Later quarter and higher id than set 5, so this is the one that stands for Oregon in the
        // short list.
        header(9, "OR", "Q", 3);
        line(9, "OR", {102, "200", nullptr, nullptr, nullptr, "0.05", "10"});
        header(11, "ID");  // every tractor lacked a rate: no line
    }
    // "StateId/ID" of every listed row.
    static QStringList listed() {
        // Walks the query behind the picker's list and leaves it at its end. Call highlight()
        // again before a button that works on the chosen row.
        QStringList out;
        db::Query& list = data::zynDataModule().adhoc;
        for (list.first(); !list.eof(); list.next())
            out << list.field(QStringLiteral("StateId")).asString() + QLatin1Char('/') +
                       QString::number(list.field(QStringLiteral("ID")).asInt());
        return out;
    }
    // Moves the shared query to a row of that state, which is the row that Print and Delete then
    // use. Returns false if the state is not listed, so the tests assert it first.
    static bool highlight(const char* state) {
        return data::zynDataModule().adhoc.locate({QStringLiteral("StateId")}, {db::Value(state)});
    }
};

// The short list holds one row for each state, and Idaho's appears although it has no lines. The
// button switches between the two lists, and its text names the one not shown.
TEST_F(PickerTest, ListsTheMostRecentSetOfEachStateOrEverySet) {
    TselectStateTaxReport picker;
    picker.FormActivate();
    EXPECT_EQ(listed(), (QStringList{"ID/11", "KY/7", "OR/9"}));
    EXPECT_EQ(picker.RestrictBtn->text(), "Show all calculations for each state");
    picker.RestrictBtn->click();
    EXPECT_EQ(picker.listMode(), 0);
    EXPECT_EQ(listed(), (QStringList{"ID/11", "KY/7", "OR/5", "OR/9"}));
    EXPECT_EQ(picker.RestrictBtn->text(), "Show most recent calculation for each state");
    picker.reject();
    // Both the list query and the set table live in the shared module, so closing the picker has
    // to close them too.
    EXPECT_FALSE(data::zynDataModule().adhoc.active());
    EXPECT_FALSE(module.StateCalcIdTable.active());
}

// Shown, the picker lists every column whole inside its window, the ID
// among them, on the 1280 pixels wide screen the dialogs are laid out for.
TEST_F(PickerTest, ShowsEveryColumnWholeInsideItsWindow) {
    TselectStateTaxReport picker;
    ledgrix::test::showActive(picker);
    // Lets the pending layout work finish, as the widths below would otherwise be those of an
    // unfinished window.
    QCoreApplication::processEvents();
    // The problems are joined into one text and compared with an empty one, so a failure prints
    // each of them.
    EXPECT_EQ(ledgrix::test::wholeGridProblems(picker).join(QLatin1Char('\n')).toStdString(), "");
    const QHeaderView& header = *picker.CalcIdList->horizontalHeader();
    // The columns together may not be wider than the visible part of the grid, or the last ones
    // would have to be scrolled to.
    EXPECT_LE(header.length(), picker.CalcIdList->viewport()->width());
    EXPECT_LE(picker.frameGeometry().width(), 1280);
    picker.reject();
}

TEST_F(PickerTest, PrintsTheHighlightedSetAndTheListStays) {
    TselectStateTaxReport picker;
    picker.FormActivate();
    ASSERT_TRUE(highlight("OR"));
    expectPreview();
    picker.printBtn->click();
    ASSERT_TRUE(previewed);
    // Tractor T102 and 10.00 identify set 9. Set 5 would print T101 and 5.00.
    EXPECT_EQ(named(*previewed, {"col2", "line13"}), (QStringList{"col2=T102", "line13= 10.00 "}));
    // The button must be usable again after the preview and the list unchanged, so the clerk can
    // go on to print another set.
    EXPECT_TRUE(picker.printBtn->isEnabled());
    EXPECT_EQ(listed(), (QStringList{"ID/11", "KY/7", "OR/9"}));
}

TEST_F(PickerTest, SetsThatCannotPrintSayNoTaxesWereCalculated) {
    TselectStateTaxReport picker;
    picker.FormActivate();
    // Set 7 makes the print method itself throw because of its two rates. Behind the button the
    // clerk gets a plain information box instead, and can choose another row.
    for (const char* state : {"KY", "ID"}) {  // two rates; no line
        ASSERT_TRUE(highlight(state));
        script.expect(MessageKind::Information, "No taxes were calculated for that state");
        picker.printBtn->click();
        EXPECT_TRUE(picker.printBtn->isEnabled()) << state;
    }
}

// Delete is locked when the picker opens, and Alt+D switches the lock off and on again. A
// confirmed delete removes the lines as well as the header, since lines without their header would
// be left where no list shows them.
TEST_F(PickerTest, AltDUnlocksDeleteWhichRemovesTheSetWhole) {
    TselectStateTaxReport picker;
    picker.FormActivate();
    EXPECT_FALSE(picker.delBtn->isEnabled());
    ledgrix::test::clickKey(&picker, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(picker.delBtn->isEnabled());
    ASSERT_TRUE(highlight("KY"));
    script.expect(MessageKind::Confirmation, "Are you certain you want to delete the highlighted state tax calculation",
                  Answer::Cancel);
    picker.delBtn->click();
    // Both lines of the set are still there after Cancel.
    EXPECT_EQ(count("SELECT COUNT(*) FROM statecalculation WHERE TaxCalculationID = 7"), 2);
    // The row is chosen again, so the second attempt surely acts on Kentucky wherever the first
    // one left the list.
    ASSERT_TRUE(highlight("KY"));
    script.expect(MessageKind::Confirmation, "Are you certain you want to delete the highlighted state tax calculation",
                  Answer::Yes);
    script.expect(MessageKind::Information, "The highlighted state tax calculation was removed.");
    picker.delBtn->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM statecalculation WHERE TaxCalculationID = 7"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM statecalcid WHERE TaxCalculationID = 7"), 0);
    EXPECT_EQ(listed(), (QStringList{"ID/11", "OR/9"}));
    ledgrix::test::clickKey(&picker, Qt::Key_D, Qt::AltModifier);
    EXPECT_FALSE(picker.delBtn->isEnabled());
}

// The dialogs that list state sets look the chosen set up again when it is
// used: set 7 (KY) listed, another program deletes it, and the clerk's key
// then tells so, prints or deletes nothing, and the list shows what is stored.
TEST_F(PickerTest, ASetAnotherProgramDeletedMeanwhileIsToldAndNothingIsDone) {
    // The %1 stays open here and is filled for each case with the word printed or deleted.
    const QString deletedMeanwhile = QStringLiteral(
        "Calculation set 7 (KY) was deleted by another user after this list was shown. The list now shows the sets "
        "still stored; nothing was %1.");
    struct Case {
        const char* name;
        const char* nothingDone;
        const char* confirmation;                                        // asked first, answered Yes
        std::function<std::unique_ptr<QDialog>()> open;                  // shown, set 7 chosen
        std::function<void(QDialog&)> use;                               // the clerk's keys
        std::function<QStringList(QDialog&)> listedAfter;                // what the list shows then
    };
    // Goes by way of focus and the Space key, as a clerk at the keyboard would, rather than
    // calling the button's click directly.
    auto pressed = [](QPushButton* button) {
        ledgrix::test::moveFocus(button);
        QTest::keyClick(button, Qt::Key_Space);
    };
    auto picker = [] {
        auto dialog = std::make_unique<TselectStateTaxReport>();
        ledgrix::test::showActive(*dialog);
        QCoreApplication::processEvents();
        // Chosen while the set still exists. The deletion by the other program comes later, so the
        // dialog is left with a choice that is out of date.
        EXPECT_TRUE(highlight("KY"));
        return std::unique_ptr<QDialog>(std::move(dialog));
    };
    auto pickerList = [](QDialog&) { return listed(); };
    // Three ways to use a stale choice: the picker's Print and Delete, and the mileage report's
    // Print. All have to give the same message but for its last word, and all are run by the one
    // loop below.
    const std::vector<Case> cases{
        {"picker's Print", "printed", nullptr, picker,
         [&](QDialog& d) { pressed(static_cast<TselectStateTaxReport&>(d).printBtn); }, pickerList},
        {"picker's Delete", "deleted", "Are you certain you want to delete the highlighted state tax calculation",
         picker,
         [&](QDialog& d) {
             auto& form = static_cast<TselectStateTaxReport&>(d);
             // Delete is locked when the picker opens, so it has to be unlocked before the key
             // press can reach it.
             ledgrix::test::clickKey(&form, Qt::Key_D, Qt::AltModifier);
             pressed(form.delBtn);
         },
         pickerList},
        {"mileage report's Print", "printed", nullptr,
         [] {
             auto dialog = std::make_unique<TSetupMileageReport>();
             ledgrix::test::showActive(*dialog);
             QCoreApplication::processEvents();
             // Finds the row by its text, as this list is made of plain lines: the state code
             // follows two leading blanks.
             for (int i = 0; i < dialog->stateCalcList->count(); ++i)
                 if (dialog->stateCalcList->item(i)->text().startsWith(QLatin1String("  KY")))
                     dialog->stateCalcList->item(i)->setCheckState(Qt::Checked);
             return std::unique_ptr<QDialog>(std::move(dialog));
         },
         [&](QDialog& d) { pressed(static_cast<TSetupMileageReport&>(d).printBtn); },
         [](QDialog& d) {
             QStringList out;
             const QListWidget& list = *static_cast<TSetupMileageReport&>(d).stateCalcList;
             // Cuts each line down to its first word, the state code, so that both dialogs can be
             // checked in the same way.
             for (int i = 0; i < list.count(); ++i) out << list.item(i)->text().simplified().section(' ', 0, 0);
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set is rebuilt with one line and one rate, so nothing but its deletion could keep it
        // from being printed.
        if (count("SELECT COUNT(*) FROM statecalcid WHERE TaxCalculationID = 7") == 0) {  // the case before took it
            header(7, "KY");
            line(7, "KY", {101, "100", nullptr, nullptr, nullptr, "0.0285", "2.85"});
        }
        std::unique_ptr<QDialog> dialog = c.open();
        {
            // A separate connection to the same data stands for the other program. The block ends
            // its life before the dialog is used again.
            ledgrix::test::OtherConnection other(m_data.dataDir());
            other.execute(QStringLiteral("DELETE FROM statecalculation WHERE TaxCalculationID = 7"));
            other.execute(QStringLiteral("DELETE FROM statecalcid WHERE TaxCalculationID = 7"));
        }
        // For Delete the question comes first and the error after it, so the set is looked up
        // again once the clerk has said Yes.
        if (c.confirmation) script.expect(MessageKind::Confirmation, c.confirmation, Answer::Yes);
        script.expect(MessageKind::Error, deletedMeanwhile.arg(QLatin1String(c.nothingDone)));
        c.use(*dialog);
        script.verify();
        const QString listedNow = c.listedAfter(*dialog).join(' ');
        EXPECT_FALSE(listedNow.contains(QLatin1String("KY"))) << listedNow.toStdString();
        // The headers of sets 5, 9 and 11 are left.
        EXPECT_EQ(count("SELECT COUNT(*) FROM statecalcid"), 3);  // nothing else was deleted
        dialog->reject();
    }
}

// Built on the plain return fixture, because PickerTest would already have stored sets.
TEST_F(StateReturnTest, PickerWithoutSetsCannotPrint) {
    script.expect(MessageKind::Error, "There are no calculated state taxes.  You must calculate state taxes first.");
    TselectStateTaxReport picker;
    picker.FormActivate();
    EXPECT_FALSE(picker.printBtn->isEnabled());
}

// ---- the calculation dialog

TEST(StateTaxProposalTest, PreviousQuarterAndMonthOfToday) {
    // The month and the quarter are proposed separately: on May 15 the last full month is April,
    // while the last full quarter ended in March. In January both reach back into the year before.
    // The start and end dates are those of the quarter.
    struct Case {
        Date today;
        int month, quarter, year;
        Date start, end;
    } cases[] = {
        {Date::fromYmd(2024, 5, 15), 4, 1, 2024, Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 3, 31)},
        {Date::fromYmd(2024, 1, 20), 12, 4, 2023, Date::fromYmd(2023, 10, 1), Date::fromYmd(2023, 12, 31)},
        {Date::fromYmd(2024, 4, 1), 3, 1, 2024, Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 3, 31)},
    };
    for (const Case& c : cases) {
        const StateTaxProposal p = proposeStateTaxPeriod(c.today);
        EXPECT_EQ(p.month, c.month);
        EXPECT_EQ(p.quarter, c.quarter);
        EXPECT_EQ(p.year(), c.year);
        // Counted from today's year and not from the proposed one: on January 20, 2024 the list
        // starts at 2019 although 2023 is proposed.
        EXPECT_EQ(p.firstYear, c.today.year() - 5);
        EXPECT_EQ(p.start, c.start);
        EXPECT_EQ(p.end, c.end);
    }
    // A monthly period looks at the month alone, so the quarter of 1 has no effect. The year 2024
    // gives February its 29th day.
    const StatePeriodDates leap = statePeriodDates(CalcPeriod::Monthly, 2024, 2, 1);
    EXPECT_EQ(leap.end, Date::fromYmd(2024, 2, 29));
    // For a whole year both the month 7 and the quarter 3 are left unused.
    const StatePeriodDates year = statePeriodDates(CalcPeriod::Annually, 2023, 7, 3);
    EXPECT_EQ(year.start, Date::fromYmd(2023, 1, 1));
    EXPECT_EQ(year.end, Date::fromYmd(2023, 12, 31));
}

class StateTaxDialogTest : public StateReturnTest {
protected:
    // Oregon can be run as it stands: a tractor rate and 1,200 loaded and empty miles in the first
    // quarter, so the tax is 1,200 x 0.0585 = 70.20. Texas has rates but is not one of the five
    // states, and serves as the state for which nothing is run.
    StateTaxDialogTest() {
        agency("OR", "Oregon", "Q");
        agency("TX", "Texas", "Q");
        rate({"OR", day(2024, 1, 1), day(2024, 3, 31), "0"});
        rate({"TX", day(2024, 1, 1), day(2024, 3, 31), "0.2"});
        truckRate("OR", 101, day(2024, 1, 1), day(2024, 3, 31), "0.0585");
        trip(1, 101, day(2024, 2, 1), day(2024, 2, 3));
        miles(1, 1, "OR", day(2024, 2, 2), "1000", "200");
    }
};

// Follows the proposal for the fixed day, May 15, 2024. The month box already shows April but
// stays locked while the period is quarterly. The rate label is judged on the chosen dates, so it
// changes to the warning for 2025, where no rate is stored.
TEST_F(StateTaxDialogTest, OpensOnThePreviousQuarter) {
    TCalculateStateTaxesForm form;
    form.FormActivate();
    EXPECT_EQ(form.calcPeriod(), CalcPeriod::Quarterly);
    EXPECT_EQ(form.QuarterCombo->currentText(), "01");
    EXPECT_EQ(form.YearCombo->currentText(), "2024");
    EXPECT_EQ(form.MonthCombo->currentText(), "Apr");
    EXPECT_FALSE(form.MonthCombo->isEnabled());
    EXPECT_EQ(form.StartDateEdit->text(), "01/01/2024");
    EXPECT_EQ(form.EndDateEdit->text(), "03/31/2024");
    EXPECT_EQ(form.TaxRateStatusLabel->text(), "Rates found");
    ASSERT_EQ(form.StateList->count(), 2);
    EXPECT_EQ(form.StateList->item(0)->text(), "OR - Oregon");
    // Another year keeps the quarter; Monthly then a leap February.
    form.YearCombo->setCurrentIndex(6);
    form.YearComboChange();
    EXPECT_EQ(form.StartDateEdit->text(), "01/01/2025");
    EXPECT_EQ(form.TaxRateStatusLabel->text(), "Warning: No tax rates found");
    // The year list starts at 2019, five years before the current one, so index 5 is 2024 and
    // index 6, used above, is 2025.
    form.YearCombo->setCurrentIndex(5);
    form.setCalcPeriod(CalcPeriod::Monthly);
    // The index counts from zero, so 1 is February.
    form.MonthCombo->setCurrentIndex(1);
    form.MonthComboChange();
    EXPECT_EQ(form.StartDateEdit->text(), "02/01/2024");
    EXPECT_EQ(form.EndDateEdit->text(), "02/29/2024");
    // Picking a month leaves the quarter box alone, though the dates now follow the month.
    EXPECT_EQ(form.QuarterCombo->currentText(), "01");
}

TEST_F(StateTaxDialogTest, DateBoxTakesTheDayPickedInItsCalendar) {
    TCalculateStateTaxesForm form;
    form.FormActivate();
    // Has to be set up before the click, because the calendar is modal and the click does not
    // return until it is closed. The 1 returned is the dialog's accepted result, without which the
    // picked day would not count.
    script.expectModal(QStringLiteral("QDialog"), [](QObject& popup) {
        popup.findChild<QCalendarWidget*>()->setSelectedDate(QDate(2024, 2, 10));
        return 1;
    });
    form.findChild<QToolButton*>(QStringLiteral("StartDateEditCalendar"))->click();
    EXPECT_EQ(form.StartDateEdit->text(), "02/10/2024");
}

// Goes the whole way from the button: the routine stores a set, the box reports it, and the return
// of that same set opens in the preview.
TEST_F(StateTaxDialogTest, CalculatesOregonAndShowsItsReturn) {
    TCalculateStateTaxesForm form;
    form.FormActivate();
    ASSERT_TRUE(form.selectState(QStringLiteral("OR")));
    form.cbShowReport->setChecked(true);
    script.expect(MessageKind::Information, "Calculation Complete");
    expectPreview();
    form.CalculateBtnClick();
    // The first set in an empty table gets the id 1, and the return is printed from that id.
    ASSERT_EQ(form.lastCalculation(), 1);
    EXPECT_EQ(row("SELECT StateId, IntervalType, TaxPeriodNumber, TaxYear FROM statecalcid"),
              (QStringList{"OR", "Q", "1", "2024"}));
    ASSERT_TRUE(previewed);
    EXPECT_EQ(previewed->name(), "qrOregonTaxReport");
    EXPECT_EQ(named(*previewed, {"period", "col2", "col8", "col12", "line13"}),
              (QStringList{"period=Q1 / 2024", "col2=T101", "col8= 1,200 ", "col12= 70.20 ", "line13= 70.20 "}));
    // The run closed what it opened.
    EXPECT_FALSE(module.StateCalcIdTable.active());
    // Both tables belong to the shared module, so they may not stay open after the run.
    EXPECT_FALSE(module.TruckTable.active());
}

// The state is stored as an annual one while the dialog stands on the quarter, so the clerk is
// asked first. The total is 17.51 + 1.10 = 18.61, with 17.51 coming from the routine's two
// roundings.
TEST_F(StateTaxDialogTest, NewYorkReturnPrintsTheChosenYear) {
    agency("NY", "New York", "A");
    truckRate("NY", 101, day(2024, 1, 1), day(2024, 3, 31), "0.0175", "0.0055", 80000, 30000);
    miles(2, 1, "NY", day(2024, 2, 2), "1000.3", "200");
    TCalculateStateTaxesForm form;
    form.FormActivate();
    ASSERT_TRUE(form.selectState(QStringLiteral("NY")));
    form.cbShowReport->setChecked(true);
    script.expect(MessageKind::Confirmation, "The calculation frequency you have selected does not match the value "
                                             "stored in the state table for this state. Are you sure?", Answer::Yes);
    script.expect(MessageKind::Information, "Calculation Complete");
    expectPreview();
    form.CalculateBtnClick();
    ASSERT_TRUE(previewed);
    EXPECT_EQ(previewed->name(), "qrNYTaxReportForm");
    EXPECT_EQ(named(*previewed, {"taxYear", "f", "i", "scheduleTotal"}),
              (QStringList{"taxYear=2024", "f= 17.51 ", "i= 1.10 ", "scheduleTotal= 18.61 "}));
}

TEST_F(StateTaxDialogTest, NewMexicoRunsQuarterlyAndNeedsATractorSetOfTheSamePeriod) {
    // The stored frequency is annual, like the period chosen below, so no question about a
    // mismatch comes before the New Mexico warning.
    agency("NM", "New Mexico", "A");
    TCalculateStateTaxesForm form;
    form.FormActivate();
    ASSERT_TRUE(form.selectState(QStringLiteral("NM")));
    form.setCalcPeriod(CalcPeriod::Annually);  // the dates stay the first quarter's
    // Three boxes follow in this order: the change to a quarterly run, the routine's demand for a
    // tractor set, and the dialog's own remark that there was no data, given because the routine
    // returned 0.
    script.expect(MessageKind::Warning,
                  "Monthly and quarterly are the only valid calculation types for New Mexico.  "
                  "Quarterly calculation being performed.");
    script.expect(MessageKind::Error,
                  "You must perform a tax calculation for all state/vehicles (Menu: Actions->Calculate Taxes->IFTA) "
                  "for the \r\nspecified time period before you can calculate New Mexico taxes.");
    script.expect(MessageKind::Warning, "No data fit the criteria you specified.");
    form.CalculateBtnClick();
    EXPECT_EQ(form.lastCalculation(), 0);
    // The table of tractor sets has to be closed again even though the run found nothing in it.
    EXPECT_FALSE(module.TruckCalcIDTable.active());
}

// The checks run in a fixed order, each ending the run: a state must be chosen, the frequency must
// match or be confirmed, and the start must lie before the end. No set may be stored by any of
// them.
TEST_F(StateTaxDialogTest, ChecksBeforeItRuns) {
    TCalculateStateTaxesForm form;
    form.FormActivate();
    script.expect(MessageKind::Error, "You must select a state ");
    form.CalculateBtnClick();
    ASSERT_TRUE(form.selectState(QStringLiteral("OR")));
    // Monthly against a quarterly state: Cancel runs nothing.
    form.setCalcPeriod(CalcPeriod::Monthly);
    script.expect(MessageKind::Confirmation, FrequencyMismatchText, Answer::Cancel);
    form.CalculateBtnClick();
    // The date order is checked after the confirmation.
    form.setCalcPeriod(CalcPeriod::Quarterly);
    form.EndDateEdit->setText(QStringLiteral("01/01/2024"));
    // Both dates are now January 1. Equal dates are refused as well, so a period needs at least
    // two days.
    form.StartDateEdit->setText(QStringLiteral("01/01/2024"));
    script.expect(MessageKind::Error, "The start date must be prior to the end date");
    form.CalculateBtnClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM statecalcid"), 0);
    // A state outside the five does nothing visible.
    form.EndDateEdit->setText(QStringLiteral("03/31/2024"));
    // Texas is stored as quarterly and has rates, so no check stops it. It still writes no set and
    // no box is expected.
    ASSERT_TRUE(form.selectState(QStringLiteral("TX")));
    form.CalculateBtnClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM statecalcid"), 0);
}

TEST_F(StateTaxDialogTest, NoMilesInThePeriodSaysSo) {
    TCalculateStateTaxesForm form;
    form.FormActivate();
    ASSERT_TRUE(form.selectState(QStringLiteral("OR")));
    // The miles go but the tractor rate stays, so the run gets past the question of rates and ends
    // for lack of miles.
    seed(QStringLiteral("DELETE FROM zynTripMileage"));
    script.expect(MessageKind::Warning, NoDataFitText);
    form.CalculateBtnClick();
    EXPECT_EQ(form.lastCalculation(), 0);
}

// Without tractor rates the run asks for them, and that is all it says:
// Calculate pressed from the keyboard shows one box.
TEST_F(StateTaxDialogTest, MissingTractorRatesAreToldOnce) {
    // Leaves the fleet rates in place, so the dialog can still open on a period that has rates. It
    // is the routine that finds no tractor rate.
    seed(QStringLiteral("DELETE FROM StateTruckRate"));
    TCalculateStateTaxesForm form;
    form.show();
    form.FormActivate();
    ASSERT_TRUE(form.selectState(QStringLiteral("OR")));
    form.CalculateBtn->setFocus(Qt::TabFocusReason);
    // The run returns 0 here too, but the remark about missing data must not follow, as the reason
    // has already been told.
    script.expect(MessageKind::Error, "You must replicate tax rates before you can calculate taxes.");
    QTest::keyClick(form.CalculateBtn, Qt::Key_Space);
    // Confirms that the one queued box did appear.
    script.verify();
    EXPECT_EQ(form.lastCalculation(), 0);
}

TEST_F(StateTaxDialogTest, AStateFrequencyFollowsTheIncrementalSearch) {
    seed(QStringLiteral("UPDATE zynState SET Frequency = 'M' WHERE StateId = 'TX'"));
    // The state table's scroll rule sets the period of the dialog.
    data::installDatasetRules(module, tools);
    // Its destructor takes the rules off again even if an assertion leaves the test early. It is
    // declared before the form and so outlives it, which keeps the rules in force as long as the
    // form exists.
    struct Rules {
        data::TzynDataModule& m;
        ~Rules() { data::removeDatasetRules(m); }
    } rules{module};
    TCalculateStateTaxesForm form;
    form.show();
    // The key goes straight to the list, which searches for a state beginning with T. Moving to
    // Texas changes the current state row, and its stored frequency M then sets the dialog's
    // period.
    QKeyEvent t(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, QStringLiteral("T"));
    QCoreApplication::sendEvent(form.StateList, &t);
    EXPECT_TRUE(form.StatePicked);
    EXPECT_EQ(form.StateList->currentItem()->text(), "TX - Texas");
    EXPECT_EQ(form.calcPeriod(), CalcPeriod::Monthly);
    // The month box is locked for a quarterly period, so its being open shows that the whole
    // dialog followed the change and not just the stored value.
    EXPECT_TRUE(form.MonthCombo->isEnabled());
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(StateTaxReturnsBoxTexts, EachBoxSaysItsWords) {
    // Some tests above queue their boxes by this constant and would accept any wording. The words
    // themselves are held fixed here.
    EXPECT_EQ(QString(FrequencyMismatchText),
              QStringLiteral("The calculation frequency you have selected does not match the value stored in "
                             "the state table for this "
                             "state. Are you sure?"));
    EXPECT_EQ(QString(NoDataFitText), QStringLiteral("No data fit the criteria you specified."));
    EXPECT_EQ(QString(NoStateCalculationsText),
              QStringLiteral("There are no calculated state taxes.  You must calculate state taxes first."));
    EXPECT_EQ(QString(NoStateTaxesText), QStringLiteral("No taxes were calculated for that state"));
    EXPECT_EQ(QString(StartBeforeEndText), QStringLiteral("The start date must be prior to the end date"));
}

}  // namespace ledgrix::tax::test
