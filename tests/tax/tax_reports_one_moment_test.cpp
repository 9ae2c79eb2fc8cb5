// The tax reports read their rows before the first page is built, in one read
// transaction, and build every page from what they read: another program
// that saves while the pages are being built changes nothing they print, and
// is not held up (with a rollback journal a reader would make it wait).

#include "tax_fixture.h"

#include "platform/report/generation_monitor.h"
#include "support/file_system_type.h"
#include "support/qt_printers.h"
#include "support/save_during_read.h"
#include "tax/ifta_report_data.h"
#include "tax/qr_ifta.h"
#include "tax/select_state_tax_report.h"
#include "platform/report/preview_dialog.h"
#include "tax/qr_all_tax.h"
#include "tax/qr_alltax_by_truck.h"
#include "tax/qr_mileage_report.h"
#include "tax/qr_tax_agency_detail_form.h"
#include "tax/qr_tax_calc_form.h"
#include "tax/qr_tax_rate_report.h"
#include "tax/setup_all_tax_report_data.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ledgrix::tax::test {
namespace {

using Document = std::shared_ptr<const report::Document>;
// Prints a report as its Print does, with `monitor` watching the pages being built.
using Print = std::function<Document(report::GenerationMonitor& monitor)>;

Document generate(reports::ReportForm& form, report::GenerationMonitor& monitor) {
    form.setGenerationMonitor(&monitor);
    return form.generate();
}

// The data set on a local disk (write-ahead log) or a network share
// (rollback journal); a base of its own so that it is in place before the
// fixture makes the data set.
class OnFileSystem {
protected:
    explicit OnFileSystem(db::JournalMode mode)
        : m_type(mode == db::JournalMode::RollbackJournal ? ledgrix::test::NfsType : ledgrix::test::Ext4Type) {}

private:
    ledgrix::test::ScopedFileSystemType m_type;
};

class OneMoment : private OnFileSystem, public TaxTest, public ::testing::WithParamInterface<db::JournalMode> {
protected:
    OneMoment() : OnFileSystem(GetParam()) {
        company("T");
        truck(101, "T101");
        truck(102, "T102");
        state({"IL"});
        state({"KY", "Y", "N", nullptr, "T", "A"});
        state({"OR"});
        // State sets: Kentucky 7 and Oregon 9.
        stateSet(7, "KY");
        stateLine(7, "KY", 101, "1134.5", "0.0285", "35.18325");
        stateSet(9, "OR");
        stateLine(9, "OR", 101, "1000", "0.0585", "58.5");
        stateLine(9, "OR", 102, "333.3", "0.0499", "16.63");
        // IFTA set 7 with its tractor calculation 30; sets 5 and 6 for the tax calculation report.
        for (int id : {5, 6, 7}) taxSet(id);
        taxLine(7, "IL", "1000", "150", "0.455", "15.47");
        taxLine(7, "KY", "300", "0", "0.246", "11.32");
        taxLine(7, "OR", "400", "70", "0", "0");
        taxLine(5, "IL", "600", "100", "0.455", "-11.38");
        taxLine(6, "KY", "10", "0", "0.246", "2.46");
        taxLine(6, "OR", "20", "5", "0", "0");
        insert("truckcalcid", {"TruckCalculationID", "CalculationDate", "TaxCalculationID"},
               {db::Value(30), day(2024, 4, 2), db::Value(7)});
        truckLine(101, "IL", "1000", "150", "0.455", "15.47");
        truckLine(102, "KY", "300", "40", "0.246", "11.32");
        // Rate set 3.
        const db::Value q1 = day(2024, 1, 1), q1end = day(2024, 3, 31);
        rate({"IL", q1, q1end, "0.455", nullptr, nullptr, 3});
        rate({"KY", q1, q1end, "0.246", nullptr, "0.0285", 3});
        rate({"OR", q1, q1end, "0", nullptr, "0.0585", 3});
    }

