#pragma once
// What the reminder editor does, apart from its widgets: the table order and
// position while it is shown, the fresh reminder it starts on, save, delete,
// reset and the close check. Boxes go through the message service.

#include "shell/reminder_book.h"

#include <QString>
#include <functional>
#include <vector>

namespace ledgrix::shell {

class ReminderEditor {
public:
    ReminderEditor(db::Table& table, std::function<void(bool on)> setTimer);

    ReminderBook& book() { return m_book; }

    // The show: timer off, filtering on, the index remembered and switched to
    // the action-time index, the table on the first reminder due from now.
    void open();
    // Each opening and Add: a new row dated today.
    void startNew();
    // Edit: the current row into edit.
    void editCurrent();
    // Save: the action time from the reminder date and time, then a post when
    // the row changed. Throws std::runtime_error when date or time is blank.
    void save();
    // Delete: a changed row is posted first; after the warning, Yes deletes
    // the current row. True when a row was deleted.
    bool deleteCurrent();
    // Reset: after the confirmation, every reminder becomes active.
    bool resetAll();
    // The row being added or edited holds changes the user made (values set
    // by startNew do not count).
    bool holdsUserChange() const;
    // Close and Esc: "Save changes?" for a row with changes: Yes keeps it
    // (with its action time formed when date and time are given), No drops it.
    void closeCheck();
    // The editor closes: a pending row is dropped, the index given back, the
    // timer on.
    void close();

    // The status bar above the grid: "Current Reminders" (filtering on) or
    // "All Reminders (including expired)" (filtering off). No filter condition
    // is given, so the grid shows every reminder in both states.
    void toggleExpired();
    QString listCaption() const;

    static QString helpText();

private:
    bool editing() const;
    std::vector<db::Value> rowValues() const;

    db::Table& m_table;
    ReminderBook m_book;
    std::function<void(bool)> m_setTimer;
    QString m_savedIndex;
    std::vector<db::Value> m_startValues;  // the row as startNew or editCurrent left it
};

}  // namespace ledgrix::shell
