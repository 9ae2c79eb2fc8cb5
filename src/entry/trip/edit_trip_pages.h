#pragma once
// The trip dialog's own pages: Trip Recap, Trip List and Trip Options. The
// recap's figures come from TripRecap; the list shows the trips beside the
// current trip's lines, read-only (rows change only through their pages'
// checks); the options page edits the company row's input preferences.

#include "data/tables/table_names.h"
#include "entry/trip/trip_page.h"
#include "entry/trip/trip_recap.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"

#include <QHash>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace ledgrix::ui {
class RadioGroupBox;
}

namespace ledgrix::entry {

class TripEntryFlow;

class TripRecapPage final : public TripPageWidget {
public:
    TripRecapPage(TripDialogHost& host, TripEntryFlow& flow, QWidget* parent = nullptr);

    QToolButton* jumpBOFbtn = nullptr;
    QToolButton* jumpPrevBtn = nullptr;
    QToolButton* jumpNextBtn = nullptr;
    QToolButton* jumpEOFBtn = nullptr;
    QPushButton* recapBtnClose = nullptr;
    QPushButton* tripSheetBtn = nullptr;
    ui::DatasetGrid* trTrailerGrid = nullptr;
    ui::DatasetGrid* trDriverGrid = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The text of a recap label by its name ("FuelRecapCount", ...).
    QString labelText(const QString& name) const;

    void DoSummary();
    void DisplaySummary(const data::TripSummary& summary);
    void SetButtons(const QString& position, bool endReached, bool beginningReached);
    void jumpBOFbtnClick() { jump(0); }
    void jumpPrevBtnClick() { jump(1); }
    void jumpNextBtnClick() { jump(2); }
    void jumpEOFBtnClick() { jump(3); }
    void tripSheetBtnClick();
    // After a move by the jump buttons or the keys: the recap again and the
    // buttons set for the move (0 first, 1 prior, 2 next, 3 last).
    void showAfterJump(int which);
    // "<<" and "<" (which 0, 1) do nothing at the beginning, ">" and ">>" at the end.
    bool jumpBlocked(int which) const;

    void enterPage() override { DoSummary(); }
    void leavePage() override;

private:
    void jump(int which);
    QLabel* figure(const char* name);

    TripEntryFlow& m_flow;
    QHash<QString, QLabel*> m_labels;
};

class TripListPage final : public TripPageWidget {
public:
    TripListPage(TripDialogHost& host, TripEntryFlow& flow, QWidget* parent = nullptr);

    ui::DatasetGrid* RxDBGrid6 = nullptr;   // trips
    ui::DatasetGrid* RxDBGrid10 = nullptr;  // revenue
    ui::DatasetGrid* RxDBGrid7 = nullptr;   // fuel
    ui::DatasetGrid* RxDBGrid11 = nullptr;  // other expenses
    ui::DatasetGrid* tldrivergrid = nullptr;
    ui::DatasetGrid* tltrailergrid = nullptr;
    ui::DatasetGrid* tlmileagegrid = nullptr;
    ui::DatasetNavigator* driverNav = nullptr;
    ui::DatasetNavigator* trailerNav = nullptr;

    void enterPage() override;
    void leavePage() override;
    // The grids read their datasets only while the page is shown: the trip
    // and line tables are large, and a grid reads every row it shows.
    void attachGrids(bool on);

private:
    // A grid and what it shows: the given columns, or every field of its
    // dataset; captions from the fields of `table`.
    struct Shown {
        ui::DatasetGrid* grid;
        db::Dataset* dataset;
        const data::tables::TableName* table;
        std::vector<ui::GridColumn> columns;
    };
    ui::DatasetGrid* listGrid(const char* name, db::Dataset* dataset, const data::tables::TableName& table,
                              std::vector<ui::GridColumn> columns = {});

    TripEntryFlow& m_flow;
    std::vector<Shown> m_grids;
};

class TripOptionsPage final : public TripPageWidget {
public:
    TripOptionsPage(TripDialogHost& host, data::GlobalPreferences* preferences, QWidget* parent = nullptr);

    QCheckBox* NewTripNoEdit = nullptr;
    QCheckBox* SkipOdometerEdit = nullptr;
    QCheckBox* AutoInsertEdit = nullptr;
    QCheckBox* CheckFuelAgainstMileage = nullptr;
    ui::RadioGroupBox* DefaultMileageEntryEdit = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* editDriversBtn = nullptr;
    QPushButton* editTractorsBtn = nullptr;
    QPushButton* editTrailersBtn = nullptr;
    QPushButton* editTripCodesBtn = nullptr;
    QPushButton* editTruckStopsBtn = nullptr;
    QPushButton* toCloseBtn = nullptr;
    QStatusBar* toStatusBar = nullptr;

    // "Update Preferences": a changed company row posted and the preferences
    // loaded again; `odometerFieldsChanged` then sets the Trip page's fields.
    void BitBtn1Click();
    // The five editor buttons, told apart by the button's name.
    void editDriversBtnClick(const QString& buttonName);

    std::function<void()> odometerFieldsChanged;
    // "&Close" runs the Other Road Expenses page's close.
    std::function<void()> closeClicked;

private:
    data::GlobalPreferences* m_preferences;
};

}  // namespace ledgrix::entry
