// The tax rate report: the list of stored rate sets and the report of one set.
#include "reports/trips/report_fixture.h"

#include "platform/ui/dataset_model.h"
#include "tax/qr_tax_rate_report.h"
#include "tax/tax_rate_report_setup.h"

#include <QPushButton>
#include <tuple>

namespace ledgrix::test {
namespace {

using tax::TtaxRateReportSetup;
using ui::MessageKind;

// Drives the setup dialog from its list of stored rate sets to the printed report. SetUp stores
// two sets, openDialog() activates the dialog so that the list is loaded, and the row under the
// cursor of the shared adhoc query decides which set prints. Printing is caught as a preview whose
// items are compared as text, including the blanks that stand for zero. The remaining tests cover
// an empty rate table, closing the dialog and the text functions by themselves.
class TaxRateReport : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        module.StateTaxRateTable.open();  // the menu makes it active before the dialog
        // Only KY gets a state row, so OR and IN have no surcharge rate to find.
        sql("insert into zynState (StateId, FuelSurchargeRate) values ('KY', 0.05)");
        // Set 7: KY and OR; OR's row carries another effective date.
        addRate("KY", 7, 1, day(2026, 1, 1), "0.2700", "0.0125", 2);
        // Zero rates test the blank output, and sort order 1 puts OR ahead of KY although it is
        // stored later.
        addRate("OR", 7, 2, day(2026, 2, 1), "0", "0", 1);
        addRate("IN", 3, 1, day(2025, 10, 1), "-0.0100", "0", 1);
    }
    void addRate(const char* state, int set, int quarter, ledgrix::Date effective, const char* rate,
                 const char* wdt, int sortOrder) {
        sql("insert into StateTaxRate (StateId, TaxYear, TaxQuarter, EffectiveDate, TaxRate, WeightDistanceTaxRate, "
            "TaxRateSetNo, IFTASortOrder) values (?, 2026, ?, ?, ?, ?, ?, ?)",
            {QString::fromLatin1(state), quarter, effective, amount(rate), amount(wdt), set, sortOrder});
    }
    // The dialog is not shown here, so FormActivate is called by hand; the list and chosenSet()
    // are read only after it.
    std::unique_ptr<TtaxRateReportSetup> openDialog() {
        auto dialog = std::make_unique<TtaxRateReportSetup>();
        dialog->FormActivate();
        return dialog;
    }
};

TEST_F(TaxRateReport, ListsOneRowPerSetAndDatesAndPrintsTheWholeSet) {
    auto dialog = openDialog();
    ui::DatasetModel* model = dialog->taxRateListDBGrid->datasetModel();
    ASSERT_TRUE(model);
    // Two sets but three rows: set 7 appears once for each of its effective dates, set 3 once.
    // Printing from either row of set 7 gives both states.
    ASSERT_EQ(3, model->rowCount());
    EXPECT_EQ(7, *dialog->chosenSet());  // highest set first

    ASSERT_TRUE(printedToPreview(*dialog));
    // Both rows of the set, in IFTA sort order within the set.
    EXPECT_EQ((QStringList{"1|OR", "1|KY"}), itemTexts(*previewed, "StateId"));
    // The spaces around 27.00 stand where a negative rate has its parentheses. OR's zero rate
    // gives three blanks.
    EXPECT_EQ((QStringList{"1|   ", "1| 27.00 "}), itemTexts(*previewed, "iftaRate"));
    EXPECT_EQ((QStringList{"1| ", "1|1.250"}), itemTexts(*previewed, "mileageRate"));
    // KY's 0.05 prints as 5.00; OR has no state row and prints a blank.
    EXPECT_EQ((QStringList{"1| ", "1|5.00"}), itemTexts(*previewed, "surchargeRate"));
    EXPECT_EQ((QStringList{"1|7"}), itemTexts(*previewed, "setNumber"));
    EXPECT_EQ((QStringList{"1|qrTaxRateReport"}), itemTexts(*previewed, "componentName"));
    // The table is as the menu left it; the list is back.
    EXPECT_FALSE(module.StateTaxRateTable.filtered());
    EXPECT_TRUE(module.adhoc.active());
    EXPECT_TRUE(dialog->printBtn->isEnabled());
}

