#pragma once
// The roundings of the tax calculations, and exact decimal amounts for the
// stored columns that keep more than four decimals.
//
// Rates inside the calculations are ledgrix::Fixed values that hold ten times
// the rate, so that a rate keeps five decimals: 0.28525 per gallon is held as
// 2.8525 (raw 28525 = the rate x 100 000). Stored rate columns hold the plain
// rate. A product of such a rate with miles or gallons has nine decimals
// before any rounding; ExactAmount carries those sums unrounded.

#include "platform/core/fixed.h"

#include <QString>
#include <cstdint>

namespace ledgrix::tax {

// An exact decimal amount with up to nine decimals (raw units of 1e-9), for
// columns such as the fuel surcharge ("taxable gallons x plain rate, not
// rounded") and rates stored as plain rates. Range about +-9.2e9.
class ExactAmount {
public:
    static constexpr std::int64_t UnitsPerOne = 1000000000;

    constexpr ExactAmount() = default;
    static ExactAmount fromFixed(ledgrix::Fixed value) { return ExactAmount(value.raw() * 100000); }
    // `units` of 10^-decimals (0 <= decimals <= 9).
    static ExactAmount fromUnits(std::int64_t units, int decimals);
    // The plain rate of a rate held as ten times the rate.
    static ExactAmount plainRate(ledgrix::Fixed rate10) { return ExactAmount(rate10.raw() * 10000); }
    // plain rate x quantity, exactly: rate10 x 10^-5 x quantity x 10^-4.
    static ExactAmount rateTimes(ledgrix::Fixed rate10, ledgrix::Fixed quantity);

    std::int64_t raw() const { return m_raw; }
    bool isZero() const { return m_raw == 0; }
    // Rounded to four decimals by `mode`.
    ledgrix::Fixed toFixed(ledgrix::Rounding mode) const;
    // Shortest exact decimal text ("2.00016", "-18.5", "0"), for binding to a
    // stored number column.
    QString toText() const;

    ExactAmount& operator+=(ExactAmount o) { m_raw += o.m_raw; return *this; }
    friend ExactAmount operator+(ExactAmount a, ExactAmount b) { return a += b; }
    constexpr auto operator<=>(const ExactAmount&) const = default;

private:
    constexpr explicit ExactAmount(std::int64_t raw) : m_raw(raw) {}
    std::int64_t m_raw = 0;
};

// Half up to hundredths (magnitudes; the sign is kept): truncate(|x| x 100 + 0.5) / 100.
ledgrix::Fixed roundHalfUpHundredths(ledgrix::Fixed value);
// Half up to whole units (magnitudes; the sign is kept).
ledgrix::Fixed roundHalfUpWhole(ledgrix::Fixed value);
// sign(x) x truncate(|x| x 100 + 0.5) / 100.
ledgrix::Fixed signedToCents(ledgrix::Fixed value);

// Rounding through a number mask whose zero section is a blank ("#######;; "
// whole units, "#######.##;; " cents): the value rounded half away from zero
// to the mask's decimals. A value that rounds to zero becomes zero too; the
// blank zero section only matters when the value is printed.
ledgrix::Fixed RoundByFormat(const QString& mask, ledgrix::Fixed value);

// Purchased fuel as the totals count it: the quantity without its sign,
// rounded half up to hundredths (25.005 -> 25.01, -25.005 -> 25.01).
ledgrix::Fixed countedFuelQuantity(ledgrix::Fixed quantity);

// amount x rate10 / 10 rounded once to `decimals` (0..5) by `mode`; the
// result is in raw units of 10^-decimals.
std::int64_t rateProductUnits(ledgrix::Fixed amount, ledgrix::Fixed rate10, int decimals,
                              ledgrix::Rounding mode);
// The same product rounded to four decimals, as a Fixed.
ledgrix::Fixed rateProduct(ledgrix::Fixed amount, ledgrix::Fixed rate10, ledgrix::Rounding mode);

}  // namespace ledgrix::tax
