#pragma once
// The weight-distance (mileage) taxes of Oregon, Idaho, Kentucky, New Mexico
// and New York. Each routine turns the miles of a period into a state
// calculation set: one statecalcid.db header and one statecalculation.db line
// per tractor with its miles in the state, the rate applied and the tax.
//
// All five share one signature: the period letter written to IntervalType
// ("A", "M" or "Q"), the period number written to TaxPeriodNumber, the first
// and last day of the period, and the silent flag (the IFTA computation runs
// them silently: nothing is told but the "Unable to locate a rate" warnings).
// Each returns the new set's TaxCalculationID, or 0 when it wrote no set, with
// what the clerk is to be told, in order: the routines show no box, their
// caller shows these.
//
// Rates come from the rate arrays (tax_rates.h): the tractor-rate array is
// loaded by every routine; Idaho and New Mexico use the dated-rate array as
// the caller loaded it, Kentucky loads it itself.
//
// A routine's writes are one unit: a database error leaves no set behind (it
// passes to the caller, and what was to be told goes with the set). A tractor
// without a rate draws a warning and gets no
// line; the set then lacks that tractor, as the warning says. New Mexico,
// which lists every tractor, passes over a tractor without a rate silently
// when it has no miles there. A trip without
// its tractor stops the routine before it writes: run silently it throws
// eBlankFigure, else it throws eDBTaxCalcError (not shown) with the box text.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/ui/message_service.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::tax {

class TaxRateArrays;

// What a routine leaves: its set and what the clerk is to be told.
struct StateTaxSet {
    std::int32_t TaxCalculationID = 0;  // 0: no set was written
    std::vector<ui::MessageBox> told;   // in order, for the caller to show
};

class StateMileageTaxes {
public:
    StateMileageTaxes(db::Database& db, TaxRateArrays& rates);

    // The temporary-rates choice Kentucky loads the dated-rate array with.
    void setUseTemporaryRates(bool on) { m_useTemporaryRates = on; }
    // Reads the trip miles of the five states in start..end with one scan of
    // the mileage table; the routines then take their miles for that period
    // from it instead of querying the table once each.
    void prefetchMiles(ledgrix::Date start, ledgrix::Date end);

    // One tractor's miles in a state (per trip's tractor).
    struct TractorMiles {
        std::optional<std::int32_t> truckKey;
        ledgrix::Fixed tml, tme, ntml, ntme;
        std::optional<ledgrix::Fixed> taxWeight;  // New Mexico
        bool truckExists = true;                  // the tractor record exists
        bool stateListed = true;                  // the jurisdiction is in States.db
    };
    // The trip miles of start..end per jurisdiction, every trip's tractor, in
    // TruckNo order, as a caller that has read them already hands them over.
    using PeriodMiles = std::map<QString, std::vector<TractorMiles>>;
    void setPeriodMiles(ledgrix::Date start, ledgrix::Date end, PeriodMiles miles);
    // New Mexico's miles per tractor (TruckKey -> miles) of the tractor set
    // `truckCalculationId` as a caller holds its lines before storing them;
    // New Mexico takes them instead of reading that set's stored lines.
    // The tractor-rate array already holds the rates of the period: the
    // routines use it instead of loading it again.
    void setTruckRatesLoaded(ledgrix::Date start, ledgrix::Date end);
    void setTractorSetMiles(std::int64_t truckCalculationId, std::map<std::int32_t, TractorMiles> newMexicoMiles);

    StateTaxSet DoCalculateOregonTaxes(QChar periodLetter, int periodNumber, ledgrix::Date start, ledgrix::Date end,
                                        bool silent);
    StateTaxSet DoCalculateIdahoTaxes(QChar periodLetter, int periodNumber, ledgrix::Date start, ledgrix::Date end,
                                       bool silent);
    StateTaxSet DoCalculateKentuckyTaxes(QChar periodLetter, int periodNumber, ledgrix::Date start,
                                          ledgrix::Date end, bool silent);
    StateTaxSet DoCalculateNewMexicoTaxes(QChar periodLetter, int periodNumber, ledgrix::Date start,
                                           ledgrix::Date end, bool silent);
    StateTaxSet DoCalculateNewYorkTaxes(QChar periodLetter, int periodNumber, ledgrix::Date start, ledgrix::Date end,
                                         bool silent);
    // The last run wrote nothing for want of tractor rates, and said so
    // unless silent: the clerk needs no second word on it.
    bool ratesMissing() const { return m_ratesMissing; }

    // The tax weight of a tractor: the stored TaxWeight, or `defaultWeight`
    // when it is empty; then, when `showNote` is set, it is cleared and the
    // note about the default weight is added to `told`.
    static ledgrix::Fixed GetTruckWeightClass(const std::optional<ledgrix::Fixed>& taxWeight, bool& showNote,
                                              ledgrix::Fixed defaultWeight, std::vector<ui::MessageBox>& told);

    enum class State { Oregon, Idaho, Kentucky, NewMexico, NewYork };

private:
    std::map<std::int32_t, TractorMiles> storedNewMexicoMiles(std::int64_t truckSet);
    std::vector<TractorMiles> tripMiles(const QString& state, ledgrix::Date start, ledgrix::Date end);
    // Loads the rates the routine of `state` needs for start..end; false when there are none.
    bool ratesReady(State state, ledgrix::Date start, ledgrix::Date end);
    // Every tractor with its miles in the latest tractor set of exactly this
    // period, empty when none drove in New Mexico; nullopt without such a set.
    std::optional<std::vector<TractorMiles>> newMexicoRows(QChar periodLetter, int periodNumber, ledgrix::Date start,
                                                           ledgrix::Date end);
    // The trip miles of the state per trip's tractor; a trip without its
    // tractor throws (eBlankFigure when silent, else eDBTaxCalcError).
    std::vector<TractorMiles> tripRows(State state, ledgrix::Date start, ledgrix::Date end, bool silent);
    struct TractorRate;
    // The rate of `truck` in force on `start`, by the state's WDTFlag where it counts.
    TractorRate rateOf(State state, const QString& wdtFlag, std::int32_t truck, ledgrix::Date start) const;
    StateTaxSet run(State state, QChar periodLetter, int periodNumber, ledgrix::Date start, ledgrix::Date end,
                    bool silent);

    db::Database& m_db;
    TaxRateArrays& m_rates;
    bool m_useTemporaryRates = false;
    bool m_truckRatesLoaded = false;
    ledgrix::Date m_truckRatesStart, m_truckRatesEnd;
    int m_truckRateCount = 0;
    bool m_ratesMissing = false;
    struct Prefetched {
        bool valid = false;
        ledgrix::Date start, end;
        PeriodMiles byState;
    } m_prefetched;
    std::optional<std::int64_t> m_heldTractorSet;
    std::map<std::int32_t, TractorMiles> m_heldNewMexicoMiles;
};

}  // namespace ledgrix::tax