TEST_F(TaxRateReport, RatesPrintWithTheirFiveStoredDecimals) {
    sql("insert into zynState (StateId, FuelSurchargeRate) values ('NM', '0.00125')");
    // Bound as text instead of through amount() as in addRate, so the five decimals are handed
    // over as written.
    for (const auto& [state, rate, wdt, order] :
         {std::tuple{"NM", "0.28125", "0.01235", 1}, std::tuple{"ID", "0.32", "0.00285", 2}})
        sql("insert into StateTaxRate (StateId, TaxYear, TaxQuarter, EffectiveDate, TaxRate, WeightDistanceTaxRate, "
            "TaxRateSetNo, IFTASortOrder) values (?, 2026, 2, ?, ?, ?, 9, ?)",
            {QString::fromLatin1(state), day(2026, 4, 1), QString::fromLatin1(rate), QString::fromLatin1(wdt), order});
    auto dialog = openDialog();
    // Set 9 is higher than the 7 and 3 from SetUp, so it is the current row without moving the
    // cursor.
    ASSERT_EQ(9, *dialog->chosenSet());
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|NM", "1|ID"}), itemTexts(*previewed, "StateId"));
    // rate x 100: 28.125 -> 28.13, 0.125 -> 0.13; 1.235 and 0.285 as they are.
    EXPECT_EQ((QStringList{"1| 28.13 ", "1| 32.00 "}), itemTexts(*previewed, "iftaRate"));
    EXPECT_EQ((QStringList{"1|0.13", "1| "}), itemTexts(*previewed, "surchargeRate"));
    EXPECT_EQ((QStringList{"1|1.235", "1|0.285"}), itemTexts(*previewed, "mileageRate"));
}

TEST_F(TaxRateReport, NegativeRateInParentheses) {
    auto dialog = openDialog();
    // The list runs from the highest set down, so its last row is IN's -0.0100, which prints as
    // (1.00).
    module.adhoc.last();  // the grid's current row: set 3
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|(1.00)"}), itemTexts(*previewed, "iftaRate"));
}

TEST_F(TaxRateReport, NoRatesDisablesPrint) {
    // The rates must be gone and the box announced before the dialog opens, because opening it is
    // what finds the table empty.
    sql("delete from StateTaxRate");
    script.expect(MessageKind::Information, "No rates have been entered. You must replicate rates before this report "
                                            "is available.");
    auto dialog = openDialog();
    EXPECT_FALSE(dialog->printBtn->isEnabled());
}

// The adhoc query belongs to the shared module, so closing must both deactivate and unprepare it.
TEST_F(TaxRateReport, CloseReleasesTheList) {
    auto dialog = openDialog();
    dialog->closeBtn->click();
    EXPECT_FALSE(module.adhoc.active());
    EXPECT_FALSE(module.adhoc.prepared());
}

TEST(TaxRateTexts, RatesAsCents) {
    EXPECT_EQ(QStringLiteral(" 27.00 "), tax::iftaRateText(*tax::Rate::fromText("0.27")));
    EXPECT_EQ(QStringLiteral("1.250"), tax::mileageRateText(*tax::Rate::fromText("0.0125")));
    // A default Rate is zero and gives a single blank, not 0.00.
    EXPECT_EQ(QStringLiteral(" "), tax::surchargeRateText(tax::Rate()));
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(ReportsTaxRateReportBoxTexts, EachBoxSaysItsWords) {
    // The words are spelled out again instead of reusing the constant, so a change to NoRatesText
    // fails here until this copy is changed too.
    EXPECT_EQ(QString(tax::NoRatesText),
              QStringLiteral("No rates have been entered. You must replicate rates before this report is available."));
}

}  // namespace ledgrix::test
