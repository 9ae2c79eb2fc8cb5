#pragma once
// Options of the state mileage tax report (Report > Tax Reports > Mileage Tax
// Report): a check list of the stored state calculation sets (the most recent
// of each state, or every set); Print previews the report of the checked sets.

#include "reports/report_options_fwd.h"
#include "tax/setup_mileage_report_data.h"

#include <QDialog>

namespace ledgrix::tax {

extern const QString NoMileageCalculationsText;  // "There are no mileage calculations to report"
extern const QString CheckOneStateText;          // "You must check at least one state to report"

// The check-list line: "%4s     %1s    %4s      %5s %-12s  %4d" of StateId,
// IntervalType, TaxPeriodNumber, TaxYear, CalculationDate ("mm/dd/yyyy") and
// TaxCalculationID.
QString stateCalcListLine(const StateCalcListEntry& entry);

class TSetupMileageReport : public QDialog {
    Q_OBJECT
public:
    explicit TSetupMileageReport(QWidget* owner = nullptr);
    ~TSetupMileageReport() override;

    // ---- handlers
    void FormActivate();  // the first activation only
    void LoadSelectList();
    void RestrictBtnClick();
    void selectallBtnClick();
    void selectnoneBtnClick();
    void flipSelBtnClick();
    void printBtnClick();
    void closeBtnClick();

    // 1 while the most recent sets are listed, 0 while all are (RestrictBtn's tag).
    int listMode() const { return m_listMode; }

    QListWidget* stateCalcList = nullptr;
    QPushButton* selectallBtn = nullptr;
    QPushButton* selectnoneBtn = nullptr;
    QPushButton* flipSelBtn = nullptr;
    QPushButton* RestrictBtn = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* mileageReportStatusBar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    reports::ReportOptionsFrame* m_frame = nullptr;
    int m_listMode = 1;
    bool m_activated = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TSetupMileageReport* SetupMileageReport = nullptr;

}  // namespace ledgrix::tax
