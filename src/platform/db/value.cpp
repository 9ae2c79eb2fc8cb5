/*
 * Converts a tagged value to whichever type a caller asks for, or throws when its content has no
 * such reading. Text lives in m_text; the other non-null kinds share m_int, in the unit the kind
 * tag gives: raw amount units, days, seconds, or seconds counted across days. Each conversion
 * therefore switches on the tag before it touches the number. Null converts to the target's
 * default instead of failing, and text is parsed anew at each call.
 */
#include "platform/db/value.h"

#include <QStringList>
#include <stdexcept>
#include <string>

namespace ledgrix::db {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

// "mm/dd/yyyy" (the program's SQL and filter date form) or ISO "yyyy-mm-dd".
std::optional<Date> parseDateText(const QString& text) {
    // ISO is tried first, then month before day: "3/7/2024" is March 7, while "3/7/24" is refused
    // because the year must have four characters. An empty result lets the caller try another form
    // or throw with its own wording.
    const QString t = text.trimmed();
    if (auto iso = Date::fromIso(t.toStdString()); iso) return iso;
    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3) return std::nullopt;
    bool okM = false, okD = false, okY = false;
    int m = parts[0].toInt(&okM), d = parts[1].toInt(&okD), y = parts[2].toInt(&okY);
    if (!okM || !okD || !okY || parts[2].size() != 4 || !Date::isValidYmd(y, m, d)) return std::nullopt;
    return Date::fromYmd(y, m, d);
}

// Being noreturn, it can end a switch case that has no value to give.
[[noreturn]] void notConvertible(const QString& text, const char* kind) {
    throw std::invalid_argument(("'" + text.toStdString() + "' is not a valid " + kind).c_str());
}

}  // namespace

// An empty date at zero seconds returns before the kind is set, so it does not become a DateTime.
Value::Value(ledgrix::DateTime v) {
    if (v.date.isEmpty() && v.time.seconds == 0) return;
    m_kind = Kind::DateTime;
    // One number holds both parts: day 2 at 01:00:00 is 2 * 86400 + 3600 = 176400. toDateTime()
    // splits it again.
    m_int = static_cast<std::int64_t>(v.date.dayCount()) * SecondsPerDay + v.time.seconds;
}

std::int64_t Value::toInt() const {
    switch (m_kind) {
    case Kind::Null: return 0;
    case Kind::Integer:
    case Kind::Date:
    case Kind::Time:
    case Kind::Bool: return m_int;
    case Kind::Fixed:
        // Whole-number reading of an amount rounds halves to even.
        return roundQuotient(m_int, Fixed::Scale, Rounding::HalfEven);
    case Kind::DateTime: return m_int / SecondsPerDay;
    case Kind::Text: {
        bool ok = false;
        // Whole numbers are read directly, without passing through the scaled amount. Only other
        // text goes on to Fixed, where "12.5" rounds to 12 and "13.5" to 14.
        qlonglong v = m_text.trimmed().toLongLong(&ok);
        if (ok) return v;
        if (auto f = Fixed::parse(m_text.toStdString()); f)
            return roundQuotient(f->raw(), Fixed::Scale, Rounding::HalfEven);
        notConvertible(m_text, "integer value");
    }
    }
    return 0;
}

ledgrix::Fixed Value::toFixed() const {
    switch (m_kind) {
    case Kind::Null: return Fixed();
    case Kind::Fixed: return Fixed::fromRaw(m_int);
    case Kind::Text: {
        if (auto f = Fixed::parse(m_text.toStdString()); f) return *f;
        notConvertible(m_text, "number");
    }
    default: {
        // A whole number beyond the range of amounts is refused as one, not wrapped.
        const std::int64_t whole = toInt();
        std::int64_t raw = 0;
        // The product is tested as it is formed, since signed overflow is undefined and could not
        // be detected afterwards.
        if (__builtin_mul_overflow(whole, Fixed::Scale, &raw))
            throw std::overflow_error("'" + std::to_string(whole) + "' is out of the range of amounts");
        return Fixed::fromRaw(raw);
    }
    }
}

