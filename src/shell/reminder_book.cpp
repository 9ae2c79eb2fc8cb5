#include "shell/reminder_book.h"

#include "data/others_changes.h"
#include "platform/db/dataset_editing.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "platform/ui/time_format.h"

#include <memory>
#include <stdexcept>

namespace ledgrix::shell {

namespace {

constexpr std::int64_t daySeconds = 86400;

// The reminder a pop-up of the scan shows, as stored when it came up: its
// answer is written only over that.
std::unique_ptr<db::LoadedRows>& shownRow() {
    static std::unique_ptr<db::LoadedRows> row;
    return row;
}

bool shownAs(std::int64_t key) {
    const std::unique_ptr<db::LoadedRows>& shown = shownRow();
    return shown && !shown->rows().empty() && !shown->rows().front().key.empty() &&
           shown->rows().front().key.front() == db::Value(key);
}

struct ShownReminder {
    ShownReminder(const db::Table& table, std::int64_t key) {
        shownRow() = std::make_unique<db::LoadedRows>(table.database(), table.tableName(),
                                                      QStringLiteral("TicklerKey = ?"), db::Values{db::Value(key)});
    }
    ~ShownReminder() { shownRow().reset(); }
    ShownReminder(const ShownReminder&) = delete;
    ShownReminder& operator=(const ShownReminder&) = delete;
};

data::FieldWords& shownWords() {
    static data::FieldWords words;
    return words;
}

bool activeFlag(const db::Table& table) {
    const db::Field flag = table.field(QStringLiteral("ActionActive"));
    return !flag.isNull() && flag.asBool();
}

}  // namespace

const QStringList& snoozeItems() {
    static const QStringList items{
        QStringLiteral("5 minutes"), QStringLiteral("10 minutes"), QStringLiteral("15 minutes"),
        QStringLiteral("30 minutes"), QStringLiteral("1 hour"), QStringLiteral("2 hours"),
        QStringLiteral("4 hours"), QStringLiteral("8 hours"), QStringLiteral("1 day"),
        QStringLiteral("2 days"), QStringLiteral("3 days"), QStringLiteral("4 days"),
        QStringLiteral("1 week")};
    return items;
}

std::chrono::seconds snoozeInterval(int itemIndex) {
    using std::chrono::minutes;
    using std::chrono::hours;
    static const std::chrono::seconds intervals[] = {
        minutes(5), minutes(10), minutes(15), minutes(30), hours(1), hours(2), hours(4),
        hours(8), hours(24), hours(48), hours(72), hours(96), hours(168)};
    if (itemIndex < 0 || itemIndex >= static_cast<int>(std::size(intervals)))
        return minutes(5);
    return intervals[itemIndex];
}

ledgrix::DateTime addSeconds(const ledgrix::DateTime& at, std::int64_t seconds) {
    const std::int64_t total = std::int64_t{at.date.dayCount()} * daySeconds + at.time.seconds + seconds;
    ledgrix::DateTime result;
    result.date = ledgrix::Date::fromDayCount(static_cast<std::int32_t>(total / daySeconds));
    result.time.seconds = static_cast<std::int32_t>(total % daySeconds);
    return result;
}

bool isReminderDue(const std::optional<ledgrix::DateTime>& actionAt, const ledgrix::DateTime& now) {
    return !actionAt || now >= *actionAt;
}

std::uint16_t carriedTicklerKey(std::int64_t key) {
    return key > 0 && key <= 0xFFFF ? static_cast<std::uint16_t>(key) : 0;
}

QString dateTimeText(const std::optional<ledgrix::DateTime>& at) {
    if (!at)
        return QString();
    const ui::DateFormatService& formats = ui::dateFormat();
    QString text = formats.formatDate(at->date);
    if (at->time.seconds != 0)
        text += QLatin1Char(' ') + ui::formatTime(at->time, formats.longTimeFormat());
    return text;
}

void ReminderBook::setFieldWords(data::FieldWords words) {
    shownWords() = std::move(words);
}

const data::FieldWords& ReminderBook::fieldWords() {
    return shownWords();
}

std::optional<ledgrix::DateTime> ReminderBook::actionTime() const {
    const db::Field field = m_table.field(QStringLiteral("ActionDateTime"));
    if (field.isNull())
        return std::nullopt;
    return field.value().toDateTime();
}

void ReminderBook::checkEvents(bool showDue, const ReminderScanHooks& hooks) {
    if (m_scanning)
        return;
    // A run or a report under way lets the timer through between its steps;
    // the reminders wait for the next look, since Snooze and Dismiss write the
    // data set, which a report's read of it may not.
    if (m_table.active() && m_table.database().inTransaction())
        return;
    m_scanning = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_scanning};

