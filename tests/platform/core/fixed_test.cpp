/*
 * Pins down the decimal number type that holds four decimals as a 64-bit count of ten-thousandths,
 * so 2.5 has raw value 25000. The cases follow a value in from doubles and text, through
 * arithmetic with a stated rounding mode, and out to text. Much of the expected data sits on exact
 * ties, where the rounding modes differ, or at the limits of the 64-bit range, where an exception
 * must replace a wrapped result.
 */
#include "platform/core/fixed.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <stdexcept>

using ledgrix::Fixed;
using ledgrix::Rounding;

namespace {
// The parse result is dereferenced unchecked, so pass text that parse accepts; on refused text the
// behaviour is undefined.
Fixed fx(const char* text) { return *Fixed::parse(text); }
}  // namespace

TEST(Fixed, IntakeOfStoredDoublesRoundsHalfToEven) {
    struct Case {
        double in;
        std::int64_t raw;
    };
    // Ties are judged on the decimal value, not on the binary one nearest to it: 2.00005 is
    // 20000.5 units and goes to the even 20000, while 2.00015 is 20001.5 and goes to 20002. The
    // negative rows mirror this. -0.00006 is no tie: -0.6 units rounds to -1.
    const Case cases[] = {
        {2.00005, 20000},     {2.00015, 20002},      {0.12345, 1234},     {0.12355, 1236},
        {-2.00005, -20000},   {-2.00015, -20002},    {0.00005, 0},        {0.00015, 2},
        {1e-5, 0},            {1e-9, 0},             {0.1 * 3, 3000},     {55 * 0.471, 259050},
        {1.005 * 1000, 10050000}, {123456.78905, 1234567890}, {-0.00006, -1}, {1e12, 10000000000000000},
        {0.0, 0},             {-0.0, 0},             {25.905, 259050},    {3.14159265, 31416},
    };
    for (const Case& c : cases) EXPECT_EQ(c.raw, Fixed::fromDouble(c.in).raw()) << c.in;
}

TEST(Fixed, ProductsComputedInDoublesComeBackExact) {
    // A quantity times a price of three decimals, as stored by a program that
    // computed in floating point, reads back as the exact decimal product.
    const Fixed price = fx("0.471");
    for (int n = 1; n <= 2000; ++n) {
        // A whole number times 0.471 has at most three decimals, so it fits in four and the
        // rounding mode has nothing to round; the comparison is against the exact product.
        const Fixed exact = Fixed::multiply(Fixed::fromInt(n), price, Rounding::HalfEven);
        ASSERT_EQ(exact, Fixed::fromDouble(n * 0.471)) << n;
    }
    EXPECT_EQ(fx("25.905"), Fixed::fromDouble(55 * 0.471));
}

TEST(Fixed, FromDoubleRejectsNonFiniteAndHugeValues) {
    EXPECT_THROW(Fixed::fromDouble(std::nan("")), std::domain_error);
    EXPECT_THROW(Fixed::fromDouble(std::numeric_limits<double>::infinity()), std::domain_error);
    // 1e300 is finite but its raw value cannot fit in 64 bits, which end near 9.2e14 at four
    // decimals; hence a different exception than for NaN and infinity.
    EXPECT_THROW(Fixed::fromDouble(1e300), std::overflow_error);
}

TEST(Fixed, ParseAcceptsDecimalTextOnly) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t raw;
    };
    // Digits beyond the fourth decimal round half to even: 0.00025 is 2.5 units and gives 2,
    // 0.00035 is 3.5 and gives 4, and 0.000051 is 0.51, past the tie, and gives 1. Commas are
    // accepted where they set off groups of three digits, so 1,234.5 passes and 12,34.5 does not.
    // A number too large for the type is refused with no value, not with an exception.
    const Case cases[] = {
        {"12", true, 120000},        {"  -12.5 ", true, -125000}, {"+5", true, 50000},
        {"1,234.5", true, 12345000}, {"1,234,567", true, 12345670000}, {".5", true, 5000},
        {"5.", true, 50000},         {"12.34567", true, 123457},  {"0.00025", true, 2},
        {"0.00035", true, 4},        {"-0.00005", true, 0},       {"0.000051", true, 1},
        {"1,23", false, 0},          {"12,34.5", false, 0},       {",123", false, 0},
        {"", false, 0},              {"  ", false, 0},            {".", false, 0},
        {"-", false, 0},             {"1e5", false, 0},           {"12a", false, 0},
        {"1.2.3", false, 0},         {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        const auto v = Fixed::parse(c.text);
        EXPECT_EQ(c.ok, v.has_value()) << c.text;
        // Refused rows carry a raw value of 0 that means nothing, so it is compared just for rows
        // that should parse.
        if (v && c.ok) {
            EXPECT_EQ(c.raw, v->raw()) << c.text;
        }
    }
}

