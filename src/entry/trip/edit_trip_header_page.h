#pragma once
// The Trip page of the trip dialog: the trip header's data-aware controls on
// TripDS, the driver and trailer selection lists with the trip's Selected
// lists, the header's buttons, the trip navigator and the status lines of the
// dialog's defaults. Its logic is TripHeader's and TripCrew's; the page binds
// controls and asks. The dialog forwards the Trip-page members of its
// EditTripView here.

#include "data/data_module.h"
#include "entry/trip/trip_crew.h"
#include "entry/trip/trip_header.h"
#include "entry/trip/trip_page.h"

#include <QString>
#include <cstdint>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace ledgrix::ui {
class LookupComboBinding;
class DatasetGrid;
class DatasetNavigator;
class EditBinding;
}  // namespace ledgrix::ui

namespace ledgrix::entry {

class TripHeaderPage final : public TripPageWidget {
public:
    explicit TripHeaderPage(TripDialogHost& host, data::TzynDataModule& module, QWidget* parent = nullptr);
    ~TripHeaderPage() override;

    TripHeader& header() { return m_header; }
    TripCrew& crew() { return m_crew; }

    // ---- the header's operations
    void AddBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    // True when the trip was stored.
    bool SaveBtnClick();
    void SearchBtnClick();
    // Cancel: a pending change is saved on Yes, dropped on No.
    void cancelBtnClick();
    // Ctrl+X: as cancel, a change pending only when the trip row is modified.
    void ctrlXCancel();
    // Close and Esc on the Trip page: true when the dialog may end.
    bool CloseBtnClick();
    void EndDateEditExit();
    void TripIDEditExit();
    void EndOdometerEditExit();

    // ---- drivers and trailers
    void AddDriverBtnClick();
    void AddTrailerBtnClick();
    void RemoveDriverBtnClick();
    void RemoveTrailerBtnClick();

    // ---- what the dialog sets and forwards
    // The status lines of TripDefaults and the Trip Number label.
    void refreshStatusLines(const data::GlobalPreferences& preferences);
    // SetOdometerFieldState: the odometer edits and labels off with `skip`.
    void setOdometerFieldState(bool skip);
    // The selection lists' tables and the tractor box read again.
    void reloadSelectionLists();
    void showTripNumber(std::int32_t tripKey);
    QString startOdometerText() const;
    QString endOdometerText() const;
    void setTotalMilesText(const QString& text);
    bool selectTrailerGridVisible() const;
    void loadPickGrids(std::int32_t tripKey);
    void setNavigatorEnabled(bool on);

    // ---- TripPageWidget
    void leavePage() override;
    void enterPage() override;
    void addClick() override { AddBtnClick(); }
    void delClick() override { DelBtnClick(); }
    void editClick() override { EditBtnClick(); }
    void saveClick() override { SaveBtnClick(); }
    void focusFirstControl() override;
    // The Selected lists of the trip shown read again (unless they hold
    // changes), and its odometer miles.
    void showTrip() override;

    // Controls, named as the dialog's form names them.
    QLineEdit* TripNumberEdit = nullptr;
    QLabel* TripNumberLabel = nullptr;
    QLineEdit* TripIDEdit = nullptr;
    QComboBox* TruckLookup = nullptr;
    QLineEdit* StartDateEdit = nullptr;
    QLineEdit* EndDateEdit = nullptr;
    QToolButton* StartDateCalendar = nullptr;
    QToolButton* EndDateCalendar = nullptr;
    QLabel* StartOdometerLabel = nullptr;
    QLineEdit* StartOdometerEdit = nullptr;
    QLabel* EndOdometerLabel = nullptr;
    QLineEdit* EndOdometerEdit = nullptr;
    QLabel* TotalMiles = nullptr;
    QPlainTextEdit* EditComment = nullptr;
    ui::DatasetGrid* driverSelect = nullptr;
    ui::DatasetGrid* trailerSelect = nullptr;
    QTableWidget* SelectDriverGrid = nullptr;
    QTableWidget* SelectTrailerGrid = nullptr;
    QPushButton* AddDriverBtn = nullptr;
    QPushButton* RemoveDriverBtn = nullptr;
    QPushButton* AddTrailerBtn = nullptr;
    QPushButton* RemoveTrailerBtn = nullptr;
    QLabel* LsearchStr = nullptr;
    QGroupBox* TripDefaults = nullptr;
    QLabel* TripNumberStatus = nullptr;
    QLabel* OdometerEntryStatus = nullptr;
    QLabel* MileageSchemeStatus = nullptr;
    QLabel* GroupFromStatus = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* cancelBtn = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SearchBtn = nullptr;
    ui::DatasetNavigator* tripNav = nullptr;
    QLabel* RzDBStateStatus5 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    void build();
    void connectControls();
    void showPickRows(QTableWidget* grid, const PickRows& rows);
    void showCrew();
    void followTractor();
    void updateStateLabel();
    void showOdometerMiles();
    bool selectionListKey(TripCrew::List list, int key, const QString& text);

    data::TzynDataModule& m_module;
    TripCrew m_crew;
    TripHeader m_header;
    std::unique_ptr<Private> m_private;
};

}  // namespace ledgrix::entry
