/*
 * Holds the main menu as one table of data: captions, hints and, for an entry that does something,
 * a MenuCommand with its dialog, its tables and the checks and hooks that go with it. Small
 * builder functions make the entries, buildMenu() nests them, and mainMenu() builds the table once
 * and keeps it. The main window turns it into Qt menus and the command runner carries out the
 * commands, so the checks and hooks stored here run later and reach the tables through dm().
 * allCommands() and findCommand() hand out pointers into that same table.
 */
#include "shell/menu_commands.h"

#include "data/data_module.h"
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
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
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
#include "shell/command_runner.h"
#include "shell/data_summary_form.h"
#include "shell/repair_db_form.h"
#include "shell/tickler_form.h"
#include "shell/view_data_tables.h"
#include "tax/calculate_state_taxes_form.h"
#include "tax/ck_exception_form.h"
#include "tax/ifta_report_setup_form.h"
#include "tax/post_tax_form.h"
#include "tax/prorate_form.h"
#include "tax/select_state_tax_report.h"
#include "tax/setup_all_tax_report_form.h"
#include "tax/setup_mileage_report.h"
#include "tax/setup_tax_calc_report.h"
#include "tax/tax_calc_form.h"
#include "tax/tax_rate_report_setup.h"

#include <QStatusBar>

