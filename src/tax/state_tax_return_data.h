#pragma once
// What the state returns print, read from a stored state calculation set
// (statecalcid.db header, statecalculation.db lines) with the company record
// and the state's agency row. Everything here is plain data read through
// bound SQL; the report forms only lay it out.
//
// Units: miles, weights and money are four-decimal Fixed values; rates are
// Rate values so that stored rates keep their fifth decimal, as the
// calculation writes them.

#include "tax/listed_set_check.h"
#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/report/report_definition.h"
#include "tax/tax_rounding.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ledgrix::db {
class Query;
}

namespace ledgrix::tax {

// A state return that cannot be printed; the message says why.
class eDBTaxReportError : public std::runtime_error {
public:
    explicit eDBTaxReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// ---- periods of a set

// First and last day of the set's period: "A" the year, "M" month
// TaxPeriodNumber, "Q" (and any other letter) quarter TaxPeriodNumber.
ledgrix::Date statePeriodStart(const QString& intervalType, int periodNumber, int taxYear);
ledgrix::Date statePeriodEnd(const QString& intervalType, int periodNumber, int taxYear);
// Idaho: the period's end moved one month later with the same day number,
// clipped to that month's length (06/30 -> 07/30, 12/31 -> 01/31).
ledgrix::Date idahoDueDate(ledgrix::Date periodEndDay);
// Kentucky: the last day of the month after the period's end.
ledgrix::Date kentuckyDueDate(ledgrix::Date periodEndDay);

// ---- texts

// A rate through a number mask, all five decimals kept.
QString stateRateText(const QString& mask, Rate rate);
// The same as the return forms print it, the way ParenAround prints amounts:
// a blank on each side, or parentheses round a negative rate.
QString returnRateText(const QString& mask, Rate rate);
// ParenAround of an amount, as the return forms print amounts.
QString returnAmountText(const QString& mask, ledgrix::Fixed value);

// ---- records

struct ReturnCompany {
    QString Name, Address1, Address2, City, State, Zip, FedIdNo, Phone;
    // "City, ST  Zip" as the company blocks print it.
    QString cityLine() const;
};
ReturnCompany readReturnCompany();

struct ReturnAgency {
    QString StateAccountNumber, StateIdNumber, TaxWhichMiles;
    bool allMiles() const { return TaxWhichMiles == QLatin1String("A"); }
};
// The agency row of `stateId` (exact code); nullopt when the state table lacks it.
std::optional<ReturnAgency> readReturnAgency(const QString& stateId);

struct StateSetHeader {
    std::int32_t TaxCalculationID = 0;
    QString StateId;
    ledgrix::Date CalculationDate;
    int TaxPeriodNumber = 0;
    int TaxYear = 0;
    QString IntervalType;
    ledgrix::Date start() const { return statePeriodStart(IntervalType, TaxPeriodNumber, TaxYear); }
    ledgrix::Date end() const { return statePeriodEnd(IntervalType, TaxPeriodNumber, TaxYear); }
};
// The header of set `id` of `stateId`; nullopt when there is none.
std::optional<StateSetHeader> readStateSetHeader(std::int32_t id, const QString& stateId);
// Whether the set has at least one line of that state.
bool stateSetHasLines(std::int32_t id, const QString& stateId);

// ---- the stored sets

// Whether any state calculation set is stored (false without the header table).
bool anyStateSet();
// Opens `list` on the stored sets ordered by state and set (StateId, TaxYear,
// Period, TaxPeriodNumber, ID, CalcDate): only the most recent set of each
// state with `mostRecent`, otherwise every set.
void openStateSetList(db::Query& list, bool mostRecent);
// Removes set `id` of `stateId`, lines and header in one transaction, when
// the set is still stored then (another program may have deleted it since it
// was listed). Returns what the set was found to be; Deleted: nothing changed.
SetNow deleteStateSet(std::int32_t id, const QString& stateId);

// ---- the returns

// Oregon: one line per tractor, ordered by ItemKey. A line whose tractor is
// gone prints blank tractor columns.
struct OregonLine {
    std::int32_t ItemKey = 0;
    QString License, TruckID, Make, FuelType;
    ledgrix::Fixed tml, tme, ntml, ntme;
    Rate rate;
    ExactAmount TaxDue;  // as stored; prints rounded once to cents
};
struct OregonReturn {
    StateSetHeader header;
    std::vector<OregonLine> lines;
};
OregonReturn readOregonReturn(const StateSetHeader& header);

// Idaho, Kentucky, New Mexico: the set's lines summed. Throws
// eDBTaxReportError "Multiple Rates for the same calculation!" when the lines
// carry more than one rate, and "No taxes were calculated for that state"
// when there is no line.
struct SummedReturn {
    StateSetHeader header;
    ReturnCompany company;
    ReturnAgency agency;
    ledgrix::Fixed tml, tme, ntml, ntme;
    Rate rate;
    ledgrix::Fixed taxDueCents;             // the TaxDue of the lines summed as stored, rounded once to cents
    std::optional<ledgrix::Fixed> penalty;  // null when no line carries one
    ledgrix::Fixed taxableMiles() const { return tml + tme; }
    ledgrix::Fixed nonTaxableMiles() const { return ntml + ntme; }
    ledgrix::Fixed allMiles() const { return taxableMiles() + nonTaxableMiles(); }
    // The miles the calculation taxed: all miles when the state taxes all miles.
    ledgrix::Fixed taxedMiles() const { return agency.allMiles() ? allMiles() : taxableMiles(); }
};
SummedReturn readSummedReturn(const StateSetHeader& header, const ReturnAgency& agency);

// New York: one line per tractor, ordered by TruckID (lines whose tractor is
// gone first, with blank tractor columns).
struct NewYorkLine {
    QString TruckID, OthLicense;
    std::optional<ledgrix::Fixed> LadenWeight, UnLadenWeight;
    ledgrix::Fixed tml, tme;
    Rate ladenRate, unladenRate;
    ExactAmount TaxDue, OtherTax;  // as stored; print rounded once to cents
};
struct NewYorkReturn {
    StateSetHeader header;
    int taxYear = 0;  // printed as "Tax Year"
    std::vector<NewYorkLine> lines;
};
NewYorkReturn readNewYorkReturn(const StateSetHeader& header, int taxYear);

// ---- page furniture shared by the return forms

// The standard page footer, with the print date in the short form "mm/dd/yy".
report::Band returnFooter(const report::ReportDefinition& def, const QString& componentName, bool showTime = true);

}  // namespace ledgrix::tax
