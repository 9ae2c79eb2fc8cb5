#pragma once
// Texts the tax units share in their messages.

#include "platform/core/date.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"

#include <QString>

namespace ledgrix::tax {

// A date as the calculation messages show it: "mm/dd/yyyy".
inline QString mdy(ledgrix::Date date) { return ui::longDate(date); }

}  // namespace ledgrix::tax
