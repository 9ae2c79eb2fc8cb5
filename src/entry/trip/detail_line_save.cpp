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

db::Value keyOf(const DetailLine& line) { return line.table.field(line.keyField).value(); }

db::Value tripOf(const db::Table& line) { return line.field(QStringLiteral("TripKey")).value(); }

// Inside the write: a line whose trip another program deleted (and its
// lines with it) is refused as the trip's deletion, which is what the clerk
// needs to hear, whatever became of the line itself.
void requireTrip(const DetailLine& line) {
    const db::Value trip = tripOf(line.table);
    if (!trip.isNull())
        data::requireTripStored(line.table.database(), trip, line.what);
}

// The line's write through the guarded save, over the line's own row (its
// post or delete is checked by the engine, and so are the records it names),
// with the refusal of a deleted line or trip told and then `gone` run. A
// trip code deleted meanwhile leaves the line in its edit, to be mended.
bool runTellingDeletion(const data::GuardedSave& save, db::Table& line, const std::function<bool()>& write,
                        const std::function<void()>& gone) {
    // The trip as the line named it before the write (a refused delete may
    // leave the cursor on no row), or as its post gave it (a new line takes
    // its trip as it is posted).
    db::Value trip = tripOf(line);
    const auto tripStored = [&] {
        if (trip.isNull())
            trip = tripOf(line);
        return trip.isNull() || data::recordStored(line.database(), data::tables::Trip, QStringLiteral("TripKey"), trip);
    };
    bool deleted = false;
    const bool written = save.runOnRecord(line, write, [&](data::SaveOutcome outcome) {
        deleted = outcome == data::SaveOutcome::Gone ||
                  (outcome == data::SaveOutcome::ReferenceGone && !tripStored());
    }) == data::SaveOutcome::Written;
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
            requireTrip(line);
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
            requireTrip(line);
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
