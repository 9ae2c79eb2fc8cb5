#pragma once
// The utility holder: the small shared routines every subsystem calls.
// Rounding of money to cents, sign and parenthesised or trailing-minus number
// formatting, delimited lists, padding, decoders of the one-letter codes of the
// stored tables, key-press filters for entry fields, the preference loader, the
// hint handler and a directory write test. One instance for the whole run
// (UtilityProcForm()); apart from the hint target and the two borrowed
// pointers below it holds no state, so most routines are static.
//
// Amounts are ledgrix::Fixed (four decimals). Key filters take the typed
// character and answer it (possibly changed) or QChar() (the null character:
// the key is refused); entry dialogs call them from their key-press events.

#include "platform/core/fixed.h"
#include "platform/db/dataset.h"
#include "platform/ui/app_services.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>
#include <cstdint>

namespace ledgrix::data {

// The company's input preferences, seven one-byte values in this order.
struct GlobalPreferences {
    bool CreateTripNoAutomatically = false;
    bool SkipOdometerOnTrip = false;
    std::uint8_t DefaultMileageEntryType = 0;  // 0 mileage ("M"), 1 odometer leaving a jurisdiction ("O"), 2 route ("R")
    std::uint8_t TaxCalculationDate = 0;       // 0 trip start date ("S"), 1 trip end date ("E")
    std::uint8_t GroupCodeFrom = 0;            // 0 driver ("D"), 1 trailer ("L"), 2 tractor ("T" and anything else)
    bool DataEntryAutoInsert = false;
    bool CkFuelAgainstMileage = false;
};
static_assert(sizeof(GlobalPreferences) == 7);

// What CheckTreeSelCount needs of a check tree: every node's check state, in
// any order. The widget layer's check trees implement it.
class CheckTreeNodes {
public:
    virtual ~CheckTreeNodes() = default;
    virtual int nodeCount() const = 0;
    virtual Qt::CheckState nodeState(int index) const = 0;
};

// The calculator pop-up the trip entry's calculator buttons show. The widget
// layer installs one with setCalculator(); its logic is CalculatorEngine.
class CalculatorPopup {
public:
    virtual ~CalculatorPopup() = default;
    virtual void popup() = 0;  // modal, through the message service
};

class TUtilityProcForm {
public:
    TUtilityProcForm() = default;
    TUtilityProcForm(const TUtilityProcForm&) = delete;
    TUtilityProcForm& operator=(const TUtilityProcForm&) = delete;

    // ---- rounding, signs and number formatting
    // Whole cents, half away from zero: 1.2350 -> 1.24, -1.2350 -> -1.24,
    // 2.0049 -> 2.00. The result keeps four decimals, the last two zero.
    static ledgrix::Fixed RoundItRight(ledgrix::Fixed amount);
    // 1 for zero or more, else -1.
    static ledgrix::Fixed Sign(ledgrix::Fixed amount);
    // Zero or more: " " + value by mask + " "; negative: "(" + |value| by mask + ")".
    // The double form serves quotients the reports compute in floating point.
    static QString ParenAround(const QString& mask, ledgrix::Fixed value);
    static QString ParenAround(const QString& mask, double value);
    // Zero or more: amount by mask + " "; negative: |amount| by mask + "-".
    static QString MinusAfter(const QString& mask, ledgrix::Fixed amount);

    // ---- delimited lists, items counted from 1
    static int ListLen(const QString& list, QChar delimiter);
    // Item n; "" for n < 1 or beyond the count. Empty items count ("a,,b").
    static QString ListGetAt(const QString& list, int n, QChar delimiter);
    static QString ListAppend(const QString& list, const QString& item, QChar delimiter);

    // ---- padding and small text helpers
    // Pads to `width` with `pad` (a blank when pad is the null character); a
    // text at least that long comes back unchanged.
    static QString LPad(const QString& text, int width, QChar pad);
    static QString RPad(const QString& text, int width, QChar pad);
    // The text itself (untrimmed) when it holds anything besides blanks, else the default.
    static QString NVL(const QString& text, const QString& defaultText);
    // The default when the field is blank, else the field's value.
    static ledgrix::Fixed fNVL(const db::Field& field, ledgrix::Fixed defaultValue);
    static ledgrix::Fixed fNVL(const db::Value& value, ledgrix::Fixed defaultValue);
    // Quarter ordinals: "st", "nd", "rd", "th" for 1 to 4, else "".
    static QString AppropriateLabel(int number);
    // First character and every character after a blank upper-cased; the others kept.
    static QString ProperCase(const QString& text);
    // Nodes fully checked; partly checked nodes do not count.
    static int CheckTreeSelCount(const CheckTreeNodes& tree);
    static int CheckTreeSelCount(const QList<Qt::CheckState>& states);

