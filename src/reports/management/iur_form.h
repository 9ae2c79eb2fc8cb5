#pragma once
// Options of the performance trends report (Report > Management > Performance
// Trends): miles and miles per gallon of tractor fuel of each chosen tractor
// or driver in twelve weeks from a beginning date or the twelve months of a
// year. Print builds the intervals, fills the work table rpTemp.db in its
// performance trends layout (one row per item and interval) with progress and
// a stop button, and previews TqrIntervalUtilization.
//
// The interval rules, the work table and its filling are free of widgets so
// that tests drive them; the dialog only gathers the options.

#include "reports/management/interval_trends.h"
#include "reports/report_options_fwd.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace ledgrix::reports::management {

class TiurForm : public QDialog {
    Q_OBJECT
public:
    explicit TiurForm(QWidget* owner = nullptr);
    ~TiurForm() override;

    // Fills the trees and proposes the options (done on construction, as the
    // dialog opens the trip table itself).
    void FormCreate();
    void printBtnClick();
    void yearComboExit();
    // The items of the checked entries of the tree of the report kind.
    std::vector<TrendItem> chosenItems() const;
    bool forDrivers() const;

    // The intervals of the last run (read by the report form).
    const IntervalTable& intervals() const { return m_intervals; }

    // ---- controls
    QRadioButton* rbWeeklyIntvl = nullptr;
    QDateEdit* beginningDate = nullptr;
    QRadioButton* rbMonthlyIntvl = nullptr;
    QComboBox* yearCombo = nullptr;
    QGroupBox* rgReportGroup = nullptr;
    QRadioButton* rbTractors = nullptr;
    QRadioButton* rbDrivers = nullptr;
    QTabWidget* SetupSelection = nullptr;
    ui::CheckTree* TruckSelect = nullptr;
    ui::CheckTree* DriverSelect = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* tripInvertSelectBtn = nullptr;
    QCheckBox* cbPrintSelect = nullptr;
    QProgressBar* intProgressBar = nullptr;
    QPushButton* abortBtn = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    QStatusBar* iurStatusBar = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }

private:
    void runPrint(ReportRun& run);
    void showKind(bool drivers);
    void recomputePrintSelect();
    ui::CheckTree& shownTree() const;

    ReportOptionsFrame* m_frame = nullptr;
    IntervalTable m_intervals;
    bool m_inverting = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TiurForm* iurForm = nullptr;

}  // namespace ledgrix::reports::management
