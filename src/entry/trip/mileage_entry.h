#pragma once
// Mileage entry apart from the Mileage page's widgets: which entry scheme a
// trip keeps, the one-line-at-a-time "M" lines with their checks, the trip
// mileage totals, the reading and writing of a trip's lines that the other
// schemes share (route_scheme.h, odometer_grid.h) and the "Current Trip
// Information" texts.
//
// Lines live in the data module's tripMileageTable (zynTripMileage.db),
// which the dialog keeps filtered to the current trip while the page is
// shown; writes go through the table so its post rules fill MileKey and
// TripKey. Miles are four-decimal fixed point. Boxes go through the message
// service; the page supplies focus callbacks.

#include "data/data_module.h"
#include "data/guarded_save.h"
#include "data/others_changes.h"
#include "data/utility_proc.h"
#include "entry/master/mileage_words.h"
#include "entry/trip/detail_line_save.h"
#include "entry/trip/trip_page.h"
#include "platform/core/date.h"
#include "platform/core/fixed.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ledgrix::entry {

// CellToAmount: a grid cell's text as fixed point: trimmed, one leading "$"
// dropped; empty or no number gives 0; more than four decimals round half to even.
ledgrix::Fixed CellToAmount(const QString& text);
// The shortest plain decimal: no separators, no trailing zeros ("120", "12.5").
QString plainNumber(ledgrix::Fixed value);

// The refusal of a key that no state or province code can follow: `typed` is
// the code as it would read with the key ("Z", "IZ").
QString unknownStateMessage(const QString& typed);
// A stored state or province code (the data module's StateIdList).
bool knownState(const QString& code);

// One stored mileage line as the schemes read and write it. Miles in the
// order TML, TME, NTML, NTME.
struct MileageLine {
    ledgrix::Date itemDate;
    QString stateId;
    QString routeKey;
    ledgrix::Fixed odometerReading;
    std::array<ledgrix::Fixed, 4> miles{};
    QString scheme;
};

// The trip's lines in date order (ties by MileKey). False when they could not be read.
bool readTripLines(std::int32_t tripKey, std::vector<MileageLine>& lines);
// The trip's stored lines as a screen begins from them; null when the
// lines cannot be read.
std::unique_ptr<db::LoadedRows> loadTripLines(std::int32_t tripKey);
// A mileage line for the clerk: "for IA".
data::RowName mileageLineName();

// What a write of lines checks inside its transaction: that the trip is
// still stored, and that no other program changed the rows `from` (the
// trip's lines, a route's segments) since its screen was filled. On a change
// nothing is written and the box names `what` and ends with `next`. When the
// trip was deleted meanwhile, nothing is written either: after its box the
// tables catch up (catchUpAfterDeletion) and `tripGone` runs.
struct StoredRowsCheck {
    db::LoadedRows* from = nullptr;
    QString what;
    QString next;
    data::RowName name;
    std::function<void(bool tripLeft)> tripGone;
};
// Replaces every line of the trip by `lines`, in one transaction: on any
// failure (shown as an error) the stored lines stay as they were.
bool replaceTripLines(std::int32_t tripKey, const std::vector<MileageLine>& lines,
                      const StoredRowsCheck& check = {});
// Appends `lines` to the trip, all or none.
bool appendTripLines(std::int32_t tripKey, const std::vector<MileageLine>& lines,
                     const StoredRowsCheck& check = {});

enum class MileageScheme { Mileage, Odometer, Route };

// "Start Date: ...", "End Date: ...", "Trip Number: ..." of MileageInfoLabels.
struct TripInfoTexts {
    QString startDate;
    QString endDate;
    QString tripNumber;
};
TripInfoTexts MileageInfoLabels(const data::TripRecord& trip, std::int32_t tripKey);
// The six lines of the trip information box, from the trip table's current row.
QString tripInformationText(const data::TripRecord& trip);

class MileageEntry {
public:
    MileageEntry(TripEntryState& state, const data::GlobalPreferences& preferences);
    MileageEntry(const MileageEntry&) = delete;
    MileageEntry& operator=(const MileageEntry&) = delete;

    db::Table& lines() const;
    bool editing() const;
    bool modified() const { return editing() && lines().modified(); }

    // The scheme of the trip's first line in date order ("O", "R"; anything
    // else "M"); a trip without lines takes the default preference.
    static MileageScheme schemeOf(std::int32_t tripKey, std::uint8_t defaultMileageEntryType);
    static bool tripHasLines(std::int32_t tripKey);
    // MileageChanging: whether the scheme page `leaving` may be left (its box
    // shown when not).
    bool mayLeaveScheme(MileageScheme leaving, bool gridModified, bool gridLocked, std::int32_t tripKey) const;

    // Recalc: the totals labels' texts, blank when there is nothing to show.
    void calcMiles();
    // The same texts again from what is stored, without a box (another
    // program saved the trip or its lines).
    void refreshTotals();
    const QString& totalText() const { return m_totalText; }
    const QString& remainingText() const { return m_remainingText; }

    // msAddBtnClick: true when a line was started.
    bool addLine();
    // msEditBtnClick.
    void editLine();
    // msDelBtnClick: true when a line was deleted.
    bool delLine();
    // msSaveBtnClick: true when the line was stored (a next one is started).
    bool saveLine();
    // A move in the grid of lines that saves the line on the way posts a
    // line in edit as Save's post does, with its checks and its trip checked
    // under the write lock; false when it stays (told). In the middle of
    // changing rows, the page is left as it is after the box of a deletion,
    // for Save or Ctrl+X.
    bool postOnTheWay() { return !editing() || postLine(false); }
    // mileageCloseBtnClick's own step: false when the page must stay (a Yes
    // without a date keeps the line in edit); otherwise pending lines are
    // stored or dropped as answered.
    bool closeLines();
    // mileDateEditExit with the typed date: false when refused.
    bool lineDateExit(ledgrix::Date date);
    // The date error of Save and Close.
    static QString dateRequiredMessage(const data::TripRecord& trip);

    std::function<void()> focusFirstControl;
    // The totals' texts changed: the page shows them before anything asks.
    std::function<void()> totalsChanged;
    // Puts the focus in the control of a line field ("StateID", "TaxableMilesLoaded").
    std::function<void(const QString& field)> focusField;
    // The line being edited, saved or deleted, or its trip, was deleted
    // meanwhile: the edit is dropped and the trip table is on a stored trip
    // again, which the page shows as on entering; `tripLeft` is false when no
    // trip is left.
    std::function<void(bool tripLeft)> storedTripShown;

    // Saves and deletes go through this guarded save; the page gives it the
    // words of its form (data::formWords).
    void setConflictWords(data::FieldWords words) { m_save = data::GuardedSave(std::move(words)); }

private:
    // The line's first value Save refuses (a state no code of the list, a
    // negative mile field), shown as an error with the focus in its control.
    bool lineAcceptable();
    // The totals' texts from the stored trip and lines; false when a reading is missing.
    bool readTotals();
    // `showStored`: after the box of a deletion the page shows a stored trip.
    bool postLine(bool showStored = true);
    // The line as its save and delete check it.
    DetailLine storedLine() const;
    // After the box for a line or trip deleted meanwhile: the edit is dropped and
    // the tables read what is stored, the trip table moving on from a trip
    // deleted with it.
    void showStoredLines();
    void startLine();

    TripEntryState& m_state;
    const data::GlobalPreferences& m_preferences;
    QString m_totalText;
    QString m_remainingText;
    data::GuardedSave m_save;
};

}  // namespace ledgrix::entry
