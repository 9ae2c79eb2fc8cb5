#pragma once
// Choice of the calculation set for the IFTA report (Report > Tax Reports >
// IFTA Report): the unposted quarterly sets on the shared query `adhoc`, the
// two report options (defaults from the company row, changed here for this
// report only), the balance due from the previous quarter, and Print, which
// previews TqrIFTA for the grid's current set.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "reports/report_options_fwd.h"

#include <QDialog>
#include <cstdint>
#include <optional>

namespace ledgrix::tax {

class TIFTAReportSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TIFTAReportSetupForm(QWidget* owner = nullptr);
    ~TIFTAReportSetupForm() override;  // FormClose

    // Lists the sets (every activation, and after each preview).
    void FormActivate();
    void printBtnClick();
    void repFullstateNameCBClick();
    void repFuelTypeCBClick();
    void FormClose();

    // The set of the grid's current row (its id and calculation date); nullopt when the list is empty.
    struct ChosenSet {
        std::int32_t id = 0;
        ledgrix::Date calculationDate;
    };
    std::optional<ChosenSet> chosenSet() const;

    ui::DatasetGrid* CalcIdList = nullptr;
    QCheckBox* repFullstateNameCB = nullptr;
    QCheckBox* repFuelTypeCB = nullptr;
    QLineEdit* prevQuarterBalanceDue = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closebtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* iftaReportStatusBar = nullptr;

    // Of the set last printed.
    bool GroupReport = false;
    QString ReportGroupCode;
    ledgrix::Fixed NonIFTAMiles;
    ledgrix::Fixed NonIFTAGallons;

    reports::ReportOptionsFrame& frame() const { return *m_frame; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void optionsNote();
    void releaseList();
    reports::ReportOptionsFrame* m_frame = nullptr;
    bool m_noteHeld = true;    // the options note waits until an activation finds sets
    bool m_openedTaxId = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TIFTAReportSetupForm* IFTAReportSetupForm = nullptr;

}  // namespace ledgrix::tax
