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

// GuardedSave::run, with the refusal of a deleted line or trip told and then
// `gone` run.
bool runTellingDeletion(const data::GuardedSave& save, db::Database& db, const std::function<bool()>& write,
                        const std::function<void()>& gone) {
    bool deleted = false;
    const bool written = save.run(db, [&] {
        try {
            return write();
        } catch (const db::RowGone& e) {
            // The line or its trip; a trip code gone leaves the line to be mended.
            deleted = !data::namedRecordGone(e) || data::namedRecordGone(e, data::tables::Trip);
            throw;
        }
    });
    if (deleted && gone)
        gone();
    return written;
}

}  // namespace

bool postDetailLine(const data::GuardedSave& save, const DetailLine& line, const std::function<void()>& gone,
                    const std::function<void()>& checks) {
    db::Table& t = line.table;
    return runTellingDeletion(
        save, t.database(),
        [&] {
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
        save, t.database(),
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
