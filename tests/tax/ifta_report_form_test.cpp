// The IFTA quarterly report: the figures of a hand-worked set, its page model,
// and the setup dialog that lists the sets and previews the report.

#include "tax_fixture.h"

#include "platform/report/document.h"
#include "platform/report/preview_dialog.h"
#include "platform/ui/dataset_model.h"
#include "tax/ifta_report_data.h"
#include "tax/ifta_tax.h"
#include "tax/ifta_report_setup_form.h"
#include "tax/qr_ifta.h"
#include "support/key_input.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <ostream>


namespace ledgrix::tax::test {
namespace {

using ui::MessageKind;

// Checks the IFTA return at three stages. Rows stored in taxid and taxcalculation are read by
// readIftaReportData, turned into printable texts by buildIftaReportTexts, and laid out by TqrIFTA
// as a document whose bands the helpers flatten into strings. The dialog tests take the same path
// from the list of sets to the preview. Tests share the company and jurisdictions of SetUp and add
// their own sets. An expected message box has to be scripted before the call that raises it, which
// for an unknown jurisdiction is the building of the texts.
class IftaReportTest : public TaxTest {
protected:
    // The two report options of the company differ, full state names off and fuel type on, so a
    // dialog that mixed up its check boxes would be noticed.
    void SetUp() override {
        insert("zynCompany", {"CompanyKey", "Name", "Address1", "Address2", "City", "State", "Zip", "IFTANumber",
                              "ReportFullStateName", "ReportFuelType"},
               {db::Value(1), db::Value("Test Freight"), db::Value("1 Main St"), db::Value("Suite 4"),
                db::Value("Salem"), db::Value("OR"), db::Value("97301"), db::Value("IFTA-77"), db::Value(false),
                db::Value(true)});
        // The mark after the code is IFTA membership: MX is outside. IN carries a surcharge rate,
        // and the "A" of TX makes its non-taxable miles count as taxable. ZZ is left without a row
        // on purpose, so that a line naming it raises the error box.
        state({"AL", "Y"});
        state({"IL", "Y"});
        state({"IN", "Y", "Y", "0.115"});
        state({"TX", "Y", "N", nullptr, "A"});
        state({"MX", "N"});
    }
    // Set `id`, second quarter of 2024.
    void header(int id, const char* periodType = "Q", bool posted = false, const char* type = "F") {
        // The defaults give a set the dialog lists: quarterly and unposted. The totals are stored
        // figures, printed as they stand and not summed from the lines: 2,249 miles are the 2,150
        // printed for the hand-worked set plus the 99 of ZZ, and 2,249 / 300.905 gives 7.4741
        // miles per gallon.
        insert("taxid", {"TaxCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear", "StartDate",
                         "EndDate", "IFTATotalMiles", "IFTATotalGallons", "CalculationType", "FleetMPG", "PeriodType"},
               {db::Value(id), day(2024, 7, 3), db::Value(2), db::Value(posted), db::Value(2024), day(2024, 4, 1),
                day(2024, 6, 30), num("2249"), num("300.905"), db::Value(type), num("7.4741"),
                db::Value(periodType)});
    }
    // One taxcalculation row written as texts. A nullptr is stored as an empty value, which is not
    // the same as "0", so a test can leave a figure out.
    struct Line {
        const char* state;
        const char* type;
        const char* tml;
        const char* tme;
        const char* ntml;
        const char* ntme;
        const char* taxableGallons;
        const char* quantity;
        const char* rate;
        const char* tax;
        const char* surcharge;
    };
    // The sort order is given by the caller, since the order of lines on the return follows it and
    // not the state codes.
    void line(int id, int sortOrder, const Line& l) {
        auto v = [](const char* t) { return t ? num(t) : db::Value(); };
        // Type S gets SeqNo 2 and a fuel line SeqNo 1, so both rows of one state fit into the same
        // set, even under one sort order.
        insert("taxcalculation",
               {"StateId", "SeqNo", "TaxCalculationID", "TaxType", "TaxableMilesLoaded", "TaxableMilesEmpty",
                "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "TaxableGallons", "FuelQuantity", "TaxRate",
                "IFTAFuelTax", "FuelSurchargeTax", "SortOrder"},
               {db::Value(l.state), db::Value(QLatin1String(l.type) == QLatin1String("S") ? 2 : 1), db::Value(id),
                db::Value(l.type), v(l.tml), v(l.tme), v(l.ntml), v(l.ntme), v(l.taxableGallons), v(l.quantity),
                v(l.rate), v(l.tax), v(l.surcharge), db::Value(sortOrder)});
    }
    // The hand-worked set 1:
    //  AL  no activity, rate 0                                    -> 0.00, nothing else
    //  IL  1,000 mi; 135.7 taxable gal -> 135; 120.5 bought -> 121; net 14; tax 6.37
    //  TX  300 + 50 non-taxable, all miles taxable -> 350 / 350; 47.4 -> 47; 0.4 bought
    //      rounds to 0 as in the calculation (prints empty); net 47; tax 9.40
    //  IN  400 + 100 + 50 non-taxable empty -> 550 / 500; 74.6 -> 74; 80.005 -> 80.01 -> 80;
    //      net -6; tax -1.98; surcharge 8.51 at 11.50 cents on 74.6 gal
    //  MX  outside IFTA: 250 mi, 60 gal only in the Non IFTA line
    //  ZZ  no agency row: its error box, left out
    // Tax 6.37 + 9.40 - 1.98 + 8.51 = 22.30; miles 1,900 + 250 = 2,150; taxable 1,850; tax-paid 201.
    void handSet() {
        header(1);
        // A line without miles or gallons still gets its own row on the return, with zero rate and
        // tax.
        line(1, 1, {"AL", "F", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "0", "0", nullptr});
        line(1, 2, {"IL", "F", "1000", "0", "0", "0", "135.7", "120.5", "0.455", "6.37", nullptr});
        line(1, 3, {"TX", "F", "300", nullptr, "50", nullptr, "47.4", "0.4", "0.2", "9.4", nullptr});
        line(1, 4, {"IN", "F", "400", "100", nullptr, "50", "74.6", "80.005", "0.33", "-1.98", nullptr});
        // The surcharge row repeats the miles of the fuel row above. They must not count twice:
        // the 1,900 total holds IN once, as 1,000 + 350 + 550.
        line(1, 4, {"IN", "S", "400", "100", nullptr, "50", "74.6", nullptr, "0.115", nullptr, "8.51"});
        // The 33.4 taxable gallons do not appear on the return; only the 250 miles and 60 bought
        // gallons do, in the summary.
        line(1, 5, {"MX", "F", "250", nullptr, nullptr, nullptr, "33.4", "60", "0", "0", nullptr});
        line(1, 6, {"ZZ", "F", "99", nullptr, nullptr, nullptr, "13", "13", "0.3", "0", nullptr});
    }
    // The date equals the CalculationDate that header() stores. A function returning a value
    // cannot use ASSERT, so a set that is not found is recorded as a failure and empty data is
    // used, which avoids reading an empty optional.
    IftaReportTexts texts(const char* balance, bool fullNames = false) {
        std::optional<IftaReportData> data = readIftaReportData(database(), 1, Date::fromYmd(2024, 7, 3));
        EXPECT_TRUE(data.has_value());
        IftaReportOptions options;
        options.fullStateName = fullNames;
        options.previousQuarterBalance = QString::fromLatin1(balance);
        return buildIftaReportTexts(data.value_or(IftaReportData{}), options);
    }

