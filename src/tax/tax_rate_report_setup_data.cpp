/*
 * Answers whether any rate is stored, through a query of its own that it closes again, and opens
 * the caller's query on the grouped list of rate sets, leaving it open for display.
 */
#include "tax/tax_rate_report_setup_data.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"

namespace ledgrix::tax {

namespace tables = data::tables;

bool ratesStored() {
    db::Query query(QStringLiteral("taxRateCount"), data::zynAlias());
    query.setSql(QStringLiteral("select count(*) from \"%1\"").arg(tables::StateTaxRate.aliased()));
    query.prepare();
    query.open();
    // The count comes back as one row even for an empty table, so the value decides, not the
    // presence of a row.
    const bool any = !query.isEmpty() && query.field(0).asInt() > 0;
    query.close();
    query.unprepare();
    return any;
}

void openRateSetList(db::Query& list) {
    list.close();
    list.clearSql();
    list.addSql(QStringLiteral("select TaxRateSetNo as ID, EffectiveDate as StartDate, EffectiveDateEnd as EndDate, "
                               "count(*) as Records"));
    list.addSql(QStringLiteral("from \"%1\"").arg(tables::StateTaxRate.aliased()));
    // Rows of one set with different dates form separate groups, so an ID can appear more than
    // once.
    list.addSql(QStringLiteral("group by TaxRateSetNo, EffectiveDate, EffectiveDateEnd"));
    list.addSql(QStringLiteral("order by ID desc, StartDate desc, EndDate desc"));
    list.prepare();
    list.open();
}

}  // namespace ledgrix::tax
