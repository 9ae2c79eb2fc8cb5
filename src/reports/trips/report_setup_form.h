#pragma once
// Options of the driver and tractor statistics (Report > Management > Tractor
// Statistics, Driver Statistics). The main window's ReportForDrivers names
// the kind the dialog opens with; Print builds one statistics row per tractor
// or driver, sorts them through the sortable query and previews the start-up
// statistics form of that kind.

#include "reports/report_options_fwd.h"
#include "reports/trips/qr_truck_stat.h"
#include "reports/trips/statistics_work_table.h"

#include <QDialog>

namespace ledgrix::reports::trips {

extern const QString YtdSpansYearsText;      // "YTD Comparison is meaningless when the report spans years. ..."
extern const QString NoStatisticsDataText;   // "There was no data in the date range you specified"
extern const QString OverstatedMileageNote;  // "Note: This report will overstate the mileage on trips ..."

class TReportSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TReportSetupForm(QWidget* owner = nullptr);
    ~TReportSetupForm() override;

    // Shows the kind the main window asked for, fills the trees, proposes the
    // options (done on the first show).
    void FormCreate();
    void printBtnClick();
    // The QuickSet buttons: 1 MPG, 2 performance (mileage), of the given kind.
    void quickSet(bool forDrivers, StatisticsSort sortBy);
    void showKind(bool forDrivers);  // the page change
    bool forDrivers() const;

    // The checks Print makes before it gathers anything.
    void checkOptions(ReportProblems& problems) const;
    StatisticsOptions options() const;
    StatisticsSort sortBy() const;
    bool descending() const;
    void setSortBy(StatisticsSort sortBy);
    void setDescending(bool descending);

    // The multiple-driver list of the last driver run and its year-to-date totals.
    const DriverOverstatement& overstatement() const { return m_overstate; }

    QTabWidget* SetupSelection = nullptr;
    QWidget* SetupTruckPage = nullptr;
    QWidget* SetupDriverPage = nullptr;
    ui::CheckTree* TruckSelect = nullptr;
    ui::CheckTree* DriverSelect = nullptr;
    QPushButton* tSelectAllBtn = nullptr;
    QPushButton* tSelectNoneBtn = nullptr;
    QPushButton* tInvertBtn = nullptr;
    QPushButton* dSelectAllBtn = nullptr;
    QPushButton* dSelectNoneBtn = nullptr;
    QPushButton* dInvertBtn = nullptr;
    QPushButton* truckMPGBtn = nullptr;
    QPushButton* truckPerfBtn = nullptr;
    QPushButton* driverMPGBtn = nullptr;
    QPushButton* driverPerfBtn = nullptr;
    QDateEdit* rangeStartDate = nullptr;
    QDateEdit* rangeEndDate = nullptr;
    QCheckBox* cbDateRange = nullptr;
    QCheckBox* cbPrintSelect = nullptr;
    QCheckBox* ytdComparison = nullptr;
    QGroupBox* rgSortBy = nullptr;
    QRadioButton* sortByItems[3] = {nullptr, nullptr, nullptr};
    QGroupBox* rgSortOrder = nullptr;
    QRadioButton* sortAscending = nullptr;
    QRadioButton* sortDescending = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* ReportSetupStatusBar = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }
    SelectedOnlyOption& truckSelection() const { return *m_truckSelection; }
    SelectedOnlyOption& driverSelection() const { return *m_driverSelection; }

protected:
    // The first show fills the dialog unless FormCreate already ran.
    void showEvent(QShowEvent* event) override;

private:
    bool m_created = false;
    void runPrint(ReportRun& run);
    void setForDrivers(bool forDrivers);

    ReportOptionsFrame* m_frame = nullptr;
    SelectedOnlyOption* m_truckSelection = nullptr;
    SelectedOnlyOption* m_driverSelection = nullptr;
    DriverOverstatement m_overstate;
    bool m_forDrivers = false;    // used when the main window lends no report fields
    bool m_noteArmed = true;      // the overstatement note shows at the first driver run
};

// The dialog while a command shows it; nullptr otherwise.
inline TReportSetupForm* ReportSetupForm = nullptr;

}  // namespace ledgrix::reports::trips
