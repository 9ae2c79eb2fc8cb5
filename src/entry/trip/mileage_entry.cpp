/*
 * Reads, checks and saves a trip's mileage lines. The free functions load all lines of a trip into
 * MileageLine values and write whole sets in one guarded save; MileageEntry works on one
 * hand-typed "M" line at a time in the module's tripMileageTable. A typed line runs from startLine
 * through postLine to saveLine, which works out the totals from the stored lines and begins the
 * next line. The page is reached through callbacks such as totalsChanged and focusField, each
 * tested before it is called. Both halves share the line table and the scratch query, so a pending
 * edit or an open result has to be ended before the other half works.
 */
#include "entry/trip/mileage_entry.h"

#include "data/db_tools.h"
#include "data/guarded_save.h"
#include "data/stored_references.h"
#include "data/tables/table_names.h"
#include "entry/master/state_code_box.h"
#include "platform/db/database.h"
#include "platform/db/dataset_editing.h"
#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"

#include <string>

namespace ledgrix::entry {

namespace {

using State = db::Dataset::State;

// Quoted, as it goes straight into SQL text.
const QString MileageFile = QStringLiteral("\"%1\"").arg(data::tables::TripMileage.aliased());
// The order is that of MileageLine::miles, of MileCaptions and of the mile columns in
// readTripLines' select. All are matched by index, so a change in one needs the same change in the
// others.
const std::array<QString, 4> MileFields = {QStringLiteral("TaxableMilesLoaded"), QStringLiteral("TaxableMilesEmpty"),
                                           QStringLiteral("NonTaxableMilesLoaded"),
                                           QStringLiteral("NonTaxableMilesEmpty")};

const QString EditingMessage = QStringLiteral(
    "You are currently editing or adding a record. You cannot leave this page until you click Save to save this "
    "record, or type Ctrl-X to cancel the edit.");
const QString SchemeSecondLine = QStringLiteral(
    "To change mileage entry schemes you must delete all mileage entries for this trip and then select a different "
    "scheme.");

data::TzynDataModule& module() { return data::zynDataModule(); }

// The module's scratch query, closed and ready for new SQL.
db::Query& scratch() {
    // There is one such query for the whole module: asking for it ends any result still open.
    // readTripLines therefore copies its rows out before it returns.
    db::Query& adhoc = module().adhoc;
    if (adhoc.active())
        adhoc.close();
    return adhoc;
}

bool editingState(const db::Dataset& t) { return db::isEditing(t); }

db::Table& openLines() {
    db::Table& t = module().tripMileageTable;
    if (!t.active())
        t.open();
    return t;
}

// Appends one line through the table's post rules; throws DbError when they
// refuse it (the insert is dropped).
void appendLine(db::Table& t, std::int32_t tripKey, const MileageLine& line) {
    t.append();
    t.field(QStringLiteral("TripKey")).setValue(db::Value(tripKey));
    t.field(QStringLiteral("ItemDate")).setValue(db::Value(line.itemDate));
    t.field(QStringLiteral("StateID")).setValue(db::Value(line.stateId));
    // A line without a route, or below one that is not an odometer line, leaves the field unset
    // instead of storing an empty text or a zero.
    if (!line.routeKey.isEmpty())
        t.field(QStringLiteral("RouteKey")).setValue(db::Value(line.routeKey));
    if (line.scheme == QLatin1String("O"))
        t.field(QStringLiteral("OdometerReading")).setValue(db::Value(line.odometerReading));
    for (std::size_t i = 0; i < MileFields.size(); ++i)
        t.field(MileFields[i]).setValue(db::Value(line.miles[i]));
    t.field(QStringLiteral("MileageScheme")).setValue(db::Value(line.scheme));
    t.field(QStringLiteral("TruckCalc")).setValue(db::Value(false));
    t.field(QStringLiteral("TaxCalc")).setValue(db::Value(false));
    t.post();
    // The table's rules can refuse a post without throwing; the line is then still in edit.
    // Throwing here ends the whole save in writeLines, so a set is never stored with one line left
    // out.
    if (editingState(t)) {
        t.cancel();
        throw db::DbError(QStringLiteral("a mileage line for ") + line.stateId + QStringLiteral(" was refused"));
    }
}

// Writes the trip's lines in one transaction, first deleting the stored ones
// when `replace` is set.
bool writeLines(std::int32_t tripKey, const std::vector<MileageLine>& lines, bool replace,
                const StoredRowsCheck& check) {
    db::Table& t = openLines();
    // appendLine works on the same table, so a line still in edit is dropped first.
    if (editingState(t))
        t.cancel();
    data::GuardedSave save;
    save.forList(check.what, check.next);
    try {
        // Goes ahead of the write in both branches below, so that no lines are saved under a trip
        // that was deleted meanwhile.
        const auto tripStored = [&] { data::requireTripStored(t.database(), db::Value(tripKey), QStringLiteral("trip")); };
        const auto write = [&] {
            if (replace) {
                // The delete must come before the appends: it goes by TripKey alone and would take
                // the new lines too.
                db::Query& q = scratch();
                q.setSql(QStringLiteral("delete from ") + MileageFile + QStringLiteral(" where TripKey = :key"));
                q.setParam(QStringLiteral("key"), db::Value(tripKey));
                q.execSql();
            }
            for (const MileageLine& line : lines)
                appendLine(t, tripKey, line);
            return true;
        };
        // Called when the save did not go through. If the trip is still stored, only its lines
        // were in conflict and nothing more is done here; otherwise the page catches up and the
        // caller learns whether any trip is left.
        const auto tripGone = [&](data::SaveOutcome) {
            // The trip itself deleted meanwhile: the page catches up with what is stored.
            if (data::recordStored(t.database(), data::tables::Trip, QStringLiteral("TripKey"), db::Value(tripKey)))
                return;
            const bool tripLeft = catchUpAfterDeletion(t);
            if (check.tripGone)
                check.tripGone(tripLeft);
        };
        // The lines replaced are those the screen began from; a caller that
        // showed none replaces the lines stored now.
        std::unique_ptr<db::LoadedRows> storedNow;
        if (replace && !check.from)
            storedNow = std::make_unique<db::LoadedRows>(t.database(), data::tables::TripMileage.sql(),
                                                         QStringLiteral("TripKey = ?"), db::Values{db::Value(tripKey)});
        // Three cases: the caller's rows if it gave some, the rows just loaded for a replace
        // without them, or null for an append without them. Null means there is nothing to
        // compare, and the save runs without base rows. storedNow owns its rows and has to outlive
        // the run.
        db::LoadedRows* from = check.from ? check.from : storedNow.get();
        const data::SaveOutcome written =
            from ? save.run(t.database(), data::BaseRows(*from, check.name).first(tripStored), write, tripGone)
                 : save.runReplacingNothing(
                       t.database(),
                       [&] {
                           tripStored();
                           return write();
                       },
                       tripGone);
        if (written != data::SaveOutcome::Written)
            return false;
        if (replace)
            t.first();  // the grids over the lines read them again: the deleted ones go
    } catch (const db::DbError& e) {
        // An exception can leave a half-filled line in the table; it is dropped before the box
        // appears.
        if (editingState(t))
            t.cancel();
        ui::showError(QStringLiteral("The mileage lines could not be saved (") + e.message() +
                      QStringLiteral("); the trip's mileage was left as it was."));
        return false;
    }
    return true;
}

// The captions of the Mileage page's four mile edits, in MileFields' order.
const std::array<QString, 4> MileCaptions = {QStringLiteral("Miles Loaded"), QStringLiteral("Miles Empty"),
                                             QStringLiteral("NonTaxable Miles Loaded"),
                                             QStringLiteral("NonTaxable Miles Empty")};

}  // namespace

// Two or more characters are reported as a wrong code, fewer as a beginning that no code has: "x"
// gives "No state or province code begins with 'X'".
QString unknownStateMessage(const QString& typed) {
    const QString code = typed.toUpper();
    if (code.size() >= 2)
        return notAStateCodeMessage(code, QStringLiteral("State"));
    return QStringLiteral("No state or province code begins with '%1': type a code of the state list in the State "
                          "field")
        .arg(code);
}

// Case does not matter: "tx" is known when the list holds "TX". The length test turns away empty
// and partly typed codes.
bool knownState(const QString& code) {
    return code.size() == 2 && module().StateIdList.contains(code, Qt::CaseInsensitive);
}

// ---- shared helpers

ledgrix::Fixed CellToAmount(const QString& text) {
    // Turns a grid cell's text into an amount, dropping one leading dollar sign: " $12.50" gives
    // 12.5. Empty text, text with a comma ("1,200") and text that does not parse all give zero, so
    // a caller cannot tell these from a typed 0.
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('$')))
        t.remove(0, 1);
    if (t.isEmpty() || t.contains(QLatin1Char(',')))
        return ledgrix::Fixed();
    return ledgrix::Fixed::parse(t.toStdString()).value_or(ledgrix::Fixed());
}

