#include "shell/reminder_book.h"

#include "platform/ui/app_services.h"
#include "platform/ui/time_format.h"

#include <stdexcept>

namespace ledgrix::shell {

namespace {

constexpr std::int64_t daySeconds = 86400;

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
            hooks.showReminder();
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
    if (!locate(key))
        return false;
    m_table.edit();
    m_table.field(QStringLiteral("ActionDateTime"))
        .setValue(db::Value(addSeconds(ui::dateFormat().now(), interval.count())));
    m_table.post();
    return true;
}

bool ReminderBook::dismiss(std::int64_t key) {
    if (!locate(key))
        return false;
    m_table.edit();
    m_table.field(QStringLiteral("ActionActive")).setValue(db::Value(false));
    m_table.post();
    return true;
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
