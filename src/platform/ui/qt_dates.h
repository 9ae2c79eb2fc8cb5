#pragma once
// Dates between the program's Date and the date controls' QDate.

#include "platform/core/date.h"

#include <QDate>

namespace ledgrix {

// The empty date is the invalid QDate, and back.
inline QDate toQDate(Date d) { return d.isEmpty() ? QDate() : QDate(d.year(), d.month(), d.day()); }
inline Date fromQDate(const QDate& d) { return d.isValid() ? Date::fromYmd(d.year(), d.month(), d.day()) : Date(); }

}  // namespace ledgrix