QString plainNumber(ledgrix::Fixed value) {
    // Cuts the trailing zeros of a four-decimal text: 120.5000 becomes "120.5". The decimal point
    // stops the loop, so 300.0000 becomes "300" and not "3". A tiny negative that prints as
    // -0.0000 comes out as "0"; addLine compares the remaining miles with exactly that text.
    QString s = QString::fromStdString(value.toString(4));
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// True with an empty vector means the trip has no lines; false means the database failed, and the
// vector is empty then too. After an error the query may stay open, which scratch() puts right at
// its next use.
bool readTripLines(std::int32_t tripKey, std::vector<MileageLine>& lines) {
    lines.clear();
    try {
        db::Query& q = scratch();
        // The fields are read by position below, so the select list and the indexes belong
        // together. The sort matters as well: schemeOf goes by the first line, the earliest date
        // and then the lowest MileKey.
        q.setSql(QStringLiteral("select ItemDate, StateID, RouteKey, OdometerReading, TaxableMilesLoaded, "
                                "TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty, MileageScheme from ") +
                 MileageFile + QStringLiteral(" where TripKey = :key order by ItemDate, MileKey"));
        q.setParam(QStringLiteral("key"), db::Value(tripKey));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            MileageLine line;
            line.itemDate = q.field(0).asDate();
            line.stateId = q.field(1).asString();
            line.routeKey = q.field(2).asString();
            line.odometerReading = q.field(3).asFixed();
            for (int i = 0; i < 4; ++i)
                line.miles[static_cast<std::size_t>(i)] = q.field(4 + i).asFixed();
            line.scheme = q.field(8).asString();
            lines.push_back(line);
        }
        q.close();
    } catch (const db::DbError&) {
        lines.clear();
        return false;
    }
    return true;
}

