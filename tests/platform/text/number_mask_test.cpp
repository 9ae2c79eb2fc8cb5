/*
 * Checks how numbers become text through a mask, and how a Fixed prints without one. Most checks
 * are rows of mask, value and expected text, which one parameterized test sends through
 * formatNumber. The separate tests cover a NumberMask kept for several values, integer and double
 * arguments, and the ends of the Fixed range. Amounts are written as decimal text and parsed, so
 * no binary rounding enters before the mask is applied.
 */
#include "platform/text/number_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using ledgrix::Fixed;
using ledgrix::text::formatNumber;
using ledgrix::text::NumberMask;

namespace {

// Amounts from their decimal text: fx("1234.5").
Fixed fx(const char* text)
{
    // value() needs a successful parse, so the tables may hold only text that Fixed::parse
    // accepts.
    return Fixed::parse(text).value();
}

struct MaskCase {
    const char* mask;
    const char* value;
    const char* expected;
};

class MaskFormat : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskFormat, PrintsFixedValue)
{
    const MaskCase& c = GetParam();
    EXPECT_EQ(formatNumber(QString::fromUtf8(c.mask), fx(c.value)).toStdString(), std::string(c.expected))
        << "mask \"" << c.mask << "\" value " << c.value;
}

// Semicolons split a mask into positive, negative and zero sections. An empty negative section
// falls back to the first with a minus in front, even before a literal: -5 gives "-$5.00". The
// section follows the rounded value, so -0.001 under "0.00;(0.00);nil" prints "nil" and not
// "(0.00)". A percent sign is plain text and does not scale: 12.34 gives "12.3%".
INSTANTIATE_TEST_SUITE_P(
    Sections, MaskFormat,
    ::testing::Values(
        MaskCase{"#,##0.00;;0.00", "1234.5", "1,234.50"},
        MaskCase{"#,##0.00;;0.00", "0", "0.00"},
        MaskCase{"#,##0.00;;0.00", "-1234.5", "-1,234.50"},
        MaskCase{"#,##0.00;;0.00", "0.004", "0.00"},
        MaskCase{"#,##0.00;;0.00", "-0.004", "0.00"},
        MaskCase{"#######;; ", "0", " "},
        MaskCase{"#######;; ", "0.4", " "},
        MaskCase{"#######;; ", "1234567.5", "1234568"},
        MaskCase{"#######;; ", "-12", "-12"},
        MaskCase{"#,###,###;;", "0", ""},
        MaskCase{"#,###,###;; ", "1234567", "1,234,567"},
        MaskCase{"#,##0;;0", "1234.5", "1,235"},
        MaskCase{"#,##0;;0", "0", "0"},
        MaskCase{"$#,##0.00;;0.00", "0", "0.00"},
        MaskCase{"$#,##0.00;;0.00", "12.5", "$12.50"},
        MaskCase{"$#,##0.00", "-5", "-$5.00"},
        MaskCase{"0.00;(0.00)", "-3.456", "(3.46)"},
        MaskCase{"0.00;(0.00);nil", "-0.001", "nil"},
        MaskCase{"##0.00;", "-7.5", "-7.50"},
        MaskCase{"##0.0%;;0", "12.34", "12.3%"},
        MaskCase{"##0.0%;;0%", "0", "0%"},
        MaskCase{"#,###,##0.00;;0.00", "1234567890.125", "1,234,567,890.13"}));

