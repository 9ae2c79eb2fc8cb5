#pragma once
// The IFTA tax computation: the last pass of a quarterly run. From the lines
// the totals passes wrote it works out the fleet miles per gallon, the taxable,
// tax-paid and net taxable gallons and the fuel tax of every line of an IFTA
// member, the fuel surcharge, a line for every jurisdiction of the state
// table, the weight-distance taxes of Oregon, Idaho, Kentucky, New Mexico and
// New York (their state routines run silently and are folded in), and the same
// fuel-tax figures per tractor when the run built a tractor set.
//
// Roundings (tax_rounding.h): taxable gallons = miles / MPG to four decimals,
// then half up to whole gallons; tax-paid gallons = the fuel bought half up to
// hundredths, then whole gallons (RoundByFormat "#######;; "); tax = net
// gallons x rate to four decimals (ties to even), then signed to cents.
//
// The surcharge line of a jurisdiction (surchargeLineNumber) is never taxed as
// a rate line; it is filled once: taxable gallons the sum over the rate lines
// numbered 1 and up, the surcharge the sum of each line's gallons times its own
// surcharge rate (not rounded), the rate that of the last rate line.
//
// The computation shows no box: what the clerk is to be told goes, in order,
// to takeTold(), a line without its agency row as a question (OK goes on,
// Cancel removes the set). A problem that ends the computation throws
// eDBTaxCalcError (not shown) with its message; database errors pass as
// db::DbError. The caller rolls the whole run back.

#include "tax/ifta_common.h"
#include "tax/state_mileage_taxes.h"

#include "platform/core/date.h"

#include <QChar>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ledgrix::tax {

class TaxRateArrays;

struct IftaComputationRequest {
    std::int32_t TaxCalculationID = 0;
    std::int32_t TruckCalculationID = 0;  // 0: the run built no tractor set
    ledgrix::Date CalculationDate;        // the set header's CalculationDate
    ledgrix::Date StartDate, EndDate;
    QChar PeriodLetter = QLatin1Char('Q');
    int PeriodNumber = 1;
    GroupChoice Group;
    bool UseTemporaryRates = false;  // what Kentucky reloads the dated-rate array with
    // The trip miles of the period in the weight-distance states when the
    // caller has them (a fleet run's totals passes); otherwise they are read.
    std::optional<StateMileageTaxes::PeriodMiles> WeightDistanceMiles;
    // The tractor set's lines as the tractor pass holds them in memory, in key
    // order (TruckKey, StateId, SeqNo): the computation completes and stores
    // them. Without them it reads the set's stored lines and updates them.
    std::vector<CalcLine>* TruckLines = nullptr;
    // The tractor-rate array already holds the rates of the period.
    bool TruckRatesLoaded = false;
};

class IftaTaxComputation {
public:
    IftaTaxComputation(db::Database& db, TaxRateArrays& rates, ProgressStep progress = {});

    void CalculateIFTATaxes(const IftaComputationRequest& request);
    // What the computations so far found for the clerk, in order; they are forgotten.
    std::vector<ui::MessageBox> takeTold() { return std::exchange(m_told, {}); }

    // Taxable gallons of `miles` at `mpg`: to four decimals, then half up to
    // whole gallons; 0 when mpg is 0.
    static ledgrix::Fixed taxableGallons(ledgrix::Fixed miles, ledgrix::Fixed mpg);
    // Fleet miles per gallon half up to hundredths; 0 without gallons.
    static ledgrix::Fixed fleetMpg(ledgrix::Fixed miles, ledgrix::Fixed gallons);
    // Tax-paid gallons of a fleet line: the fuel bought half up to hundredths,
    // then whole gallons by RoundByFormat "#######;; " (0.40 becomes 0). The
    // quarterly report prints this same figure.
    static ledgrix::Fixed taxPaidGallons(ledgrix::Fixed fuelQuantity);
    // net gallons x rate to four decimals, ties to even, then signed to cents.
    static ledgrix::Fixed fuelTax(ledgrix::Fixed netGallons, Rate rate);

private:
    class Steps;  // the numbered steps of one computation
    db::Database& m_db;
    TaxRateArrays& m_rates;
    ProgressStep m_progress;
    std::vector<ui::MessageBox> m_told;
};

}  // namespace ledgrix::tax
