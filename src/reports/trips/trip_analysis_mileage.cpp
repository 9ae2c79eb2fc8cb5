/*
 * Reads the mileage lines of one trip and appends each as a five-value row to the caller's memory
 * cursor; the query is opened, walked and closed within the one call.
 */
#include "reports/trips/trip_analysis_mileage.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"

namespace ledgrix::reports::trips {

namespace tables = data::tables;

void loadTripAnalysisMiles(report::MemoryCursor& rows, std::int64_t tripKey) {
    db::Query q(QStringLiteral("tripAnalysisMiles"), data::zynAlias());
    q.setSql(QStringLiteral("select StateID, TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, "
                            "NonTaxableMilesEmpty from \"%1\" where TripKey = :tripKey "
                            "order by MileKey")
                 .arg(tables::TripMileage.aliased()));
    q.setParam(QStringLiteral("tripKey"), db::Value(tripKey));
    q.prepare();
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        report::MemoryCursor::Row row;
        row.emplace_back(q.field(0).asString());
        // Fields 1 to 4 are the mile figures in select order after StateID, so a change to the
        // select list must be matched here.
        for (int i = 1; i <= 4; ++i)
            row.emplace_back(q.field(i).asFixed());
        rows.append(std::move(row));
    }
    q.close();
    q.unprepare();
}

}  // namespace ledgrix::reports::trips
