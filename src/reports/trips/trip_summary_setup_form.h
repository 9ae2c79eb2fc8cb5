#pragma once
// Options of the trip summary (Report > Trip Reports > Trip Summary): trips
// by date range (start or end date inside it), by trip-id range (compared as
// text) and optionally only the checked trips or the trips of the checked
// tractors, built row by row into the trip summary work table with progress
// and a stop button, then previewed through the start-up TqrTripSummaryForm.

#include "platform/core/date.h"
#include "reports/trips/qr_trip_summary_form.h"

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace ledgrix::ui {
class CheckTree;
}
namespace ledgrix::reports {
class ReportOptionsFrame;
class ReportProblems;
class ReportRun;
class SelectedOnlyOption;
}  // namespace ledgrix::reports

namespace ledgrix::reports::trips {

extern const QString TripIdRangeInfoText;  // the "?" button's information
// "Too many trips are selected (You presently have <n> selected). Solution: Select a maximumn of 100 trips."
QString tripSummaryTooManyTripsText(int selected, int maximum);

class TTripSummarySetupForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxSelectedTrips = 100;

    explicit TTripSummarySetupForm(QWidget* owner = nullptr);
    ~TTripSummarySetupForm() override;

    void FormCreate();
    void printBtnClick();
    void SpeedButton1Click();
    void abortBtnClick();
    void checkOptions(ReportProblems& problems) const;
    bool tractorPageActive() const;
    void showPage(bool tractors);
    // Adds one work-table row for the trip (the work table must be open).
    void BuildWorkTable(std::int32_t tripKey, ledgrix::Date rangeStart, ledgrix::Date rangeEnd);
    TripSummarySort sortOption() const;

    QTabWidget* SetupSelection = nullptr;
    ui::CheckTree* TripSelect = nullptr;
    ui::CheckTree* TruckSelect = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* tripInvertSelectBtn = nullptr;
    QCheckBox* cbIncludeOdometer = nullptr;
    QCheckBox* cbPrintSelect = nullptr;
    QGroupBox* rgSortOption = nullptr;
    QRadioButton* sortItems[3] = {nullptr, nullptr, nullptr};
    QDateEdit* reportStartDate = nullptr;
    QDateEdit* reportEndDate = nullptr;
    QCheckBox* cbDateRange = nullptr;
    QLineEdit* tripIdStartEdit = nullptr;
    QLineEdit* tripIDEndEdit = nullptr;
    QCheckBox* cbTripRange = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QProgressBar* prog = nullptr;
    QPushButton* abortBtn = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* tripSummaryStatusBar = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }
    SelectedOnlyOption& tripSelection() const { return *m_tripSelection; }
    SelectedOnlyOption& truckSelection() const { return *m_truckSelection; }

protected:
    // The first show fills the dialog unless FormCreate already ran.
    void showEvent(QShowEvent* event) override;

private:
    bool m_created = false;
    void runPrint(ReportRun& run);
    SelectedOnlyOption& activeSelection() const;

    ReportOptionsFrame* m_frame = nullptr;
    SelectedOnlyOption* m_tripSelection = nullptr;
    SelectedOnlyOption* m_truckSelection = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTripSummarySetupForm* TripSummarySetupForm = nullptr;

}  // namespace ledgrix::reports::trips
