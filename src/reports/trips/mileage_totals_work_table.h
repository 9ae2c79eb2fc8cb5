#pragma once
// The data of the mileage totals reports (by tractor or by trailer, and
// jurisdiction): one work row of rpTemp.db, in the per-state mileage layout,
// per jurisdiction and tractor (or trailer), with the summed miles of the
// chosen trips and the tractor fuel ("TF") bought there.
//
// The unit's id goes into the work table's TruckId field for trailers too;
// TripKey, ItemDate, OdometerReading and TripId stay blank, so the primary
// index orders the rows by jurisdiction, then unit, and TruckIdIdx by unit,
// then jurisdiction.
//
// A trip counts for every trailer it carried: a trip with two trailers adds
// its full miles and fuel to both.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "reports/report_problems.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ledgrix::db {
class Table;
}

namespace ledgrix::reports {
class ReportRun;
}

namespace ledgrix::reports::trips {

enum class MileageUnit { Tractor, Trailer };

struct MileageTotalsOptions {
    MileageUnit unit = MileageUnit::Tractor;
    bool byDateRange = true;  // false: by the trip id range
    ledgrix::Date startDate;  // inclusive; mileage ItemDate and fuel LogDate
    ledgrix::Date endDate;
    QString firstTripId;  // trip ids compare as text
    QString lastTripId;
    // Only these tractor (trailer) keys and jurisdiction codes; no value: no condition.
    std::optional<std::vector<std::int32_t>> unitKeys;
    std::optional<QStringList> stateIds;
};

// The problems Print reports for these options, each followed by its remedy.
ReportProblems mileageTotalsProblems(const MileageTotalsOptions& options);

struct MileageTotalsRow {
    QString stateId;
    QString unitId;  // tractor id or trailer id
    QString stateName;
    bool hasMiles = false;  // the mile fields were filled (else they stay blank)
    ledgrix::Fixed tml, tme, ntml, ntme;
    bool hasFuel = false;   // the fuel fields were filled
    ledgrix::Fixed fuelQuantity, fuelCost, fuelTaxPaid;
};

// Runs the mileage and the fuel query and merges them, one row per
// jurisdiction and unit, in the order of the mileage query (jurisdiction,
// unit) with fuel-only rows after. `run` (may be null) steps its progress once
// per query row.
std::vector<MileageTotalsRow> gatherMileageTotals(const MileageTotalsOptions& options, ReportRun* run = nullptr);

// Appends the rows to the open work table.
void writeMileageTotals(db::Table& work, const std::vector<MileageTotalsRow>& rows);

// Gathers the rows and appends them, in one transaction that reads the data
// set at one moment and writes only the work table: other programs' saves go
// on meanwhile. A stop asked for through `run` ends the read before its
// question; going on gathers anew.
void fillMileageTotals(db::Table& work, const MileageTotalsOptions& options, ReportRun* run = nullptr);

// What the dialog offers: the trip ids of the lowest and the highest trip key,
// the units (tractors by tractor id, trailers by trailer id) as key and id,
// and the states of the state list by state id as id and name.
std::pair<QString, QString> lowestAndHighestTripIds();
std::vector<std::pair<std::int32_t, QString>> mileageUnits(MileageUnit unit);
std::vector<std::pair<QString, QString>> mileageStates();

}  // namespace ledgrix::reports::trips