// Takes the trip's stored rows in the form StoredRowsCheck::from expects, for a later save to
// compare with. Null when the database fails; a replace given null loads the rows itself just
// before it writes.
std::unique_ptr<db::LoadedRows> loadTripLines(std::int32_t tripKey) {
    try {
        db::Table& t = openLines();
        return std::make_unique<db::LoadedRows>(t.database(), t.tableName(), QStringLiteral("TripKey = ?"),
                                                db::Values{db::Value(tripKey)});
    } catch (const db::DbError&) {
        return nullptr;
    }
}

// Names a row in a save's messages by its state, such as "for TX".
data::RowName mileageLineName() {
    return [](const db::LoadedRows& rows, const db::LoadedRow& row) {
        return QStringLiteral("for ") + data::loadedValue(rows, row, QStringLiteral("StateID")).toString();
    };
}

// Every stored line of the trip goes, whatever its scheme. An empty vector therefore leaves the
// trip without mileage.
bool replaceTripLines(std::int32_t tripKey, const std::vector<MileageLine>& lines, const StoredRowsCheck& check) {
    return writeLines(tripKey, lines, true, check);
}

// Stored lines stay as they are, and the new ones are added in the same all-or-nothing way.
bool appendTripLines(std::int32_t tripKey, const std::vector<MileageLine>& lines, const StoredRowsCheck& check) {
    return writeLines(tripKey, lines, false, check);
}

TripInfoTexts MileageInfoLabels(const data::TripRecord& trip, std::int32_t tripKey) {
    return {QStringLiteral("Start Date: ") + ui::shortDate(trip.StartDate),
            QStringLiteral("End Date: ") + ui::shortDate(trip.EndDate),
            QStringLiteral("Trip Number: ") + QString::number(tripKey)};
}

// The dates come from the record passed in, the key, ID and odometers from TripTable's current
// row, so both must stand on the same trip. Without a row those four are left blank.
QString tripInformationText(const data::TripRecord& trip) {
    db::Table& t = module().TripTable;
    // A trip being inserted into an empty table has fields to read although the table counts as
    // empty.
    const bool row = t.active() && (!t.isEmpty() || editingState(t));
    // Odometers are shown as whole miles, halves rounded away from zero: 1234.5 gives 1235.
    const auto whole = [&](const char* field) {
        return row ? plainNumber(t.field(QString::fromLatin1(field)).asFixed().rounded(0, Rounding::HalfAwayFromZero))
                   : QString();
    };
    const QString key = row ? QString::number(t.field(QStringLiteral("TripKey")).asInt()) : QString();
    const QString id = row ? t.field(QStringLiteral("TripId")).asString() : QString();
    return QStringLiteral("Trip number is ") + key + QStringLiteral("\r\nTrip ID is ") + id +
           QStringLiteral("\r\nTrip start date is ") + ui::shortDate(trip.StartDate) +
           QStringLiteral("\r\nTrip end date is ") + ui::shortDate(trip.EndDate) +
           QStringLiteral("\r\nStarting odometer is ") + whole("StartOdometer") +
           QStringLiteral("\r\nEnding odometer is ") + whole("EndOdometer");
}

