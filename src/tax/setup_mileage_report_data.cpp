#include "tax/setup_mileage_report_data.h"

#include "tax/tax_sql.h"

namespace ledgrix::tax {

std::vector<StateCalcListEntry> loadStateCalcList(bool mostRecent) {
    const QString text = mostRecent ? QStringLiteral(
                                          "SELECT StateId, IntervalType, TaxPeriodNumber, TaxYear, CalculationDate, "
                                          "TaxCalculationID FROM statecalcid c WHERE TaxCalculationID = (SELECT "
                                          "MAX(s.TaxCalculationID) FROM statecalcid s WHERE s.StateId = c.StateId) "
                                          "ORDER BY StateId")
                                    : QStringLiteral(
                                          "SELECT StateId, IntervalType, TaxPeriodNumber, TaxYear, CalculationDate, "
                                          "TaxCalculationID FROM statecalcid ORDER BY StateId, TaxYear DESC, "
                                          "CalculationDate DESC, TaxCalculationID DESC");
    std::vector<StateCalcListEntry> out;
    auto s = sql::prepare(sql::database(), text);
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
