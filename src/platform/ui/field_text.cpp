/*
 * Converts field values to the text a control shows and typed text back to values, one switch or
 * test per field type in each direction. Dates go both ways through the dateFormat() service, so
 * its current format decides what is shown and what is accepted. Typed text ends in one of three
 * ways: a value, a default-constructed Value for blank input, or nullopt for a refusal, which
 * invalidValueMessage can then put into words. Nothing is kept between calls here.
 */
#include "platform/ui/field_text.h"

#include "platform/ui/app_services.h"
#include "platform/ui/time_format.h"

namespace ledgrix::ui {

namespace {

bool isInteger(db::FieldType type) {
    return type == db::FieldType::LongInt || type == db::FieldType::SmallInt ||
           type == db::FieldType::AutoInc;
}

// Groups types by how they are read, not shown: all three parse as Fixed, but Money skips
// trimmedDecimal on display and keeps its two decimals.
bool isDecimal(db::FieldType type) {
    return type == db::FieldType::Number || type == db::FieldType::Money ||
           type == db::FieldType::Float;
}

// With four decimals 12.5 starts as "12.5000" and ends as "12.5". For 100 the point in "100.0000"
// stops the zero loop, so the whole part's own zeros survive and only the point is left to drop.
QString trimmedDecimal(ledgrix::Fixed value) {
    QString text = QString::fromStdString(value.toString(4));
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

}  // namespace

QString valueDisplayText(db::FieldType type, const db::Value& value) {
    // Must come before the conversions, so that a blank shows as "" and not as a zero or "False".
    if (value.isNull()) return QString();
    switch (type) {
    case db::FieldType::Money: return QString::fromStdString(value.toFixed().toString(2));
    case db::FieldType::Number:
    case db::FieldType::Float: return trimmedDecimal(value.toFixed());
    case db::FieldType::LongInt:
    case db::FieldType::SmallInt:
    case db::FieldType::AutoInc: return QString::number(value.toInt());
    case db::FieldType::Date: return dateFormat().formatDate(value.toDate());
    case db::FieldType::Time: return QString::fromStdString(value.toTime().toText());
    case db::FieldType::Timestamp: {
        const ledgrix::DateTime t = value.toDateTime();
        return dateFormat().formatDate(t.date) + u' ' + QString::fromStdString(t.time.toText());
    }
    case db::FieldType::Logical: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case db::FieldType::Alpha:
    case db::FieldType::Memo: return value.toString();
    }
    return value.toString();
}

QString fieldDisplayText(const db::Field& field) {
    return valueDisplayText(field.type(), field.value());
}

std::optional<db::Value> valueFromText(db::FieldType type, const QString& text) {
    const QString t = text.trimmed();
    // Text types return before the blank test and take the untrimmed text, so typed leading and
    // trailing blanks are kept.
    if (type == db::FieldType::Alpha || type == db::FieldType::Memo) return db::Value(text);
    if (t.isEmpty()) return db::Value();
    if (isInteger(type)) {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        // toLongLong also clears ok for "12.5" and for numbers beyond 64 bits, not just for
        // letters.
        if (!ok) return std::nullopt;
        return db::Value(static_cast<std::int64_t>(v));
    }
    if (isDecimal(type)) {
        const std::string s = t.toStdString();
        if (auto v = ledgrix::Fixed::parse(s)) return db::Value(*v);
        return std::nullopt;
    }
    switch (type) {
    case db::FieldType::Date:
        if (auto d = dateFormat().parseFullDate(t)) return db::Value(*d);
        return std::nullopt;
    case db::FieldType::Time:
        if (auto tm = parseTypedTime(t)) return db::Value(*tm);
        return std::nullopt;
    case db::FieldType::Timestamp: {
        // The first blank splits date from time. Without one the whole text must be a date, and
        // the time stays a default TimeOfDay.
        const qsizetype blank = t.indexOf(u' ');
        const auto d = dateFormat().parseFullDate(blank < 0 ? t : t.left(blank));
        if (!d) return std::nullopt;
        ledgrix::TimeOfDay tm;
        if (blank >= 0) {
            auto parsed = parseTypedTime(t.mid(blank + 1));
            if (!parsed) return std::nullopt;
            tm = *parsed;
        }
        return db::Value(ledgrix::DateTime{*d, tm});
    }
    case db::FieldType::Logical: {
        const QString l = t.toLower();
        if (l == u"true" || l == u"t" || l == u"y" || l == u"yes" || l == u"1") return db::Value(true);
        if (l == u"false" || l == u"f" || l == u"n" || l == u"no" || l == u"0") return db::Value(false);
        return std::nullopt;
    }
    default: return db::Value(text);
    }
}

QString invalidValueMessage(db::FieldType type, const QString& text, const QString& caption) {
    QString what;
    switch (type) {
    case db::FieldType::Date: what = QStringLiteral("date"); break;
    case db::FieldType::Time: what = QStringLiteral("time"); break;
    case db::FieldType::Timestamp: what = QStringLiteral("date and time"); break;
    case db::FieldType::Logical: what = QStringLiteral("logical value"); break;
    case db::FieldType::LongInt:
    case db::FieldType::SmallInt:
    case db::FieldType::AutoInc: what = QStringLiteral("whole number"); break;
    default: what = QStringLiteral("number"); break;
    }
    // The two-argument arg() fills both places in one pass, so a "%2" typed by the user is shown
    // as typed.
    const QString message = QStringLiteral("'%1' is not a valid %2").arg(text.trimmed(), what);
    return caption.isEmpty() ? message : message + QStringLiteral(" in the %1 field").arg(caption);
}

}  // namespace ledgrix::ui