    hooks.setTimer(false);
    m_table.first();
    while (!m_table.eof()) {
        const ledgrix::DateTime now = ui::dateFormat().now();
        if (showDue && isReminderDue(actionTime(), now) && activeFlag(m_table)) {
            const std::int64_t key = m_table.field(QStringLiteral("TicklerKey")).asInt();
            const db::Bookmark here = m_table.bookmark();
            hooks.setCurrentKey(carriedTicklerKey(key));
            {
                ShownReminder shown(m_table, key);
                hooks.showReminder();
            }
            // The pop-up moved the cursor to its row; go on after the row shown.
            // (Nothing the pop-up offers deletes a row; should one go, the walk ends.)
            if (!m_table.bookmarkValid(here))
                break;
            m_table.gotoBookmark(here);
        }
        m_table.next();
    }
    hooks.setTimer(true);
}

bool ReminderBook::locate(std::int64_t key) {
    if (key <= 0)
        return false;
    return m_table.locate({QStringLiteral("TicklerKey")}, {db::Value(key)});
}

bool ReminderBook::snooze(std::int64_t key, std::chrono::seconds interval) {
    return answer(key, QStringLiteral("ActionDateTime"), db::Value(addSeconds(ui::dateFormat().now(), interval.count())));
}

bool ReminderBook::dismiss(std::int64_t key) {
    return answer(key, QStringLiteral("ActionActive"), db::Value(false));
}

// The pop-up's answer is written only over the reminder as the pop-up came
// up with it: when another program changed it since, nothing is written and
// the clerk is told.
bool ReminderBook::answer(std::int64_t key, const QString& field, const db::Value& value) {
    if (!locate(key)) {
        if (!shownAs(key))
            return false;
        ui::showError(data::rowGoneText(m_table.tableName()));  // deleted since the pop-up came up
        return true;
    }
    data::GuardedSave save(fieldWords());
    save.forList(QStringLiteral("this reminder"),
                 QStringLiteral("It comes up again as stored while it is due and active."));
    const auto write = [&] {
        m_table.edit();  // a reminder deleted meanwhile is told as gone
        m_table.field(field).setValue(value);
        m_table.post();
        return true;
    };
    const auto refused = [this](data::SaveOutcome) {
        // The row stays as stored, so that no later move writes the answer
        // over it unasked.
        if (db::isEditing(m_table))
            m_table.cancel();
    };
    if (shownRow())
        save.run(m_table.database(), data::BaseRows(*shownRow(), reminderName), write, refused);
    else
        save.runOnRecord(m_table, write, refused);
    return true;
}

QString reminderName(const db::LoadedRows& rows, const db::LoadedRow& row) {
    const QString hint = data::loadedValue(rows, row, QStringLiteral("ActionHint")).toString().trimmed();
    return hint.isEmpty() ? QString() : u'"' + hint + u'"';
}

std::vector<db::Value> ReminderBook::rowValues() const {
    std::vector<db::Value> values;
    for (int i = 0; i < m_table.fieldCount(); ++i)
        values.push_back(m_table.field(i).value());
    return values;
}

void ReminderBook::setAllActive() {
    db::Dataset::ControlsDisabled quiet(m_table);
    m_table.first();
    while (!m_table.eof()) {
        m_table.edit();
        m_table.field(QStringLiteral("ActionActive")).setValue(db::Value(true));
        m_table.post();
        m_table.next();
    }
}

void ReminderBook::joinActionTime() {
    const db::Field date = m_table.field(QStringLiteral("AlarmDate"));
    const db::Field time = m_table.field(QStringLiteral("AlarmTime"));
    if (date.isNull() || time.isNull()) {
        const ui::DateFormatService& formats = ui::dateFormat();
        const QString dateText = date.isNull() ? QString() : formats.formatDate(date.asDate());
        const QString timeText =
            time.isNull() ? QString() : ui::formatTime(time.value().toTime(), formats.longTimeFormat());
        throw std::runtime_error(
            (QLatin1Char('\'') + dateText + QLatin1Char(' ') + timeText + QStringLiteral("' is not a valid date and time"))
                .toStdString());
    }
    ledgrix::DateTime at{date.asDate(), time.value().toTime()};
    // The time as the program's time format shows it: without seconds unless the format has them.
    if (!ui::dateFormat().longTimeFormat().contains(QLatin1Char('s'), Qt::CaseInsensitive))
        at.time.seconds -= at.time.seconds % 60;
    m_table.field(QStringLiteral("ActionDateTime")).setValue(db::Value(at));
}

void ReminderBook::positionAtNow() {
    m_table.findNearest({db::Value(ui::dateFormat().now())});
}

}  // namespace ledgrix::shell
