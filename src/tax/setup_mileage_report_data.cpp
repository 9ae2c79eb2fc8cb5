/*
 * Reads stored state calculation sets into plain entries for a check list. The flag picks one of
 * two statements, and a single loop turns the rows of either into entries.
 */
#include "tax/setup_mileage_report_data.h"

#include "tax/tax_sql.h"

#include "data/tables/table_names.h"

namespace ledgrix::tax {

namespace tables = data::tables;

std::vector<StateCalcListEntry> loadStateCalcList(bool mostRecent) {
    // Both statements must name the same six columns in the same order, because the loop reads
    // them by index 0 to 5. With sets 3 and 8 stored for OR, the first statement lists only 8: the
    // highest TaxCalculationID decides, not the calculation date.
    const QString text = mostRecent ? QStringLiteral(
                                          "SELECT StateId, IntervalType, TaxPeriodNumber, TaxYear, CalculationDate, "
                                          "TaxCalculationID FROM %1 c WHERE TaxCalculationID = (SELECT "
                                          "MAX(s.TaxCalculationID) FROM %1 s WHERE s.StateId = c.StateId) "
                                          "ORDER BY StateId")
                                    : QStringLiteral(
                                          "SELECT StateId, IntervalType, TaxPeriodNumber, TaxYear, CalculationDate, "
                                          "TaxCalculationID FROM %1 ORDER BY StateId, TaxYear DESC, "
                                          "CalculationDate DESC, TaxCalculationID DESC");
    std::vector<StateCalcListEntry> out;
    auto s = sql::prepare(sql::database(), text.arg(tables::StateCalcId.sql()));
    while (s->step()) {
        StateCalcListEntry e;
        e.StateId = sql::text(*s, 0);
        e.IntervalType = sql::text(*s, 1);
        e.TaxPeriodNumber = static_cast<int>(sql::intOr0(*s, 2));
        e.TaxYear = static_cast<int>(sql::intOr0(*s, 3));
        e.CalculationDate = sql::date(*s, 4);
        e.TaxCalculationID = static_cast<std::int32_t>(sql::intOr0(*s, 5));
        out.push_back(e);
    }
    return out;
}

}  // namespace ledgrix::tax
