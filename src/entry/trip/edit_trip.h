#pragma once
// The trip entry dialog (Actions > Enter Trips): the page control with the
// Trip, Mileage, Fuel, Other Road Expenses, Revenue, Trip Recap, Trip List and
// Trip Options pages, the leave check and entry steps of every page change,
// the key table, and what showing and closing the dialog does to the tables.
// Each page is a TripPageWidget over a logic unit of its own; the table steps
// of the dialog itself are TripEntryFlow's.

#include "data/dialog_registry.h"
#include "entry/trip/trip_entry_flow.h"
#include "entry/trip/trip_page.h"
#include "platform/ui/control_helpers.h"

#include <QDialog>
#include <QTabWidget>
#include <array>

class QStatusBar;

namespace ledgrix::entry {

class FuelPage;
class MileagePage;
class RevenuePage;
class RoadExpensePage;
class TripHeaderPage;
class TripRecapPage;
class TripListPage;
class TripOptionsPage;

// The page control `TripItems`: a page changes only through the dialog's
// leave check, never by the tab bar or the tab widget's own keys.
class TripPageControl final : public QTabWidget {
public:
    explicit TripPageControl(QWidget* parent = nullptr);
    // Asked when the user clicks another tab.
    std::function<void(int index)> onPageWanted;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TEditTrip : public QDialog, public data::EditTripView, public TripDialogHost {
    Q_OBJECT
public:
    explicit TEditTrip(QWidget* owner = nullptr);
    ~TEditTrip() override;

    TripPageControl* TripItems = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* TripStatusBar = nullptr;
    TripHeaderPage* PageTripItems = nullptr;
    MileagePage* PageMileageItems = nullptr;
    FuelPage* PageFuelExpense = nullptr;
    RoadExpensePage* PageRoadExpense = nullptr;
    RevenuePage* PageRevenueItems = nullptr;
    TripRecapPage* PageTripRecap = nullptr;
    TripListPage* PageTripList = nullptr;
    TripOptionsPage* PageTripOptions = nullptr;

    TripPageWidget* page(data::TripPage which) const;
    TripEntryFlow& flow() { return m_flow; }

    // ---- handlers
    void FormShow();
    void FormClose();
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void TripItems_Changing(bool& allow, int pageIndex);
    void TripItems_Change(int pageIndex);
    // A page change the user asked for: the leave check of the page shown,
    // then the entry steps of `pageIndex`. False when refused.
    bool changePage(int pageIndex);
    void CloseBtnClick();
    void cancelBtnClick();
    void SetActiveControl();
    bool TripTablesInBrowseMode() const { return m_flow.tripTablesInBrowseMode(); }

    // ---- TripDialogHost
    TripEntryState& state() override { return m_state; }
    const data::GlobalPreferences& preferences() const override;
    bool returnToTripPage() override;
    void showTripPageDirectly() override;
    void showCalculator() override;
    void clearOdometerGrid() override;
    QWidget* dialogWidget() override { return this; }

    // ---- data::EditTripView
    bool isVisible() const override { return QDialog::isVisible(); }
    data::TripPage activePage() const override;
    bool mileageSchemePageActive() const override;
    bool detailEntryAllowed() const override { return m_state.DetailEntryAllowed; }
    bool tripInserting() const override { return m_state.TripInserting; }
    void setTripInserting(bool on) override { m_state.TripInserting = on; }
    void setTripListKey(std::int32_t key) override;
    void setLastChangedField(const QString& name) override { m_state.LastChangedField = name; }
    void setDriversChanged(bool on) override { m_state.DriversChanged = on; }
    void setTrailersChanged(bool on) override { m_state.TrailersChanged = on; }
    void showTripNumber(std::int32_t tripKey) override;
    QString startOdometerText() const override;
    QString endOdometerText() const override;
    void setTotalMilesText(const QString& text) override;
    bool selectTrailerGridVisible() const override;
    void loadPickGrids(std::int32_t tripKey) override;
    void showMileageInfo(data::TripPage page) override;
    void focusAddButton(data::TripPage page) override;
    void setFuelDriverItems(const std::vector<std::pair<QString, QString>>& shownAndValue) override;
    std::vector<QString> fuelDriverValues() const override;
    void selectFuelDriver(int index) override;
    QString selectedFuelDriverValue() const override;
    QString selectedItemCodeValue() const override;

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPages();
    bool tripKeysPage() const;
    // The key table's trip moves: none while a list, the odometer grid or a
    // row holds a change; the page shown then shows the trip moved to.
    bool mayMoveTrip() const;
    void moveTrip(TripEntryFlow::Move move);
    void stepTrip(bool forward);
    void showPageQuietly(int index);
    // The leave check's step of the page `pageIndex` (the page left, or the
    // Trip page on a return to it).
    void leavingPage(int pageIndex);
    // The Trip page's entry steps, then the Trip page shown.
    void enterTripPage();

    TripEntryFlow m_flow;
    TripEntryState m_state;
    ui::KeyPresses m_presses;
    data::GlobalPreferences m_defaultPreferences;
    std::array<TripPageWidget*, 8> m_pages{};
    QString m_previousDateFormat;
    bool m_closing = false;
    bool lineEditEnded();
    data::DialogRegistration<data::EditTripView> m_registration{this};
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTrip* EditTrip = nullptr;

}  // namespace ledgrix::entry
