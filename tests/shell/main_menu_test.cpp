/*
 * Runs main-menu commands by handler name through runCommand() and checks what they do with
 * tables, dialogs, the hint target and the global dialog pointers. A command test prepares rows,
 * registers the expected dialog or message box with script(), runs the command, then reads
 * m_recorder, dm() and the globals. The registration has to come first, because the dialog's
 * handler runs inside runCommand(). Plain commands share one table of cases; refusals, failed
 * openings and commands that close the database have tests of their own. The last three tests read
 * the menu tree and an error text without the fixture.
 */
#include "shell_fixture.h"

#include "entry/master/edit_company.h"
#include "entry/master/edit_driver.h"
#include "entry/master/edit_item_codes.h"
#include "entry/rates/edit_rates.h"
#include "entry/trip/edit_route.h"
#include "entry/rates/edit_state.h"
#include "entry/master/edit_trailer.h"
#include "entry/trip/edit_trip.h"
#include "entry/master/edit_truck.h"
#include "entry/rates/edit_truck_rates.h"
#include "entry/master/edit_truck_stop_form.h"
#include "entry/rates/edit_update_rates.h"
#include "entry/rates/replicate_tax_form.h"
#include "entry/rates/view_tax_rate_form.h"
#include "platform/ui/app_services.h"
#include "reports/management/expense_report_setup.h"
#include "reports/management/fuel_purch_verification_form.h"
#include "reports/management/iur_form.h"
#include "reports/management/profitability_report_setup.h"
#include "reports/management/resource_combo.h"
#include "reports/management/revenue_report_setup.h"
#include "reports/trips/list_report_option.h"
#include "reports/trips/report_setup_form.h"
#include "reports/trips/trip_analysis_form.h"
#include "reports/trips/trip_detail_form.h"
#include "reports/trips/trip_list_setup.h"
#include "reports/trips/trip_sheet_setup.h"
#include "reports/trips/trip_summary_setup_form.h"
#include "reports/trips/trip_trailer_analysis_form.h"
#include "shell/about_box.h"
#include "shell/backup_form.h"
#include "shell/restore_form.h"
#include "shell/command_runner.h"
#include "shell/data_summary_form.h"
#include "shell/menu_commands.h"
#include "shell/repair_db_form.h"
#include "platform/ui/status_bar_target.h"
#include "shell/tickler_form.h"
#include "shell/view_data_tables.h"
#include "support/trip_data_builder.h"
#include "tax/calculate_state_taxes_form.h"
#include "tax/ck_exception_form.h"
#include "tax/ifta_report_setup_form.h"
#include "tax/post_tax_form.h"
#include "tax/prorate_form.h"
#include "tax/qr_tax_agency_detail_form.h"
#include "tax/select_state_tax_report.h"
#include "tax/setup_all_tax_report_form.h"
#include "tax/setup_mileage_report.h"
#include "tax/setup_tax_calc_report.h"
#include "tax/tax_calc_form.h"
#include "tax/tax_rate_report_setup.h"

#include <QDialog>
#include <QStatusBar>
#include <QTimer>
#include <functional>