    // One line per band outside the page header and footer: its kind, name and
    // every named item that prints something, as item=[text].
    static QStringList bands(const report::Document& doc) {
        // Items with blank text are dropped, so a figure missing from an expected line means that
        // it printed empty, as taxPaidGallons does for TX.
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const report::PlacedBand& band : doc.page(p).bands) {
                // Page headers and footers are left to headerItems, which keeps the list here to
                // the bands that depend on the lines of the set.
                if (band.kind == report::BandKind::PageHeader || band.kind == report::BandKind::PageFooter) continue;
                QString text = QString::number(p + 1) + ' ' + report::kindName(band.kind) + ' ' + band.name + ':';
                for (const report::Element& e : band.elements)
                    if (!e.item.isEmpty() && !e.text.trimmed().isEmpty())
                        text += ' ' + e.item + "=[" + e.text + ']';
                out << text;
            }
        return out;
    }
    // Reads the first page only and, unlike bands(), keeps items with empty text, which is why
    // footerRule=[] is expected.
    static QStringList headerItems(const report::Document& doc) {
        QStringList out;
        for (const report::PlacedBand& band : doc.page(0).bands)
            if (band.kind == report::BandKind::PageHeader || band.kind == report::BandKind::PageFooter)
                for (const report::Element& e : band.elements)
                    if (!e.item.isEmpty()) out << e.item + "=[" + e.text + ']';
        return out;
    }
};

TEST_F(IftaReportTest, LineFiguresOfTheHandWorkedSet) {
    handSet();
    script.expect(MessageKind::Error, "Unable to position to state record for state ZZ");
    const IftaReportTexts t = texts("0.00");
    EXPECT_EQ(t.taxTotal, *Fixed::parse("22.30"));
    EXPECT_EQ(t.milesTotal, *Fixed::parse("1900"));
    EXPECT_EQ(t.taxableMilesTotal, *Fixed::parse("1850"));
    // 121 gallons of IL and 80 of IN. The 0.4 of TX rounds to nothing, and the 60 of MX are
    // outside the return.
    EXPECT_EQ(t.taxPaidTotal, *Fixed::parse("201"));

    // Only the fields the figures are worked from are set; no database row is involved.
    IftaSetLine tx;
    tx.TaxableMilesLoaded = *Fixed::parse("300");
    tx.NonTaxableMilesLoaded = *Fixed::parse("50");
    tx.TaxWhichMilesFuel = "A";
    tx.TaxableGallons = *Fixed::parse("47.4");
    tx.FuelQuantity = *Fixed::parse("0.4");
    // With "A" the taxable miles are 300 + 50 = 350. The 0.4 gallons bought become 0 and do not
    // count as tax-paid, so the net is the 47.4 taxable gallons cut to 47, less nothing.
    const IftaLineFigures f = iftaLineFigures(tx);
    EXPECT_EQ(f.taxableMiles, *Fixed::parse("350"));
    EXPECT_EQ(f.taxPaidGallons, Fixed());
    EXPECT_FALSE(f.taxPaidCounts);
    EXPECT_EQ(f.netTaxableGallons, *Fixed::parse("47"));
    // Under "T" the 50 non-taxable miles drop out and only the 300 remain.
    tx.TaxWhichMilesFuel = "T";
    EXPECT_EQ(iftaLineFigures(tx).taxableMiles, *Fixed::parse("300"));
}

// The return prints the tax-paid and net gallons the tax was computed from.
TEST_F(IftaReportTest, TaxPaidGallonsAreThoseOfTheCalculation) {
    struct Case {
        const char* bought;
        const char* paid;
        const char* net;  // of 47 taxable gallons
    };
    // Gallons are rounded to hundredths first and to whole gallons after that. So 0.494 becomes
    // 0.49 and then 0, but 0.495 becomes 0.50 and then 1, where a single rounding would give 0.
    // Likewise 80.005 goes by 80.01 to 80. A net below zero is kept: 47 - 121 = -74.
    const Case cases[] = {{"0.4", "0", "47"},     {"0.40", "0", "47"},  {"0.494", "0", "47"}, {"0.495", "1", "46"},
                          {"120.5", "121", "-74"}, {"80.005", "80", "-33"}, {"-0.4", "0", "47"}};
    for (const Case& c : cases) {
        IftaSetLine line;
        line.TaxableGallons = *Fixed::parse("47");
        line.FuelQuantity = *Fixed::parse(c.bought);
        // The calculation and the report are asked separately, so a change of rounding in just one
        // of them fails here.
        const Fixed calculated = IftaTaxComputation::taxPaidGallons(line.FuelQuantity);
        const IftaLineFigures f = iftaLineFigures(line);
        EXPECT_EQ(calculated, *Fixed::parse(c.paid)) << c.bought;
        EXPECT_EQ(f.taxPaidGallons, calculated) << c.bought;
        EXPECT_EQ(f.netTaxableGallons, *Fixed::parse(c.net)) << c.bought;
        EXPECT_EQ(f.netTaxableGallons, line.TaxableGallons - calculated) << c.bought;
    }
}

TEST_F(IftaReportTest, PageModelOfTheHandWorkedSet) {
    handSet();
    script.expect(MessageKind::Error, "Unable to position to state record for state ZZ");
    // The box for ZZ appears while the texts are built, before the form exists; generate() works
    // from finished texts.
    TqrIFTA form(texts("-150.00"));
    const auto doc = form.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    // Rates print in cents, 0.455 as 45.50, and negative figures in parentheses. The fuel line of
    // IN cuts 74.6 gallons to 74, while its surcharge line, a child band below it, rounds the same
    // gallons to 75. The credit is 22.30 - 150.00 = -127.70.
    EXPECT_EQ(bands(*doc),
              (QStringList{
                  "1 ColumnHeader iftaColumnHeaderBand:",
                  "1 Detail iftaDetailBand: state=[AL] taxRate=[ 0.00 ] taxDue=[ 0.00 ] totalDue=[ 0.00 ]",
                  "1 Detail iftaDetailBand: state=[IL] taxRate=[ 45.50 ] totalMiles=[ 1,000 ] taxMiles=[ 1,000 ] "
                  "taxableGallons=[ 135 ] taxPaidGallons=[ 121 ] netGallons=[ 14 ] taxDue=[ 6.37 ] "
                  "totalDue=[ 6.37 ]",
                  "1 Detail iftaDetailBand: state=[TX] taxRate=[ 20.00 ] totalMiles=[ 350 ] taxMiles=[ 350 ] "
                  "taxableGallons=[ 47 ] netGallons=[ 47 ] taxDue=[ 9.40 ] totalDue=[ 9.40 ]",
                  "1 Detail iftaDetailBand: state=[IN] taxRate=[ 33.00 ] totalMiles=[ 550 ] taxMiles=[ 500 ] "
                  "taxableGallons=[ 74 ] taxPaidGallons=[ 80 ] netGallons=[(6)] taxDue=[(1.98)] totalDue=[(1.98)]",
                  "1 Child ChildBand1: state=[IN] taxRate=[ 11.50 ] taxableGallons=[ 75 ] taxDue=[ 8.51 ] "
                  "totalDue=[ 8.51 ]",
                  "1 Summary iftaDetailSummaryBand: nonIftaMiles=[ 250 ] nonIftaGallons=[ 60 ] "
                  "totalMilesSum=[ 2,150 ] taxMilesSum=[ 1,850 ] taxPaidSum=[ 201 ] taxSum=[ 22.30 ] "
                  "totalRoadUseTax=[ 22.30 ] balance=[(150.00)] credit=[(127.70)] calculationNumber=[1] "
                  "periodWord=[Quarter] periodNumber=[2] startDate=[04/01/2024] endDate=[06/30/2024]",
              }));
    // The stored 300.905 gallons print as 301 and 7.4741 miles per gallon as 7.47. The data
    // directory differs from run to run, so it is put into the expected text.
    EXPECT_EQ(headerItems(*doc),
              (QStringList{"reportTitle=[IFTA Tax Report]", "reportBy=[Report by Fleet]", "iftaNumber=[IFTA-77]",
                           "companyName=[Test Freight]",
                           "address1=[1 Main St]", "address2=[Suite 4]", "address3=[Salem, OR  97301]",
                           "quarter=[2nd Quarter of 2024]", "iftaTotalMiles=[ 2,249 ]", "iftaTotalGallons=[ 301 ]",
                           "fleetMpg=[ 7.47  ]", "footerRule=[]", "printDate=[05/15/2024]", "printTime=[10:00:00 AM]",
                           "pageNumber=[Page : 1]", "dataDirectory=[" + m_data.dataDir() + "]",
                           "componentName=[qrIFTA]"}));
}

// The sum of tax and previous balance prints in one of two places: above zero as remittance,
// otherwise as credit. A balance of -22.30 cancels the tax exactly, and the 0.00 goes to the
// credit. Text that is no number counts as zero at this level; the dialog refuses it earlier.
TEST_F(IftaReportTest, RemittanceOrCreditByTheBalance) {
    handSet();
    const struct {
        const char* balance;
        const char* remittance;
        const char* credit;
        const char* printedBalance;
    } cases[] = {
        {"0", " 22.30 ", "", " 0.00 "},
        {"-150.00", "", "(127.70)", "(150.00)"},
        {"-22.30", "", " 0.00 ", "(22.30)"},
        {"not a number", " 22.30 ", "", " 0.00 "},
    };
    for (const auto& c : cases) {
        // Each pass of the loop builds the texts anew and meets ZZ again, so the box has to be
        // expected once per case.
        script.expect(MessageKind::Error, "Unable to position to state record for state ZZ");
        const IftaReportTexts t = texts(c.balance);
        EXPECT_EQ(t.remittance, c.remittance) << c.balance;
        EXPECT_EQ(t.credit, c.credit) << c.balance;
        EXPECT_EQ(t.balance, c.printedBalance) << c.balance;
    }
}

TEST_F(IftaReportTest, SetWithoutLinesPrintsHeaderAndSummaryOnly) {
    // Type G makes this a group set; its group code is stored apart, in taxidgroup.
    header(1, "Q", false, "G");
    insert("taxidgroup", {"TaxCalculationID", "GroupCode"}, {db::Value(1), db::Value("East")});
    TqrIFTA form(texts("0.00", true));
    const auto doc = form.generate();
    // Without lines even the column header is left out. The zero sum prints as a credit, by the
    // same rule as an exactly cancelled balance.
    EXPECT_EQ(bands(*doc),
              (QStringList{"1 Summary iftaDetailSummaryBand: nonIftaMiles=[ 0 ] nonIftaGallons=[ 0 ] "
                           "totalMilesSum=[ 0 ] taxMilesSum=[ 0 ] taxPaidSum=[ 0 ] taxSum=[ 0.00 ] "
                           "totalRoadUseTax=[ 0.00 ] balance=[ 0.00 ] credit=[ 0.00 ] calculationNumber=[1] "
                           "periodWord=[Quarter] periodNumber=[2] startDate=[04/01/2024] endDate=[06/30/2024]"}));
    EXPECT_TRUE(headerItems(*doc).contains("reportBy=[Report by Group]"));
    EXPECT_TRUE(headerItems(*doc).contains("groupCode=[East]"));
}

// A jurisdiction without a membership mark is taxed by the calculation as a
// member, so its line and its tax are on the return too.
TEST_F(IftaReportTest, NamesRatesAndMembership) {
    // The membership mark is empty here, which is neither Y nor N.
    state({"KS", ""});
    header(1);
    // IL comes before AL because of the sort order. The rate 0.0001 prints as 0.01 cents, and the
    // negative rate of AL prints as 0.00.
    line(1, 1, {"IL", "F", "10", nullptr, nullptr, nullptr, "1", "1", "0.0001", "0", nullptr});
    line(1, 2, {"AL", "F", "10", nullptr, nullptr, nullptr, "1", "1", "-0.01", "0", nullptr});
    line(1, 3, {"KS", "F", "10", nullptr, nullptr, nullptr, "1", "0", "0.26", "0.26", nullptr});
    const IftaReportTexts t = texts("0", true);
    // The lines are indexed below, so a wrong number of them has to stop the test here.
    ASSERT_EQ(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[0].state, "Illinois");
    EXPECT_EQ(t.lines[0].rate, " 0.01 ");
    EXPECT_EQ(t.lines[1].state, "Alabama");
    EXPECT_EQ(t.lines[1].rate, " 0.00 ");
    EXPECT_EQ(t.lines[2].state, "Kansas");
    // Only KS carries tax, so the total shows that its line was counted; its 10 miles are missing
    // from the non-IFTA figure for the same reason.
    EXPECT_EQ(t.taxTotal, *Fixed::parse("0.26"));
    EXPECT_EQ(t.nonIftaMiles, " 0 ");
}

// ---- the setup dialog

TEST_F(IftaReportTest, ListsOnlyUnpostedQuarterlySetsNewestFirst) {
    // Set 2 is monthly and set 3 is posted, so sets 1 and 4 remain. They have the same calculation
    // date, and the higher number comes first and is the one chosen.
    header(1);
    header(2, "M");
    header(3, "Q", true);
    header(4);
    TIFTAReportSetupForm form;
    // The form is not shown in this test, so the activation that fills the list is called
    // directly.
    form.FormActivate();
    ui::DatasetModel* model = form.CalcIdList->datasetModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(form.chosenSet()->id, 4);
    EXPECT_FALSE(form.repFullstateNameCB->isChecked());
    EXPECT_TRUE(form.repFuelTypeCB->isChecked());
    // The options note comes once per activation that finds sets.
    script.expect(MessageKind::Information, "Note:  Changing these options here affects only the current report.  To "
                                            "change these options permanently you must change them from the "
                                            "Edit->Company / Preferences option.");
    // Both boxes are clicked against a single expected note: the first click shows it, the second
    // must stay silent.
    form.repFullstateNameCB->click();
    form.repFuelTypeCB->click();
    script.verify();
}

TEST_F(IftaReportTest, SetListIsTitledInWordsAndShowsEveryTitleWhole) {
    header(4);
    TIFTAReportSetupForm form;
    form.show();
    const ui::DatasetGrid& grid = *form.CalcIdList;
    QStringList titles;
    QStringList cut;
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        const QString title = grid.model()->headerData(column, Qt::Horizontal).toString();
        titles << title;
        const QHeaderView& header = *grid.horizontalHeader();
        // A title needs its text width plus the header margin on both sides. Titles that do not
        // fit are collected, so a failure names all of them at once.
        const int needed = header.fontMetrics().horizontalAdvance(title) +
                           2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        if (grid.columnWidth(column) < needed)
            cut << title;
    }
    EXPECT_EQ(QStringList({"Calculation Date", "Period", "ID", "Start Date", "End Date", "Period Number", "Tax Year",
                           "Type", "Fleet MPG", "Miles", "Gallons"}),
              titles);
    EXPECT_EQ(QStringList(), cut);
}

