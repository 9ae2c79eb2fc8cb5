#pragma once
// A field value as the datasets hand it out: blank (null), or one typed value.
// Null is distinct from 0, false and the empty date; an empty text assigned to
// a field is stored as null (a blank alpha field, as the stored tables keep it).

#include "platform/core/date.h"
#include "platform/core/fixed.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace ledgrix::db {

class Value {
public:
    enum class Kind { Null, Integer, Fixed, Text, Date, Time, DateTime, Bool };

    Value() = default;
    Value(std::int64_t v) : m_kind(Kind::Integer), m_int(v) {}
    Value(int v) : m_kind(Kind::Integer), m_int(v) {}
    Value(ledgrix::Fixed v) : m_kind(Kind::Fixed), m_int(v.raw()) {}
    Value(const QString& v) : m_kind(v.isEmpty() ? Kind::Null : Kind::Text), m_text(v) {}
    Value(const char* v) : Value(QString::fromUtf8(v)) {}
    Value(ledgrix::Date v) : m_kind(v.isEmpty() ? Kind::Null : Kind::Date), m_int(v.dayCount()) {}
    Value(ledgrix::TimeOfDay v) : m_kind(Kind::Time), m_int(v.seconds) {}
    Value(ledgrix::DateTime v);
    Value(bool v) : m_kind(Kind::Bool), m_int(v ? 1 : 0) {}

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }

    // Conversions; a null gives 0 / "" / the empty date / false. Text converts
    // to numbers when it parses; otherwise std::invalid_argument.
    std::int64_t toInt() const;
    ledgrix::Fixed toFixed() const;
    QString toString() const;
    ledgrix::Date toDate() const;
    ledgrix::TimeOfDay toTime() const;
    ledgrix::DateTime toDateTime() const;
    bool toBool() const;

    // Same kind and value (null equals null).
    friend bool operator==(const Value& a, const Value& b);

private:
    Kind m_kind = Kind::Null;
    std::int64_t m_int = 0;  // Integer, Fixed raw, Date days, Time seconds, Bool, DateTime (days*86400+secs)
    QString m_text;
};

using Values = std::vector<Value>;

}  // namespace ledgrix::db
