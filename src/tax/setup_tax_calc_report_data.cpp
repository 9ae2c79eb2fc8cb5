#include "tax/setup_tax_calc_report_data.h"

#include "tax/tax_sql.h"

namespace ledgrix::tax {

StoredTaxCalcRange readStoredTaxCalcRange() {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT COUNT(*), MIN(CalculationDate), MAX(CalculationDate) FROM taxid"));
    StoredTaxCalcRange range;
    if (!s->step()) return range;
    range.count = sql::intOr0(*s, 0);
    range.first = sql::date(*s, 1);
    range.last = sql::date(*s, 2);
    return range;
}

std::vector<StoredTaxCalc> readStoredTaxCalcs() {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT TaxCalculationID, TaxPeriodNumber, StartDate, EndDate, CalculationDate "
                                         "FROM taxid ORDER BY CalculationDate DESC, TaxCalculationID DESC"));
    std::vector<StoredTaxCalc> out;
    while (s->step()) {
        StoredTaxCalc c;
        c.id = sql::intOr0(*s, 0);
        c.idText = sql::text(*s, 0);
        c.periodText = sql::text(*s, 1);
        c.start = sql::date(*s, 2);
        c.end = sql::date(*s, 3);
        c.calculated = sql::date(*s, 4);
        out.push_back(c);
    }
    return out;
}

}  // namespace ledgrix::tax
