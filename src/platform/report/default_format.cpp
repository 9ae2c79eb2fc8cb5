// The default formatter of Field items: the program's number masks and its
// short date format.

#include "platform/report/report_definition.h"
#include "platform/text/number_mask.h"
#include "platform/ui/app_services.h"

namespace ledgrix::report {

QString defaultFormat(const FieldValue& value, const QString& mask) {
    if (mask.isEmpty())
        return plainText(value, ui::dateFormat().shortDateFormat());
    // A blank field prints nothing, whatever its mask; text ignores number masks.
    if (const auto* v = std::get_if<std::int64_t>(&value))
        return text::formatNumber(mask, *v);
    if (const auto* v = std::get_if<ledgrix::Fixed>(&value))
        return text::formatNumber(mask, *v);
    if (const auto* v = std::get_if<double>(&value))
        return text::formatNumber(mask, *v);
    if (const auto* v = std::get_if<ledgrix::Date>(&value))
        return formatDate(*v, mask);
    if (const auto* v = std::get_if<ledgrix::DateTime>(&value))
        return formatDate(v->date, mask);
    return plainText(value);
}

ValueFormatter defaultFormatter() { return &defaultFormat; }

}  // namespace ledgrix::report
