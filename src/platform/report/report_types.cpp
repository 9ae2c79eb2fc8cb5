/*
 * Supplies font presets, band kind names and the text of field values. plainText picks a
 * conversion by the type the value holds: amounts go through fixedText, which uses integers only,
 * and dates through formatDate, which relies on the program's date-format service.
 */
#include "platform/report/report_types.h"

#include "platform/ui/app_services.h"

#include <cmath>

namespace ledgrix::report {

Font Font::fixed(double size) {
    Font font;
    font.family = QStringLiteral("Courier New");
    font.size = size;
    font.fixedPitch = true;
    return font;
}

Font Font::sans(double size, bool bold) {
    Font font;
    font.size = size;
    font.bold = bold;
    return font;
}

// Size 9 gives 10.8, so 11 points; size 10 gives 12. Stretched heights are multiples of this, so
// changing it moves page breaks.
int Font::lineHeight() const { return static_cast<int>(std::ceil(size * 1.2)); }

// Without a default case, a compiler can warn when a new kind has no name here.
QString kindName(BandKind kind) {
    switch (kind) {
    case BandKind::Title: return QStringLiteral("Title");
    case BandKind::PageHeader: return QStringLiteral("PageHeader");
    case BandKind::ColumnHeader: return QStringLiteral("ColumnHeader");
    case BandKind::GroupHeader: return QStringLiteral("GroupHeader");
    case BandKind::Detail: return QStringLiteral("Detail");
    case BandKind::Child: return QStringLiteral("Child");
    case BandKind::SubDetailHeader: return QStringLiteral("SubDetailHeader");
    case BandKind::SubDetail: return QStringLiteral("SubDetail");
    case BandKind::SubDetailFooter: return QStringLiteral("SubDetailFooter");
    case BandKind::GroupFooter: return QStringLiteral("GroupFooter");
    case BandKind::Summary: return QStringLiteral("Summary");
    case BandKind::PageFooter: return QStringLiteral("PageFooter");
    }
    return QString();
}

namespace {

// Splits the raw amount into whole part and fraction, which needs Scale to be 10 to the power of
// Decimals.
QString fixedText(ledgrix::Fixed value) {
    const std::int64_t raw = value.raw();
    const bool negative = raw < 0;
    // Magnitude through unsigned arithmetic: the most negative raw has no positive twin.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw)
                                             : static_cast<std::uint64_t>(raw);
    const std::uint64_t scale = static_cast<std::uint64_t>(ledgrix::Fixed::Scale);
    QString text = QString::number(magnitude / scale);
    std::uint64_t fraction = magnitude % scale;
    if (fraction != 0) {
        // The padding keeps leading zeros: with a scale of 10000 and 4 decimals, raw 10500 leaves
        // 500, which becomes "0500", then "05", giving "1.05" and not "1.5". The trimming loop
        // ends because a non-zero fraction has a non-zero digit.
        QString digits = QString::number(fraction).rightJustified(ledgrix::Fixed::Decimals, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

}  // namespace

QString formatDate(ledgrix::Date date, const QString& mask) { return ui::dateFormat().formatDate(date, mask); }

// The visitor has an overload for each type in FieldValue. A type added there needs one here too,
// or the call may fail to compile or convert to another overload.
QString plainText(const FieldValue& value, const QString& dateFormat) {
    struct Visitor {
        const QString& dateFormat;
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(std::int64_t v) const { return QString::number(v); }
        QString operator()(ledgrix::Fixed v) const { return fixedText(v); }
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3". Values from
        // 1e15 up print with an exponent.
        QString operator()(double v) const { return QString::number(v, 'g', 15); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(ledgrix::Date v) const { return formatDate(v, dateFormat); }
        QString operator()(const ledgrix::DateTime& v) const {
            // Seconds since midnight: 45296 gives 12, 34 and 56, printed as "12:34:56".
            const int s = v.time.seconds;
            return formatDate(v.date, dateFormat) +
                   QStringLiteral(" %1:%2:%3")
                       .arg(s / 3600, 2, 10, QLatin1Char('0'))
                       .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(s % 60, 2, 10, QLatin1Char('0'));
        }
        QString operator()(bool v) const { return v ? QStringLiteral("True") : QStringLiteral("False"); }
    };
    return std::visit(Visitor{dateFormat}, value);
}

}  // namespace ledgrix::report
