/*
 * Does the tax arithmetic on scaled integers, so that a rate times a quantity stays exact until
 * one deliberate rounding. A Rate (units of 1e-5) times a Fixed (units of 1e-4) gives units of
 * 1e-9, which is the scale ExactAmount stores. From there the result is either kept as an
 * ExactAmount or divided down once with the caller's rounding mode. The helpers at the end round
 * plain Fixed values half away from zero.
 */
#include "tax/tax_rounding.h"

#include "platform/text/number_mask.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace ledgrix::tax {

namespace {

// Expects 0 to 9, which the callers check first; a negative n would give 1.
std::int64_t pow10(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

}  // namespace

ExactAmount ExactAmount::fromUnits(std::int64_t units, int decimals) {
    if (decimals < 0 || decimals > 9) throw std::invalid_argument("ExactAmount: 0 to 9 decimals");
    // Scales up to nine decimals: 28525 units with 5 decimals become 28525 x 10^4 = 285250000 raw,
    // which is 0.28525.
    return ExactAmount(units * pow10(9 - decimals));
}

ledgrix::Fixed ExactAmount::toFixed(ledgrix::Rounding mode) const {
    return ledgrix::Fixed::fromRaw(roundQuotient(m_raw, 100000, mode));
}

ledgrix::Fixed ExactAmount::cents() const {
    // Rounds straight from nine decimals. 0.00499996 is 0.499996 of a cent and gives 0.00, while
    // going through four decimals (0.0050) would give 0.01. The final x 100 turns cents into
    // Fixed's raw units.
    return ledgrix::Fixed::fromRaw(roundQuotient(m_raw, UnitsPerOne / 100, ledgrix::Rounding::HalfAwayFromZero) * 100);
}

QString ExactAmount::toText() const {
    const bool negative = m_raw < 0;
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude has no
    // signed counterpart.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(m_raw) : static_cast<unsigned long long>(m_raw);
    QString text = QString::number(magnitude / UnitsPerOne);
    // The padding keeps leading zeros: for 2.00016 the remainder 160000 becomes 000160000, then
    // 00016 once the trailing zeros are cut.
    QString frac = QString::number(magnitude % UnitsPerOne).rightJustified(9, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    if (!frac.isEmpty()) text += QLatin1Char('.') + frac;
    return negative ? QLatin1Char('-') + text : text;
}

std::optional<Rate> Rate::fromText(std::string_view text) {
    const auto units = ledgrix::Fixed::parseUnits(text, Decimals);
    if (!units) return std::nullopt;
    return Rate(*units);
}

QString Rate::toText() const { return ExactAmount::fromUnits(m_units, Decimals).toText(); }

ExactAmount Rate::times(ledgrix::Fixed quantity) const {
    // units of 1e-5 times raw units of 1e-4: units of 1e-9, exactly.
    const Int128 product = static_cast<Int128>(m_units) * quantity.raw();
    // The product is formed in 128 bits so that this range test sees the true value before it is
    // narrowed.
    if (product > INT64_MAX || product < INT64_MIN) throw std::overflow_error("ExactAmount: out of range");
    return ExactAmount::fromUnits(static_cast<std::int64_t>(product), 9);
}

std::int64_t Rate::timesUnits(ledgrix::Fixed quantity, int decimals, ledgrix::Rounding mode) const {
    if (decimals < 0 || decimals > 9) throw std::invalid_argument("Rate: 0 to 9 decimals");
    const Int128 product = static_cast<Int128>(m_units) * quantity.raw();  // units of 1e-9
    // 0.28525 x 100.5 is 28667625000 units of 1e-9; for four decimals it is divided by 10^5,
    // giving 286676.25 and so 286676, or 28.6676, when rounded to nearest.
    return roundQuotient(product, pow10(9 - decimals), mode);
}

ledgrix::Fixed Rate::timesRounded(ledgrix::Fixed quantity, ledgrix::Rounding mode) const {
    return ledgrix::Fixed::fromRaw(timesUnits(quantity, ledgrix::Fixed::Decimals, mode));
}

ledgrix::Fixed roundHalfUpHundredths(ledgrix::Fixed value) {
    return value.rounded(2, ledgrix::Rounding::HalfAwayFromZero);
}

ledgrix::Fixed roundHalfUpWhole(ledgrix::Fixed value) { return value.rounded(0, ledgrix::Rounding::HalfAwayFromZero); }

ledgrix::Fixed signedToCents(ledgrix::Fixed value) { return roundHalfUpHundredths(value); }

ledgrix::Fixed RoundByFormat(const QString& mask, ledgrix::Fixed value) {
    const int decimals = std::min(text::NumberMask(mask).decimals(), ledgrix::Fixed::Decimals);
    return value.rounded(decimals, ledgrix::Rounding::HalfAwayFromZero);
}

ledgrix::Fixed countedFuelQuantity(ledgrix::Fixed quantity) { return roundHalfUpHundredths(quantity.abs()); }

}  // namespace ledgrix::tax