    void stateSet(int id, const char* state) {
        insert("statecalcid",
               {"TaxCalculationID", "StateId", "CalculationDate", "TaxPeriodNumber", "TaxYear", "IntervalType"},
               {db::Value(id), db::Value(state), day(2024, 4, 3), db::Value(1), db::Value(2024), db::Value("Q")});
    }
    void stateLine(int id, const char* state, int truckKey, const char* tml, const char* rate, const char* tax) {
        insert("statecalculation",
               {"TaxCalculationID", "StateId", "ItemKey", "TaxableMilesLoaded", "LadenRate", "TaxDue"},
               {db::Value(id), db::Value(state), db::Value(truckKey), num(tml), num(rate), num(tax)});
    }
    void taxSet(int id) {
        insert("taxid",
               {"TaxCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear", "StartDate", "EndDate",
                "IFTATotalMiles", "IFTATotalGallons", "CalculationType", "FleetMPG", "PeriodType"},
               {db::Value(id), day(2024, 4, 2), db::Value(1), db::Value(false), db::Value(2024), day(2024, 1, 1),
                day(2024, 3, 31), num("1700"), num("220"), db::Value("F"), num("7.73"), db::Value("Q")});
    }
    void taxLine(int id, const char* state, const char* tml, const char* fuel, const char* rate, const char* tax) {
        insert("taxcalculation",
               {"StateId", "SeqNo", "TaxCalculationID", "TaxType", "TaxableMilesLoaded", "TaxableGallons",
                "FuelQuantity", "TaxRate", "IFTAFuelTax"},
               {db::Value(state), db::Value(1), db::Value(id), db::Value("F"), num(tml), num("40"), num(fuel),
                num(rate), num(tax)});
    }
    void truckLine(int truckKey, const char* state, const char* tml, const char* fuel, const char* rate,
                   const char* tax) {
        insert("truckcalculation",
               {"TruckKey", "StateId", "SeqNo", "TruckCalculationID", "TaxCalculationID", "TaxType",
                "TaxableMilesLoaded", "TaxableGallons", "FuelQuantity", "TaxRate", "IFTAFuelTax"},
               {db::Value(truckKey), db::Value(state), db::Value(1), db::Value(30), db::Value(7), db::Value("F"),
                num(tml), num("40"), num(fuel), num(rate), num(tax)});
    }

    // Prints with another program committing `change` as soon as the first row
    // goes to the pages.
    Document printWhileAnotherProgramSaves(const Print& print, const char* change) {
        report::GenerationMonitor monitor;
        bool saved = false;
        QObject::connect(&monitor, &report::GenerationMonitor::progressed, &monitor, [&](int, int) {
            if (saved) return;
            saved = true;
            ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QString::fromLatin1(change));
        });
        Document printed = print(monitor);
        EXPECT_TRUE(saved);
        return printed;
    }

    // Each tax report as its Print reads and builds it, with a change another
    // program may save meanwhile; `readWhenSaved` names a table the report
    // reads, as that read starts the save comes.
    struct PrintCase {
        const char* report;
        const char* readWhenSaved;
        const char* change;
        Print print;
    };
    std::vector<PrintCase> printCases() {
        const auto allStateTax = [](bool byTractor) {
            AllTaxPrintRequest request;
            request.calcId = 7;
            request.calcDate = Date::fromYmd(2024, 4, 2);
            request.byTractor = byTractor;
            request.useTruckMPG = byTractor;
            request.truckIds = request.listedTruckIds = {QStringLiteral("T101"), QStringLiteral("T102")};
            return request;
        };
        return {
            {"state mileage tax", "statecalculation",
             "UPDATE statecalculation SET TaxDue = 99, TaxableMilesLoaded = 5 WHERE StateId = 'OR'",
             [](report::GenerationMonitor& monitor) {
                 TqrMileageReport form(readMileageReport({{"KY", 7}, {"OR", 9}}).lines, nullptr);
                 return generate(form, monitor);
             }},
            {"all-state tax", "taxcalculation",
             "DELETE FROM taxcalculation WHERE TaxCalculationID = 7 AND StateId <> 'IL'",
             [allStateTax](report::GenerationMonitor& monitor) {
                 AllTaxPrintData read = readAllTaxPrint(allStateTax(false));
                 AllTaxReportChoice choice;
                 choice.set = *read.set;
                 TqrAllTax form(choice, std::move(read.fleetLines));
                 return generate(form, monitor);
             }},
            {"all-state tax by tractor", "truckcalculation",
             "UPDATE truckcalculation SET IFTAFuelTax = 99, FuelQuantity = 1 WHERE TruckKey = 102",
             [allStateTax](report::GenerationMonitor& monitor) {
                 const AllTaxPrintRequest request = allStateTax(true);
                 AllTaxPrintData read = readAllTaxPrint(request);
                 AllTaxByTruckChoice choice;
                 choice.base.set = *read.set;
                 choice.TruckCalcId = *read.truckCalcId;
                 choice.truckIds = request.truckIds;
                 choice.useTruckMPG = true;
                 choice.TractorMPGTable = read.mpg;
                 TqrAlltaxByTruck form(choice, std::move(read.truckLines));
                 return generate(form, monitor);
             }},
            {"tax calculation", "taxid",
             "UPDATE taxcalculation SET TaxableMilesLoaded = 999 WHERE TaxCalculationID = 6",
             [](report::GenerationMonitor& monitor) {
                 TqrTaxCalcForm form;
                 form.selection.mode = TaxCalcSelection::Mode::Selected;
                 form.selection.ids = {5, 6};
                 return generate(form, monitor);
             }},
            {"tax rate", "zynState",
             "UPDATE StateTaxRate SET TaxRate = 0.99, EffectiveDateEnd = '2024-02-29' WHERE TaxRateSetNo = 3",
             [this](report::GenerationMonitor& monitor) {
                 db::Table& rates = module.StateTaxRateTable;
                 rates.open();
                 rates.setFilter(db::Filter::equals(QStringLiteral("TaxRateSetNo"), db::Value(3)));
                 rates.setFiltered(true);
                 rates.setIndexName(QStringLiteral("idxTaxRateSetNo"));
                 TqrTaxRateReport form;
                 return generate(form, monitor);
             }},
            {"tax agency detail", "zynState", "UPDATE zynState SET TaxAgency = 'Revenue Office', Phone = '555-0100'",
             [this](report::GenerationMonitor& monitor) {
                 module.StateTable.open();
                 TqrTaxAgencyDetailForm form;
                 return generate(form, monitor);
             }},
            {"IFTA", "taxcalculation", "UPDATE taxcalculation SET TaxableMilesLoaded = 5 WHERE TaxCalculationID = 7",
             [](report::GenerationMonitor& monitor) {
                 const std::optional<IftaReportData> read =
                     readIftaReportData(sql::database(), 7, Date::fromYmd(2024, 4, 2));
                 TqrIFTA form(buildIftaReportTexts(*read, {}));
                 return generate(form, monitor);
             }},
        };
    }
};

