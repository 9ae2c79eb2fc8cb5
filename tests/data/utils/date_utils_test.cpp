/*
 * Checks the date helpers against fixed calendar dates: comparison, ranges, month and quarter
 * arithmetic, interval shifts and typed date text. Bad input is reported in different ways, and
 * the tests hold each helper to its own: the quarter and year helpers raise eDateUtilError with a
 * message that names a helper, AddDateInterval clears a flag, and the month helpers fall back to a
 * fixed answer. The current day comes from the shared date format object, so ClockAt replaces its
 * clock for the length of a scope.
 */
#include "data/date_utils.h"

#include "platform/ui/app_services.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using ledgrix::Date;
using ledgrix::DateTime;
using ledgrix::TimeOfDay;
using ledgrix::data::eDateUtilError;
using ledgrix::data::TdateUtils;

namespace {

Date d(int y, int m, int day) { return Date::fromYmd(y, m, day); }
// TimeOfDay counts seconds from midnight, so hour 10 becomes 36000.
DateTime dt(int y, int m, int day, int hour) { return {d(y, m, day), TimeOfDay{hour * 3600}}; }

// The message of the eDateUtilError `call` raises, or "no error".
std::string errorOf(const std::function<void()>& call)
{
    // Only eDateUtilError is turned into text; another exception passes through and fails the
    // test. A call that does not raise yields "no error", which then shows up in the failed
    // comparison.
    try {
        call();
    } catch (const eDateUtilError& e) {
        return e.message().toStdString();
    }
    return "no error";
}

TEST(DateUtils, EarlierAndLaterCompareWholeDays)
{
    const DateTime ten = dt(2011, 3, 5, 10);
    const DateTime eight = dt(2011, 3, 5, 8);
    EXPECT_EQ(TdateUtils::EarlierDate(ten, eight), eight);
    // Both times fall on 5 March, so the days tie and the second argument is returned, even though
    // 10:00 is the later time.
    EXPECT_EQ(TdateUtils::LaterDate(ten, eight), eight);
    // When the days differ, the chosen value comes back with its own time of day: 4 March 23:00 is
    // returned whole.
    EXPECT_EQ(TdateUtils::EarlierDate(dt(2011, 3, 4, 23), eight), dt(2011, 3, 4, 23));
    EXPECT_EQ(TdateUtils::LaterDate(dt(2011, 3, 6, 1), eight), dt(2011, 3, 6, 1));
    EXPECT_EQ(TdateUtils::EarlierDate(d(2011, 1, 2), d(2010, 12, 31)), d(2010, 12, 31));
    EXPECT_EQ(TdateUtils::LaterDate(d(2011, 1, 2), d(2010, 12, 31)), d(2011, 1, 2));
}

// A default-constructed date counts as empty and is replaced; a date that is set passes through
// with its time, here 14:00.
TEST(DateUtils, DateOrDefaultReplacesOnlyTheEmptyDate)
{
    const DateTime june30{d(2011, 6, 30), {}};
    EXPECT_EQ(TdateUtils::DateOrDefault(DateTime{}, june30), june30);
    EXPECT_EQ(TdateUtils::DateOrDefault(dt(2011, 5, 2, 14), june30), dt(2011, 5, 2, 14));
    EXPECT_EQ(TdateUtils::DateOrDefault(Date(), d(2011, 6, 30)), d(2011, 6, 30));
}

TEST(DateUtils, DateInRangeComparesTheTimeOfDay)
{
    const DateTime start{d(2011, 1, 1), {}};
    const DateTime end{d(2011, 3, 31), {}};
    // An end without a time stands for the start of that day, so 31 March 15:00 lies outside a
    // range ending on 31 March. Callers that want the whole last day must strip the time first,
    // for example with DateOnly().
    EXPECT_FALSE(TdateUtils::DateInRange(dt(2011, 3, 31, 15), start, end));
    EXPECT_TRUE(TdateUtils::DateInRange(DateTime{d(2011, 3, 31), {}}, start, end));
    EXPECT_TRUE(TdateUtils::DateInRange(d(2011, 1, 1), d(2011, 1, 1), d(2011, 3, 31)));
    EXPECT_FALSE(TdateUtils::DateInRange(d(2010, 12, 31), d(2011, 1, 1), d(2011, 3, 31)));
    EXPECT_EQ(TdateUtils::DateOnly(dt(2011, 3, 31, 15)), d(2011, 3, 31));
    EXPECT_EQ(TdateUtils::YearOfDate(d(2011, 3, 31)), 2011);
}

TEST(DateUtils, MonthNamesAndLengths)
{
    EXPECT_EQ(TdateUtils::MonthAbbreviation(1).toStdString(), "Jan");
    EXPECT_EQ(TdateUtils::MonthAbbreviation(9).toStdString(), "Sep");
    EXPECT_EQ(TdateUtils::MonthAbbreviation(12).toStdString(), "Dec");
    // A month number outside 1 to 12 gives empty text and does not raise.
    EXPECT_EQ(TdateUtils::MonthAbbreviation(0).toStdString(), "");
    EXPECT_EQ(TdateUtils::MonthAbbreviation(13).toStdString(), "");

    EXPECT_EQ(TdateUtils::DaysInMonth(1, 2011), 31);
    EXPECT_EQ(TdateUtils::DaysInMonth(4, 2011), 30);
    EXPECT_EQ(TdateUtils::DaysInMonth(2, 2011), 28);
    EXPECT_EQ(TdateUtils::DaysInMonth(2, 2012), 29);
    // Century years are leap years only when divisible by 400: 1900 has 28 days in February, 2000
    // has 29.
    EXPECT_EQ(TdateUtils::DaysInMonth(2, 1900), 28);
    EXPECT_EQ(TdateUtils::DaysInMonth(2, 2000), 29);
    // An impossible month answers 30 instead of raising, unlike the quarter helpers, which refuse
    // months 0 and 13.
    EXPECT_EQ(TdateUtils::DaysInMonth(0, 2011), 30);
    EXPECT_EQ(TdateUtils::DaysInMonth(13, 2011), 30);

    EXPECT_EQ(TdateUtils::LastDayOfMonth(d(2012, 2, 10)), d(2012, 2, 29));
    EXPECT_EQ(TdateUtils::LastDayOfMonth(d(2011, 12, 31)), d(2011, 12, 31));
}

// One date with the quarter it belongs to and the first and last day of that quarter, the one
// before and the one after.
struct QuarterCase {
    Date date;
    int quarter;
    Date start, end, prevStart, prevEnd, nextStart, nextEnd;
};

class Quarters : public ::testing::TestWithParam<QuarterCase> {};

TEST_P(Quarters, OfADate)
{
    const QuarterCase& c = GetParam();
    EXPECT_EQ(TdateUtils::CurrentQuarter(c.date), c.quarter);
    EXPECT_EQ(TdateUtils::QuarterStart(c.date), c.start);
    EXPECT_EQ(TdateUtils::QuarterEnd(c.date), c.end);
    EXPECT_EQ(TdateUtils::PreviousQuarterStart(c.date), c.prevStart);
    EXPECT_EQ(TdateUtils::PreviousQuarterEnd(c.date), c.prevEnd);
    EXPECT_EQ(TdateUtils::NextQuarterStart(c.date), c.nextStart);
    EXPECT_EQ(TdateUtils::NextQuarterEnd(c.date), c.nextEnd);
}

// Dates in the middle of a quarter and on its first and last day, so that a boundary day stays in
// its own quarter. First-quarter dates reach back into the previous year and fourth-quarter dates
// forward into the next: 15 November 2011 is followed by the quarter from 1 January to 31 March
// 2012.
INSTANTIATE_TEST_SUITE_P(
    Cases, Quarters,
    ::testing::Values(
        QuarterCase{d(2011, 2, 15), 1, d(2011, 1, 1), d(2011, 3, 31), d(2010, 10, 1), d(2010, 12, 31),
                    d(2011, 4, 1), d(2011, 6, 30)},
        QuarterCase{d(2011, 11, 15), 4, d(2011, 10, 1), d(2011, 12, 31), d(2011, 7, 1), d(2011, 9, 30),
                    d(2012, 1, 1), d(2012, 3, 31)},
        QuarterCase{d(2011, 4, 1), 2, d(2011, 4, 1), d(2011, 6, 30), d(2011, 1, 1), d(2011, 3, 31),
                    d(2011, 7, 1), d(2011, 9, 30)},
        QuarterCase{d(2011, 9, 30), 3, d(2011, 7, 1), d(2011, 9, 30), d(2011, 4, 1), d(2011, 6, 30),
                    d(2011, 10, 1), d(2011, 12, 31)},
        QuarterCase{d(2012, 3, 31), 1, d(2012, 1, 1), d(2012, 3, 31), d(2011, 10, 1), d(2011, 12, 31),
                    d(2012, 4, 1), d(2012, 6, 30)},
        QuarterCase{d(2011, 12, 31), 4, d(2011, 10, 1), d(2011, 12, 31), d(2011, 7, 1), d(2011, 9, 30),
                    d(2012, 1, 1), d(2012, 3, 31)}));

// The first argument is a month, not a quarter number: month 5 lies in the second quarter, which
// starts on 1 April, and month 8 in the third, which ends on 30 September.
TEST(DateUtils, QuarterOfAMonthNumber)
{
    EXPECT_EQ(TdateUtils::FirstDayOfQuarter(5, 2011), d(2011, 4, 1));
    EXPECT_EQ(TdateUtils::FirstDayOfQuarter(12, 2011), d(2011, 10, 1));
    EXPECT_EQ(TdateUtils::LastDayOfQuarter(1, 2011), d(2011, 3, 31));
    EXPECT_EQ(TdateUtils::LastDayOfQuarter(8, 2011), d(2011, 9, 30));
}

TEST(DateUtils, InvalidInputRaisesNamingTheHelper)
{
    EXPECT_EQ(errorOf([] { TdateUtils::LastDayOfQuarter(13, 2011); }),
              "Invalid date in call to DateUtils.LastDayOfQuarter");
    EXPECT_EQ(errorOf([] { TdateUtils::FirstDayOfQuarter(0, 2011); }),
              "Invalid date in call to DateUtils.FirstDayOfQuarter");
    EXPECT_EQ(errorOf([] { TdateUtils::CurrentQuarter(Date()); }),
              "Invalid date in call to DateUtils.CurrentQuarter");
    // The message names FirstDayOfQuarter, not the QuarterStart that was called, so a reader of
    // the message may have to look one call further up.
    EXPECT_EQ(errorOf([] { TdateUtils::QuarterStart(Date()); }),
              "Invalid date in call to DateUtils.FirstDayOfQuarter");
    // The quarter before February 1900 would start on 1 October 1899, below the earliest year
    // accepted.
    EXPECT_EQ(errorOf([] { TdateUtils::PreviousQuarterStart(d(1900, 2, 1)); }),
              "Invalid date in call to DateUtils.PreviousQuarterStart");
    EXPECT_EQ(errorOf([] { TdateUtils::PreviousQuarterEnd(d(1900, 2, 1)); }),
              "Invalid date in call to DateUtils.PreviousQuarterEnd");
    // The quarter after November 9999 would fall in the year 10000, past the latest year accepted.
    EXPECT_EQ(errorOf([] { TdateUtils::NextQuarterStart(d(9999, 11, 1)); }),
              "Invalid date in call to DateUtils.NextQuarterStart");
    EXPECT_EQ(errorOf([] { TdateUtils::NextQuarterEnd(d(9999, 11, 1)); }),
              "Invalid date in call to DateUtils.NextQuarterEnd");
    EXPECT_THROW(TdateUtils::LastDayOfQuarter(13, 2011), eDateUtilError);
}

TEST(DateUtils, OneYearEarlierAndLater)
{
    EXPECT_EQ(TdateUtils::OneYearEarlier(d(2011, 3, 15)), d(2010, 3, 15));
    EXPECT_EQ(TdateUtils::OneYearLater(d(2011, 3, 15)), d(2012, 3, 15));
    EXPECT_EQ(TdateUtils::OneYearLater(d(2011, 12, 31)), d(2012, 12, 31));
    // 29 February has no counterpart in 2013 or 2011, and these two helpers raise instead of
    // moving to the 28th. AddDateInterval with "Y" does move it.
    EXPECT_EQ(errorOf([] { TdateUtils::OneYearLater(d(2012, 2, 29)); }),
              "Invalid date in call to DateUtils.OneYearLater");
    EXPECT_EQ(errorOf([] { TdateUtils::OneYearEarlier(d(2012, 2, 29)); }),
              "Invalid date in call to DateUtils.OneYearEarlier");
    EXPECT_THROW(TdateUtils::OneYearEarlier(d(1900, 6, 1)), eDateUtilError);
}

// Freezes the shared clock at midnight of the given day. The destructor puts back an empty clock,
// so later tests don't inherit the fixed day; it doesn't restore an earlier replacement, so two of
// these must not be nested.
class ClockAt {
public:
    explicit ClockAt(Date today) { ledgrix::ui::dateFormat().setClock([today] { return DateTime{today, {}}; }); }
    ~ClockAt() { ledgrix::ui::dateFormat().setClock({}); }
};

TEST(DateUtils, TenYearsAgoFromTheClock)
{
    {
        const ClockAt clock(d(2011, 7, 4));
        EXPECT_EQ(TdateUtils::TenYearsAgo(), d(2001, 7, 4));
    }
    {
        // 2002 has no 29 February, so the result moves to the 28th, where OneYearEarlier would
        // raise.
        const ClockAt clock(d(2012, 2, 29));
        EXPECT_EQ(TdateUtils::TenYearsAgo(), d(2002, 2, 28));
    }
    {
        // Ten years before 1905 is 1895, below the accepted years, and the message for this case
        // says "date(year)".
        const ClockAt clock(d(1905, 1, 1));
        EXPECT_EQ(errorOf([] { TdateUtils::TenYearsAgo(); }),
                  "Invalid date(year) in call to DateUtils.TenYearsAgo");
    }
}

// One shift: a unit letter, a signed count and the date to move, with the outcome wanted.
struct IntervalCase {
    const char* unit;
    int count;
    Date date;
    bool ok;
    Date result;  // expected when ok
};

class AddDateInterval : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(AddDateInterval, Shifts)
{
    const IntervalCase& c = GetParam();
    // Starts as true, so a failing case passes only if the helper clears the flag itself.
    bool ok = true;
    // A date that no case expects: finding it in result after a failed shift proves that the
    // output was left alone.
    const Date untouched = d(1999, 9, 9);
    Date result = untouched;
    TdateUtils::AddDateInterval(QString::fromUtf8(c.unit), c.count, c.date, ok, result);
    EXPECT_EQ(ok, c.ok) << c.unit << " " << c.count << " " << c.date.toIso();
    EXPECT_EQ(result, c.ok ? c.result : untouched) << c.unit << " " << c.count << " " << c.date.toIso();
}

// D, M and Y shift by days, months and years, C by a hundred years; D, M and Y are tried in both
// letter cases. Months and years settle on the last day of a shorter month: 31 March 2011 plus 13
// months is 30 April 2012. C does not settle: 29 February 2000 plus one fails, as 2100 is no leap
// year. A zero count, an unknown, longer or empty unit, an empty date and a result before 1900 or
// after 9999 fail too.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddDateInterval,
    ::testing::Values(IntervalCase{"m", 1, d(2011, 1, 31), true, d(2011, 2, 28)},
                      IntervalCase{"M", 1, d(2012, 1, 31), true, d(2012, 2, 29)},
                      IntervalCase{"M", -2, d(2011, 1, 15), true, d(2010, 11, 15)},
                      IntervalCase{"M", 13, d(2011, 3, 31), true, d(2012, 4, 30)},
                      IntervalCase{"D", 1, d(2011, 12, 31), true, d(2012, 1, 1)},
                      IntervalCase{"d", -60, d(2012, 3, 1), true, d(2012, 1, 1)},
                      IntervalCase{"Y", 1, d(2012, 2, 29), true, d(2013, 2, 28)},
                      IntervalCase{"y", -4, d(2012, 2, 29), true, d(2008, 2, 29)},
                      IntervalCase{"C", 1, d(2011, 6, 1), true, d(2111, 6, 1)},
                      IntervalCase{"C", 1, d(2000, 2, 29), false, Date()},
                      IntervalCase{"C", -2, d(2011, 6, 1), false, Date()},
                      IntervalCase{"m", 0, d(2011, 1, 31), false, Date()},
                      IntervalCase{"W", 1, d(2011, 1, 31), false, Date()},
                      IntervalCase{"MM", 1, d(2011, 1, 31), false, Date()},
                      IntervalCase{"", 1, d(2011, 1, 31), false, Date()},
                      IntervalCase{"D", 5, Date(), false, Date()},
                      IntervalCase{"Y", 1, d(9999, 6, 1), false, Date()},
                      IntervalCase{"D", -1, d(1900, 1, 1), false, Date()}));