TEST(Fixed, IntakeAtOtherScalesKeepsTheSameRule) {
    // Five decimals, as rates keep them: the double's shortest text, ties to even.
    struct Case {
        double in;
        std::int64_t units;
    };
    // One unit is 0.00001 here: 0.000015 is 1.5 units and goes to the even 2, while 0.000005 is
    // 0.5 and goes to 0.
    const Case cases[] = {
        {0.28525, 28525}, {0.000005, 0}, {0.000015, 2},     {-0.000015, -2},
        {2.000025, 200002}, {0.0585, 5850}, {1e-9, 0}, {123456.789015, 12345678902},
    };
    for (const Case& c : cases) EXPECT_EQ(c.units, Fixed::unitsOfDouble(c.in, 5)) << c.in;
    // With the type's own number of decimals, the general conversion must agree with fromDouble,
    // or the same stored double would read differently by the two routes.
    for (const double v : {2.00005, 2.00015, 0.12345, -0.00006, 1e12, 25.905})
        EXPECT_EQ(Fixed::fromDouble(v).raw(), Fixed::unitsOfDouble(v, Fixed::Decimals)) << v;
    // 28525.5 units rounds up to the even 28526, and 28524.5 in the next line rounds down to the
    // even 28524.
    EXPECT_EQ(std::optional<std::int64_t>(28526), Fixed::parseUnits("0.285255", 5));
    EXPECT_EQ(std::optional<std::int64_t>(28524), Fixed::parseUnits("0.285245", 5));
    EXPECT_EQ(std::optional<std::int64_t>(5), Fixed::parseUnits("0.00005", 5));
    EXPECT_EQ(std::nullopt, Fixed::parseUnits("0.0a", 5));
    // A number of decimals out of range is a caller's error and throws, whereas bad text in the
    // line above just gives no value.
    EXPECT_THROW(Fixed::unitsOfDouble(1.0, 10), std::invalid_argument);
    EXPECT_THROW(Fixed::parseUnits("1", -1), std::invalid_argument);
}

TEST(Fixed, RoundedByMode) {
    struct Case {
        const char* in;
        int decimals;
        Rounding mode;
        const char* out;
    };
    // The same input under two modes shows the difference: 2.005 becomes 2.01 away from zero but
    // 2.00 to even, since 200 is the even neighbour of 200.5. TowardZero drops the rest whatever
    // its size, so 2.0099 gives 2.00 and -2.0099 gives -2.00.
    const Case cases[] = {
        {"2.005", 2, Rounding::HalfAwayFromZero, "2.01"}, {"-2.005", 2, Rounding::HalfAwayFromZero, "-2.01"},
        {"2.0049", 2, Rounding::HalfAwayFromZero, "2.00"}, {"2.005", 2, Rounding::HalfEven, "2.00"},
        {"2.015", 2, Rounding::HalfEven, "2.02"},          {"-2.025", 2, Rounding::HalfEven, "-2.02"},
        {"2.0099", 2, Rounding::TowardZero, "2.00"},       {"-2.0099", 2, Rounding::TowardZero, "-2.00"},
        {"2.5", 0, Rounding::HalfEven, "2"},               {"3.5", 0, Rounding::HalfEven, "4"},
        {"2.5", 0, Rounding::HalfAwayFromZero, "3"},       {"1.23456", 4, Rounding::HalfEven, "1.2346"},
    };
    for (const Case& c : cases) EXPECT_EQ(fx(c.out), fx(c.in).rounded(c.decimals, c.mode)) << c.in;
    // The type holds four decimals, so asking for five is refused instead of returning the value
    // unchanged.
    EXPECT_THROW(fx("1").rounded(5, Rounding::HalfEven), std::invalid_argument);
}

