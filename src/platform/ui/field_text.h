#pragma once
// How data-aware controls show a field as text and read typed text back:
// dates through the program's short date format, amounts as plain decimals,
// blanks as "". Shared by the edits, labels and grids.

#include "platform/db/dataset.h"

#include <QString>
#include <optional>

namespace ledgrix::ui {

// The text a control shows for the field's current value ("" when blank).
// Money prints with two decimals, other numbers without trailing zeros, dates
// in the short date format, times as "hh:mm:ss", logical fields "True"/"False".
QString fieldDisplayText(const db::Field& field);
QString valueDisplayText(db::FieldType type, const db::Value& value);

// The value typed text stands for in a field of this type; blank text (only
// blanks) is the blank value. nullopt when the text is no value of the type;
// a date must be typed in full (DateFormatService::parseFullDate).
std::optional<db::Value> valueFromText(db::FieldType type, const QString& text);

// What the user is told when valueFromText refuses the text; `caption` (the
// field's label, may be empty) names the field.
QString invalidValueMessage(db::FieldType type, const QString& text, const QString& caption = QString());

}  // namespace ledgrix::ui
