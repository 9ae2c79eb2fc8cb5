#pragma once
// What the reminder editor does, apart from its widgets: the table order and
// position while it is shown, the fresh reminder it starts on, save, delete,
// reset and the close check. Boxes go through the message service.
//
// Every write, the moves that post on the way included, goes through the
// guarded save in the editor's labels (ReminderBook::fieldWords()): it writes
// only over the reminder as the editor began from it, and tells a change or
// deletion by another program instead.

#include "shell/reminder_book.h"

#include "platform/db/loaded_rows.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ledgrix::shell {

class ReminderEditor {
public:
    ReminderEditor(db::Table& table, std::function<void(bool on)> setTimer);

    ReminderBook& book() { return m_book; }

    // The show: timer off, filtering on, the index remembered and switched to
    // the action-time index, the table on the first reminder due from now.
    // The list is read as stored now, and Reset checks against it.
    void open();
    // Each opening and Add: a new row dated today. A changed row is posted
    // first; refused (told), it stays.
    void startNew();
    // Edit: the current row into edit.
    void editCurrent();
    // Save: the action time from the reminder date and time, then a post when
    // the row changed. Throws std::runtime_error when date or time is blank.
    // False when the post was refused (told).
    bool save();
    // Posts a changed row as it stands, as the navigator and the moves in the
    // list post it; false when refused (told). A reminder another program
    // deleted is dropped.
    bool post();
    // Delete: a changed row is posted first; after the warning, Yes deletes
    // the current row. True when a row was deleted.
    bool deleteCurrent();
    // Reset: after the confirmation, every reminder becomes active, in one
    // write. When another program changed, added or deleted a reminder since
    // the list showed them, nothing is written: the clerk is told and the
    // list shows the reminders as stored.
    bool resetAll();
    // The row being added or edited holds changes the user made (values set
    // by startNew do not count).
    bool holdsUserChange() const;
    // Close and Esc: "Save changes?" for a row with changes: Yes keeps it
    // (with its action time formed when date and time are given), No drops it.
    // False when the save was refused (told): the editor stays open.
    bool closeCheck();
    // The editor closes: a pending row is dropped, the index given back, the
    // timer on.
    void close();

    // The status bar above the grid: "Current Reminders" (filtering on) or
    // "All Reminders (including expired)" (filtering off). No filter condition
    // is given, so the grid shows every reminder in both states.
    // A changed row is posted first; refused (told), nothing is switched.
    void toggleExpired();
    QString listCaption() const;

    static QString helpText();

private:
    bool editing() const;
    bool postChange();
    void showStored();

    db::Table& m_table;
    ReminderBook m_book;
    std::function<void(bool)> m_setTimer;
    std::unique_ptr<db::LoadedRows> m_listed;  // the reminders as the list shows them
    db::DataSource m_listWatch;                // reads m_listed again with the list
    QString m_savedIndex;
    std::vector<db::Value> m_startValues;  // the row as startNew or editCurrent left it
};

}  // namespace ledgrix::shell