TEST(Fixed, MultiplyDivideAndMulDivRoundOnce) {
    EXPECT_EQ(fx("30.864"), Fixed::multiply(fx("12.3456"), fx("2.5"), Rounding::HalfEven));
    EXPECT_EQ(fx("1.2346"), Fixed::multiply(fx("1.2345"), fx("1.0001"), Rounding::HalfEven));  // 1.23462345
    EXPECT_EQ(fx("0"), Fixed::multiply(fx("0.0001"), fx("0.5"), Rounding::HalfEven));          // 0.00005
    EXPECT_EQ(fx("0.0001"), Fixed::multiply(fx("0.0001"), fx("0.5"), Rounding::HalfAwayFromZero));
    EXPECT_EQ(fx("-0.0001"), Fixed::multiply(fx("-0.0001"), fx("0.5"), Rounding::HalfAwayFromZero));
    EXPECT_EQ(fx("3.3333"), Fixed::divide(fx("10"), fx("3"), Rounding::HalfEven));
    EXPECT_EQ(fx("6.6667"), Fixed::divide(fx("20"), fx("3"), Rounding::HalfEven));
    EXPECT_EQ(fx("-6.6667"), Fixed::divide(fx("20"), fx("-3"), Rounding::HalfAwayFromZero));
    // miles * gallons / total miles, one rounding at the end
    EXPECT_EQ(fx("16.6667"), Fixed::mulDiv(fx("100"), fx("50"), fx("300"), Rounding::HalfAwayFromZero));
    // 100 * 50 / 300 is 16.66666..., so cutting it off gives 16.6666 where the line above rounds
    // up to 16.6667.
    EXPECT_EQ(fx("16.6666"), Fixed::mulDiv(fx("100"), fx("50"), fx("300"), Rounding::TowardZero));
    // The product of the two raw values is about 1.2e20, beyond the 64-bit limit of about 9.2e18,
    // so the intermediate must be wider than the result for the value to come back unchanged.
    EXPECT_EQ(fx("1234567.8901"),
              Fixed::mulDiv(fx("1234567.8901"), fx("987654.3210"), fx("987654.3210"), Rounding::HalfEven));
    EXPECT_EQ(3, ledgrix::roundQuotient(5, 2, Rounding::HalfAwayFromZero));
    EXPECT_EQ(2, ledgrix::roundQuotient(5, 2, Rounding::HalfEven));
    // The sign may come from the divisor: 5 / -2 is -2.5, a tie that goes to the even -2.
    EXPECT_EQ(-2, ledgrix::roundQuotient(5, -2, Rounding::HalfEven));
}

TEST(Fixed, FailuresThrowTheDocumentedTypes) {
    EXPECT_THROW(Fixed::divide(fx("1"), Fixed(), Rounding::HalfEven), std::domain_error);
    EXPECT_THROW(Fixed::mulDiv(fx("1"), fx("1"), Fixed(), Rounding::HalfEven), std::domain_error);
    // The factors fit, but their product of 1e24 does not, so the range check has to cover the
    // result.
    EXPECT_THROW(Fixed::multiply(Fixed::fromInt(1000000000000), Fixed::fromInt(1000000000000), Rounding::HalfEven),
                 std::overflow_error);
}

TEST(Fixed, ToStringRoundsHalfAwayFromZero) {
    EXPECT_EQ("1234.50", fx("1234.5").toString(2));
    // The tie rule here differs from the half-to-even rule of parsing: -0.005 goes away from zero
    // to -0.01, and 2.5 without decimals becomes 3.
    EXPECT_EQ("-0.01", fx("-0.005").toString(2));
    EXPECT_EQ("0.00", fx("0.004").toString(2));
    EXPECT_EQ("3", fx("2.5").toString(0));
    EXPECT_EQ("-1234.5000", fx("-1234.5").toString());
    EXPECT_EQ("0.0001", Fixed::fromRaw(1).toString(4));
}

TEST(Fixed, ArithmeticAndComparison) {
    Fixed a = fx("10.25");
    a += fx("0.75");
    EXPECT_EQ(fx("11"), a);
    EXPECT_EQ(fx("-11"), -a);
    EXPECT_EQ(fx("33"), a * 3);
    EXPECT_LT(fx("-0.0001"), Fixed());
    EXPECT_EQ(fx("2.5"), fx("-2.5").abs());
}

TEST(Fixed, SumsDifferencesAndMultiplesThrowInsteadOfWrapping) {
    const Fixed top = Fixed::fromRaw(std::numeric_limits<std::int64_t>::max());
    const Fixed bottom = Fixed::fromRaw(std::numeric_limits<std::int64_t>::min());
    const Fixed one = Fixed::fromRaw(1);
    EXPECT_THROW(top + one, std::overflow_error);
    EXPECT_THROW(bottom - one, std::overflow_error);
    // A 64-bit integer has one more negative value than positive ones, so the lowest value has no
    // counterpart to negate to.
    EXPECT_THROW(-bottom, std::overflow_error);
    EXPECT_THROW(top * 2, std::overflow_error);
    EXPECT_THROW(3 * bottom, std::overflow_error);
    Fixed sum = top;
    EXPECT_THROW(sum += one, std::overflow_error);
    // In range, the operations are exact.
    EXPECT_EQ((top - one + one).raw(), top.raw());
    EXPECT_EQ((Fixed::fromInt(-7) * 3).raw(), Fixed::fromInt(-21).raw());
    EXPECT_EQ((-top).raw(), -top.raw());
}
