// The tax calculation report: the sets chosen by id or by calculation date,
// their fuel-tax lines, and the checks of its options dialog.

#include "tax_fixture.h"

#include "platform/report/preview_dialog.h"
#include "platform/ui/check_tree.h"
#include "tax/qr_all_tax.h"
#include "tax/qr_tax_calc_form.h"
#include "tax/setup_tax_calc_report.h"
#include "support/qt_printers.h"
#include "support/report_texts.h"
#include "support/key_input.h"

#include <QApplication>
#include <QDateEdit>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <memory>
#include <ostream>

namespace ledgrix::tax::test {
namespace {

using report::BandKind;
using ui::MessageKind;

QStringList bandTexts(const report::Document& doc, BandKind kind) {
    return ledgrix::test::bandTexts(doc, kind, {.withPage = false, .trimmed = true});
}

QStringList itemTexts(const report::Document& doc, const QString& item) {
    return ledgrix::test::itemTexts(doc, item, {.withPage = false});
}

Date d(int y, int m, int dd) { return Date::fromYmd(y, m, dd); }

class TaxCalcReport : public TaxTest {
protected:
    void SetUp() override {
        company("T");
        taxSet(5, d(2024, 4, 2), 1, "Q");
        taxSet(6, d(2024, 4, 20), 1, "Q");
        taxSet(9, d(2024, 5, 3), 4, "M");
        // Set 5: jurisdiction-code order; only the "F" lines print.
        line(5, "OH", 1, "F", "600", "1.23456", "0.385");
        line(5, "IL", 2, "S", "100", "0", "0.1");
        line(5, "IL", 1, "F", "1234.5", "", "0.455");
        line(6, "IN", 1, "F", "10", "0", "0.33");
    }
    void taxSet(int id, Date calcDate, int number, const char* period) {
        insert("taxid",
               {"TaxCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear", "StartDate", "EndDate",
                "IFTATotalMiles", "IFTATotalGallons", "CalculationType", "FleetMPG", "PeriodType"},
               {db::Value(id), db::Value(calcDate), db::Value(number), db::Value(false), db::Value(2024),
                day(2024, 1, 1), day(2024, 3, 31), num("12345.6"), num("1900"), db::Value("F"), num("6.5"),
                db::Value(period)});
    }
    void line(int set, const char* state, int seq, const char* type, const char* tml, const char* wdt,
              const char* rate) {
        insert("taxcalculation",
               {"StateId", "SeqNo", "TaxCalculationID", "TaxType", "TaxableMilesLoaded", "TaxableMilesEmpty",
                "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "MileageTax", "WeightDistanceTax",
                "FuelSurchargeTax", "IFTAFuelTax", "TaxRate", "FuelQuantity", "NetTaxableGallons", "TotalTaxMiles",
                "TaxableGallons"},
               {db::Value(state), db::Value(seq), db::Value(set), db::Value(type), num(tml), num("20"), num("0"),
                num("5"), num("1.5"), *wdt ? num(wdt) : db::Value(), num("0"), num("-11.375"), num(rate),
                num("150.005"), num("-25"), num(tml), num("125")});
    }
    std::shared_ptr<const report::Document> generate(const TaxCalcSelection& s) {
        TqrTaxCalcForm form;
        form.selection = s;
        form.paramLabel = taxCalcSelectionLine(s);
        return form.generate();
    }
    static TaxCalcSelection range(Date start, Date end) {
        TaxCalcSelection s;
        s.start = start;
        s.end = end;
        return s;
    }
    static TaxCalcSelection ids(std::vector<std::int32_t> chosen) {
        TaxCalcSelection s;
        s.mode = TaxCalcSelection::Mode::Selected;
        s.ids = std::move(chosen);
        s.start = d(2024, 4, 1);
        s.end = d(2024, 4, 1);
        return s;
    }
};

TEST_F(TaxCalcReport, DateRangeSetsWithTheirFuelTaxLines) {
    const auto doc = generate(range(d(2024, 4, 2), d(2024, 4, 20)));
    // Set headers in id order: id, calc date, year, type, period, start, end, miles, gallons.
    EXPECT_EQ((QStringList{"5", "6"}), itemTexts(*doc, "TaxCalculationID"));
    EXPECT_EQ((QStringList{"04/02/2024", "04/20/2024"}), itemTexts(*doc, "CalculationDate"));
    EXPECT_EQ((QStringList{"12,346", "12,346"}), itemTexts(*doc, "IFTATotalMiles"));
    EXPECT_EQ((QStringList{
                  // state, TML, TME, NTML, NTME, mileage, weight/dist (own text), surcharge, IFTA, rate,
                  // gallons, net tax gallons, total tax miles, taxable gallons
                  // (an empty weight-distance tax prints nothing)
                  "IL|1,235|20|0|5|1.50|0.00|-11.38|0.455|150.01|-25.00|1,234.50|125.00",
                  "OH|600|20|0|5|1.50|1.23456|0.00|-11.38|0.385|150.01|-25.00|600.00|125.00",
                  "IN|10|20|0|5|1.50|0|0.00|-11.38|0.330|150.01|-25.00|10.00|125.00",
              }),
              bandTexts(*doc, BandKind::SubDetail));
    EXPECT_EQ((QStringList{"Printing tax calcultions performed between 04/02/2024 and 04/20/2024"}),
              itemTexts(*doc, "paramLabel"));
    EXPECT_EQ((QStringList{"qrTaxCalcForm"}), itemTexts(*doc, "componentName"));
}

// Kentucky's weight-distance tax keeps five decimals: the column prints
// 10.47945 as stored, not 10.4795.
TEST_F(TaxCalcReport, WeightDistanceTaxPrintsTheDecimalsItIsStoredWith) {
    taxSet(10, d(2024, 6, 1), 2, "Q");
    line(10, "KY", 1, "F", "1234.5", "10.47945", "0.246");
    line(10, "OR", 1, "F", "400", "24.005", "0");
    EXPECT_EQ((QStringList{"10.47945", "24.005"}), itemTexts(*generate(ids({10})), "WeightDistanceTax"));
}

TEST_F(TaxCalcReport, ChosenSetsAndSelectionLines) {
    const auto doc = generate(ids({9, 6}));
    EXPECT_EQ((QStringList{"6", "9"}), itemTexts(*doc, "TaxCalculationID"));
    EXPECT_EQ((QStringList{"M"}), QStringList{itemTexts(*doc, "PeriodType").last()});
    EXPECT_EQ((QStringList{"Printing selected Tax Calculations"}), itemTexts(*doc, "paramLabel"));
    EXPECT_EQ(QStringLiteral("Printing tax calcultions performed on 05/03/2024"),
              taxCalcSelectionLine(range(d(2024, 5, 3), d(2024, 5, 3))));
    // A range without sets: the headers only.
    const auto empty = generate(range(d(2023, 1, 1), d(2023, 2, 1)));
    EXPECT_EQ(QStringList{}, itemTexts(*empty, "TaxCalculationID"));
    EXPECT_EQ(1, empty->pageCount());
}

TEST_F(TaxCalcReport, OptionProblems) {
    EXPECT_EQ(QStringLiteral("The report start date must be earlier than the report end date. Solution: Change the "
                             "dates so that the start date is earlier than the end date."),
              taxCalcSelectionProblem(range(d(2024, 4, 2), d(2024, 4, 1))));
    EXPECT_EQ(NothingToPrintText, taxCalcSelectionProblem(ids({})));
    EXPECT_EQ(QString(), taxCalcSelectionProblem(range(d(2024, 4, 2), d(2024, 4, 2))));
}

TEST_F(TaxCalcReport, DialogListsSetsNewestFirstAndFollowsTheLastInput) {
    TSetupTaxCalcReport dialog;
    dialog.FormActivate();
    EXPECT_EQ(QDate(2024, 4, 2), dialog.reportRangeStart->date());
    EXPECT_EQ(QDate(2024, 5, 3), dialog.reportRangeEnd->date());
    EXPECT_TRUE(dialog.rangeItem->isChecked());
    ASSERT_EQ(3, dialog.calcSelectTree->nodeCount());
    // Each value in its column, under the list's heading.
    QStringList heading;
    QStringList first;
    for (int column = 0; column < dialog.calcSelectTree->columnCount(); ++column) {
        heading << dialog.calcSelectTree->headerItem()->text(column);
        first << dialog.calcSelectTree->nodes()[0]->text(column);
    }
    EXPECT_FALSE(dialog.calcSelectTree->isHeaderHidden());
    EXPECT_EQ((QStringList{"ID", "#", "Start", "End", "Calc Date"}), heading);
    EXPECT_EQ((QStringList{"9", "4", "01/01/2024", "03/31/2024", "05/03/2024"}), first);
    EXPECT_EQ(0, dialog.calcSelectTree->checkedCount());
    // Nothing ticked in selected mode.
    dialog.selectedItem->setChecked(true);
    script.expect(MessageKind::Error, "You must either select one or more tax calculations from the list or select to "
                                      "print calculations between the start and end dates");
    dialog.printBtnClick();
    // A tick switches to the ticked sets; a date change back to the range.
    dialog.calcSelectTree->nodes()[2]->setCheckState(0, Qt::Checked);  // set 5
    dialog.rangeItem->setChecked(true);
    dialog.calcSelectTreeStateChange();
    EXPECT_TRUE(dialog.selectedItem->isChecked());
    EXPECT_EQ((std::vector<std::int32_t>{5}), dialog.selection().ids);
    dialog.reportRangeEnd->setDate(QDate(2024, 4, 30));
    EXPECT_TRUE(dialog.rangeItem->isChecked());
    // Reversed dates.
    dialog.reportRangeStart->setDate(QDate(2024, 5, 1));
    script.expect(MessageKind::Error,
                  QStringLiteral("The report start date must be earlier than the report end date. Solution: Change "
                                 "the dates so that the start date is earlier than the end date."));
    dialog.printBtnClick();
    // Print previews the chosen sets.
    dialog.reportRangeStart->setDate(QDate(2024, 4, 1));
    std::shared_ptr<report::Document> previewed;
    expectPreview(previewed);
    dialog.printBtnClick();
    ASSERT_TRUE(previewed);
    EXPECT_EQ((QStringList{"5", "6"}), itemTexts(*previewed, "TaxCalculationID"));
    EXPECT_TRUE(dialog.printBtn->isEnabled());
}

// A ticked set that another program deleted after the list was shown is
// told at Print, nothing prints, and the list shows the sets still stored.
TEST_F(TaxCalcReport, ATickedSetAnotherProgramDeletedMeanwhilePrintsNothing) {
    TSetupTaxCalcReport dialog;
    ledgrix::test::showActive(dialog);
    QApplication::processEvents();  // the activation is over before the other program commits
    ASSERT_EQ(3, dialog.calcSelectTree->nodeCount());
    dialog.calcSelectTree->nodes()[2]->setCheckState(0, Qt::Checked);  // set 5
    ASSERT_TRUE(dialog.selectedItem->isChecked());
    {
        ledgrix::test::OtherConnection other(m_data.dataDir());
        other.execute(QStringLiteral("DELETE FROM taxcalculation WHERE TaxCalculationID = 5"));
        other.execute(QStringLiteral("DELETE FROM taxid WHERE TaxCalculationID = 5"));
    }
    script.expect(MessageKind::Error,
                  "Calculation set 5 was deleted by another user after this list was shown. The list now shows the "
                  "sets still stored; nothing was printed.");
    ledgrix::test::moveFocus(dialog.printBtn);
    QTest::keyClick(dialog.printBtn, Qt::Key_Space);
    script.verify();
    ASSERT_EQ(2, dialog.calcSelectTree->nodeCount());
    EXPECT_EQ("6", dialog.calcSelectTree->nodes()[1]->text(0));
}

// Another program deletes a set and calculates one while the clerk ticks
// sets: the clerk's next move in the list shows the sets stored with the
// ticks kept, Print reports the ticked ones, and with every set gone there is
// nothing left to print.
TEST_F(TaxCalcReport, TheListFollowsTheSetsAnotherProgramSavesKeepingTheTicks) {
    TSetupTaxCalcReport dialog;
    ledgrix::test::showActive(dialog);
    QApplication::processEvents();  // the activation is over before the other program commits
    ledgrix::ui::CheckTree* list = dialog.calcSelectTree;
    for (int i = 0; i < 10 && QApplication::focusWidget() != list; ++i)
        ledgrix::test::pressTab(QApplication::focusWidget());
    ASSERT_EQ(list, QApplication::focusWidget());
    QTest::keyClick(list, Qt::Key_Space);  // set 9
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);  // set 5
    ASSERT_TRUE(dialog.selectedItem->isChecked());

