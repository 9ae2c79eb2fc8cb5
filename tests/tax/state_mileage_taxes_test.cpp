// The five weight-distance routines, each with its own rounding.

#include "tax_fixture.h"

#include "tax/state_mileage_taxes.h"
#include "tax/tax_form_support.h"
#include "tax/tax_rates.h"

#include <vector>

namespace ledgrix::tax::test {
namespace {

using ui::MessageKind;

// Gives the plain Date that the routines take as period bounds. Rows for the database use day()
// instead, whose result goes straight into a column.
Date d(int y, int m, int dd) { return Date::fromYmd(y, m, dd); }

using Routine = StateTaxSet (StateMileageTaxes::*)(QChar, int, Date, Date, bool);

// The routines as the state tax dialog uses them: what a routine found is
// shown, in order, and the id of its set returned.
class TellingRoutines {
public:
    // Takes the routines by value and moves them in, so the wrapper owns its copy and can be built
    // from a temporary, as taxes() does.
    explicit TellingRoutines(StateMileageTaxes routines) : m_routines(std::move(routines)) {}
    // Calls one routine through its member pointer and hands its messages to tellAll() before
    // returning, so that script.expect() can check their kind, text and order. The caller keeps
    // just the set id, which is 0 when no set was written. If the routine throws, nothing is told
    // and the exception reaches the test, as AFailedRunLeavesNoSet needs.
    std::int32_t run(Routine routine, QChar letter, int number, Date start, Date end, bool silent) {
        // The parentheses around the member access are required: a call binds tighter than .*, so
        // without them the line would try to call the pointer itself and would not compile.
        const StateTaxSet set = (m_routines.*routine)(letter, number, start, end, silent);
        tellAll(set.told);
        return set.TaxCalculationID;
    }
    std::int32_t DoCalculateOregonTaxes(QChar l, int n, Date s, Date e, bool silent) {
        return run(&StateMileageTaxes::DoCalculateOregonTaxes, l, n, s, e, silent);
    }
    std::int32_t DoCalculateIdahoTaxes(QChar l, int n, Date s, Date e, bool silent) {
        return run(&StateMileageTaxes::DoCalculateIdahoTaxes, l, n, s, e, silent);
    }
    std::int32_t DoCalculateKentuckyTaxes(QChar l, int n, Date s, Date e, bool silent) {
        return run(&StateMileageTaxes::DoCalculateKentuckyTaxes, l, n, s, e, silent);
    }
    std::int32_t DoCalculateNewMexicoTaxes(QChar l, int n, Date s, Date e, bool silent) {
        return run(&StateMileageTaxes::DoCalculateNewMexicoTaxes, l, n, s, e, silent);
    }
    std::int32_t DoCalculateNewYorkTaxes(QChar l, int n, Date s, Date e, bool silent) {
        return run(&StateMileageTaxes::DoCalculateNewYorkTaxes, l, n, s, e, silent);
    }

private:
    StateMileageTaxes m_routines;
};

// Calls real routines on a small database and compares the rows they store. The base set-up holds
// tractors and trips alone. Each test adds the state row, the rates and the miles it needs, so a
// missing rate or mileage row is part of the case under test.
class StateTaxesTest : public TaxTest {
protected:
    // Each tractor has one trip in its own month of the first quarter of 2024: trip 1 is tractor
    // 101 in January, trip 2 is 102 in February and trip 3 is 103 in March. T102 has no weight,
    // which the New Mexico test needs to get the default of 80000 and its warning.
    StateTaxesTest() {
        truck(101, "T101", "80000");
        truck(102, "T102");
        truck(103, "T103", "60000");
        trip(1, 101, day(2024, 1, 2), day(2024, 1, 20));
        trip(2, 102, day(2024, 2, 2), day(2024, 2, 20));
        trip(3, 103, day(2024, 3, 2), day(2024, 3, 20));
    }
    // Each call makes new routine objects, so a second run in the same test keeps nothing from the
    // first but the database and whatever rates were loaded through rateArrays().
    TellingRoutines taxes() { return TellingRoutines(StateMileageTaxes(database(), rateArrays())); }
    // "ItemKey TML TME NTML NTME LadenWeight LadenRate UnladenRate TaxDue OtherTax" per line.
    std::vector<QString> lines(std::int32_t set) {
        // The rows are ordered by tractor key, so the expected lines stay in that order whatever
        // order a routine wrote them in.
        std::vector<QString> out;
        // The casts let the database turn its numbers into text, so 20 reads 20.0 and no floating
        // point comparison is needed. A column without a value becomes an empty part and shows as
        // an extra blank: in "0.0  0.1  10.01 " the laden weight, the unladen rate and the other
        // tax are empty.
        auto s = sql::prepare(database(),
                              QStringLiteral("SELECT ItemKey, CAST(TaxableMilesLoaded AS TEXT), CAST(TaxableMilesEmpty AS TEXT), "
                                             "CAST(NonTaxableMilesLoaded AS TEXT), CAST(NonTaxableMilesEmpty AS TEXT), "
                                             "CAST(LadenWeight AS TEXT), CAST(LadenRate AS TEXT), CAST(UnladenRate AS TEXT), "
                                             "CAST(TaxDue AS TEXT), CAST(OtherTax AS TEXT) FROM statecalculation "
                                             "WHERE TaxCalculationID = ? ORDER BY ItemKey"),
                              {db::Value(set)});
        while (s->step()) {
            QStringList parts;
            for (int i = 0; i < s->columnCount(); ++i) parts << s->column(i).toString();
            out.push_back(parts.join(QLatin1Char(' ')));
        }
        return out;
    }
    // Tractor set 7 of the first quarter, with one line: `tml` miles of the tractor in `state`.
    void quarterTractorSet(int truckKey, const char* state, const char* tml) {
        // Year 2024, period 1, type Q and the quarter's dates must agree with the arguments of the
        // run, since New Mexico looks for a tractor set of the same period.
        insert("truckcalcid",
               {"TruckCalculationID", "CalculationDate", "TaxYear", "StartDate", "EndDate", "TaxPeriodNumber",
                "PeriodType"},
               {db::Value(7), day(2024, 5, 1), db::Value(2024), day(2024, 1, 1), day(2024, 3, 31), db::Value(1),
                db::Value("Q")});
        // The type F makes this a line whose miles count. In the New Mexico test the miles of F
        // and M lines are taxed, and those of an S line are not.
        insert("truckcalculation",
               {"TruckKey", "StateId", "SeqNo", "TruckCalculationID", "TaxType", "TaxableMilesLoaded"},
               {db::Value(truckKey), db::Value(state), db::Value(1), db::Value(7), db::Value("F"), num(tml)});
    }
    static constexpr QChar Q = QLatin1Char('Q');
    // The rates in these tests run over the same dates, so they are in force for the whole run
    // unless a test moves them.
    const Date start = d(2024, 1, 1), end = d(2024, 3, 31);
};

// Two roundings follow each other, and the order shows in the cents: 10.00495 rounded once would
// be 10.00, but by way of 10.0050 it becomes 10.01. A tie at the fourth decimal goes to the even
// digit (58.52925 to 58.5292, 10.00495 to 10.0050), while a tie at the cents goes up (10.0050 to
// 10.01).
TEST_F(StateTaxesTest, OregonRoundsToFourDecimalsThenToCents) {
    // The last value chooses where the rate comes from: T is the tractor's own rate, F the fleet's
    // rate and N no rate. The value before it says which miles are taxed: T the taxable ones, A
    // all of them.
    state({"OR", "Y", "N", nullptr, "T", "T", "T"});
    truckRate("OR", 101, day(2024, 1, 1), day(2024, 3, 31), "0.1");
    truckRate("OR", 103, day(2024, 1, 1), day(2024, 3, 31), "0.0585");
    miles(1, 1, "OR", day(2024, 1, 3), "100.0495", nullptr, "20");  // non-taxable miles are not taxed
    // Oregon still writes a line for this tractor, with rate 0.0 and tax 0.0, and no box is
    // expected. New York and Idaho warn in the same case and write no line.
    miles(2, 2, "OR", day(2024, 2, 3), "500");                      // tractor 102 has no Oregon rate
    miles(3, 3, "OR", day(2024, 3, 3), "1000.5");
    trip(4, 999, day(2024, 3, 5), day(2024, 3, 6));                 // its tractor is gone: left out
    // These 70 miles must show up in none of the lines. Idaho differs here and does write a line
    // for tractor 999.
    miles(4, 4, "OR", day(2024, 3, 5), "70");
    const std::int32_t set = taxes().DoCalculateOregonTaxes(Q, 1, start, end, false);
    ASSERT_EQ(set, 1);
    // The header keeps the letter and number that were passed in. The calculation date is a
    // constant in the expected row, so it has to come from a fixed clock and not from the day the
    // test runs.
    EXPECT_EQ(row(QStringLiteral("SELECT StateId, CAST(CalculationDate AS TEXT), TaxPeriodNumber, TaxYear, IntervalType "
                                 "FROM statecalcid")),
              (QStringList{"OR", "2024-05-15", "1", "2024", "Q"}));
    // 100.0495 x 0.1 = 10.00495 -> 10.0050 -> 10.01; 1,000.5 x 0.0585 = 58.52925 -> 58.5292 -> 58.53
    EXPECT_EQ(lines(set), (std::vector<QString>{"101 100.0495 0.0 20.0 0.0  0.1  10.01 ",
                                                "102 500.0 0.0 0.0 0.0  0.0  0.0 ",
                                                "103 1000.5 0.0 0.0 0.0  0.0585  58.53 "}));
}

// The rate begins on February 1 and the run on January 1, so it is not in force for the run,
// although the miles of February 3 fall inside it. Both runs return 0 and leave no header behind.
TEST_F(StateTaxesTest, OregonWithoutARateInForceAsksForRates) {
    state({"OR", "Y", "N", nullptr, "T", "T", "T"});
    state({"ID", "Y", "N", nullptr, "T", "T", "F"});  // other weight-distance rates exist
    truckRate("OR", 101, day(2024, 2, 1), day(2024, 3, 31), "0.1");  // starts after the start date
    miles(1, 1, "OR", day(2024, 2, 3), "100");
    // One box is queued for two runs: the first uses it up, and the silent one must not ask for
    // another.
    script.expect(MessageKind::Error, "You must replicate tax rates before you can calculate taxes.");
    EXPECT_EQ(taxes().DoCalculateOregonTaxes(Q, 1, start, end, false), 0);
    EXPECT_EQ(taxes().DoCalculateOregonTaxes(Q, 1, start, end, true), 0);  // silent: no box
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalcid")), 0);
}

// Non-taxable miles are taxed here too, so tractor 102 pays on 100 + 50 miles. The tax is stored
// with four decimals and is not cut to cents as Oregon's is.
TEST_F(StateTaxesTest, IdahoFleetRateKeepsFourDecimals) {
    state({"ID", "Y", "N", nullptr, "T", "A", "F"});  // all miles
    // The miles are multiplied by the last figure, 0.0225. The 0.32 takes no part in the lines
    // below.
    rate({"ID", day(2024, 1, 1), day(2024, 3, 31), "0.32", nullptr, "0.0225"});
    miles(1, 1, "ID", day(2024, 1, 3), "2345.67");
    miles(2, 2, "ID", day(2024, 2, 3), "100", nullptr, "50");
    trip(4, 999, day(2024, 3, 5), day(2024, 3, 6));  // every trip's tractor, even one that is gone
    miles(4, 4, "ID", day(2024, 3, 5), "10");
    // Has to follow rate(), or the array would be filled without Idaho's row. Kentucky's test
    // makes no such call, because that routine loads its own rates.
    rateArrays().LoadRateArray(database(), false, start, end);  // as the caller loads it
    const std::int32_t set = taxes().DoCalculateIdahoTaxes(Q, 1, start, end, false);
    // 2,345.67 x 0.0225 = 52.777575 -> 52.7776; 150 x 0.0225 = 3.375
    EXPECT_EQ(lines(set), (std::vector<QString>{"101 2345.67 0.0 0.0 0.0  0.0225  52.7776 ",
                                                "102 100.0 0.0 50.0 0.0  0.0225  3.375 ",
                                                "999 10.0 0.0 0.0 0.0  0.0225  0.225 "}));
}

// The product has exactly five decimals and is stored whole. With Idaho's four decimals the last
// digit would be lost.
TEST_F(StateTaxesTest, KentuckyLoadsItsRatesAndKeepsFiveDecimals) {
    state({"KY", "Y", "N", nullptr, "T", "T", "F"});
    rate({"KY", day(2024, 1, 1), day(2024, 3, 31), "0.246", nullptr, "0.0285"});
    miles(1, 1, "KY", day(2024, 1, 3), "1234.5");
    // Empties the array first, so that the rate of 0.0285 in the result can only come from a load
    // made by the routine itself.
    rateArrays().DiscardRateArray();
    const std::int32_t set = taxes().DoCalculateKentuckyTaxes(Q, 1, start, end, false);
    // 1,234.5 x 0.0285 = 35.18325
    EXPECT_EQ(lines(set), (std::vector<QString>{"101 1234.5 0.0 0.0 0.0  0.0285  35.18325 "}));
}

// Loaded miles use the rate 0.0175 and their tax goes to TaxDue. Empty miles use 0.0055 and theirs
// goes to OtherTax. Each of the two is rounded for itself, in Oregon's two steps.
TEST_F(StateTaxesTest, NewYorkTaxesLoadedAndEmptyMilesApart) {
    state({"NY", "Y", "N", nullptr, "T", "T", "T"});
    truckRate("NY", 101, day(2024, 1, 1), day(2024, 3, 31), "0.0175", "0.0055", 80000, 30000);
    miles(1, 1, "NY", day(2024, 1, 3), "1000.3", "200");
    // This tractor gets the warning and no line, so the set holds tractor 101 alone.
    miles(2, 3, "NY", day(2024, 3, 3), "10");  // tractor 103 has no New York rate
    script.expect(MessageKind::Error,
                  "New York State Tax Calculation: Unable to locate a rate for truck T103.\r\nProcessing will "
                  "continue with the next truck, however this calculation will not be complete and should not be "
                  "used in reports.\r\nThis error is typically caused by setting the MileageTaxBasis to \"None\" for "
                  "New York on the menu Utility->State Tax Options->Edit State Codes.");
    const std::int32_t set = taxes().DoCalculateNewYorkTaxes(Q, 1, start, end, true);  // warnings show even silently
    // 1,000.3 x 0.0175 = 17.50525 -> 17.5052 -> 17.51; 200 x 0.0055 = 1.10
    EXPECT_EQ(lines(set), (std::vector<QString>{"101 1000.3 200.0 0.0 0.0 80000.0 0.0175 0.0055 17.51 1.1"}));
    // Read separately because lines() does not select this column. The 30000 comes from the
    // tractor's rate row.
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(UnLadenWeight AS TEXT) FROM statecalculation")), QStringList{"30000.0"});
}

// No trip miles are written for New Mexico in this test: the routine reads them from the lines of
// a tractor tax set. Every tractor gets a line here, even T103 without miles, since the fleet rate
// applies to all three and the period does have New Mexico miles.
TEST_F(StateTaxesTest, NewMexicoTakesMilesFromTheTractorSetOfThePeriod) {
    state({"NM", "Y", "N", nullptr, "T", "T", "F"});
    rate({"NM", day(2024, 1, 1), day(2024, 3, 31), "0.21", nullptr, "0.0123"});
    // The two headers differ in nothing but their id. If set 6 were taken, tractor 101 would show
    // 999 miles instead of 300.
    for (int set : {6, 7})
        insert("truckcalcid", {"TruckCalculationID", "CalculationDate", "TaxYear", "StartDate", "EndDate",
                               "TaxPeriodNumber", "PeriodType"},
               {db::Value(set), day(2024, 5, 1), db::Value(2024), day(2024, 1, 1), day(2024, 3, 31), db::Value(1),
                db::Value("Q")});
    auto line = [&](int set, int truckKey, int seq, const char* type, const char* tml) {
        insert("truckcalculation", {"TruckKey", "StateId", "SeqNo", "TruckCalculationID", "TaxType", "TaxableMilesLoaded"},
               {db::Value(truckKey), db::Value("NM"), db::Value(seq), db::Value(set), db::Value(type), num(tml)});
    };
    line(6, 101, 1, "F", "999");  // an older set of the same period
    line(7, 101, 1, "F", "300");
    // If this line were counted as well, tractor 101 would have 600 miles and a tax of 7.38
    // instead of 3.69.
    line(7, 101, 2, "S", "300");  // a surcharge line repeats its rate line's miles
    line(7, 102, 1, "M", "200");
    rateArrays().LoadRateArray(database(), false, start, end);
    // T102 is the tractor without a weight. Its line then stores the default of 80000, while T103
    // keeps its own 60000.
    script.expect(MessageKind::Warning,
                  "Note: One or more tractors do not have a value in the Tax Weight field. \r\nThe default weight of "
                  "80000 was used where Tax Weight was not specified.\r\nTo prevent this message from being displayed "
                  "in the future set the Tax Weight \r\nIn the Utility->Edit->Tractors screen for each tractor.");
    const std::int32_t set = taxes().DoCalculateNewMexicoTaxes(Q, 1, start, end, false);
    // Every tractor, lightest first: 200 x 0.0123 = 2.46, none, 300 x 0.0123 = 3.69.
    EXPECT_EQ(lines(set), (std::vector<QString>{"101 300.0 0.0 0.0 0.0 80000.0 0.0123  3.69 ",
                                                "102 200.0 0.0 0.0 0.0 80000.0 0.0123  2.46 ",
                                                "103 0.0 0.0 0.0 0.0 60000.0 0.0123  0.0 "}));
    // Settles the first run's warning before the next box is queued, so the two runs cannot be
    // mixed up.
    script.verify();
    script.expect(MessageKind::Error,
                  "You must perform a tax calculation for all state/vehicles (Menu: Actions->Calculate Taxes->IFTA) "
                  "for the \r\nspecified time period before you can calculate New Mexico taxes.");
    // Sets 6 and 7 cover the quarter. A monthly run with the same start date finds no set of its
    // own period, so it tells the clerk and returns 0.
    EXPECT_EQ(taxes().DoCalculateNewMexicoTaxes(QLatin1Char('M'), 1, start, d(2024, 1, 31), false), 0);
}

// Tractor rates in New Mexico: a tractor without New Mexico miles needs no
// rate; one with miles and no rate still draws the warning.
TEST_F(StateTaxesTest, NewMexicoWarnsOnlyForATractorWithMilesThere) {
    state({"NM", "Y", "N", nullptr, "T", "T", "T"});
    truckRate("NM", 101, day(2024, 1, 1), day(2024, 3, 31), "0.0153");
    // One tractor with miles in the state is enough for a set to be written. That is why T101's
    // zero line appears here but not in the next test.
    quarterTractorSet(102, "NM", "200");
    script.expect(MessageKind::Error,
                  "New Mexico State Tax Calculation: Unable to locate a rate for truck T102.\r\nProcessing will "
                  "continue with the next truck, however this calculation will not be complete and should not be "
                  "used in reports.\r\nThis error is typically caused by setting the MileageTaxBasis to \"None\" for "
                  "New Mexico on the menu Utility->State Tax Options->Edit State Codes.");
    const std::int32_t set = taxes().DoCalculateNewMexicoTaxes(Q, 1, start, end, true);
    // T101: no miles, a rate: its zero line. T102: miles, no rate: warned. T103: neither: nothing.
    EXPECT_EQ(lines(set), (std::vector<QString>{"101 0.0 0.0 0.0 0.0 80000.0 0.0153  0.0 "}));
}

// A quarter in which no tractor drove in New Mexico writes no New Mexico set:
// neither the zero lines of the tractors with a rate nor, when none has one,
// the bare header that the set picker and the posting would stumble over.
TEST_F(StateTaxesTest, NewMexicoWritesNoSetForAPeriodWithoutNewMexicoMiles) {
    state({"OR", "Y", "N", nullptr, "T", "T", "T"});  // so that tractor rates exist at all
    truckRate("OR", 101, day(2024, 1, 1), day(2024, 3, 31), "0.1");
    truckRate("NM", 101, day(2024, 1, 1), day(2024, 3, 31), "0.0153");
    // A tractor set for the quarter does exist, so the routine gets past the demand for one. What
    // the set lacks is a line for New Mexico.
    quarterTractorSet(101, "OR", "200");
    for (const char* basis : {"T", "F"}) {  // tractor 101 has a rate; no fleet rate: no tractor has one
        // The state row is written anew on each pass with another rate basis, so the old one has
        // to go first.
        seed(QStringLiteral("DELETE FROM zynState WHERE StateId = 'NM'"));
        state({"NM", "Y", "N", nullptr, "T", "T", basis});
        EXPECT_EQ(taxes().DoCalculateNewMexicoTaxes(Q, 1, start, end, false), 0) << basis;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalcid")), 0) << basis;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalculation")), 0) << basis;
    }
    // Both runs were loud, so an empty log also shows that a quarter without miles there is no
    // error to the clerk.
    EXPECT_TRUE(script.log().empty());
}

