/*
 * Reads from the database what the all-tax report and its options need: defaults, the latest
 * calculation, group codes, tractor keys and the data of one print. The small readers report
 * absence by an empty optional or, for a tractor key, by -1. The print reader goes step by step
 * and stops at the first one that fails, so its caller must look at the status, the set and the
 * truck calculation before using any lines.
 */
#include "tax/setup_all_tax_report_data.h"

#include "tax/tax_sql.h"

#include "data/tables/table_names.h"
#include "platform/db/database.h"

namespace ledgrix::tax {

namespace tables = data::tables;

std::optional<AllTaxReportDefaults> readAllTaxReportDefaults() {
    auto company = sql::prepare(sql::database(),
                                QStringLiteral("SELECT ReportFullStateName, GroupCodeFrom FROM %1 ORDER BY CompanyKey")
                                    .arg(tables::Company.sql()));
    // Only the row with the lowest CompanyKey counts; without a company there are no defaults at
    // all.
    if (!company->step()) return std::nullopt;
    const QString full = sql::text(*company, 0);
    AllTaxReportDefaults defaults;
    // "Y" and "1" must match exactly, "true" in any case; anything else, a small "y" included,
    // gives false.
    defaults.fullStateName = full == QLatin1String("Y") || full == QLatin1String("1") ||
                             full.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    defaults.groupCodeFrom = sql::text(*company, 1);
    return defaults;
}

std::optional<std::int32_t> latestTaxCalculationId() {
    auto s = sql::prepare(sql::database(), QStringLiteral("SELECT MAX(TaxCalculationID) FROM %1").arg(tables::TaxId.sql()));
    // MAX over an empty table still returns one row, holding null, so a successful step alone does
    // not prove there is a calculation.
    if (!s->step() || s->column(0).isNull()) return std::nullopt;
    return static_cast<std::int32_t>(sql::intOr0(*s, 0));
}

// nullopt means the letter names no table; an empty list means the table holds no group codes.
std::optional<QStringList> groupCodes(const QString& groupCodeFrom) {
    QString table;
    if (groupCodeFrom == QLatin1String("D"))
        table = tables::Driver.sql();
    else if (groupCodeFrom == QLatin1String("L"))
        table = tables::Trailer.sql();
    else if (groupCodeFrom == QLatin1String("T"))
        table = tables::Truck.sql();
    else
        return std::nullopt;
    // The table name is one of three stored tables; no user value is spliced.
    auto s = sql::prepare(sql::database(), QStringLiteral("SELECT DISTINCT GroupCode FROM ") + table +
                                               QStringLiteral(" WHERE TRIM(COALESCE(GroupCode, '')) <> '' ORDER BY GroupCode"));
    QStringList out;
    while (s->step()) out << sql::text(*s, 0);
    return out;
}

// With a TruckID stored twice the lowest key is taken.
std::int32_t truckKeyOf(const QString& truckId) {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT TruckKey FROM %1 WHERE TruckID = ? ORDER BY TruckKey").arg(tables::Truck.sql()),
                          {db::Value(truckId)});
    return s->step() ? static_cast<std::int32_t>(sql::intOr0(*s, 0)) : -1;
}

// An id without a truck still gets an entry, with key -1, so the entries match truckIds one for
// one and in order.
TractorMPGTable tractorMPGTable(std::int32_t truckCalculationId, const QStringList& truckIds) {
    TractorMPGTable table;
    for (const QString& id : truckIds) {
        const std::int32_t key = truckKeyOf(id);
        table.entries.push_back({key, tractorMPG(truckCalculationId, key)});
    }
    return table;
}

AllTaxPrintData readAllTaxPrint(const AllTaxPrintRequest& request) {
    AllTaxPrintData data;
    // Lasts until whichever return is taken, so the status checked first still holds for the lines
    // read last.
    const db::ReadTransaction oneMoment(sql::database());
    data.now = iftaSetNow(sql::database(), request.calcId);
    // For any other status only data.now is filled.
    if (data.now != SetNow::Unposted) return data;
    data.set = readAllTaxSet(request.calcId, request.calcDate);
    if (!data.set) return data;
    if (data.set->CalculationType == QLatin1String("G")) data.groupCode = readSetGroupCode(request.calcId);
    AllTaxReportChoice choice;
    choice.set = *data.set;
    choice.fullStateName = request.fullStateName;
    choice.iftaOrder = request.iftaOrder;
    // The fleet print ends here, with truckCalcId, mpg and truckLines left unset.
    if (!request.byTractor) {
        data.fleetLines = readAllTaxLines(choice);
        return data;
    }
    data.truckCalcId = truckCalculationOf(request.calcId);
    if (!data.truckCalcId) return data;
    // The MPG table covers the listed tractors, while the lines below are read for truckIds; the
    // request carries the two lists separately.
    if (request.useTruckMPG) data.mpg = tractorMPGTable(*data.truckCalcId, request.listedTruckIds);
    AllTaxByTruckChoice byTruck;
    byTruck.base = choice;
    byTruck.TruckCalcId = *data.truckCalcId;
    byTruck.truckIds = request.truckIds;
    data.truckLines = readTruckTaxLines(byTruck);
    return data;
}

}  // namespace ledgrix::tax
