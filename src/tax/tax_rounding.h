#pragma once
// The roundings of the tax calculations, the tax rates, and exact decimal
// amounts for the stored columns that keep more than four decimals.
//
// Rates inside the calculations are Rate values with five decimals of their
// own: 0.28525 per gallon is 28525 units of 10^-5. Stored rate columns hold
// the plain rate. A product of a rate with miles or gallons has nine decimals
// before any rounding; ExactAmount carries those sums unrounded.

#include "platform/core/fixed.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ledgrix::tax {

// An exact decimal amount with up to nine decimals (raw units of 1e-9), for
// columns such as the fuel surcharge ("taxable gallons x plain rate, not
// rounded"). Range about +-9.2e9.
class ExactAmount {
public:
    static constexpr std::int64_t UnitsPerOne = 1000000000;

    constexpr ExactAmount() = default;
    static ExactAmount fromFixed(ledgrix::Fixed value) { return ExactAmount(value.raw() * 100000); }
    // `units` of 10^-decimals (0 <= decimals <= 9).
    static ExactAmount fromUnits(std::int64_t units, int decimals);

    std::int64_t raw() const { return m_raw; }
    bool isZero() const { return m_raw == 0; }
    // Rounded to four decimals by `mode`.
    ledgrix::Fixed toFixed(ledgrix::Rounding mode) const;
    // Rounded once to cents, half away from zero: the rule by which the
    // returns print a stored amount (RoundItRight), used by every report so
    // that one stored figure prints the same cents everywhere.
    ledgrix::Fixed cents() const;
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

// A tax rate per gallon or mile, held exactly with its own five decimals.
class Rate {
public:
    static constexpr int Decimals = 5;
    static constexpr std::int64_t UnitsPerOne = 100000;

    constexpr Rate() = default;
    // `units` of 10^-5.
    static constexpr Rate fromUnits(std::int64_t units) { return Rate(units); }
    // Decimal text as Fixed::parse reads it; more than five decimals are
    // rounded half to even. nullopt on anything else.
    static std::optional<Rate> fromText(std::string_view text);

    constexpr std::int64_t units() const { return m_units; }
    // Shortest exact decimal text ("0.28525", "0.4", "0"), for binding to a
    // stored rate column.
    QString toText() const;
    // Only for drawing through a number mask: units / 100 000 as a double has
    // the exact five-decimal text the mask rounds.
    double toDouble() const { return static_cast<double>(m_units) / UnitsPerOne; }
    // rate x 100 exactly (the rate per hundred miles or gallons, as reports
    // print it): its five decimals become three.
    ledgrix::Fixed timesHundred() const { return ledgrix::Fixed::fromRaw(m_units * 10); }

    // rate x quantity, exactly (nine decimals).
    ExactAmount times(ledgrix::Fixed quantity) const;
    // rate x quantity rounded once to `decimals` (0..9) by `mode`, in units
    // of 10^-decimals.
    std::int64_t timesUnits(ledgrix::Fixed quantity, int decimals, ledgrix::Rounding mode) const;
    // rate x quantity rounded once to four decimals by `mode`.
    ledgrix::Fixed timesRounded(ledgrix::Fixed quantity, ledgrix::Rounding mode) const;

    friend Rate operator-(Rate r) { return Rate(-r.m_units); }
    constexpr auto operator<=>(const Rate&) const = default;

private:
    constexpr explicit Rate(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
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

}  // namespace ledgrix::tax
