#pragma once
// The trip dialog's Mileage page: the trip's mileage lines (MileageGrid) over
// the inner page control `Mileage` with one page per entry scheme: "Mileage"
// (one line at a time), "Odometer" (the odometer grid) and "Route" (a stored
// route's segments). The page binds controls and asks; MileageEntry,
// RouteScheme and OdometerGrid do the reading, writing and checking.
//
// This file and edit_trip_mileage_page.cpp hold the page itself: entering,
// switching between the schemes, the key table and the keys. Each scheme's
// controls and handlers are in a unit of their own:
// edit_trip_mileage_scheme.cpp, edit_trip_odometer_scheme.cpp and
// edit_trip_route_scheme.cpp.

#include "entry/trip/mileage_entry.h"
#include "entry/trip/odometer_grid.h"
#include "entry/trip/route_scheme.h"
#include "entry/trip/trip_page.h"
#include "platform/db/dataset.h"
#include "platform/ui/control_helpers.h"

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;

namespace ledgrix::ui {
class DatasetGrid;
}

namespace ledgrix::entry {

class MileagePage final : public TripPageWidget {
    Q_OBJECT
public:
    explicit MileagePage(TripDialogHost& host, QWidget* parent = nullptr);
    ~MileagePage() override;

    void enterPage() override;
    void addClick() override;
    void delClick() override;
    void editClick() override;
    void saveClick() override;
    void closeClick() override;
    bool escapeAllowed() const override;
    // In the odometer grid, Ctrl+X asks "Cancel entry" and starts the grid over.
    bool ctrlXTaken() override;
    void focusFirstControl() override;
    void showTripInfo() override;
    // After a move to another trip: its scheme page and lines, as on entering.
    void showTrip() override { enterPage(); }

    // ClearOdoGrid: one empty, unlocked row.
    void clearOdoGrid();
    // Ctrl+X in the odometer grid: "Cancel entry" and, on Yes, the grid starts over.
    void odoCancelEntry();
    // The inner page control shows its "Mileage" page.
    bool mileageSchemePageActive() const;
    MileageScheme shownScheme() const { return m_shown; }

    // ---- published handlers
    void msAddBtnClick();
    void msEditBtnClick();
    void msDelBtnClick();
    void msSaveBtnClick();
    void mileageCloseBtnClick();
    void calcMilesBtnClick();
    void osAddBtnClick();
    void osDelBtnClick();
    void osSaveBtnClick();
    void odometerCloseBtnClick();
    void rsAddBtnClick();
    void rsSaveBtnClick();
    void RouteSelectClick();
    void SpeedButton7Click();

    const OdometerGrid& odometerGrid() const { return m_odo; }

    // ---- controls (object names as the dialog's)
    ui::DatasetGrid* MileageGrid = nullptr;
    QTabWidget* Mileage = nullptr;
    QWidget* PageMileageScheme = nullptr;
    QWidget* PageOdometerScheme = nullptr;
    QWidget* PageRouteScheme = nullptr;

    QLineEdit* mileStateSelect = nullptr;
    QLineEdit* mileDateEdit = nullptr;
    QLineEdit* TMLEdit = nullptr;
    QLineEdit* TMEEdit = nullptr;
    QLineEdit* NTMLEdit = nullptr;
    QLineEdit* NTMEEdit = nullptr;
    QLineEdit* mileCommentEdit = nullptr;
    QPushButton* msAddBtn = nullptr;
    QPushButton* msEditBtn = nullptr;
    QPushButton* msDelBtn = nullptr;
    QPushButton* msSaveBtn = nullptr;
    QPushButton* mileageCloseBtn = nullptr;
    QGroupBox* gbTripMileage = nullptr;
    QLabel* totalMilMiles = nullptr;
    QLabel* remainingMilMiles = nullptr;
    QPushButton* calcMilesBtn = nullptr;
    QLabel* msStartDateLabel = nullptr;
    QLabel* msEndDateLabel = nullptr;
    QLabel* msTripNumberLabel = nullptr;
    QStatusBar* MileageStatusBar = nullptr;

    QTableWidget* odoGrid = nullptr;
    QLabel* totalOdoMiles = nullptr;
    QLabel* remainingOdoMiles = nullptr;
    QLabel* gridLocked = nullptr;
    QPushButton* osAddBtn = nullptr;
    QPushButton* osEditBtn = nullptr;
    QPushButton* osDelBtn = nullptr;
    QPushButton* osSaveBtn = nullptr;
    QPushButton* odometerCloseBtn = nullptr;
    QStatusBar* OdometerStatusBar = nullptr;

    QListWidget* RouteSelect = nullptr;
    QTableWidget* RouteSegGrid = nullptr;
    QPushButton* rsAddBtn = nullptr;
    QPushButton* rsSaveBtn = nullptr;
    QPushButton* routeBtnClose = nullptr;
    QStatusBar* RouteStatusBar = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMileagePage();
    void buildOdometerPage();
    void buildRoutePage();
    void showScheme(MileageScheme scheme);
    void MileageChange(MileageScheme scheme);
    void schemeTabChanged(int index);
    void showTotals();
    // Another program saved the trip or its lines: the shown totals follow.
    void othersSaved();
    void showOdoTotal();
    void showOdoRemaining();
    // Odometer grid: the widget shows the model's cells and lock.
    void ShowGridState(bool locked);
    void showOdoCells();
    void odoCellEntered(int row, int column);
    bool odoKeyPress(QKeyEvent& key);
    // The odometer grid's Tab; true when it leaves the grid for the next control.
    bool odoTab(bool backward);
    void odoMoveTo(int row, int column);
    void showRouteRows();
    void routeDateEdited(int row, int column);
    void setInfoLabels(QLabel* start, QLabel* end, QLabel* number) const;

    MileageEntry m_entry;
    OdometerGrid m_odo;
    RouteScheme m_route;
    ui::KeyPresses m_odoPresses;   // keys pressed in the odometer grid, with their modifiers
    MileageScheme m_shown = MileageScheme::Mileage;
    db::DataSource m_tripWatch;
    db::DataSource m_linesWatch;
    bool m_showingCells = false;   // the widget is being filled from a model
    bool m_freshCell = true;       // the next typed key replaces the cell's text
};

}  // namespace ledgrix::entry