    ledgrix::test::commitAsAnotherProgram(
        m_data.dataDir(), QStringLiteral("DELETE FROM taxcalculation WHERE TaxCalculationID = 9;"
                                         "DELETE FROM taxid WHERE TaxCalculationID = 9;"
                                         "INSERT INTO taxid (TaxCalculationID, CalculationDate, TaxPeriodNumber, "
                                         "StartDate, EndDate) VALUES (12, '2024-05-10', 2, '2024-04-01', "
                                         "'2024-06-30')"));
    QTest::keyClick(list, Qt::Key_Up);
    QStringList ids;
    for (const QTreeWidgetItem* node : list->nodes()) ids << node->text(0);
    EXPECT_EQ((QStringList{"12", "6", "5"}), ids);
    EXPECT_EQ((QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Checked}), list->checkStates());
    EXPECT_EQ(QStringLiteral("6"), list->currentItem()->text(0));  // up from set 5, as stored now
    EXPECT_TRUE(dialog.selectedItem->isChecked());

    std::shared_ptr<report::Document> previewed;
    expectPreview(previewed);
    QTest::keyClick(list, Qt::Key_Return);  // the default button, Print
    ASSERT_TRUE(previewed);
    EXPECT_EQ((QStringList{"5"}), itemTexts(*previewed, "TaxCalculationID"));

    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
                                          QStringLiteral("DELETE FROM taxcalculation; DELETE FROM taxid"));
    QWidget elsewhere;
    ledgrix::test::showActive(elsewhere);
    ledgrix::test::showActive(dialog);
    QApplication::processEvents();
    EXPECT_EQ(0, list->nodeCount());
    EXPECT_FALSE(dialog.printBtn->isEnabled());
    EXPECT_FALSE(dialog.SelectAllBtn->isEnabled());
    EXPECT_FALSE(dialog.tripInvertSelectBtn->isEnabled());
}

TEST_F(TaxCalcReport, DialogWithoutSets) {
    seed(QStringLiteral("DELETE FROM taxid"));
    TSetupTaxCalcReport dialog;
    script.expect(MessageKind::Information, NoTaxCalculationsText);
    dialog.FormActivate();
    dialog.FormActivate();  // the first activation only
    EXPECT_FALSE(dialog.printBtn->isEnabled());
    EXPECT_FALSE(dialog.SelectAllBtn->isEnabled());
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(TaxReportsTaxCalcBoxTexts, EachBoxSaysItsWords) {
    EXPECT_EQ(QString(NothingToPrintText),
              QStringLiteral("You must either select one or more tax calculations from the list or select to print "
                             "calculations between the start and end dates"));
}

}  // namespace ledgrix::tax::test
