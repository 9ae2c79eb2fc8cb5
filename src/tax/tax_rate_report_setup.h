#pragma once
// Options of the tax rate report (Report > Tax Reports > Tax Rate Report and
// Utility > Edit State Tax Options > Print Tax Rates): the stored rate sets
// listed on the shared query `adhoc` (one row per set, effective date and end
// date); Print previews every row of the chosen set.

#include "reports/report_options_fwd.h"

#include <QDialog>
#include <cstdint>
#include <optional>

namespace ledgrix::tax {

extern const QString NoRatesText;  // "No rates have been entered. You must replicate rates ..."

class TtaxRateReportSetup : public QDialog {
    Q_OBJECT
public:
    explicit TtaxRateReportSetup(QWidget* owner = nullptr);
    ~TtaxRateReportSetup() override;  // closes and unprepares adhoc

    // Lists the rate sets (every activation, and after each preview).
    void FormActivate();
    void printBtnClick();
    void closeBtnClick();

    // The set of the grid's current row; nullopt when the list is empty.
    std::optional<std::int32_t> chosenSet() const;

    ui::DatasetGrid* taxRateListDBGrid = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* taxratereportStatusbar = nullptr;

    reports::ReportOptionsFrame& frame() const { return *m_frame; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void releaseList();
    reports::ReportOptionsFrame* m_frame = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TtaxRateReportSetup* taxRateReportSetup = nullptr;

}  // namespace ledgrix::tax
