#pragma once
// What the units of the IFTA calculation share: the unit's exception, the
// fleet-or-group choice, the progress hook and the jurisdiction records the
// passes read from zynState.db.

#include "platform/core/fixed.h"
#include "tax/tax_rounding.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::tax {

// A calculation that cannot go on. The message box that says why has been
// shown already (by the code that threw), unless `shown` is false; the run
// that catches it removes everything the calculation wrote.
class eDBTaxCalcError : public std::runtime_error {
public:
    explicit eDBTaxCalcError(const QString& message, bool shown = true)
        : std::runtime_error(message.toStdString()), m_message(message), m_shown(shown) {}
    const QString& message() const { return m_message; }
    bool shown() const { return m_shown; }

private:
    QString m_message;
    bool m_shown;
};

// The box of a run that found a figure it needs blank (a trip's tractor, a
// line's jurisdiction or fuel quantity, a rate, a tractor's tax weight, a
// jurisdiction's IFTA membership): `blank` names the field, the line and the
// table in the clerk's words ("the Quantity is blank on a tractor fuel line
// of trip 12 (trip fuel)").
QString blankFigureText(const QString& blank);

// A run that met a figure it needs blank, thrown where the box is left to the
// run that catches it: that run undoes what it wrote and shows
// blankFigureText(blank()) once.
class eBlankFigure : public std::runtime_error {
public:
    explicit eBlankFigure(const QString& blank) : std::runtime_error(blank.toStdString()), m_blank(blank) {}
    const QString& blank() const { return m_blank; }

private:
    QString m_blank;
};

// Fleet calculation, or one group (trips whose ItemGroup is `code`).
struct GroupChoice {
    bool isGroup = false;
    QString code;
    static GroupChoice fleet() { return {}; }
    static GroupChoice group(const QString& code) { return {true, code}; }
};

// Called with the number of rows (or lines) a pass has just handled; the
// dialog steps its progress bar with it.
using ProgressStep = std::function<void(int rows)>;

// The columns of a jurisdiction's agency row (zynState.db) the calculations read.
struct StateInfo {
    QString StateId;
    QString IFTAEntity;            // "Y" member of IFTA, "N" not
    QString FuelSurchargeTaxFlag;  // "Y" charges a surcharge
    QString TaxWhichMiles;         // "A" all miles for the mileage tax
    QString TaxWhichMilesFuel;     // "A" all miles for the fuel tax
    QString WDTFlag;               // "N", "T", "F"
    std::optional<Rate> FuelSurchargeRate;
    std::optional<std::int64_t> IFTASortOrder;

    bool isIftaMember() const { return IFTAEntity != QLatin1String("N"); }
    bool chargesSurcharge() const { return FuelSurchargeTaxFlag == QLatin1String("Y"); }
};

// Every agency row by its code, in StateId order. Codes are matched without
// regard to case, as the state table's index idxStateId matches them.
class StateTableInfo {
public:
    void load(db::Database& db);
    const StateInfo* find(const QString& stateId) const;
    const std::map<QString, StateInfo>& all() const { return m_states; }  // keyed by the upper-cased code

private:
    std::map<QString, StateInfo> m_states;
};

// A line of a calculation set (or of a tractor set) as the tax computation
// reads it; empty columns are nullopt. A tractor line made by a run is held in
// memory, with the columns below, until the run stores it with every column.
struct CalcLine {
    std::int32_t truck = 0;  // tractor lines
    QString state;
    int seq = 0;
    std::optional<ledgrix::Fixed> tml, tme, ntml, ntme, quantity;
    std::optional<Rate> rate;  // TaxRate
    QString taxType;
    QString groupCode;
    std::optional<std::int64_t> sortOrder;

    std::optional<ledgrix::Fixed> taxPaid;
    std::optional<ExactAmount> fuelSurchargeTax;
    std::optional<ledgrix::Fixed> iftaFuelTax, taxableGallons;
    std::optional<ExactAmount> weightDistanceTax, wdtRate;
    // Which "(Message n)" a failure to store the line shows; 0: a surcharge
    // line the tax computation made.
    int creationMessage = 1;
};

// The surcharge line of a jurisdiction: the line after all its rate lines.
inline int surchargeLineNumber(int rateCount) { return (rateCount < 1 ? 1 : rateCount) + 1; }

}  // namespace ledgrix::tax