namespace ledgrix::test {
namespace {

using ui::Answer;
using ui::MessageKind;
namespace tables = data::tables;

// Skipping empty parts matters for the cases with no tables: "" gives an empty list, which equals
// an untouched recorder, where keeping them would give a list holding one empty name. The lists
// below run over several string literals, so each literal but the last needs its trailing space or
// two names would merge.
QStringList split(const char* names) {
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// One standard command: the tables it opens and closes, in order, the dialog
// it shows, the dialog's hint bar ("" when none) and its global reference.
struct CommandCase {
    // The name passed to runCommand(), and the trace shown when a case fails.
    const char* handler;
    // Names parted by spaces, in opening order, spelled as dm().tableByName() takes them: case
    // counts, as in tripMileageTable.
    const char* opened;
    // Held apart from the opened list because the closing order can differ. TckExceptionForm's
    // command opens TripTable then ExceptionTable and closes ExceptionTable then TripTable.
    const char* closed;
    // The class name with its namespaces, in the form expectModal() is given.
    const char* dialogClass;
    // The object name of the dialog's QStatusBar, compared with hintBarName() while the dialog is
    // up.
    const char* hintBar;
    // A function and not a stored pointer, because the global changes during the command: it must
    // equal the dialog while that is shown and be null afterwards. A pointer copied when the table
    // is built would miss both changes. Returning it as QObject* needs the dialog's complete type,
    // so a new case also needs that dialog's header.
    std::function<QObject*()> reference;
};

// Fourteen names but thirteen tables: TripRevenueTable stands both tenth and last. The recorder is
// compared name by name, so the command must report that table twice when opening and twice when
// closing; dropping the repeat here would fail the comparison.
const char* const tripTables14 =
    "TruckTable TrailerTable DriverTable TripTable TripDriverTable TripTrailerTable tripMileageTable "
    "TripFuelTable TripExpenseTable TripRevenueTable RouteTable RouteSegmentTable ItemCodeTable TripRevenueTable";
// Eight names. The test of a failed opening counts on this order: it fails the fifth,
// TripFuelTable, and expects the last three never to be asked for.
const char* const iftaTables =
    "TripTable TripDriverTable TripTrailerTable tripMileageTable TripFuelTable TripExpenseTable "
    "TaxidTaxRateSetTable ItemCodeTable";

// Builds the cases for StandardCommandsOpenShowAndClose. The using directives let the reference
// lambdas name the dialog globals of five namespaces without qualifying them, and keep those names
// out of the rest of the tests.
std::vector<CommandCase> standardCommands() {
    using namespace ledgrix::entry;
    using namespace ledgrix::reports::management;
    using namespace ledgrix::reports::trips;
    using namespace ledgrix::shell;
    using namespace ledgrix::tax;
    // Both table lists are compared in order, so a command that opens or closes the same tables in
    // another sequence needs its row changed too. Empty lists are a check as well: the recorder
    // must then have seen no table. Several commands may share one dialog class and global, as the
    // three list reports do with TListReportOption.
    return {
        {"CheckRebuildDatafiles1Click", "", "", "ledgrix::shell::TRepairDbForm", "", [] { return RepairDbForm; }},
        {"EditLogsOptionClick", tripTables14, tripTables14, "ledgrix::entry::TEditTrip", "TripStatusBar",
         [] { return EditTrip; }},
        {"IFTA1Click", iftaTables, iftaTables, "ledgrix::tax::TTaxCalcForm", "TaxCalcStatusBar", [] { return TaxCalcForm; }},
        {"CalculateStateTaxOptionClick", "", "", "ledgrix::tax::TCalculateStateTaxesForm", "calcstatetaxStatusBar",
         [] { return CalculateStateTaxesForm; }},
        {"PostTaxtoHistory1Click", "", "", "ledgrix::tax::TPostTaxForm", "postingStatusBar", [] { return PostTaxForm; }},
        {"CheckDataforErrors1Click", "TripTable ExceptionTable", "ExceptionTable TripTable",
         "ledgrix::tax::TckExceptionForm", "", [] { return ckExceptionForm; }},
        {"EditDriversOptionClick", "DriverTable TripDriverTable TripTable", "DriverTable TripTable TripDriverTable",
         "ledgrix::entry::TEditDriver", "DriverStatusBar", [] { return EditDriver; }},
        {"EditTrucksOptionClick", "TruckTable TripTable", "TruckTable TripTable", "ledgrix::entry::TEditTruck",
         "TruckEditStatusBar", [] { return EditTruck; }},
        {"EditTrailersOptionClick", "TrailerTable TripTrailerTable TripTable", "TripTable TrailerTable TripTrailerTable",
         "ledgrix::entry::TEditTrailer", "TrailerEditStatusBar", [] { return EditTrailer; }},
        {"EditStateTaxTableOptionClick", "StateTaxRateTable", "StateTaxRateTable", "ledgrix::entry::TEditState",
         "StateAgencyStatusBar", [] { return EditState; }},
        {"CreateTaxFileforQuarter1Click", "StateTaxRateTable EditTaxRateTable", "StateTaxRateTable EditTaxRateTable",
         "ledgrix::entry::TReplicateTaxForm", "ReplicateRatesStatusBar", [] { return ReplicateTaxForm; }},
        {"EditTaxRates1Click", "EditTaxRateTable StateTaxRateTable", "EditTaxRateTable StateTaxRateTable",
         "ledgrix::entry::TEditRates", "EditRatesStatusBar", [] { return EditRates; }},
        {"ViewTaxRates1Click", "StateTaxRateTable EditTaxRateTable", "StateTaxRateTable EditTaxRateTable",
         "ledgrix::entry::TViewTaxRateForm", "ViewTaxRatesStatusBar", [] { return ViewTaxRateForm; }},
        {"TaxRateReport1Click", "StateTaxRateTable", "StateTaxRateTable", "ledgrix::tax::TtaxRateReportSetup",
         "taxratereportStatusbar", [] { return taxRateReportSetup; }},
        {"EditTruckRatesWeights1Click", "TruckRateTable TruckTable", "TruckRateTable TruckTable",
         "ledgrix::entry::TEditTruckRates", "EditTruckRatesStatusBar", [] { return EditTruckRates; }},
        {"EditUpdatedTaxRates1Click", "EditTaxRateTable StateTaxRateTable", "EditTaxRateTable StateTaxRateTable",
         "ledgrix::entry::TeditUpdateRates", "EditUpdateRatesStatusBar", [] { return editUpdateRates; }},
        {"EditTripCodesOptionClick", "ItemCodeTable", "ItemCodeTable", "ledgrix::entry::TEditItemCodes",
         "ItemCodeStatusBar", [] { return EditItemCodes; }},
        {"EditCompanyInformationOptionClick", "", "", "ledgrix::entry::TEditCompany", "EditCompanyStatusBar",
         [] { return EditCompany; }},
        {"EditRoutesOptionClick", "RouteTable RouteSegmentTable", "RouteTable RouteSegmentTable",
         "ledgrix::entry::TEditRoute", "RouteEditStatusBar", [] { return EditRoute; }},
        {"EditTruckStops1Click", "tsCityTable TripFuelTable tripMileageTable TruckTable DriverTable",
         "tsCityTable TripFuelTable tripMileageTable TruckTable DriverTable", "ledgrix::entry::TEditTruckStopForm",
         "tsStatusBar", [] { return EditTruckStopForm; }},
        {"DataSummary1Click", "", "", "ledgrix::shell::TdataSummaryForm", "", [] { return dataSummaryForm; }},
        {"ViewDataTables1Click", "", "", "ledgrix::shell::TViewDataTables", "ViewTablesStatusBar",
         [] { return ViewDataTables; }},
        {"Drivers1Click", "DriverTable", "DriverTable", "ledgrix::reports::trips::TListReportOption", "",
         [] { return ListReportOption; }},
        {"Trucks1Click", "TruckTable", "TruckTable", "ledgrix::reports::trips::TListReportOption", "",
         [] { return ListReportOption; }},
        {"Trailers1Click", "TrailerTable", "TrailerTable", "ledgrix::reports::trips::TListReportOption", "",
         [] { return ListReportOption; }},
        {"ListofTrips1Click", "TripTable TruckTable TripTrailerTable TripDriverTable",
         "TripTable TruckTable TripTrailerTable TripDriverTable", "ledgrix::reports::trips::TtripListSetup",
         "tripListStatusBar", [] { return tripListSetup; }},
        {"FuelTaxReportSummaryOptionClick", "TruckTable TripTable TripTrailerTable TripDriverTable",
         "TruckTable TripDriverTable TripTrailerTable TripTable", "ledgrix::reports::trips::TTripSummarySetupForm",
         "tripSummaryStatusBar", [] { return TripSummarySetupForm; }},
        {"TripSheet1Click",
         "TripTable TripExpenseTable TripFuelTable tripMileageTable TripRevenueTable TripDriverTable "
         "TripTrailerTable TruckTable TrailerTable DriverTable",
         "TripTable TripExpenseTable TripFuelTable tripMileageTable TripRevenueTable TripDriverTable "
         "TripTrailerTable TruckTable TrailerTable DriverTable",
         "ledgrix::reports::trips::TtripSheetSetup", "", [] { return tripSheetSetup; }},
        {"FuelTaxReportDetailOptionClick", "TripTable TruckTable TripFuelTable tripMileageTable",
         "TripTable TruckTable TripFuelTable tripMileageTable", "ledgrix::reports::trips::TTripDetailForm",
         "tripDetailStatusBar", [] { return TripDetailForm; }},
        {"FueltaxReportAnalysisOptionClick", "", "", "ledgrix::reports::trips::TTripAnalysisForm", "",
         [] { return TripAnalysisForm; }},
        {"TotalsbyTrailerState1Click", "", "", "ledgrix::reports::trips::TTripTrailerAnalysisForm", "",
         [] { return TripTrailerAnalysisForm; }},
        {"FuelPurchaseVerification1Click", "TripTable TruckTable TripFuelTable tripMileageTable",
         "TripTable TruckTable TripFuelTable tripMileageTable",
         "ledgrix::reports::management::TfuelPurchVerificationForm", "fpvStatusBar",
         [] { return fuelPurchVerificationForm; }},
        {"TaxCalculation1Click",
         "TaxIdTable TaxCalculationTable TruckCalcIDTable TruckCalculationTable StateTaxRateTable",
         "TaxIdTable TaxCalculationTable TruckCalcIDTable TruckCalculationTable StateTaxRateTable",
         "ledgrix::tax::TSetupTaxCalcReport", "TaxCalcReportStatusBar", [] { return SetupTaxCalcReport; }},
        {"IFTA2Click", "", "", "ledgrix::tax::TIFTAReportSetupForm", "iftaReportStatusBar",
         [] { return IFTAReportSetupForm; }},
        {"AllTaxReport1Click",
         "TruckTable DriverTable TaxIdTable TruckCalcIDTable TruckCalculationTable TaxCalculationTable",
         "TruckTable DriverTable TaxIdTable TaxCalculationTable TruckCalcIDTable TruckCalculationTable",
         "ledgrix::tax::TsetupAllTaxReportForm", "setupAllStateStatusBar", [] { return setupAllTaxReportForm; }},
        {"StateTaxReports1Click", "StateCalcIdTable StateCalculationTable", "StateCalcIdTable StateCalculationTable",
         "ledgrix::tax::TselectStateTaxReport", "", [] { return selectStateTaxReport; }},
        {"MileageTaxReport1Click", "", "", "ledgrix::tax::TSetupMileageReport", "mileageReportStatusBar",
         [] { return SetupMileageReport; }},
        {"ProrateReport2Click", "TripTable TruckTable tripMileageTable", "TripTable TruckTable tripMileageTable",
         "ledgrix::tax::TprorateForm", "prorateStatusBar", [] { return prorateForm; }},
        {"TruckStatistics1Click", "TruckTable DriverTable", "TruckTable DriverTable",
         "ledgrix::reports::trips::TReportSetupForm", "ReportSetupStatusBar", [] { return ReportSetupForm; }},
        {"DriverStatistics1Click", "DriverTable TruckTable", "DriverTable TruckTable",
         "ledgrix::reports::trips::TReportSetupForm", "ReportSetupStatusBar", [] { return ReportSetupForm; }},
        {"ResourceCombinations1Click",
         "TruckTable TrailerTable tripMileageTable TripTable TripDriverTable TripTrailerTable DriverTable",
         "TruckTable DriverTable TrailerTable TripDriverTable TripTrailerTable TripTable tripMileageTable",
         "ledgrix::reports::management::TResourceCombo", "resourceComboStatusBar", [] { return ResourceCombo; }},
        {"IntervalUtilization1Click", "TruckTable DriverTable", "TruckTable DriverTable",
         "ledgrix::reports::management::TiurForm", "", [] { return iurForm; }},
        {"Revenue1Click", "TripTable TripRevenueTable TruckTable ItemCodeTable DriverTable",
         "TripTable TruckTable DriverTable ItemCodeTable TripRevenueTable",
         "ledgrix::reports::management::TRevenueReportSetup", "revenueReportStatusBar",
         [] { return RevenueReportSetup; }},
        {"Expense1Click", "TripTable TripExpenseTable TruckTable ItemCodeTable DriverTable",
         "TripTable TruckTable DriverTable ItemCodeTable TripExpenseTable",
         "ledgrix::reports::management::TexpenseReportSetup", "expenseReportStatusBar",
         [] { return expenseReportSetup; }},
        {"Profitability1Click",
         "TripTable TripExpenseTable TripFuelTable TripRevenueTable tripMileageTable TruckTable ItemCodeTable DriverTable",
         "TripTable TripExpenseTable TripFuelTable TripRevenueTable tripMileageTable TruckTable ItemCodeTable DriverTable",
         "ledgrix::reports::management::TProfitabilityReportSetup", "profitabilityReportStatusBar",
         [] { return ProfitabilityReportSetup; }},
        {"HelpAboutOptionClick", "", "", "ledgrix::shell::TAboutBox", "", [] { return AboutBox; }},
    };
}

// Fixture for the tests that need the main window and an open company data set. The row helpers
// are left to each test, since several tests depend on a row being absent.
class MainMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Runs after the base set-up, so a test body starts with the data set already open.
        openCompanyDataSet();
    }

