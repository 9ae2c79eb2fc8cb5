#pragma once
// Calendar dates without time: trip, fuel and rate dates.
// A Date counts whole days from 30 Dec 1899 (day 0), the day count the stored
// data and the date arithmetic of the program use. Day 0 is the empty date
// (a blank date field): isEmpty() is true and it prints as "". Valid dates run
// from 1 Jan 1900 to 31 Dec 9999.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledgrix {

class Date {
public:
    constexpr Date() = default;
    static constexpr Date fromDayCount(std::int32_t days) { return Date(days); }
    // Throws std::invalid_argument for an impossible day.
    static Date fromYmd(int year, int month, int day);
    static bool isValidYmd(int year, int month, int day);
    // "yyyy-mm-dd"; nullopt on anything else. "" gives the empty date.
    static std::optional<Date> fromIso(std::string_view text);

    constexpr std::int32_t dayCount() const { return m_days; }
    constexpr bool isEmpty() const { return m_days == 0; }
    int year() const;
    int month() const;
    int day() const;
    void toYmd(int& year, int& month, int& day) const;
    // 1 = Sunday ... 7 = Saturday.
    int dayOfWeek() const;
    std::string toIso() const;  // "" for the empty date

    Date addDays(std::int32_t n) const { return Date(m_days + n); }
    std::int32_t daysUntil(Date other) const { return other.m_days - m_days; }

    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);

    constexpr auto operator<=>(const Date&) const = default;

private:
    constexpr explicit Date(std::int32_t days) : m_days(days) {}
    std::int32_t m_days = 0;
};

// Time of day in whole seconds since midnight; a blank time field is held as
// std::nullopt by the callers, not as a magic value.
struct TimeOfDay {
    std::int32_t seconds = 0;
    auto operator<=>(const TimeOfDay&) const = default;
    std::string toText() const;  // "hh:mm:ss"
    static std::optional<TimeOfDay> fromText(std::string_view text);
};

// Date and time (timestamps of reminders and calculation runs).
struct DateTime {
    Date date;
    TimeOfDay time;
    auto operator<=>(const DateTime&) const = default;
    std::string toIso() const;  // "yyyy-mm-ddThh:mm:ss"
    static std::optional<DateTime> fromIso(std::string_view text);
};

}  // namespace ledgrix