TEST(DateUtils, AddDaysKeepsTheTimeOfDay)
{
    bool ok = false;
    DateTime result;
    TdateUtils::AddDateInterval(QStringLiteral("D"), 2, dt(2011, 3, 5, 10), ok, result);
    EXPECT_TRUE(ok);
    EXPECT_EQ(result, dt(2011, 3, 7, 10));
    // A shift by days carries 10:00 along, but a shift by months returns the bare date, even
    // through the same DateTime overload.
    TdateUtils::AddDateInterval(QStringLiteral("M"), 1, dt(2011, 3, 5, 10), ok, result);
    EXPECT_TRUE(ok);
    EXPECT_EQ(result, (DateTime{d(2011, 4, 5), {}}));
}

struct TextCase {
    const char* text;
    bool valid;
};

class IsValidDateText : public ::testing::TestWithParam<TextCase> {};

TEST_P(IsValidDateText, Checks)
{
    EXPECT_EQ(TdateUtils::IsValidDateText(QString::fromUtf8(GetParam().text)), GetParam().valid)
        << GetParam().text;
}

// Text needs three numeric parts in month/day/year order. "2/29/00" is valid because 00 is read as
// 2000; 1900 had no leap day. Years stop at 2050, so 12/31/2050 passes and 1/1/2051 does not, and
// 1899 is too early. A leading zero does no harm, as 01/05/99 shows.
INSTANTIATE_TEST_SUITE_P(Cases, IsValidDateText,
                         ::testing::Values(TextCase{"2/29/00", true}, TextCase{"2/29/51", false},
                                           TextCase{"2/29/2012", true}, TextCase{"2/29/1900", false},
                                           TextCase{"13/1/10", false}, TextCase{"0/1/10", false},
                                           TextCase{"1/1/2051", false}, TextCase{"12/31/2050", true},
                                           TextCase{"1/1/", false}, TextCase{"1/1", false},
                                           TextCase{"/1/10", false}, TextCase{"4/31/10", false},
                                           TextCase{"4/30/10", true}, TextCase{"1/0/10", false},
                                           TextCase{"a/1/10", false}, TextCase{"1/x/10", false},
                                           TextCase{"1/1/1899", false}, TextCase{"01/05/99", true},
                                           TextCase{"", false}));

TEST(DateUtils, SingleInstance)
{
    // Equal addresses show that both calls hand out the same shared object.
    EXPECT_EQ(&ledgrix::data::dateUtils(), &ledgrix::data::dateUtils());
}

}  // namespace
