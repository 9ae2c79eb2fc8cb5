#include "tax/setup_all_tax_report_data.h"

#include "tax/tax_sql.h"

#include "data/tables/table_names.h"

namespace ledgrix::tax {

namespace tables = data::tables;

std::optional<AllTaxReportDefaults> readAllTaxReportDefaults() {
    auto company = sql::prepare(sql::database(),
                                QStringLiteral("SELECT ReportFullStateName, GroupCodeFrom FROM %1 ORDER BY CompanyKey")
                                    .arg(tables::Company.sql()));
    if (!company->step()) return std::nullopt;
    const QString full = sql::text(*company, 0);
    AllTaxReportDefaults defaults;
    defaults.fullStateName = full == QLatin1String("Y") || full == QLatin1String("1") ||
                             full.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    defaults.groupCodeFrom = sql::text(*company, 1);
    return defaults;
}

std::optional<std::int32_t> latestTaxCalculationId() {
    auto s = sql::prepare(sql::database(), QStringLiteral("SELECT MAX(TaxCalculationID) FROM %1").arg(tables::TaxId.sql()));
    if (!s->step() || s->column(0).isNull()) return std::nullopt;
    return static_cast<std::int32_t>(sql::intOr0(*s, 0));
}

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

std::int32_t truckKeyOf(const QString& truckId) {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT TruckKey FROM %1 WHERE TruckID = ? ORDER BY TruckKey").arg(tables::Truck.sql()),
                          {db::Value(truckId)});
    return s->step() ? static_cast<std::int32_t>(sql::intOr0(*s, 0)) : -1;
}

}  // namespace ledgrix::tax
