#pragma once
// What the pages of the trip entry dialog share and how the dialog drives
// them. TEditTrip owns one TripEntryState (its own fields and its unit's
// variables) and hands every page the TripDialogHost; each page is a
// TripPageWidget whose virtuals the dialog calls from its page control and its
// key table. A page's logic lives in a unit of its own that tests drive
// without a window; the page binds controls and asks.

#include "data/dialog_registry.h"
#include "data/utility_proc.h"

#include <QString>
#include <QWidget>
#include <cstdint>

namespace ledgrix::entry {

// TEditTrip's fields and the shared variables of its unit; all start false,
// zero or empty.
struct TripEntryState {
    bool DriversChanged = false;      // Selected Drivers holds unsaved changes
    bool TrailersChanged = false;     // Selected Trailers holds unsaved changes
    std::int32_t NewTripNumber = 0;   // accepted by the trip number dialog
    bool DetailEntryAllowed = false;  // a detail page started a line itself
    QString LastChangedField;         // last changed field of a fuel/expense/revenue line
    bool TripInserting = false;       // the trip row is being inserted, not edited
    std::int32_t TripListKey = 0;     // trip chosen by keyboard moves; 0 when none
    bool OdoGridModified = false;     // the odometer grid holds unsaved typing
    bool AutoInsertingMileage = false;  // the Mileage page's entry step is adding a line itself
    std::uint16_t LookupItemIndex = 0;  // the Fuel page's default trip-code position ("TF")
    QString DriverSearchText;         // type-ahead of the driver selection list
    QString TrailerSearchText;        // type-ahead of the trailer selection list
};

// What a page asks of the dialog.
class TripDialogHost {
public:
    virtual ~TripDialogHost() = default;
    virtual TripEntryState& state() = 0;
    virtual const data::GlobalPreferences& preferences() const = 0;
    // The common tail of every page's Close: the leave check as for leaving
    // the Trip page, then the Trip page's entry steps and the Trip page shown.
    // False when the leave check refused (the page stays).
    virtual bool returnToTripPage() = 0;
    // The page shown.
    virtual data::TripPage activePage() const = 0;
    // No stored trip is left for the page shown (another program deleted
    // the last one): the Trip page's entry steps and the Trip page shown at
    // once, without the leave check, which would refuse to leave for want
    // of a trip.
    virtual void showTripPageDirectly() = 0;
    // The calculator pop-up of every page's calculator button.
    virtual void showCalculator() = 0;
    // Empties the odometer grid (ClearOdoGrid) and clears OdoGridModified.
    virtual void clearOdometerGrid() = 0;
    // The dialog: owner of sub-dialogs and editors.
    virtual QWidget* dialogWidget() = 0;
};

// A page of the trip dialog's page control `TripItems`.
class TripPageWidget : public QWidget {
public:
    TripPageWidget(TripDialogHost& host, data::TripPage page, QWidget* parent = nullptr)
        : QWidget(parent), m_host(host), m_page(page) {}

    data::TripPage page() const { return m_page; }

    // The page's part of the leave check's step 6 (its filters and indexes
    // undone); runs only when the change is allowed.
    virtual void leavePage() {}
    // The page's own show step and its entry step (the dialog has read the
    // trip key and put the trip table back on its primary index).
    virtual void enterPage() {}
    // Ctrl+A, Ctrl+D, Ctrl+E, Ctrl+S on this page.
    virtual void addClick() {}
    virtual void delClick() {}
    virtual void editClick() {}
    virtual void saveClick() {}
    // Esc on this page and its Close button: its own save or cancel step,
    // then host().returnToTripPage().
    virtual void closeClick() { m_host.returnToTripPage(); }
    // Esc does nothing while this is false (the Mileage page with a modified odometer grid).
    virtual bool escapeAllowed() const { return true; }
    // Ctrl+X where the page has a rule of its own for it, before the
    // dialog's cancel; true when the page took the key.
    virtual bool ctrlXTaken() { return false; }
    // SetActiveControl: focus to the page's first entry control.
    virtual void focusFirstControl() {}
    // MileageInfoLabels with this page's three information labels.
    virtual void showTripInfo() {}
    // The trip table moved to another trip while this page is shown: every
    // list and label of the page shows that trip.
    virtual void showTrip() { showTripInfo(); }
    // After the box for a trip or line deleted meanwhile, the tables caught
    // up: the stored trip the trip table moved to, or the Trip page when no
    // trip is left.
    void showStoredTrip(bool tripLeft) {
        if (tripLeft)
            showTrip();
        else
            m_host.showTripPageDirectly();
    }
    // The data module's rules give the focus to this page's Add button.
    virtual void focusAddButton() {}

protected:
    TripDialogHost& host() const { return m_host; }

private:
    TripDialogHost& m_host;
    data::TripPage m_page;
};

}  // namespace ledgrix::entry
