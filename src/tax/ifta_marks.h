#pragma once
// The marks of an IFTA run's passes on the rows they read: TaxCalc after the
// state pass, TruckCalc after the tractor pass, written together, one update
// per table.

#include <QString>

#include <optional>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::tax {

struct PeriodActivity;

// With `taxCalc`, marks every mileage row and every tractor-fuel row of the
// trips of `a` with TaxCalc; with `truckCalc`, the counted mileage rows (in
// the period, with a jurisdiction) and every tractor-fuel row with TruckCalc.
// Returns the failure message of a mark that could not be written.
std::optional<QString> markCalculatedRows(db::Database& db, const PeriodActivity& a, bool taxCalc, bool truckCalc);

}  // namespace ledgrix::tax
