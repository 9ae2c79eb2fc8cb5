#pragma once
// The dates the program's reports and boxes write, from the date-format
// service ("" for the empty date): the short date in the short date format
// the program has set, the long date always "mm/dd/yyyy".

#include "platform/core/date.h"
#include "platform/ui/app_services.h"

#include <QString>

namespace ledgrix::ui {

inline QString shortDate(ledgrix::Date date) { return dateFormat().formatDate(date); }
inline QString longDate(ledgrix::Date date) { return dateFormat().formatDate(date, QStringLiteral("mm/dd/yyyy")); }

}  // namespace ledgrix::ui
