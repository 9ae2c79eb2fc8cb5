#include "entry/trip/detail_line_save.h"

#include "data/data_module.h"
#include "data/stored_references.h"
#include "platform/db/database.h"
#include "platform/db/dataset_editing.h"
#include "platform/db/errors.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/message_service.h"

namespace ledgrix::entry {

namespace {

const QString TripKeyField = QStringLiteral("TripKey");

db::Value tripOf(const db::Table& line) {
    const db::Field key = line.field(TripKeyField);
    if (!key.isNull())
        return key.value();
    const db::Table& trips = data::zynDataModule().TripTable;
    if (trips.active() && !trips.isEmpty())
        return trips.field(TripKeyField).value();
    return {};
}

db::Value keyOf(const DetailLine& line) { return line.table.field(line.keyField).value(); }

// An edited line that is itself gone is left to its post, which tells that.
void requireTripOf(const DetailLine& line) {
    const db::Value trip = tripOf(line.table);
    if (trip.isNull())
        return;
    db::Database& db = line.table.database();
    if (line.table.state() == db::Dataset::State::Edit &&
        !data::recordStored(db, line.stored, line.keyField, keyOf(line)))
        return;
    data::requireTripStored(db, trip, line.what);
}

// The line's write through the guarded save, over the line's own row (its
// post or delete is checked by the engine), with the refusal of a deleted
// line or trip told and then `gone` run.
bool runTellingDeletion(const data::GuardedSave& save, db::Table& line, const std::function<bool()>& write,
                        const std::function<void()>& gone) {
    bool deleted = false;
    bool written = false;
    try {
        written = save.runOnRecord(line, write, [&](data::SaveOutcome outcome) {
            deleted = outcome == data::SaveOutcome::Gone;
        }) == data::SaveOutcome::Written;
    } catch (const data::TripGone& e) {
        ui::showError(e.message());
        deleted = true;
    }
    if (deleted && gone)
        gone();
    return written;
}

}  // namespace

bool postDetailLine(const data::GuardedSave& save, const DetailLine& line, const std::function<void()>& gone,
                    const std::function<void()>& checks) {
    db::Table& t = line.table;
    return runTellingDeletion(
        save, t,
        [&] {
            requireTripOf(line);
            if (checks)
                checks();
            t.post();
            return !db::isEditing(t);
        },
        gone);
}

bool deleteDetailLine(const data::GuardedSave& save, const DetailLine& line, const std::function<void()>& gone) {
    db::Table& t = line.table;
    return runTellingDeletion(
        save, t,
        [&] {
            data::requireRowStored(t.database(), line.stored, line.keyField, keyOf(line));
            t.deleteRecord();
            return true;
        },
        gone);
}

bool catchUpAfterDeletion(db::Table& lines) {
    if (lines.active() && db::isEditing(lines))
        lines.cancel();
    db::Table& trip = data::zynDataModule().TripTable;
    if (trip.active() && db::isEditing(trip) && !trip.modified())
        trip.cancel();
    ui::catchUpWithOthers();
    return trip.active() && !trip.isEmpty();
}

}  // namespace ledgrix::entry
