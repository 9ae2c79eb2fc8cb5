/*
 * Drives the calculator engine as a keypad would: characters go in through pressKey() and the
 * display text is read back. The table of key strings starts a fresh engine for each case, while
 * the two longer tests carry one engine through error, sign, entry and memory steps, each relying
 * on the state the step before it left.
 */
#include "data/calculator_engine.h"

#include <gtest/gtest.h>

#include <string>

using ledgrix::Fixed;
using ledgrix::data::CalculatorEngine;

namespace {

// Feeds keys as typed and answers the display.
std::string typed(CalculatorEngine& calc, const char* keys)
{
    for (const char* k = keys; *k; ++k)
        calc.pressKey(QChar::fromLatin1(*k));
    return calc.display().toStdString();
}

struct KeyCase {
    const char* keys;
    const char* display;
};

class Calculator : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Calculator, Evaluates)
{
    CalculatorEngine calc;
    EXPECT_EQ(typed(calc, GetParam().keys), std::string(GetParam().display)) << GetParam().keys;
}

// Operators run in typed order: 2+3*4 is (2+3)*4 = 20, not 14. A percent after an operator shows
// that share of the left operand, so 200+10% gives 20, not 220. Typed digits past the fourth
// decimal are dropped (1.23456 shows 1.2345), while a quotient is rounded (2/3 shows 0.6667).
INSTANTIATE_TEST_SUITE_P(Cases, Calculator,
                         ::testing::Values(KeyCase{"12+30=", "42"}, KeyCase{"2+3*4=", "20"},
                                           KeyCase{"10/4=", "2.5"}, KeyCase{"2/3=", "0.6667"},
                                           KeyCase{"1.5*1.5=", "2.25"}, KeyCase{"5-8=", "-3"},
                                           KeyCase{"200+10%", "20"}, KeyCase{"50%", "0.5"},
                                           KeyCase{"7+-2=", "5"}, KeyCase{"1/0=", "Error"},
                                           KeyCase{"1.23456", "1.2345"}, KeyCase{"0.5.5", "0.55"},
                                           KeyCase{"123\b", "12"}, KeyCase{"", "0"}));

TEST(Calculator, ErrorStaysUntilClear)
{
    CalculatorEngine calc;
    typed(calc, "1/0=");
    EXPECT_TRUE(calc.hasError());
    // The error latches: further keys leave the display alone until clear().
    EXPECT_EQ(typed(calc, "5+5="), "Error");
    calc.clear();
    EXPECT_EQ(typed(calc, "5+5="), "10");
}

TEST(Calculator, SignMemoryAndStartValue)
{
    CalculatorEngine calc;
    calc.setValue(Fixed::fromInt(12));
    EXPECT_EQ(calc.display().toStdString(), "12");
    calc.toggleSign();
    EXPECT_EQ(calc.value(), Fixed::fromInt(-12));
    calc.memoryStore();
    // The digit starts a new entry instead of extending the stored -12. Adding -3 to the memory
    // then gives -15, which clearEntry() must not touch.
    typed(calc, "3");
    calc.toggleSign();
    EXPECT_EQ(calc.display().toStdString(), "-3");
    calc.memoryAdd();
    EXPECT_EQ(calc.memory(), Fixed::fromInt(-15));
    calc.clearEntry();
    EXPECT_EQ(calc.display().toStdString(), "0");
    calc.memoryRecall();
    EXPECT_EQ(calc.display().toStdString(), "-15");
    EXPECT_FALSE(calc.pressKey(QChar(u'x')));
}

}  // namespace
