#pragma once
// The program's long-lived objects, created in this order and kept in their
// global instances for the whole run: the main window, the data module, the
// utility holder, the database tools, the date helpers, the reminder editor,
// the eight report forms and the updated-rates editor. None of them touches
// the database when it is created; the main window's first show does.

#include "shell/ledgrix_main.h"

#include <memory>

namespace ledgrix::data {
class CalculatorPopupDialog;
class TDBTools;
class TzynDataModule;
}
namespace ledgrix::entry {
class TeditUpdateRates;
}
namespace ledgrix::reports {
class MainReportFields;
}
namespace ledgrix::reports::trips {
class TqrDriverStat;
class TqrTripAnalysisForm;
class TqrTripDetailForm;
class TqrTripSummaryForm;
class TqrTruckStat;
}
namespace ledgrix::tax {
class TqrMileageReport;
class TqrTaxAgencyDetailForm;
class TqrTaxCalcForm;
}

namespace ledgrix::shell {

class TTicklerForm;

class ProgramObjects {
public:
    explicit ProgramObjects(StartupSettings settings);
    // Frees the objects in the reverse order and clears their instances.
    ~ProgramObjects();
    ProgramObjects(const ProgramObjects&) = delete;
    ProgramObjects& operator=(const ProgramObjects&) = delete;

    TLedgrixMain& mainWindow() const { return *m_main; }
    data::TzynDataModule& dataModule() const { return *m_module; }
    data::TDBTools& dbTools() const { return *m_tools; }

private:
    std::unique_ptr<TLedgrixMain> m_main;
    std::unique_ptr<reports::MainReportFields> m_reportFields;  // lends the main window's report fields
    std::unique_ptr<data::TzynDataModule> m_module;
    std::unique_ptr<data::TDBTools> m_tools;
    std::unique_ptr<TTicklerForm> m_tickler;
    std::unique_ptr<tax::TqrTaxAgencyDetailForm> m_taxAgencyDetail;
    std::unique_ptr<tax::TqrTaxCalcForm> m_taxCalc;
    std::unique_ptr<reports::trips::TqrTripAnalysisForm> m_tripAnalysis;
    std::unique_ptr<reports::trips::TqrTripSummaryForm> m_tripSummary;
    std::unique_ptr<tax::TqrMileageReport> m_mileage;
    std::unique_ptr<reports::trips::TqrTripDetailForm> m_tripDetail;
    std::unique_ptr<reports::trips::TqrDriverStat> m_driverStat;
    std::unique_ptr<reports::trips::TqrTruckStat> m_truckStat;
    std::unique_ptr<entry::TeditUpdateRates> m_updateRates;
    std::unique_ptr<data::CalculatorPopupDialog> m_calculator;  // the utility holder's calculator
};

}  // namespace ledgrix::shell
