#pragma once
// Times of day as text by the program's time format letters.

#include "platform/core/date.h"

#include <QString>
#include <optional>

namespace ledgrix::ui {

// Formats a time of day. Format letters: h, hh, n, nn, s, ss (one letter
// without a leading zero); other characters print as they stand.
QString formatTime(ledgrix::TimeOfDay t, const QString& format);

// A time of day the user typed: hours and minutes with a colon, seconds
// optional ("1:36", "01:36", "01:36:20"), or the digits alone, two for the
// minutes and seconds and one or two for the hours ("136", "0136", "013620").
// nullopt for anything else or a time past 23:59:59.
std::optional<ledgrix::TimeOfDay> parseTypedTime(const QString& text);

}  // namespace ledgrix::ui
