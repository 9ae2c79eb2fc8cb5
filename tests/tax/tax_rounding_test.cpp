#include "tax/ifta_tax.h"
#include "tax/tax_rounding.h"

#include <gtest/gtest.h>

namespace ledgrix::tax {
namespace {

Fixed f(const char* text) { return *Fixed::parse(text); }

TEST(TaxRounding, RoundByFormatRoundsHalfAwayAlsoToZero) {
    struct Case {
        const char* mask;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"#######;; ", "100.40", "100.0000"}, {"#######;; ", "0.40", "0.0000"},   {"#######;; ", "2.50", "3.0000"},
        {"#######;; ", "-2.50", "-3.0000"},   {"#######;; ", "0.50", "1.0000"},   {"#######.##;; ", "18.525", "18.5300"},
        {"#######.##;; ", "-18.525", "-18.5300"}, {"#######.##;; ", "0.004", "0.0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundByFormat(QString::fromLatin1(c.mask), f(c.value)).toString(), c.expected) << c.mask << " " << c.value;
}

TEST(TaxRounding, CountedFuelIsUnsignedHalfUpToHundredths) {
    const std::pair<const char*, const char*> cases[] = {
        {"25.005", "25.0100"}, {"-25.005", "25.0100"}, {"150.004", "150.0000"}, {"50.004", "50.0000"}, {"0", "0.0000"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(countedFuelQuantity(f(in)).toString(), out) << in;
}

TEST(TaxRounding, ExactAmountKeepsNineDecimals) {
    EXPECT_EQ(ExactAmount::rateTimes(f("0.4"), f("50.004")).toText(), "2.00016");  // 0.04 x 50.004
    EXPECT_EQ(ExactAmount::rateTimes(f("1.15"), f("63")).toText(), "7.245");       // 0.115 x 63
    EXPECT_EQ(ExactAmount::plainRate(f("2.8525")).toText(), "0.28525");
    EXPECT_EQ(ExactAmount::fromUnits(-3518325, 5).toText(), "-35.18325");
    EXPECT_EQ(ExactAmount().toText(), "0");
}

TEST(TaxRounding, FleetFiguresOfTheWorkedExample) {
    // 10,000 miles and 1,650.25 gallons: 6.06 miles per gallon.
    const Fixed mpg = IftaTaxComputation::fleetMpg(f("10000"), f("1650.25"));
    EXPECT_EQ(mpg.toString(), "6.0600");
    // 1,000 taxable miles: 165.0165 gallons, 165 taxable.
    const Fixed gallons = IftaTaxComputation::taxableGallons(f("1000"), mpg);
    EXPECT_EQ(gallons.toString(), "165.0000");
    struct Case {
        const char* bought;
        const char* tax;  // at 0.285
    };
    const Case cases[] = {{"100.40", "18.5300"}, {"230.4", "-18.5300"}, {"165", "0.0000"}, {"0.40", "47.0300"}};
    for (const Case& c : cases) {
        const Fixed paid = RoundByFormat(QStringLiteral("#######;; "), roundHalfUpHundredths(f(c.bought)));
        EXPECT_EQ(IftaTaxComputation::fuelTax(gallons - paid, f("2.85")).toString(), c.tax) << c.bought;
    }
    EXPECT_EQ(IftaTaxComputation::fleetMpg(f("500"), Fixed()).toString(), "0.0000");
    EXPECT_EQ(IftaTaxComputation::taxableGallons(f("500"), Fixed()).toString(), "0.0000");
}

TEST(TaxRounding, FuelTaxRoundsToFourDecimalsTiesToEvenThenToCents) {
    // 65 x 0.285 = 18.525 exactly: half up to 18.53 (a floating-point product lands below the half cent).
    EXPECT_EQ(IftaTaxComputation::fuelTax(f("65"), f("2.85")).toString(), "18.5300");
    EXPECT_EQ(IftaTaxComputation::fuelTax(f("55"), f("4.71")).toString(), "25.9100");  // 25.905
    EXPECT_EQ(IftaTaxComputation::fuelTax(f("-55"), f("4.71")).toString(), "-25.9100");
    // 3 x 0.00005 = 0.00015: to four decimals ties to even (0.0002), then 0.00.
    EXPECT_EQ(rateProduct(f("3"), f("0.0005"), Rounding::HalfEven).toString(), "0.0002");
}

}  // namespace
}  // namespace ledgrix::tax
