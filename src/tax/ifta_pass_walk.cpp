/*
 * Helpers for the passes of the calculation: they find rows that lack a jurisdiction, choose a
 * row's rate, word the notices and store the rate sets used. A missing agency row is only reported
 * and the work goes on, while a rate set that cannot be stored ends it with an exception. Rate
 * sets are turned from code indexes into code texts before they are recorded.
 */
#include "tax/ifta_pass_walk.h"

#include "tax/tax_sql.h"

#include "data/tables/table_names.h"
#include "platform/db/errors.h"

namespace ledgrix::tax::ifta_pass {

namespace tables = data::tables;

using ledgrix::Date;
using ledgrix::Fixed;

// The false says that no box has been shown yet, so the code that catches this has to show the
// text.
void fail(const QString& text) { throw eDBTaxCalcError(text, false); }

// Finds the trip's rows, both end dates included, that have a figure but no jurisdiction. The test
// is for NULL, so a stored 0 counts as a figure and the row is returned.
std::vector<std::int64_t> rowsWithoutState(db::Database& db, bool fuel, std::int32_t trip, Date start, Date end) {
    const QString text = fuel ? QStringLiteral(
                                    "SELECT FuelEntryKey FROM %1 WHERE TripKey = ? AND LogDate BETWEEN ? AND ? "
                                    "AND (StateID IS NULL OR StateID = '') AND ItemCode IS 'TF' "
                                    "AND FuelQuantity IS NOT NULL ORDER BY FuelEntryKey")
                                    .arg(tables::TripFuel.sql())
                              : QStringLiteral(
                                    "SELECT MileKey FROM %1 WHERE TripKey = ? AND ItemDate BETWEEN ? AND ? "
                                    "AND (StateID IS NULL OR StateID = '') AND (TaxableMilesLoaded IS NOT NULL OR "
                                    "TaxableMilesEmpty IS NOT NULL OR NonTaxableMilesLoaded IS NOT NULL OR "
                                    "NonTaxableMilesEmpty IS NOT NULL) ORDER BY MileKey")
                                    .arg(tables::TripMileage.sql());
    auto s = sql::prepare(db, text, {db::Value(trip), db::Value(start), db::Value(end)});
    std::vector<std::int64_t> keys;
    while (s->step()) keys.push_back(sql::intOr0(*s, 0));
    return keys;
}

// The rate of a counted row: a jurisdiction outside IFTA uses line 1 at rate 0.
StateRateResult rateOf(const TaxRateArrays& rates, const StateInfo* state, const QString& code, Date date) {
    StateRateResult r;
    // A null state (no agency row) does not count as outside IFTA; it goes on to the rate search
    // by date.
    if (state && !state->isIftaMember()) {
        r.SeqNo = 1;
        r.Found = true;
        return r;
    }
    rates.GetStateRate(code, date, r);
    return r;
}

std::set<std::pair<QString, std::int32_t>> rateSetsByCode(const PeriodActivity& a,
                                                           const std::set<std::pair<std::uint16_t, std::int32_t>>& used) {
    std::set<std::pair<QString, std::int32_t>> sets;
    // The first half of each pair is an index into a.states, so `used` must come from the same
    // activity. Indexes with equal code text merge into one entry per set.
    for (const auto& [code, set] : used) sets.emplace(a.states[code], set);
    return sets;
}

void tellNoAgencyRow(PassReport& report, const QString& code, int rows) {
    const QString text = QStringLiteral("Unable to locate state tax record for state ") + code +
                         QStringLiteral(". Fuel surcharge cannot be determined for this state");
    // One notice for each row: 3 rows give the same message 3 times.
    for (int i = 0; i < rows; ++i) report.tell(ui::MessageKind::Information, text);
}

// Starts with a space because it continues a sentence that names the row.
QString leftOutEnding(const char* amount, const char* tail) {
    return QStringLiteral(" has no state specified but ") + QLatin1String(amount) +
           QStringLiteral(" and is NOT being included in this calculation. You should correct the problem as it may "
                          "affect other reports as well. ") +
           QLatin1String(tail);
}

// Without a figure the column becomes NULL, not 0, whatever v holds.
db::Value milesOrNull(bool has, Fixed v) { return has ? db::Value(v) : db::Value(); }

// Rebinds a prepared insert to `values` and runs it once.
void runWith(db::Statement& statement, const db::Values& values) {
    // A statement that has been stepped must be reset before it takes new values.
    statement.reset();
    // Parameters count from 1 and the vector from 0, so values[0] goes to the first question mark.
    for (std::size_t i = 0; i < values.size(); ++i) statement.bind(static_cast<int>(i) + 1, values[i]);
    statement.step();
}

// Records each rate set a calculation used ("S" state pass, "T" tractor pass),
// once per jurisdiction, set and calculation.
void recordRateSets(db::Database& db, const std::set<std::pair<QString, std::int32_t>>& rateSets,
                    std::int64_t calculationId, const QString& rateType) {
    for (const auto& [state, set] : rateSets) {
        auto exists = sql::prepare(db,
                                   QStringLiteral("SELECT 1 FROM %1 WHERE StateId = ? AND "
                                                  "TaxCalculationID = ? AND TaxRateSetNo = ? AND RateType = ?")
                                       .arg(tables::TaxIdTaxRateSet.sql()),
                                   {db::Value(state), db::Value(calculationId), db::Value(set), db::Value(rateType)});
        // A set already recorded is passed over, so a repeated call for the same calculation adds
        // no second row.
        if (exists->step()) continue;
        try {
            sql::exec(db,
                      QStringLiteral("INSERT INTO %1 (TaxCalculationID, TaxRateSetNo, StateId, "
                                     "RateType) VALUES (?, ?, ?, ?)")
                          .arg(tables::TaxIdTaxRateSet.sql()),
                      {db::Value(calculationId), db::Value(set), db::Value(state), db::Value(rateType)});
        } catch (const db::DbError&) {
            // Sets handled earlier in the loop are already inserted at this point; removing them
            // is left to the run that catches the exception.
            fail(QStringLiteral("Unable to post to TaxidTaxRateSetTable\r\nTaxCalculationID is %1\r\nStateId is %2\r\n"
                                "TaxRateSetNo is %3\r\nRateType is %4")
                     .arg(calculationId)
                     .arg(state)
                     .arg(set)
                     .arg(rateType));
        }
    }
}
// A missing rate is stored as NULL, which keeps it apart from a rate of 0.
db::Value rateText(const std::optional<Rate>& rate) {
    return rate ? db::Value(rate->toText()) : db::Value();
}

}  // namespace ledgrix::tax::ifta_pass
