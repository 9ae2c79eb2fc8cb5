/*
 * Evaluates key presses one at a time over two number sources: the text being typed in m_entry
 * and, while that is empty, the last result in m_shown. value() picks between them, and operators
 * feed it through apply() into m_accumulator with the pending operation. Once a failed calculation
 * sets m_error, the editing and arithmetic keys are ignored and value() reads zero until clear()
 * or setValue(). The memory is separate state that clear() leaves alone.
 */
#include "data/calculator_engine.h"

#include "platform/text/number_mask.h"

#include <stdexcept>

namespace ledgrix::data {

using ledgrix::Fixed;

namespace {

constexpr int kMaxDigits = 15;

int digitCount(const QString& entry)
{
    int n = 0;
    for (QChar c : entry)
        if (c.isDigit())
            ++n;
    return n;
}

bool checkedAdd(Fixed a, Fixed b, Fixed& out)
{
    std::int64_t r = 0;
    if (__builtin_add_overflow(a.raw(), b.raw(), &r))
        return false;
    out = Fixed::fromRaw(r);
    return true;
}

}  // namespace

void CalculatorEngine::setValue(Fixed value)
{
    clear();
    m_shown = value;
}

Fixed CalculatorEngine::value() const
{
    if (m_error)
        return Fixed();
    if (m_entry.isEmpty())
        return m_shown;
    return Fixed::parse(m_entry.toStdString()).value_or(Fixed());
}

QString CalculatorEngine::display() const
{
    if (m_error)
        return QStringLiteral("Error");
    return m_entry.isEmpty() ? text::fixedToText(m_shown) : m_entry;
}

void CalculatorEngine::digit(int d)
{
    if (m_error || d < 0 || d > 9)
        return;
    if (m_entry.isEmpty())
        m_entry = QStringLiteral("0");
    // Counts the decimals already typed: in "1.2345" the point is at 1 and 6 - 1 - 1 = 4, so a
    // further digit is dropped.
    const qsizetype dot = m_entry.indexOf(u'.');
    if (dot >= 0 && m_entry.size() - dot - 1 >= Fixed::Decimals)
        return;
    if (digitCount(m_entry) >= kMaxDigits)
        return;
    const QChar c = QChar(u'0' + d);
    // A lone zero is replaced, not extended: 0 then 5 gives "5", and "-0" then 5 gives "-5".
    if (m_entry == u"0")
        m_entry = c;
    else if (m_entry == u"-0")
        m_entry = u'-' + QString(c);
    else
        m_entry += c;
}

void CalculatorEngine::point()
{
    if (m_error)
        return;
    if (m_entry.isEmpty())
        m_entry = QStringLiteral("0");
    if (!m_entry.contains(u'.'))
        m_entry += u'.';
}

void CalculatorEngine::toggleSign()
{
    if (m_error)
        return;
    if (m_entry.isEmpty())
        m_shown = -m_shown;
    else if (m_entry.startsWith(u'-'))
        m_entry.remove(0, 1);
    else
        m_entry.prepend(u'-');
}

void CalculatorEngine::backspace()
{
    if (m_error || m_entry.isEmpty())
        return;
    m_entry.chop(1);
    // Falls back to "0" because an empty entry would bring m_shown back: "-5" is cut to "-" and
    // becomes "0".
    if (m_entry.isEmpty() || m_entry == u"-")
        m_entry = QStringLiteral("0");
}

void CalculatorEngine::setOperator(Op op)
{
    if (m_error)
        return;
    // For 2 + 3 * 4 =, the "*" key first applies the pending sum, so 5 is shown and becomes the
    // left operand, and "=" gives 20.
    if (!m_entry.isEmpty() || m_pending == Op::None) {
        const Fixed rhs = value();
        m_entry.clear();
        if (m_pending == Op::None)
            m_accumulator = rhs;
        else if (!apply(rhs))
            return;
        m_shown = m_accumulator;
    }
    // A second operator key in a row only replaces the pending one.
    m_pending = op;
}

void CalculatorEngine::equals()
{
    if (m_error)
        return;
    // Read before the entry is cleared. With nothing typed it is m_shown, so 5 + = adds 5 to
    // itself and gives 10.
    const Fixed rhs = value();
    m_entry.clear();
    if (m_pending == Op::None) {
        m_shown = rhs;
        return;
    }
    if (!apply(rhs))
        return;
    m_pending = Op::None;
    m_shown = m_accumulator;
}

void CalculatorEngine::percent()
{
    if (m_error)
        return;
    const Fixed hundred = Fixed::fromInt(100);
    try {
        // 200 + 10 % shows 200 * 10 / 100 = 20, and "=" then gives 220; 200 * 10 % shows 0.1. The
        // accumulator and the pending operation stay as they are.
        Fixed v = value();
        if (m_pending == Op::Add || m_pending == Op::Subtract)
            v = Fixed::mulDiv(m_accumulator, v, hundred, ledgrix::Rounding::HalfAwayFromZero);
        else
            v = Fixed::divide(v, hundred, ledgrix::Rounding::HalfAwayFromZero);
        showResult(v);
    } catch (const std::exception&) {
        setError();
    }
}

void CalculatorEngine::clear()
{
    m_entry.clear();
    m_shown = Fixed();
    m_accumulator = Fixed();
    m_pending = Op::None;
    m_error = false;
}

void CalculatorEngine::clearEntry()
{
    if (m_error)
        return;
    m_entry.clear();
    m_shown = Fixed();
}

void CalculatorEngine::memoryRecall()
{
    if (!m_error)
        showResult(m_memory);
}

void CalculatorEngine::memoryAdd()
{
    Fixed sum;
    // A sum beyond the 64-bit raw range leaves the memory as it was and does not enter the error
    // state.
    if (!m_error && checkedAdd(m_memory, value(), sum))
        m_memory = sum;
}

bool CalculatorEngine::pressKey(QChar key)
{
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would not give 0
    // to 9, hence the ASCII limit.
    if (key.isDigit() && key.unicode() < 128) {
        digit(key.unicode() - u'0');
        return true;
    }
    switch (key.unicode()) {
    case u'.': case u',': point(); return true;
    case u'+': setOperator(Op::Add); return true;
    case u'-': setOperator(Op::Subtract); return true;
    case u'*': setOperator(Op::Multiply); return true;
    case u'/': setOperator(Op::Divide); return true;
    case u'=': case u'\r': case u'\n': equals(); return true;
    case u'%': percent(); return true;
    case 8: backspace(); return true;
    default: return false;
    }
}

void CalculatorEngine::showResult(Fixed value)
{
    m_entry.clear();
    m_shown = value;
}

bool CalculatorEngine::apply(Fixed rhs)
{
    try {
        Fixed result;
        switch (m_pending) {
        case Op::None:
            result = rhs;
            break;
        case Op::Add:
            if (!checkedAdd(m_accumulator, rhs, result))
                throw std::overflow_error("sum");
            break;
        case Op::Subtract:
            if (!checkedAdd(m_accumulator, -rhs, result))
                throw std::overflow_error("difference");
            break;
        case Op::Multiply:
            result = Fixed::multiply(m_accumulator, rhs, ledgrix::Rounding::HalfAwayFromZero);
            break;
        case Op::Divide:
            result = Fixed::divide(m_accumulator, rhs, ledgrix::Rounding::HalfAwayFromZero);
            break;
        }
        // Reached only when nothing threw, so a failed operation leaves the accumulator unchanged.
        m_accumulator = result;
        return true;
    } catch (const std::exception&) {
        setError();
        return false;
    }
}

void CalculatorEngine::setError()
{
    m_error = true;
    m_entry.clear();
    m_pending = Op::None;
}

}  // namespace ledgrix::data
