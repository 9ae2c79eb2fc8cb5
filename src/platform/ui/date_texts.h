#pragma once
// The dates the program's reports and boxes write, each by name, through the
// date-format service ("" for the empty date). Callers spell no date format
// themselves: they pick the form.

#include "platform/core/date.h"
#include "platform/ui/app_services.h"

#include <QString>

namespace ledgrix::ui {

// The formats, in the service's format letters.
inline QString longDateFormat() { return QStringLiteral("mm/dd/yyyy"); }
// The short date format the program sets at start-up.
inline QString twoDigitYearFormat() { return QStringLiteral("mm/dd/yy"); }
// The long date in Qt's format letters, for date widgets and for reading a
// long date back.
inline QString longDateQtFormat() { return QStringLiteral("MM/dd/yyyy"); }

// In the short date format the program has set.
inline QString shortDate(ledgrix::Date date) { return dateFormat().formatDate(date); }
// Always "mm/dd/yyyy".
inline QString longDate(ledgrix::Date date) { return dateFormat().formatDate(date, longDateFormat()); }
// Always "mm/dd/yy", whatever the short date format: report columns and lists
// that print the two-digit year.
inline QString twoDigitYearDate(ledgrix::Date date) { return dateFormat().formatDate(date, twoDigitYearFormat()); }
// "mm/yy": a month as an interval heading names it.
inline QString monthYear(ledgrix::Date date) { return dateFormat().formatDate(date, QStringLiteral("mm/yy")); }
// "mm-dd-yyyy": the day in a file name, which takes no slash.
inline QString fileNameDate(ledgrix::Date date) { return dateFormat().formatDate(date, QStringLiteral("mm-dd-yyyy")); }

}  // namespace ledgrix::ui