    // Rows that the commands' checks look for.
    void addMasterRows() {
        // One truck, one trailer and one driver, each with key 1. The keys are written by hand,
        // and syncKeys() follows the batch, as it does after the other hand-keyed rows in these
        // tests.
        TripDataBuilder()
            .add(tables::Truck, {{"TruckKey", 1}, {"TruckID", "T1"}})
            .add(tables::Trailer, {{"TrailerKey", 1}, {"TrailerId", "L1"}})
            .add(tables::Driver, {{"DriverKey", 1}, {"LastName", "Doe"}});
        syncKeys();
    }
    void addTrip() {
        // TruckNo 1 matches the TruckKey that addMasterRows() writes, but no truck is added here;
        // a test that needs both calls both helpers.
        TripDataBuilder().add(tables::Trip, {{"TripKey", 1}, {"TruckNo", 1}});
        syncKeys();
    }

    ui::StatusTarget* mainHint() { return mainWindow().mainHintTarget(); }

    // The name of the status bar the hint target is now ("" for the main window's).
    QString hintBarName() {
        // Compares the target itself with the main window's before looking at its type, so the
        // main window's hint reads as "" whatever kind of target it is.
        ui::StatusTarget* target = shell::hintTarget();
        if (target == mainHint())
            return QString();
        auto* bar = dynamic_cast<ui::StatusBarTarget*>(target);
        // A target of another type, a null target or one without a bar gives "<other>", which
        // matches no expected name. A bar with an empty object name would read like the main
        // window's, so a dialog's bar must be named for these checks to tell them apart.
        return bar && bar->bar() ? bar->bar()->objectName() : QStringLiteral("<other>");
    }
};

// Runs the whole table on one data set and one main window, so what a command leaves behind is
// there for the next. The rows added first keep the commands from stopping at a "must be entered"
// box instead of their dialog.
TEST_F(MainMenuTest, StandardCommandsOpenShowAndClose) {
    addMasterRows();
    addTrip();
    // The StateTaxReports1Click case opens these two tables, and that command shows an error box
    // instead of its dialog when StateCalcIdTable does not exist. They are made only if absent,
    // and a failure ends the test before any command runs.
    if (!dm().StateCalcIdTable.exists()) {
        ASSERT_TRUE(tools().MakeStateCalcIdTable(dataDir() + QStringLiteral("/")));
    }
    if (!dm().StateCalculationTable.exists()) {
        ASSERT_TRUE(tools().MakeStateCalculationTable(dataDir() + QStringLiteral("/")));
    }
    // Gives the first command a known starting point. Cases with an empty hintBar depend on it
    // too: their dialogs leave the hint alone, so the main window's target must still be in place
    // while they show.
    shell::setHintTarget(mainHint());

    for (const CommandCase& c : standardCommands()) {
        SCOPED_TRACE(c.handler);
        // The recorder gathers names across commands; without clearing both lists a case would
        // also see the tables of the cases before it.
        m_recorder.opened.clear();
        m_recorder.closed.clear();
        const QStringList opened = split(c.opened);
        // Starts at a value no case expects. If a command never shows its dialog, the comparison
        // fails even for a case whose hintBar is "".
        QString barDuringShow = QStringLiteral("<not shown>");
        bool referenceSet = false;
        QStringList inactiveDuringShow;
        // The handler captures this iteration's locals by reference. That holds because it runs
        // during the runCommand() call below, before they go out of scope.
        script().expectModal(QString::fromLatin1(c.dialogClass), [&](QObject& dialog) {
            barDuringShow = hintBarName();
            // Has to be compared here, during the show, since the command sets the global back to
            // null before it returns.
            referenceSet = c.reference() == &dialog;
            // Gathers the names instead of stopping at the first, so a failure lists each table
            // that was not open when the dialog appeared. A name missing from the data module
            // would be dereferenced here, so the case's spelling must be right.
            for (const QString& name : opened)
                if (!dm().tableByName(name)->active())
                    inactiveDuringShow << name;
            // 0 is the value of QDialog::Rejected, so the dialog is answered as if the user had
            // cancelled it.
            return 0;
        });
        mainWindow().runCommand(QString::fromLatin1(c.handler));

        // An empty expected name equals the null QString that hintBarName() returns for the main
        // window, because Qt compares null and empty strings as equal.
        EXPECT_EQ(QString::fromLatin1(c.hintBar), barDuringShow);
        EXPECT_TRUE(referenceSet);
        EXPECT_EQ(QStringList(), inactiveDuringShow);
        // Checks the order as well as the names, and fails on an extra table just as on a missing
        // one.
        EXPECT_EQ(opened, m_recorder.opened);
        EXPECT_EQ(split(c.closed), m_recorder.closed);
        // The recorder shows that a close was asked for; this shows that the table really ended up
        // inactive.
        for (const QString& name : split(c.closed))
            EXPECT_FALSE(dm().tableByName(name)->active()) << name.toStdString();
        // The hint must be back at the main window even though the dialog's status bar had taken
        // it.
        EXPECT_EQ(QString(), hintBarName());
        // A global left set would point at a dialog the command has finished with.
        EXPECT_EQ(nullptr, c.reference());
    }
}

// Unlike the standard dialogs, this one exists before the command. The pointer is read first, so
// the test can tell that the same object was shown and that the global still holds it afterwards.
// A null pointer at the start would fail inside the handler, since the dialog shown has an
// address.
TEST_F(MainMenuTest, ReminderEditorIsShownButKept) {
    shell::TTicklerForm* editor = shell::TicklerForm;
    script().expectModal(QStringLiteral("ledgrix::shell::TTicklerForm"), [&](QObject& dialog) {
        EXPECT_EQ(editor, &dialog);
        EXPECT_EQ(QStringLiteral("TicklerEditStatusBar"), hintBarName());
        return 0;
    });
    mainWindow().runCommand(QStringLiteral("EditTicklerOptionClick"));
    EXPECT_EQ(editor, shell::TicklerForm);
    EXPECT_EQ(QString(), hintBarName());
}

// The truck and the trailer are there and the driver is left out, so one missing kind of record is
// enough to refuse the command.
TEST_F(MainMenuTest, EnterTripsWithoutDriversShowsTheBoxAndClosesAll) {
    TripDataBuilder()
        .add(tables::Truck, {{"TruckKey", 1}, {"TruckID", "T1"}})
        .add(tables::Trailer, {{"TrailerKey", 1}, {"TrailerId", "L1"}});
    syncKeys();
    script().expect(MessageKind::Information,
                    QStringLiteral("Driver, tractor, trailer and item code information must be entered before entering "
                                   "trip information.\r\nFrom the Utility menu select the options to edit (add) these "
                                   "items.  Once that information has been\r\nentered then trips may be recorded."));
    mainWindow().runCommand(QStringLiteral("EditLogsOptionClick"));
    // The refused command must still close the full list, including the repeated TripRevenueTable.
    // The recorder is not cleared in this test, so it must hold nothing from the set-up.
    EXPECT_EQ(split(tripTables14), m_recorder.closed);
    for (const QString& name : split(tripTables14))
        EXPECT_FALSE(dm().tableByName(name)->active()) << name.toStdString();
    EXPECT_EQ(nullptr, entry::EditTrip);
}

// No trip is added, and the box takes the place of the dialog. The closing list is the one used
// after a normal run, so the refusal may not skip any of the eight tables.
TEST_F(MainMenuTest, IftaWithoutTripsShowsTheBoxAndClosesTheEightTables) {
    script().expect(MessageKind::Information,
                    QStringLiteral("No trips have been entered. Go to Actions->Enter Trips to enter trip information. "
                                   "\r\nDriver, tractor and trailer information must be entered before entering trip "
                                   "information."));
    mainWindow().runCommand(QStringLiteral("IFTA1Click"));
    EXPECT_EQ(split(iftaTables), m_recorder.closed);
}

TEST_F(MainMenuTest, FailedOpeningEndsTheCommandAndClosesTheTables) {
    // With a trip present, the missing dialog can only be put down to the failed opening and not
    // to the "No trips have been entered" box.
    addTrip();
    m_recorder.failOn = QStringLiteral("TripFuelTable");
    mainWindow().runCommand(QStringLiteral("IFTA1Click"));  // no dialog: the script expects none
    // The failing table is itself recorded as opened, being the fifth of eight; the command stops
    // there and does not try the remaining three.
    EXPECT_EQ(split("TripTable TripDriverTable TripTrailerTable tripMileageTable TripFuelTable"), m_recorder.opened);
    // Closing covers the eight names, including the three that were never opened, so closing an
    // inactive table has to be harmless.
    EXPECT_EQ(split(iftaTables), m_recorder.closed);
    EXPECT_FALSE(dm().TripTable.active());
    EXPECT_EQ(QString(), hintBarName());
}

// TaxIdTable is the third table this command opens, after TruckTable and DriverTable. No modal is
// registered, so the dialog must not be shown, and its global must be null at the end.
TEST_F(MainMenuTest, FailedOpeningAfterTheDialogReleasesIt) {
    m_recorder.failOn = QStringLiteral("TaxIdTable");
    mainWindow().runCommand(QStringLiteral("AllTaxReport1Click"));
    EXPECT_EQ(nullptr, tax::setupAllTaxReportForm);
    EXPECT_EQ(QString(), hintBarName());
    // Six is the length of the command's full closing list, though the opening stopped at the
    // third table.
    EXPECT_EQ(6, m_recorder.closed.size());
}

TEST_F(MainMenuTest, ReplicateWithPendingSetIsRefused) {
    // One row in EditTaxRate is enough to count as a pending set.
    sql(QStringLiteral("INSERT INTO EditTaxRate (StateId) VALUES ('OR')"));
    script().expect(MessageKind::Error,
                    QStringLiteral("There is a pending tax rate set.  You must either Update or Clear that set before you "
                                   "can replicate a new set. \r\nGo to Utility->Edit State Tax Options->Edit Tax Rates "
                                   "to Update or Clear the pending set."));
    mainWindow().runCommand(QStringLiteral("CreateTaxFileforQuarter1Click"));
    EXPECT_EQ(nullptr, entry::ReplicateTaxForm);
    // Both tables the command works on must be closed after the refusal, as they are after a
    // normal run.
    EXPECT_FALSE(dm().EditTaxRateTable.active());
    EXPECT_FALSE(dm().StateTaxRateTable.active());
}

TEST_F(MainMenuTest, StateTaxReportsWithoutCalculationShowsTheBoxOnly) {
    // Puts the data set in the state before any calculation. The drop is made only if the table
    // exists, so the test works with either starting state.
    if (dm().StateCalcIdTable.exists())
        database().dropTable(QStringLiteral("StateCalcID.db"));
    script().expect(MessageKind::Error,
                    QStringLiteral("You must calculate state taxes before you can print a state tax report. \r\nSelect "
                                   "the menu option: Actions->Calculate Taxes->State Mileage Taxes to calculate state "
                                   "taxes."));
    mainWindow().runCommand(QStringLiteral("StateTaxReports1Click"));
    // The check comes before any table is touched: nothing is opened, so nothing is closed either.
    // This differs from the IFTA refusal, which closes its eight tables.
    EXPECT_EQ(QStringList(), m_recorder.opened);
    EXPECT_EQ(QStringList(), m_recorder.closed);
}

// This command leaves StateTable open, in contrast to the standard commands, both when it stops at
// the box and after the preview in the next test.
TEST_F(MainMenuTest, TaxAgenciesWithEmptyStateTableKeepsItOpen) {
    sql(QStringLiteral("DELETE FROM zynState"));
    script().expect(MessageKind::Error,
                    "There is no state tax agency information.  Go to Utility->Edit State Tax Options->Edit State Tax "
                    "Table \r\nto enter state tax agency information.");
    mainWindow().runCommand(QStringLiteral("ListTaxAgenciesOptionClick"));
    EXPECT_TRUE(dm().StateTable.active());
}

TEST_F(MainMenuTest, TaxAgenciesWithRowsShowsThePreview) {
    // A single agency row is enough to get past the empty-table box and reach the preview.
    TripDataBuilder().add(tables::StateTax, {{"StateId", "OR"}, {"TaxAgency", "Oregon"}});
    // The report shows in the report preview.
    script().expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [](QObject&) { return 0; });
    mainWindow().runCommand(QStringLiteral("ListTaxAgenciesOptionClick"));
    EXPECT_EQ(QStringList{QStringLiteral("StateTable")}, m_recorder.opened);
    // Still active after the preview has been answered, so the command does not close the table it
    // opened.
    EXPECT_TRUE(dm().StateTable.active());
}

