#include "tax/tax_sql.h"

#include "platform/db/session.h"

#include <QStringList>

namespace ledgrix::tax::sql {

using ledgrix::Date;
using ledgrix::Fixed;

db::Database& database() { return db::defaultSession().database(QStringLiteral("zyn")); }

QString rawOf(const QString& column) {
    return QStringLiteral("CAST(ROUND(%1 * 10000) AS INTEGER)").arg(column);
}

QString rate10Of(const QString& column) {
    return QStringLiteral("CAST(ROUND(%1 * 100000) AS INTEGER)").arg(column);
}

namespace {

// The stored number x `scale`, rounded as SQLite's ROUND(x) to no decimals
// rounds: the integer part of |x| + 0.5, signed.
std::optional<std::int64_t> storedUnits(const db::Statement& s, int column, std::int64_t scale) {
    switch (s.columnStorage(column)) {
    case db::Statement::Storage::Null: return std::nullopt;
    case db::Statement::Storage::Integer: return s.columnInt64(column) * scale;
    default: break;
    }
    const double scaled = s.columnDouble(column) * static_cast<double>(scale);
    return scaled >= 0 ? static_cast<std::int64_t>(scaled + 0.5) : -static_cast<std::int64_t>(-scaled + 0.5);
}

std::optional<Fixed> asFixed(std::optional<std::int64_t> units) {
    if (!units) return std::nullopt;
    return Fixed::fromRaw(*units);
}

}  // namespace

std::optional<Fixed> storedFixed(const db::Statement& s, int column) {
    return asFixed(storedUnits(s, column, Fixed::Scale));
}

std::optional<Fixed> storedRate10(const db::Statement& s, int column) {
    return asFixed(storedUnits(s, column, Fixed::Scale * 10));
}

Date storedDate(const db::Statement& s, int column) {
    switch (s.columnStorage(column)) {
    case db::Statement::Storage::Null: return Date();
    case db::Statement::Storage::Integer: return Date::fromDayCount(static_cast<int>(s.columnInt64(column)));
    default: return Date::fromIso(s.columnUtf8(column).substr(0, 10)).value_or(Date());
    }
}

std::unique_ptr<db::Statement> prepare(db::Database& db, const QString& text, const db::Values& values) {
    auto statement = db.prepare(text);
    for (std::size_t i = 0; i < values.size(); ++i) statement->bind(static_cast<int>(i) + 1, values[i]);
    return statement;
}

std::int64_t exec(db::Database& db, const QString& text, const db::Values& values) {
    auto statement = prepare(db, text, values);
    statement->step();
    return statement->changes();
}

QString marks(int n) {
    QStringList list;
    for (int i = 0; i < n; ++i) list << QStringLiteral("?");
    return list.join(QStringLiteral(", "));
}

}  // namespace ledgrix::tax::sql
