/*
 * Reads the stored tax calculations, once as a summary of count and date limits and once as a full
 * list. The two reads are separate statements, so a caller can test the count before asking for
 * the rows.
 */
#include "tax/setup_tax_calc_report_data.h"

#include "tax/tax_sql.h"

#include "data/tables/table_names.h"

namespace ledgrix::tax {

namespace tables = data::tables;

StoredTaxCalcRange readStoredTaxCalcRange() {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT COUNT(*), MIN(CalculationDate), MAX(CalculationDate) FROM %1")
                              .arg(tables::TaxId.sql()));
    StoredTaxCalcRange range;
    if (!s->step()) return range;
    // An empty table still gives one row, with count 0 and NULL for both dates, so callers must
    // test `count` before using the dates.
    range.count = sql::intOr0(*s, 0);
    range.first = sql::date(*s, 1);
    range.last = sql::date(*s, 2);
    return range;
}

std::vector<StoredTaxCalc> readStoredTaxCalcs() {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT TaxCalculationID, TaxPeriodNumber, StartDate, EndDate, CalculationDate "
                                         "FROM %1 ORDER BY CalculationDate DESC, TaxCalculationID DESC")
                              .arg(tables::TaxId.sql()));
    std::vector<StoredTaxCalc> out;
    while (s->step()) {
        StoredTaxCalc c;
        // Column 0 is read twice: as the number that identifies the set and as the text to
        // display.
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
