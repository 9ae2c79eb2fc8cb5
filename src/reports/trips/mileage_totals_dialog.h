#pragma once
// The options dialog both mileage totals reports share (by tractor and by
// trailer): a date range or a trip id range, the order (unit then
// jurisdiction, or jurisdiction then unit), a page group per unit or
// jurisdiction, and the tractors (trailers) and jurisdictions to report.
// Print fills the work table (mileage_totals_work_table.h) with the progress
// bar stepping once per query row, and previews one of the unit's two forms.
// Stop ends the run in either phase; the work table is closed again.
//
// The dialog opens the tables it reads when it is made and closes them when
// it goes.

#include "reports/report_options_fwd.h"
#include "reports/trips/mileage_totals_work_table.h"

#include <QDialog>
#include <memory>

namespace ledgrix::reports::trips {

class MileageTotalsForm;

class MileageTotalsDialog : public QDialog {
    Q_OBJECT
public:
    ~MileageTotalsDialog() override;

    MileageUnit unit() const { return m_unit; }

    void printBtnClick();
    // The options as Print reads them (selection keys only when fewer than all are ticked).
    MileageTotalsOptions options() const;

    // ---- controls
    QRadioButton* rbDateRange = nullptr;
    QDateEdit* rangeStartDate = nullptr;
    QDateEdit* rangeEndDate = nullptr;
    QRadioButton* rbTripRange = nullptr;
    QLineEdit* tripIDStartEdit = nullptr;
    QLineEdit* tripIdEndEdit = nullptr;
    QButtonGroup* rgDetailsBy = nullptr;  // 0 unit then state, 1 state then unit
    QCheckBox* cbNewPage = nullptr;
    QCheckBox* cbPrintSelected = nullptr;
    ui::CheckTree* unitTree = nullptr;  // TruckCheckTree or TrailerCheckTree
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* SelectInvertBtn = nullptr;
    ui::CheckTree* stateCheckTree = nullptr;
    QPushButton* stateSelectAllBtn = nullptr;
    QPushButton* stateSelectNoneBtn = nullptr;
    QPushButton* stateSelectInvertBtn = nullptr;
    QProgressBar* prog = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }

protected:
    MileageTotalsDialog(MileageUnit unit, QWidget* owner);
    // Opens the tables and fills the trees; the derived dialog calls it once made.
    void FormCreate();

private:
    void runPrint(ReportRun& run);
    void selectAll(ui::CheckTree& tree);
    void selectNone(ui::CheckTree& tree);
    void invert(ui::CheckTree& tree);
    void nodeChanged(Qt::CheckState state);
    // The selection applies while a node of either tree is unticked.
    void syncPrintSelected();
    std::unique_ptr<MileageTotalsForm> makeForm() const;

    MileageUnit m_unit;
    ReportOptionsFrame* m_frame = nullptr;
    int m_printCount = 0;  // Print clicks since the dialog opened
    bool m_tablesOpened = false;
};

}  // namespace ledgrix::reports::trips
