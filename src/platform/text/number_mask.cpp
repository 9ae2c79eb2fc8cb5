#include "platform/text/number_mask.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace ledgrix::text {
namespace {

// An exact decimal magnitude with its sign: digits before and after the point.
// All formatting works on these digit strings, so no value passes through
// binary floating point on its way to the page.
struct Decimal {
    bool negative = false;
    std::string intDigits;   // no leading zeros; "" for a zero integer part
    std::string fracDigits;  // as many places as the source has
};

using Token = NumberMask::Token;
using Section = NumberMask::Section;

void stripLeadingZeros(std::string& digits)
{
    std::size_t n = 0;
    while (n < digits.size() && digits[n] == '0')
        ++n;
    digits.erase(0, n);
}

bool isZero(const Decimal& d)
{
    for (char c : d.intDigits)
        if (c != '0')
            return false;
    for (char c : d.fracDigits)
        if (c != '0')
            return false;
    return true;
}

// Adds one unit in the last place of `digits`; returns the carry out.
bool increment(std::string& digits)
{
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    return true;
}

// Rounds half away from zero (on the magnitude) to `places` decimals; pads
// with zeros when the source has fewer.
void roundTo(Decimal& d, int places)
{
    const auto n = static_cast<std::size_t>(places);
    if (d.fracDigits.size() <= n) {
        d.fracDigits.append(n - d.fracDigits.size(), '0');
        return;
    }
    const bool up = d.fracDigits[n] >= '5';
    d.fracDigits.resize(n);
    if (up && increment(d.fracDigits) && increment(d.intDigits))
        d.intDigits.insert(d.intDigits.begin(), '1');
    stripLeadingZeros(d.intDigits);
}

Decimal fromMagnitude(bool negative, std::uint64_t whole, std::uint64_t frac, int fracPlaces)
{
    Decimal d;
    d.negative = negative;
    d.intDigits = whole == 0 ? std::string() : std::to_string(whole);
    if (fracPlaces > 0) {
        std::string f = std::to_string(frac);
        d.fracDigits = std::string(static_cast<std::size_t>(fracPlaces) - f.size(), '0') + f;
    }
    return d;
}

Decimal fromFixed(ledgrix::Fixed value)
{
    const std::int64_t raw = value.raw();
    const std::uint64_t mag = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    const auto scale = static_cast<std::uint64_t>(ledgrix::Fixed::Scale);
    return fromMagnitude(raw < 0, mag / scale, mag % scale, ledgrix::Fixed::Decimals);
}

Decimal fromInt(std::int64_t value)
{
    const std::uint64_t mag = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return fromMagnitude(value < 0, mag, 0, 0);
}

// The double's shortest round-trip text in plain notation, read as decimal digits.
Decimal fromDouble(double value)
{
    char buf[512];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, res.ptr);
    Decimal d;
    std::size_t pos = 0;
    if (!text.empty() && text[0] == '-') {
        d.negative = true;
        pos = 1;
    }
    const std::size_t point = text.find('.', pos);
    d.intDigits = text.substr(pos, point == std::string::npos ? std::string::npos : point - pos);
    if (point != std::string::npos)
        d.fracDigits = text.substr(point + 1);
    stripLeadingZeros(d.intDigits);
    return d;
}

// Plain text for a mask without a positive section: "-12.5".
QString plainText(const Decimal& d)
{
    std::string frac = d.fracDigits;
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    std::string out;
    if (d.negative && !isZero(d))
        out += '-';
    out += d.intDigits.empty() ? std::string("0") : d.intDigits;
    if (!frac.empty())
        out += '.' + frac;
    return QString::fromStdString(out);
}

void appendLiteral(Section& s, const QString& text)
{
    if (!s.tokens.empty() && s.tokens.back().kind == Token::Kind::Literal)
        s.tokens.back().text += text;
    else
        s.tokens.push_back(Token{Token::Kind::Literal, text, 0});
}

Section parseSection(const QString& text)
{
    Section s;
    bool seenPoint = false;
    int firstForcedInt = -1;
    int lastForcedFrac = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'"' || ch == u'\'') {
            const qsizetype close = text.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            appendLiteral(s, text.mid(i + 1, end - i - 1));
            i = end;
        } else if (ch == u'0' || ch == u'#') {
            if (!seenPoint) {
                if (ch == u'0' && firstForcedInt < 0)
                    firstForcedInt = s.intPlaces;
                s.tokens.push_back(Token{Token::Kind::IntDigit, QString(), s.intPlaces++});
            } else {
                if (ch == u'0')
                    lastForcedFrac = s.fracPlaces;
                s.tokens.push_back(Token{Token::Kind::FracDigit, QString(), s.fracPlaces++});
            }
        } else if (ch == u'.') {
            if (!seenPoint) {
                seenPoint = true;
                s.tokens.push_back(Token{Token::Kind::Point, QString(), 0});
            }
        } else if (ch == u',') {
            if (!seenPoint)
                s.thousands = true;
        } else {
            appendLiteral(s, QString(ch));
        }
    }
    s.forcedIntDigits = firstForcedInt < 0 ? 0 : s.intPlaces - firstForcedInt;
    s.forcedFracDigits = lastForcedFrac + 1;
    return s;
}