// Halves round away from zero, so 2.005 gives 2.01 and -2.005 gives -2.01, and a carry may add a
// digit: 9.9995 becomes "10.000". A 0 pads its place while # leaves it out, which is why 0.5 under
// "###.00" is ".50". Places before the point never cut digits: "##0" prints 123456 whole.
INSTANTIATE_TEST_SUITE_P(
    DigitPlaces, MaskFormat,
    ::testing::Values(
        MaskCase{"0.00", "2.005", "2.01"},
        MaskCase{"0.00", "-2.005", "-2.01"},
        MaskCase{"0.00", "2.0049", "2.00"},
        MaskCase{"0.000", "9.9995", "10.000"},
        MaskCase{"#", "0", ""},
        MaskCase{"#", "0.5", "1"},
        MaskCase{"0", "99.5", "100"},
        MaskCase{"00000", "42", "00042"},
        MaskCase{"#.##", "1.5", "1.5"},
        MaskCase{"#.##", "1", "1"},
        MaskCase{"#######.##;; ", "12.001", "12"},
        MaskCase{"###.00;; ", "0.5", ".50"},
        MaskCase{"0.0#", "1.5", "1.5"},
        MaskCase{"0.0#", "1.25", "1.25"},
        MaskCase{"0.0#", "1.255", "1.26"},
        MaskCase{"#,##0.00000;; ", "1.2345", "1.23450"},
        MaskCase{"#,##0.00", "999.999", "1,000.00"},
        MaskCase{"#,##0", "-1234567", "-1,234,567"},
        MaskCase{"##0", "123456", "123456"},
        MaskCase{"#,##0", "123456", "123,456"},
        MaskCase{"'No. '0", "7", "No. 7"},
        MaskCase{"0 \"mi\"", "7", "7 mi"},
        MaskCase{"", "-12.5", "-12.5"}));

TEST(NumberMask, ParsedMaskPrintsManyValues)
{
    const NumberMask mask(QStringLiteral("#,###,##0.00;;0.00"));
    EXPECT_EQ(mask.format(fx("1000")).toStdString(), "1,000.00");
    EXPECT_EQ(mask.format(fx("-0.5")).toStdString(), "-0.50");
    EXPECT_EQ(mask.decimals(), 2);
}

TEST(NumberMask, IntegersPrintWithoutDecimalsSource)
{
    EXPECT_EQ(formatNumber(QStringLiteral("#,##0.00"), std::int64_t{1234}).toStdString(), "1,234.00");
    EXPECT_EQ(formatNumber(QStringLiteral("#######;; "), 0).toStdString(), " ");
    EXPECT_EQ(NumberMask(QStringLiteral("#,##0;(#,##0)")).format(-4321).toStdString(), "(4,321)");
}

TEST(NumberMask, DoublesUseTheirShortestDecimalText)
{
    // 2.675 is stored as 2.67499999...; its shortest text "2.675" rounds up.
    EXPECT_EQ(formatNumber(QStringLiteral("0.00"), 2.675).toStdString(), "2.68");
    EXPECT_EQ(formatNumber(QStringLiteral("##0.0%;;0"), 33.333333333).toStdString(), "33.3%");
    // 1e15 lies above the largest Fixed, about 922 trillion, so a double must not be squeezed
    // through Fixed on its way to text.
    EXPECT_EQ(formatNumber(QStringLiteral("#,##0;;0"), 1e15).toStdString(), "1,000,000,000,000,000");
    EXPECT_EQ(formatNumber(QStringLiteral("0.00;;zero"), 0.0).toStdString(), "zero");
    EXPECT_EQ(formatNumber(QStringLiteral("0.00"), std::nan("")).toStdString(), "");
}

TEST(NumberMask, ExtremeFixedValues)
{
    // The magnitude of INT64_MIN does not fit in an int64_t, so simply negating the raw value
    // would overflow. Raw units are ten-thousandths.
    EXPECT_EQ(formatNumber(QStringLiteral("#,##0.0000"), Fixed::fromRaw(INT64_MIN)).toStdString(),
              "-922,337,203,685,477.5808");
    // The value is 922337203685477.5807, so rounding to whole units carries the last digit from 7
    // to 8.
    EXPECT_EQ(formatNumber(QStringLiteral("0"), Fixed::fromRaw(INT64_MAX)).toStdString(),
              "922337203685478");
}

TEST(FixedToText, DropsTrailingZeros)
{
    EXPECT_EQ(ledgrix::text::fixedToText(fx("12.5")).toStdString(), "12.5");
    EXPECT_EQ(ledgrix::text::fixedToText(fx("-3")).toStdString(), "-3");
    EXPECT_EQ(ledgrix::text::fixedToText(fx("0")).toStdString(), "0");
    EXPECT_EQ(ledgrix::text::fixedToText(fx("0.0001")).toStdString(), "0.0001");
}

}  // namespace
