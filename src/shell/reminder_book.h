#pragma once
// What the reminders do with the reminder table, apart from any window: which
// reminders are due, the scan that shows them one after the other, snooze,
// dismiss, reactivating every reminder, and the action time a save forms from
// the reminder date and time. The clock is ui::dateFormat().now().
// Every write goes through the guarded save: it writes only over the row as
// it was shown, and a refusal is told in the reminder editor's labels.

#include "data/guarded_save.h"
#include "platform/core/date.h"
#include "platform/db/dataset.h"
#include "platform/db/loaded_rows.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ledgrix::shell {

// The items of the snooze list, in order ("5 minutes" ... "1 week").
const QStringList& snoozeItems();
// The interval an item index of the snooze list adds to the current time;
// any index that is no item (typed text gives -1) means 5 minutes.
std::chrono::seconds snoozeInterval(int itemIndex);

ledgrix::DateTime addSeconds(const ledgrix::DateTime& at, std::int64_t seconds);
// A reminder is due once its action time is reached; an empty action time is
// the earliest possible moment.
bool isReminderDue(const std::optional<ledgrix::DateTime>& actionAt, const ledgrix::DateTime& now);
// The key as the main window carries it (16 bits); a key that does not fit
// gives 0, which no reminder has, so that no other reminder is taken for it.
std::uint16_t carriedTicklerKey(std::int64_t key);
// Date in the short date format, a blank and the time in the long time
// format; midnight shows the date only, an empty value "".
QString dateTimeText(const std::optional<ledgrix::DateTime>& at);

// A reminder in a box: by its hint, in quotes; without one, "the reminder".
QString reminderName(const db::LoadedRows& rows, const db::LoadedRow& row);

// What the scan needs of the program around it.
struct ReminderScanHooks {
    std::function<void(bool on)> setTimer;              // the 30-second reminder timer
    std::function<void(std::uint16_t key)> setCurrentKey;  // TLedgrixMain.CurrentTicklerKey
    std::function<void()> showReminder;                 // the pop-up, modally
};

class ReminderBook {
public:
    explicit ReminderBook(db::Table& table) : m_table(table) {}

    // How a refused write names the fields of a reminder: the labels of the
    // reminder editor, which sets them as it is made. Every book uses them,
    // the pop-up's too.
    static void setFieldWords(data::FieldWords words);
    static const data::FieldWords& fieldWords();

    db::Table& table() const { return m_table; }
    std::optional<ledgrix::DateTime> actionTime() const;  // of the current row

    // Switches the timer off, walks the table in its current order and shows
    // every due, active reminder (an empty flag is not active), then switches
    // the timer on. With showDue false nothing is shown. An error ends the
    // scan with the timer off. A scan started while one runs, or while the
    // data set is inside a transaction, does nothing. Each pop-up's answer
    // is written only over the reminder as stored when it came up.
    void checkEvents(bool showDue, const ReminderScanHooks& hooks);

    // Moves to the reminder with that key; false when there is none.
    bool locate(std::int64_t key);
    // Moves the reminder's action time to now plus the interval; false when
    // the key is not found (nothing changes). When another program changed
    // or deleted the reminder since the scan showed it, nothing is written:
    // the clerk is told and the row stays as stored (it comes up again while
    // it is due and active).
    bool snooze(std::int64_t key, std::chrono::seconds interval);
    // Clears the reminder's active flag; false when the key is not found.
    // Refused and told as snooze is.
    bool dismiss(std::int64_t key);
    // Sets the active flag on every row; action times stay. Inside the
    // caller's write transaction, which checks the rows first.
    void setAllActive();
    // The row being edited or inserted: its action time becomes its reminder
    // date and time, the time to the precision of the long time format.
    // Throws std::runtime_error when the date or time is blank.
    void joinActionTime();
    // On the current index (the action-time index): the first reminder due at
    // or after now, else the last.
    void positionAtNow();
    // The values of the current row (its buffer while edited), field by field.
    std::vector<db::Value> rowValues() const;

private:
    bool answer(std::int64_t key, const QString& field, const db::Value& value);

    db::Table& m_table;
    bool m_scanning = false;
};

}  // namespace ledgrix::shell
