/*
 * Carries a trip record through its entry: adding, editing, saving, deleting and discarding it,
 * with checks on its dates, Trip ID and odometer readings. save validates the fields, settles the
 * trip number, widens the dates over the detail lines, fills in the group code and hands over to
 * postTrip, which writes the trip row and the changed driver and trailer lists in one transaction.
 * An entry is spread over the trip table's edit state, the flags in TripEntryState, the lists in
 * TripCrew and m_automaticNumber, so these must be reset together, as discardEntry does. The page
 * is reached only through callbacks.
 */
#include "entry/trip/trip_header.h"

#include "data/date_utils.h"
#include "data/db_tools.h"
#include "data/others_changes.h"
#include "data/stored_references.h"
#include "data/tables/table_names.h"
#include "platform/db/database.h"
#include "platform/db/dataset_editing.h"
#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"

#include <QDebug>

namespace ledgrix::entry {

using db::Dataset;
using db::Value;

namespace {

const QString TripKeyField = QStringLiteral("TripKey");

// The detail tables whose dates bound a trip, in the order Save reads them.
struct DatedLines {
    const data::tables::TableName& table;
    const char* dateField;
};
constexpr DatedLines WidenedBy[] = {
    {data::tables::TripMileage, "ItemDate"},
    {data::tables::TripFuel, "LogDate"},
    {data::tables::TripRevenue, "ItemDate"},
    {data::tables::TripExpense, "ItemDate"},
};

// The trip's rows deleted with it, in the order they go, with what the clerk
// calls them.
struct RowsOfTrip {
    const data::tables::TableName& table;
    // Goes into the error box when deleting these rows fails, so it has to read well before "could
    // not be deleted".
    const char* words;
};
constexpr RowsOfTrip DeletedWithTrip[] = {
    {data::tables::TripDriver, "its drivers"},       {data::tables::TripExpense, "its road expenses"},
    {data::tables::TripFuel, "its fuel purchases"},  {data::tables::TripTrailer, "its trailers"},
    {data::tables::TripRevenue, "its revenue lines"}, {data::tables::TripMileage, "its mileage lines"},
};

bool editing(const Dataset& ds) { return db::isEditing(ds); }

// A row being inserted counts as editing already and is left in that state, so a new trip is not
// turned into an edit.
void putInEdit(db::Table& t) {
    if (!editing(t))
        t.edit();
}

// GroupCode of the row with `key` in a master table; "" when there is none.
QString masterGroupCode(db::Query& adhoc, const data::tables::TableName& table, const char* keyField,
                        std::int32_t key) {
    // Table and column names cannot be bound as parameters, so they are put into the text from
    // constants in this code; only the key is bound.
    adhoc.setSql(QStringLiteral("select GroupCode from \"%1\" where %2 = :key")
                     .arg(table.aliased(), QString::fromLatin1(keyField)));
    adhoc.setParam(QStringLiteral("key"), Value(key));
    adhoc.open();
    const QString code = adhoc.isEmpty() ? QString() : adhoc.field(0).asString();
    adhoc.close();
    return code;
}

}  // namespace

// The earliest date Save accepts, itself included: a trip starting on 26 December 1990 passes, one
// starting the day before is refused.
ledgrix::Date TripHeader::earliestTripDate() { return ledgrix::Date::fromYmd(1990, 12, 26); }

TripHeader::TripHeader(data::TzynDataModule& module, TripEntryState& state, TripCrew& crew,
                       const data::GlobalPreferences& preferences)
    : m_module(module), m_state(state), m_crew(crew), m_preferences(preferences) {}

bool TripHeader::tripEditing() const { return trips().active() && editing(trips()); }

std::int32_t TripHeader::currentTripKey() const {
    db::Table& t = trips();
    // A trip being inserted into an empty table still has a current row, so emptiness counts only
    // when nothing is being edited.
    if (!t.active() || (!editing(t) && t.isEmpty()))
        return 0;
    return static_cast<std::int32_t>(t.field(TripKeyField).asInt());
}

// ---------------------------------------------------------------- Save's rules

QStringList TripHeader::saveCheckLines(int driverCount, int trailerCount, bool tractorEmpty, ledgrix::Date start,
                                       ledgrix::Date end) {
    // Gathers each failed rule instead of stopping at the first, so the clerk sees them in one
    // box. No driver and no tractor, with the rest in order, gives two lines; an empty list means
    // the trip may be saved.
    QStringList lines;
    if (driverCount <= 0)
        lines << QStringLiteral("You must assign a driver to this trip before it can be saved.");
    if (trailerCount <= 0)
        lines << QStringLiteral("You must assign a trailer to this trip before it can be saved.");
    if (tractorEmpty)
        lines << QStringLiteral("You must assign a tractor to this trip before it can be saved.");
    if (start < earliestTripDate() || end < earliestTripDate())
        lines << QStringLiteral("Invalid trip date(s).");
    return lines;
}

// Widens but never narrows. A trip of 5 to 10 March with fuel on the 3rd and revenue on the 12th
// comes back as 3 to 12 March with widened set; lines inside the range leave the dates as given.
TripDates TripHeader::widenedDates(std::int32_t tripKey, ledgrix::Date start, ledgrix::Date end) {
    TripDates dates{start, end, false};
    db::Query& adhoc = m_module.adhoc;
    for (const DatedLines& lines : WidenedBy) {
        adhoc.setSql(QStringLiteral("select min(%1), max(%1), count(%1) from \"%2\" where TripKey = :trip")
                         .arg(QString::fromLatin1(lines.dateField), lines.table.aliased()));
        adhoc.setParam(QStringLiteral("trip"), Value(tripKey));
        adhoc.open();
        // count over the date column counts only rows that have a date, so a table without dated
        // lines is passed over and its null minimum and maximum are never compared.
        const bool any = adhoc.field(2).asInt() > 0;
        const ledgrix::Date earliest = any ? adhoc.field(0).asDate() : ledgrix::Date();
        const ledgrix::Date latest = any ? adhoc.field(1).asDate() : ledgrix::Date();
        adhoc.close();
        if (!any)
            continue;
        // Compared with the trip's own start, not the one found so far; EarlierDate keeps the best
        // of both. With a start of the 5th, mileage on the 3rd and then fuel on the 4th still ends
        // at the 3rd.
        if (earliest < start) {
            dates.start = data::TdateUtils::EarlierDate(dates.start, earliest);
            dates.widened = true;
        }
        if (latest > end) {
            dates.end = data::TdateUtils::LaterDate(dates.end, latest);
            dates.widened = true;
        }
    }
    return dates;
}

// The preference picks whose group code the trip takes: 0 the first listed driver, 1 the first
// listed trailer, another value the tractor. The tag is tested first because an empty list still
// has one blank row, from which keyAt would give 0.
QString TripHeader::groupCode(std::int32_t truckNo) const {
    db::Query& adhoc = m_module.adhoc;
    switch (m_preferences.GroupCodeFrom) {
    case 0:
        return m_crew.drivers().tag() > 0
                   ? masterGroupCode(adhoc, data::tables::Driver, "DriverKey", m_crew.drivers().keyAt(0))
                   : QString();
    case 1:
        return m_crew.trailers().tag() > 0
                   ? masterGroupCode(adhoc, data::tables::Trailer, "TrailerKey", m_crew.trailers().keyAt(0))
                   : QString();
    default:
        return masterGroupCode(adhoc, data::tables::Truck, "TruckKey", truckNo);
    }
}

// Leaves the trip's own row out of the count, so saving a stored trip again does not collide with
// its own ID. For a new trip the number must be settled first, as it is what tells the trip from
// the others.
bool TripHeader::tripIdInUse(const QString& tripId, std::int32_t tripKey) {
    db::Query& adhoc = m_module.adhoc;
    adhoc.setSql(QStringLiteral("select count(*) from \"%1\" where TripId = :id and TripKey <> :trip")
                     .arg(data::tables::Trip.aliased()));
    adhoc.setParam(QStringLiteral("id"), Value(tripId));
    adhoc.setParam(QStringLiteral("trip"), Value(tripKey));
    adhoc.open();
    const bool used = adhoc.field(0).asInt() > 0;
    adhoc.close();
    return used;
}

// ---------------------------------------------------------------- operations

TripHeader::AddResult TripHeader::add() {
    db::Table& t = trips();
    // Changed lists block a second entry as well, since clearForNewTrip below would empty them
    // before they were stored.
    if (tripEditing() || m_state.DriversChanged || m_state.TrailersChanged) {
        ui::showWarning(QStringLiteral(
            "You are already adding (or editing) a record.  Save the record you are adding (editing) first."));
        return AddResult::Refused;
    }
    std::int32_t number = 0;
    const bool automatic = m_preferences.CreateTripNoAutomatically;
    if (automatic) {
        // A proposal only: with 41 as the highest number the trip starts as 42. Keeping it in
        // m_automaticNumber marks the number as one that takeFreeNumber may replace at save time.
        number = m_module.GetMaxTripNumber() + 1;
        m_automaticNumber = number;
    } else {
        // Without a callback to ask for the number, the add ends as cancelled, just as when the
        // clerk gives none. Nothing has been appended yet, so there is nothing to undo.
        const std::optional<std::int32_t> typed = askTripNumber ? askTripNumber() : std::nullopt;
        if (!typed)
            return AddResult::Cancelled;
        m_state.NewTripNumber = *typed;
        number = *typed;
        // 0 marks the number as the clerk's own, which is then never swapped for another behind
        // their back.
        m_automaticNumber = 0;
    }
    t.append();
    // The append may not have taken hold; without this test the number would be written into
    // whatever row is current.
    if (t.state() != Dataset::State::Insert)
        return AddResult::Refused;
    t.field(TripKeyField).setValue(Value(number));
    call(clearTotalMiles);  // the new trip has no odometer readings yet
    if (!automatic)
        callBool(setNumberEditable, true);
    m_crew.clearForNewTrip();
    callBool(setNavigatorEnabled, false);
    call(focusFirstControl);
    return AddResult::Added;
}

void TripHeader::edit() {
    db::Table& t = trips();
    if (tripEditing())
        return;
    if (t.isEmpty()) {
        // With no trips stored, Edit starts a new row instead. It gets no number here; save gives
        // it one once the field checks have passed.
        t.append();
        call(clearTotalMiles);
    } else {
        try {
            t.edit();
        } catch (const db::DbError& e) {
            ui::showError(e.message());  // deleted by another user: the next trip shows
            return;
        }
    }
    call(focusFirstControl);
    callBool(setNavigatorEnabled, false);
}

// An edit that was opened but not altered is no change, while a changed list counts even when the
// trip row itself was never touched.
bool TripHeader::hasChanges() const {
    return (tripEditing() && trips().modified()) || m_state.DriversChanged || m_state.TrailersChanged;
}

bool TripHeader::save() {
    db::Table& t = trips();
    if (!hasChanges()) {
        ui::showInformation(QStringLiteral("There are no changes to save.\r\nClick Add to add another trip."));
        return false;
    }
    if (!tripEditing() && t.isEmpty())
        return false;

    // The counts come from the lists' tags, not their row counts, because an empty list still
    // shows one row and would pass as having a driver.
    const QStringList lines =
        saveCheckLines(m_crew.drivers().tag(), m_crew.trailers().tag(), t.field(QStringLiteral("TruckNo")).isNull(),
                       t.field(QStringLiteral("StartDate")).asDate(), t.field(QStringLiteral("EndDate")).asDate());
    if (!lines.isEmpty()) {
        ui::showError(QStringLiteral("One or more errors must be corrected before the trip can be saved:\r\n") +
                      lines.join(QStringLiteral("\r\n")));
        return false;
    }

    // A row Edit started on an empty table has no number yet: it takes the
    // next one, as an automatic Add would give it.
    if (t.state() == Dataset::State::Insert && t.field(TripKeyField).isNull()) {
        m_automaticNumber = m_module.GetMaxTripNumber() + 1;
        t.field(TripKeyField).setValue(Value(m_automaticNumber));
    }
    // Before the Trip ID check and the widening, which read by the number.
    takeFreeNumber();
    // Read only now, since the call above may have moved the trip to another number.
    const std::int32_t tripKey = currentTripKey();
    const QString tripId = t.field(QStringLiteral("TripID")).asString();
    if (!tripId.isEmpty() && tripIdInUse(tripId, tripKey)) {
        refuseTripId(tripId);
        call(focusTripId);
        return false;
    }

    const TripDates dates =
        widenedDates(tripKey, t.field(QStringLiteral("StartDate")).asDate(), t.field(QStringLiteral("EndDate")).asDate());
    if (dates.widened) {
        ui::showWarning(
            QStringLiteral("There are detail records (mileage, fuel, expense or revenue) for this trip that have dates "
                           "outside of the trip dates. This will cause calculations to be incorrect and reports to "
                           "show incorrect data.  The trip dates are being set to ") +
            ui::shortDate(dates.start) + QStringLiteral(" and ") + ui::shortDate(dates.end) +
            QStringLiteral(" so that the trip dates are inclusive of all the associated detail records.  You can "
                           "change the detail records and then change the trip dates back to their original values "
                           "if this is a problem."));
        // When only a list was changed the trip row is still in browse state, and its fields can
        // be set only once it is in edit.
        putInEdit(t);
        t.field(QStringLiteral("StartDate")).setValue(Value(dates.start));
        t.field(QStringLiteral("EndDate")).setValue(Value(dates.end));
    }

    const QString group = groupCode(static_cast<std::int32_t>(t.field(QStringLiteral("TruckNo")).asInt()));
    // Done even when only a list changed: another first driver can mean another group code. It
    // also leaves the row in edit, so postTrip has a row to post.
    putInEdit(t);
    t.field(QStringLiteral("ItemGroup")).setValue(Value(group));

    // On a refusal the entry stays open with the navigator still disabled, so the clerk can
    // correct it and save again.
    if (!postTrip())
        return false;
    endEntry();
    return true;
}

// One write transaction: the trip's rows are all checked before any of them
// is written (the lists, the records they and the trip name, then the trip
// row as its post checks it), then the trip row and the lists are written. A
// post the rules refuse (the row stays in its state), a refusal or an engine
// error rolls everything back.
bool TripHeader::postTrip() {
    db::Table& t = trips();
    // Noted before the post, because the KeyViolation handler needs to know whether the trip was
    // new when the save began.
    const bool inserting = t.state() == Dataset::State::Insert;
    // The post rule then makes the trip number its Trip ID: the number the clerk may note down.
    const bool numberIsTripId = t.field(QStringLiteral("TripID")).isNull();
    std::int32_t tripKey = currentTripKey();
    // The lists can only meet another program's change on a trip they were
    // read for, stored under the number it has now.
    data::GuardedSave save = m_save;
    // Set on a local copy of the guard, so the wording with this trip's number does not carry over
    // to later saves or deletes made with m_save.
    save.forList(QStringLiteral("the drivers or trailers of trip %1").arg(tripKey),
                 QStringLiteral("The lists now show what is stored, with your changes on top: ") +
                     data::RetryWords::saveAgain().sentence() + u'.');
    try {
        // Every check before any write: a refused save leaves nothing it
        // wrote, in the rows or in the lists' base.
        const auto write = [&] {
            // Asked again inside the write transaction: since save asked, another program may have
            // stored a trip under that number. tripKey is then reread, and as it is captured by
            // reference, the code after the save sees the final number too.
            takeFreeNumber();
            tripKey = currentTripKey();
            m_crew.checkChanged();
            t.post();
            // A row still in edit after the post was turned down by the rules. Returning false
            // here keeps the lists from being written for a trip that was not.
            if (editing(t))
                return false;
            // Comes after the post, so the list rows are written under the number the trip row was
            // stored with.
            m_crew.writeChanged(tripKey);
            return true;
        };
        const auto refused = [&](data::SaveOutcome outcome) {
            // Only a change to the stored lists calls for merging. dropDeleted then runs for each
            // kind of refusal and over the merged lists, so the next Save does not name a driver
            // or trailer that is gone.
            if (outcome == data::SaveOutcome::ListChanged)
                m_crew.takeInStored(tripKey);
            // A driver or trailer deleted meanwhile leaves the lists.
            m_crew.dropDeleted();
        };
        // Empty when no list loaded for this trip has changed, as when only the dates were edited.
        // The trip row alone is then guarded by runOnRecord.
        const std::optional<data::BaseRows> lists = m_crew.changedLists(tripKey);
        const data::SaveOutcome saved =
            lists ? save.run(t.database(), *lists, write, refused) : save.runOnRecord(t, write, refused);
        if (saved != data::SaveOutcome::Written)
            return false;
    } catch (const db::KeyViolation& e) {
        // A typed number another trip holds, in the clerk's words.
        if (inserting && m_module.FreeTripNumber(tripKey) != tripKey)
            ui::showError(QStringLiteral("Trip number %1 is already used by another trip. Enter a number not in use.")
                              .arg(tripKey));
        else
            ui::showError(e.message());
        return false;
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
    // Cleared only once the save has gone through. After a refusal or an error they stay set, so
    // the lists still count as unsaved and the next Save writes them.
    m_state.DriversChanged = false;
    m_state.TrailersChanged = false;
    m_crew.saved(tripKey);
    // Otherwise the page just shows the number the trip was stored under.
    if (m_automaticNumber != 0 && tripKey != m_automaticNumber && numberIsTripId)
        ui::showInformation(QStringLiteral("Trip number %1 was given to a trip saved by another user while this "
                                           "trip was being entered.\r\nThis trip was saved as trip number %2.")
                                .arg(m_automaticNumber)
                                .arg(tripKey));
    return true;
}

// Replaces a number the program proposed if another trip has taken it meanwhile: a proposed 42
// that is now in use becomes whatever FreeTripNumber returns, while one still free comes back
// unchanged. A typed number and a trip already stored are left alone; a clash on a typed number
// surfaces as a KeyViolation in postTrip.
void TripHeader::takeFreeNumber() {
    db::Table& t = trips();
    if (m_automaticNumber == 0 || t.state() != Dataset::State::Insert)
        return;
    db::Field key = t.field(TripKeyField);
    const auto number = static_cast<std::int32_t>(key.asInt());
    const std::int32_t free = m_module.FreeTripNumber(number);
    if (free != number)
        key.setValue(Value(free));
}

// Forgets the proposed number, locks the number box again and gives the navigator back, undoing
// what add or edit set up. It touches neither the tables nor the list flags, so a pending entry
// must have been saved or cancelled first.
void TripHeader::endEntry() {
    m_automaticNumber = 0;
    callBool(setNumberEditable, false);
    callBool(setNavigatorEnabled, true);
}

bool TripHeader::deleteTrip() {
    db::Table& t = trips();
    if (!t.active())
        return false;
    // A row still being inserted makes the table worth acting on even when no trip is stored, so
    // the emptiness test applies only to stored trips.
    const bool unsaved = t.state() == Dataset::State::Insert;
    if (!unsaved && t.isEmpty())
        return false;
    if (ui::showWarning(
            QStringLiteral("Warning! This will delete all mileage, revenue, expense and fuel entries associated "
                           "\r\nwith this trip. It will also remove the applicable entries in the TripDriver table, "
                           "\r\nas well as the TripTrailer table.\r\nDelete the current trip record (and all "
                           "associated records) - Are you sure?"),
            ui::Buttons::YesNo) != ui::Answer::Yes) {
        // A pending change is kept only through Save's checks, as Close keeps it.
        if (hasChanges())
            save();
        return false;
    }
    if (unsaved) {
        discardEntry();  // a trip never stored has no rows to delete
        return true;
    }
    // Pending edits go first, so the removal works on the row with its stored values.
    if (editing(t))
        t.cancel();
    const std::int32_t tripKey = currentTripKey();
    // Kept up to date before each step, so that the handler below can name the part that failed;
    // it is declared outside the try block for that reason.
    const char* failedPart = "the trip itself";
    try {
        db::Database& database = t.database();
        // Another program's change to the trip row meanwhile is told, and
        // nothing is deleted.
        const bool deleted = m_save.remove(t, [&] {
            for (const RowsOfTrip& rows : DeletedWithTrip) {
                failedPart = rows.words;
                auto statement =
                    database.prepare(QStringLiteral("delete from \"%1\" where TripKey = ?").arg(rows.table.sql()));
                // The same trip key is bound for each table. An engine error thrown here leaves
                // the loop at once, with failedPart still naming this table's rows.
                statement->bind(1, Value(tripKey));
                statement->step();
            }
            // The dependent rows are gone at this point, so a failure from here on concerns the
            // trip row.
            failedPart = "the trip itself";
            return QString();
        });
        if (!deleted)
            return false;
    } catch (const db::DbError& e) {
        qWarning().noquote() << "Trip" << tripKey << "not deleted:" << e.message();
        ui::showError(QStringLiteral("Trip %1 was not deleted: %2 could not be deleted. The trip and all its entries "
                                     "are as they were.")
                          .arg(tripKey)
                          .arg(QString::fromLatin1(failedPart)));
        return false;
    }
    // The current row is now another trip, or none. This loads that trip's drivers and trailers,
    // or empties the lists, so they do not go on showing the deleted trip's.
    discardEntry();
    call(clearTotalMiles);
    return true;
}

// Only tells the clerk about odd dates; it neither changes a field nor holds anything up. Nothing
// is said until both dates are filled in.
void TripHeader::checkEndDate() {
    db::Table& t = trips();
    if (!t.active() || (!editing(t) && t.isEmpty()))
        return;
    const ledgrix::Date start = t.field(QStringLiteral("StartDate")).asDate();
    const ledgrix::Date end = t.field(QStringLiteral("EndDate")).asDate();
    if (start.isEmpty() || end.isEmpty())
        return;
    if (end >= start) {
        // Exactly 365 days passes: 1 January 2023 to 1 January 2024 is accepted in silence, one
        // day more brings the message.
        if (start.daysUntil(end) > 365)
            ui::showError(QStringLiteral("Trip end date is more than a year after the trip start date"));
    } else {
        ui::showError(QStringLiteral("Trip start date cannot be after trip end date"));
    }
    const ledgrix::Date today = ui::dateFormat().today();
    const auto farFromToday = [today](ledgrix::Date d) {
        // The count is negative for a past date, so both signs are tested. This is separate from
        // the check above, and a trip can bring up both boxes.
        const std::int32_t days = today.daysUntil(d);
        return days > 365 || days < -365;
    };
    if (farFromToday(start) || farFromToday(end))
        ui::showWarning(QStringLiteral("One or both of the trip dates looks like they might be in error"));
}

// Early check of the ID while a new trip is being entered. For a stored trip it answers true
// without looking; a duplicate typed there is caught by save.
bool TripHeader::checkTripId() {
    db::Table& t = trips();
    if (!t.active() || t.state() != Dataset::State::Insert)
        return true;
    const QString text = t.field(QStringLiteral("TripID")).asString();
    if (text.isEmpty() || !tripIdInUse(text, currentTripKey()))
        return true;
    refuseTripId(text);
    return false;
}

void TripHeader::refuseTripId(const QString& tripId) {
    ui::showError(QStringLiteral("Trip ID ") + tripId + QStringLiteral(" is already in use. Please enter a unique Trip ID."));
    // Null rather than a text: if the clerk leaves the box empty, the post rule gives the trip its
    // number as Trip ID.
    trips().field(QStringLiteral("TripID")).setValue(Value());  // the box is emptied for a new ID
}

// True means the clerk may go on, which includes the cases where there is nothing to compare.
// False comes only from Cancel, when the readings are to be entered again.
bool TripHeader::checkOdometers(bool bothHaveText) {
    db::Table& t = trips();
    if (!bothHaveText || !t.active() || (!editing(t) && t.isEmpty()))
        return true;
    db::Field start = t.field(QStringLiteral("StartOdometer"));
    db::Field end = t.field(QStringLiteral("EndOdometer"));
    // Equal readings pass, so a trip of no miles brings up no box.
    if (!(end.asFixed() < start.asFixed()))
        return true;
    ui::MessageBox box;
    box.kind = ui::MessageKind::Error;
    box.text = QStringLiteral("Starting odometer reading cannot be greater than ending odometer reading. Click OK to "
                              "switch the two readings or Cancel to re-enter the readings");
    box.buttons = ui::Buttons::OkCancel;
    if (ui::messages().show(box) != ui::Answer::Ok)
        return false;
    // Held aside because the next assignment overwrites it. Readings of 120500 and 118200 become
    // 118200 and 120500.
    const Value oldStart = start.value();
    putInEdit(t);
    start.setValue(end.value());
    end.setValue(oldStart);
    return true;
}

// Gives an empty text, not 0, when a reading is missing or the end lies below the start, so no
// mileage shows until the readings make sense.
QString TripHeader::odometerMilesText() const {
    db::Table& t = trips();
    if (!t.active() || (!editing(t) && t.isEmpty()))
        return QString();
    const db::Field start = t.field(QStringLiteral("StartOdometer"));
    const db::Field end = t.field(QStringLiteral("EndOdometer"));
    if (start.isNull() || end.isNull() || end.asFixed() < start.asFixed())
        return QString();
    QString text = QString::fromStdString((end.asFixed() - start.asFixed()).toString(4));
    // Zeros are cut only behind a decimal point: 1250.5000 becomes 1250.5 and 1250.0000 becomes
    // 1250, while a plain 1250 keeps its last zero.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// Decides whether leaving needs a question. Changed lists always do; with modifiedOnly an edit
// without a change does not; otherwise the trip counts unless it holds nothing beyond today's date
// and has no Trip ID.
bool TripHeader::pending(bool modifiedOnly) const {
    if (m_state.DriversChanged || m_state.TrailersChanged)
        return true;
    if (!tripEditing() || (modifiedOnly && !trips().modified()))
        return false;
    // A typed Trip ID is an entry too, though the record test looks past it.
    return !data::DBTools().RecordIsEmpty(trips().name(), ui::dateFormat().today()) ||
           !trips().field(QStringLiteral("TripID")).isNull();
}

void TripHeader::discardEntry() {
    // Line tables are cancelled along with the trip, so no half-entered mileage, fuel, expense or
    // revenue line outlives the entry it belongs to.
    for (db::Table* table : {&m_module.TripTable, &m_module.tripMileageTable, &m_module.TripFuelTable,
                             &m_module.TripExpenseTable, &m_module.TripRevenueTable})
        if (table->active() && editing(*table))
            table->cancel();
    m_state.DriversChanged = false;
    m_state.TrailersChanged = false;
    m_state.OdoGridModified = false;
    m_state.DetailEntryAllowed = false;
    m_automaticNumber = 0;
    call(clearOdometerGrid);
    // Read after the cancels: a dropped new row would otherwise give its unsaved number. The lists
    // are then reloaded for the trip now current, which also undoes additions and removals.
    const std::int32_t tripKey = currentTripKey();
    if (tripKey > 0)
        m_crew.load(tripKey);
    else
        m_crew.clearForNewTrip();
    endEntry();
}

TripHeader::Answered TripHeader::askToSave(bool modifiedOnly) {
    // With nothing pending the question is skipped, but the entry is still discarded. An edit
    // opened and left untouched thus ends without a box, in the same way as an answer of No.
    if (!pending(modifiedOnly) ||
        ui::confirm(QStringLiteral("You are adding or editing a record. Save changes"), ui::Buttons::YesNo) !=
            ui::Answer::Yes) {
        discardEntry();
        return Answered::Dropped;
    }
    // Yes saves as Save does; an entry in edit without a change is only left.
    if (hasChanges() && !save())
        return Answered::Refused;
    // Reached with the row still in edit only when there was nothing to save; after a successful
    // save this finds it posted.
    if (tripEditing())
        trips().cancel();
    endEntry();
    return Answered::Saved;
}

// After a refused save the focus stays where it is and the entry stays open, so what was typed is
// not lost.
bool TripHeader::cancelEntry(bool modifiedOnly) {
    if (askToSave(modifiedOnly) == Answered::Refused)
        return false;
    call(focusFirstControl);
    return true;
}

bool TripHeader::close() { return askToSave(false) != Answered::Refused; }

bool TripHeader::readyForSearch() {
    if (!tripEditing() && !m_state.DriversChanged && !m_state.TrailersChanged)
        return true;
    // The answers run against habit here: OK means staying to finish the entry, so the search is
    // refused. Any other answer throws the entry away and lets the search go on.
    if (ui::showWarning(QStringLiteral("You are currently editing or adding a record. You cannot leave this page until "
                                       "you click Save to save this record, or click the Cancel button to cancel the "
                                       "edit."),
                        ui::Buttons::OkCancel) == ui::Answer::Ok)
        return false;
    discardEntry();
    return true;
}

}  // namespace ledgrix::entry
