#pragma once
// Options of the profitability reports (Report > Management > Profitability):
// the period (a week, a month or two dates; Print always uses the two date
// fields), the report (fleet totals only, or the summary per driver or per
// tractor, decided by the page shown) and all or only the ticked drivers or
// tractors. Print fills the work table (ProfitabilityWorkTable) and previews
// TqrProfitabilityReport or TqrProfitabilityBreakdown.

#include "reports/management/profitability_work_table.h"
#include "reports/report_options_fwd.h"

#include <QDialog>
#include <cstdint>
#include <vector>

namespace ledgrix::reports::management {

extern const QString NoDriversSelectedText;  // "Note:  You have selected to print only selected drivers. ..."
extern const QString NoTractorsSelectedText;

class TProfitabilityReportSetup : public QDialog {
    Q_OBJECT
public:
    explicit TProfitabilityReportSetup(QWidget* owner = nullptr);
    ~TProfitabilityReportSetup() override;

    void FormCreate();
    void rbWeeklyIntvlClick();
    void beginningDateChange();
    void rbMonthlyIntvlClick();
    void yearComboChange();
    void rbRevenueBetweenClick();
    void reportDateExit();
    void rgReportGroupClick(int item);
    void SetOptions(bool enabled);
    void SelectAllBtnClick();
    void SelectNoneBtnClick();
    void tripInvertSelectBtnClick();
    void printBtnClick();

    // Driver mode: the "Driver" page is shown.
    bool driverMode() const;
    std::vector<std::int32_t> keyList(bool drivers) const;

    // The fleet figures of the last print.
    const FleetFigures& fleet() const { return m_fleet; }

    // ---- controls
    QGroupBox* dateDetailGB = nullptr;
    QRadioButton* rbWeeklyIntvl = nullptr;
    QDateEdit* beginningDate = nullptr;
    QRadioButton* rbMonthlyIntvl = nullptr;
    QComboBox* monthCombo = nullptr;
    QComboBox* yearCombo = nullptr;
    QRadioButton* rbRevenueBetween = nullptr;
    QDateEdit* reportStartDate = nullptr;
    QDateEdit* reportEndDate = nullptr;
    QGroupBox* ReportTypeGB = nullptr;
    QRadioButton* rbSummaryReport = nullptr;
    QRadioButton* rbFleetTotals = nullptr;
    QGroupBox* rgReportGroup = nullptr;
    QRadioButton* rgTractors = nullptr;
    QRadioButton* rgDrivers = nullptr;
    QTabWidget* SetupSelection = nullptr;
    QWidget* SetupTruckPage = nullptr;
    QWidget* SetupDriverPage = nullptr;
    ui::CheckTree* TruckSelect = nullptr;
    ui::CheckTree* DriverSelect = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* tripInvertSelectBtn = nullptr;
    QGroupBox* allOrSelectedGB = nullptr;
    QRadioButton* rbPrintAll = nullptr;
    QRadioButton* rbPrintSelected = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* profitabilityReportStatusBar = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }

private:
    ui::CheckTree* shownTree() const;
    void setMonthDates();
    void setWeekDates();
    void treeStateChanged(ui::CheckTree* tree);
    void runPrint(ReportRun& run);

    ReportOptionsFrame* m_frame = nullptr;
    FleetFigures m_fleet;
    bool m_settingDates = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TProfitabilityReportSetup* ProfitabilityReportSetup = nullptr;

}  // namespace ledgrix::reports::management