TEST_P(OneMoment, PagesShowTheRowsAsTheyWereReadWhateverAnotherProgramSavesMeanwhile) {
    for (const PrintCase& c : printCases()) {
        SCOPED_TRACE(c.report);
        report::GenerationMonitor quiet;
        const Document before = c.print(quiet);
        const Document meanwhile = printWhileAnotherProgramSaves(c.print, c.change);
        EXPECT_EQ(before->outline(), meanwhile->outline());
        // The save did land: printed again (once the program has caught up
        // with it, as it does when its window is active again), it shows.
        sql::database().catchUp();
        EXPECT_NE(before->outline(), c.print(quiet)->outline());
    }
}

// Another program saves while a report reads its rows, after its first read:
// every figure comes from the moment the read began, and the other program's
// save waits for no more than the read (with a rollback journal) and is in.
TEST_P(OneMoment, EveryFigureIsReadAtOneMomentWhileAnotherProgramSaves) {
    std::vector<PrintCase> cases = printCases();
    cases.push_back({"Oregon return", "statecalculation",
                     "UPDATE statecalculation SET TaxDue = 77 WHERE StateId = 'OR'",
                     [this](report::GenerationMonitor&) {
                         Document previewed;
                         script.expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [&](QObject& preview) {
                             previewed = std::make_shared<report::Document>(
                                 static_cast<report::PreviewDialog&>(preview).document());
                             return 0;
                         });
                         TselectStateTaxReport picker;
                         picker.DoPrintOregonTaxReport(9);
                         return previewed;
                     }});
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.report);
        report::GenerationMonitor quiet;
        const Document before = c.print(quiet);
        Document meanwhile;
        {
            ledgrix::test::SaveDuringRead other(m_data.dataDir(), GetParam(), QString::fromLatin1(c.readWhenSaved),
                                                QString::fromLatin1(c.change));
            meanwhile = c.print(quiet);
            EXPECT_TRUE(other.started());
            EXPECT_TRUE(other.saved()) << other.failure().toStdString();
        }
        EXPECT_EQ(before->outline(), meanwhile->outline());
        sql::database().catchUp();
        EXPECT_NE(before->outline(), c.print(quiet)->outline());
    }
}

INSTANTIATE_TEST_SUITE_P(JournalModes, OneMoment,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
}  // namespace ledgrix::tax::test