// ---- the scheme of a trip

MileageEntry::MileageEntry(TripEntryState& state, const data::GlobalPreferences& preferences)
    : m_state(state), m_preferences(preferences) {}

db::Table& MileageEntry::lines() const { return module().tripMileageTable; }
bool MileageEntry::editing() const { return lines().active() && editingState(lines()); }

// The trip's first stored line decides; the preference counts only for a trip without lines, or
// when they cannot be read.
MileageScheme MileageEntry::schemeOf(std::int32_t tripKey, std::uint8_t defaultMileageEntryType) {
    std::vector<MileageLine> stored;
    if (!readTripLines(tripKey, stored) || stored.empty()) {
        switch (defaultMileageEntryType) {
        case 1: return MileageScheme::Odometer;
        case 2: return MileageScheme::Route;
        default: return MileageScheme::Mileage;
        }
    }
    const QString& letter = stored.front().scheme;
    if (letter == QLatin1String("O"))
        return MileageScheme::Odometer;
    if (letter == QLatin1String("R"))
        return MileageScheme::Route;
    // "M" and any other letter count as the Mileage scheme.
    return MileageScheme::Mileage;
}

bool MileageEntry::tripHasLines(std::int32_t tripKey) {
    std::vector<MileageLine> stored;
    return readTripLines(tripKey, stored) && !stored.empty();
}

// Decides whether the page may switch away from a scheme, and tells the user why not. Under
// Odometer the unsaved edit is tested before the lock, so the user first hears about the record
// that can still be saved or cancelled. Under Mileage the stored lines are asked, not the screen.
bool MileageEntry::mayLeaveScheme(MileageScheme leaving, bool gridModified, bool gridLocked,
                                  std::int32_t tripKey) const {
    switch (leaving) {
    case MileageScheme::Odometer:
        if (gridModified) {
            ui::showWarning(EditingMessage);
            return false;
        }
        if (gridLocked) {
            ui::showError(QStringLiteral("Once you enter mileage using the odometer entry you cannot switch to a "
                                         "different mileage entry scheme.\r\n") +
                          SchemeSecondLine);
            return false;
        }
        return true;
    case MileageScheme::Mileage:
        if (tripHasLines(tripKey)) {
            ui::showError(QStringLiteral("Once you enter mileage using mileage you cannot switch to a different "
                                         "mileage entry scheme.\r\n") +
                          SchemeSecondLine);
            return false;
        }
        return true;
    case MileageScheme::Route:
        return true;
    }
    return true;
}

// ---- totals

void MileageEntry::calcMiles() {
    // The totals count stored lines only, so a line still in edit would be missing from them.
    if (editing()) {
        ui::showInformation(QStringLiteral("Save or cancel your current entry first"));
        return;
    }
    // The page shows the new texts before any box: none stands behind a stale figure.
    const bool readings = readTotals();
    if (totalsChanged)
        totalsChanged();
    if (!readings)
        ui::showWarning(
            QStringLiteral("You must enter both a starting and ending odometer reading before miles can be calculated"));
}

// The same figures as calcMiles without its boxes, and also while a line is in edit.
void MileageEntry::refreshTotals() {
    readTotals();
    if (totalsChanged)
        totalsChanged();
}

