#pragma once
// The totals passes of an IFTA run: the miles and tractor fuel of the trips of
// a period, totalled into the lines of a calculation set by jurisdiction and
// rate (taxcalculation.db) and, for the scope "States and Tractors", by
// tractor as well (truckcalculation.db), with the rate sets used
// (taxidtaxrateset.DB) and the TaxCalc / TruckCalc marks of the rows seen.
//
// The trips of the period are those with a mileage row or a fuel row dated in
// it (in a group calculation: whose ItemGroup is the group). Their rows are
// read with one aggregate query per table over the period, grouped by trip,
// jurisdiction and day; the passes then walk them trip by trip, mileage before
// fuel, in jurisdiction order, exactly as a row-by-row walk would count them,
// showing the same messages, and write each line once.
//
// Rate lines are numbered by the SeqNo of the rate entry in force (Part of
// tax_rates.h); a jurisdiction outside IFTA uses line 1 at rate 0. The
// surcharge line of a jurisdiction is surchargeLineNumber(rate count). A
// tractor line of a row without a rate is line 0 at rate 0.
//
// Failures (no trip in the period, a Cancel on a missing mileage rate, a
// tractor record that is missing, a line or mark that cannot be stored) show
// their message and throw eDBTaxCalcError; database errors pass as db::DbError.
// Either way the caller rolls the run back.

#include "tax/ifta_common.h"

#include "platform/core/date.h"

#include <cstdint>
#include <memory>

namespace ledgrix::tax {

class TaxRateArrays;
struct PeriodActivity;

class IftaTotals {
public:
    // `rates`: the dated-rate array, loaded for the period.
    IftaTotals(db::Database& db, const TaxRateArrays& rates, ProgressStep progress = {});
    ~IftaTotals();
    IftaTotals(const IftaTotals&) = delete;
    IftaTotals& operator=(const IftaTotals&) = delete;

    // Lines of the set `taxCalculationId` in taxcalculation.db.
    void CalculateTaxesByState(std::int32_t taxCalculationId, ledgrix::Date start, ledgrix::Date end,
                               const GroupChoice& group);
    // Lines of the tractor set `truckCalculationId` in truckcalculation.db.
    void CalculateTaxesByTruck(std::int32_t truckCalculationId, std::int32_t taxCalculationId,
                               ledgrix::Date start, ledgrix::Date end, const GroupChoice& group);

private:
    const PeriodActivity& activity(ledgrix::Date start, ledgrix::Date end, const GroupChoice& group);
    QString groupCodeOfTrip(std::int32_t tripKey, std::int32_t truckNo);

    db::Database& m_db;
    const TaxRateArrays& m_rates;
    ProgressStep m_progress;
    StateTableInfo m_states;
    std::unique_ptr<PeriodActivity> m_activity;
    QString m_groupCodeFrom;
    bool m_companyRead = false;
};

}  // namespace ledgrix::tax
