/*
 * Sets the calculation flags on the rows of a period's trips, first mileage, then tractor fuel.
 * Each update builds a SET list and a matching list of conditions from the two switches, and one
 * helper adds the trip keys in chunks. At least one switch must be on, since an empty SET list is
 * not valid SQL. A database error ends the work with a message; marks written before it are not
 * undone here.
 */
#include "tax/ifta_marks.h"

#include "tax/ifta_period_activity.h"
#include "tax/tax_sql.h"

#include "data/tables/table_names.h"
#include "platform/db/errors.h"

#include <QStringList>

#include <algorithm>

namespace ledgrix::tax {

namespace tables = data::tables;

namespace {

// Marks rows of the trips: `sqlHead` (parameters `leading`) + " WHERE TripKey
// IN (...)" + `tail` (parameters `trailing`), in chunks of trips.
void markTrips(db::Database& db, const std::vector<PeriodActivity::Trip>& trips, const QString& sqlHead,
               const QString& tail, const db::Values& leading, const db::Values& trailing) {
    // Limits the parameters bound in one statement: 1200 trips make updates of 500, 500 and 200
    // keys, and an empty list makes none.
    constexpr std::size_t Chunk = 500;
    for (std::size_t i = 0; i < trips.size(); i += Chunk) {
        const std::size_t n = std::min(Chunk, trips.size() - i);
        // The values must follow the order of the question marks in the text: the SET part, then
        // the trip keys, then the tail.
        db::Values values = leading;
        for (std::size_t k = 0; k < n; ++k) values.push_back(db::Value(trips[i + k].key));
        values.insert(values.end(), trailing.begin(), trailing.end());
        // The TripKey indexes compare without regard to case; the same collation lets the search use them.
        sql::exec(db, sqlHead + QStringLiteral(" WHERE TripKey IN (") + sql::marks(static_cast<int>(n)) +
                          QStringLiteral(")") + tail,
                  values);
    }
}

}  // namespace

std::optional<QString> markCalculatedRows(db::Database& db, const PeriodActivity& a, bool taxCalc, bool truckCalc) {
    // Every mileage row of the trips gets TaxCalc; the counted ones (in the
    // period, with a jurisdiction) TruckCalc.
    QStringList set, changed;
    if (taxCalc) {
        set << QStringLiteral("TaxCalc = 1");
        // This condition keeps rows already marked from being written again. IS NOT also takes a
        // NULL flag as different from 1, where <> would pass over it.
        changed << QStringLiteral("TaxCalc IS NOT 1");
    }
    if (truckCalc) {
        // The CASE matters when both switches are on: the update then also reaches rows outside
        // the period for TaxCalc, and these must keep their TruckCalc.
        set << QStringLiteral("TruckCalc = CASE WHEN ItemDate BETWEEN ? AND ? AND StateID IS NOT NULL AND StateID <> '' "
                              "THEN 1 ELSE TruckCalc END");
        changed << QStringLiteral("(TruckCalc IS NOT 1 AND ItemDate BETWEEN ? AND ? AND StateID IS NOT NULL AND "
                                  "StateID <> '')");
    }
    const db::Values period{db::Value(a.start), db::Value(a.end)};
    auto markMileage = [&] {
        // The period is bound twice because its dates stand in both the SET part and the
        // conditions.
        db::Values head = truckCalc ? period : db::Values{};
        db::Values tail = truckCalc ? period : db::Values{};
        markTrips(db, a.trips,
                  QStringLiteral("UPDATE %1 SET ").arg(tables::TripMileage.sql()) + set.join(QStringLiteral(", ")),
                  QStringLiteral(" AND (") + changed.join(QStringLiteral(" OR ")) + QStringLiteral(")"), head, tail);
    };
    try {
        markMileage();
    } catch (const db::DbError&) {
        return truckCalc ? QStringLiteral("Post error(2) on TripMileageTable")
                         : QStringLiteral("Post error(2) on TaxCalculationTable");
    }
    QStringList fuelSet, fuelChanged;
    if (taxCalc) {
        fuelSet << QStringLiteral("TaxCalc = 1");
        fuelChanged << QStringLiteral("TaxCalc IS NOT 1");
    }
    if (truckCalc) {
        fuelSet << QStringLiteral("TruckCalc = 1");
        fuelChanged << QStringLiteral("TruckCalc IS NOT 1");
    }
    try {
        markTrips(db, a.trips,
                  QStringLiteral("UPDATE %1 SET ").arg(tables::TripFuel.sql()) + fuelSet.join(QStringLiteral(", ")),
                  QStringLiteral(" AND ItemCode IS 'TF' AND (") + fuelChanged.join(QStringLiteral(" OR ")) +
                      QStringLiteral(")"),
                  {}, {});
    } catch (const db::DbError&) {
        return QStringLiteral("Post error(1) on TripFuelTable");
    }
    return std::nullopt;
}

}  // namespace ledgrix::tax
