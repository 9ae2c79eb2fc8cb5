#pragma once
// Date and quarter helpers: the quarter of a date and its first and last day,
// the previous and next quarter, month lengths, the earlier or later of two
// dates, range tests, shifting by days, months, years or centuries, and a
// check of typed "m/d/y" text. One instance for the whole run (dateUtils()).
//
// Quarters run January-March, April-June, July-September, October-December.
// Dates are ledgrix::Date (valid from 1 Jan 1900 to 31 Dec 9999; day 0 is the
// empty date). Where the time of day matters the helpers also take
// ledgrix::DateTime. A helper that is handed a date outside the calendar
// (the empty date included) or whose answer would leave it raises
// eDateUtilError naming the helper; AddDateInterval and IsValidDateText never
// raise.

#include "platform/core/date.h"

#include <QString>
#include <stdexcept>

namespace ledgrix::data {

class eDateUtilError : public std::runtime_error {
public:
    explicit eDateUtilError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class TdateUtils {
public:
    TdateUtils() = default;
    TdateUtils(const TdateUtils&) = delete;
    TdateUtils& operator=(const TdateUtils&) = delete;

    // Compared by whole days: the first when its day is earlier (later),
    // otherwise the second, so on the same day the second comes back.
    static ledgrix::Date EarlierDate(ledgrix::Date a, ledgrix::Date b);
    static ledgrix::DateTime EarlierDate(const ledgrix::DateTime& a, const ledgrix::DateTime& b);
    static ledgrix::Date LaterDate(ledgrix::Date a, ledgrix::Date b);
    static ledgrix::DateTime LaterDate(const ledgrix::DateTime& a, const ledgrix::DateTime& b);
    // The date unless it is empty, then the default (time of day kept).
    static ledgrix::Date DateOrDefault(ledgrix::Date date, ledgrix::Date defaultDate);
    static ledgrix::DateTime DateOrDefault(const ledgrix::DateTime& date, const ledgrix::DateTime& defaultDate);
    // start <= date <= end; the DateTime form compares the time of day too, so
    // 31 Mar 15:00 is outside 1 Jan .. 31 Mar 00:00.
    static bool DateInRange(ledgrix::Date date, ledgrix::Date start, ledgrix::Date end);
    static bool DateInRange(const ledgrix::DateTime& date, const ledgrix::DateTime& start,
                            const ledgrix::DateTime& end);
    static ledgrix::Date DateOnly(const ledgrix::DateTime& dateTime) { return dateTime.date; }
    static int YearOfDate(ledgrix::Date date) { return date.year(); }

    // "Jan" ... "Dec" for 1 to 12, else "".
    static QString MonthAbbreviation(int month);
    // 31, 30, or 28/29 for February by the Gregorian rule; 30 for any number
    // outside 1 to 12 (0 and 13 included).
    static int DaysInMonth(int month, int year);
    static ledgrix::Date LastDayOfMonth(ledgrix::Date date);

    static int CurrentQuarter(ledgrix::Date date);
    // First (last) day of the quarter holding `month` of `year`; a month outside
    // 1 to 12 raises eDateUtilError.
    static ledgrix::Date FirstDayOfQuarter(int month, int year);
    static ledgrix::Date LastDayOfQuarter(int month, int year);
    static ledgrix::Date QuarterStart(ledgrix::Date date);
    static ledgrix::Date QuarterEnd(ledgrix::Date date);
    static ledgrix::Date PreviousQuarterStart(ledgrix::Date date);
    static ledgrix::Date PreviousQuarterEnd(ledgrix::Date date);
    static ledgrix::Date NextQuarterStart(ledgrix::Date date);
    static ledgrix::Date NextQuarterEnd(ledgrix::Date date);

    // Same month and day one year earlier (later); raises when that day does
    // not exist (29 February) or leaves the calendar.
    static ledgrix::Date OneYearEarlier(ledgrix::Date date);
    static ledgrix::Date OneYearLater(ledgrix::Date date);
    // Today's month and day ten years ago, by the date-format service's clock;
    // on 29 February the 28th.
    static ledgrix::Date TenYearsAgo();

    // Shifts `date` by `count` units: "D" days (the DateTime form keeps the
    // time of day), "M" calendar months (a day past the new month's end becomes
    // its last day), "Y" twelve months, "C" the same month and day `count`
    // centuries on. The unit is one letter in either case. `ok` is true only
    // when the date is not empty, the count is not 0, the unit is known and the
    // result lies in the calendar; `result` is written only then.
    static void AddDateInterval(const QString& unit, int count, ledgrix::Date date, bool& ok,
                                ledgrix::Date& result);
    static void AddDateInterval(const QString& unit, int count, const ledgrix::DateTime& date, bool& ok,
                                ledgrix::DateTime& result);

    // Typed "m/d/y" text: month 1-12, day within the month, year 0-2050 where
    // a year below 100 means 20yy below 51, else 19yy; the year must lie in
    // the calendar (1900 on).
    static bool IsValidDateText(const QString& text);
};

// The single instance.
TdateUtils& dateUtils();

}  // namespace ledgrix::data
