#pragma once
// Options of the prorate report for vehicle licensing (Report > Licensing >
// Prorate Report): a date range, the fleet or each tractor on its own pages,
// and the tractors to include. Print sums the trip mileage lines of the range
// tractor by tractor (with progress and a stop button) and previews
// TqrProrateReport or TqrtruckProRate.

#include "platform/core/fixed.h"
#include "reports/report_options_fwd.h"
#include "tax/qr_prorate_report.h"

#include <QDialog>
#include <QString>

namespace ledgrix::tax {

class TprorateForm : public QDialog {
    Q_OBJECT
public:
    // FormCreate: the default quarter and the tractor tree (or the no-trips box).
    explicit TprorateForm(QWidget* owner = nullptr);
    ~TprorateForm() override;

    void FormActivate();
    void printBtnClick();
    void SelectAllBtnClick();
    void SelectNoneBtnClick();
    void tripInvertSelectBtnClick();

    // The options as they stand.
    ProrateRequest request() const;

    // The miles of all selected tractors, and their ids as printed, of the last run.
    ledgrix::Fixed ProrateTotalMiles;
    QString TractorListText;

    QDateEdit* beginningDate = nullptr;
    QDateEdit* endingDate = nullptr;
    QGroupBox* rgReportGroup = nullptr;
    QRadioButton* fleetItem = nullptr;    // item 0 "Fleet (consolidated)"
    QRadioButton* tractorItem = nullptr;  // item 1 "Selected Tractors (separate pages)"
    ui::CheckTree* TruckSelect = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* tripInvertSelectBtn = nullptr;
    QPushButton* abortBtn = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* prorateStatusBar = nullptr;

    reports::ReportOptionsFrame& frame() const { return *m_frame; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    reports::ReportOptionsFrame* m_frame = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TprorateForm* prorateForm = nullptr;

}  // namespace ledgrix::tax
