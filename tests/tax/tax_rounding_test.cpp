/*
 * Pins the rounding of fuel-tax figures with worked decimal cases, comparing printed text so that
 * the decimals kept are checked along with the value. The first tests call the rounding, rate and
 * IFTA functions directly, with no stored data. The StoredIntake tests first write rows or bind
 * values, then read them back through SQL or the rate arrays, so they also cover what a number
 * goes through on its way out of the database.
 */
#include "tax_fixture.h"

#include "tax/ifta_tax.h"
#include "tax/tax_rates.h"
#include "tax/tax_rounding.h"

#include <gtest/gtest.h>

namespace ledgrix::tax {
namespace {

// Both helpers dereference the parse result unchecked, so pass them only literals that parse.
Fixed f(const char* text) { return *Fixed::parse(text); }
Rate rate(const char* text) { return *Rate::fromText(text); }

TEST(TaxRounding, RoundByFormatRoundsHalfAwayAlsoToZero) {
    struct Case {
        const char* mask;
        const char* value;
        const char* expected;
    };
    // The ties tell half away from zero apart from half to even: 2.50 gives 3, where ties to even
    // would give 2, and 18.525 gives 18.53, not 18.52.
    const Case cases[] = {
        {"#######;; ", "100.40", "100.0000"}, {"#######;; ", "0.40", "0.0000"},   {"#######;; ", "2.50", "3.0000"},
        {"#######;; ", "-2.50", "-3.0000"},   {"#######;; ", "0.50", "1.0000"},   {"#######.##;; ", "18.525", "18.5300"},
        {"#######.##;; ", "-18.525", "-18.5300"}, {"#######.##;; ", "0.004", "0.0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundByFormat(QString::fromLatin1(c.mask), f(c.value)).toString(), c.expected) << c.mask << " " << c.value;
}

TEST(TaxRounding, CountedFuelIsUnsignedHalfUpToHundredths) {
    // The sign is dropped as well as the decimals cut: -25.005 counts as 25.01, the same as
    // 25.005.
    const std::pair<const char*, const char*> cases[] = {
        {"25.005", "25.0100"}, {"-25.005", "25.0100"}, {"150.004", "150.0000"}, {"50.004", "50.0000"}, {"0", "0.0000"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(countedFuelQuantity(f(in)).toString(), out) << in;
}

TEST(TaxRounding, ExactAmountKeepsNineDecimals) {
    EXPECT_EQ(rate("0.04").times(f("50.004")).toText(), "2.00016");
    EXPECT_EQ(rate("0.115").times(f("63")).toText(), "7.245");
    // One unit is 0.00001 here, so 28525 units read 0.28525; the amount below names its five
    // decimals itself.
    EXPECT_EQ(Rate::fromUnits(28525).toText(), "0.28525");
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
    // Traced for 100.40: the purchase rounds to 100 whole gallons, 165 - 100 leaves 65, and 65 x
    // 0.285 = 18.525 becomes 18.53. Buying 230.4 leaves -65 and the same amount as a credit, while
    // 0.40 rounds to 0, so all 165 gallons are taxed: 47.025 becomes 47.03.
    const Case cases[] = {{"100.40", "18.5300"}, {"230.4", "-18.5300"}, {"165", "0.0000"}, {"0.40", "47.0300"}};
    for (const Case& c : cases) {
        const Fixed paid = RoundByFormat(QStringLiteral("#######;; "), roundHalfUpHundredths(f(c.bought)));
        EXPECT_EQ(IftaTaxComputation::fuelTax(gallons - paid, rate("0.285")).toString(), c.tax) << c.bought;
    }
    // Zero gallons or zero miles per gallon would be a zero divisor; both functions answer zero
    // instead.
    EXPECT_EQ(IftaTaxComputation::fleetMpg(f("500"), Fixed()).toString(), "0.0000");
    EXPECT_EQ(IftaTaxComputation::taxableGallons(f("500"), Fixed()).toString(), "0.0000");
}

TEST(TaxRounding, FuelTaxRoundsToFourDecimalsTiesToEvenThenToCents) {
    // 65 x 0.285 = 18.525 exactly: half up to 18.53 (a floating-point product lands below the half cent).
    EXPECT_EQ(IftaTaxComputation::fuelTax(f("65"), rate("0.285")).toString(), "18.5300");
    EXPECT_EQ(IftaTaxComputation::fuelTax(f("55"), rate("0.471")).toString(), "25.9100");  // 25.905
    EXPECT_EQ(IftaTaxComputation::fuelTax(f("-55"), rate("0.471")).toString(), "-25.9100");
    // 3 x 0.00005 = 0.00015: to four decimals ties to even (0.0002), then 0.00.
    EXPECT_EQ(rate("0.00005").timesRounded(f("3"), Rounding::HalfEven).toString(), "0.0002");
}

using StoredIntake = test::TaxTest;

TEST_F(StoredIntake, StoredNumbersEnterAsTheEngineTakesThemIn) {
    // Miles with a fifth decimal, bound as decimal text: the bulk reading
    // rounds them as the engine does, half to even at four decimals.
    const char* texts[] = {"10.00005", "10.00015", "-10.00015", "10.00006", "7"};
    for (int i = 0; i < 5; ++i) miles(i + 1, 1, "IL", test::day(2024, 1, 5), texts[i]);
    auto s = sql::prepare(database(), QStringLiteral("SELECT TaxableMilesLoaded FROM zynTripMileage ORDER BY MileKey"));
    const char* expected[] = {"10.0000", "10.0002", "-10.0002", "10.0001", "7.0000"};
    // Rows are matched to the expected texts by position, so the query's ordering matters.
    for (const char* e : expected) {
        ASSERT_TRUE(s->step());
        EXPECT_EQ(sql::storedFixed(*s, 0)->toString(), e);
        // The bulk reading must agree with the column's own conversion, not just with the expected
        // text.
        EXPECT_EQ(sql::storedFixed(*s, 0), s->column(0).toFixed());
    }
}

// A stored amount is read with all its decimals and rounded to cents once,
// half away from zero: 6.00495 is 6.00, not 6.0050 and then 6.01.
TEST_F(StoredIntake, StoredAmountsRoundOnceToCents) {
    // 8.1049539 shows the double rounding: four decimals first would give 8.1050 and then 8.11. A
    // null reads as zero.
    const struct {
        db::Value stored;
        const char* cents;
    } cases[] = {{test::num("6.00495"), "6.0000"},  {test::num("0.30495"), "0.3000"},  {test::num("8.1049539"), "8.1000"},
                 {test::num("2.005"), "2.0100"},    {test::num("-12.345"), "-12.3500"}, {db::Value(7), "7.0000"},
                 {test::num("35.18325"), "35.1800"}, {db::Value(), "0.0000"}};
    for (const auto& c : cases) {
        // Decimal text stored as a number column stores it.
        auto s = sql::prepare(database(),
                              QStringLiteral("SELECT CASE WHEN typeof(?1) = 'text' THEN CAST(?1 AS REAL) ELSE ?1 END"),
                              {c.stored});
        ASSERT_TRUE(s->step());
        EXPECT_EQ(sql::storedCents(*s, 0).toString(), c.cents) << c.cents;
    }
    // A rate times gallons keeps its nine decimals until it is rounded.
    EXPECT_EQ(Rate::fromText("0.11575")->times(*Fixed::parse("70.0212")).toText(), "8.1049539");
    // This is the same figure as a stored case above, so a computed amount and a stored one reach
    // the same cents.
    EXPECT_EQ(Rate::fromText("0.11575")->times(*Fixed::parse("70.0212")).cents().toString(), "8.1000");
}

TEST_F(StoredIntake, TractorRatesKeepFiveDecimalsTiesToEven) {
    state({"OR", "Y", "N", nullptr, "T", "T", "T"});
    truck(101, "T101");
    truckRate("OR", 101, test::day(2024, 1, 1), test::day(2024, 3, 31), "0.123455", "0.123445");
    TaxRateArrays rates;
    // The lookup below reads what this call loads, so the load comes first.
    ASSERT_EQ(rates.LoadTruckRateArray(database(), Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 3, 31)), 1);
    TruckRateResult r;
    rates.GetStateTruckRate(QStringLiteral("OR"), 101, Date::fromYmd(2024, 2, 1), r);
    ASSERT_TRUE(r.Found);
    // Both rates are ties at the sixth decimal: 0.123455 goes up to the even 6, and 0.123445 stays
    // at the even 4.
    EXPECT_EQ(r.TaxRateLaden.toText(), "0.12346");
    EXPECT_EQ(r.TaxRateUnladen.toText(), "0.12344");
}

}  // namespace
}  // namespace ledgrix::tax