// Splits at ";" outside quotes; at most three sections count.
std::vector<QString> splitSections(const QString& mask)
{
    std::vector<QString> parts(1);
    QChar quote;
    for (QChar ch : mask) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else if (ch == u';') {
            if (parts.size() == 3)
                break;
            parts.emplace_back();
            continue;
        }
        parts.back() += ch;
    }
    return parts;
}

// Prints an already rounded, non-negative magnitude with one section.
QString render(const Section& s, const Decimal& d)
{
    const std::string& intDigits = d.intDigits;
    const std::size_t total = std::max(intDigits.size(), static_cast<std::size_t>(s.forcedIntDigits));
    const std::string digits = std::string(total - intDigits.size(), '0') + intDigits;

    std::size_t significantFrac = d.fracDigits.size();
    while (significantFrac > 0 && d.fracDigits[significantFrac - 1] == '0')
        --significantFrac;

    QString out;
    auto emitDigit = [&](std::size_t idx) {
        out += QChar::fromLatin1(digits[idx]);
        const std::size_t fromRight = total - 1 - idx;
        if (s.thousands && fromRight > 0 && fromRight % 3 == 0)
            out += u',';
    };
    const auto places = static_cast<std::size_t>(s.intPlaces);
    bool pointPending = false;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Token::Kind::Literal:
            out += t.text;
            break;
        case Token::Kind::IntDigit: {
            if (t.place == 0) {
                // Digits the mask has no place for print at its first place.
                for (std::size_t idx = 0; idx + places < total; ++idx)
                    emitDigit(idx);
            }
            const std::size_t fromRight = places - 1 - static_cast<std::size_t>(t.place);
            if (fromRight < total)
                emitDigit(total - 1 - fromRight);
            break;
        }
        case Token::Kind::Point:
            if (places == 0) {
                for (std::size_t idx = 0; idx < total; ++idx)
                    emitDigit(idx);
            }
            pointPending = true;
            break;
        case Token::Kind::FracDigit: {
            const auto j = static_cast<std::size_t>(t.place);
            if (t.place < s.forcedFracDigits || j < significantFrac) {
                if (pointPending) {
                    out += u'.';
                    pointPending = false;
                }
                out += QChar::fromLatin1(d.fracDigits[j]);
            }
            break;
        }
        }
    }
    return out;
}

QString formatWith(const std::vector<Section>& sections, Decimal value)
{
    const Section& positive = sections[0];
    if (positive.isEmpty())
        return plainText(value);
    const bool negative = value.negative && !isZero(value);
    const bool ownNegative = negative && sections.size() > 1 && !sections[1].isEmpty();
    const Section& chosen = ownNegative ? sections[1] : positive;
    value.negative = false;
    roundTo(value, chosen.fracPlaces);
    if (isZero(value)) {
        const bool ownZero = sections.size() > 2 && !sections[2].isEmpty();
        const Section& zs = ownZero ? sections[2] : positive;
        Decimal zero;
        roundTo(zero, zs.fracPlaces);
        return render(zs, zero);
    }
    const QString body = render(chosen, value);
    return negative && !ownNegative ? u'-' + body : body;
}

}  // namespace

NumberMask::NumberMask(const QString& mask) : m_mask(mask)
{
    for (const QString& part : splitSections(mask))
        m_sections.push_back(parseSection(part));
}

QString NumberMask::format(ledgrix::Fixed value) const
{
    return formatWith(m_sections, fromFixed(value));
}

QString NumberMask::format(std::int64_t value) const
{
    return formatWith(m_sections, fromInt(value));
}

QString NumberMask::format(double value) const
{
    if (!std::isfinite(value))
        return QString();
    return formatWith(m_sections, fromDouble(value));
}

QString formatNumber(const QString& mask, ledgrix::Fixed value)
{
    return NumberMask(mask).format(value);
}

QString formatNumber(const QString& mask, std::int64_t value)
{
    return NumberMask(mask).format(value);
}

QString formatNumber(const QString& mask, double value)
{
    return NumberMask(mask).format(value);
}

QString fixedToText(ledgrix::Fixed value)
{
    return plainText(fromFixed(value));
}

}  // namespace ledgrix::text
