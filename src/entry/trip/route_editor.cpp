/*
 * Runs the entering, editing, deleting and storing of routes and their numbered segments on two
 * tables of the shared data module, with focus and display left to callbacks. A route is stored
 * before its segments: the segment page notes the route key on entry, narrows the segment table to
 * it, and numbers new segments from the highest one stored. Saves go through guarded saves, and a
 * changed route key is written to the route and its segments in one step. The small look-ups share
 * a single query object, so each one finishes with it before the next starts.
 */
#include "entry/trip/route_editor.h"

#include "data/data_module.h"
#include "data/others_changes.h"
#include "data/tables/table_names.h"
#include "platform/db/database.h"
#include "platform/db/dataset_editing.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"
#include "entry/master/master_editor.h"
#include "entry/master/mileage_words.h"

namespace ledgrix::entry {

namespace {

const QString RouteKeyField = QStringLiteral("RouteKey");
const QString SegmentField = QStringLiteral("RouteSegment");

// Hands out the data module's one ad hoc query, closed first if an earlier use left it open.
// Because it is shared, a caller must read its results before calling another method that also
// uses it.
db::Query& scratch() {
    db::Query& adhoc = data::zynDataModule().adhoc;
    if (adhoc.active())
        adhoc.close();
    return adhoc;
}

bool editingState(const db::Table& t) { return db::isEditing(t); }

}  // namespace

// The preferences are held by pointer, not copied, so they must outlive the editor. A null pointer
// is accepted and simply means no auto insert.
RouteEditor::RouteEditor(const data::GlobalPreferences* preferences) : m_preferences(preferences) {}

db::Table& RouteEditor::routes() const { return data::zynDataModule().RouteTable; }
db::Table& RouteEditor::segments() const { return data::zynDataModule().RouteSegmentTable; }

std::int64_t RouteEditor::nextSegmentNumber(std::int64_t highest) {
    // Keeps the result at 10 or above. Without this, -25 would give -20 + 10 = -10, a number
    // segmentAcceptable refuses.
    if (highest < 0)
        highest = 0;
    return highest / 10 * 10 + 10;
}

bool RouteEditor::segmentAcceptable(const SegmentEntry& e) {
    // Only the sum is tested, so 10 and -3 would pass here as 7. saveSegment therefore refuses
    // negative columns one by one before it calls this.
    const ledgrix::Fixed miles = e.taxableLoaded + e.taxableEmpty + e.nonTaxableLoaded + e.nonTaxableEmpty;
    return e.stateId.trimmed().size() == 2 && miles > ledgrix::Fixed() && e.segment > 0;
}

QString RouteEditor::segmentRefusedMessage() {
    return QStringLiteral("A route segment must have a non-zero segment number, be assigned to a state and have "
                          "miles in at least one of the miles columns");
}

std::optional<std::int64_t> RouteEditor::parseSegmentNumber(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // Limits the number to the signed 32-bit range: "2147483647" is taken and "2147483648" is not.
    // Empty text fails the conversion itself. Zero and negative numbers do parse, and are left to
    // segmentAcceptable to refuse.
    if (!ok || n > 2147483647LL || n < -2147483648LL)
        return std::nullopt;
    return n;
}

std::int64_t RouteEditor::highestSegment(const QString& routeKey) {
    db::Query& adhoc = scratch();
    adhoc.setSql(QStringLiteral("select max(RouteSegment) from \"%1\" where RouteKey = :key")
                     .arg(data::tables::RouteSeg.aliased()));
    adhoc.setParam(QStringLiteral("key"), db::Value(routeKey));
    adhoc.open();
    // max() over no rows still returns one row, holding null, so a route without segments is
    // caught by the null test rather than by isEmpty.
    const std::int64_t highest = adhoc.isEmpty() || adhoc.field(0).isNull() ? 0 : adhoc.field(0).asInt();
    adhoc.close();
    return highest;
}

bool RouteEditor::segmentStored(const QString& routeKey, std::int64_t segment) {
    db::Query& adhoc = scratch();
    adhoc.setSql(QStringLiteral("select count(*) from \"%1\" where RouteKey = :key and RouteSegment = :segment")
                     .arg(data::tables::RouteSeg.aliased()));
    adhoc.setParam(QStringLiteral("key"), db::Value(routeKey));
    adhoc.setParam(QStringLiteral("segment"), db::Value(segment));
    adhoc.open();
    // count(*) gives one row even when nothing matches, so the field can be read without an empty
    // check.
    const bool stored = adhoc.field(0).asInt() > 0;
    adhoc.close();
    return stored;
}

RouteTotals RouteEditor::totalsOf(const QString& routeKey) {
    RouteTotals totals;
    // Without a route key there is nothing to add up: the totals stay at zero and no query is run.
    if (routeKey.isEmpty())
        return totals;
    db::Query& adhoc = scratch();
    adhoc.setSql(QStringLiteral("select TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, "
                                "NonTaxableMilesEmpty from \"%1\" where RouteKey = :key")
                     .arg(data::tables::RouteSeg.aliased()));
    adhoc.setParam(QStringLiteral("key"), db::Value(routeKey));
    adhoc.open();
    for (adhoc.first(); !adhoc.eof(); adhoc.next()) {
        ++totals.segments;
        totals.taxableLoaded += adhoc.field(0).asFixed();
        totals.taxableEmpty += adhoc.field(1).asFixed();
        totals.nonTaxableLoaded += adhoc.field(2).asFixed();
        totals.nonTaxableEmpty += adhoc.field(3).asFixed();
    }
    adhoc.close();
    return totals;
}

QString RouteEditor::currentRouteKey() const {
    db::Table& r = routes();
    // An empty table still has a key to give while its first row is being entered, hence the test
    // of the editing state. With no open table or no row, the result is an empty string.
    if (!r.active() || (r.isEmpty() && !editingState(r)))
        return QString();
    return r.field(RouteKeyField).asString();
}

RouteTotals RouteEditor::currentTotals() const {
    // A route still being inserted has no totals of its own yet. Looking up the key typed so far
    // could show the miles of an existing route with that key.
    if (routeEditing() && routes().state() == db::Dataset::State::Insert)
        return RouteTotals();
    return totalsOf(currentRouteKey());
}

void RouteEditor::showSegNumber(const QString& text) {
    // The mirror is set before the callback, so a handler that reads segNumberText sees the new
    // number.
    m_segNumberText = text;
    if (onSegNumberShown)
        onSegNumberShown(text);
}

bool RouteEditor::routeEditing() const { return routes().active() && editingState(routes()); }
bool RouteEditor::segmentEditing() const { return segments().active() && editingState(segments()); }
bool RouteEditor::segmentInserting() const {
    return segments().active() && segments().state() == db::Dataset::State::Insert;
}

void RouteEditor::filterSegments() {
    // The filter takes the key of the route current at the time of the call and does not follow
    // later moves in the route list, so it has to be set again for another route.
    data::zynDataModule().SetDSFilter(segments(), db::Filter::equals(RouteKeyField, db::Value(currentRouteKey())),
                                      true);
}

void RouteEditor::unfilterSegments() {
    if (segments().active())
        data::zynDataModule().SetDSFilter(segments(), QString(), false);
}

// ---- showing

void RouteEditor::show() {
    if (!routes().active())
        routes().open();
    if (!segments().active())
        segments().open();
    // Page flag, noted route and filter are reset together, here and wherever the segment page is
    // left. A leftover route key or filter would tie the segment table to a route no longer shown.
    m_segmentPage = false;
    m_segmentRoute.clear();
    unfilterSegments();
}

void RouteEditor::activate() {
    if (autoInsert()) {
        m_originalRouteKey.clear();
        routes().append();
        call(focusRouteKey);
    }
}

// ---- routes

void RouteEditor::addRoute() {
    // A pending change is stored first (a rename still reaches its segments).
    if (routeModified() && !saveRoute())
        return;
    // Reached with an entry still open only when it holds no change, since a changed one was
    // stored above or ended the call.
    if (routeEditing())
        routes().cancel();
    m_originalRouteKey.clear();
    routes().append();
    call(focusRouteKey);
}

void RouteEditor::editRoute() {
    db::Table& r = routes();
    if (!routeEditing()) {
        if (r.isEmpty())
            return;
        // The key is noted before the edit starts, because saveRoute compares it with the typed
        // key to detect a rename. When an edit is already open this is skipped, so the first noted
        // key stays.
        setOriginalRouteKey(r.field(RouteKeyField).asString());
        try {
            r.edit();
        } catch (const db::DbError& e) {
            ui::showError(e.message());
        }
    }
    call(focusRouteKey);
}

void RouteEditor::delRoute() {
    // saveRoute also returns false when there is nothing to store, so routeModified is asked
    // first. Otherwise an unchanged route could not be deleted.
    if (routeModified() && !saveRoute())
        return;  // a change that could not be stored: nothing is deleted
    db::Table& r = routes();
    if (routeEditing())
        r.cancel();  // an unchanged pending entry
    if (r.isEmpty())
        return;
    if (ui::showWarning(deleteConfirmMessage(), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    try {
        m_routeSave.remove(r);  // its segments stay
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
}

void RouteEditor::setOriginalRouteKey(const QString& key) {
    m_originalRouteKey = key;
    // Rows read for an earlier key are dropped first, so they cannot be taken for those of the new
    // one. With an empty key or a closed segment table none are loaded, and saveRoute then saves
    // by the record alone.
    m_storedSegments.reset();
    if (key.isEmpty() || !segments().active())
        return;
    m_storedSegments = std::make_unique<db::LoadedRows>(segments().database(), data::tables::RouteSeg.sql(),
                                                        QStringLiteral("RouteKey = ?"), db::Values{db::Value(key)});
}

bool RouteEditor::saveRoute() {
    if (!routeModified())
        return false;
    db::Table& r = routes();
    // A copy, since the member is cleared before the method ends. It is empty for a new route,
    // which has no segments to rename.
    const QString oldKey = m_originalRouteKey;
    // Works on a copy so that the wording added for this route's segments does not stay in
    // m_routeSave for later saves and deletes.
    data::GuardedSave save = m_routeSave;
    save.forList(QStringLiteral("the segments of route ") + oldKey,
                 QStringLiteral("The route keeps your change: press Save again to give the segments now stored the "
                                "new key, or Ctrl+X to cancel."));
    // The route and its segments' new key are stored together or not at all.
    const auto write = [&] {
        r.post();
        if (editingState(r))
            return false;  // a post rule refused the row
        const QString newKey = r.field(RouteKeyField).asString();
        // Segments are touched only by a real rename: changing A1 to B1 moves the segments of A1
        // to B1, while a new route or an unchanged key runs no update. The route is posted first,
        // so a refused row leaves the segments as they are.
        if (!oldKey.isEmpty() && oldKey != newKey) {
            db::Query& adhoc = scratch();
            adhoc.setSql(QStringLiteral("update \"%1\" set RouteKey = :newKey where RouteKey = :oldKey")
                             .arg(data::tables::RouteSeg.aliased()));
            adhoc.setParam(QStringLiteral("newKey"), db::Value(newKey));
            adhoc.setParam(QStringLiteral("oldKey"), db::Value(oldKey));
            adhoc.execSql();
        }
        return true;
    };
    try {
        // A new key goes over the segments as the editor read them.
        const bool rekeyed = m_storedSegments && !oldKey.isEmpty() && oldKey != r.field(RouteKeyField).asString();
        const data::SaveOutcome saved =
            rekeyed ? save.run(r.database(), data::BaseRows(*m_storedSegments, routeSegmentName()), write)
                    : save.runOnRecord(r, write);
        // Any other outcome leaves the noted key in place, so a second Save can still recognise
        // the rename.
        if (saved != data::SaveOutcome::Written)
            return false;
    } catch (const db::KeyViolation&) {
        ui::showError(QStringLiteral("This Route already exists."));
        // The violation may come while the row is still being edited or after its post has ended
        // that state, for instance from the segment update. The first case drops the entry, the
        // second goes back to the first row.
        if (editingState(r))
            r.cancel();
        else
            r.first();  // the stored rows again
        m_originalRouteKey.clear();
        return false;
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
    m_originalRouteKey.clear();
    call(onSegmentsChanged);
    return true;
}

// ---- pages

bool RouteEditor::leaveRoutePage() {
    if (routeModified()) {
        ui::showError(QStringLiteral("You are currently adding or editing a Route record. You must save or cancel "
                                     "your entry before editing segments"));
        return false;
    }
    // What is left here is an entry without changes, which can be dropped without asking.
    if (routeEditing())
        routes().cancel();
    return true;
}

void RouteEditor::enterSegmentPage() {
    m_segmentPage = true;
    // The key is noted once on entry. Adding and saving segments use this copy, so they stay with
    // the route the page shows even if the route list moves.
    m_segmentRoute = currentRouteKey();
    db::Table& s = segments();
    // Closing and reopening makes the table read its rows afresh. The filter comes after the open
    // and before the move to the first row, so the number shown belongs to this route.
    if (s.active())
        s.close();
    s.open();
    filterSegments();
    s.first();
    showSegNumber(s.isEmpty() ? QString() : s.field(SegmentField).asString());
    call(onSegmentsChanged);
    if (autoInsert())
        addSegment();
}

void RouteEditor::enterRoutePage() {
    // Drops a pending segment without asking or storing it. closeSegmentPage is the way out that
    // saves typed entries first.
    if (segmentEditing())
        segments().cancel();
    m_segmentPage = false;
    m_segmentRoute.clear();
    unfilterSegments();
}

// ---- segments

SegmentEntry RouteEditor::segmentEntry(std::int64_t number) const {
    // State and miles come from the current row of the table, but the number is passed in, because
    // the clerk types it in a box that is not tied to the field.
    db::Table& s = segments();
    SegmentEntry e;
    e.stateId = s.field(QStringLiteral("StateID")).asString();
    e.taxableLoaded = s.field(QStringLiteral("TaxableMilesLoaded")).asFixed();
    e.taxableEmpty = s.field(QStringLiteral("TaxableMilesEmpty")).asFixed();
    e.nonTaxableLoaded = s.field(QStringLiteral("NonTaxableMilesLoaded")).asFixed();
    e.nonTaxableEmpty = s.field(QStringLiteral("NonTaxableMilesEmpty")).asFixed();
    e.segment = number;
    return e;
}

bool RouteEditor::addSegment() {
    db::Table& r = routes();
    // Segments need the key of a stored route. A route being inserted counts as none, since its
    // key may still change or be cancelled.
    if (!r.active() || r.isEmpty() || r.state() == db::Dataset::State::Insert) {
        ui::showError(QStringLiteral("You must enter a route before you can enter any segments."));
        return false;
    }
    db::Table& s = segments();
    if (segmentEditing()) {
        // The new segment a Save started holds only its key and number: Add
        // keeps it and hands the State box to the clerk, as after Save.
        if (segmentInserting() && !segmentTyped()) {
            call(focusSegmentState);
            return true;
        }
        // After storing a new segment, saveSegment calls back here. That call finds no segment in
        // edit and appends the next one, so the recursion ends there. An edited segment is stored
        // without starting a new one.
        if (s.modified())
            return saveSegment();  // a stored new segment starts the next one itself
        s.cancel();
    }
    const QString key = m_segmentPage ? m_segmentRoute : currentRouteKey();
    // Numbers come from the stored segments, not the filtered rows: with 10 and 20 stored the new
    // one is proposed as 30. The number is not reserved, which is why saveSegment checks it again.
    const std::int64_t number = nextSegmentNumber(highestSegment(key));
    s.append();
    s.field(RouteKeyField).setValue(db::Value(key));
    s.field(SegmentField).setValue(db::Value(number));
    showSegNumber(QString::number(number));
    // Remembered so that saveSegment can tell a proposed number from one the clerk chose, and
    // segmentTyped can tell whether the box was changed.
    m_proposedSegment = number;
    call(focusSegmentState);
    return true;
}

void RouteEditor::editSegment() {
    db::Table& s = segments();
    if (!segmentEditing()) {
        if (s.isEmpty())
            return;
        // The box shows the number of the segment being edited.
        showSegNumber(s.field(SegmentField).asString());
        // Zero stands for no proposal. An existing segment keeps the number in the box and is not
        // moved to a free one.
        m_proposedSegment = 0;
        try {
            s.edit();
        } catch (const db::DbError& e) {
            ui::showError(e.message());
        }
    }
    call(focusSegmentState);
}

void RouteEditor::delSegment() {
    db::Table& s = segments();
    // An open entry blocks deletion whether or not it was changed; only the message differs.
    if (segmentEditing()) {
        if (s.modified())
            ui::showError(QStringLiteral("You have changes that have not been saved. Please click \"Save\" or "
                                         "\"Cancel\" before deleting a record"));
        else
            ui::showError(QStringLiteral("You are currently adding a record.  Click the X or type Ctrl-X to cancel "
                                         "before deleting a record"));
        return;
    }
    if (!s.isEmpty() && ui::showWarning(deleteConfirmMessage(), ui::Buttons::YesNo) == ui::Answer::Yes) {
        try {
            if (m_segmentSave.remove(s))
                call(onSegmentsChanged);
        } catch (const db::DbError& e) {
            ui::showError(e.message());
        }
    }
    // Runs after a deletion, a No, an error or an empty list alike, so with auto insert the clerk
    // is back in a new entry each time.
    if (autoInsert())
        addSegment();
}

bool RouteEditor::saveSegment(bool startNext) {
    if (!segmentEditing())
        return false;
    db::Table& s = segments();
    // The box text is checked first, since everything below needs a number. On a refusal here or
    // in the checks that follow, the entry stays open as typed.
    const std::optional<std::int64_t> number = parseSegmentNumber(m_segNumberText);
    if (!number) {
        ui::showError(QStringLiteral("'") + m_segNumberText + QStringLiteral("' is not a valid integer value"));
        focusOn(SegmentField);
        return false;
    }
    // Read before the post, which ends the insert state. The renumbering and the start of the next
    // segment both depend on it.
    const bool inserting = segmentInserting();
    const SegmentEntry entry = segmentEntry(*number);
    struct Miles {
        ledgrix::Fixed value;
        const char* caption;
        const char* field;
    } const miles[] = {{entry.taxableLoaded, "Taxable Loaded", "TaxableMilesLoaded"},
                       {entry.taxableEmpty, "Taxable Empty", "TaxableMilesEmpty"},
                       {entry.nonTaxableLoaded, "Non-Taxable Loaded", "NonTaxableMilesLoaded"},
                       {entry.nonTaxableEmpty, "Non-Taxable Empty", "NonTaxableMilesEmpty"}};
    // Checked column by column so that the message and the focus name the exact one. A negative
    // value could otherwise be hidden by larger miles in another column.
    for (const Miles& m : miles)
        if (m.value < ledgrix::Fixed()) {
            ui::showError(milesRefusedMessage(QString::fromLatin1(m.caption)));
            focusOn(QString::fromLatin1(m.field));
            return false;
        }
    // New and edited segments alike: a segment without a jurisdiction or
    // without miles would give mileage lines that count nowhere.
    if (!segmentAcceptable(entry)) {
        ui::showError(segmentRefusedMessage());
        // The focus goes to the first of the three the message names that is missing.
        focusOn(entry.segment <= 0                     ? SegmentField
                : entry.stateId.trimmed().size() != 2 ? QStringLiteral("StateID")
                                                      : QStringLiteral("TaxableMilesLoaded"));
        return false;
    }
    std::int64_t stored = *number;
    // Only a new segment still carrying its proposed number may be renumbered. A number the clerk
    // picked is left alone, and if it is taken the save ends in the key violation below.
    const bool proposed = inserting && m_proposedSegment != 0 && *number == m_proposedSegment;
    try {
        // The number Add proposed goes to the next free one when another
        // program stored a segment under it meanwhile; the write transaction
        // keeps others out from the look-up to the post. Another program's
        // save or delete of the segment meanwhile is told, and the entry
        // holds what is stored with the clerk's changes on top.
        const bool saved = data::SaveOutcome::Written == m_segmentSave.runOnRecord(s, [&] {
            // The route the page shows; the post is refused when another
            // user deleted it meanwhile.
            const QString key = m_segmentPage ? m_segmentRoute : currentRouteKey();
            // If 30 was proposed and has since been stored by someone else, the highest is now 30
            // and this segment becomes 40. The clerk is told after the save.
            if (proposed && segmentStored(key, stored)) {
                stored = nextSegmentNumber(highestSegment(key));
                showSegNumber(QString::number(stored));  // the segment post rule takes the box's number
            }
            if (s.field(SegmentField).asInt() != stored || s.field(SegmentField).isNull())
                s.field(SegmentField).setValue(db::Value(stored));
            s.field(RouteKeyField).setValue(db::Value(key));
            s.post();
            // A row still in edit after the post was refused by a post rule, and false reports the
            // write as not done.
            return !segmentEditing();
        }, [&](data::SaveOutcome outcome) {
            if (outcome != data::SaveOutcome::Gone)
                return;
            // The list goes on from the deleted segment; the entry shows where it went.
            data::GuardedSave::showStoredRows(s);
            showSegNumber(s.isEmpty() ? QString() : s.field(SegmentField).asString());
        });
        // The guarded save did not write the row, so neither the proposal nor the totals are
        // touched and no next segment is started.
        if (!saved)
            return false;
    } catch (const db::KeyViolation&) {
        ui::showError(QStringLiteral("This Route and Segment combination already exist."));
        if (segmentEditing())
            s.cancel();
        return false;
    } catch (const db::DbError& e) {
        ui::showError(QStringLiteral("Unknown error attempting to add route segment:") + e.message());
        if (segmentEditing())
            s.cancel();
        return false;
    }
    if (segmentEditing())
        return false;  // a post rule refused the row
    m_proposedSegment = 0;
    // Shown after the save has succeeded, so the message names the number really stored.
    if (stored != *number)
        ui::showInformation(QStringLiteral("Segment %1 was given to a segment saved by another user while this one "
                                           "was being entered.\r\nThis segment was saved as segment %2.")
                                .arg(*number)
                                .arg(stored));
    call(onSegmentsChanged);
    // Totals are refreshed before the next entry opens. An edited segment does not lead on to a
    // new one, and closeSegmentPage turns this off with startNext.
    if (inserting && startNext)
        addSegment();
    return true;
}

void RouteEditor::focusOn(const QString& field) const {
    if (focusSegmentField)
        focusSegmentField(field);
}

bool RouteEditor::segmentTyped() const {
    db::Table& s = segments();
    // The table's modified flag alone cannot decide for a new segment, because addSegment itself
    // fills in the key and number. For an edited one the flag is enough.
    if (!segmentEditing() || !s.modified())
        return false;
    if (!segmentInserting())
        return true;
    // A new segment holds the route's key and the number Add gave it.
    for (const char* field : {"StateID", "SegmentDesc", "TaxableMilesLoaded", "TaxableMilesEmpty",
                              "NonTaxableMilesLoaded", "NonTaxableMilesEmpty"})
        if (!s.field(QString::fromLatin1(field)).asString().isEmpty())
            return true;
    // With every other field empty, the box decides: with 30 proposed, " 30 " counts as untouched
    // and "35" as typed.
    return m_segNumberText.trimmed() != QString::number(m_proposedSegment);
}

bool RouteEditor::closeSegmentPage() {
    if (segmentEditing()) {
        if (segmentTyped()) {
            // Passes false so that a stored segment does not open another entry on a page that is
            // about to close.
            if (!saveSegment(false))
                return false;
        } else {
            segments().cancel();
        }
    }
    m_segmentPage = false;
    m_segmentRoute.clear();
    unfilterSegments();
    return true;
}

// ---- keys and search

void RouteEditor::cancelEntries() {
    // With nothing pending there is no question to ask.
    if (!routeEditing() && !segmentEditing())
        return;
    if (ui::confirm(QStringLiteral("Cancel entry"), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // One Yes covers both tables. The box has to be set again because it is separate from the row
    // and would keep the cancelled number.
    if (segmentEditing()) {
        db::Table& s = segments();
        s.cancel();
        // The segment shown: the one edited, or the one the list went on
        // to when another program deleted it meanwhile.
        showSegNumber(s.isEmpty() ? QString() : s.field(SegmentField).asString());
    }
    if (routeEditing())
        routes().cancel();
    m_originalRouteKey.clear();
}

void RouteEditor::search(const QString& text) {
    try {
        if (!m_segmentPage) {
            // The search moves the table's current row, so it is skipped while an entry is open on
            // it.
            if (routes().active() && !routeEditing())
                routes().findNearest({db::Value(text)});
            return;
        }
        const std::optional<std::int64_t> number = parseSegmentNumber(text);
        // Text that is not a whole number is ignored without a message. The values go in as route
        // key, then number, so the search starts within the route of the page.
        if (number && segments().active() && !segmentEditing())
            segments().findNearest({db::Value(m_segmentRoute), db::Value(*number)});
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
}

}  // namespace ledgrix::entry
