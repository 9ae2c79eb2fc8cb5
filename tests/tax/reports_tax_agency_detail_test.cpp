// The tax agency detail report: the need-data walk over the state table on the
// form created once at start-up.
#include "reports/trips/report_fixture.h"

#include "tax/qr_tax_agency_detail_form.h"

namespace ledgrix::test {
namespace {

using tax::TqrTaxAgencyDetailForm;

// Checks the report that prints one block per row of the shared state table, turning stored codes
// into words. SetUp stores one full row and two sparse ones, then leaves the table's cursor on the
// middle row. The tests generate the document and compare its items by name. Because form and
// table outlive a single report, they also check that the cursor returns to the user's row and
// that a second run starts at the top again.
class TaxAgencyDetail : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        sql("insert into zynState (StateId, TaxAgency, City, State, Zip, Phone, UnitOfMeasure, FuelType, Frequency, "
            "DueBy, PayAtPump, ReportType, TaxMethod, TaxBasis, WDTFlag, FuelSurchargeTaxFlag) values "
            "('OR', 'Oregon DOT', 'Salem', 'OR', '97301', '503-555-0199', 'G', 'D', 'Q', 30, 'Y', 'I', 'M', 'F', "
            "'F', 'Y')");
        // An empty PayAtPump here and a missing one for KY both have to print as No.
        sql("insert into zynState (StateId, TaxAgency, UnitOfMeasure, PayAtPump, WDTFlag, FuelSurchargeTaxFlag) "
            "values ('AB', 'Alberta Finance', 'L', '', 'T', 'N')");
        sql("insert into zynState (StateId, TaxAgency, Frequency, WDTFlag) values ('KY', 'Kentucky Revenue', 'X', 'N')");
        // The rows went in as OR, AB, KY but the table runs by state code, so one step from the
        // first lands on KY.
        module.StateTable.first();
        module.StateTable.next();  // the user's row: KY
    }
};

TEST_F(TaxAgencyDetail, OneBlockPerStateWithItsCodesInWords) {
    TqrTaxAgencyDetailForm form;
    const auto doc = form.generate();
    // An item that prints nothing leaves no entry, so a list shorter than three means some state
    // had no text there.
    EXPECT_EQ((QStringList{"1|AB", "1|KY", "1|OR"}), itemTexts(*doc, "StateId"));
    EXPECT_EQ((QStringList{"1|Liter", "1|Gallon"}), itemTexts(*doc, "UnitOfMeasure"));  // KY has none
    EXPECT_EQ((QStringList{"1|Quarterly"}), itemTexts(*doc, "Frequency"));  // "X" prints nothing
    EXPECT_EQ((QStringList{"1|No", "1|No", "1|Yes"}), itemTexts(*doc, "PayAtPump"));
    EXPECT_EQ((QStringList{"1|Truck", "1|None", "1|Fleet"}), itemTexts(*doc, "WDTFlag"));
    // KY has no flag stored and prints nothing, unlike PayAtPump, where a missing value reads No.
    EXPECT_EQ((QStringList{"1|No", "1|Yes"}), itemTexts(*doc, "FuelSurchargeTaxFlag"));
    EXPECT_EQ((QStringList{"1|IFTA"}), itemTexts(*doc, "ReportType"));
    EXPECT_EQ((QStringList{"1|MPG"}), itemTexts(*doc, "TaxMethod"));
    EXPECT_EQ((QStringList{"1|Fleet"}), itemTexts(*doc, "TaxBasis"));
    EXPECT_EQ((QStringList{"1|30"}), itemTexts(*doc, "DueBy"));
    EXPECT_EQ((QStringList{"1|State Tax Code Detail Report"}), itemTexts(*doc, "title"));
    EXPECT_EQ((QStringList{"1|ACME Trucking"}), itemTexts(*doc, "companyName"));
    EXPECT_EQ((QStringList{"1|03/14/2026"}), itemTexts(*doc, "printDate"));
    EXPECT_EQ((QStringList{"1|qrTaxAgencyDetailForm"}), itemTexts(*doc, "componentName"));
    // The state table is back on the user's row.
    EXPECT_EQ(QStringLiteral("KY"), module.StateTable.field(QStringLiteral("StateId")).asString());
}

TEST_F(TaxAgencyDetail, EveryGenerationWalksFromTheFirstState) {
    TqrTaxAgencyDetailForm form;  // one instance for the whole program run
    form.generate();
    // Parks the cursor on OR. A walk that began at the current row would now give OR alone instead
    // of three states.
    module.StateTable.last();
    const auto again = form.generate();
    EXPECT_EQ((QStringList{"1|AB", "1|KY", "1|OR"}), itemTexts(*again, "StateId"));
}

TEST_F(TaxAgencyDetail, PreviewShowsTheReport) {
    TqrTaxAgencyDetailForm form;
    // Must come before previewModal(), which opens the dialog; previewed is filled from it.
    expectPreview();
    form.previewModal();
    ASSERT_TRUE(previewed);
    EXPECT_EQ(1, previewed->pageCount());
}

TEST(TaxAgencyTexts, SurchargeFlag) {
    EXPECT_EQ(QStringLiteral("Yes"), tax::fuelSurchargeFlagText("Y"));
    EXPECT_EQ(QStringLiteral("No"), tax::fuelSurchargeFlagText("N"));
    // An empty flag stays empty and is not taken for No.
    EXPECT_EQ(QString(), tax::fuelSurchargeFlagText(""));
}

}  // namespace
}  // namespace ledgrix::test
