#pragma once
// Options of the all-state tax report (Report > Tax Reports > All State Tax
// Report): the unposted IFTA calculation sets listed on the shared query
// `adhoc`, newest first; Print previews the chosen set for the fleet
// (TqrAllTax) or, with "&Tractor", for the selected tractors (TqrAlltaxByTruck).

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "reports/report_options_fwd.h"
#include "tax/qr_all_tax.h"
#include "tax/qr_alltax_by_truck.h"
#include "tax/setup_all_tax_report_data.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

namespace ledgrix::tax {

extern const QString NoGroupsText;          // "There are no groups to report"
extern const QString NoTractorsText;        // "There are no tractors to report"
extern const QString GroupRequiredText;     // "You must select a group if you want to report by group"
extern const QString TractorRequiredText;   // "You must select at least one tractor if ..."
extern const QString GroupSourceText;       // "Please edit the Company information ..."
extern const QString FullStateNameNoteText; // "Note:  Changing this options here affects only ..."

class TsetupAllTaxReportForm : public QDialog {
    Q_OBJECT
public:
    explicit TsetupAllTaxReportForm(QWidget* owner = nullptr);
    ~TsetupAllTaxReportForm() override;  // closes and unprepares adhoc

    void FormShow();
    void printBtnClick();
    void rbFleetClick();
    void rbGroupClick();
    void rbTruckClick();
    void groupListBoxClick();
    void truckListBoxClick();
    // The six list buttons: the first letter of the name picks the list ("t"
    // tractors, "g" groups), the third the action ("A" All, "N" None, "F" Invert).
    void gpAllBtnClick(const QString& buttonName);
    void cbFullStateNameClick();
    void cbUseTruckMPGClick();
    void closeBtnClick();

    // The options' problem, "" when Print may go on.
    QString optionsProblem() const;

    // State the report forms read.
    std::int32_t ChosenCalcId = 0;
    std::int32_t ChosenPeriodNumber = 0;
    std::int32_t ChosenTaxYear = 0;
    bool GroupReport = false;
    QString ReportGroupCode;
    bool ByTractor = false;
    ledgrix::Fixed ReportFleetMPG;
    std::int32_t TruckCalcId = 0;
    tax::TractorMPGTable TractorMPGTable;

    QRadioButton* rbFleet = nullptr;
    QRadioButton* rbGroup = nullptr;
    QRadioButton* rbTruck = nullptr;
    QListWidget* groupListBox = nullptr;
    QListWidget* truckListBox = nullptr;
    QPushButton* gpAllBtn = nullptr;
    QPushButton* gpNoneBtn = nullptr;
    QPushButton* gpFlipBtn = nullptr;
    QPushButton* trAllBtn = nullptr;
    QPushButton* trNoneBtn = nullptr;
    QPushButton* trFlipBtn = nullptr;
    QLabel* yearValue = nullptr;
    QLabel* quarterValue = nullptr;
    QLabel* startDateValue = nullptr;
    QLabel* endDateValue = nullptr;
    QLabel* calcIdValue = nullptr;
    QLabel* fleetMPGValue = nullptr;
    ui::DatasetGrid* calcIdList = nullptr;
    QCheckBox* cbFullStateName = nullptr;
    QCheckBox* cbIFTAOrder = nullptr;
    QCheckBox* cbUseTruckMPG = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* setupAllStateStatusBar = nullptr;

    reports::ReportOptionsFrame& frame() const { return *m_frame; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillGrid();
    void releaseGrid();
    AllTaxPrintRequest printRequest(ledgrix::Date calcDate) const;
    void takeGroup(const AllTaxPrintData& read);
    void fleetRun(reports::ReportRun& run, AllTaxPrintData& read);
    void byTractorRun(reports::ReportRun& run, AllTaxPrintData& read);
    AllTaxReportChoice baseChoice(const AllTaxSet& set) const;

    reports::ReportOptionsFrame* m_frame = nullptr;
    bool m_holdFullStateNote = false;
    int m_mpgWarnings = 0;
};

// The dialog while a command shows it; nullptr otherwise.
inline TsetupAllTaxReportForm* setupAllTaxReportForm = nullptr;

}  // namespace ledgrix::tax
