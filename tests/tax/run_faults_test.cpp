// An IFTA run on a large fleet followed by a start-up, and runs that fail
// before or while they write.

#include "tax_fixture.h"

#include "tax/ifta_run.h"
#include "tax/state_mileage_taxes.h"
#include "tax/tax_rates.h"

namespace ledgrix::tax::test {
namespace {

using ui::MessageKind;

class RunFaultsTest : public TaxTest {
protected:
    std::int64_t rowsOf(const char* table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
};

// The weight-distance lines of a quarter carry tractor keys (here up to 1,100)
// far above the counter of their table: the next start-up must not take that
// for a damaged key table.
TEST_F(RunFaultsTest, AQuarterOfAHundredTractorsLeavesNoKeyTableAlarm) {
    company("T");
    state({"IL", "Y", "N", nullptr, "T", "T", "N", 1});
    state({"OR", "Y", "N", nullptr, "T", "T", "T", 2});
    rate({"IL", day(2024, 1, 1), day(2024, 3, 31), "0.455"});
    rate({"OR", day(2024, 1, 1), day(2024, 3, 31), "0"});
    for (int i = 1; i <= 100; ++i) {
        const int truckKey = 1000 + i;
        truck(truckKey, QStringLiteral("T%1").arg(truckKey).toLatin1().constData(), "80000");
        truckRate("OR", truckKey, day(2024, 1, 1), day(2024, 3, 31), "0.1");
        trip(i, truckKey, day(2024, 2, 1), day(2024, 2, 3));
        miles(2 * i - 1, i, "IL", day(2024, 2, 1), "500");
        miles(2 * i, i, "OR", day(2024, 2, 2), "250");
        fuel(i, i, "IL", day(2024, 2, 1), "100", "45.50");
    }
    tools.RebuildTableKeys();
    const StateTaxSet set = StateMileageTaxes(database(), rateArrays())
                                .DoCalculateOregonTaxes(QLatin1Char('Q'), 1, Date::fromYmd(2024, 1, 1),
                                                        Date::fromYmd(2024, 3, 31), false);
    ASSERT_EQ(set.TaxCalculationID, 1);
    EXPECT_TRUE(set.told.empty());
    ASSERT_EQ(rowsOf("statecalculation"), 100);
    const QStringList highest = row(QStringLiteral("SELECT MAX(ItemKey) FROM statecalculation"));
    ASSERT_EQ(highest, QStringList{"1100"});

    tools.CloseDB();
    EXPECT_FALSE(tools.KeyTableIntegrityIsBad());
    EXPECT_TRUE(tools.OpenDB()) << tools.lastError().toStdString();  // no box: the script fails on any
    // The counters the run drew from are sound, and none was lowered.
    EXPECT_EQ(row(QStringLiteral("SELECT NextKeyVal FROM Key WHERE TableName = 'STATECALCIDTABLE'")), QStringList{"2"});
}

// A rate table that lost its TaxRate column: the run stops with its reason
// and writes no set, no key and no mark.
TEST_F(RunFaultsTest, AMissingRateColumnIsReportedAndLeavesNothing) {
    quarter();
    seed(QStringLiteral("ALTER TABLE StateTaxRate DROP COLUMN TaxRate"));
    const QStringList keysBefore = row(QStringLiteral("SELECT group_concat(TableName || NextKeyVal) FROM Key"));
    const IftaRunResult result = IftaRun(database(), rateArrays()).run(firstQuarterRequest());
    EXPECT_EQ(result.outcome, IftaRunResult::Outcome::EndedEarly);
    ASSERT_EQ(result.told.size(), 1u);
    EXPECT_EQ(result.told.front().kind, ui::MessageKind::Error);
    EXPECT_TRUE(result.told.front().text.startsWith(RunNotStartedText)) << result.told.front().text.toStdString();
    EXPECT_TRUE(result.told.front().text.contains(QStringLiteral("TaxRate"))) << result.told.front().text.toStdString();
    EXPECT_EQ(rowsOf("taxid"), 0);
    EXPECT_EQ(rowsOf("truckcalcid"), 0);
    EXPECT_EQ(rowsOf("taxcalculation"), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TaxCalc = 1")), 0);
    EXPECT_EQ(row(QStringLiteral("SELECT group_concat(TableName || NextKeyVal) FROM Key")), keysBefore);
}

}  // namespace
}  // namespace ledgrix::tax::test
