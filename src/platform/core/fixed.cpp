/*
 * Does the rounding, parsing and formatting behind Fixed. Arithmetic builds an exact 128-bit
 * numerator and passes it to roundQuotient, which rounds once and checks the range. Text, and
 * doubles the fast path cannot settle, are reduced to decimal digits with a power of ten and go
 * through scaleDecimal, which rounds half to even. A result out of range throws in arithmetic and
 * in the double conversions, but gives nullopt when text is parsed.
 */
#include "platform/core/fixed.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace ledgrix {

namespace {

constexpr Int128 Int64Min = std::numeric_limits<std::int64_t>::min();
constexpr Int128 Int64Max = std::numeric_limits<std::int64_t>::max();

std::int64_t checkedRaw(Int128 v) {
    if (v < Int64Min || v > Int64Max)
        throw std::overflow_error("Fixed: result out of range");
    return static_cast<std::int64_t>(v);
}

Int128 pow10i(int n) {
    Int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Exact decimal value of a number written as digits with a power of ten,
// brought to `decimals` places half to even: value = 0.<intDigits fracDigits> *
// 10^(len(intDigits) + exponent). Digits hold only 0-9; nullopt when out of range.
std::optional<std::int64_t> scaleDecimal(bool negative, std::string_view intDigits,
                                         std::string_view fracDigits, int exponent, int decimals) {
    // Reads the two digit runs as one sequence without joining them in a new string.
    auto digitAt = [&](std::size_t i) -> int {
        return (i < intDigits.size() ? intDigits[i] : fracDigits[i - intDigits.size()]) - '0';
    };
    const std::size_t total = intDigits.size() + fracDigits.size();
    std::size_t lead = 0;
    while (lead < total && digitAt(lead) == 0) ++lead;
    // Zero has no first significant digit to place the point from; "-0.00" ends here as plain 0.
    if (lead == total) return 0;
    // Position of the decimal point counted from the first significant digit.
    const long pointPos = static_cast<long>(intDigits.size()) + exponent - static_cast<long>(lead);
    // The int64 limit has 19 digits. With decimals at most 9 this also holds kept to 28 digits,
    // well within 128 bits.
    if (pointPos > 19) return std::nullopt;  // the whole part cannot fit
    const std::size_t significant = total - lead;
    auto sig = [&](long i) -> int {
        return i >= 0 && static_cast<std::size_t>(i) < significant ? digitAt(lead + static_cast<std::size_t>(i)) : 0;
    };
    // Digits kept: everything up to `decimals` places after the point.
    const long keep = pointPos + decimals;
    // For 12.34565 at four decimals pointPos is 2 and keep is 6, so kept becomes 123456 and
    // firstRest 5. Nothing follows and kept is even, so the tie stays at 123456.
    Int128 kept = 0;
    // sig gives 0 past the last digit, which pads short numbers: 1.5 at four decimals becomes
    // 15000.
    for (long i = 0; i < keep; ++i) kept = kept * 10 + sig(i);
    int firstRest = 0;
    bool restNonZero = false;
    if (keep < 0) {
        restNonZero = true;  // everything lies below half of the last kept place
    } else {
        // With keep at 0 the first significant digit decides alone: at four decimals 0.00005 is a
        // tie and goes to 0, while 0.000051 goes to 1.
        firstRest = sig(keep);
        for (std::size_t i = static_cast<std::size_t>(keep) + 1; i < significant; ++i)
            if (sig(static_cast<long>(i)) != 0) { restNonZero = true; break; }
    }
    const bool up = firstRest > 5 || (firstRest == 5 && (restNonZero || (kept % 2) != 0));
    if (up) ++kept;
    // The sign is applied after rounding, so both signs round alike, and before the range check,
    // so the lowest int64 value is still accepted.
    if (negative) kept = -kept;
    if (kept < Int64Min || kept > Int64Max) return std::nullopt;
    return static_cast<std::int64_t>(kept);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void checkDecimals(int decimals) {
    if (decimals < 0 || decimals > 9) throw std::invalid_argument("Fixed: decimals must be 0..9");
}

}  // namespace

std::int64_t roundQuotient(Int128 num, Int128 den, Rounding mode) {
    if (den == 0) throw std::domain_error("Fixed: division by zero");
    // A positive den lets the sign of num alone give the direction of rounding.
    if (den < 0) { num = -num; den = -den; }
    Int128 q = num / den;  // truncates toward zero
    Int128 r = num % den;  // same sign as num
    if (r != 0 && mode != Rounding::TowardZero) {
        Int128 twice = (r < 0 ? -r : r) * 2;
        // For -5 / 2, q is -2 and r is -1, an exact tie: HalfAwayFromZero moves to -3, HalfEven
        // stays at -2.
        bool away = twice > den || (twice == den && (mode == Rounding::HalfAwayFromZero || (q % 2) != 0));
        // The sign must come from num because q may be 0: -3 / 4 truncates to 0 and rounds to -1.
        if (away) q += num < 0 ? -1 : 1;
    }
    return checkedRaw(q);
}

Fixed Fixed::fromDouble(double value) { return Fixed(unitsOfDouble(value, Decimals)); }

std::int64_t Fixed::unitsOfDouble(double value, int decimals) {
    // Also guards the index into Powers below.
    checkDecimals(decimals);
    if (!std::isfinite(value)) throw std::domain_error("Fixed: not a finite number");
    // Fast path: while value * 10^decimals stays below 8e13 the shortest
    // decimal of the double lies within 0.02 of that product (in units of the
    // last place), so unless the product is near a half the nearest integer is
    // the half-even result.
    static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scale = Powers[decimals];
    if (std::fabs(value) * scale < 8.0e13) {
        const double scaled = value * scale;
        const double whole = std::nearbyint(scaled);
        // 2.00005 at four decimals gives about 20000.5, too near a half, and goes on to the exact
        // path.
        if (std::fabs(scaled - whole) < 0.45) return static_cast<std::int64_t>(whole);
    }
    char buf[64];
    // Without a precision to_chars writes the shortest text that reads back as the same double. So
    // 2.00005 is treated as a true tie, although the binary value lies slightly off it.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (res.ec != std::errc()) throw std::overflow_error("Fixed: cannot convert number");
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    // Shape: [-]d[.ddd]e[+-]xx
    bool negative = false;
    if (!text.empty() && text.front() == '-') { negative = true; text.remove_prefix(1); }
    std::size_t e = text.find('e');
    std::string_view mant = text.substr(0, e);
    int exponent = 0;
    std::string_view expText = text.substr(e + 1);
    // from_chars accepts a minus sign but no plus.
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    std::size_t dot = mant.find('.');
    std::string_view intPart = mant.substr(0, dot);
    std::string_view fracPart = dot == std::string_view::npos ? std::string_view() : mant.substr(dot + 1);
    auto raw = scaleDecimal(negative, intPart, fracPart, exponent, decimals);
    if (!raw) throw std::overflow_error("Fixed: number out of range");
    return *raw;
}

std::optional<Fixed> Fixed::parse(std::string_view text) {
    auto raw = parseUnits(text, Decimals);
    if (!raw) return std::nullopt;
    return Fixed(*raw);
}

std::optional<std::int64_t> Fixed::parseUnits(std::string_view text, int decimals) {
    checkDecimals(decimals);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string intDigits;
    std::size_t i = 0;
    // Digits since the last comma; the first group is checked only when a comma ends it, so
    // "1234567" passes and "1234,567" does not.
    int groupLen = 0;
    bool grouped = false;
    for (; i < text.size() && (isDigit(text[i]) || text[i] == ','); ++i) {
        if (text[i] == ',') {
            // A separator follows 1-3 digits (first group) or exactly 3.
            if (groupLen == 0 || groupLen > 3 || (grouped && groupLen != 3)) return std::nullopt;
            grouped = true;
            groupLen = 0;
        } else {
            intDigits.push_back(text[i]);
            ++groupLen;
        }
    }
    // The last group has no comma after it, so it is checked here: "1,23" fails.
    if (grouped && groupLen != 3) return std::nullopt;
    std::string_view frac;
    if (i < text.size() && text[i] == '.') {
        std::size_t start = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        frac = text.substr(start, i - start);
    }
    if (i != text.size()) return std::nullopt;
    // Refuses a lone sign or point; "5." and ".5" are both accepted.
    if (intDigits.empty() && frac.empty()) return std::nullopt;
    return scaleDecimal(negative, intDigits, frac, 0, decimals);
}

std::string Fixed::toString(int decimals) const {
    // Places out of range are clamped here, whereas rounded() throws for them.
    if (decimals < 0) decimals = 0;
    if (decimals > Decimals) decimals = Decimals;
    Int128 unit = pow10i(Decimals - decimals);
    Int128 v = roundQuotient(m_raw, unit, Rounding::HalfAwayFromZero);
    // Taken after rounding, so -0.001 at two places prints "0.00" without a sign.
    bool negative = v < 0;
    if (negative) v = -v;
    Int128 div = pow10i(decimals);
    auto whole = static_cast<unsigned long long>(v / div);
    auto frac = static_cast<unsigned long long>(v % div);
    std::string out = negative ? "-" : "";
    out += std::to_string(whole);
    if (decimals > 0) {
        std::string f = std::to_string(frac);
        out += '.';
        // Restores the leading zeros to_string drops: a fraction of 5 at two places prints as
        // "05".
        out.append(static_cast<std::size_t>(decimals) - f.size(), '0');
        out += f;
    }
    return out;
}

Fixed Fixed::rounded(int decimals, Rounding mode) const {
    if (decimals < 0 || decimals > Decimals) throw std::invalid_argument("Fixed: decimals must be 0..4");
    Int128 unit = pow10i(Decimals - decimals);
    // Near the limits the quotient fits but its product with unit may not, so the range is checked
    // again.
    return Fixed(checkedRaw(static_cast<Int128>(roundQuotient(m_raw, unit, mode)) * unit));
}

Fixed Fixed::multiply(Fixed a, Fixed b, Rounding mode) {
    // Both raw values carry Scale, so one is divided out: 1.5 * 2 is 15000 * 20000 / 10000 =
    // 30000.
    return Fixed(roundQuotient(static_cast<Int128>(a.m_raw) * b.m_raw, Scale, mode));
}

Fixed Fixed::divide(Fixed a, Fixed b, Rounding mode) {
    if (b.m_raw == 0) throw std::domain_error("Fixed: division by zero");
    // Scaling the dividend first keeps the decimals: 1 / 3 is 100000000 / 30000, raw 3333.
    return Fixed(roundQuotient(static_cast<Int128>(a.m_raw) * Scale, b.m_raw, mode));
}

Fixed Fixed::mulDiv(Fixed a, Fixed b, Fixed c, Rounding mode) {
    if (c.m_raw == 0) throw std::domain_error("Fixed: division by zero");
    // No Scale is needed, as that of b cancels against that of c.
    return Fixed(roundQuotient(static_cast<Int128>(a.m_raw) * b.m_raw, c.m_raw, mode));
}

}  // namespace ledgrix
