#pragma once
// The options dialog of the trip list and the trip summary: the frame, the
// trips and tractors tabs with All, None and Invert under them, and the
// "Include only selected Tractors / Trips" option kept in step with the tree
// of the page shown (SetOption policy). The dialog adds its own options,
// date range and sort group, fills them on the first show and prints
// through runPrint.

#include "reports/report_options_frame.h"
#include "reports/report_options_fwd.h"
#include "reports/trip_tractor_pages.h"

#include <QDialog>

namespace ledgrix::reports::trips {

class TripSelectionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxSelectedTrips = 100;

    ~TripSelectionDialog() override;

    // Fills the trees and proposes the options (done on the first show).
    virtual void FormCreate() = 0;
    void printBtnClick();
    bool tractorPageActive() const;
    void showPage(bool tractors);

    QTabWidget* SetupSelection = nullptr;
    ui::CheckTree* TripSelect = nullptr;
    ui::CheckTree* TruckSelect = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* tripInvertSelectBtn = nullptr;
    // Made by the dialog: the selection option, the limit to the date range,
    // the sort group (captions tripSortCaptions()) and the two dates.
    QCheckBox* cbDateRange = nullptr;
    QCheckBox* cbPrintSelect = nullptr;
    QGroupBox* rgSortOption = nullptr;
    QRadioButton* sortItems[3] = {nullptr, nullptr, nullptr};
    QDateEdit* reportStartDate = nullptr;
    QDateEdit* reportEndDate = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }
    SelectedOnlyOption& tripSelection() const { return *m_tripSelection; }
    SelectedOnlyOption& truckSelection() const { return *m_truckSelection; }

protected:
    // Creates the frame, then the tabs (named by `names`) with All, None and
    // Invert under them; the dialog makes its own controls after these.
    TripSelectionDialog(QWidget* owner, const QString& name, const QString& title, ReportOptionsFrame::LongRun longRun,
                        const TripTractorNames& names);

    // The first show fills the dialog unless FormCreate already ran.
    void showEvent(QShowEvent* event) override;
    virtual void runPrint(ReportRun& run) = 0;

    const TripTractorPages& pages() const { return m_pages; }
    // Once cbPrintSelect is made: the option of each tree, and the page
    // change setting it unless every node of the new page is checked.
    void keepSelectionOption();
    // The start of FormCreate: empties the trees; without trips shows the
    // information box and returns false, otherwise proposes the quarter,
    // fills the trees and returns true.
    bool fillSelection();
    // Too many trips chosen (the text `tooMany` makes of the count and the
    // maximum), the date order, and an empty selection of the page shown.
    void checkSelection(ReportProblems& problems, QString (*tooMany)(int selected, int maximum)) const;
    SelectedOnlyOption& activeSelection() const;

private:
    bool m_created = false;
    ReportOptionsFrame* m_frame = nullptr;
    TripTractorPages m_pages;
    SelectedOnlyOption* m_tripSelection = nullptr;
    SelectedOnlyOption* m_truckSelection = nullptr;
};

}  // namespace ledgrix::reports::trips
