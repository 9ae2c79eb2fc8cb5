/*
 * Turns field values and amounts into what report lines print: padded text, quotients rounded
 * once, and a date or amount taken from whichever type a field holds.
 */
#include "reports/report_text.h"

#include "data/utility_proc.h"
#include "platform/report/report_types.h"

#include <algorithm>

namespace ledgrix::reports {

QString column(const QString& text, int width, Justify justify) {
    // A text already at or over the width comes back whole, so it pushes the rest of its line to
    // the right.
    if (text.size() >= width)
        return text;
    return justify == Justify::Right ? text.rightJustified(width, QLatin1Char(' '))
                                     : text.leftJustified(width, QLatin1Char(' '));
}

std::optional<ledgrix::Fixed> quotient(ledgrix::Fixed a, ledgrix::Fixed b, int decimals) {
    if (b.isZero())
        return std::nullopt;
    decimals = std::clamp(decimals, 0, ledgrix::Fixed::Decimals);
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // 1 / 8 to two decimals: raw 10000 * 100 / 80000 is 12.5, which rounds to 13, and 13 * (10000
    // / 100) is raw 1300, or 0.13. The 128-bit product keeps a large `a` from overflowing before
    // the division.
    const std::int64_t q =
        ledgrix::roundQuotient(static_cast<ledgrix::Int128>(a.raw()) * scale, b.raw(), ledgrix::Rounding::HalfAwayFromZero);
    return ledgrix::Fixed::fromRaw(q * (ledgrix::Fixed::Scale / scale));
}

ledgrix::Date dateOf(const report::FieldValue& value) {
    if (const auto* d = std::get_if<ledgrix::Date>(&value))
        return *d;
    if (const auto* dt = std::get_if<ledgrix::DateTime>(&value))
        return dt->date;
    return {};
}

ledgrix::Fixed amountOf(const report::FieldValue& value) {
    if (const auto* f = std::get_if<ledgrix::Fixed>(&value))
        return *f;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return ledgrix::Fixed::fromInt(*i);
    if (const auto* d = std::get_if<double>(&value))
        return ledgrix::Fixed::fromDouble(*d);
    return {};
}

QString parenTrimmed(const QString& mask, ledgrix::Fixed value) {
    return data::TUtilityProcForm::ParenAround(mask, value).trimmed();
}

}  // namespace ledgrix::reports
