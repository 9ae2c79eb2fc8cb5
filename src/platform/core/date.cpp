/*
 * Converts between calendar dates, the day count a Date stores and ISO text, and between times of
 * day and their text. Both calendar directions work in days from 1970-01-01, and Epoch shifts them
 * to the stored count. The text readers return nullopt on malformed input, while fromYmd throws.
 * DateTime builds on the Date and TimeOfDay readers and writers, with one separator between them.
 */
#include "platform/core/date.h"

#include <cstdio>
#include <stdexcept>

namespace ledgrix {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is taken to start in March, so January and February belong to the year before and
    // the leap day falls at its end.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted by 399 first to round down;
    // this keeps yoe within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Counts days from 1 March: for 1 April the month term is 1 and (153 + 2) / 5 gives 31. The -3
    // wraps in unsigned arithmetic, and the sum still comes out right.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365, so the last day of a leap year stays in its
    // year: doe 1460 gives 1459 / 365 = 3.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Comes to -25569, so 1 Jan 1970 has the day count 25569.
constexpr std::int64_t Epoch = daysFromCivil(1899, 12, 30);

// Needs exactly n digits within the text; out keeps its old value on failure.
bool digits(std::string_view s, std::size_t from, std::size_t n, int& out) {
    if (from + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

}  // namespace

bool Date::isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Date::daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) throw std::invalid_argument("Date: month out of range");
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool Date::isValidYmd(int year, int month, int day) {
    // The month is tested before daysInMonth runs, because that throws for a month outside 1..12.
    return year >= 1900 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

Date Date::fromYmd(int year, int month, int day) {
    if (!isValidYmd(year, month, day)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Invalid date %04d-%02d-%02d", year, month, day);
        throw std::invalid_argument(buf);
    }
    return Date(static_cast<std::int32_t>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - Epoch));
}

std::optional<Date> Date::fromIso(std::string_view text) {
    if (text.empty()) return Date();
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text, 0, 4, y) ||
        !digits(text, 5, 2, m) || !digits(text, 8, 2, d) || !isValidYmd(y, m, d))
        return std::nullopt;
    return fromYmd(y, m, d);
}

void Date::toYmd(int& year, int& month, int& day) const {
    // The empty date is not refused here: it comes out as 30 Dec 1899.
    civilFromDays(Epoch + m_days, year, month, day);
}

int Date::year() const { int y, m, d; toYmd(y, m, d); return y; }
int Date::month() const { int y, m, d; toYmd(y, m, d); return m; }
int Date::day() const { int y, m, d; toYmd(y, m, d); return d; }

int Date::dayOfWeek() const {
    // Day 0 (30 Dec 1899) was a Saturday.
    int r = (m_days + 6) % 7;
    // The remainder keeps the sign of the dividend, so early days need the extra 7: m_days -8
    // gives -2, then 5, and the result 6, a Friday.
    if (r < 0) r += 7;
    return r + 1;
}

std::string Date::toIso() const {
    if (isEmpty()) return {};
    int y, m, d;
    toYmd(y, m, d);
    char buf[32];  // room for any int the compiler cannot rule out
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string TimeOfDay::toText() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

std::optional<TimeOfDay> TimeOfDay::fromText(std::string_view text) {
    int h = 0, m = 0, s = 0;
    if (text.size() < 5 || text[2] != ':' || !digits(text, 0, 2, h) || !digits(text, 3, 2, m))
        return std::nullopt;
    std::size_t end = 5;
    if (text.size() > 5) {
        if (text[5] != ':' || !digits(text, 6, 2, s)) return std::nullopt;
        end = 8;
        // Fractions of a second are accepted and dropped.
        if (end < text.size() && text[end] == '.') {
            ++end;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        }
    }
    // Refuses text left over after the last part read, as well as 24:00:00 and a seconds value of
    // 60.
    if (end != text.size() || h > 23 || m > 59 || s > 59) return std::nullopt;
    return TimeOfDay{h * 3600 + m * 60 + s};
}

std::string DateTime::toIso() const {
    return date.toIso() + "T" + time.toText();
}

std::optional<DateTime> DateTime::fromIso(std::string_view text) {
    if (text.size() < 10) return std::nullopt;
    auto d = Date::fromIso(text.substr(0, 10));
    if (!d || d->isEmpty()) return std::nullopt;
    // A date alone stands for midnight of that day.
    if (text.size() == 10) return DateTime{*d, TimeOfDay{}};
    if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
    auto t = TimeOfDay::fromText(text.substr(11));
    if (!t) return std::nullopt;
    return DateTime{*d, *t};
}

}  // namespace ledgrix
