/*
 * Works out calendar dates as whole-day values without keeping any state. Most date helpers split
 * a date into year, month and day, do plain month or quarter arithmetic and build the answer
 * again. The splitting and building steps raise eDateUtilError with the helper's name when a date
 * is not acceptable. Interval shifting takes a second path: its inner functions return an empty
 * optional instead of raising, and the public call turns that into its ok flag. The check of typed
 * text also reports by result only.
 */
#include "data/date_utils.h"

#include "platform/ui/app_services.h"

#include <cstdint>
#include <optional>

namespace ledgrix::data {

using ledgrix::Date;
using ledgrix::DateTime;

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

[[noreturn]] void fail(const char* helper)
{
    throw eDateUtilError(QStringLiteral("Invalid date in call to DateUtils.") + QLatin1String(helper));
}

struct Ymd {
    int year = 0;
    int month = 0;
    int day = 0;
};

// The date's parts; raises for a date outside the calendar (the empty date included).
Ymd partsOf(Date date, const char* helper)
{
    Ymd p;
    date.toYmd(p.year, p.month, p.day);
    // Testing the year alone is enough, because the calendar begins on a 1 January and ends on a
    // 31 December.
    if (p.year < kFirstYear || p.year > kLastYear)
        fail(helper);
    return p;
}

// Asks for validity before building, so a day that does not exist is reported under the calling
// helper's name. Nothing is clamped here, unlike in shiftMonths.
Date makeDate(int year, int month, int day, const char* helper)
{
    if (!Date::isValidYmd(year, month, day))
        fail(helper);
    return Date::fromYmd(year, month, day);
}

// Needs a month from 1 to 12. The integer division groups them in threes: March gives 2 / 3 + 1 =
// 1, April gives 3 / 3 + 1 = 2.
int quarterOf(int month) { return (month - 1) / 3 + 1; }

// Month index counted from year 0 (January 0 = 0) to keep month arithmetic linear.
std::int64_t monthIndex(int year, int month) { return std::int64_t{year} * 12 + (month - 1); }

// The date shifted by whole months, clamped to the new month's last day; nullopt off the calendar.
std::optional<Date> shiftMonths(Date date, std::int64_t months)
{
    int y = 0, m = 0, d = 0;
    date.toYmd(y, m, d);
    // 31 January 2024 plus one month: 2024 * 12 + 0 + 1 = 24289, which divides back into year 2024
    // with remainder 1, so February. Its last day is 29, so the 31st becomes 29 February 2024.
    const std::int64_t index = monthIndex(y, m) + months;
    // Must come before the division: inside these bounds the index is positive, so quotient and
    // remainder are a real year and month, and the year fits an int.
    if (index < monthIndex(kFirstYear, 1) || index > monthIndex(kLastYear, 12))
        return std::nullopt;
    const int year = static_cast<int>(index / 12);
    const int month = static_cast<int>(index % 12) + 1;
    const int lastDay = Date::daysInMonth(year, month);
    return Date::fromYmd(year, month, d < lastDay ? d : lastDay);
}

std::optional<Date> shiftDate(QChar unit, int count, Date date)
{
    int y = 0, m = 0, d = 0;
    date.toYmd(y, m, d);
    if (y < kFirstYear || y > kLastYear)
        return std::nullopt;
    switch (unit.unicode()) {
    case u'D': {
        // Added in 64 bits so that a count near the int limit cannot overflow before the range
        // test; the narrowing cast follows that test.
        const std::int64_t days = std::int64_t{date.dayCount()} + count;
        const Date lo = Date::fromYmd(kFirstYear, 1, 1);
        const Date hi = Date::fromYmd(kLastYear, 12, 31);
        if (days < lo.dayCount() || days > hi.dayCount())
            return std::nullopt;
        return Date::fromDayCount(static_cast<std::int32_t>(days));
    }
    case u'M':
        return shiftMonths(date, count);
    case u'Y':
        return shiftMonths(date, std::int64_t{count} * 12);
    case u'C': {
        // Centuries do not clamp the day. 29 February 2000 plus one century gives no result, as
        // 2100 is not a leap year, while 100 units of "Y" give 28 February 2100. The year range is
        // tested first, so the casts get a small number.
        const std::int64_t year = y + std::int64_t{count} * 100;
        if (year < kFirstYear || year > kLastYear || !Date::isValidYmd(static_cast<int>(year), m, d))
            return std::nullopt;
        return Date::fromYmd(static_cast<int>(year), m, d);
    }
    default:
        return std::nullopt;
    }
}

// The unit letter upper-cased, or a null character when the unit is unusable.
QChar unitLetter(const QString& unit)
{
    if (unit.size() != 1)
        return QChar();
    const QChar u = unit[0].toUpper();
    return u == u'M' || u == u'D' || u == u'Y' || u == u'C' ? u : QChar();
}

// A whole number: optional sign and decimal digits, nothing else.
bool readWhole(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

}  // namespace

Date TdateUtils::EarlierDate(Date a, Date b) { return a < b ? a : b; }

DateTime TdateUtils::EarlierDate(const DateTime& a, const DateTime& b) { return a.date < b.date ? a : b; }

Date TdateUtils::LaterDate(Date a, Date b) { return a > b ? a : b; }

DateTime TdateUtils::LaterDate(const DateTime& a, const DateTime& b) { return a.date > b.date ? a : b; }

Date TdateUtils::DateOrDefault(Date date, Date defaultDate) { return date.isEmpty() ? defaultDate : date; }

DateTime TdateUtils::DateOrDefault(const DateTime& date, const DateTime& defaultDate)
{
    return date.date.isEmpty() ? defaultDate : date;
}

// Both ends count as inside. A start later than the end matches no date.
bool TdateUtils::DateInRange(Date date, Date start, Date end) { return start <= date && date <= end; }

bool TdateUtils::DateInRange(const DateTime& date, const DateTime& start, const DateTime& end)
{
    return start <= date && date <= end;
}

QString TdateUtils::MonthAbbreviation(int month)
{
    static const QString names = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec");
    if (month < 1 || month > 12)
        return QString();
    // Each name takes three letters, so April is read at offset (4 - 1) * 3 = 9.
    return names.mid((month - 1) * 3, 3);
}

int TdateUtils::DaysInMonth(int month, int year)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 2:
        return Date::isLeapYear(year) ? 29 : 28;
    default:
        return 30;
    }
}

