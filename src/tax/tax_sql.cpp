/*
 * Gives the tax code its database access: the shared database, statements with bound values, and
 * exact readings of stored numbers and dates. Numbers come in by two routes. Either the SQL text
 * from rawOf or rateUnitsOf scales them inside the query, or storedUnits scales a plain column
 * after it is fetched, and the typed readers wrap its result.
 */
#include "tax/tax_sql.h"

#include "data/zyn_alias.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"

#include <QStringList>
#include <cstdint>

namespace ledgrix::tax::sql {

using ledgrix::Date;
using ledgrix::Fixed;

db::Database& database() { return db::defaultSession().database(data::zynAlias()); }

QString rawOf(const QString& column) {
    // ROUND has to come before CAST, which would simply drop the fraction of a product lying just
    // below a whole number. The column text is pasted in as it is, so a sum needs its own
    // parentheses.
    return QStringLiteral("CAST(ROUND(%1 * 10000) AS INTEGER)").arg(column);
}

QString rateUnitsOf(const QString& column) {
    return QStringLiteral("CAST(ROUND(%1 * 100000) AS INTEGER)").arg(column);
}

namespace {

// The stored number in units of 10^-decimals (Fixed's four, a rate's five
// or an exact amount's nine), by the engine's intake rule.
std::optional<std::int64_t> storedUnits(const db::Statement& s, int column, int decimals) {
    switch (s.columnStorage(column)) {
    case db::Statement::Storage::Null: return std::nullopt;
    // Whole numbers are scaled without passing through a double, which could not hold every large
    // integer: 12 with four decimals becomes 120000.
    case db::Statement::Storage::Integer: {
        std::int64_t units = s.columnInt64(column);
        for (int i = 0; i < decimals; ++i) {
            // Tested before multiplying, because signed overflow is undefined. The message shows
            // the stored number, not the partly scaled one.
            if (units > INT64_MAX / 10 || units < INT64_MIN / 10)
                throw db::DbError(QStringLiteral("Stored number %1 is out of range").arg(s.columnInt64(column)));
            units *= 10;
        }
        return units;
    }
    default: break;
    }
    const double value = s.columnDouble(column);
    try {
        return Fixed::unitsOfDouble(value, decimals);
    } catch (const std::exception&) {
        // Conversion failures are turned into DbError, the same type the integer branch throws.
        throw db::DbError(QStringLiteral("Stored number %1 is out of range").arg(value));
    }
}

std::optional<Fixed> asFixed(std::optional<std::int64_t> units) {
    if (!units) return std::nullopt;
    return Fixed::fromRaw(*units);
}

}  // namespace

std::optional<Fixed> storedFixed(const db::Statement& s, int column) {
    return asFixed(storedUnits(s, column, Fixed::Decimals));
}

std::optional<Rate> storedRate(const db::Statement& s, int column) {
    const std::optional<std::int64_t> units = storedUnits(s, column, Rate::Decimals);
    if (!units) return std::nullopt;
    return Rate::fromUnits(*units);
}

ExactAmount storedAmount(const db::Statement& s, int column) {
    const std::optional<std::int64_t> units = storedUnits(s, column, 9);
    // Null counts as zero here, unlike in storedFixed and storedRate, which pass it on as nullopt.
    return units ? ExactAmount::fromUnits(*units, 9) : ExactAmount();
}

Date storedDate(const db::Statement& s, int column) {
    switch (s.columnStorage(column)) {
    case db::Statement::Storage::Null: return Date();
    case db::Statement::Storage::Integer: return Date::fromDayCount(static_cast<int>(s.columnInt64(column)));
    // Only the first ten characters count, so a time after the date is ignored: 2024-03-09 12:00
    // reads as 2024-03-09.
    default: return Date::fromIso(s.columnUtf8(column).substr(0, 10)).value_or(Date());
    }
}

std::unique_ptr<db::Statement> prepare(db::Database& db, const QString& text, const db::Values& values) {
    auto statement = db.prepare(text);
    // Parameters are numbered from 1 while the values are indexed from 0.
    for (std::size_t i = 0; i < values.size(); ++i) statement->bind(static_cast<int>(i) + 1, values[i]);
    return statement;
}

std::int64_t exec(db::Database& db, const QString& text, const db::Values& values) {
    auto statement = prepare(db, text, values);
    statement->step();
    return statement->changes();
}

QString marks(int n) {
    // With n at 0 or below the list stays empty and so does the text.
    QStringList list;
    for (int i = 0; i < n; ++i) list << QStringLiteral("?");
    return list.join(QStringLiteral(", "));
}

}  // namespace ledgrix::tax::sql
