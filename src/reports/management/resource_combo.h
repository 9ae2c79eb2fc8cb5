#pragma once
// Options of the resource combinations report (Report > Management > Resource
// Combinations): the primary resource by its page (drivers, tractors,
// trailers), one of that page's two combinations, all or only the ticked
// resources of that page, and an optional date range of the mileage rows.
// Print fills the work table (ResourceComboWorkTable) with progress and a
// stop button and previews TqrResourceCombo.

#include "reports/management/resource_combo_work_table.h"
#include "reports/report_options_fwd.h"

#include <QDialog>
#include <cstdint>
#include <vector>

namespace ledgrix::reports::management {

extern const QString AllowPageChangeText;  // the three lines of the page-change warning
QString emptyResourceListText(ResourceKind kind);

class TResourceCombo : public QDialog {
    Q_OBJECT
public:
    explicit TResourceCombo(QWidget* owner = nullptr);
    ~TResourceCombo() override;

    void FormCreate();
    // The Set buttons: show the kind's page (after AllowPageChange when the
    // selection changed) and enable its two combinations.
    void driverSetBtnClick() { setPage(ResourceKind::Driver); }
    void tractorSetBtnClick() { setPage(ResourceKind::Tractor); }
    void trailerSetBtnClick() { setPage(ResourceKind::Trailer); }
    bool AllowPageChange();
    void dSelectAllBtnClick();
    void dSelectNoneBtnClick();
    void dInvertBtnClick();
    void printBtnClick();

    // The checked combination of the current page.
    ResourceCombination combination() const;
    ResourceKind currentKind() const;
    // The keys of one kind as the build takes them: the ticked nodes when
    // cbPrintSelect is ticked, else every key of the kind's table.
    std::vector<std::int32_t> keyList(ResourceKind kind) const;
    bool selectionChanged() const { return m_changed; }

    // ---- controls
    QTabWidget* SetupSelection = nullptr;
    QWidget* DriverSelectPage = nullptr;
    QWidget* TruckSelectPage = nullptr;
    QWidget* TrailerSelectPage = nullptr;
    ui::CheckTree* DriverSelect = nullptr;
    ui::CheckTree* TruckSelect = nullptr;
    ui::CheckTree* TrailerSelect = nullptr;
    QPushButton* dSelectAllBtn = nullptr;
    QPushButton* dSelectNoneBtn = nullptr;
    QPushButton* dInvertBtn = nullptr;
    QPushButton* tSelectAllBtn = nullptr;
    QPushButton* tSelectNoneBtn = nullptr;
    QPushButton* tInvertBtn = nullptr;
    QPushButton* trSelectAllBtn = nullptr;
    QPushButton* trSelectNoneBtn = nullptr;
    QPushButton* trInvertBtn = nullptr;
    QDateEdit* reportStartDate = nullptr;
    QDateEdit* reportEndDate = nullptr;
    QCheckBox* cbDateRange = nullptr;
    QCheckBox* cbPrintSelect = nullptr;
    QRadioButton* cbDriverTractor = nullptr;
    QRadioButton* cbDriverTrailer = nullptr;
    QRadioButton* cbTractorDriver = nullptr;
    QRadioButton* cbTractorTrailer = nullptr;
    QRadioButton* cbTrailerDriver = nullptr;
    QRadioButton* cbTrailerTractor = nullptr;
    QPushButton* driverSetBtn = nullptr;
    QPushButton* tractorSetBtn = nullptr;
    QPushButton* trailerSetBtn = nullptr;
    QProgressBar* prog = nullptr;
    QPushButton* abortBtn = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* resourceComboStatusBar = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }

private:
    void setPage(ResourceKind kind);
    void pageTabChanged(int index);
    void treeStateChanged(ui::CheckTree* tree);
    ui::CheckTree* treeOf(ResourceKind kind) const;
    void runPrint(ReportRun& run);

    ReportOptionsFrame* m_frame = nullptr;
    bool m_changed = false;
    bool m_switching = false;
    int m_page = 0;
};

// The dialog while a command shows it; nullptr otherwise.
inline TResourceCombo* ResourceCombo = nullptr;

}  // namespace ledgrix::reports::management