Date TdateUtils::LastDayOfMonth(Date date)
{
    const Ymd p = partsOf(date, "LastDayOfMonth");
    return Date::fromYmd(p.year, p.month, DaysInMonth(p.month, p.year));
}

int TdateUtils::CurrentQuarter(Date date)
{
    return quarterOf(partsOf(date, "CurrentQuarter").month);
}

Date TdateUtils::FirstDayOfQuarter(int month, int year)
{
    // Without this test month 0 would pass as quarter 1, because -1 / 3 truncates to 0.
    if (month < 1 || month > 12)
        fail("FirstDayOfQuarter");
    return makeDate(year, (quarterOf(month) - 1) * 3 + 1, 1, "FirstDayOfQuarter");
}

Date TdateUtils::LastDayOfQuarter(int month, int year)
{
    if (month < 1 || month > 12)
        fail("LastDayOfQuarter");
    // May lies in quarter 2, so the last month is 6 and the answer 30 June.
    const int lastMonth = quarterOf(month) * 3;
    return makeDate(year, lastMonth, DaysInMonth(lastMonth, year), "LastDayOfQuarter");
}

Date TdateUtils::QuarterStart(Date date)
{
    // An unusable date is reported under the name of the helper that does the work, not under
    // QuarterStart.
    const Ymd p = partsOf(date, "FirstDayOfQuarter");
    return FirstDayOfQuarter(p.month, p.year);
}

Date TdateUtils::QuarterEnd(Date date)
{
    const Ymd p = partsOf(date, "LastDayOfQuarter");
    return LastDayOfQuarter(p.month, p.year);
}

Date TdateUtils::PreviousQuarterStart(Date date)
{
    const Ymd p = partsOf(date, "PreviousQuarterStart");
    const int q = quarterOf(p.month);
    // The first quarter steps back into October of the year before. Otherwise August, quarter 3,
    // gives (3 - 2) * 3 + 1 = 4, so 1 April.
    return q == 1 ? makeDate(p.year - 1, 10, 1, "PreviousQuarterStart")
                  : makeDate(p.year, (q - 2) * 3 + 1, 1, "PreviousQuarterStart");
}

Date TdateUtils::PreviousQuarterEnd(Date date)
{
    const Ymd p = partsOf(date, "PreviousQuarterEnd");
    const int q = quarterOf(p.month);
    if (q == 1)
        return makeDate(p.year - 1, 12, 31, "PreviousQuarterEnd");
    const int lastMonth = (q - 1) * 3;
    return makeDate(p.year, lastMonth, DaysInMonth(lastMonth, p.year), "PreviousQuarterEnd");
}

