#include "shell/program_objects.h"

#include "data/calculator_popup_dialog.h"
#include "data/data_module.h"
#include "data/date_utils.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/new_data_dir_form.h"
#include "data/set_alias_form.h"
#include "data/utility_proc.h"
#include "entry/master/company_editor.h"
#include "entry/rates/edit_update_rates.h"
#include "reports/report_fields.h"
#include "reports/trip_sheet_printer.h"
#include "reports/trips/qr_driver_stat.h"
#include "reports/trips/qr_trip_analysis_form.h"
#include "reports/trips/qr_trip_detail_form.h"
#include "reports/trips/qr_trip_summary_form.h"
#include "reports/trips/qr_truck_stat.h"
#include "reports/trips/trip_sheet_setup.h"
#include "shell/command_runner.h"
#include "shell/tickler_form.h"
#include "tax/qr_mileage_report.h"
#include "tax/qr_tax_agency_detail_form.h"
#include "tax/qr_tax_calc_form.h"

namespace ledgrix::shell {

namespace {

// The main window's report fields as the report dialogs read them.
class MainWindowReportFields final : public reports::MainReportFields {
public:
    explicit MainWindowReportFields(TLedgrixMain& main) : m_main(main) {}
    QString reportName() const override { return m_main.ReportName; }
    bool reportForDrivers() const override { return m_main.ReportForDrivers; }
    void setReportForDrivers(bool forDrivers) override { m_main.ReportForDrivers = forDrivers; }

private:
    TLedgrixMain& m_main;
};

// Creates the object, stores it in its global instance and keeps it.
template <class T, class Holder>
T* keep(Holder& holder, T*& instance) {
    holder.reset(new T());
    instance = holder.get();
    return instance;
}

template <class Holder, class T>
void drop(Holder& holder, T*& instance) {
    instance = nullptr;
    holder.reset();
}

}  // namespace

ProgramObjects::ProgramObjects(StartupSettings settings) {
    m_main = std::make_unique<TLedgrixMain>(std::move(settings));
    ledgrixMain = m_main.get();
    entry::setGlobalPreferencesTarget(&m_main->GlobalPreferences);
    m_reportFields = std::make_unique<MainWindowReportFields>(*m_main);
    reports::installMainReportFields(m_reportFields.get());
    // Trip entry's recap page prints the trip sheet through this printer.
    reports::installTripSheetPrinter(
        [](std::int32_t tripKey, QWidget* owner) { return reports::trips::printTripSheet(tripKey, owner); });

    m_module = std::make_unique<data::TzynDataModule>();
    data::setDataModule(m_module.get());
    // The utility holder and the date helpers are single instances of their
    // own; they come into being here, in the program's order.
    data::UtilityProcForm().setStateIdList(&m_module->StateIdList);
    m_tools = std::make_unique<data::TDBTools>(*m_module);
    data::setDBTools(m_tools.get());
    // The dataset rules read the odometer preference as the main window holds it now.
    TLedgrixMain* mainWindow = m_main.get();
    data::installDatasetRules(*m_module, *m_tools,
                              {[mainWindow] { return mainWindow->GlobalPreferences.SkipOdometerOnTrip; }, nullptr});
    data::dateUtils();

    keep(m_tickler, TicklerForm);
    keep(m_taxAgencyDetail, tax::qrTaxAgencyDetailForm);
    keep(m_taxCalc, tax::qrTaxCalcForm);
    keep(m_tripAnalysis, reports::trips::qrTripAnalysisForm);
    keep(m_tripSummary, reports::trips::qrTripSummaryForm);
    keep(m_mileage, tax::qrMileageReport);
    keep(m_tripDetail, reports::trips::qrTripDetailForm);
    keep(m_driverStat, reports::trips::qrDriverStat);
    keep(m_truckStat, reports::trips::qrTruckStat);
    keep(m_updateRates, entry::editUpdateRates);

    // The dialogs of the data files that the menu and the start-up show.
    shellHooks().makeNewDatabase = [mainWindow](bool fromMenu) { return data::MakeNewDatabase(fromMenu, mainWindow); };
    shellHooks().setAlias = &data::runSetAliasForm;
    m_calculator = std::make_unique<data::CalculatorPopupDialog>(mainWindow);
    data::UtilityProcForm().setCalculator(m_calculator.get());
}

ProgramObjects::~ProgramObjects() {
    data::UtilityProcForm().setCalculator(nullptr);
    m_calculator.reset();
    shellHooks() = ShellHooks{};
    // A command may have left the reference on a dialog of its own; the one
    // made here goes with the holder.
    entry::editUpdateRates = nullptr;
    m_updateRates.reset();
    drop(m_truckStat, reports::trips::qrTruckStat);
    drop(m_driverStat, reports::trips::qrDriverStat);
    drop(m_tripDetail, reports::trips::qrTripDetailForm);
    drop(m_mileage, tax::qrMileageReport);
    drop(m_tripSummary, reports::trips::qrTripSummaryForm);
    drop(m_tripAnalysis, reports::trips::qrTripAnalysisForm);
    drop(m_taxCalc, tax::qrTaxCalcForm);
    drop(m_taxAgencyDetail, tax::qrTaxAgencyDetailForm);
    drop(m_tickler, TicklerForm);

    data::removeDatasetRules(*m_module);
    data::setDBTools(nullptr);
    m_tools.reset();
    data::UtilityProcForm().setHintStatusBar(nullptr);
    data::UtilityProcForm().setStateIdList(nullptr);
    data::setDataModule(nullptr);
    m_module.reset();
    ledgrixMain = nullptr;
    entry::setGlobalPreferencesTarget(nullptr);
    reports::installMainReportFields(nullptr);
    reports::installTripSheetPrinter({});
    m_reportFields.reset();
    m_main.reset();
}

}  // namespace ledgrix::shell
