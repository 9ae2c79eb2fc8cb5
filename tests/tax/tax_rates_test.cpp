/*
 * Checks how tax rates are read from the database into arrays and then looked up by jurisdiction
 * and day. The tests write rate rows through the fixture, load the arrays for a period, and
 * compare the loaded entries or the answers of the lookups. A load has to come before a lookup,
 * which answers from what the last load left in the shared rates member. Fleet rates and tractor
 * rates have a load and a lookup of their own, and the tractor entries also draw on the state and
 * truck rows.
 */
#include "tax_fixture.h"

#include "tax/tax_rates.h"

#include <vector>

namespace ledgrix::tax::test {
namespace {

Date d(int y, int m, int dd) { return Date::fromYmd(y, m, dd); }

// "IL 2024-01-01..2024-03-31 #1 r0.455" for each entry, in array order.
std::vector<std::string> entries(const TaxRateArrays& rates) {
    std::vector<std::string> out;
    // An entry without an end date prints nothing after the two dots, as in "OH 2024-02-15.. #2
    // r0.47".
    for (const taxRateStructureRecord& e : rates.rateEntries())
        out.push_back(e.StateId.toStdString() + " " + e.EffectiveDate.toIso() + ".." + e.EffectiveDateEnd.toIso() + " #" +
                      std::to_string(e.SeqNo) + " r" + e.TaxRate.toText().toStdString());
    return out;
}

class TaxRatesTest : public TaxTest {
protected:
    TaxRateArrays rates;
};

TEST_F(TaxRatesTest, LoadsEveryRateInForceDuringThePeriod) {
    // Quarterly rows as the pending-set update writes them, an open-ended current
    // row, and rows without end dates that a later row closes.
    rate({"IL", day(2023, 10, 1), day(2023, 12, 31), "0.44", nullptr, nullptr, 4, 2023, 4});
    rate({"IL", day(2024, 1, 1), day(2024, 3, 31), "0.455", nullptr, nullptr, 5});
    rate({"IL", day(2024, 4, 1), db::Value(), "0.467", nullptr, nullptr, 6, 2024, 2});
    // The load ends this open row on the day before the next OH row begins, 2024-02-14. The
    // January case expects the same end although the closing row starts after January, so the end
    // cannot be worked out from the rows inside the period alone.
    rate({"OH", day(2024, 1, 1), db::Value(), "0.385", nullptr, nullptr, 5});
    rate({"OH", day(2024, 2, 15), db::Value(), "0.47", nullptr, nullptr, 5});
    struct Case {
        Date start, end;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {d(2024, 1, 1), d(2024, 3, 31),
         {"IL 2024-01-01..2024-03-31 #1 r0.455", "OH 2024-01-01..2024-02-14 #1 r0.385", "OH 2024-02-15.. #2 r0.47"}},
        // a month of a quarterly rate
        {d(2024, 1, 1), d(2024, 1, 31), {"IL 2024-01-01..2024-03-31 #1 r0.455", "OH 2024-01-01..2024-02-14 #1 r0.385"}},
        // the open-ended current rates
        {d(2024, 4, 1), d(2024, 6, 30), {"IL 2024-04-01.. #1 r0.467", "OH 2024-02-15.. #1 r0.47"}},
        {d(2025, 7, 1), d(2025, 9, 30), {"IL 2024-04-01.. #1 r0.467", "OH 2024-02-15.. #1 r0.47"}},
        {d(2023, 10, 1), d(2023, 12, 31), {"IL 2023-10-01..2023-12-31 #1 r0.44"}},
        {d(2023, 7, 1), d(2023, 9, 30), {}},
    };
    for (const Case& c : cases) {
        // One object loads all the periods in turn, so an entry left from an earlier load would
        // show as a wrong count. SeqNo counts from 1 per jurisdiction among the loaded entries:
        // the OH rate of February 15 is #2 for the first quarter but #1 for the second.
        EXPECT_EQ(rates.LoadRateArray(database(), false, c.start, c.end), static_cast<int>(c.expected.size()));
        EXPECT_EQ(entries(rates), c.expected) << c.start.toIso();
    }
}

TEST_F(TaxRatesTest, LooksUpTheRateInForceOnTheDay) {
    rate({"OH", day(2024, 1, 1), day(2024, 2, 14), "0.385", "0.01", nullptr, 5});
    rate({"OH", day(2024, 2, 15), day(2024, 3, 31), "0.47", "0.02", nullptr, 6});
    // February 29 lies only in the first IN row and gives 0.33; March 1 lies in both and gives
    // 0.34.
    rate({"IN", day(2024, 1, 1), day(2024, 3, 31), "0.33", nullptr, nullptr, 5});
    rate({"IN", day(2024, 3, 1), day(2024, 3, 31), "0.34", nullptr, nullptr, 6});  // overlaps: the later wins
    ASSERT_EQ(rates.LoadRateArray(database(), false, d(2024, 1, 1), d(2024, 3, 31)), 4);
    EXPECT_EQ(rates.GetStateRateCount(QStringLiteral("OH")), 2);
    EXPECT_EQ(rates.GetStateRateCount(QStringLiteral("WI")), 0);
    struct Case {
        const char* state;
        Date date;
        bool found;
        int seq;
        const char* rate;
        int set;
    };
    const Case cases[] = {
        {"OH", d(2024, 1, 1), true, 1, "0.385", 5},  {"OH", d(2024, 2, 14), true, 1, "0.385", 5},
        {"OH", d(2024, 2, 15), true, 2, "0.47", 6}, {"OH", d(2024, 3, 31), true, 2, "0.47", 6},
        {"OH", d(2024, 4, 1), false, 0, "0", 0}, {"IN", d(2024, 2, 29), true, 1, "0.33", 5},
        {"IN", d(2024, 3, 1), true, 2, "0.34", 6},  {"WI", d(2024, 3, 1), false, 0, "0", 0},
    };
    for (const Case& c : cases) {
        StateRateResult r;
        // The result starts as a hit at a rate of 9, so a lookup that finds nothing must clear it:
        // OH on April 1 has to come back not found, at rate 0.
        r.Found = true;
        r.TaxRate = Rate::fromUnits(900000);
        rates.GetStateRate(QString::fromLatin1(c.state), c.date, r);
        EXPECT_EQ(r.Found, c.found) << c.state << " " << c.date.toIso();
        EXPECT_EQ(r.SeqNo, c.seq) << c.state << " " << c.date.toIso();
        EXPECT_EQ(r.TaxRate.toText().toStdString(), c.rate) << c.state << " " << c.date.toIso();
        EXPECT_EQ(r.TaxRateSetNo, c.set) << c.state << " " << c.date.toIso();
    }
}

TEST_F(TaxRatesTest, KeepsFiveDecimalsOfARate) {
    rate({"PA", day(2024, 1, 1), day(2024, 3, 31), "0.28525", "0.04125", "0.01234"});
    ASSERT_EQ(rates.LoadRateArray(database(), false, d(2024, 1, 1), d(2024, 3, 31)), 1);
    const taxRateStructureRecord& e = rates.rateEntries().front();
    // A unit is one hundred-thousandth, so 0.28525 is held as the whole number 28525 and keeps its
    // fifth decimal.
    EXPECT_EQ(e.TaxRate.units(), 28525);
    EXPECT_EQ(e.FuelSurchargeRate.units(), 4125);
    EXPECT_EQ(e.WeightDistanceTaxRate.units(), 1234);
}

TEST_F(TaxRatesTest, TemporaryRatesComeFromThePendingSet) {
    rate({"IL", day(2024, 1, 1), day(2024, 3, 31), "0.455"});
    rate({"IL", day(2024, 1, 1), day(2024, 3, 31), "0.5"}, "EditTaxRate");
    ASSERT_EQ(rates.LoadRateArray(database(), true, d(2024, 1, 1), d(2024, 3, 31)), 1);
    EXPECT_EQ(rates.rateEntries().front().TaxRate.toText(), "0.5");
    // The 0.455 row stays in the regular table, so a count of 0 shows that a temporary load does
    // not fall back on it.
    seed(QStringLiteral("DELETE FROM EditTaxRate"));
    EXPECT_EQ(rates.LoadRateArray(database(), true, d(2024, 1, 1), d(2024, 3, 31)), 0);
}

TEST_F(TaxRatesTest, TractorRatesCoverTheWholePeriod) {
    state({"OR", "Y", "N", nullptr, "T", "T", "T"});
    state({"ID", "Y", "N", nullptr, "T", "T", "F"});
    state({"IL"});
    truck(101, "T101", "80000");
    truck(102, "T102");
    truck(103, "T103", "60000");
    truckRate("OR", 101, day(2024, 1, 1), day(2024, 3, 31), "0.0585");
    // A tractor's rate has to be in force from the first day of the period to be loaded. This one
    // begins on February 15, so T102 has no OR entry and is not found even on March 1, a day the
    // row does cover.
    truckRate("OR", 102, day(2024, 2, 15), db::Value(), "0.06");  // starts inside the quarter
    truckRate("OR", 103, day(2023, 10, 1), db::Value(), "0.05");   // open-ended, covers it
    // The ID entries take 0.0225, the weight-distance rate, as their laden rate and not the 0.32
    // fuel-tax rate. Their weight comes from the truck row: 80000 for T101, 0 for T102, which has
    // none.
    rate({"ID", day(2024, 1, 1), day(2024, 3, 31), "0.32", nullptr, "0.0225"});
    // OR: two tractors; ID (fleet): one entry per tractor.
    ASSERT_EQ(rates.LoadTruckRateArray(database(), d(2024, 1, 1), d(2024, 3, 31)), 5);
    struct Case {
        const char* state;
        int truck;
        Date date;
        bool found;
        const char* laden;
        const char* weight;
    };
    const Case cases[] = {
        {"OR", 101, d(2024, 1, 1), true, "0.0585", "0.0000"}, {"OR", 102, d(2024, 3, 1), false, "0", "0.0000"},
        {"OR", 103, d(2024, 1, 1), true, "0.05", "0.0000"},   {"ID", 101, d(2024, 1, 1), true, "0.0225", "80000.0000"},
        {"ID", 102, d(2024, 1, 1), true, "0.0225", "0.0000"}, {"ID", 103, d(2024, 4, 1), false, "0", "0.0000"},
    };
    for (const Case& c : cases) {
        TruckRateResult r;
        rates.GetStateTruckRate(QString::fromLatin1(c.state), c.truck, c.date, r);
        EXPECT_EQ(r.Found, c.found) << c.state << c.truck;
        EXPECT_EQ(r.TaxRateLaden.toText().toStdString(), c.laden) << c.state << c.truck;
        EXPECT_EQ(r.WeightLaden.toString(), c.weight) << c.state << c.truck;
    }
    const auto& all = rates.truckRateEntries();
    std::vector<int> fleetSeq;
    for (const auto& e : all)
        if (e.StateId == QLatin1String("ID")) fleetSeq.push_back(e.SeqNo);
    // SeqNo runs on over the tractors of a jurisdiction instead of starting again at 1 for each
    // tractor.
    EXPECT_EQ(fleetSeq, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(rates.hasTruckRateOn(QStringLiteral("OR"), d(2024, 1, 1)));
    // A fleet jurisdiction without a covering rate still gets entries, which never match.
    EXPECT_EQ(rates.LoadTruckRateArray(database(), d(2024, 4, 1), d(2024, 6, 30)), 5);
    // The five entries are now three for ID and two for OR: T101's OR rate ended on March 31,
    // while T102's covers the whole second quarter.
    TruckRateResult r;
    rates.GetStateTruckRate(QStringLiteral("ID"), 101, d(2024, 5, 1), r);
    EXPECT_FALSE(r.Found);
    EXPECT_FALSE(rates.hasTruckRateOn(QStringLiteral("ID"), d(2024, 5, 1)));
}

}  // namespace
}  // namespace ledgrix::tax::test
