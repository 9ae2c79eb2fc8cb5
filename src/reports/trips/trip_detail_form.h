#pragma once
// Options of the trip detail report (Report > Trip Reports > Trip Detail):
// trips by a date range of their lines, a trip number range and/or chosen
// tractors or chosen trips (at most 100), sorted by tractor and date, tractor
// and trip number, or trip number; detail by trip or by tractor. Print fills
// the work table (trip_detail_work_table.h) and previews the start-up report
// form qrTripDetailForm.

#include "reports/report_options_fwd.h"
#include "reports/trip_tractor_pages.h"

#include <QDialog>
#include <cstdint>

namespace ledgrix::reports::trips {

class TTripDetailForm : public QDialog {
    Q_OBJECT
public:
    explicit TTripDetailForm(QWidget* owner = nullptr);
    ~TTripDetailForm() override;

    // Fills the trees and proposes the options (done when the dialog is made).
    void FormCreate();
    void printBtnClick();
    void SelectAllBtnClick();
    void SelectNoneBtnClick();
    void tripInvertSelectBtnClick();

    // ---- controls
    QTabWidget* WhichDetailPage = nullptr;  // page 0 "Trips", page 1 "Tractors"
    QWidget* TripPage = nullptr;
    QWidget* TruckPage = nullptr;
    ui::CheckTree* TripCheckTree = nullptr;
    ui::CheckTree* TruckCheckTree = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* tripInvertSelectBtn = nullptr;
    QCheckBox* cbIncludeOdometer = nullptr;
    QCheckBox* cbPrintSelect = nullptr;
    QButtonGroup* rgSortOption = nullptr;  // 0 "Tractor / Date", 1 "Tractor / Trip #", 2 "Trip #"
    QCheckBox* cbDateRange = nullptr;
    QDateEdit* rangeStartDate = nullptr;
    QDateEdit* rangeEndDate = nullptr;
    QCheckBox* cbTripRange = nullptr;
    QLineEdit* rangeStartTrip = nullptr;
    QLineEdit* rangeEndTrip = nullptr;
    QButtonGroup* rbDetailBy = nullptr;  // 0 "Show Detail by Truck", 1 "Show Detail by Trip"
    QPushButton* printBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* tripDetailStatusBar = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }
    bool tractorsPageShown() const;

private:
    void runPrint(ReportRun& run);
    ui::CheckTree& shownTree() const;

    ReportOptionsFrame* m_frame = nullptr;
    TripTractorPages m_pages;
    std::int32_t m_lowestTrip = 0;
    std::int32_t m_highestTrip = 0;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTripDetailForm* TripDetailForm = nullptr;

}  // namespace ledgrix::reports::trips
