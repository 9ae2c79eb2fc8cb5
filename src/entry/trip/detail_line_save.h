#pragma once
// The save and delete of one trip detail line (a mileage, fuel, expense or
// revenue line) while another clerk may delete the line or its whole trip.
// Each runs in one write transaction: the post of a line is refused under
// the write lock when its trip or trip code is gone (the engine checks what
// a line names), and a delete checks that the line itself is still stored,
// so no line is ever stored for a deleted trip and no delete of a line gone
// meanwhile passes as done. After the box of such a deletion the tables
// catch up with what others saved, the trip table moving on to a stored trip.

#include "data/guarded_save.h"
#include "data/tables/table_names.h"
#include "platform/db/dataset.h"

#include <QString>
#include <functional>

namespace ledgrix::entry {

struct DetailLine {
    db::Table& table;
    const data::tables::TableName& stored;
    QString keyField;  // the line's own key ("MileKey")
    QString what;      // the line as the clerk names it ("mileage line")
};

// Posts the line through `save`. `checks` run first, inside the same
// transaction. True when stored. When the trip or an edited
// line was deleted meanwhile, nothing is written, the box is shown (a trip
// deleted with its lines is told as the trip's deletion) and
// `gone` runs once the transaction is over; other conflicts are told as
// GuardedSave::run tells them; other failures reach the caller.
bool postDetailLine(const data::GuardedSave& save, const DetailLine& line, const std::function<void()>& gone,
                    const std::function<void()>& checks = {});
// Deletes the line's current row through `save`. A row deleted meanwhile is
// refused with the box of an edit of it (of its trip's deletion when the
// trip went too), and `gone` runs. True when deleted.
bool deleteDetailLine(const data::GuardedSave& save, const DetailLine& line, const std::function<void()>& gone);

// After the box of a line or trip deleted meanwhile: the line's edit is
// dropped, so is an edit of the trip row without a change, and the tables
// catch up with what others saved: the trip table moves on from a deleted
// trip, and its scroll rule filters the lines to the trip moved to. True
// when the trip table stands on a stored trip, false when none is left.
bool catchUpAfterDeletion(db::Table& lines);

}  // namespace ledgrix::entry
