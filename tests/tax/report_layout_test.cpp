// The tax reports of a calculated quarter with a long company name, large
// amounts and a negative fuel correction read cleanly: no text runs into
// another, past its box or the margin, and each column keeps one number format.

#include "tax_fixture.h"

#include "support/page_layout_check.h"
#include "tax/ifta_report_data.h"
#include "tax/ifta_run.h"
#include "tax/tax_calc_form.h"
#include "tax/qr_all_tax.h"
#include "tax/qr_alltax_by_truck.h"
#include "tax/qr_ifta.h"
#include "tax/qr_mileage_report.h"
#include "tax/qr_prorate_report.h"
#include "tax/qr_tax_calc_form.h"
#include "tax/qr_truck_pro_rate.h"
#include "tax/select_state_tax_report.h"
#include "tax/tax_rates.h"

#include "platform/report/preview_dialog.h"
#include "support/qt_printers.h"

#include <functional>
#include <ostream>


namespace ledgrix::tax::test {
namespace {

using ui::MessageKind;

// Builds tax reports from data stretched to awkward widths and hands each document to
// layoutFaults, expecting an empty list back. Two fixtures supply the data by different routes.
// TaxReportLayout stores long trips, lets IftaRun calculate them and keeps the two set numbers it
// returns for the tests to read. StateReturnLayout writes finished calculation rows straight into
// the state tables, so no calculation has to run first. Documents come from generate(), except for
// the five state returns, which are caught from the preview dialog that printing opens.
class TaxReportLayout : public TaxTest {
protected:
    // The order counts: quarter() comes first because the UPDATE below adds no row and can only
    // widen a company already stored, and the run comes last so that the added trips are there to
    // be calculated. A failed ASSERT here makes GoogleTest skip the test body, so no report is
    // built from set numbers still at 0.
    void SetUp() override {
        quarter();
        sql::exec(database(),
                  QStringLiteral("UPDATE zynCompany SET Name = 'MIDWESTERN CONSOLIDATED FREIGHT LINES INC', "
                                 "Address1 = '12345 WEST BROADWAY AVENUE', Address2 = '', City = 'COUNCIL BLUFFS', "
                                 "State = 'IA', Zip = '51501-1234', IFTANumber = 'IA-123456789'"));
        // A long haul for each tractor: miles and gallons in the hundreds of thousands.
        trip(3, 101, day(2024, 3, 1), day(2024, 3, 25));
        miles(10, 3, "IL", day(2024, 3, 2), "187654", "12345");
        miles(11, 3, "TX", day(2024, 3, 9), "98765", nullptr, "4321");
        // The last figure is the gallons times a rate per gallon, rounded to cents: 29876.543 x
        // 0.455 = 13593.83 here, and 15432.1 x 0.2 = 3086.42 on the next line.
        fuel(10, 3, "IL", day(2024, 3, 2), "29876.543", "13593.83");
        fuel(11, 3, "TX", day(2024, 3, 9), "15432.1", "3086.42");
        trip(4, 102, day(2024, 3, 1), day(2024, 3, 28));
        miles(12, 4, "OH", day(2024, 3, 2), "123456");
        fuel(12, 4, "OH", day(2024, 3, 2), "20123.4", "9457.99");

        // Has to be announced before calculateTelling, since the script fails on a box it was not
        // told to expect.
        script.expect(MessageKind::Information, "Tax calculation complete.");
        IftaRun run(database(), rateArrays());
        const IftaRunResult result = calculateTelling(run, firstQuarterRequest());
        ASSERT_EQ(result.outcome, IftaRunResult::Outcome::Completed);
        setId = result.TaxCalculationID;
        truckSetId = result.TruckCalculationID;
    }

    // The ASSERTs leave only this helper, not the calling test, so a caller's loop still goes on
    // to its next variant. They also keep a null document from being dereferenced below. Items
    // named in mixedFormatItems may carry more than one number format; with the default empty list
    // none may.
    static void expectClean(const std::shared_ptr<const report::Document>& doc,
                            const QStringList& mixedFormatItems = {}) {
        ASSERT_TRUE(doc);
        ASSERT_GT(doc->pageCount(), 0);
        EXPECT_EQ(QStringList(), ledgrix::test::layoutFaults(*doc, mixedFormatItems)) << doc->name().toStdString();
    }