// Six tractors have miles and no rate, but the warnings stop at the fifth, so T106 is never named.
// The header stays without lines, unlike a New Mexico quarter without miles, where no header is
// written.
TEST_F(StateTaxesTest, NoRateBasisWarnsFiveTimesAndKeepsTheHeader) {
    state({"ID", "Y", "N", nullptr, "T", "T", "N"});
    state({"OR", "Y", "N", nullptr, "T", "T", "T"});  // so that tractor rates exist at all
    truckRate("OR", 101, day(2024, 1, 1), day(2024, 3, 31), "0.1");
    // Brings the tractors without a rate to six, one more than the number of warnings. For these
    // three the trip key equals the tractor key.
    for (int k = 104; k <= 106; ++k) {
        truck(k, QString(QStringLiteral("T%1")).arg(k).toLatin1().constData());
        trip(k, k, day(2024, 1, 2), day(2024, 1, 3));
    }
    int key = 1;
    // The list holds trip keys, not tractor keys: trips 1 to 3 belong to tractors 101 to 103.
    for (int t : {1, 2, 3, 104, 105, 106}) miles(key++, t, "ID", day(2024, 1, 2), "10");
    const char* ids[] = {"T101", "T102", "T103", "T104", "T105"};
    for (int i = 0; i < 5; ++i) {
        QString text = QStringLiteral("Idaho State Tax Calculation: Unable to locate a rate for truck ") +
                       QString::fromLatin1(ids[i]) +
                       QStringLiteral(".\r\nProcessing will continue with the next truck, however this calculation "
                                      "will not be complete and should not be used in reports.\r\nThis error is "
                                      "typically caused by setting the MileageTaxBasis to \"None\" for Idaho on the "
                                      "menu Utility->State Tax Options->Edit State Codes.");
        // Only the fifth box, at index 4, carries this sentence, so the clerk knows that more
        // tractors may be affected.
        if (i == 4) text += QStringLiteral("\r\nThis is the last warning you will receive for this error during this calculation.");
        script.expect(MessageKind::Error, text);
    }
    // The run is silent, yet the five rate warnings are told all the same.
    const std::int32_t set = taxes().DoCalculateIdahoTaxes(Q, 1, start, end, true);
    EXPECT_EQ(set, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalcid")), 1);
    EXPECT_TRUE(lines(set).empty());
}

// A routine shows no box itself: what it found comes back with its set,
// for its dialog to show (none when run silently but the rate warnings).
TEST_F(StateTaxesTest, TheRoutinesShowNoBoxAndReturnWhatTheyFound) {
    state({"ID", "Y", "N", nullptr, "T", "T", "N"});
    state({"OR", "Y", "N", nullptr, "T", "T", "T"});
    miles(1, 1, "ID", day(2024, 1, 3), "10");
    // Used without TellingRoutines, so nothing passes the messages on and they can be read from
    // the set itself.
    StateMileageTaxes routines(database(), rateArrays());
    StateTaxSet set = routines.DoCalculateOregonTaxes(Q, 1, start, end, false);
    EXPECT_EQ(set.TaxCalculationID, 0);
    ASSERT_EQ(set.told.size(), 1u);
    EXPECT_EQ(set.told[0].kind, MessageKind::Error);
    EXPECT_EQ(set.told[0].text, QStringLiteral("You must replicate tax rates before you can calculate taxes."));
    EXPECT_TRUE(routines.DoCalculateOregonTaxes(Q, 1, start, end, true).told.empty());
    // Some tractor rate has to exist before the Idaho run reaches its own tractors. An Oregon rate
    // will do, though Idaho has no use for it.
    truckRate("OR", 101, day(2024, 1, 1), day(2024, 3, 31), "0.1");
    // A new object is made after the rate is stored, so nothing kept from the two Oregon runs can
    // decide the outcome.
    set = StateMileageTaxes(database(), rateArrays()).DoCalculateIdahoTaxes(Q, 1, start, end, true);
    EXPECT_EQ(set.TaxCalculationID, 1);
    ASSERT_EQ(set.told.size(), 1u);
    EXPECT_TRUE(set.told[0].text.startsWith(
        QStringLiteral("Idaho State Tax Calculation: Unable to locate a rate for truck T101.\r\n")));
    EXPECT_TRUE(script.log().empty());
}

TEST_F(StateTaxesTest, AFailedRunLeavesNoSet) {
    state({"OR", "Y", "N", nullptr, "T", "T", "T"});
    truckRate("OR", 101, day(2024, 1, 1), day(2024, 3, 31), "0.1");
    miles(1, 1, "OR", day(2024, 1, 3), "100");
    // The abort undoes the failing insert alone and leaves earlier statements of the transaction
    // in place. The header is therefore gone only if the routine takes back its own work when a
    // line fails.
    seed(QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON statecalculation "
                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_THROW(taxes().DoCalculateOregonTaxes(Q, 1, start, end, false), db::DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalcid")), 0);
}

// A trip whose tractor is blank (a field recreated empty) would drop its
// miles (Oregon, New York) or tax them for no tractor (Idaho, Kentucky): each
// routine stops with one box and writes nothing: it throws the box's text
// for its dialog to show, or run silently leaves the box to the calling run.
TEST_F(StateTaxesTest, ATripWithoutItsTractorStopsEveryRoutineWithOneBox) {
    state({"OR", "Y", "N", nullptr, "T", "T", "T"});
    state({"ID", "Y", "N", nullptr, "T", "T", "F"});
    state({"KY", "Y", "N", nullptr, "T", "T", "T"});
    state({"NY", "Y", "N", nullptr, "T", "T", "T"});
    rate({"ID", day(2024, 1, 1), day(2024, 3, 31), "0", nullptr, "0.025"});
    rate({"KY", day(2024, 1, 1), day(2024, 3, 31), "0", nullptr, nullptr});
    // Every tractor has a rate in these three states, so a blank tractor is the one thing left
    // that can stop a run.
    for (const char* code : {"OR", "KY", "NY"})
        for (int truck : {101, 102, 103}) truckRate(code, truck, day(2024, 1, 1), day(2024, 3, 31), "0.1", "0.05");
    // Twelve rows, three for each of four states, each with its own key. The dates run from
    // January 3 to 5 and so lie inside the quarter.
    int key = 1;
    for (const char* code : {"OR", "ID", "KY", "NY"})
        for (int t : {1, 2, 3}) miles(key++, t, code, day(2024, 1, 2 + t), "100");
    // Two trips are made blank, yet the message below names trip 2 alone: the first one found ends
    // the run.
    seed(QStringLiteral("UPDATE zynTrip SET TruckNo = NULL WHERE TripKey IN (2, 3)"));
    // New Mexico is not in this list, since it takes its miles from a tractor set and not from
    // trips.
    for (const Routine routine : {&StateMileageTaxes::DoCalculateOregonTaxes, &StateMileageTaxes::DoCalculateIdahoTaxes,
                                  &StateMileageTaxes::DoCalculateKentuckyTaxes,
                                  &StateMileageTaxes::DoCalculateNewYorkTaxes}) {
        StateMileageTaxes routines(database(), rateArrays());
        try {
            (routines.*routine)(Q, 1, start, end, false);
            // Does not end the test, unlike FAIL(), so the remaining routines are still tried when
            // one of them goes on.
            ADD_FAILURE() << "a run went on";
        } catch (const eDBTaxCalcError& e) {
            // False means that no box has been shown yet, so whoever catches the error still has
            // to show its message.
            EXPECT_FALSE(e.shown());
            EXPECT_EQ(e.message(), QStringLiteral("The tax calculation was not made, and nothing was written: the "
                                                  "Tractor is blank on trip 2 (trips).\r\nEnter the missing figure, "
                                                  "then calculate again."));
        }
        try {
            (routines.*routine)(Q, 1, start, end, true);
            ADD_FAILURE() << "a silent run went on";
        } catch (const eBlankFigure& e) {
            // The silent run throws another type, which carries the bare finding without the
            // sentences around it, so that the calling run can word its own box.
            EXPECT_EQ(e.blank(), QStringLiteral("the Tractor is blank on trip 2 (trips)"));
        }
    }
    // Checked once, after the eight runs: neither a header nor a line may remain from any of them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalcid")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalculation")), 0);
}

}  // namespace
}  // namespace ledgrix::tax::test
