/*
 * Checks the calendar arithmetic and text forms of dates, times of day and timestamps. Expected
 * values are literals or come from a round trip, so a change to the day numbering, the leap year
 * rule or the accepted text shows up here. The cases share no state and may run in any order.
 */
#include "platform/core/date.h"

#include <gtest/gtest.h>
#include <stdexcept>

using ledgrix::Date;
using ledgrix::DateTime;
using ledgrix::TimeOfDay;

TEST(Date, DayCountFrom30December1899) {
    // Day 0 is 30 December 1899, so 31 December is day 1 and 1 January 1900 is day 2.
    EXPECT_EQ(2, Date::fromYmd(1900, 1, 1).dayCount());
    EXPECT_EQ(36526, Date::fromYmd(2000, 1, 1).dayCount());
    EXPECT_EQ(45292, Date::fromYmd(2024, 1, 1).dayCount());
    EXPECT_EQ(2958465, Date::fromYmd(9999, 12, 31).dayCount());
    EXPECT_TRUE(Date().isEmpty());
    EXPECT_EQ("", Date().toIso());
}

TEST(Date, YmdRoundTripsOverTwoCenturies) {
    const Date start = Date::fromYmd(1900, 1, 1);
    // The years 1900 to 2099 hold 200 * 365 + 49 leap days = 73049 days, so the last pass, n =
    // 73049, lands on 1 January 2100.
    for (std::int32_t n = 0; n < 73050; ++n) {
        const Date d = start.addDays(n);
        int y = 0, m = 0, day = 0;
        d.toYmd(y, m, day);
        ASSERT_EQ(d, Date::fromYmd(y, m, day)) << n;
        ASSERT_EQ(d, Date::fromIso(d.toIso())) << d.toIso();
    }
}

TEST(Date, LeapYearsAndMonthLengths) {
    EXPECT_FALSE(Date::isLeapYear(1900));
    EXPECT_TRUE(Date::isLeapYear(2000));
    EXPECT_TRUE(Date::isLeapYear(2024));
    EXPECT_FALSE(Date::isLeapYear(2023));
    EXPECT_FALSE(Date::isLeapYear(2100));
    EXPECT_EQ(29, Date::daysInMonth(2024, 2));
    EXPECT_EQ(28, Date::daysInMonth(1900, 2));
    EXPECT_EQ(30, Date::daysInMonth(2023, 4));
    EXPECT_EQ(31, Date::daysInMonth(2023, 12));
    EXPECT_TRUE(Date::isValidYmd(2024, 2, 29));
    EXPECT_FALSE(Date::isValidYmd(2023, 2, 29));
    EXPECT_FALSE(Date::isValidYmd(1899, 12, 31));
    EXPECT_FALSE(Date::isValidYmd(2023, 13, 1));
    EXPECT_THROW(Date::fromYmd(2023, 2, 29), std::invalid_argument);
    // 2024 has a 29 February, so two days after the 28th is 1 March; in 2023 it would be 2 March.
    EXPECT_EQ(Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 2, 28).addDays(2));
    EXPECT_EQ(366, Date::fromYmd(2024, 1, 1).daysUntil(Date::fromYmd(2025, 1, 1)));
}

TEST(Date, IsoText) {
    EXPECT_EQ(Date::fromYmd(2024, 2, 29), Date::fromIso("2024-02-29"));
    // Empty text is a successful parse that yields the empty date, unlike malformed text, which
    // yields no value.
    EXPECT_EQ(Date(), Date::fromIso(""));
    for (const char* bad : {"2023-02-29", "2024-2-29", "2024/02/29", "24-02-29", "2024-02-29x", "02/29/2024"})
        EXPECT_FALSE(Date::fromIso(bad).has_value()) << bad;
    EXPECT_EQ("2024-02-29", Date::fromYmd(2024, 2, 29).toIso());
    EXPECT_EQ(2024, Date::fromYmd(2024, 2, 29).year());
    EXPECT_EQ(2, Date::fromYmd(2024, 2, 29).month());
    EXPECT_EQ(29, Date::fromYmd(2024, 2, 29).day());
}

TEST(Date, DayOfWeekSundayIsOne) {
    EXPECT_EQ(2, Date::fromYmd(2024, 1, 1).dayOfWeek());   // Monday
    EXPECT_EQ(1, Date::fromYmd(2023, 12, 31).dayOfWeek()); // Sunday
    EXPECT_EQ(7, Date::fromYmd(2024, 1, 6).dayOfWeek());   // Saturday
}

TEST(Date, TimesAndTimestamps) {
    // 13 * 3600 + 5 * 60 + 9 = 47109 seconds since midnight; text without seconds counts them as
    // 0.
    EXPECT_EQ(47109, TimeOfDay::fromText("13:05:09")->seconds);
    EXPECT_EQ(47100, TimeOfDay::fromText("13:05")->seconds);
    EXPECT_EQ("13:05:09", TimeOfDay{47109}.toText());
    EXPECT_FALSE(TimeOfDay::fromText("24:00:00").has_value());
    EXPECT_FALSE(TimeOfDay::fromText("1:05:09").has_value());
    const DateTime dt{Date::fromYmd(2024, 7, 4), TimeOfDay{3600}};
    EXPECT_EQ("2024-07-04T01:00:00", dt.toIso());
    EXPECT_EQ(dt, DateTime::fromIso("2024-07-04T01:00:00"));
    EXPECT_EQ(dt, DateTime::fromIso("2024-07-04 01:00:00"));
    // A date without a time reads as midnight of that day.
    EXPECT_EQ((DateTime{Date::fromYmd(2024, 7, 4), TimeOfDay{}}), DateTime::fromIso("2024-07-04"));
    EXPECT_FALSE(DateTime::fromIso("2024-07-04X01:00:00").has_value());
}