QString Value::toString() const {
    switch (m_kind) {
    case Kind::Null: return QString();
    case Kind::Integer: return QString::number(m_int);
    case Kind::Fixed: {
        // Shortest exact text: "12.5", "3", "-0.0001".
        QString s = QString::fromStdString(Fixed::fromRaw(m_int).toString(4));
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        // The zeros stop at the point, so "100.0000" becomes "100." and then "100", keeping its
        // whole zeros.
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        return s;
    }
    case Kind::Text: return m_text;
    case Kind::Date: return QString::fromStdString(toDate().toIso());
    case Kind::Time: return QString::fromStdString(toTime().toText());
    case Kind::DateTime: {
        const ledgrix::DateTime dt = toDateTime();
        return QString::fromStdString(dt.date.toIso() + " " + dt.time.toText());
    }
    case Kind::Bool: return m_int ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

ledgrix::Date Value::toDate() const {
    switch (m_kind) {
    case Kind::Null: return Date();
    case Kind::Date:
    case Kind::Integer: return Date::fromDayCount(static_cast<std::int32_t>(m_int));
    case Kind::DateTime: return toDateTime().date;
    case Kind::Text: {
        if (auto d = parseDateText(m_text); d) return *d;
        // Text with a time of day still gives a date; the time is dropped.
        if (auto dt = ledgrix::DateTime::fromIso(m_text.trimmed().toStdString()); dt) return dt->date;
        notConvertible(m_text, "date");
    }
    default: throw std::invalid_argument("value is not a date");
    }
}

ledgrix::TimeOfDay Value::toTime() const {
    switch (m_kind) {
    case Kind::Null: return TimeOfDay{};
    case Kind::Time:
    // A plain integer is taken as seconds here but as a day count in toDate(); toDateTime()
    // refuses it, having no single unit for it.
    case Kind::Integer: return TimeOfDay{static_cast<std::int32_t>(m_int)};
    case Kind::DateTime: return toDateTime().time;
    case Kind::Text: {
        if (auto t = TimeOfDay::fromText(m_text.trimmed().toStdString()); t) return *t;
        notConvertible(m_text, "time");
    }
    default: throw std::invalid_argument("value is not a time");
    }
}

ledgrix::DateTime Value::toDateTime() const {
    switch (m_kind) {
    case Kind::Null: return {};
    case Kind::DateTime: {
        std::int64_t days = m_int / SecondsPerDay, secs = m_int % SecondsPerDay;
        // Division truncates toward zero, so a moment before day 0 needs a borrow: -1 gives day 0
        // and second -1, corrected to day -1 and second 86399.
        if (secs < 0) { secs += SecondsPerDay; --days; }
        return {Date::fromDayCount(static_cast<std::int32_t>(days)), TimeOfDay{static_cast<std::int32_t>(secs)}};
    }
    case Kind::Date: return {toDate(), TimeOfDay{}};
    case Kind::Time: return {Date(), toTime()};
    case Kind::Text: {
        const std::string t = m_text.trimmed().toStdString();
        if (auto dt = ledgrix::DateTime::fromIso(t); dt) return *dt;
        // A date alone stands for its midnight.
        if (auto d = parseDateText(m_text); d) return {*d, TimeOfDay{}};
        notConvertible(m_text, "date and time");
    }
    default: throw std::invalid_argument("value is not a date and time");
    }
}

bool Value::toBool() const {
    switch (m_kind) {
    case Kind::Null: return false;
    case Kind::Text: {
        const QString t = m_text.trimmed().toUpper();
        if (t == QLatin1String("T") || t == QLatin1String("TRUE") || t == QLatin1String("Y") ||
            t == QLatin1String("YES") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("F") || t == QLatin1String("FALSE") || t == QLatin1String("N") ||
            t == QLatin1String("NO") || t == QLatin1String("0"))
            return false;
        // Text is held to the listed words: "2" is refused, although the integer 2 is true.
        notConvertible(m_text, "logical value");
    }
    default: return m_int != 0;
    }
}

bool operator==(const Value& a, const Value& b) {
    // Kinds are never converted to compare: Integer 1 differs from Bool true, whose m_int may be
    // the same. Two nulls are equal, unlike in SQL.
    if (a.m_kind != b.m_kind) return false;
    if (a.m_kind == Value::Kind::Null) return true;
    if (a.m_kind == Value::Kind::Text) return a.m_text == b.m_text;
    return a.m_int == b.m_int;
}

}  // namespace ledgrix::db
