// The state mileage tax report: its list of sets, and the report's lines,
// totals and check of the printed tax against miles times rate.

#include "tax_fixture.h"

#include "platform/report/document.h"
#include "platform/report/preview_dialog.h"
#include "tax/qr_mileage_report.h"
#include "tax/setup_mileage_report.h"
#include "support/qt_printers.h"

#include <QListWidget>
#include <QPushButton>
#include <memory>


namespace ledgrix::tax::test {
namespace {

using ui::MessageKind;

// Writes finished sets straight into the two tables, without running a routine, so the report is
// judged on known stored figures. The tests then read the placed elements of the generated
// document, either from the report form directly or from the preview that the dialog opens.
class MileageReportTest : public TaxTest {
protected:
    MileageReportTest() {
        company("T");
        truck(101, "T101");
        truck(102, "T102");
        state({"OR"});
        state({"KY", "Y", "N", nullptr, "T", "A"});  // Kentucky taxes all miles
    }
    // Every header has the same calculation date, so which set of a state is the most recent must
    // show in something else, such as its period or its id.
    void header(int id, const char* state, const char* interval, int number) {
        insert("statecalcid",
               {"TaxCalculationID", "StateId", "CalculationDate", "TaxPeriodNumber", "TaxYear", "IntervalType"},
               {db::Value(id), db::Value(state), day(2005, 10, 3), db::Value(number), db::Value(2005),
                db::Value(interval)});
    }
    // Leaves OtherTax without a value unless one is given, as on lines of states that have no
    // second tax.
    void line(int id, const char* state, int item, const char* tml, const char* ntml, const char* rate, const char* tax,
              const char* otherTax = nullptr) {
        insert("statecalculation",
               {"TaxCalculationID", "StateId", "ItemKey", "TaxableMilesLoaded", "NonTaxableMilesLoaded", "LadenRate",
                "TaxDue", "OtherTax"},
               {db::Value(id), db::Value(state), db::Value(item), num(tml), num(ntml), num(rate), num(tax),
                otherTax ? num(otherTax) : db::Value()});
    }
    // Kentucky set 7 (third quarter) and Oregon sets 5 and 9 (second quarter), whose tractors have different rates.
    void sets() {
        header(7, "KY", "Q", 3);
        line(7, "KY", 101, "1134.5", "100", "0.0285", "35.18325");
        // The older of the two Oregon sets. The short list must leave it out in favour of set 9,
        // and the full list must show it.
        header(5, "OR", "Q", 1);
        line(5, "OR", 101, "10", "0", "0.05", "0.5");
        header(9, "OR", "Q", 2);
        // Tractor 102 is written before 101, so the order by tractor on the page has to come from
        // the reading of the lines. It also makes 102's rate of 0.0499 the last one, which the
        // footer uses.
        line(9, "OR", 102, "333.3", "0", "0.0499", "16.63");
        line(9, "OR", 101, "1000", "0", "0.0585", "58.5");
    }
    void expectPreview() { TaxTest::expectPreview(previewed); }
    // "<page>|name=text" of the named elements.
    static QStringList named(const report::Document& doc, const QStringList& names) {
        // The page number in front of each entry is what shows that a new state starts a new page.
        QStringList out;
        for (int i = 0; i < doc.pageCount(); ++i)
            for (const report::PlacedBand& band : doc.page(i).bands)
                for (const report::Element& e : band.elements)
                    if (names.contains(e.item)) out << QString::number(i + 1) + '|' + e.item + '=' + e.text;
        return out;
    }
    // Empty until a preview announced with expectPreview() has opened. Being shared, the page
    // model can outlive the dialog that made it.
    std::shared_ptr<report::Document> previewed;
};

// Miles print whole, rates with five decimals and taxes in cents, but the check is worked from the
// exact miles. Oregon's difference is 75.13 - 66.53 = 8.60, because the footer applies one rate to
// tractors that have two; it does not point to a wrong tax.
TEST_F(MileageReportTest, OneSetAPageWithItsTotalsAndItsCheck) {
    sets();
    // Each pair names a state and a set, and the pages follow by state.
    TqrMileageReport form(readMileageReportLines({{"KY", 7}, {"OR", 9}}), nullptr);
    const auto doc = form.generate();
    EXPECT_EQ(named(*doc, {"state", "period", "truckId", "taxableTotal", "nonTaxableTotal", "rate", "taxDue",
                           "total_taxableTotal", "total_nonTaxableTotal", "total_tax", "calculatedTax",
                           "roundingDifference"}),
              (QStringList{"1|state=KY", "1|period=For Quarter 3 of 2005", "1|truckId=T101", "1|taxableTotal=1,135",
                           "1|nonTaxableTotal=100", "1|rate=0.02850", "1|taxDue=35.18", "1|total_taxableTotal=1,135",
                           "1|total_nonTaxableTotal=100", "1|total_tax=35.18",
                           // all miles: 1,234.5 x 0.0285 = 35.18325
                           "1|calculatedTax=35.18", "1|roundingDifference=0.00", "2|state=OR",
                           "2|period=For Quarter 2 of 2005", "2|truckId=T101", "2|taxableTotal=1,000",
                           "2|nonTaxableTotal=0", "2|rate=0.05850", "2|taxDue=58.50", "2|truckId=T102",
                           "2|taxableTotal=333", "2|nonTaxableTotal=0", "2|rate=0.04990", "2|taxDue=16.63",
                           "2|total_taxableTotal=1,333", "2|total_nonTaxableTotal=0", "2|total_tax=75.13",
                           // the last line's rate: 1,333.3 x 0.0499 = 66.5317
                           "2|calculatedTax=66.53", "2|roundingDifference=8.60"}));
    // A second generation prints the same totals.
    EXPECT_EQ(named(*form.generate(), {"total_tax"}), (QStringList{"1|total_tax=35.18", "2|total_tax=75.13"}));
}

TEST_F(MileageReportTest, SetsOfOneStateShareItsPageByTractorWithOneFooter) {
    // A quarterly and a monthly Oregon set, the monthly one with the lower tractor id.
    header(5, "OR", "Q", 1);
    line(5, "OR", 102, "1000", "0", "0.0585", "58.5");
    header(11, "OR", "M", 2);
    // Set 11 is passed second, yet its tractor 101 prints first: the lines of both sets are merged
    // by tractor, and the footer adds them up as 1,000 + 500 miles and 58.50 + 29.25 tax.
    line(11, "OR", 101, "500", "0", "0.0585", "29.25");
    TqrMileageReport form(readMileageReportLines({{"OR", 5}, {"OR", 11}}), nullptr);
    const auto doc = form.generate();
    EXPECT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(named(*doc, {"state", "truckId", "taxDue", "total_taxableTotal", "total_tax", "calculatedTax",
                           "roundingDifference"}),
              (QStringList{"1|state=OR", "1|truckId=T101", "1|taxDue=29.25", "1|truckId=T102", "1|taxDue=58.50",
                           "1|total_taxableTotal=1,500", "1|total_tax=87.75",
                           // 1,500 x 0.0585 = 87.75
                           "1|calculatedTax=87.75", "1|roundingDifference=0.00"}));
}

// A tax stored with five decimals prints rounded once from the value stored,
// as the Kentucky return prints it: 107 mi x 0.00285 = 0.30495 is 0.30, and
// the state's 2,107 mi x 0.00285 = 6.00495 is 6.00 on every line of the footer.
TEST_F(MileageReportTest, FiveDecimalTaxesPrintRoundedOnceToCents) {
    // The sum 5.7 + 0.30495 = 6.00495 must keep its five decimals until it is printed. A stop at
    // four decimals would make it 6.0050 and print 6.01.
    header(21, "KY", "Q", 1);
    line(21, "KY", 101, "2000", "0", "0.00285", "5.7");
    line(21, "KY", 102, "107", "0", "0.00285", "0.30495");
    TqrMileageReport form(readMileageReportLines({{"KY", 21}}), nullptr);
    EXPECT_EQ(named(*form.generate(), {"taxDue", "total_tax", "shownTax", "calculatedTax", "roundingDifference"}),
              (QStringList{"1|taxDue=5.70", "1|taxDue=0.30", "1|total_tax=6.00", "1|shownTax=6.00",
                           "1|calculatedTax=6.00", "1|roundingDifference=0.00"}));
}

// The footer's difference is that of the two figures as printed: Idaho's
// 508.4 mi x 0.0125 = 6.355 prints 6.36, the lines' 3.18 + 3.18 print 6.36,
// and the difference 0.00 (not the 0.005 left by the unrounded product).
TEST_F(MileageReportTest, RoundingDifferenceIsTheDifferenceOfThePrintedFigures) {
    state({"ID"});
    header(31, "ID", "Q", 2);
    line(31, "ID", 101, "254.2", "0", "0.0125", "3.1775");
    line(31, "ID", 102, "254.2", "0", "0.0125", "3.1775");
    // This set leaves a real difference beside Idaho's zero: the stored taxes add up to 58.5 + 5 =
    // 63.50, while the check applies 0.0499, the last tractor's rate, to the miles of both.
    header(32, "OR", "Q", 2);
    line(32, "OR", 101, "1000", "0", "0.0585", "58.5");
    line(32, "OR", 102, "100.1", "0", "0.0499", "5");
    TqrMileageReport form(readMileageReportLines({{"ID", 31}, {"OR", 32}}), nullptr);
    EXPECT_EQ(named(*form.generate(), {"shownTax", "calculatedTax", "roundingDifference"}),
              (QStringList{"1|shownTax=6.36", "1|calculatedTax=6.36", "1|roundingDifference=0.00",
                           // 1,100.1 x 0.0499 = 54.89499: 63.50 - 54.89 = 8.61
                           "2|shownTax=63.50", "2|calculatedTax=54.89", "2|roundingDifference=8.61"}));
}

TEST(MileageReportTexts, PeriodLineTaxAndListLine) {
    EXPECT_EQ(mileagePeriodText("M", 3, 2024), "For Mar of 2024");
    EXPECT_EQ(mileagePeriodText("Q", 2, 2024), "For Quarter 2 of 2024");
    // An annual set carries its year as the period number as well, so both arguments are 2024.
    EXPECT_EQ(mileagePeriodText("A", 2024, 2024), "For Year 2024");
    // A letter other than M, Q or A gives a fixed text and no error.
    EXPECT_EQ(mileagePeriodText("S", 1, 2024), "Unknown calculation Period");
    MileageReportLine ny;
    // The units are thousandths: 17.504 + 1.105 = 18.609, which is 18.61 in cents.
    ny.TaxPaid = ExactAmount::fromUnits(17504, 3);
    ny.OtherTax = ExactAmount::fromUnits(1105, 3);
    EXPECT_EQ(mileageLineTax(ny), *Fixed::parse("18.61"));
    ui::dateFormat().setClock([] { return DateTime{Date::fromYmd(2024, 5, 15), TimeOfDay{0}}; });
    EXPECT_EQ(stateCalcListLine({"OR", "Q", 2, 2005, Date::fromYmd(2005, 7, 1), 1234}),
              "  OR     Q       2       2005 07/01/2005    1234");
    // The id is padded to four places behind four blanks, so a fifth digit makes the line longer
    // and is not cut off. The year 2005 as period number fills the four places in which a quarter
    // leaves three blank.
    EXPECT_EQ(stateCalcListLine({"KY", "A", 2005, 2005, Date::fromYmd(2005, 7, 1), 12345}),
              "  KY     A    2005       2005 07/01/2005    12345");
    // The clock belongs to the shared date format and not to this test, so it is taken off again
    // or later tests would still see May 15, 2024.
    ui::dateFormat().setClock({});
}

TEST_F(MileageReportTest, DialogListsChecksAndPrints) {
    sets();
    TSetupMileageReport dialog;
    dialog.FormActivate();
    ASSERT_EQ(dialog.stateCalcList->count(), 2);  // the most recent set of each state
    EXPECT_EQ(dialog.stateCalcList->item(1)->text(), "  OR     Q       2       2005 10/03/2005       9");
    dialog.RestrictBtn->click();
    // The full list adds Oregon's set 5 to the two shown before. The button's text names the list
    // that the next click would bring.
    EXPECT_EQ(dialog.stateCalcList->count(), 3);
    EXPECT_EQ(dialog.RestrictBtn->text(), "Show most recent calculation for each state");
    // Nothing is checked at this point, so the click must end in this box and open no preview.
    script.expect(MessageKind::Error, "You must check at least one state to report");
    dialog.printBtn->click();
    dialog.selectallBtn->click();
    // Turning round a full selection leaves nothing checked. The one item checked next is then the
    // whole report, which is why a single page is expected.
    dialog.flipSelBtn->click();
    dialog.stateCalcList->item(0)->setCheckState(Qt::Checked);  // KY 7
    expectPreview();
    dialog.printBtn->click();
    ASSERT_TRUE(previewed);
    EXPECT_EQ(previewed->pageCount(), 1);
    EXPECT_EQ(named(*previewed, {"total_tax", "componentName"}),
              (QStringList{"1|total_tax=35.18", "1|componentName=qrMileageReport"}));
    dialog.closeBtnClick();
    // Closing the dialog must also close the table it works on, as the module is shared with other
    // dialogs.
    EXPECT_FALSE(module.StateCalcIdTable.active());
}

TEST_F(MileageReportTest, DialogWithoutSetsCannotPrint) {
    // Queued before the dialog is activated, because the box appears during activation.
    script.expect(MessageKind::Error, "There are no mileage calculations to report");
    TSetupMileageReport dialog;
    dialog.FormActivate();
    EXPECT_FALSE(dialog.printBtn->isEnabled());
    EXPECT_FALSE(dialog.selectallBtn->isEnabled());
    // The table is closed although the dialog itself has not been closed here.
    EXPECT_FALSE(module.StateCalcIdTable.active());
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(StateTaxMileageReportBoxTexts, EachBoxSaysItsWords) {
    // The wording is spelled out once more, so a change to a constant fails here even if a dialog
    // and its test both use that constant.
    EXPECT_EQ(QString(CheckOneStateText), QStringLiteral("You must check at least one state to report"));
    EXPECT_EQ(QString(NoMileageCalculationsText), QStringLiteral("There are no mileage calculations to report"));
}

}  // namespace ledgrix::tax::test
