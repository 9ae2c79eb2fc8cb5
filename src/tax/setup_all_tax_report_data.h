#pragma once
// What the all-state tax report options read: the company's defaults, the
// latest calculation, the group codes, the tractors' keys, and at Print the
// chosen set with everything its report prints.

#include "platform/core/date.h"
#include "tax/listed_set_check.h"
#include "tax/qr_all_tax.h"
#include "tax/qr_alltax_by_truck.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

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

// Each tractor of `truckIds` by its key (-1 for an id no tractor has) with
// its MPG in the tractor calculation.
TractorMPGTable tractorMPGTable(std::int32_t truckCalculationId, const QStringList& truckIds);

// What Print asks of the chosen set.
struct AllTaxPrintRequest {
    std::int32_t calcId = 0;
    ledgrix::Date calcDate;      // as the list shows it
    bool fullStateName = false;
    bool iftaOrder = false;
    bool byTractor = false;
    bool useTruckMPG = false;
    QStringList truckIds;        // the selected tractors
    QStringList listedTruckIds;  // every listed tractor: each has its MPG entry
};

// What Print reads, each part only while the parts before it were found.
struct AllTaxPrintData {
    SetNow now = SetNow::Deleted;             // the chosen set as it is now
    std::optional<AllTaxSet> set;             // its header with the list's calculation date
    QString groupCode;                        // of a group set
    std::vector<AllTaxLine> fleetLines;       // fleet report
    std::optional<std::int32_t> truckCalcId;  // by tractor: the set's tractor calculation
    TractorMPGTable mpg;                      // by tractor with tractor MPG
    std::vector<TruckTaxLine> truckLines;     // by tractor
};
// Reads it all in one read transaction, so that the report's header, lines
// and totals come from one moment, whatever another program saves meanwhile.
AllTaxPrintData readAllTaxPrint(const AllTaxPrintRequest& request);

}  // namespace ledgrix::tax
