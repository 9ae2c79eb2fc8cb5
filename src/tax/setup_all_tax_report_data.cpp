#include "tax/setup_all_tax_report_data.h"

#include "tax/tax_sql.h"

namespace ledgrix::tax {

std::optional<AllTaxReportDefaults> readAllTaxReportDefaults() {
    auto company = sql::prepare(sql::database(),
                                QStringLiteral("SELECT ReportFullStateName, GroupCodeFrom FROM zynCompany ORDER BY CompanyKey"));
    if (!company->step()) return std::nullopt;
    const QString full = sql::text(*company, 0);
    AllTaxReportDefaults defaults;
    defaults.fullStateName = full == QLatin1String("Y") || full == QLatin1String("1") ||
                             full.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    defaults.groupCodeFrom = sql::text(*company, 1);
    return defaults;
}

std::optional<std::int32_t> latestTaxCalculationId() {
    auto s = sql::prepare(sql::database(), QStringLiteral("SELECT MAX(TaxCalculationID) FROM taxid"));
    if (!s->step() || s->column(0).isNull()) return std::nullopt;
    return static_cast<std::int32_t>(sql::intOr0(*s, 0));
}

std::optional<QStringList> groupCodes(const QString& groupCodeFrom) {
    QString table;
    if (groupCodeFrom == QLatin1String("D"))
        table = QStringLiteral("ZYNDRIVER");
    else if (groupCodeFrom == QLatin1String("L"))
        table = QStringLiteral("zynTrailer");
    else if (groupCodeFrom == QLatin1String("T"))
        table = QStringLiteral("zynTruck");
    else
        return std::nullopt;
    // The table name is one of three literals; no user value is spliced.
    auto s = sql::prepare(sql::database(), QStringLiteral("SELECT DISTINCT GroupCode FROM ") + table +
                                               QStringLiteral(" WHERE TRIM(COALESCE(GroupCode, '')) <> '' ORDER BY GroupCode"));
    QStringList out;
    while (s->step()) out << sql::text(*s, 0);
    return out;
}

std::int32_t truckKeyOf(const QString& truckId) {
    auto s = sql::prepare(sql::database(), QStringLiteral("SELECT TruckKey FROM zynTruck WHERE TruckID = ? ORDER BY TruckKey"),
                          {db::Value(truckId)});
    return s->step() ? static_cast<std::int32_t>(sql::intOr0(*s, 0)) : -1;
}

}  // namespace ledgrix::tax