namespace ledgrix::shell {

const QString noStateAgencyText = QStringLiteral(
    "There is no state tax agency information.  Go to Utility->Edit State Tax Options->Edit State Tax Table "
    "\r\nto enter state tax agency information.");

// The reason is set apart by a blank line. An empty reason adds nothing, so the box then ends with
// the fixed text.
QString openDatabaseErrorText(const QString& reason) {
    QString text = QStringLiteral(
        "There was an error opening the QuorvaLX Database. Please contact your QuorvaLX Vendor with any "
        "error messages that preceeded this message. QuorvaLX will now close.");
    // The reason OpenDB met goes with the box, so that the user can report it.
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n\r\n") + reason;
    return text;
}

namespace {

using namespace ledgrix::entry;
using namespace ledgrix::reports::management;
using namespace ledgrix::reports::trips;
using namespace ledgrix::tax;

// Asks for the data module at each call, so a check or hook stored in the table below works on the
// tables as they are when the command runs, not when the menu was built.
data::TzynDataModule& dm() { return data::zynDataModule(); }

// Shown by the IFTA command when TripTable has no rows.
const QString noTripsText = QStringLiteral(
    "No trips have been entered. Go to Actions->Enter Trips to enter trip information. \r\nDriver, tractor "
    "and trailer information must be entered before entering trip information.");
// Shown by Enter Trips when there are no trucks, no trailers or no drivers.
const QString noMasterDataText = QStringLiteral(
    "Driver, tractor, trailer and item code information must be entered before entering trip "
    "information.\r\nFrom the Utility menu select the options to edit (add) these items.  Once that "
    "information has been\r\nentered then trips may be recorded.");
// Shown by Replicate Tax Records while EditTaxRateTable still holds rows.
const QString pendingRateSetText = QStringLiteral(
    "There is a pending tax rate set.  You must either Update or Clear that set before you can replicate a "
    "new set. \r\nGo to Utility->Edit State Tax Options->Edit Tax Rates to Update or Clear the pending set.");
// Shown by State Tax Reports when StateCalcIdTable does not exist.
const QString noStateCalculationText = QStringLiteral(
    "You must calculate state taxes before you can print a state tax report. \r\nSelect the menu option: "
    "Actions->Calculate Taxes->State Mileage Taxes to calculate state taxes.");

// ---- builders that keep the table below readable

MenuItem item(const QString& caption, const QString& hint, MenuCommand command) {
    // An entry that does something has a command and no children. The window takes an entry with
    // children for a submenu and would not connect a command set beside them.
    MenuItem result;
    result.caption = caption;
    result.hint = hint;
    result.command = std::move(command);
    return result;
}

// The list of children must not be empty. The window knows a submenu by its children, so an empty
// list would give a plain entry that does nothing when chosen.
MenuItem submenu(const QString& caption, const QString& hint, std::vector<MenuItem> children) {
    MenuItem result;
    result.caption = caption;
    result.hint = hint;
    result.children = std::move(children);
    return result;
}

// Caption and hint can stay empty, because the window tests this flag before anything else and
// adds just a line.
MenuItem separator() {
    MenuItem result;
    result.separator = true;
    return result;
}

// The common case, a command that shows a dialog; kind keeps its default. Without a table list the
// command asks for no table to be opened. Table names are plain text that the compiler does not
// check, so a misspelt one goes unnoticed at build time; note the small first letter in
// "tripMileageTable" and "tsCityTable".
MenuCommand command(const QString& handler, DialogType dialog, QStringList tables = {},
                    OpenOrder order = OpenOrder::TablesFirst) {
    MenuCommand result;
    result.handler = handler;
    result.dialog = std::move(dialog);
    result.tables = std::move(tables);
    result.order = order;
    return result;
}

// A command without a dialog type, told apart by its kind. There is no parameter for tables
// either, which is why the tax agency list adds its StateTable through with().
MenuCommand special(const QString& handler, CommandKind kind) {
    MenuCommand result;
    result.handler = handler;
    result.kind = kind;
    return result;
}

// Two moments meet in the calls of this helper. The function passed as change runs at once, while
// the table is being built, and fills in fields of a copy of the command. The functions it stores
// in those fields run only when the command is used. Table lookups and message boxes therefore
// belong in the stored functions, not directly in the body of change.
template <class F>
MenuCommand with(MenuCommand command, F&& change) {
    change(command);
    return command;
}

// Drivers, tractors and trailers share one dialog class, and the report name left in the host
// tells which list was chosen. It goes into beforeCreate so that it is in place before the dialog
// is made. The name is captured by value in both lambdas: the parameter refers to a temporary that
// is gone long before anyone opens the menu.
MenuCommand listReport(const QString& handler, const QString& table, const QString& reportName) {
    return with(command(handler, dialogType(ListReportOption), {table}), [reportName](MenuCommand& c) {
        c.beforeCreate = [reportName](CommandHost& host) { host.setReportName(reportName); };
    });
}

// Both statistics reports use the same dialog and differ in the name and the driver flag left in
// the host. Each command sets the two together, so nothing carries over from the other report:
// after the driver report has left true, the tractor command puts the flag back to false.
MenuCommand statistics(const QString& handler, QStringList tables, const QString& reportName, bool forDrivers) {
    return with(command(handler, dialogType(ReportSetupForm, &TReportSetupForm::ReportSetupStatusBar),
                        std::move(tables)),
                [reportName, forDrivers](MenuCommand& c) {
                    c.beforeCreate = [reportName, forDrivers](CommandHost& host) {
                        host.setReportName(reportName);
                        host.setReportForDrivers(forDrivers);
                    };
                });
}

// A function of its own because the same command stands in two places, as Print Tax Rates under
// Utility and as Tax Rate Report under Report. Both carry the handler name TaxRateReport1Click, so
// a search by name finds the Utility one, which comes first. As the two are built alike, it makes
// no difference which one runs.
MenuCommand taxRateReport() {
    return with(command(QStringLiteral("TaxRateReport1Click"),
                        dialogType(taxRateReportSetup, &TtaxRateReportSetup::taxratereportStatusbar),
                        {QStringLiteral("StateTaxRateTable")}),
                [](MenuCommand& c) { c.direct = true; });
}

// The order of the entries is the order on the screen and also the order in which findCommand()
// searches. An "&" marks the key letter of a caption. The handler strings are what findCommand()
// compares and what the window gives its actions as object names, so changing one breaks callers
// that use the old name; captions play no part in that search.
std::vector<MenuItem> buildMenu() {
    // Entries that pass D ask for OpenOrder::DialogFirst; dialog commands without it keep the
    // TablesFirst default of command().
    const auto D = OpenOrder::DialogFirst;
    std::vector<MenuItem> menu;

    // New dataset, Change Alias Location and Exit have no dialog type and are told apart by their
    // kind. Repair Data Files does show a dialog, but lists no tables to open for it.
    menu.push_back(submenu(QStringLiteral("&File"), QStringLiteral("File options"), {
        item(QStringLiteral("&New dataset"), QStringLiteral("Create a new set of files"),
             special(QStringLiteral("FileNewOptionClick"), CommandKind::NewDataSet)),
        item(QStringLiteral("Change &Alias Location"),
             QStringLiteral("Change the location where the program looks for data files."),
             special(QStringLiteral("ChangeAliasOptionClick"), CommandKind::ChangeAlias)),
        item(QStringLiteral("Repair &Data Files"), QStringLiteral("Run a repair utility to fix any file (not data) errors"),
             command(QStringLiteral("CheckRebuildDatafiles1Click"), dialogType(RepairDbForm))),
        separator(),
        item(QStringLiteral("E&xit"), QStringLiteral("Exit program"),
             special(QStringLiteral("FileExitOptionClick"), CommandKind::Exit)),
    }));

    // The entries differ in how much they state here. Enter Trips and IFTA list their tables and
    // add a check, while State Mileage Taxes and Post to History name neither. Check Data for
    // Errors opens TripTable and then ExceptionTable, and closes them in the reverse order.
    menu.push_back(submenu(QStringLiteral("&Actions"), QStringLiteral("Edit trip log and tax entry options"), {
        item(QStringLiteral("Enter &Trips"), QStringLiteral("Enter trips Sheet / Envelopes"),
             with(command(QStringLiteral("EditLogsOptionClick"), dialogType(EditTrip, &TEditTrip::TripStatusBar),
                          {QStringLiteral("TruckTable"), QStringLiteral("TrailerTable"), QStringLiteral("DriverTable"),
                           QStringLiteral("TripTable"), QStringLiteral("TripDriverTable"),
                           QStringLiteral("TripTrailerTable"), QStringLiteral("tripMileageTable"),
                           QStringLiteral("TripFuelTable"), QStringLiteral("TripExpenseTable"),
                           QStringLiteral("TripRevenueTable"), QStringLiteral("RouteTable"),
                           QStringLiteral("RouteSegmentTable"), QStringLiteral("ItemCodeTable"),
                           QStringLiteral("TripRevenueTable")}),
                  [](MenuCommand& c) {
                      // This is the only command in the menu that sets the flag.
                      c.busyWhileCreating = true;
                      // Trip codes are not tested, although the box names them.
                      c.precondition = [] {
                          // One empty table of the three is enough to stop: a data set with trucks
                          // and drivers but no trailer still gets the box. All three are in the
                          // command's own table list. The box is shown before false is returned,
                          // so the clerk learns why no dialog appears.
                          if (dm().TruckTable.isEmpty() || dm().TrailerTable.isEmpty() || dm().DriverTable.isEmpty()) {
                              ui::showInformation(noMasterDataText);
                              return false;
                          }
                          return true;
                      };
                  })),
        submenu(QStringLiteral("&Calculate Taxes"), QStringLiteral("Calculate fuel taxes"), {
            item(QStringLiteral("&IFTA"), QStringLiteral("Calculate IFTA taxes"),
                 with(command(QStringLiteral("IFTA1Click"), dialogType(TaxCalcForm, &TTaxCalcForm::TaxCalcStatusBar),
                              {QStringLiteral("TripTable"), QStringLiteral("TripDriverTable"),
                               QStringLiteral("TripTrailerTable"), QStringLiteral("tripMileageTable"),
                               QStringLiteral("TripFuelTable"), QStringLiteral("TripExpenseTable"),
                               QStringLiteral("TaxidTaxRateSetTable"), QStringLiteral("ItemCodeTable")}),
                      [](MenuCommand& c) {
                          c.precondition = [] {
                              // Only trips are tested. Other tables in the list, such as
                              // TripFuelTable or TripExpenseTable, may be empty without stopping
                              // the command here.
                              if (dm().TripTable.isEmpty()) {
                                  ui::showInformation(noTripsText);
                                  return false;
                              }
                              return true;
                          };
                      })),
            item(QStringLiteral("&State Mileage Taxes"), QStringLiteral("Calculate state mileage taxes"),
                 command(QStringLiteral("CalculateStateTaxOptionClick"),
                         dialogType(CalculateStateTaxesForm, &TCalculateStateTaxesForm::calcstatetaxStatusBar))),
        }),
        item(QStringLiteral("&Post to History"),
             QStringLiteral("Post calculations to history and remove from current data files"),
             command(QStringLiteral("PostTaxtoHistory1Click"), dialogType(PostTaxForm, &TPostTaxForm::postingStatusBar))),
        item(QStringLiteral("C&heck Data for Errors"), QStringLiteral("Check data for errors before calculating taxes"),
             with(command(QStringLiteral("CheckDataforErrors1Click"), dialogType(ckExceptionForm),
                          {QStringLiteral("TripTable"), QStringLiteral("ExceptionTable")}, D),
                  [](MenuCommand& c) { c.closeOrder = {QStringLiteral("ExceptionTable"), QStringLiteral("TripTable")}; })),
        separator(),
        item(QStringLiteral("Ch&eck Pending Events"), QStringLiteral("Check for any overdue events"),
             special(QStringLiteral("Checkfor1Click"), CommandKind::CheckPendingEvents)),
    }));

    // Most editors with a table list pass D. Edit Truck Stops has a list but keeps the default
    // order, and Print Tax Rates takes its settings from taxRateReport(). Backup and Restore are
    // special commands without a dialog type.
    menu.push_back(submenu(QStringLiteral("&Utility"), QStringLiteral("Options for maintaining various utility tables"), {
        item(QStringLiteral("Edit &Drivers"), QStringLiteral("Edit driver information"),
             with(command(QStringLiteral("EditDriversOptionClick"), dialogType(EditDriver, &TEditDriver::DriverStatusBar),
                          {QStringLiteral("DriverTable"), QStringLiteral("TripDriverTable"), QStringLiteral("TripTable")}, D),
                  [](MenuCommand& c) {
                      // The same tables as in the opening list, in another order: opened as
                      // DriverTable, TripDriverTable, TripTable, they are closed with
                      // TripDriverTable last. Each closeOrder in this menu names exactly the
                      // tables its command opens, so a table added to such a command belongs in
                      // both lists.
                      c.closeOrder = {QStringLiteral("DriverTable"), QStringLiteral("TripTable"),
                                      QStringLiteral("TripDriverTable")};
                      // The index is set on the data module's table, which the commands share, and
                      // not on the dialog, whose argument is unused. Setting it here gives the
                      // dialog this index whatever an earlier command had selected.
                      c.beforeShow = [](QDialog&) { dm().TripDriverTable.setIndexName(QStringLiteral("DriverKeyIdx")); };
                  })),
        item(QStringLiteral("Edit Tractor&s"), QStringLiteral("Edit information about trucks"),
             with(command(QStringLiteral("EditTrucksOptionClick"), dialogType(EditTruck, &TEditTruck::TruckEditStatusBar),
                          {QStringLiteral("TruckTable"), QStringLiteral("TripTable")}, D),
                  [](MenuCommand& c) {
                      // Edit Trailers sets the index of this same TripTable differently, so this
                      // command names TruckNoIdx itself and does not rely on what it finds.
                      c.beforeShow = [](QDialog&) { dm().TripTable.setIndexName(QStringLiteral("TruckNoIdx")); };
                  })),
        item(QStringLiteral("Edit Trai&lers"), QStringLiteral("Edit information about trailers"),
             with(command(QStringLiteral("EditTrailersOptionClick"),
                          dialogType(EditTrailer, &TEditTrailer::TrailerEditStatusBar),
                          {QStringLiteral("TrailerTable"), QStringLiteral("TripTrailerTable"), QStringLiteral("TripTable")}, D),
                  [](MenuCommand& c) {
                      // TripTable, opened last, is closed first, and TripTrailerTable is closed
                      // last.
                      c.closeOrder = {QStringLiteral("TripTable"), QStringLiteral("TrailerTable"),
                                      QStringLiteral("TripTrailerTable")};
                      // Both indexes are set because either table may have been given another one
                      // by a different command; Edit Tractors, for one, switches TripTable to
                      // TruckNoIdx.
                      c.beforeShow = [](QDialog&) {
                          dm().TripTable.setIndexName(QString());
                          dm().TripTrailerTable.setIndexName(QStringLiteral("TrailerKeyIdx"));
                      };
                  })),
        submenu(QStringLiteral("Edit State Ta&x Options"), QStringLiteral("Edit state tax agency and fuel tax rates"), {
            // StateTable is a core table and already open.
            item(QStringLiteral("Edit &State Codes"), QStringLiteral("Edit the state / province tax agency data"),
                 command(QStringLiteral("EditStateTaxTableOptionClick"),
                         dialogType(EditState, &TEditState::StateAgencyStatusBar),
                         {QStringLiteral("StateTaxRateTable")}, D)),
            item(QStringLiteral("Replicate Tax &Records"), QStringLiteral("Create a new set of tax rate records"),
                 with(command(QStringLiteral("CreateTaxFileforQuarter1Click"),
                              dialogType(ReplicateTaxForm, &TReplicateTaxForm::ReplicateRatesStatusBar),
                              {QStringLiteral("StateTaxRateTable"), QStringLiteral("EditTaxRateTable")}, D),
                      [](MenuCommand& c) {
                          // The test runs the other way round from those in the Actions menu: here
                          // it is rows that stop the command, not their absence. EditTaxRateTable
                          // holds the pending rate set, and a new one may be made only after that
                          // set has been updated or cleared. The box is an error, where the
                          // Actions checks show information.
                          c.precondition = [] {
                              if (!dm().EditTaxRateTable.isEmpty()) {
                                  ui::showError(pendingRateSetText);
                                  return false;
                              }
                              return true;
                          };
                      })),
            item(QStringLiteral("E&dit Tax Rates"), QStringLiteral("Edit a replicated set of tax records"),
                 command(QStringLiteral("EditTaxRates1Click"), dialogType(EditRates, &TEditRates::EditRatesStatusBar),
                         {QStringLiteral("EditTaxRateTable"), QStringLiteral("StateTaxRateTable")}, D)),
            item(QStringLiteral("&View Tax Rates"), QStringLiteral("View the current tax rates"),
                 command(QStringLiteral("ViewTaxRates1Click"),
                         dialogType(ViewTaxRateForm, &TViewTaxRateForm::ViewTaxRatesStatusBar),
                         {QStringLiteral("StateTaxRateTable"), QStringLiteral("EditTaxRateTable")}, D)),
            item(QStringLiteral("&Print Tax Rates"), QStringLiteral("Print the current tax rates"), taxRateReport()),
            item(QStringLiteral("Edit Truck Rates / &Weights"), QStringLiteral("Edit truck weights and rates"),
                 command(QStringLiteral("EditTruckRatesWeights1Click"),
                         dialogType(EditTruckRates, &TEditTruckRates::EditTruckRatesStatusBar),
                         {QStringLiteral("TruckRateTable"), QStringLiteral("TruckTable")}, D)),
            // A new dialog each time: while it is shown the reference names it
            // instead of the instance made at start-up, and afterwards none.
            item(QStringLiteral("Edit Updated Tax Rates"), QString(),
                 command(QStringLiteral("EditUpdatedTaxRates1Click"),
                         dialogType(editUpdateRates, &TeditUpdateRates::EditUpdateRatesStatusBar),
                         {QStringLiteral("EditTaxRateTable"), QStringLiteral("StateTaxRateTable")}, D)),
        }),
        item(QStringLiteral("Edit Tri&p Codes"), QStringLiteral("Edit trip codes"),
             command(QStringLiteral("EditTripCodesOptionClick"),
                     dialogType(EditItemCodes, &TEditItemCodes::ItemCodeStatusBar), {QStringLiteral("ItemCodeTable")}, D)),
        // CompanyTable is a core table and already open.
        item(QStringLiteral("Edit Company  / Pre&ferences"), QStringLiteral("Edit information about company / set preferences"),
             command(QStringLiteral("EditCompanyInformationOptionClick"),
                     dialogType(EditCompany, &TEditCompany::EditCompanyStatusBar))),
        item(QStringLiteral("Edit Ro&utes"), QStringLiteral("Edit the route table"),
             command(QStringLiteral("EditRoutesOptionClick"), dialogType(EditRoute, &TEditRoute::RouteEditStatusBar),
                     {QStringLiteral("RouteTable"), QStringLiteral("RouteSegmentTable")}, D)),
        item(QStringLiteral("Edit Truc&k Stops"), QStringLiteral("Edit the Truck Stop / City data"),
             command(QStringLiteral("EditTruckStops1Click"),
                     dialogType(EditTruckStopForm, &TEditTruckStopForm::tsStatusBar),
                     {QStringLiteral("tsCityTable"), QStringLiteral("TripFuelTable"), QStringLiteral("tripMileageTable"),
                      QStringLiteral("TruckTable"), QStringLiteral("DriverTable")})),
        // The reminder editor made at start-up; TicklerTable is a core table.
        item(QStringLiteral("Edit &Tickler"), QStringLiteral("Edit tickler (reminder) entries"),
             command(QStringLiteral("EditTicklerOptionClick"),
                     longLivedDialogType(TicklerForm, &TTicklerForm::TicklerEditStatusBar))),
        separator(),
        item(QStringLiteral("&Backup"), QStringLiteral("Backup data files"),
             special(QStringLiteral("BackupOptionClick"), CommandKind::Backup)),
        item(QStringLiteral("&Restore"), QString(), special(QStringLiteral("Restore1Click"), CommandKind::Restore)),
        separator(),
        item(QStringLiteral("Data Summary"), QStringLiteral("Provides a brief analysis of current data"),
             command(QStringLiteral("DataSummary1Click"), dialogType(dataSummaryForm))),
        item(QStringLiteral("&View Data Tables"), QStringLiteral("Use a utility to view the data files"),
             with(command(QStringLiteral("ViewDataTables1Click"),
                          dialogType(ViewDataTables, &TViewDataTables::ViewTablesStatusBar)),
                  [](MenuCommand& c) {
                      // The short date format belongs to the program's shared date settings and
                      // not to this dialog. While the viewer is shown, other code that reads the
                      // short format gets the long one too.
                      c.beforeShow = [](QDialog&) { ui::dateFormat().setShortDateFormat(ui::longDateFormat()); };
                      // Sets the two-digit-year format outright; the value in force before the
                      // dialog is not saved. The command thus takes this format to be the normal
                      // one, so if the program's usual short format changes, this line has to
                      // change with it.
                      c.afterShow = [] { ui::dateFormat().setShortDateFormat(ui::twoDigitYearFormat()); };
                  })),
    }));

    // Dialog commands in this menu keep the default order, with All State Tax Report the one
    // exception that passes D. Entries such as Totals by Tractor/State and IFTA Report give no
    // table list, so they ask for no table to be opened. Tax Agencies is the only special command
    // in the whole menu that has tables.
    menu.push_back(submenu(QStringLiteral("&Report"), QStringLiteral("Report options"), {
        submenu(QStringLiteral("&List"), QStringLiteral("Reports that show simple lists of  things other than trips"), {
            item(QStringLiteral("&Drivers"), QStringLiteral("List drivers"),
                 listReport(QStringLiteral("Drivers1Click"), QStringLiteral("DriverTable"), QStringLiteral("driverlist"))),
            item(QStringLiteral("&Tractors"), QStringLiteral("List tractors"),
                 listReport(QStringLiteral("Trucks1Click"), QStringLiteral("TruckTable"), QStringLiteral("trucklist"))),
            item(QStringLiteral("Trai&lers"), QStringLiteral("List trailers"),
                 listReport(QStringLiteral("Trailers1Click"), QStringLiteral("TrailerTable"), QStringLiteral("trailerlist"))),
            item(QStringLiteral("Tax &Agencies"), QStringLiteral("List tax agencies (states / provinces)"),
                 with(special(QStringLiteral("ListTaxAgenciesOptionClick"), CommandKind::TaxAgencyList),
                      [](MenuCommand& c) { c.tables = {QStringLiteral("StateTable")}; })),
        }),
        submenu(QStringLiteral("Tri&p Reports"), QStringLiteral("Show trip related reports"), {
            item(QStringLiteral("Trip &List"), QStringLiteral("Show list of trips"),
                 with(command(QStringLiteral("ListofTrips1Click"), dialogType(tripListSetup, &TtripListSetup::tripListStatusBar),
                              {QStringLiteral("TripTable"), QStringLiteral("TruckTable"), QStringLiteral("TripTrailerTable"),
                               QStringLiteral("TripDriverTable")}),
                      [](MenuCommand& c) {
                          // The index goes on TruckTable, not on the TripTable that heads the
                          // opening list; for the trips this command selects no index.
                          c.beforeShow = [](QDialog&) { dm().TruckTable.setIndexName(QStringLiteral("idxTruckKey")); };
                      })),
            item(QStringLiteral("Trip &Summary"), QStringLiteral("Show trip summary report"),
                 with(command(QStringLiteral("FuelTaxReportSummaryOptionClick"),
                              dialogType(TripSummarySetupForm, &TTripSummarySetupForm::tripSummaryStatusBar),
                              {QStringLiteral("TruckTable"), QStringLiteral("TripTable"), QStringLiteral("TripTrailerTable"),
                               QStringLiteral("TripDriverTable")}),
                      [](MenuCommand& c) {
                          // TripTable, the second to be opened, is closed last, after
                          // TripDriverTable and TripTrailerTable.
                          c.closeOrder = {QStringLiteral("TruckTable"), QStringLiteral("TripDriverTable"),
                                          QStringLiteral("TripTrailerTable"), QStringLiteral("TripTable")};
                      })),
            item(QStringLiteral("Trip She&et"), QString(),
                 command(QStringLiteral("TripSheet1Click"), dialogType(tripSheetSetup),
                         {QStringLiteral("TripTable"), QStringLiteral("TripExpenseTable"), QStringLiteral("TripFuelTable"),
                          QStringLiteral("tripMileageTable"), QStringLiteral("TripRevenueTable"),
                          QStringLiteral("TripDriverTable"), QStringLiteral("TripTrailerTable"), QStringLiteral("TruckTable"),
                          QStringLiteral("TrailerTable"), QStringLiteral("DriverTable")})),
            item(QStringLiteral("Trip &Detail"), QStringLiteral("Show trip detail report"),
                 command(QStringLiteral("FuelTaxReportDetailOptionClick"),
                         dialogType(TripDetailForm, &TTripDetailForm::tripDetailStatusBar),
                         {QStringLiteral("TripTable"), QStringLiteral("TruckTable"), QStringLiteral("TripFuelTable"),
                          QStringLiteral("tripMileageTable")})),
            item(QStringLiteral("&Totals by Tractor/State"), QStringLiteral("Show trip totals report"),
                 command(QStringLiteral("FueltaxReportAnalysisOptionClick"), dialogType(TripAnalysisForm))),
            item(QStringLiteral("Totals by T&railer/State"), QString(),
                 command(QStringLiteral("TotalsbyTrailerState1Click"), dialogType(TripTrailerAnalysisForm))),
            item(QStringLiteral("&Fuel Purchase Verification"), QStringLiteral("Show the fuel purchase verification report"),
                 command(QStringLiteral("FuelPurchaseVerification1Click"),
                         dialogType(fuelPurchVerificationForm, &TfuelPurchVerificationForm::fpvStatusBar),
                         {QStringLiteral("TripTable"), QStringLiteral("TruckTable"), QStringLiteral("TripFuelTable"),
                          QStringLiteral("tripMileageTable")})),
        }),
        submenu(QStringLiteral("Ta&x Reports"), QStringLiteral("Show tax related reports"), {
            item(QStringLiteral("Tax &Calculation"), QStringLiteral("Show tax calculation detail"),
                 command(QStringLiteral("TaxCalculation1Click"),
                         dialogType(SetupTaxCalcReport, &TSetupTaxCalcReport::TaxCalcReportStatusBar),
                         {QStringLiteral("TaxIdTable"), QStringLiteral("TaxCalculationTable"), QStringLiteral("TruckCalcIDTable"),
                          QStringLiteral("TruckCalculationTable"), QStringLiteral("StateTaxRateTable")})),
            item(QStringLiteral("Ta&x Rate Report"), QStringLiteral("Show tax rate report"), taxRateReport()),
            item(QStringLiteral("I&FTA Report"), QStringLiteral("Show IFTA report"),
                 command(QStringLiteral("IFTA2Click"),
                         dialogType(IFTAReportSetupForm, &TIFTAReportSetupForm::iftaReportStatusBar))),
            item(QStringLiteral("&All State Tax Report"), QStringLiteral("Show all state tax report"),
                 with(command(QStringLiteral("AllTaxReport1Click"),
                              dialogType(setupAllTaxReportForm, &TsetupAllTaxReportForm::setupAllStateStatusBar),
                              {QStringLiteral("TruckTable"), QStringLiteral("DriverTable"), QStringLiteral("TaxIdTable"),
                               QStringLiteral("TruckCalcIDTable"), QStringLiteral("TruckCalculationTable"),
                               QStringLiteral("TaxCalculationTable")}, D),
                      [](MenuCommand& c) {
                          // TaxCalculationTable, opened last, is closed ahead of the two truck
                          // calculation tables, and TruckCalculationTable goes last.
                          c.closeOrder = {QStringLiteral("TruckTable"), QStringLiteral("DriverTable"),
                                          QStringLiteral("TaxIdTable"), QStringLiteral("TaxCalculationTable"),
                                          QStringLiteral("TruckCalcIDTable"), QStringLiteral("TruckCalculationTable")};
                      })),
            item(QStringLiteral("&State Tax Reports"), QStringLiteral("Show various state tax reports"),
                 with(command(QStringLiteral("StateTaxReports1Click"), dialogType(selectStateTaxReport),
                              {QStringLiteral("StateCalcIdTable"), QStringLiteral("StateCalculationTable")}),
                      [](MenuCommand& c) {
                          // The tax rate report is the only other command that sets this.
                          c.direct = true;
                          // A guard and not a precondition, and it asks whether the table exists
                          // at all, not whether it has rows. StateCalcIdTable is also in this
                          // command's list of tables to open, so when it is not there the clerk is
                          // told to calculate the state taxes first. A table that exists but is
                          // empty passes this test.
                          c.guard = [] {
                              if (!dm().StateCalcIdTable.exists()) {
                                  ui::showError(noStateCalculationText);
                                  return false;
                              }
                              return true;
                          };
                      })),
            item(QStringLiteral("&Mileage Tax Report"), QStringLiteral("Show mileage tax report"),
                 command(QStringLiteral("MileageTaxReport1Click"),
                         dialogType(SetupMileageReport, &TSetupMileageReport::mileageReportStatusBar))),
        }),
        submenu(QStringLiteral("Li&censing"), QStringLiteral("Show reports for licensing"), {
            item(QStringLiteral("&Prorate Report"), QStringLiteral("Show the prorate report"),
                 command(QStringLiteral("ProrateReport2Click"), dialogType(prorateForm, &TprorateForm::prorateStatusBar),
                         {QStringLiteral("TripTable"), QStringLiteral("TruckTable"), QStringLiteral("tripMileageTable")})),
        }),
        submenu(QStringLiteral("&Management"), QStringLiteral("Show management reports"), {
            item(QStringLiteral("&Tractor Statistics"), QStringLiteral("Show statistics by truck"),
                 statistics(QStringLiteral("TruckStatistics1Click"), {QStringLiteral("TruckTable"), QStringLiteral("DriverTable")},
                            QStringLiteral("Tractor Statistics Report"), false)),
            item(QStringLiteral("&Driver Statistics"), QStringLiteral("Show statistics by driver"),
                 statistics(QStringLiteral("DriverStatistics1Click"), {QStringLiteral("DriverTable"), QStringLiteral("TruckTable")},
                            QStringLiteral("Driver Statistics Report"), true)),
            item(QStringLiteral("Resource &Combinations"), QString(),
                 with(command(QStringLiteral("ResourceCombinations1Click"),
                              dialogType(ResourceCombo, &TResourceCombo::resourceComboStatusBar),
                              {QStringLiteral("TruckTable"), QStringLiteral("TrailerTable"), QStringLiteral("tripMileageTable"),
                               QStringLiteral("TripTable"), QStringLiteral("TripDriverTable"),
                               QStringLiteral("TripTrailerTable"), QStringLiteral("DriverTable")}),
                      [](MenuCommand& c) {
                          // Tractors, drivers and trailers are closed first, then the trips'
                          // drivers and trailers, then TripTable. tripMileageTable, the third to
                          // be opened, is closed last.
                          c.closeOrder = {QStringLiteral("TruckTable"), QStringLiteral("DriverTable"),
                                          QStringLiteral("TrailerTable"), QStringLiteral("TripDriverTable"),
                                          QStringLiteral("TripTrailerTable"), QStringLiteral("TripTable"),
                                          QStringLiteral("tripMileageTable")};
                      })),
            // Reads the ReportForDrivers value the last statistics command left.
            item(QStringLiteral("&Performance Trends"), QStringLiteral("Show the performance trends report"),
                 command(QStringLiteral("IntervalUtilization1Click"), dialogType(iurForm),
                         {QStringLiteral("TruckTable"), QStringLiteral("DriverTable")})),
            item(QStringLiteral("Re&venue"), QString(),
                 with(command(QStringLiteral("Revenue1Click"),
                              dialogType(RevenueReportSetup, &TRevenueReportSetup::revenueReportStatusBar),
                              {QStringLiteral("TripTable"), QStringLiteral("TripRevenueTable"), QStringLiteral("TruckTable"),
                               QStringLiteral("ItemCodeTable"), QStringLiteral("DriverTable")}),
                      [](MenuCommand& c) {
                          // TripRevenueTable is opened second but closed last. Profitability,
                          // which opens the revenue and the expense table together, sets no
                          // closeOrder.
                          c.closeOrder = {QStringLiteral("TripTable"), QStringLiteral("TruckTable"),
                                          QStringLiteral("DriverTable"), QStringLiteral("ItemCodeTable"),
                                          QStringLiteral("TripRevenueTable")};
                      })),
            item(QStringLiteral("E&xpense"), QString(),
                 with(command(QStringLiteral("Expense1Click"),
                              dialogType(expenseReportSetup, &TexpenseReportSetup::expenseReportStatusBar),
                              {QStringLiteral("TripTable"), QStringLiteral("TripExpenseTable"), QStringLiteral("TruckTable"),
                               QStringLiteral("ItemCodeTable"), QStringLiteral("DriverTable")}),
                      [](MenuCommand& c) {
                          // The same order as for the revenue report, with TripExpenseTable in the
                          // place of TripRevenueTable.
                          c.closeOrder = {QStringLiteral("TripTable"), QStringLiteral("TruckTable"),
                                          QStringLiteral("DriverTable"), QStringLiteral("ItemCodeTable"),
                                          QStringLiteral("TripExpenseTable")};
                      })),
            item(QStringLiteral("Pro&fitability"), QString(),
                 command(QStringLiteral("Profitability1Click"),
                         dialogType(ProfitabilityReportSetup, &TProfitabilityReportSetup::profitabilityReportStatusBar),
                         {QStringLiteral("TripTable"), QStringLiteral("TripExpenseTable"), QStringLiteral("TripFuelTable"),
                          QStringLiteral("TripRevenueTable"), QStringLiteral("tripMileageTable"), QStringLiteral("TruckTable"),
                          QStringLiteral("ItemCodeTable"), QStringLiteral("DriverTable")})),
        }),
    }));

    // Filled in by hand because item() demands a command. With no command, no children and no
    // separator flag, the window still shows the entry but connects nothing to it, and collect()
    // passes over it.
    MenuItem contents;  // Help > Contents has no command
    contents.caption = QStringLiteral("&Contents");
    menu.push_back(submenu(QStringLiteral("&Help"), QStringLiteral("Help options"), {
        contents,
        separator(),
        item(QStringLiteral("&About Ledgrix"), QStringLiteral("Show information about this version of Ledgrix"),
             command(QStringLiteral("HelpAboutOptionClick"), dialogType(AboutBox))),
    }));
    return menu;
}

// Walks the entries depth first in menu order, so the result begins with FileNewOptionClick,
// ChangeAliasOptionClick, CheckRebuildDatafiles1Click and FileExitOptionClick and goes on with
// EditLogsOptionClick. The pointers lead into items itself and hold only while that vector and its
// children are neither changed nor destroyed, so it must not be called on a temporary.
void collect(const std::vector<MenuItem>& items, std::vector<const MenuCommand*>& out) {
    for (const MenuItem& entry : items) {
        // Separators, submenus and Help > Contents have no command and add nothing themselves.
        if (entry.command)
            out.push_back(&*entry.command);
        // For a plain entry children is empty and the call returns at once, which ends the
        // recursion.
        collect(entry.children, out);
    }
}

}  // namespace

// The table is built at the first call and returned by reference from then on. Callers keep
// pointers into it: the window's menu actions hold the address of their command as long as they
// are connected. A table made anew for each call would leave those pointers dangling, so it must
// stay static and unchanged.
const std::vector<MenuItem>& mainMenu() {
    static const std::vector<MenuItem> menu = buildMenu();
    return menu;
}

// Makes a new list at each call, but the pointers in it stay the same. TaxRateReport1Click is
// listed twice, as two separate objects, because it stands in the menu twice.
std::vector<const MenuCommand*> allCommands() {
    std::vector<const MenuCommand*> result;
    collect(mainMenu(), result);
    return result;
}

// Compares the whole name with regard to case, so "fileexitoptionclick" finds nothing. The first
// match in menu order wins. An unknown name gives null, which the caller has to test, as
// TLedgrixMain::runCommand does.
const MenuCommand* findCommand(const QString& handler) {
    for (const MenuCommand* c : allCommands())
        if (c->handler == handler)
            return c;
    return nullptr;
}

}  // namespace ledgrix::shell
