#pragma once
// Times of day as text by the program's time format letters.

#include "platform/core/date.h"

#include <QString>

namespace ledgrix::ui {

// Formats a time of day. Format letters: h, hh, n, nn, s, ss (one letter
// without a leading zero); other characters print as they stand.
QString formatTime(ledgrix::TimeOfDay t, const QString& format);

}  // namespace ledgrix::ui