    // ---- files
    // True only when a file "_mmddyyyy_hhnnss_.tmp" (the clock's now) could be
    // created in `directory`, written and deleted again. Never throws. An empty
    // directory means the current one.
    static bool WriteToDir(const QString& directory);
    // Appends "prefix $ <short date> <time> message" (or "prefix $ message"
    // without the time) as one line, creating the file when missing. Throws
    // std::ios_base::failure when the file cannot be opened or written.
    static void LogMessage(const QString& fileName, const QString& prefix, const QString& message,
                           bool withTime);

    // ---- preferences
    // Moves `CompanyTable` to its first row and fills `prefs` from it. A missing
    // `DataEntryAutoInsert` or `CkFuelAgainstMileage` column reads as true; any
    // other missing column throws db::DbError and leaves `prefs` untouched.
    static void SetGlobalPreferences(GlobalPreferences& prefs, db::Dataset& CompanyTable);

    // ---- hints
    ui::StatusTarget* HintStatusBar() const { return m_hintStatusBar; }
    // Returns the previous target so a command can restore it.
    ui::StatusTarget* setHintStatusBar(ui::StatusTarget* target);
    // The application's hint event: shows the long part of `hint` in HintStatusBar.
    void HintHandlerProc(const QString& hint) const;
    // The text after the first "|", or the whole hint when it has none.
    static QString longHint(const QString& hint);

    // ---- key-press filters
    // Backspace, "-" (only into an empty text), one "." and digits (at most
    // `decimals` after the "."; unlimited with 0 decimals). Looks at the whole
    // text, not at the caret or selection.
    static QChar ValidReal(QChar key, const QString& text, int decimals);
    // Backspace, and digits while the text is shorter than maxLength.
    static QChar ValidInt(QChar key, const QString& text, int maxLength);
    // Against the mask "000-000-0000" (with area code) or "000-0000": at the
    // caret (characters before it) a "-" place takes only "-", a "0" place
    // only a digit; past the mask nothing. Control keys pass.
    static QChar ValidPhoneNumber(QChar key, int caretPosition, bool withAreaCode);
    // Jurisdiction codes: a printable key is upper-cased and passes while it
    // can still begin (empty text) or complete (one character) a code of the
    // list; Tab passes only with two characters typed; other control keys pass.
    QChar ValidState(QChar key, const QString& text) const;
    static QChar ValidState(QChar key, const QString& text, const QStringList& codes);
    // The jurisdiction list ValidState checks against (the data module's
    // `StateIdList`); borrowed, may be null (then no code is accepted).
    void setStateIdList(const QStringList* codes) { m_stateIdList = codes; }
    const QStringList* stateIdList() const { return m_stateIdList; }

    // ---- code decoders (exact comparison)
    static QString ReturnFuelType(const QString& code);
    static QString ReturnPayAtPump(const QString& code);
    static QString ReturnReportType(const QString& code);
    static QString ReturnUnitOfMeasure(const QString& code);
    static QString ReturnFrequency(const QString& code);
    static QString ReturnTaxMethod(const QString& code);
    static QString ReturnTaxBasis(const QString& code);
    static QString ReturnWeightDistanceTax(const QString& code);
    static QString ReturnSpecialTax(const QString& code);

    // ---- calculator pop-up (borrowed; null until the widget layer installs one)
    CalculatorPopup* Calculator() const { return m_calculator; }
    void setCalculator(CalculatorPopup* calculator) { m_calculator = calculator; }

private:
    ui::StatusTarget* m_hintStatusBar = nullptr;
    const QStringList* m_stateIdList = nullptr;
    CalculatorPopup* m_calculator = nullptr;
};

// The single instance.
TUtilityProcForm& UtilityProcForm();

}  // namespace ledgrix::data
