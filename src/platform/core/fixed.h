#pragma once
// Fixed-point amounts: money, miles, gallons and quantities as one int64 scaled
// by 10 000 (four decimals). No implicit conversion to or from floating point;
// rounding happens only where a function names its mode.
//
// Overflow: raw values span about +-922 trillion units. Every operation throws
// std::overflow_error when its result leaves int64; products are computed in
// 128 bits and checked after their one rounding.
// Division by zero throws std::domain_error.

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ledgrix {

// 128-bit intermediate for exact products; __extension__ keeps -Wpedantic quiet.
__extension__ typedef __int128 Int128;

enum class Rounding {
    HalfAwayFromZero,  // 2.005 -> 2.01, -2.005 -> -2.01 (cents of RoundItRight)
    HalfEven,          // 2.00005 -> 2.0000, 2.00015 -> 2.0002 (intake of stored numbers)
    TowardZero,        // truncation
};

class Fixed {
public:
    static constexpr std::int64_t Scale = 10000;
    static constexpr int Decimals = 4;

    constexpr Fixed() = default;

    static constexpr Fixed fromRaw(std::int64_t raw) { return Fixed(raw); }
    static constexpr Fixed fromInt(std::int64_t whole) { return Fixed(whole * Scale); }
    // Exact decimal value of the double's shortest round-trip text, rounded to
    // four decimals half to even. Throws std::overflow_error out of range, or
    // std::domain_error for NaN/infinity.
    static Fixed fromDouble(double value);
    // Decimal text: optional sign, digits with optional "," group separators,
    // optional "." and decimals (more than four are rounded half to even).
    // Leading/trailing blanks allowed. Returns nullopt on anything else.
    static std::optional<Fixed> parse(std::string_view text);
    // The intake rule of fromDouble and parse at another scale, for values
    // that keep their own decimals: the value in units of 10^-decimals
    // (0..9), rounded half to even. unitsOfDouble throws as fromDouble does.
    static std::int64_t unitsOfDouble(double value, int decimals);
    static std::optional<std::int64_t> parseUnits(std::string_view text, int decimals);

    constexpr std::int64_t raw() const { return m_raw; }
    // Only for storage and drawing; never for arithmetic.
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    // Plain decimal text with exactly `decimals` places (0..4), rounded half away
    // from zero, no group separators: "-1234.50".
    std::string toString(int decimals = 4) const;

    // This value rounded to `decimals` places (0..4).
    Fixed rounded(int decimals, Rounding mode) const;
    bool isZero() const { return m_raw == 0; }
    Fixed abs() const { return Fixed(m_raw < 0 ? -m_raw : m_raw); }

    constexpr auto operator<=>(const Fixed&) const = default;

    // Sums, differences, negation and whole-number multiples throw
    // std::overflow_error instead of wrapping.
    Fixed& operator+=(Fixed o) { return assignChecked(__builtin_add_overflow(m_raw, o.m_raw, &m_raw)); }
    Fixed& operator-=(Fixed o) { return assignChecked(__builtin_sub_overflow(m_raw, o.m_raw, &m_raw)); }
    friend Fixed operator+(Fixed a, Fixed b) { return a += b; }
    friend Fixed operator-(Fixed a, Fixed b) { return a -= b; }
    friend Fixed operator-(Fixed a) { return Fixed() -= a; }
    friend Fixed operator*(Fixed a, std::int64_t n) { return a.assignChecked(__builtin_mul_overflow(a.m_raw, n, &a.m_raw)); }
    friend Fixed operator*(std::int64_t n, Fixed a) { return a * n; }

    // a * b computed exactly, then rounded once to four decimals.
    static Fixed multiply(Fixed a, Fixed b, Rounding mode);
    // a / b, rounded once to four decimals.
    static Fixed divide(Fixed a, Fixed b, Rounding mode);
    // a * b / c with one rounding at the end (e.g. miles * gallons / total miles).
    static Fixed mulDiv(Fixed a, Fixed b, Fixed c, Rounding mode);

private:
    constexpr explicit Fixed(std::int64_t raw) : m_raw(raw) {}
    Fixed& assignChecked(bool overflowed)
    {
        if (overflowed)
            throw std::overflow_error("Fixed: result out of range");
        return *this;
    }
    std::int64_t m_raw = 0;
};

// Rounds num/den (den > 0 or < 0) to an integer by `mode`; shared by the
// fixed-point operations and by callers with other scales (tax rates x 100 000).
std::int64_t roundQuotient(Int128 num, Int128 den, Rounding mode);

}  // namespace ledgrix
