#pragma once
// How the data-aware widgets (a grid leaving a changed row, a navigator's
// Post, Delete and Edit) write the row the clerk changed when their form
// gives them no writer of its own. The program installs its guarded save
// once, which checks the row against what the edit began from, tells another
// program's change in the widget's own words (its fields as it shows them,
// its next step) and drops a row deleted meanwhile from the screen. Without
// one installed (the platform's own tests) the table posts, edits or deletes
// and a failure's message is shown.

#include "platform/db/dataset.h"
#include "platform/ui/shown_fields.h"

#include <QString>
#include <vector>

namespace ledgrix::ui {

// What a widget tells the save of its row.
struct RowSaveWords {
    std::vector<ShownField> fields;  // the fields as the widget shows them
    QString keep;                    // after a refusal, how the clerk keeps the changes ("leave the row again")
    QString drop;                    // and how the clerk drops them ("press Esc")
    QString removeAgain{};           // how the clerk deletes the row again ("press Delete record again"); "" for Del
};

class RowSaves {
public:
    virtual ~RowSaves() = default;
    // Each tells a refusal itself; other failures reach the caller.
    virtual void post(db::Table& table, const RowSaveWords& words) const = 0;
    virtual void remove(db::Table& table, const RowSaveWords& words) const = 0;
    virtual void edit(db::Table& table, const RowSaveWords& words) const = 0;
};

// Not owned; nullptr puts the plain writes back. Returns the one replaced.
const RowSaves* installRowSaves(const RowSaves* saves);
// The installed saves.
void postRow(db::Table& table, const RowSaveWords& words);
void removeRow(db::Table& table, const RowSaveWords& words);
void editRow(db::Table& table, const RowSaveWords& words);

}  // namespace ledgrix::ui