// False means that the trip row or one of its odometer readings is missing. True does not promise
// figures: the texts stay empty when the odometer is skipped or the distance is too small.
bool MileageEntry::readTotals() {
    // Figures of another trip, or of readings since changed, never stay.
    m_totalText.clear();
    m_remainingText.clear();
    if (m_preferences.SkipOdometerOnTrip)
        return true;
    db::Table& trip = module().TripTable;
    const bool row = trip.active() && !trip.isEmpty();
    if (!row || trip.field(QStringLiteral("StartOdometer")).isNull() ||
        trip.field(QStringLiteral("EndOdometer")).isNull())
        return false;
    const ledgrix::Fixed total =
        trip.field(QStringLiteral("EndOdometer")).asFixed() - trip.field(QStringLiteral("StartOdometer")).asFixed();
    // A distance of one mile or less, an end below the start included, gives no figures and no
    // warning.
    if (total <= ledgrix::Fixed::fromInt(1))
        return true;
    std::vector<MileageLine> stored;
    readTripLines(static_cast<std::int32_t>(trip.field(QStringLiteral("TripKey")).asInt()), stored);
    ledgrix::Fixed entered;
    // All four kinds of miles count. With readings 1000 and 1500 and lines adding up to 420, the
    // total is "500" and "80" remain; more miles than the total give a negative remainder.
    for (const MileageLine& line : stored)
        for (const ledgrix::Fixed& m : line.miles)
            entered += m;
    m_totalText = plainNumber(total);
    m_remainingText = plainNumber(total - entered);
    return true;
}

// ---- "M" lines

void MileageEntry::startLine() {
    // Set before the append, as in editLine.
    m_state.DetailEntryAllowed = true;
    db::Table& t = lines();
    t.append();
    if (t.state() != State::Insert)
        return;  // the insert rules refused the line
    // The default follows the last date that lineDateExit took over, so lines typed in date order
    // need few changes.
    t.field(QStringLiteral("ItemDate")).setValue(db::Value(module().CurrentTrip.DefaultMileageDate));
    t.field(QStringLiteral("MileageScheme")).setValue(db::Value(QStringLiteral("M")));
}

// Begins a new line unless one is in edit. The result tells whether the table really is in edit
// afterwards, as the insert rules can refuse the line.
bool MileageEntry::addLine() {
    if (editing()) {
        ui::showWarning(QStringLiteral(
            "You are already adding (or editing) a record.  Save the record you are adding (editing) first."));
        return false;
    }
    // A line the page inserts by itself brings no question. calcMiles can run here without its
    // "save or cancel" box because the test above ruled out a line in edit.
    if (!m_preferences.SkipOdometerOnTrip && !m_state.AutoInsertingMileage) {
        calcMiles();
        // Asks only when the text is exactly "0". An empty text, meaning no figures, goes on to
        // the new line.
        if (m_remainingText == QLatin1String("0") &&
            ui::confirm(QStringLiteral("It appears that all mileage has been entered.  Are you sure you want to enter "
                                       "more miles?"),
                        ui::Buttons::YesCancel) != ui::Answer::Yes) {
            if (focusFirstControl)
                focusFirstControl();
            return false;
        }
    }
    startLine();
    if (focusFirstControl)
        focusFirstControl();
    return editing();
}

void MileageEntry::editLine() {
    db::Table& t = lines();
    if (!editing()) {
        if (t.isEmpty()) {
            // With no line to edit, a new one is begun. It lacks the date and scheme that
            // startLine fills in; postLine adds the scheme.
            m_state.DetailEntryAllowed = true;
            t.append();
        } else if (!m_save.edit(t, [this] { showStoredLines(); })) {
            return;
        }
    }
    if (focusFirstControl)
        focusFirstControl();
}

// Tests the state first, then the four mile fields in order, and stops at the first failure with a
// message and the focus on that field. Zero miles pass; only negative ones are refused.
bool MileageEntry::lineAcceptable() {
    db::Table& t = lines();
    const auto refuse = [this](const QString& message, const QString& field) {
        ui::showError(message);
        if (focusField)
            focusField(field);
        return false;
    };
    if (!knownState(t.field(QStringLiteral("StateID")).asString().trimmed()))
        return refuse(QStringLiteral("You must enter a valid state or province code in the State field"),
                      QStringLiteral("StateID"));
    for (std::size_t i = 0; i < MileFields.size(); ++i)
        if (t.field(MileFields[i]).asFixed() < ledgrix::Fixed())
            return refuse(milesRefusedMessage(MileCaptions[i]), MileFields[i]);
    return true;
}

