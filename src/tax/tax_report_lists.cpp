/*
 * Reads the choices for tax reports: truck IDs as a finished string list, and stored calculations
 * not yet posted through a query the caller owns. The calculation list is left open on that query
 * for the caller to walk. The titles are keyed by the column aliases that openUnpostedTaxCalcs
 * selects, so a change of alias or order in one has to be made in the other.
 */
#include "tax/tax_report_lists.h"

#include "data/tables/table_names.h"
#include "platform/db/dataset.h"
#include "platform/db/sql_dialect.h"
#include "tax/tax_sql.h"

namespace ledgrix::tax {

namespace tables = data::tables;

QStringList reportTruckIds() {
    QStringList out;
    // TruckKey settles ties between IDs that differ only in case, so their order stays fixed.
    auto s = sql::prepare(sql::database(), QStringLiteral("SELECT TruckID FROM %1 WHERE TruckID IS NOT NULL "
                                                          "ORDER BY %2, TruckKey")
                                               .arg(tables::Truck.sql(), db::caseless(QStringLiteral("TruckID"))));
    while (s->step()) out << sql::text(*s, 0);
    return out;
}

const std::vector<std::pair<QString, QString>>& unpostedTaxCalcTitles() {
    static const std::vector<std::pair<QString, QString>> titles = {
        {QStringLiteral("CalcDate"), QStringLiteral("Calculation Date")},
        {QStringLiteral("Period"), QStringLiteral("Period")},
        {QStringLiteral("ID"), QStringLiteral("ID")},
        {QStringLiteral("StartDate"), QStringLiteral("Start Date")},
        {QStringLiteral("EndDate"), QStringLiteral("End Date")},
        {QStringLiteral("TaxPeriodNumber"), QStringLiteral("Period Number")},
        {QStringLiteral("TaxYear"), QStringLiteral("Tax Year")},
        {QStringLiteral("Type"), QStringLiteral("Type")},
        {QStringLiteral("FleetMPG"), QStringLiteral("Fleet MPG")},
        {QStringLiteral("Miles"), QStringLiteral("Miles")},
        {QStringLiteral("Gallons"), QStringLiteral("Gallons")},
    };
    return titles;
}

void openUnpostedTaxCalcs(db::Query& list, UnpostedTaxCalcs which) {
    // The query may still hold an earlier choice; without the clearing, addSql would append to the
    // old statement.
    list.close();
    list.clearSql();
    list.addSql(QStringLiteral("select CalculationDate as CalcDate, PeriodType as Period, TaxCalculationId as ID, "
                               "StartDate, EndDate, TaxPeriodNumber, TaxYear, CalculationType as Type, FleetMPG, "
                               "iftaTotalMiles as Miles, iftaTotalGallons as Gallons"));
    list.addSql(QStringLiteral("from \"%1\"").arg(tables::TaxId.aliased()));
    // In SQL a null Posted does not satisfy Posted = 0, so the wider list tests for null itself
    // and the quarterly one leaves those rows out.
    list.addSql(which == UnpostedTaxCalcs::Quarters ? QStringLiteral("where Posted = 0 and PeriodType = 'Q'")
                                                    : QStringLiteral("where Posted is null or Posted = 0"));
    list.addSql(QStringLiteral("order by TaxCalculationId desc"));
    list.prepare();
    list.open();
}

}  // namespace ledgrix::tax
