#pragma once
// What the all-state tax report options read: the company's defaults, the
// latest calculation, the group codes and the tractors' keys.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace ledgrix::tax {

// The first company record's report defaults.
struct AllTaxReportDefaults {
    bool fullStateName = false;
    QString groupCodeFrom;  // "D" drivers, "L" trailers, "T" tractors
};
// nullopt when there is no company record.
std::optional<AllTaxReportDefaults> readAllTaxReportDefaults();

// The highest stored TaxCalculationID; nullopt when there is none.
std::optional<std::int32_t> latestTaxCalculationId();

// The distinct non-blank group codes of the table `groupCodeFrom` names;
// nullopt when the letter names none.
std::optional<QStringList> groupCodes(const QString& groupCodeFrom);

// The TruckKey of the tractor with ID `truckId`; -1 when there is none.
std::int32_t truckKeyOf(const QString& truckId);

}  // namespace ledgrix::tax