TEST_F(IftaReportTest, NoSetToListDisablesPrint) {
    // The only set is posted, which leaves the list as empty as if there were no set at all.
    header(1, "Q", true);
    script.expect(MessageKind::Error, "There are no IFTA tax calculations to display");
    TIFTAReportSetupForm form;
    form.FormActivate();
    EXPECT_FALSE(form.printBtn->isEnabled());
}

TEST_F(IftaReportTest, PrintPreviewsTheChosenSetWithTheDialogsOptions) {
    handSet();
    TIFTAReportSetupForm form;
    form.FormActivate();
    form.prevQuarterBalanceDue->setText("-150.00");
    // Filled by the scripted preview when the form opens it; it stays null if nothing was
    // previewed, which the assertion after the click catches.
    std::shared_ptr<report::Document> previewed;
    script.expect(MessageKind::Error, "Unable to position to state record for state ZZ");
    expectPreview(previewed);
    form.printBtnClick();
    ASSERT_TRUE(previewed);
    // The summary is the last band, and its credit of 22.30 - 150.00 shows that the balance typed
    // in the dialog reached the report.
    EXPECT_TRUE(bands(*previewed).last().contains("credit=[(127.70)]"));
    // Printing also leaves the totals of jurisdictions outside IFTA in the form, here the one MX
    // line.
    EXPECT_EQ(form.NonIFTAMiles, *Fixed::parse("250"));
    EXPECT_EQ(form.NonIFTAGallons, *Fixed::parse("60"));
    EXPECT_FALSE(form.GroupReport);
    EXPECT_TRUE(form.printBtn->isEnabled());
}

