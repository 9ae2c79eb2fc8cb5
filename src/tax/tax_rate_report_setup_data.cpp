#include "tax/tax_rate_report_setup_data.h"

#include "platform/db/dataset.h"

namespace ledgrix::tax {

bool ratesStored() {
    db::Query query(QStringLiteral("taxRateCount"));
    query.setSql(QStringLiteral("select count(*) from \":zyn:StateTaxRate.db\""));
    query.prepare();
    query.open();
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
    list.addSql(QStringLiteral("from \":zyn:StateTaxRate.db\""));
    list.addSql(QStringLiteral("group by TaxRateSetNo, EffectiveDate, EffectiveDateEnd"));
    list.addSql(QStringLiteral("order by ID desc, StartDate desc, EndDate desc"));
    list.prepare();
    list.open();
}

}  // namespace ledgrix::tax
