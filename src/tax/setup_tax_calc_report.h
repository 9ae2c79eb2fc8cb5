#pragma once
// Options of the tax calculation report (Report > Tax Reports > Tax
// Calculation): the IFTA calculation sets, posted or not, in a check list
// (newest first) and a range of calculation dates; the last input touched
// decides which of the two limits the report.

#include "reports/report_options_fwd.h"
#include "tax/qr_tax_calc_form.h"

#include <QDialog>

namespace ledgrix::tax {

class TSetupTaxCalcReport : public QDialog {
    Q_OBJECT
public:
    explicit TSetupTaxCalcReport(QWidget* owner = nullptr);
    ~TSetupTaxCalcReport() override;

    // The dates and the list, on the first activation only.
    void FormActivate();
    void printBtnClick();
    void SelectAllBtnClick();
    void SelectNoneBtnClick();
    void tripInvertSelectBtnClick();
    void calcSelectTreeStateChange();
    void reportRangeStartChange();

    // The options as they stand (dates as whole days).
    TaxCalcSelection selection() const;

    ui::CheckTree* calcSelectTree = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* tripInvertSelectBtn = nullptr;
    QDateEdit* reportRangeStart = nullptr;
    QDateEdit* reportRangeEnd = nullptr;
    QGroupBox* rgReportOptions = nullptr;
    QRadioButton* rangeItem = nullptr;     // "Print tax calculaions with date range"
    QRadioButton* selectedItem = nullptr;  // "Print selected tax calculations"
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* TaxCalcReportStatusBar = nullptr;

    reports::ReportOptionsFrame& frame() const { return *m_frame; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    reports::ReportOptionsFrame* m_frame = nullptr;
    bool m_activated = false;
    bool m_filling = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TSetupTaxCalcReport* SetupTaxCalcReport = nullptr;

}  // namespace ledgrix::tax
