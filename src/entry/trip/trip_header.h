#pragma once
// The trip header's operations on the data module's TripTable: Add with an
// automatic or a typed number, Edit, Save with its checks, the widening of the
// trip dates to the trip's detail lines and the group code, Delete with every
// detail row, the end-date and Trip ID checks, and the Trip page's cancel and
// close. The driver and trailer lists are the TripCrew's.
//
// Save and Delete each run in one transaction: a refused or failed post or
// delete leaves the stored trip and its rows as they were. Boxes go through
// the message service; what the page shows is told through the callbacks.
//
// Several programs may add trips to one data set at once. An automatic
// number is shown at Add but not reserved: Save stores the trip under the
// next free number when another program took it meanwhile (checked again
// inside the save's write transaction, which no other program can enter) and
// tells the clerk. A typed number that is taken is refused.

#include "data/data_module.h"
#include "data/guarded_save.h"
#include "data/utility_proc.h"
#include "entry/trip/trip_crew.h"
#include "entry/trip/trip_page.h"
#include "platform/core/date.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace ledgrix::entry {

// The trip dates once widened to the detail lines.
struct TripDates {
    ledgrix::Date start;
    ledgrix::Date end;
    bool widened = false;  // either date moved
};

class TripHeader {
public:
    // Day 33233 of the day count starting 30 December 1899: 26 December 1990,
    // the earliest trip date Save accepts.
    static ledgrix::Date earliestTripDate();

    TripHeader(data::TzynDataModule& module, TripEntryState& state, TripCrew& crew,
               const data::GlobalPreferences& preferences);
    TripHeader(const TripHeader&) = delete;
    TripHeader& operator=(const TripHeader&) = delete;

    db::Table& trips() const { return m_module.TripTable; }
    bool tripEditing() const;  // the trip row is in Edit or Insert
    // TripKey of the trip row (the buffer while editing); 0 when none.
    std::int32_t currentTripKey() const;

    // ---- the rules of Save, on their own
    // The lines of Save's check box, in the order driver, trailer, tractor, dates.
    static QStringList saveCheckLines(int driverCount, int trailerCount, bool tractorEmpty, ledgrix::Date start,
                                      ledgrix::Date end);
    // The trip's dates widened to the earliest and latest dates of its stored
    // mileage, fuel, revenue and expense lines.
    TripDates widenedDates(std::int32_t tripKey, ledgrix::Date start, ledgrix::Date end);
    // The group code by GroupCodeFrom: of the first driver of the Selected
    // Drivers list (0), the first trailer of Selected Trailers (1) or the
    // tractor `truckNo` (2). Empty when the source has none.
    QString groupCode(std::int32_t truckNo) const;
    // Another trip than `tripKey` holds the Trip ID.
    bool tripIdInUse(const QString& tripId, std::int32_t tripKey);

    // ---- operations
    enum class AddResult { Refused, Cancelled, Added };
    AddResult add();
    void edit();
    // True when the trip and its changed lists were stored.
    bool save();
    // True when the trip and its rows were deleted.
    bool deleteTrip();
    // Leaving the end date: the informing date messages.
    void checkEndDate();
    // Leaving the Trip ID of a new trip: a Trip ID in use is refused (false);
    // the typed ID stays for correction.
    bool checkTripId();
    // Leaving the end odometer with both odometer edits holding text: an end
    // reading below the start asks to swap them (OK) or to re-enter (Cancel:
    // false, the focus goes back to the start reading).
    bool checkOdometers(bool bothHaveText);
    // Ending minus starting odometer as a plain number; "" while either is
    // blank or the end is below the start.
    QString odometerMilesText() const;
    // Cancel (and Ctrl+X with `modifiedOnly`): a pending change is saved on Yes
    // (as Save), dropped on No. True when the entry ended.
    bool cancelEntry(bool modifiedOnly = false);
    // Close from the Trip page: Yes saves as Save does; true when the dialog
    // may end (false when Save refused and the trip stays in its state).
    bool close();
    // Before the search dialog: false when the user stays with the entry.
    bool readyForSearch();
    // Drops every pending entry of the trip tables and reloads the lists.
    void discardEntry();

    // The page's part.
    std::function<std::optional<std::int32_t>()> askTripNumber;  // TGetTripNumber; nullopt: cancelled
    std::function<void(bool)> setNavigatorEnabled;               // tripNav
    std::function<void(bool)> setNumberEditable;                 // TripNumberEdit writable
    std::function<void()> focusFirstControl;                     // SetActiveControl
    std::function<void()> clearTotalMiles;                       // TotalMiles emptied
    std::function<void()> focusTripId;                           // TripIDEdit
    std::function<void()> clearOdometerGrid;                     // ClearOdoGrid and OdoGridModified
    // Saves and deletes go through this guarded save; the page gives it the
    // words of its form (data::formWords).
    void setConflictWords(data::FieldWords words) { m_save = data::GuardedSave(std::move(words)); }

private:
    enum class Answered { Saved, Refused, Dropped };
    // The question of cancel and close about a pending change.
    Answered askToSave(bool modifiedOnly);
    bool pending(bool modifiedOnly) const;
    bool hasChanges() const;
    bool postTrip();
    // The duplicate Trip ID message; the ID is emptied.
    void refuseTripId(const QString& tripId);
    // With an automatic number: the trip row takes the next free number when
    // its own is stored already.
    void takeFreeNumber();
    void endEntry();
    static void call(const std::function<void()>& f) {
        if (f)
            f();
    }
    void callBool(const std::function<void(bool)>& f, bool on) const {
        if (f)
            f(on);
    }

    data::TzynDataModule& m_module;
    TripEntryState& m_state;
    data::GuardedSave m_save;
    TripCrew& m_crew;
    const data::GlobalPreferences& m_preferences;
    // The automatic number shown for the new trip being entered; 0 while
    // none is (a typed number, an edit, no entry).
    std::int32_t m_automaticNumber = 0;
};

}  // namespace ledgrix::entry
