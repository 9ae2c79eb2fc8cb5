#pragma once
// What the IFTA calculation dialog reads and proposes, apart from its widgets:
// the period dates of a month or a quarter, the newest calculation set, the
// group codes to choose from, the default period and the Erase function.

#include "platform/core/date.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::tax {

struct PeriodDates {
    ledgrix::Date start, end;
};
PeriodDates quarterDates(int year, int quarter);  // 1..4
PeriodDates monthDates(int year, int month);      // 1..12

// The Last Calculation frame: the taxid.db row with the highest
// TaxCalculationID, as the labels show it (empty ID, year 0, "Month" and
// "n/a" without any set).
struct LastCalculation {
    QString calculationId;
    QString period;  // "Quarter" or "Month"
    QString year;
    QString quarter;
    QString month;
    QString startDate, endDate;  // "mm/dd/yy"
};
LastCalculation readLastCalculation(db::Database& db);

// Gives every jurisdiction whose FuelSurchargeTaxFlag is empty the flag "F";
// returns how many rows it changed. It looks without the write lock first and
// takes it only when a flag is empty.
int fillEmptySurchargeFlags(db::Database& db);

// The company's GroupCodeFrom (its first letter; "" without a company row).
QString groupCodeFrom(db::Database& db);
// The distinct group codes of drivers ("D"), trailers ("L") or tractors ("T"),
// ordered; `known` is false for any other letter.
QStringList readGroupCodes(db::Database& db, const QString& from, bool& known);

// The proposed period: the quarter (and month) of the latest entry, in that
// entry's own year.
struct ProposedPeriod {
    int year = 0;
    int month = 1;
    int quarter = 1;
};
ProposedPeriod proposedPeriod(ledgrix::Date latestEntry, ledgrix::Date today);

// Empties taxcalculation.db, truckcalculation.db and TruckMPG.db in one
// transaction (taxid.db and truckcalcid.db keep their rows). Throws db::DbError.
void eraseCalculationData(db::Database& db);

}  // namespace ledgrix::tax
