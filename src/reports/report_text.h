#pragma once
// Text helpers of the report layouts: printf-style columns for the fixed-pitch
// lines, quotients rounded once to the decimals a mask prints, the date and
// amount of a field value, and the decoded words of one-letter codes.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/report/report_types.h"

#include <QString>
#include <optional>

namespace ledgrix::reports {

enum class Justify { Right, Left };

// printf's "%ns" (right) and "%-ns" (left): the text padded with blanks to
// `width`; a longer text is not cut.
QString column(const QString& text, int width, Justify justify = Justify::Right);

// a / b rounded half away from zero to `decimals` (0..4) in one step, so a
// mask with that many decimals prints the exact quotient; nullopt when b is 0.
std::optional<ledgrix::Fixed> quotient(ledgrix::Fixed a, ledgrix::Fixed b, int decimals);

// The date part of a report field value (a date or a date-time); the empty
// date for anything else.
ledgrix::Date dateOf(const report::FieldValue& value);
// The amount of a report field value (an amount, an integer or a float read
// into four decimals); zero for a blank.
ledgrix::Fixed amountOf(const report::FieldValue& value);

// TUtilityProcForm.ParenAround of the value, trimmed: positive values lose the
// surrounding blanks, negative ones keep their parentheses.
QString parenTrimmed(const QString& mask, ledgrix::Fixed value);

}  // namespace ledgrix::reports
