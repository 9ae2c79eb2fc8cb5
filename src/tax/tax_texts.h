#pragma once
// Texts the tax units share in their messages.

#include "platform/core/date.h"
#include "platform/ui/app_services.h"

#include <QString>

namespace ledgrix::tax {

// A date as the calculation messages show it: "mm/dd/yyyy".
inline QString mdy(ledgrix::Date date) { return ui::dateFormat().formatDate(date, QStringLiteral("mm/dd/yyyy")); }

}  // namespace ledgrix::tax