// ReportName and ReportForDrivers are fields of the main window, set by one command and read by
// another. The test reads them while each dialog is up, then checks that IntervalUtilization1Click
// leaves the flag as it finds it.
TEST_F(MainMenuTest, StatisticsSetTheReportFieldsThatPerformanceTrendsReads) {
    // A trip, so that no dialog stops at the "No trips have been entered" box.
    TripDataBuilder().add(tables::Trip, {{"TripKey", 1}, {"TripID", "1"}, {"StartDate", Date::fromYmd(2026, 3, 2)},
                                         {"EndDate", Date::fromYmd(2026, 3, 4)}});
    syncKeys();
    const char* const statistics = "ledgrix::reports::trips::TReportSetupForm";
    const char* const lists = "ledgrix::reports::trips::TListReportOption";
    // The three list commands expect true, the truck and trailer lists included, so the flag does
    // not tell what the list is about. The cases share one window: the first expects false and the
    // second must turn it to true.
    const struct {
        const char* handler;
        const char* dialogClass;
        const char* reportName;
        bool forDrivers;
    } cases[] = {
        {"TruckStatistics1Click", statistics, "Tractor Statistics Report", false},
        {"DriverStatistics1Click", statistics, "Driver Statistics Report", true},
        {"Drivers1Click", lists, "driverlist", true},
        {"Trucks1Click", lists, "trucklist", true},
        {"Trailers1Click", lists, "trailerlist", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        QString nameAtShow;
        // Starts at the opposite of the expected value, so a dialog that never shows cannot pass
        // by chance.
        bool driversAtShow = !c.forDrivers;
        script().expectModal(QString::fromLatin1(c.dialogClass), [&](QObject&) {
            nameAtShow = mainWindow().ReportName;
            driversAtShow = mainWindow().ReportForDrivers;
            return 0;
        });
        mainWindow().runCommand(QString::fromLatin1(c.handler));
        EXPECT_EQ(QString::fromLatin1(c.reportName), nameAtShow);
        EXPECT_EQ(c.forDrivers, driversAtShow);
    }
    // Performance trends does not set the field: the last statistics command's value stands.
    mainWindow().ReportForDrivers = true;
    // The flag was set by hand just above and is read during the show, so a command that reset it
    // before opening its dialog would fail here.
    script().expectModal(QStringLiteral("ledgrix::reports::management::TiurForm"), [&](QObject&) {
        EXPECT_TRUE(mainWindow().ReportForDrivers);
        return 0;
    });
    mainWindow().runCommand(QStringLiteral("IntervalUtilization1Click"));
}

TEST_F(MainMenuTest, ViewDataTablesShowsFourDigitYearsWhileOpen) {
    // A two-digit year is set first so that both the change and the return to it can be seen;
    // starting from mm/dd/yyyy would prove neither.
    ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yy"));
    QString during;
    script().expectModal(QStringLiteral("ledgrix::shell::TViewDataTables"), [&](QObject&) {
        // Read inside the handler, because the longer format holds only while the dialog is up. If
        // the dialog never showed, this string would stay empty and the comparison would fail.
        during = ui::dateFormat().shortDateFormat();
        return 0;
    });
    mainWindow().runCommand(QStringLiteral("ViewDataTables1Click"));
    EXPECT_EQ(QStringLiteral("mm/dd/yyyy"), during);
    EXPECT_EQ(QStringLiteral("mm/dd/yy"), ui::dateFormat().shortDateFormat());
}

TEST_F(MainMenuTest, RestoreShowsItsDialogWithTheDatabaseClosed) {
    // Starts at true, the failing value, so the handler has to run and find the table closed.
    // KeyTable serves here as the sign of whether the database is open.
    bool keyTableOpenDuringShow = true;
    script().expectModal(QStringLiteral("ledgrix::shell::TRestoreForm"), [&](QObject& dialog) {
        keyTableOpenDuringShow = dm().KeyTable.active();
        EXPECT_EQ(shell::RestoreForm, &dialog);
        // The timer must be stopped for as long as the database is closed, and running again once
        // the command returns.
        EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
        return 0;
    });
    mainWindow().runCommand(QStringLiteral("Restore1Click"));
    EXPECT_FALSE(keyTableOpenDuringShow);
    // The dialog was answered with 0, so the database has to be reopened after a cancelled restore
    // too.
    EXPECT_TRUE(dm().KeyTable.active());
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
    EXPECT_EQ(nullptr, shell::RestoreForm);
}

// Holds backup to the same order as restore: stop the timer, close the database, show the dialog,
// then reopen, restart the timer and clear the global. The two tests should stay alike if that
// sequence changes.
TEST_F(MainMenuTest, BackupClosesAndReopensTheDatabase) {
    bool keyTableOpenDuringShow = true;
    script().expectModal(QStringLiteral("ledgrix::shell::TBackupForm"), [&](QObject& dialog) {
        keyTableOpenDuringShow = dm().KeyTable.active();
        EXPECT_EQ(shell::BackupForm, &dialog);
        EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
        return 0;
    });
    mainWindow().runCommand(QStringLiteral("BackupOptionClick"));
    EXPECT_FALSE(keyTableOpenDuringShow);
    EXPECT_TRUE(dm().KeyTable.active());
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
    EXPECT_EQ(nullptr, shell::BackupForm);
}

TEST_F(MainMenuTest, ChangeAliasWithMissingDefaultDirectoryShowsTheBoxOnly) {
    // The path must not exist on the machine running the test, since the box depends on the
    // directory being missing.
    sql(QStringLiteral("UPDATE zynCompany SET DefaultDataPath = '/no/such/ledgrix/dir'"));
    script().expect(MessageKind::Error,
                    QStringLiteral("The default data directory specified in the \"Utility->Edit Company / Preferences\" "
                                   "option does not appear to exist.\n\rMake sure the default data directory is correct "
                                   "and then try changing aliases."));
    mainWindow().runCommand(QStringLiteral("ChangeAliasOptionClick"));
    // The command gives up with the data set still open, so the user can go on working after the
    // box.
    EXPECT_TRUE(dm().KeyTable.active());
}

// Needs no fixture, as mainMenu() is read as plain data. The order is part of the check, and the
// next test finds its menu by position.
TEST(MainMenu, TopLevelMenusInOrder) {
    QStringList captions;
    QStringList hints;
    for (const shell::MenuItem& top : shell::mainMenu()) {
        captions << top.caption;
        hints << top.hint;
    }
    EXPECT_EQ((QStringList{"&File", "&Actions", "&Utility", "&Report", "&Help"}), captions);
    EXPECT_EQ((QStringList{"File options", "Edit trip log and tax entry options",
                           "Options for maintaining various utility tables", "Report options", "Help options"}),
              hints);
}

TEST(MainMenu, PrintTaxRatesIsTheTaxRateReportCommand) {
    // Positions count from zero: 2 is &Utility, the third top-level menu, then 3 is its fourth
    // entry and 4 the fifth entry below that. An item inserted before any of these shifts the
    // numbers.
    const auto& utility = shell::mainMenu()[2].children;
    const auto& stateTax = utility[3];
    // An assertion and not an expectation, so the test ends before it indexes the children of the
    // wrong submenu.
    ASSERT_EQ(QStringLiteral("Edit State Ta&x Options"), stateTax.caption);
    const shell::MenuItem& print = stateTax.children[4];
    EXPECT_EQ(QStringLiteral("&Print Tax Rates"), print.caption);
    // The caption speaks of printing, but the item shares the handler of the tax rate report,
    // whose tables and dialog are checked in the table of standard commands.
    EXPECT_EQ(QStringLiteral("TaxRateReport1Click"), print.command->handler);
    EXPECT_TRUE(print.command->direct);
}

TEST(MainMenu, OpenDatabaseErrorCarriesTheReason) {
    // The reason is appended after one blank line, with \r\n line ends. The text is compared in
    // full, so any change of wording has to be made here as well.
    EXPECT_EQ(QStringLiteral("There was an error opening the QuorvaLX Database. Please contact your QuorvaLX Vendor with "
                             "any error messages that preceeded this message. QuorvaLX will now close.\r\n\r\ndisk full"),
              shell::openDatabaseErrorText(QStringLiteral("disk full")));
}

}  // namespace
}  // namespace ledgrix::test