// Checks the line and stores it through the guarded save. With showStored false the page is not
// brought up to date when the save calls back.
bool MileageEntry::postLine(bool showStored) {
    db::Table& t = lines();
    if (!lineAcceptable())
        return false;
    // A line begun by editLine in an empty table has no scheme yet.
    if (t.field(QStringLiteral("MileageScheme")).isNull())
        t.field(QStringLiteral("MileageScheme")).setValue(db::Value(QStringLiteral("M")));
    try {
        return postDetailLine(m_save, storedLine(), [this, showStored] {
            if (showStored)
                showStoredLines();
        });
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
}

DetailLine MileageEntry::storedLine() const {
    return {lines(), data::tables::TripMileage, QStringLiteral("MileKey"), QStringLiteral("mileage line")};
}

// Brings the table in step with what is stored and tells the page whether a trip is left to show.
void MileageEntry::showStoredLines() {
    const bool tripLeft = catchUpAfterDeletion(lines());
    if (storedTripShown)
        storedTripShown(tripLeft);
}

// A changed line is posted first, and if that fails nothing is deleted. An unchanged line in edit
// is cancelled, so the table stands on a stored line before the question is asked.
bool MileageEntry::delLine() {
    db::Table& t = lines();
    if (modified() && !postLine())
        return false;
    if (editing())
        t.cancel();
    if (t.isEmpty()) {
        ui::showInformation(QStringLiteral("There is no record to delete"));
        return false;
    }
    if (ui::showWarning(QStringLiteral("Delete the current mileage record - Are you sure?"), ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return false;
    try {
        // Changed by another program since it was shown: told, shown as
        // stored. Deleted meanwhile: told, and the page shows what is stored.
        if (!deleteDetailLine(m_save, storedLine(), [this] { showStoredLines(); }))
            return false;
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
    calcMiles();
    return true;
}

QString MileageEntry::dateRequiredMessage(const data::TripRecord& trip) {
    return QStringLiteral("You must enter a date between ") + ui::shortDate(trip.StartDate) + QStringLiteral(" and ") +
           ui::shortDate(trip.EndDate) + QStringLiteral(" and ") + QStringLiteral("for this mileage entry");
}

// Stores the changed line and goes straight on to the next one. The result speaks of the saved
// line alone: it stays true when the user declines another line.
bool MileageEntry::saveLine() {
    if (!modified())
        return false;
    // lineAcceptable looks at the state and the miles only, so a missing date has to be caught
    // before postLine.
    if (lines().field(QStringLiteral("ItemDate")).isNull()) {
        ui::showError(dateRequiredMessage(module().CurrentTrip));
        return false;
    }
    if (!postLine())
        return false;
    // Must run before addLine, which puts the table in insert; calcMiles would then show its box
    // instead of the totals.
    calcMiles();
    // Cleared so that addLine asks its question once all miles are entered.
    m_state.AutoInsertingMileage = false;
    addLine();
    return true;
}

// Ends the line entry before the page is left. False means that the changed line could not be
// saved and the page has to stay; answering No drops the changes and lets the page go.
bool MileageEntry::closeLines() {
    // The line the page started by itself, untouched, is simply dropped.
    db::Table& t = lines();
    // startLine fills in the date by itself, so the date is handed to the test for an untouched
    // line.
    if (t.active() && t.state() == State::Insert &&
        data::DBTools().RecordIsEmpty(QStringLiteral("TripMileageTable"), t.field(QStringLiteral("ItemDate")).asDate()))
        t.cancel();
    if (modified()) {
        if (ui::confirm(QStringLiteral("You are adding or editing a record. Save changes?")) == ui::Answer::Yes) {
            if (lines().field(QStringLiteral("ItemDate")).isNull()) {
                ui::showError(dateRequiredMessage(module().CurrentTrip));
                return false;  // the page stays with the line in edit
            }
            if (!postLine())
                return false;
            addLine();
        } else {
            lines().cancel();
        }
    }
    // Drops the line that addLine has just begun, or an edit in which nothing was changed.
    if (editing())
        lines().cancel();
    return true;
}

// Checks a date on leaving its field; both trip dates are themselves allowed. An empty date passes
// here and is refused on saving.
bool MileageEntry::lineDateExit(ledgrix::Date date) {
    if (date.isEmpty())
        return true;
    data::TripRecord& trip = module().CurrentTrip;
    if (date < trip.StartDate || date > trip.EndDate) {
        ui::showError(QStringLiteral("Mileage date cannot be before trip start date or after trip end date"));
        if (focusFirstControl)
            focusFirstControl();
        return false;
    }
    // Remembers a later date for the next lines. In a trip from the 1st to the 10th, typing the
    // 4th makes the 4th the default; typing the 1st afterwards leaves it there.
    if (date > trip.StartDate)
        trip.DefaultMileageDate = date;
    return true;
}

}  // namespace ledgrix::entry
