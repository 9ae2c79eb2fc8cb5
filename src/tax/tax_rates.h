#pragma once
// The rate arrays of the tax calculations. Before a run the rates that can
// apply to its period are loaded into memory; every rate look-up of the run is
// a scan of one array:
// - the dated-rate array: fuel-tax, fuel surcharge and fleet weight-distance
//   rate of each jurisdiction per effective period, from StateTaxRate.db (or
//   the pending set EditTaxRate.db when temporary rates are chosen);
// - the tractor-rate array: laden and unladen weight-distance rates and
//   weights per jurisdiction and tractor, for the jurisdictions whose WDTFlag
//   is "T" (StateTruckRate.db) or "F" (one fleet rate from StateTaxRate.db,
//   copied to every tractor).
//
// Rates are Rate values with five decimals (see tax_rounding.h). The arrays belong
// to the calculation unit, not to a dialog: rateArrays() lives for the whole
// program run and each load replaces its array.
//
// Effective period of a rate row: from its EffectiveDate to its effective end,
// which is its EffectiveDateEnd, or when that is empty the day before the next
// later row of the same jurisdiction in the same table (for tractor rates: the
// same jurisdiction and tractor), or no end at all. An empty end date in an
// entry (day 0) means "no end".

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "tax/tax_rounding.h"

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::tax {

// Entry of the dated-rate array.
struct taxRateStructureRecord {
    QString StateId;
    ledgrix::Date EffectiveDate;
    ledgrix::Date EffectiveDateEnd;  // effective end; empty: no end
    std::int16_t SeqNo = 0;          // 1, 2, ... per jurisdiction in load order
    Rate TaxRate;
    Rate FuelSurchargeRate;
    std::int32_t TaxRateSetNo = 0;
    Rate WeightDistanceTaxRate;
};

// Entry of the tractor-rate array.
struct truckRateStructureRecord {
    QString StateId;
    std::int32_t TruckKey = 0;  // the full key
    ledgrix::Date EffectiveDate;  // empty: the entry never matches (a fleet rate that was not found)
    ledgrix::Date EffectiveDateEnd;
    std::int16_t SeqNo = 0;  // 0 for rates per tractor; 1, 2, ... per tractor of a fleet-rate jurisdiction
    std::int32_t TaxRateSetNo = 0;
    ledgrix::Fixed WeightLaden, WeightUnladen;
    Rate TaxRateUnladen, TaxRateLaden;
};

// Result of a dated-rate look-up.
struct StateRateResult {
    Rate TaxRate, FuelSurchargeRate, WeightDistanceTaxRate;
    std::int16_t SeqNo = 0;
    bool Found = false;
    std::int32_t TaxRateSetNo = 0;
};

// Result of a tractor-rate look-up.
struct TruckRateResult {
    Rate TaxRateLaden, TaxRateUnladen;
    ledgrix::Fixed WeightLaden, WeightUnladen;
    bool Found = false;
    std::int32_t TaxRateSetNo = 0;
};

class TaxRateArrays {
public:
    // Replaces the dated-rate array with the rows of StateTaxRate.db (or
    // EditTaxRate.db when `temporary`) in force at some day of start..end:
    // EffectiveDate on or before `end` and an effective end that is none or on
    // or after `start`; ordered by jurisdiction, then EffectiveDate. Returns
    // the number of entries (0 when the table is missing).
    int LoadRateArray(db::Database& db, bool temporary, ledgrix::Date start, ledgrix::Date end);
    // Replaces the tractor-rate array: per weight-distance jurisdiction the
    // rows whose effective period covers all of start..end. Returns the
    // number of entries.
    int LoadTruckRateArray(db::Database& db, ledgrix::Date start, ledgrix::Date end);

    int GetStateRateCount(const QString& state) const;
    // The entry in force on `date`; where several match, the last in array order wins.
    void GetStateRate(const QString& state, ledgrix::Date date, StateRateResult& result) const;
    void GetStateTruckRate(const QString& state, std::int32_t truckKey, ledgrix::Date date,
                           TruckRateResult& result) const;
    // The jurisdiction's entry with that SeqNo; nullptr when there is none.
    const taxRateStructureRecord* stateEntry(const QString& state, int seqNo) const;
    // Whether some entry of the jurisdiction (any tractor) is in force on `date`.
    bool hasTruckRateOn(const QString& state, ledgrix::Date date) const;

    const std::vector<taxRateStructureRecord>& rateEntries() const { return m_rates; }
    const std::vector<truckRateStructureRecord>& truckRateEntries() const { return m_truckRates; }
    int rateCount() const { return static_cast<int>(m_rates.size()); }
    int truckRateCount() const { return static_cast<int>(m_truckRates.size()); }

    void DiscardRateArray();
    void DiscardTruckRateArray();

private:
    std::vector<taxRateStructureRecord> m_rates;
    std::map<QString, std::vector<int>> m_ratesByState;  // entry indexes in array order
    std::vector<truckRateStructureRecord> m_truckRates;
    std::map<std::pair<QString, std::int32_t>, std::vector<int>> m_truckRatesByKey;  // entry indexes in array order
};

// The calculation unit's arrays.
TaxRateArrays& rateArrays();

}  // namespace ledgrix::tax