Date TdateUtils::NextQuarterStart(Date date)
{
    const Ymd p = partsOf(date, "NextQuarterStart");
    const int q = quarterOf(p.month);
    // The first month after quarter q is q * 3 + 1: May, quarter 2, gives July. The fourth quarter
    // moves on to the next January.
    return q == 4 ? makeDate(p.year + 1, 1, 1, "NextQuarterStart")
                  : makeDate(p.year, q * 3 + 1, 1, "NextQuarterStart");
}

Date TdateUtils::NextQuarterEnd(Date date)
{
    const Ymd p = partsOf(date, "NextQuarterEnd");
    const int q = quarterOf(p.month);
    if (q == 4)
        return makeDate(p.year + 1, 3, 31, "NextQuarterEnd");
    const int lastMonth = (q + 1) * 3;
    return makeDate(p.year, lastMonth, DaysInMonth(lastMonth, p.year), "NextQuarterEnd");
}

Date TdateUtils::OneYearEarlier(Date date)
{
    const Ymd p = partsOf(date, "OneYearEarlier");
    // 29 February raises here, while AddDateInterval with "Y" and -1 falls back to 28 February.
    return makeDate(p.year - 1, p.month, p.day, "OneYearEarlier");
}

Date TdateUtils::OneYearLater(Date date)
{
    const Ymd p = partsOf(date, "OneYearLater");
    return makeDate(p.year + 1, p.month, p.day, "OneYearLater");
}

Date TdateUtils::TenYearsAgo()
{
    int y = 0, m = 0, d = 0;
    ui::dateFormat().today().toYmd(y, m, d);
    if (y - 10 < kFirstYear)
        throw eDateUtilError(QStringLiteral("Invalid date(year) in call to DateUtils.TenYearsAgo"));
    // 29 February 2024 becomes 28 February 2014, since the 29th does not exist in that year.
    if (m == 2 && d == 29 && !Date::isLeapYear(y - 10))
        d = 28;
    return Date::fromYmd(y - 10, m, d);
}

void TdateUtils::AddDateInterval(const QString& unit, int count, Date date, bool& ok, Date& result)
{
    ok = false;
    const QChar letter = unitLetter(unit);
    // These early returns leave the caller's result untouched. A day count of 0 is the empty date.
    if (date.dayCount() <= 0 || count == 0 || letter.isNull())
        return;
    if (const auto shifted = shiftDate(letter, count, date)) {
        result = *shifted;
        ok = true;
    }
}

void TdateUtils::AddDateInterval(const QString& unit, int count, const DateTime& date, bool& ok,
                                 DateTime& result)
{
    // The shift goes into a local date, so the caller's value stays as it was when the shift
    // fails.
    Date shifted;
    AddDateInterval(unit, count, date.date, ok, shifted);
    if (!ok)
        return;
    // Only a shift in days keeps the time of day.
    result = DateTime{shifted, unitLetter(unit) == u'D' ? date.time : ledgrix::TimeOfDay{}};
}

bool TdateUtils::IsValidDateText(const QString& text)
{
    // Refuses text without a slash and text that starts with one, which has no month.
    const qsizetype first = text.indexOf(u'/');
    if (first <= 0)
        return false;
    int month = 0;
    if (!readWhole(text.left(first), month) || month < 1 || month > 12)
        return false;
    const qsizetype second = text.indexOf(u'/', first + 1);
    if (second < 0)
        return false;
    int day = 0;
    int year = 0;
    // Everything after the second slash is read as the year, so a third slash as in "1/2/20/24"
    // makes the number unreadable and the text invalid.
    if (!readWhole(text.mid(first + 1, second - first - 1), day) || !readWhole(text.mid(second + 1), year))
        return false;
    if (year < 0 || year > 2050)
        return false;
    // 50 becomes 2050 and 51 becomes 1951. Years 100 to 1899 stay as typed and fail the next test.
    if (year < 100)
        year += year < 51 ? 2000 : 1900;
    if (year < kFirstYear)
        return false;
    // Uses the expanded year: 2/29/23 means February 2023 with 28 days, so it is refused.
    return day >= 1 && day <= DaysInMonth(month, year);
}

TdateUtils& dateUtils()
{
    static TdateUtils instance;
    return instance;
}

}  // namespace ledgrix::data
