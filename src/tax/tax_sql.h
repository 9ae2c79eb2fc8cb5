#pragma once
// Small SQL helpers shared by the tax calculation units: prepared statements
// with bound values, and the readings of stored numbers the calculations need.
//
// Stored mile, gallon and money columns are floating point; the calculations
// sum them exactly as four-decimal fixed-point values. In SQL a column x is
// read as the integer CAST(ROUND(x * 10000) AS INTEGER) (the raw Fixed value,
// exact for every value the program stores) so that sums over many rows are
// integer sums, not floating-point ones.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/db/database.h"
#include "platform/db/value.h"
#include "tax/tax_rounding.h"

#include <QString>
#include <memory>
#include <optional>

namespace ledgrix::tax::sql {

// The data set the calculations work on (the alias "zyn").
db::Database& database();

// SQL text of a column read as raw Fixed units ("CAST(ROUND(col*10000) AS INTEGER)").
QString rawOf(const QString& column);
// SQL text of a rate column read as Rate units ("CAST(ROUND(col*100000) AS INTEGER)").
QString rateUnitsOf(const QString& column);

std::unique_ptr<db::Statement> prepare(db::Database& db, const QString& text, const db::Values& values = {});
// Runs a statement without a result; returns the rows changed.
std::int64_t exec(db::Database& db, const QString& text, const db::Values& values = {});

// Column readers for statements built with rawOf/rateUnitsOf (null reads 0).
inline ledgrix::Fixed rawFixed(const db::Statement& s, int column) {
    const db::Value v = s.column(column);
    return v.isNull() ? ledgrix::Fixed() : ledgrix::Fixed::fromRaw(v.toInt());
}
inline std::optional<ledgrix::Fixed> rawFixedOrNull(const db::Statement& s, int column) {
    const db::Value v = s.column(column);
    if (v.isNull()) return std::nullopt;
    return ledgrix::Fixed::fromRaw(v.toInt());
}
inline ledgrix::tax::Rate rate(const db::Statement& s, int column) {
    const db::Value v = s.column(column);
    return v.isNull() ? Rate() : Rate::fromUnits(v.toInt());
}
inline std::optional<ledgrix::tax::Rate> rateOrNull(const db::Statement& s, int column) {
    const db::Value v = s.column(column);
    if (v.isNull()) return std::nullopt;
    return Rate::fromUnits(v.toInt());
}
inline std::int64_t intOr0(const db::Statement& s, int column) {
    const db::Value v = s.column(column);
    return v.isNull() ? 0 : v.toInt();
}
inline QString text(const db::Statement& s, int column) { return s.column(column).toString(); }
inline ledgrix::Date date(const db::Statement& s, int column) { return s.column(column).toDate(); }

// The company row's address columns, first in a statement read by readCompanyAddress.
inline QString companyAddressColumns() { return QStringLiteral("Name, Address1, Address2, City, State, Zip"); }
// Copies columns 0-5 (companyAddressColumns) into the record's address fields.
template <class Company>
void readCompanyAddress(const db::Statement& s, Company& c) {
    c.Name = text(s, 0);
    c.Address1 = text(s, 1);
    c.Address2 = text(s, 2);
    c.City = text(s, 3);
    c.State = text(s, 4);
    c.Zip = text(s, 5);
}

// A stored number column taken in as the engine takes in every stored number
// (Fixed::fromDouble); nullopt for null. For bulk reads that skip building a
// db::Value per column. For every number with at most four decimals this is
// also the value rawOf's SQL reads.
std::optional<ledgrix::Fixed> storedFixed(const db::Statement& s, int column);
// The same for a rate column, with the rate's five decimals.
std::optional<ledgrix::tax::Rate> storedRate(const db::Statement& s, int column);
// A stored amount column exactly as stored, with up to nine decimals (the
// most a calculation writes: a plain rate times gallons), 0 for null. Reports
// round it to cents once from this value (ExactAmount::cents), never from a
// four-decimal reading of it.
ExactAmount storedAmount(const db::Statement& s, int column);
inline ledgrix::Fixed storedCents(const db::Statement& s, int column) { return storedAmount(s, column).cents(); }
// A stored date column (ISO text or a day count), as the engine reads it;
// the empty date for null or text that is no date.
ledgrix::Date storedDate(const db::Statement& s, int column);

// A stored number from an optional value: null when empty.
inline db::Value orNull(const std::optional<ledgrix::Fixed>& v) { return v ? db::Value(*v) : db::Value(); }

// "?, ?, ?" with n marks.
QString marks(int n);

}  // namespace ledgrix::tax::sql
