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
// Rate lines are numbered by the SeqNo of the rate entry in force (see
// tax_rates.h); a jurisdiction outside IFTA uses line 1 at rate 0. The
// surcharge line of a jurisdiction is surchargeLineNumber(rate count). A
// tractor line of a row without a rate is line 0 at rate 0.
//
// The TaxCalc and TruckCalc marks of the passes are written together, one
// update per table: by the tractor pass while it walks, else by writeMarks();
// call it after the passes.
//
// The passes show no box. What they have to tell the clerk on the way they
// keep, in order, for the caller to show (takeTold()); a box with OK and
// Cancel (a missing mileage rate) stops the run on Cancel. Failures (no trip
// in the period, a tractor record that is missing, a line or mark that cannot
// be stored) throw eDBTaxCalcError with their message not yet shown, after
// what was kept to tell before them; database errors pass as db::DbError.
// Either way the caller rolls the run back.
//
// The units of the run: the period's rows (ifta_period_activity.h), the
// state pass (ifta_state_pass.h), the tractor pass (ifta_truck_pass.h) and
// the marks (ifta_marks.h).

#include "tax/ifta_common.h"
#include "tax/ifta_truck_pass.h"
#include "tax/state_mileage_taxes.h"

#include "platform/core/date.h"
#include "platform/ui/message_service.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

    // The first figure the passes need that is blank in the period, for the
    // run's box ("the Quantity is blank on a tractor fuel line of trip 12
    // (trip fuel)"); "" when there is none. It looks at the rows the passes
    // read (read here, once, for them): a trip without its tractor, a mileage
    // line with miles but no jurisdiction, a tractor-fuel line without its
    // quantity or, with one, without its jurisdiction, a line whose
    // jurisdiction's agency row leaves IFTA membership blank; then a rate in
    // force of a jurisdiction the lines name without its value. (A tractor's
    // blank tax weight is no such figure: New Mexico, the one state that reads
    // it, takes a default weight.)
    QString firstBlankFigure(ledgrix::Date start, ledgrix::Date end, const GroupChoice& group, bool temporaryRates);

    // Lines of the set `taxCalculationId` in taxcalculation.db.
    void CalculateTaxesByState(std::int32_t taxCalculationId, ledgrix::Date start, ledgrix::Date end,
                               const GroupChoice& group);
    // Lines of the tractor set `truckCalculationId`, made in memory (see
    // truckLines()); the rate sets they used are recorded at once. The marks
    // of the passes run so far are written meanwhile.
    void CalculateTaxesByTruck(std::int32_t truckCalculationId, std::int32_t taxCalculationId,
                               ledgrix::Date start, ledgrix::Date end, const GroupChoice& group);

    // Marks every mileage row and every tractor-fuel row of the trips of the
    // passes that ran with TaxCalc, and (after the tractor pass) the counted
    // mileage rows and every tractor-fuel row with TruckCalc.
    void writeMarks();

    // The trip miles of the period per jurisdiction and trip tractor for the
    // weight-distance states, from the rows the passes read; nullopt when the
    // passes read one group only (the states tax the whole fleet).
    std::optional<StateMileageTaxes::PeriodMiles> weightDistanceMiles(const QStringList& states);

    // The lines the tractor pass made, in key order (TruckKey, StateId,
    // SeqNo), held in memory until they are stored (nullptr before it ran).
    // The tax computation completes and stores them; a run without it stores
    // them as they are with writeTruckLines().
    std::vector<CalcLine>* truckLines();
    void writeTruckLines();

    // Lets the passes read the fuel rows on a connection of their own, beside
    // this one: only while this connection has written nothing to them.
    void readFuelBeside(bool beside) { m_fuelBeside = beside; }
    // Work for this connection while the fuel rows are read beside it (run
    // only then, before the passes).
    void whileFuelIsRead(std::function<void()> work) { m_whileFuelIsRead = std::move(work); }

    // The boxes the passes run so far have to show, in order; they are kept no longer.
    std::vector<ui::MessageBox> takeTold();

private:
    const PeriodActivity& activity(ledgrix::Date start, ledgrix::Date end, const GroupChoice& group);
    // Writes the marks due and returns the failure message of one that could not be written.
    std::optional<QString> markRows();

    db::Database& m_db;
    const TaxRateArrays& m_rates;
    ProgressStep m_progress;
    StateTableInfo m_states;
    std::unique_ptr<PeriodActivity> m_activity;
    std::optional<std::vector<CalcLine>> m_truckLines;
    std::int32_t m_truckCalculationId = 0;
    std::int32_t m_taxCalculationId = 0;
    bool m_markTaxCalc = false;
    bool m_markTruckCalc = false;
    bool m_fuelBeside = false;
    std::function<void()> m_whileFuelIsRead;
    std::vector<ui::MessageBox> m_told;
};

}  // namespace ledgrix::tax
