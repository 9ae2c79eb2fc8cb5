#pragma once
// The logic of the shared calculator pop-up: a pocket calculator over
// fixed-point values (four decimals), evaluated left to right as keys come.
// The pop-up widget only forwards its buttons and keys here and shows
// display(); it can be driven and tested without a window.
//
// Results of "*", "/" and "%" are rounded half away from zero to four
// decimals. Division by zero and results beyond the fixed-point range put the
// engine in the error state: display() shows "Error" and only clear() leaves it.

#include "platform/core/fixed.h"

#include <QChar>
#include <QString>

namespace ledgrix::data {

class CalculatorEngine {
public:
    enum class Op { None, Add, Subtract, Multiply, Divide };

    CalculatorEngine() = default;

    // Starts from a value (the field the calculator was opened on).
    void setValue(ledgrix::Fixed value);
    // The value shown now (the entry being typed, or the last result).
    ledgrix::Fixed value() const;
    QString display() const;
    bool hasError() const { return m_error; }

    void digit(int d);        // 0..9; at most 15 digits and 4 decimals are taken
    void point();
    void toggleSign();
    void backspace();         // only while an entry is being typed
    void setOperator(Op op);  // applies the pending operation first
    void equals();
    // With "+" or "-" pending: that percentage of the first operand; otherwise
    // the shown value divided by 100.
    void percent();
    void clear();             // "C": everything but the memory
    void clearEntry();        // "CE": the shown value becomes 0

    void memoryClear() { m_memory = ledgrix::Fixed(); }
    void memoryRecall();
    void memoryStore() { m_memory = value(); }
    void memoryAdd();
    ledgrix::Fixed memory() const { return m_memory; }

    // Keyboard: digits, "." or ",", "+", "-", "*", "/", "=" or Enter, "%",
    // backspace. Returns false for a key the calculator does not use.
    bool pressKey(QChar key);

private:
    void showResult(ledgrix::Fixed value);
    bool apply(ledgrix::Fixed rhs);  // m_accumulator = m_accumulator <m_pending> rhs
    void setError();

    QString m_entry;           // digits being typed ("-12.5"); empty when not typing
    ledgrix::Fixed m_shown;    // the value shown when not typing
    ledgrix::Fixed m_accumulator;
    ledgrix::Fixed m_memory;
    Op m_pending = Op::None;
    bool m_error = false;
};

}  // namespace ledgrix::data
