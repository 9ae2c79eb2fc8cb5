#include "platform/ui/app_services.h"

#include <QDateTime>
#include <QStringList>
#include <utility>
#include <vector>

namespace ledgrix::ui {

namespace {

// One run of a format letter ("dd", "yyyy") or a literal character.
struct FormatToken {
    QChar letter;  // 'd', 'm', 'y', or null for a literal
    int count = 0;
    QChar literal;
};

std::vector<FormatToken> tokenize(const QString& format) {
    std::vector<FormatToken> tokens;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        if (c == u'd' || c == u'm' || c == u'y') {
            qsizetype j = i;
            while (j < format.size() && format[j].toLower() == c) ++j;
            tokens.push_back({c, static_cast<int>(j - i), QChar()});
            i = j;
        } else {
            tokens.push_back({QChar(), 0, format[i]});
            ++i;
        }
    }
    return tokens;
}

QString padded(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

std::function<void()> g_pushCursor;
std::function<void()> g_popCursor;
int g_busyDepth = 0;
std::function<void()> g_processEvents;

}  // namespace

ledgrix::DateTime DateFormatService::now() const {
    if (m_clock) return m_clock();
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    return {ledgrix::Date::fromYmd(d.year(), d.month(), d.day()),
            ledgrix::TimeOfDay{tm.hour() * 3600 + tm.minute() * 60 + tm.second()}};
}

ledgrix::Date DateFormatService::today() const { return now().date; }

void DateFormatService::setClock(Clock clock) { m_clock = std::move(clock); }

QString DateFormatService::formatDate(ledgrix::Date date) const {
    return formatDate(date, m_shortDateFormat);
}

QString DateFormatService::formatDate(ledgrix::Date date, const QString& format) const {
    if (date.isEmpty()) return QString();
    int y = 0, m = 0, d = 0;
    date.toYmd(y, m, d);
    QString out;
    for (const FormatToken& t : tokenize(format)) {
        if (t.letter == u'd')
            out += padded(d, t.count >= 2 ? 2 : 1);
        else if (t.letter == u'm')
            out += padded(m, t.count >= 2 ? 2 : 1);
        else if (t.letter == u'y')
            out += t.count >= 3 ? padded(y, 4) : padded(y % 100, 2);
        else
            out += t.literal;
    }
    return out;
}

int DateFormatService::expandYear(int twoDigitYear) const {
    const int clockYear = now().date.year();
    if (m_window <= 0) return clockYear / 100 * 100 + twoDigitYear;
    const int threshold = clockYear - m_window;
    int year = threshold / 100 * 100 + twoDigitYear;
    if (year < threshold) year += 100;
    return year;
}

std::optional<ledgrix::Date> DateFormatService::parseDate(const QString& text) const {
    // Numbers separated by anything that is not a digit; the order of day,
    // month and year comes from the short date format.
    struct Number {
        int value;
        int digits;
    };
    std::vector<Number> numbers;
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            const QChar c = text[i];
            if (!c.isSpace() && !c.isPunct() && !c.isSymbol()) return std::nullopt;
            ++i;
            continue;
        }
        qsizetype j = i;
        int value = 0;
        while (j < text.size() && text[j].isDigit()) {
            if (j - i >= 4) return std::nullopt;
            value = value * 10 + text[j].digitValue();
            ++j;
        }
        numbers.push_back({value, static_cast<int>(j - i)});
        i = j;
    }
    if (numbers.size() < 2 || numbers.size() > 3) return std::nullopt;

    std::vector<QChar> order;
    for (const FormatToken& t : tokenize(m_shortDateFormat))
        if (!t.letter.isNull()) order.push_back(t.letter);
    if (order.size() != 3) order = {u'm', u'd', u'y'};

    int y = -1, m = -1, d = -1, yearDigits = 0;
    if (numbers.size() == 2) {
        // Day and month only: the current year.
        std::size_t n = 0;
        for (QChar c : order) {
            if (c == u'y') continue;
            (c == u'm' ? m : d) = numbers[n++].value;
        }
        y = today().year();
        yearDigits = 4;
    } else {
        for (std::size_t n = 0; n < 3; ++n) {
            if (order[n] == u'y') {
                y = numbers[n].value;
                yearDigits = numbers[n].digits;
            } else {
                (order[n] == u'm' ? m : d) = numbers[n].value;
            }
        }
    }
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    if (yearDigits <= 2) y = expandYear(y);
    if (!ledgrix::Date::isValidYmd(y, m, d)) return std::nullopt;
    return ledgrix::Date::fromYmd(y, m, d);
}

std::optional<ledgrix::Date> DateFormatService::parseFullDate(const QString& text) const {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    std::vector<QChar> order;
    for (const FormatToken& token : tokenize(m_shortDateFormat))
        if (!token.letter.isNull()) order.push_back(token.letter);
    if (order.size() != 3) order = {u'm', u'd', u'y'};

    bool digitsOnly = true;
    for (QChar c : t) digitsOnly = digitsOnly && c.isDigit();
    if (digitsOnly) {
        if (t.size() != 6 && t.size() != 8) return std::nullopt;
        const int yearDigits = static_cast<int>(t.size()) - 4;
        QStringList parts;
        qsizetype at = 0;
        for (QChar c : order) {
            const int width = c == u'y' ? yearDigits : 2;
            parts.append(t.mid(at, width));
            at += width;
        }
        return parseDate(parts.join(u'/'));
    }

    // Three numbers, the year in two or four digits.
    QStringList numbers;
    QString run;
    for (QChar c : t + u' ') {
        if (c.isDigit()) {
            run += c;
        } else if (!run.isEmpty()) {
            numbers.append(run);
            run.clear();
        }
    }
    if (numbers.size() != 3) return std::nullopt;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const qsizetype digits = numbers[static_cast<qsizetype>(i)].size();
        if (order[i] == u'y' && digits != 2 && digits != 4) return std::nullopt;
    }
    return parseDate(t);
}

DateFormatService& dateFormat() {
    static DateFormatService service;
    return service;
}

BusyCursor::BusyCursor() {
    if (g_busyDepth++ == 0 && g_pushCursor) g_pushCursor();
}

BusyCursor::~BusyCursor() {
    if (--g_busyDepth == 0 && g_popCursor) g_popCursor();
}

int BusyCursor::depth() { return g_busyDepth; }

void BusyCursor::setHooks(std::function<void()> push, std::function<void()> pop) {
    g_pushCursor = std::move(push);
    g_popCursor = std::move(pop);
}

void processEvents() {
    if (g_processEvents) g_processEvents();
}

void setProcessEventsHook(std::function<void()> hook) { g_processEvents = std::move(hook); }

}  // namespace ledgrix::ui