    std::int32_t setId = 0;
    std::int32_t truckSetId = 0;
};

TEST_F(TaxReportLayout, IftaQuarterlyReport) {
    // The balance is handed over as text, so sign and thousands separator reach the report as
    // written. The two passes cover a short zero and a wide negative amount.
    for (const char* balance : {"0.00", "-123,456.78"}) {
        std::optional<IftaReportData> data = readIftaReportData(database(), setId, Date::fromYmd(2024, 5, 15));
        ASSERT_TRUE(data.has_value());
        IftaReportOptions options;
        options.previousQuarterBalance = QString::fromLatin1(balance);
        TqrIFTA form(buildIftaReportTexts(*data, options));
        expectClean(form.generate());
    }
}

TEST_F(TaxReportLayout, AllStateReports) {
    AllTaxReportChoice fleet;
    fleet.set = *readAllTaxSet(setId);
    // Surcharge rates print with three decimals beside the fuel-tax rates' two,
    // and the surcharge lines' mileage-tax rate as 0.00 beside the rates' 0.000.
    const QStringList rates{QStringLiteral("fuelRate"), QStringLiteral("mileageRate")};
    // The form takes the choice in its constructor, so the flag is set first and each pass builds
    // a new form.
    for (bool fullNames : {false, true}) {
        fleet.fullStateName = fullNames;
        TqrAllTax form(fleet);
        expectClean(form.generate(), rates);
    }
    // The loop above ends with full names on; the reports by truck go back to the short form
    // before the choice is copied into their base.
    fleet.fullStateName = false;
    AllTaxByTruckChoice byTruck;
    byTruck.base = fleet;
    byTruck.TruckCalcId = truckSetId;
    byTruck.truckIds = {"T101", "T102"};
    for (bool useMpg : {false, true}) {
        byTruck.useTruckMPG = useMpg;
        // byTruck outlives the pass, so the table is emptied each time. It stays empty while
        // useTruckMPG is off and then gets two entries, for tractor keys 101 and 102, read from
        // the truck set of the run.
        byTruck.TractorMPGTable.entries.clear();
        if (useMpg)
            for (int key : {101, 102})
                byTruck.TractorMPGTable.entries.push_back({key, tractorMPG(truckSetId, key)});
        TqrAlltaxByTruck form(byTruck);
        expectClean(form.generate(), rates);
    }
}

TEST_F(TaxReportLayout, TaxCalculationReport) {
    TqrTaxCalcForm form;
    form.selection.start = Date::fromYmd(2024, 1, 1);
    form.selection.end = Date::fromYmd(2024, 12, 31);
    // Derived from the selection, so both dates must be set before this line.
    form.paramLabel = taxCalcSelectionLine(form.selection);
    expectClean(form.generate());
}

TEST_F(TaxReportLayout, ProrateReports) {
    ProrateRequest r;
    r.beginningDate = Date::fromYmd(2024, 1, 1);
    r.endingDate = Date::fromYmd(2024, 3, 31);
    r.truckIds = {"T101", "T102"};
    TqrProrateReport fleet(r, gatherProrate(r));
    expectClean(fleet.generate());
    // The same request is gathered again after the switch, because the lines handed to the second
    // form must be those of a request by tractor.
    r.byTractor = true;
    TqrtruckProRate tractors(r, gatherProrate(r));
    expectClean(tractors.generate());
}

// The weight-distance returns and the state mileage report, from sets of a
// state calculation with tractors of large mileage.
class StateReturnLayout : public TaxTest {
protected:
    void SetUp() override {
        insert("zynCompany", {"CompanyKey", "Name", "Address1", "Address2", "City", "State", "Zip", "FedIdNo"},
               {db::Value(1), db::Value("MIDWESTERN CONSOLIDATED FREIGHT LINES INC"),
                db::Value("12345 WEST BROADWAY AVENUE"), db::Value(""), db::Value("COUNCIL BLUFFS"), db::Value("IA"),
                db::Value("51501-1234"), db::Value("42-1234567")});
        truck(101, "TRK-10001", "80000");
        truck(102, "TRK-10002", "80000");
        // No third argument here, unlike the two tractors above; the calculation rows below still
        // give this one a laden weight of 80000.
        truck(103, "TRK-10003");
        // Runs after the truck rows exist, as it changes them together. The key is appended to
        // make the numbers long and distinct: tractor 101 gets the license IRP-123456101.
        sql::exec(database(), QStringLiteral("UPDATE zynTruck SET License = 'IRP-123456' || TruckKey, "
                                             "Make = 'FREIGHTLINER', FuelType = 'D', OthLicense = 'PRM-98765' || TruckKey"));
        // Raised before each use, so the sets are numbered from 1 in list order: OR 1, ID 2, KY 3,
        // NM 4, NY 5.
        int id = 0;
        for (const char* state : {"OR", "ID", "KY", "NM", "NY"}) {
            insert("zynState",
                   {"StateId", "StateName", "Frequency", "TaxWhichMiles", "WDTFlag", "StateAccountNumber",
                    "StateIdNumber"},
                   {db::Value(state), db::Value(state), db::Value("Q"), db::Value("T"), db::Value("T"),
                    db::Value(QString::fromLatin1(state) + "-7781234"), db::Value(QString::fromLatin1(state) + "-5512")});
            insert("statecalcid",
                   {"TaxCalculationID", "StateId", "CalculationDate", "TaxPeriodNumber", "TaxYear", "IntervalType"},
                   {db::Value(++id), db::Value(state), day(2024, 4, 2), db::Value(1), db::Value(2024), db::Value("Q")});
            ids[QString::fromLatin1(state)] = id;
            // Three equal rows per set make the sums wider than the single lines: 3 x 123456.7 =
            // 370370.1 loaded taxable miles and 3 x 4187.02 = 12561.06 tax due.
            for (int truckKey : {101, 102, 103})
                insert("statecalculation",
                       {"TaxCalculationID", "StateId", "ItemKey", "TaxableMilesLoaded", "TaxableMilesEmpty",
                        "NonTaxableMilesLoaded", "NonTaxableMilesEmpty", "LadenRate", "TaxDue", "UnladenRate",
                        "OtherTax", "LadenWeight", "UnLadenWeight"},
                       {db::Value(id), db::Value(state), db::Value(truckKey), num("123456.7"), num("23456"),
                        num("4321"), num("1234"), num("0.0285"), num("4187.02"), num("0.0055"), num("0"),
                        db::Value(80000), db::Value(30000)});
        }
    }
    // The handler is registered before print() runs, because the dialog opens inside that call. It
    // makes its own Document from the dialog's, so the pages can still be checked once the dialog
    // is gone. If no preview appears, doc stays null and the ASSERT reports it.
    void expectCleanPreview(const std::function<void()>& print) {
        std::shared_ptr<const report::Document> doc;
        script.expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [&doc](QObject& object) {
            doc = std::make_shared<report::Document>(static_cast<report::PreviewDialog&>(object).document());
            return 0;
        });
        print();
        ASSERT_TRUE(doc);
        EXPECT_EQ(QStringList(), ledgrix::test::layoutFaults(*doc)) << doc->name().toStdString();
    }
    // Calculation number by state code, filled in SetUp. Looking up a code that was not seeded
    // would quietly add it with number 0.
    std::map<QString, std::int32_t> ids;
};

TEST_F(StateReturnLayout, Returns) {
    TselectStateTaxReport picker;
    expectCleanPreview([&] { picker.DoPrintOregonTaxReport(ids["OR"]); });
    expectCleanPreview([&] { picker.DoPrintIdahoTaxReport(ids["ID"]); });
    expectCleanPreview([&] { picker.DoPrintKentuckyTaxReport(ids["KY"]); });
    expectCleanPreview([&] { picker.DoPrintNewMexicoTaxReport(ids["NM"]); });
    expectCleanPreview([&] { picker.DoPrintNewYorkTaxReport(ids["NY"], 2024); });
}

// Two sets go into one report, KY (3) ahead of OR (1), and the document is taken from generate()
// without a preview.
TEST_F(StateReturnLayout, StateMileageReport) {
    TqrMileageReport form(readMileageReportLines({{"KY", ids["KY"]}, {"OR", ids["OR"]}}), nullptr);
    const auto doc = form.generate();
    EXPECT_EQ(QStringList(), ledgrix::test::layoutFaults(*doc)) << doc->name().toStdString();
}

}  // namespace
}  // namespace ledgrix::tax::test
