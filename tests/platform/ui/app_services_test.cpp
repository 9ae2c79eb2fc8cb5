/*
 * Checks date formatting and parsing, the busy cursor and the event-processing hook. Each date
 * test builds a service whose clock is fixed, because the century of a two-digit year and a year
 * left out both depend on today's date. The named date texts go through one shared service
 * instead, so that test puts its format back. The cursor and event hooks are global too and are
 * cleared before the counters they refer to go out of scope.
 */
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"

#include <gtest/gtest.h>

using ledgrix::Date;
using ledgrix::DateTime;
using ledgrix::TimeOfDay;
using ledgrix::ui::BusyCursor;
using ledgrix::ui::DateFormatService;

namespace {

// The clock lambda copies the date parts, since it is called after this function has returned. It
// stands at one hour past midnight, 3600 seconds.
DateFormatService serviceOn(int year, int month, int day, const QString& format = "mm/dd/yy",
                            int window = 50) {
    DateFormatService s;
    s.setClock([=] { return DateTime{Date::fromYmd(year, month, day), TimeOfDay{3600}}; });
    s.setShortDateFormat(format);
    s.setTwoDigitYearWindow(window);
    return s;
}

}  // namespace

TEST(DateFormatService, FormatsByTheLettersOfTheFormat) {
    const DateFormatService s = serviceOn(2026, 5, 1);
    struct Case {
        const char* format;
        Date date;
        const char* text;
    };
    // Letters count in either case, and their number sets the width: "m" gives 3 where "mm" gives
    // 03. An empty date prints as empty text, not as zeros.
    const Case cases[] = {
        {"mm/dd/yy", Date::fromYmd(2026, 3, 7), "03/07/26"},
        {"mm/dd/yyyy", Date::fromYmd(1999, 12, 31), "12/31/1999"},
        {"m/d/yyyy", Date::fromYmd(2026, 3, 7), "3/7/2026"},
        {"d.m.yy", Date::fromYmd(2005, 11, 22), "22.11.05"},
        {"yyyy-mm-dd", Date::fromYmd(1900, 1, 1), "1900-01-01"},
        {"MM/DD/YYYY", Date::fromYmd(2026, 3, 7), "03/07/2026"},
        {"mm/dd/yyyy", Date(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString(c.text), s.formatDate(c.date, c.format)) << c.format;
}

TEST(DateFormatService, FormatDateUsesTheShortDateFormat) {
    DateFormatService s = serviceOn(2026, 5, 1, "mm/dd/yy");
    EXPECT_EQ(QString("07/04/26"), s.formatDate(Date::fromYmd(2026, 7, 4)));
    s.setShortDateFormat("mm/dd/yyyy");
    EXPECT_EQ(QString("07/04/2026"), s.formatDate(Date::fromYmd(2026, 7, 4)));
}

// The named forms keep their own year digits while the program's short date
// format changes (trip entry sets four digits); only the short date follows it.
TEST(DateTexts, EachFormKeepsItsYearWhateverTheShortDateFormat) {
    // A reference to the shared service, so the format set here is seen by the date functions
    // below and by later tests until it is restored.
    DateFormatService& service = ledgrix::ui::dateFormat();
    const QString saved = service.shortDateFormat();
    const Date day = Date::fromYmd(2026, 7, 4);
    for (const char* format : {"mm/dd/yy", "mm/dd/yyyy"}) {
        service.setShortDateFormat(format);
        EXPECT_EQ(QString("07/04/2026"), ledgrix::ui::longDate(day)) << format;
        EXPECT_EQ(QString("07/04/26"), ledgrix::ui::twoDigitYearDate(day)) << format;
        EXPECT_EQ(QString("07/26"), ledgrix::ui::monthYear(day)) << format;
        EXPECT_EQ(QString("07-04-2026"), ledgrix::ui::fileNameDate(day)) << format;
    }
    EXPECT_EQ(QString("07/04/2026"), ledgrix::ui::shortDate(day));  // the format set last
    EXPECT_EQ(QString(), ledgrix::ui::twoDigitYearDate(Date()));
    service.setShortDateFormat(saved);
}

TEST(DateFormatService, TwoDigitYearsFallInTheWindow) {
    struct Case {
        int clockYear;
        int window;
        int yy;
        int year;
    };
    // With a window above zero, the years run for a hundred from clock year minus window: 2026 and
    // 50 start at 1976, so 76 is 1976 but 75 is 2075. A window of 0 stays in the clock's century
    // instead, so 5 in 2026 is 2005 and not 2105.
    const Case cases[] = {
        {2026, 50, 49, 2049}, {2026, 50, 77, 1977}, {2026, 50, 76, 1976}, {2026, 50, 75, 2075},
        {2026, 50, 80, 1980}, {2026, 50, 0, 2000},  {2026, 50, 99, 1999}, {2050, 50, 0, 2000},
        {2051, 50, 0, 2100},  {2026, 0, 99, 2099},  {2026, 0, 5, 2005},   {1999, 10, 88, 2088},
        {1999, 10, 89, 1989},
    };
    for (const Case& c : cases) {
        const DateFormatService s = serviceOn(c.clockYear, 6, 15, "mm/dd/yy", c.window);
        EXPECT_EQ(c.year, s.expandYear(c.yy)) << c.clockYear << " window " << c.window << " yy " << c.yy;
    }
}

TEST(DateFormatService, ParsesByTheOrderOfTheFormat) {
    struct Case {
        const char* format;
        const char* text;
        Date date;
    };
    // The format gives the order of the parts but not a strict shape: other separators, outer
    // blanks and single digits are accepted, and a two-digit year is expanded even under "yyyy". A
    // missing year comes from the clock, so "7/4" is in 2026.
    const Case cases[] = {
        {"mm/dd/yy", "03/07/26", Date::fromYmd(2026, 3, 7)},
        {"mm/dd/yy", "3/7/77", Date::fromYmd(1977, 3, 7)},
        {"mm/dd/yy", "3/7/75", Date::fromYmd(2075, 3, 7)},
        {"mm/dd/yyyy", "12/31/2049", Date::fromYmd(2049, 12, 31)},
        {"mm/dd/yyyy", "02/29/24", Date::fromYmd(2024, 2, 29)},
        {"mm/dd/yyyy", "01/02/1926", Date::fromYmd(1926, 1, 2)},
        {"mm/dd/yyyy", " 7-4-2026 ", Date::fromYmd(2026, 7, 4)},
        {"mm/dd/yyyy", "7/4", Date::fromYmd(2026, 7, 4)},
        {"dd.mm.yyyy", "22.11.2005", Date::fromYmd(2005, 11, 22)},
        {"dd.mm.yyyy", "22.11", Date::fromYmd(2026, 11, 22)},
        {"yyyy-mm-dd", "2005-11-22", Date::fromYmd(2005, 11, 22)},
    };
    for (const Case& c : cases) {
        const DateFormatService s = serviceOn(2026, 5, 1, c.format);
        const auto parsed = s.parseDate(c.text);
        // Stops here on a failed parse, because the next line dereferences the result.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(c.date.toIso(), parsed->toIso()) << c.text;
    }
}

TEST(DateFormatService, RefusesTextThatIsNoDate) {
    // The list covers days missing from the calendar, such as February 29 in 2025, wrong part
    // counts, stray letters, and years outside the range. "0026" is taken as the year 26 and
    // refused, not expanded like "26".
    const DateFormatService s = serviceOn(2026, 5, 1, "mm/dd/yyyy");
    for (const char* text : {"", "   ", "13/01/2026", "02/30/2026", "02/29/2025", "1/2/3/4", "12",
                             "ab/cd/2026", "12/31/2026x", "00/10/2026", "12/00/2026", "1/1/10000", "12/31/1899", "01/02/0026"})
        EXPECT_FALSE(s.parseDate(text).has_value()) << text;
}

TEST(DateFormatService, TodayComesFromTheInjectedClock) {
    DateFormatService s = serviceOn(2026, 2, 28);
    EXPECT_EQ(Date::fromYmd(2026, 2, 28), s.today());
    EXPECT_EQ(3600, s.now().time.seconds);
    // An empty function brings back the real clock, whose date can only be checked against a lower
    // bound.
    s.setClock({});
    EXPECT_LT(Date::fromYmd(2020, 1, 1), s.today());
}

TEST(BusyCursor, NestsAndCallsTheHooksOnce) {
    int pushes = 0, pops = 0;
    BusyCursor::setHooks([&] { ++pushes; }, [&] { ++pops; });
    {
        BusyCursor outer;
        EXPECT_EQ(1, BusyCursor::depth());
        {
            BusyCursor inner;
            EXPECT_EQ(2, BusyCursor::depth());
        }
        // Leaving the inner scope must not restore the cursor while the outer one still stands.
        EXPECT_EQ(0, pops);
    }
    EXPECT_EQ(0, BusyCursor::depth());
    EXPECT_EQ(1, pushes);
    EXPECT_EQ(1, pops);
    BusyCursor::setHooks({}, {});
}

TEST(ProcessEvents, RunsTheInstalledHook) {
    int runs = 0;
    // Without a hook the call does nothing, both here and after the hook is cleared below, so the
    // count ends at 1.
    ledgrix::ui::processEvents();
    ledgrix::ui::setProcessEventsHook([&] { ++runs; });
    ledgrix::ui::processEvents();
    ledgrix::ui::setProcessEventsHook({});
    ledgrix::ui::processEvents();
    EXPECT_EQ(1, runs);
}
