#pragma once
// Options of the trip list (Report > Trip Reports > Trip List): trips by
// start-date range, optionally only the checked trips or the trips of the
// checked tractors, in one of three orders, read into the shared query and
// previewed through TqrTripList.

#include "platform/core/date.h"
#include "reports/trips/trip_list_query.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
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

// "Too many trips are selected (You presently have <n> selected). Solution: Select a maximum 100 trips."
QString tripListTooManyTripsText(int selected, int maximum);

class TtripListSetup : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxSelectedTrips = 100;

    explicit TtripListSetup(QWidget* owner = nullptr);
    ~TtripListSetup() override;

    // Fills the trees and proposes the options (done on the first show).
    void FormCreate();
    void printBtnClick();
    void checkOptions(ReportProblems& problems) const;
    TripListOptions options() const;
    bool tractorPageActive() const;
    void showPage(bool tractors);
    // " Tractors" or " Trips": the page the last Print used.
    const QString& selectionWord() const { return m_selectionWord; }
    ledgrix::Date earliestTripDate() const { return m_earliestTrip; }

    QTabWidget* SetupSelection = nullptr;
    QWidget* TripSelectPage = nullptr;
    QWidget* TruckSelectPage = nullptr;
    ui::CheckTree* TripSelect = nullptr;
    ui::CheckTree* TruckSelect = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* tripInvertSelectBtn = nullptr;
    QCheckBox* cbDateRange = nullptr;
    QCheckBox* cbPrintSelect = nullptr;
    QGroupBox* rgSortOption = nullptr;
    QRadioButton* sortItems[3] = {nullptr, nullptr, nullptr};
    QDateEdit* reportStartDate = nullptr;
    QDateEdit* reportEndDate = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* tripListStatusBar = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }
    SelectedOnlyOption& tripSelection() const { return *m_tripSelection; }
    SelectedOnlyOption& truckSelection() const { return *m_truckSelection; }

protected:
    // The first show fills the dialog unless FormCreate already ran.
    void showEvent(QShowEvent* event) override;

private:
    bool m_created = false;
    void runPrint(ReportRun& run);
    void dateChanged(const QDate& date);
    SelectedOnlyOption& activeSelection() const;

    ReportOptionsFrame* m_frame = nullptr;
    SelectedOnlyOption* m_tripSelection = nullptr;
    SelectedOnlyOption* m_truckSelection = nullptr;
    ledgrix::Date m_earliestTrip;
    QString m_selectionWord = QStringLiteral(" Trips");
};

// The dialog while a command shows it; nullptr otherwise.
inline TtripListSetup* tripListSetup = nullptr;

}  // namespace ledgrix::reports::trips
