// The management reports printed from a quarter with long names, large
// amounts and a negative adjustment read cleanly: no text runs into another,
// past its box or the margin, and each column keeps one number format.
#include "layout_fleet_fixture.h"

#include "reports/management/fuel_verification_data.h"
#include "reports/management/iur_form.h"
#include "reports/management/money_detail_query.h"
#include "reports/management/money_detail_report.h"
#include "reports/management/qr_fuel_purch_ver_totals.h"
#include "reports/management/qr_fuel_purch_verification.h"
#include "reports/management/profitability_report_setup.h"
#include "reports/management/resource_combo.h"
#include "tax/qr_tax_agency_detail_form.h"
#include "tax/tax_rate_report_setup.h"

#include <QDateEdit>
#include <QRadioButton>

namespace ledgrix::test {
namespace {

namespace mgmt = reports::management;

// The rows added here go on top of the fleet that LayoutFleetTest::SetUp lays down, so the base
// call has to come first. "insert or ignore" leaves a state or code that the fleet already holds
// as it is.
class ManagementReportLayout : public LayoutFleetTest {
protected:
    void SetUp() override {
        LayoutFleetTest::SetUp();
        // The tax test at the end relies on these three state rows, since it enters a rate for IA,
        // NE and WY.
        for (const char* state : {"IA", "NE", "WY"})
            sql("insert or ignore into zynState (StateId) values (?)", {QString::fromLatin1(state)});
        for (const char* code : {"TF", "RF"})
            sql("insert or ignore into zynItemCode (ItemCode, ItemCodeDesc, ItemCodeCategory) values (?, ?, 'F')",
                {QString::fromLatin1(code), QString::fromLatin1(code)});
    }
};

TEST_F(ManagementReportLayout, FuelPurchaseVerificationDetailAndTotals) {
    // Each pass prints the detail from module.adhoc and then the totals from module.repTempTable,
    // so both reports are laid out under both sorts.
    for (mgmt::FuelSort sort : {mgmt::FuelSort::StateDateTractor, mgmt::FuelSort::TractorState}) {
        mgmt::FuelVerificationOptions o;
        o.start = day(2026, 1, 1);
        o.end = day(2026, 3, 31);
        o.sort = sort;
        // The report object receives only the options, so the query has to be set, prepared and
        // open on module.adhoc before generate() runs.
        mgmt::setFuelDetailQuery(module.adhoc, o);
        module.adhoc.prepare();
        module.adhoc.open();
        expectClean(mgmt::TqrFuelPurchVerification(o).generate());
        // The detail query is closed and unprepared here because fillFuelTotalsWorkTable is handed
        // the same module.adhoc a few lines further on.
        module.adhoc.close();
        module.adhoc.unprepare();

        // An ASSERT rather than an EXPECT: without the work table, the open, the fill and the
        // totals report below would have nothing to work on.
        ASSERT_TRUE(mgmt::createFuelWorkTable(dataDir()));
        module.repTempTable.open();
        mgmt::fillFuelTotalsWorkTable(module.adhoc, o);
        expectClean(mgmt::TqrFuelPurchVerTotals(o).generate());
        module.repTempTable.close();
    }
}

TEST_F(ManagementReportLayout, RevenueAndExpenseDetail) {
    for (mgmt::MoneyKind kind : {mgmt::MoneyKind::Revenue, mgmt::MoneyKind::Expense}) {
        mgmt::MoneyDetailOptions o;
        o.kind = kind;
        o.start = day(2026, 1, 1);
        o.end = day(2026, 3, 31);
        mgmt::setMoneyDetailQuery(module.adhoc, o);
        module.adhoc.prepare();
        module.adhoc.open();
        // The options carry the kind as well, but the report class is still chosen here, and it
        // must match the kind that the query was built for.
        if (kind == mgmt::MoneyKind::Revenue)
            expectClean(mgmt::TqrRevenueDetail(o).generate());
        else
            expectClean(mgmt::TqrExpenseDetail(o).generate());
        module.adhoc.close();
        module.adhoc.unprepare();
    }
}

TEST_F(ManagementReportLayout, PerformanceTrendsByTractorAndByDriver) {
    // A new dialog is made on each pass, so the driver run takes over no setting from the tractor
    // run.
    for (bool drivers : {false, true}) {
        mgmt::TiurForm dialog;
        dialog.rbMonthlyIntvl->setChecked(true);
        dialog.beginningDate->setDate(QDate(2026, 1, 1));
        (drivers ? dialog.rbDrivers : dialog.rbTractors)->setChecked(true);
        // The box has to be queued before the click. Answering Yes lets the print go on to the
        // pages that are to be checked.
        script.expect(ui::MessageKind::Confirmation, QStringLiteral("Part of the interval specified is in the future. "
                                                                    "Continue?"),
                      ui::Answer::Yes);
        // The click is passed as a lambda so that expectCleanPages can run it and check the pages
        // that come out of the dialog's own print path.
        expectCleanPages([&] { dialog.printBtnClick(); });
    }
}

TEST_F(ManagementReportLayout, ResourceCombinations) {
    mgmt::TResourceCombo dialog;
    dialog.reportStartDate->setDate(QDate(2026, 1, 1));
    dialog.reportEndDate->setDate(QDate(2026, 3, 31));
    // Both options have the driver as the primary resource, so they can be chosen on the page the
    // dialog opens with. One dialog serves both passes, and checking the second option replaces
    // the first.
    for (QRadioButton* combination : {dialog.cbDriverTractor, dialog.cbDriverTrailer}) {
        combination->setChecked(true);
        expectCleanPages([&] { dialog.printBtnClick(); });
    }
}

TEST_F(ManagementReportLayout, ProfitabilityDetailAndSummary) {
    for (bool summary : {false, true}) {
        mgmt::TProfitabilityReportSetup dialog;
        dialog.rbRevenueBetween->setChecked(true);
        dialog.reportStartDate->setDate(QDate(2026, 1, 1));
        dialog.reportEndDate->setDate(QDate(2026, 3, 31));
        // The first pass leaves the report type as the dialog opens with it; only the second one
        // asks for the summary.
        if (summary)
            dialog.rbSummaryReport->setChecked(true);
        // The fleet summary lists its labelled miles and deadhead share under the amounts.
        expectCleanPages([&] { dialog.printBtnClick(); },
                         {QStringLiteral("loadedMiles"), QStringLiteral("emptyMiles"), QStringLiteral("totalMiles"),
                          QStringLiteral("deadhead")});
    }
}

// The two listings of the state table and its rates print from the same data set.
TEST_F(ManagementReportLayout, TaxAgencyDetailAndTaxRates) {
    // There is no where clause, so each state row gets the same long agency name and address, and
    // the listing is checked with wide text throughout.
    sql("update zynState set TaxAgency = 'IOWA DEPARTMENT OF TRANSPORTATION', Address1 = 'MOTOR VEHICLE DIVISION', "
        "City = 'COUNCIL BLUFFS', State = 'IA', Zip = '51501-1234', Phone = '(515) 555-0199', UnitOfMeasure = 'G', "
        "FuelType = 'D', Frequency = 'Q', DueBy = 30, PayAtPump = 'Y', ReportType = 'I', TaxMethod = 'M', "
        "TaxBasis = 'F', WDTFlag = 'F', FuelSurchargeTaxFlag = 'Y'");
    tax::TqrTaxAgencyDetailForm agencies;
    expectClean(agencies.generate());

    module.StateTaxRateTable.open();
    // The values in the braces are evaluated from left to right, so amount() sees order before
    // ++order raises it. IA tests 0 and is stored with sort order 1, NE tests 1 and gets the
    // negative rate with sort order 2, and WY tests 2 and gets sort order 3.
    int order = 0;
    for (const char* state : {"IA", "NE", "WY"})
        sql("insert into StateTaxRate (StateId, TaxYear, TaxQuarter, EffectiveDate, TaxRate, WeightDistanceTaxRate, "
            "TaxRateSetNo, IFTASortOrder) values (?, 2026, 1, ?, ?, 0.0125, 12, ?)",
            {QString::fromLatin1(state), day(2026, 1, 1), amount(order == 1 ? "-0.0125" : "0.3250"), ++order});
    tax::TtaxRateReportSetup rates;
    // The dialog is not shown in this test, so its activation step is called by hand before
    // printing.
    rates.FormActivate();
    expectCleanPages([&] { rates.printBtnClick(); });
}

}  // namespace
}  // namespace ledgrix::test
