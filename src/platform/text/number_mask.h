#pragma once
// Number masks: how labels and reports print amounts.
//
// A mask has up to three sections separated by ";": positive values, negative
// values, zero. An empty or missing negative section prints negative values
// with the positive section and a leading "-"; an empty or missing zero section
// prints zero with the positive section. The zero section applies to every
// value that prints as zero once rounded to the chosen section's decimals, so
// "#######;; " prints 0.4 as a blank and "0.00" prints -0.001 as "0.00", never
// "-0.00".
//
// Within a section: "0" is a digit place that always prints; "#" a digit place
// that prints only when significant; a "," before the decimal point turns on
// thousands separators (it is never printed itself); the first "." is the
// decimal point, printed only when a decimal digit follows it; text between
// single or double quotes and every other character print as they stand.
// Digits beyond the mask's integer places print at its first digit place.
// The value is rounded half away from zero to the section's number of decimal
// places ("0" and "#" after the point).
//
// Examples: "#,##0.00;;0.00" prints 1234.5 as "1,234.50" and 0 as "0.00";
// "#,##0;;0" prints 1234.5 as "1,235"; "##0.0%;;0" prints 12.34 as "12.3%";
// "$#,##0.00" prints -5 as "-$5.00"; "#.##" prints 1.5 as "1.5" and 0 as "".

#include "platform/core/fixed.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace ledgrix::text {

// A mask parsed once, for callers that print many values with it.
class NumberMask {
public:
    explicit NumberMask(const QString& mask);

    QString format(ledgrix::Fixed value) const;
    QString format(std::int64_t value) const;
    QString format(int value) const { return format(std::int64_t{value}); }
    // For quotients the reports compute in floating point: the double's
    // shortest round-trip decimal text is formatted exactly (no binary
    // rounding artefacts). NaN and infinities print as "".
    QString format(double value) const;

    const QString& mask() const { return m_mask; }
    // Decimal places of the positive section.
    int decimals() const { return m_sections.front().fracPlaces; }

    // One section, tokenised.
    struct Token {
        enum class Kind { Literal, IntDigit, Point, FracDigit };
        Kind kind = Kind::Literal;
        QString text;  // Literal only
        int place = 0; // IntDigit: 0 = leftmost integer place; FracDigit: 0 = first decimal
    };
    struct Section {
        std::vector<Token> tokens;
        int intPlaces = 0;        // "0" and "#" before the point
        int forcedIntDigits = 0;  // from the first "0" before the point to the point
        int fracPlaces = 0;       // "0" and "#" after the point
        int forcedFracDigits = 0; // up to and including the last "0" after the point
        bool thousands = false;
        bool isEmpty() const { return tokens.empty(); }
    };

private:
    QString m_mask;
    std::vector<Section> m_sections;  // positive, negative, zero; index 0 always present
};

// One-off formatting with a mask (the "FormatFloat" of the program).
QString formatNumber(const QString& mask, ledgrix::Fixed value);
QString formatNumber(const QString& mask, std::int64_t value);
inline QString formatNumber(const QString& mask, int value) { return formatNumber(mask, std::int64_t{value}); }
QString formatNumber(const QString& mask, double value);

// Plain text of an amount with trailing decimal zeros dropped: 12.5000 gives
// "12.5", -3 gives "-3", 0 gives "0". No thousands separators.
QString fixedToText(ledgrix::Fixed value);

}  // namespace ledgrix::text