TEST_F(IftaReportTest, ABalanceThatIsNoNumberIsRefusedAndNothingPrints) {
    handSet();
    TIFTAReportSetupForm form;
    form.FormActivate();
    // Selecting first lets the typed letters replace the text already in the field instead of
    // being added to it.
    form.prevQuarterBalanceDue->selectAll();
    ledgrix::test::clickKeys(form.prevQuarterBalanceDue, "abc");
    script.expect(MessageKind::Error, "'abc' is not a valid number");
    form.printBtnClick();  // no preview
    script.verify();
    // Spaces around the number and thousands separators are accepted, and an empty field means a
    // balance of zero rather than an error.
    EXPECT_EQ(balanceFromText(" 1,234.50 "), Fixed::parse("1234.5"));
    EXPECT_EQ(balanceFromText(""), Fixed());
}

// The list shows set 2 unposted; another program posts it; Print then tells
// the clerk, prints nothing, and the list shows the sets still unposted.
TEST_F(IftaReportTest, ASetAnotherProgramPostedMeanwhilePrintsNothing) {
    handSet();
    // Set 2 has the higher number and is therefore the chosen one when the list opens.
    header(2);
    line(2, 1, {"IL", "F", "1000", "0", "0", "0", "135.7", "120.5", "0.455", "6.37", nullptr});
    TIFTAReportSetupForm form;
    // The form is really shown and activated here, because the button is later pressed by key and
    // needs the focus.
    ledgrix::test::showActive(form);
    QApplication::processEvents();  // the activation is over before the other program posts
    ASSERT_EQ(form.chosenSet()->id, 2);
    {
        // The second connection writes as another program would: it marks the set posted and
        // deletes its lines. The block closes it before Print is pressed.
        ledgrix::test::OtherConnection other(m_data.dataDir());
        other.execute(QStringLiteral("UPDATE taxid SET Posted = 1 WHERE TaxCalculationID = 2"));
        other.execute(QStringLiteral("DELETE FROM taxcalculation WHERE TaxCalculationID = 2"));
    }
    script.expect(MessageKind::Error, "Calculation set 2 was posted to history by another user after this list was "
                                      "shown. The list now shows the sets still unposted; nothing was printed.");
    ledgrix::test::moveFocus(form.printBtn);
    QTest::keyClick(form.printBtn, Qt::Key_Space);  // no preview
    script.verify();
    ASSERT_TRUE(form.CalcIdList->datasetModel());
    // The list was read again: set 2 is gone and set 1 has become the choice.
    EXPECT_EQ(form.CalcIdList->datasetModel()->rowCount(), 1);
    EXPECT_EQ(form.chosenSet()->id, 1);
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(IftaReportFormBoxTexts, EachBoxSaysItsWords) {
    // The words are written out here instead of being taken from the constants, so a changed text
    // fails even where a test compares with the constant.
    EXPECT_EQ(QString(NoIftaCalculationsText), QStringLiteral("There are no IFTA tax calculations to display"));
    EXPECT_EQ(QString(OptionsNoteText),
              QStringLiteral("Note:  Changing these options here affects only the current report.  To change "
                             "these options permanently you "
                             "must change them from the Edit->Company / Preferences option."));
}

}  // namespace ledgrix::tax::test
