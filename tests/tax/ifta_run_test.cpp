// Whole IFTA runs on small data sets, with every stored figure worked out by
// hand from the rules of the calculation.

#include "tax_fixture.h"

#include "data/layout_check.h"
#include "tax/ifta_run.h"
#include "tax/ifta_tax.h"
#include "tax/ifta_totals.h"
#include "tax/tax_calc_form.h"
#include "tax/tax_rates.h"

#include <string>
#include <utility>
#include <vector>

namespace ledgrix::tax::test {
namespace {

using ui::Answer;
using ui::MessageKind;

Date d(int y, int m, int dd) { return Date::fromYmd(y, m, dd); }

class IftaRunTest : public TaxTest {
protected:
    IftaRunRequest request(QChar type, int number, Date start, Date end, CalcScope scope,
                           GroupChoice group = GroupChoice::fleet()) {
        IftaRunRequest r;
        r.PeriodType = type;
        r.PeriodNumber = number;
        r.TaxYear = start.year();
        r.StartDate = start;
        r.EndDate = end;
        r.Scope = scope;
        r.Group = group;
        r.Entries = EntryDates::read(database());
        return r;
    }
    // A run as the dialog's Calculate makes it and tells what it found.
    IftaRunResult run(const IftaRunRequest& r) {
        IftaRun run(database(), rateArrays());
        return calculateTelling(run, r);
    }

    // Every line of calculation set `set` that `select` reads, as its columns' texts.
    std::vector<QStringList> linesOf(const QString& select, int set) {
        std::vector<QStringList> out;
        auto s = sql::prepare(database(), select.arg(lineColumns()), {db::Value(set)});
        while (s->step()) {
            QStringList line;
            for (int i = 0; i < s->columnCount(); ++i) line << s->column(i).toString();
            out.push_back(line);
        }
        return out;
    }
    // Every line of the set: "ST n" and the line's columns.
    std::vector<QStringList> setLines(int set) {
        return linesOf(QStringLiteral("SELECT StateId || ' ' || SeqNo, %1 FROM taxcalculation WHERE "
                                      "TaxCalculationID = ? ORDER BY StateId, SeqNo"),
                       set);
    }
    std::vector<QStringList> truckLines(int set) {
        return linesOf(QStringLiteral("SELECT TruckKey || ' ' || StateId || ' ' || SeqNo, %1, "
                                      "CAST(WDTRate AS TEXT) FROM truckcalculation WHERE TruckCalculationID = ? "
                                      "ORDER BY TruckKey, StateId, SeqNo"),
                       set);
    }
    std::int64_t rowsOf(const char* table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    // How run `r` ends, the box telling it complete expected.
    IftaRunResult::Outcome runToldComplete(const IftaRunRequest& r) {
        script.expect(MessageKind::Information, "Tax calculation complete.");
        return run(r).outcome;
    }
    // A run of the first quarter for states and tractors that fails: its removal is
    // told, and no set, line or mark of it is left.
    void runRemovedLeavingNothing() {
        script.expect(MessageKind::Information, "Tax calculations were not completed successfully. Calculation set 1 "
                                                "is not valid and is being removed!");
        EXPECT_EQ(run(firstQuarterRequest()).outcome, IftaRunResult::Outcome::Removed);
        script.verify();
        for (const char* table : {"taxid", "taxcalculation", "truckcalcid", "truckcalculation", "taxidtaxrateset"})
            EXPECT_EQ(rowsOf(table), 0) << table;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TaxCalc = 1 OR TruckCalc = 1")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripFuel WHERE TaxCalc = 1 OR TruckCalc = 1")), 0);
    }
};

// Lines written one a string, their columns parted by '|'.
std::vector<QStringList> columnsOf(std::initializer_list<const char*> lines) {
    std::vector<QStringList> out;
    for (const char* line : lines) out.push_back(QString::fromLatin1(line).split(QLatin1Char('|')));
    return out;
}

// The lines of the worked first quarter (quarter() of the fixture) at 8.00 miles per gallon.
std::vector<QStringList> quarterSetLines() {
    return columnsOf({
        // no activity: a zero line at the rate of the start date
        "AL 1|||||||0.29|F||0.0||||1",
        // 1,000 mi / 8 = 125 gal; 150.004 bought -> 150.00 -> 150 tax-paid; -25 x 0.455 = -11.375 -> -11.38
        "IL 1|1000.0|0.0|0.0|0.0|150.0|68.25|0.455|F|125.0|-11.38|||East|10",
        // 500 mi / 8 = 62.5 -> 63 gal; 80.005 -> 80.01 -> 80; -17 x 0.33 = -5.61
        "IN 1|400.0|100.0|0.0|0.0|80.01|26.4|0.33|F|63.0|-5.61|||East|11",
        // surcharge: 63 gal x 0.115 = 7.245, not rounded
        "IN 2|||||||0.115|S|63.0||7.245||East|11",
        // outside IFTA: counted in the fleet totals, not taxed
        "MX 1|250.0|0.0|0.0|0.0|60.0|0.0|0.0|F|||||West|15",
        // two rates: 600 mi / 8 = 75 gal x 0.385 = 28.875 -> 28.88; 50 - 120 = -70 x 0.47 = -32.90
        "OH 1|600.0|0.0|0.0|0.0|||0.385|F|75.0|28.88|||West|13",
        "OH 2|400.0|0.0|0.0|0.0|120.0|56.4|0.47|F|50.0|-32.9|||West|13",
        // all miles: 350 / 8 = 43.75 -> 44 gal x 0.20 = 8.80
        "TX 1|300.0|0.0|50.0|0.0|||0.2|F|44.0|8.8|||East|12",
        // 25 - 40 = -15 x 0.262 = -3.93; 300 / 8 = 37.5 -> 38 x 0.282 = 10.716 -> 10.72
        "VA 1|200.0|0.0|0.0|0.0|40.0|10.48|0.262|F|25.0|-3.93|||West|14",
        "VA 2|300.0|0.0|0.0|0.0|||0.282|F|38.0|10.72|||West|14",
        // surcharge after both rate lines: 25 x 0.04 + 38 x 0.05 = 2.90 on 63 gal, rate of the last line
        "VA 3|||||||0.05|S|63.0||2.9||West|14",
        "WI 1|||||||0.0|F||0.0||||20",
        "WI 2|||||||0.033|S|||0.0|||20",
    });
}

std::vector<QStringList> quarterTruckLines() {
    // Per tractor, with the fleet's 8.00 miles per gallon; tax-paid gallons rounded to whole gallons.
    return columnsOf({
        "101 IL 1|1000.0|0.0|0.0|0.0|150.0|68.25|0.455|F|125.0|-11.38||||10|",
        "101 IN 1|400.0|100.0|0.0|0.0|80.01|26.4|0.33|F|63.0|-5.61||||11|",
        "101 IN 2|400.0|100.0|0.0|0.0|80.01||0.115|S|63.0||7.245|||11|",
        "101 TX 1|300.0|0.0|50.0|0.0|||0.2|M|44.0|8.8||||12|",
        "102 MX 1|250.0|0.0|0.0|0.0|60.0|0.0|0.0|F|||||||",
        "102 OH 1|600.0|0.0|0.0|0.0|||0.385|M|75.0|28.88||||13|",
        "102 OH 2|400.0|0.0|0.0|0.0|120.0|56.4|0.47|F|50.0|-32.9||||13|",
        "102 VA 1|200.0|0.0|0.0|0.0|40.0|10.48|0.262|F|25.0|-3.93||||14|",
        "102 VA 2|300.0|0.0|0.0|0.0|||0.282|M|38.0|10.72||||14|",
        "102 VA 3|500.0|0.0|0.0|0.0|40.0||0.05|S|63.0||2.9|||14|",
    });
}

// Columns: key, miles TL TE NTL NTE, FuelQuantity, TaxPaid, TaxRate, TaxType,
// TaxableGallons, IFTAFuelTax, FuelSurchargeTax, WeightDistanceTax, GroupCode, SortOrder.
TEST_F(IftaRunTest, QuarterStatesAndTractors) {
    quarter();
    script.expect(MessageKind::Information, "Tax calculation complete.");
    const IftaRunResult result =
        run(request(QLatin1Char('Q'), 1, d(2024, 1, 1), d(2024, 3, 31), CalcScope::StatesAndTractors));
    ASSERT_EQ(result.outcome, IftaRunResult::Outcome::Completed);
    EXPECT_EQ(result.TaxCalculationID, 1);
    EXPECT_EQ(result.TruckCalculationID, 1);

    // 3,600 miles / 450.01 gallons = 8.00 miles per gallon.
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(IFTATotalMiles AS TEXT), CAST(IFTATotalGallons AS TEXT), "
                                 "CAST(FleetMPG AS TEXT), CalculationType, PeriodType, TaxPeriodNumber, TaxYear, "
                                 "CAST(StartDate AS TEXT), CAST(EndDate AS TEXT), CAST(CalculationDate AS TEXT), "
                                 "CAST(Posted AS INTEGER) FROM taxid")),
              (QStringList{"3600.0", "450.01", "8.0", "F", "Q", "1", "2024", "2024-01-01", "2024-03-31", "2024-05-15",
                           "0"}));
    EXPECT_EQ(setLines(1), quarterSetLines());

    EXPECT_EQ(truckLines(1), quarterTruckLines());
    EXPECT_EQ(row(QStringLiteral("SELECT TaxCalculationID, PeriodType, TaxPeriodNumber, CalculationType FROM truckcalcid")),
              (QStringList{"1", "Q", "1", "F"}));

    // Rate sets of the counted mileage rows; outside IFTA: set 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM taxidtaxrateset WHERE RateType = 'S' AND TaxCalculationID = 1")), 8);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM taxidtaxrateset WHERE RateType = 'T' AND TaxCalculationID = 1")), 8);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM taxidtaxrateset WHERE StateId = 'OH' AND RateType = 'S'")), 2);
    // Every mileage row of the trips is marked; only the counted ones for the tractors.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TaxCalc = 1")), 9);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TruckCalc = 1")), 8);
    // Tractor fuel only: the reefer purchase is neither counted nor marked.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripFuel WHERE TaxCalc = 1 AND TruckCalc = 1")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripFuel WHERE FuelEntryKey = 3 AND TaxCalc IS NULL")), 1);
}

TEST_F(IftaRunTest, PassesAndComputationDrivenAloneReadTheStoredLines) {
    quarter();
    // Set headers as a run writes them, then the passes and the computation one
    // by one: the computation reads the tractor lines and the trip miles back.
    insert("taxid", {"TaxCalculationID", "CalculationDate", "TaxPeriodNumber", "TaxYear", "StartDate", "EndDate",
                     "PeriodType"},
           {db::Value(7), day(2024, 5, 15), db::Value(1), db::Value(2024), day(2024, 1, 1), day(2024, 3, 31),
            db::Value("Q")});
    insert("truckcalcid", {"TruckCalculationID", "CalculationDate", "TaxCalculationID"},
           {db::Value(9), day(2024, 5, 15), db::Value(7)});
    ASSERT_EQ(rateArrays().LoadRateArray(database(), false, d(2024, 1, 1), d(2024, 3, 31)), 8);
    db::Transaction run(database(), db::Transaction::Mode::Immediate);  // as the run writes them
    IftaTotals totals(database(), rateArrays());
    totals.CalculateTaxesByState(7, d(2024, 1, 1), d(2024, 3, 31), GroupChoice::fleet());
    totals.CalculateTaxesByTruck(9, 7, d(2024, 1, 1), d(2024, 3, 31), GroupChoice::fleet());
    totals.writeTruckLines();
    totals.writeMarks();
    IftaComputationRequest c;
    c.TaxCalculationID = 7;
    c.TruckCalculationID = 9;
    c.CalculationDate = d(2024, 5, 15);
    c.StartDate = d(2024, 1, 1);
    c.EndDate = d(2024, 3, 31);
    IftaTaxComputation(database(), rateArrays()).CalculateIFTATaxes(c);
    run.commit();
    EXPECT_EQ(setLines(7), quarterSetLines());
    EXPECT_EQ(truckLines(9), quarterTruckLines());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TruckCalc = 1")), 8);
}

// The passes show no box themselves: they keep what the clerk is to be told,
// in order, and the run shows it.
TEST_F(IftaRunTest, ThePassesKeepTheirBoxesForTheRunToShow) {
    quarter();
    rate({"NV", day(2024, 1, 1), day(2024, 3, 31), "0.27"});
    miles(10, 1, "NV", day(2024, 1, 8), "120");
    miles(11, 1, "WI", day(2024, 1, 9), "40");
    insert("taxid", {"TaxCalculationID", "CalculationDate", "TaxPeriodNumber", "TaxYear", "StartDate", "EndDate",
                     "PeriodType"},
           {db::Value(7), day(2024, 5, 15), db::Value(1), db::Value(2024), day(2024, 1, 1), day(2024, 3, 31),
            db::Value("Q")});
    ASSERT_GT(rateArrays().LoadRateArray(database(), false, d(2024, 1, 1), d(2024, 3, 31)), 0);
    IftaTotals totals(database(), rateArrays());
    db::Transaction run(database(), db::Transaction::Mode::Immediate);  // as the run writes them
    totals.CalculateTaxesByState(7, d(2024, 1, 1), d(2024, 3, 31), GroupChoice::fleet());
    run.commit();
    EXPECT_TRUE(script.log().empty());
    const std::vector<ui::MessageBox> told = totals.takeTold();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].kind, MessageKind::Information);
    EXPECT_EQ(told[0].text, QStringLiteral("Unable to locate state tax record for state NV. Fuel surcharge cannot be "
                                           "determined for this state"));
    EXPECT_EQ(told[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(told[1].kind, MessageKind::Error);
    EXPECT_EQ(told[1].text, QStringLiteral("Unable to locate a tax rate for state WI corresponding to date 01/09/2024 "
                                           "(mileage).  Entry skipped. CTBS/M"));
    EXPECT_EQ(told[1].buttons, ui::Buttons::OkCancel);
    EXPECT_TRUE(totals.takeTold().empty());
}

// The run itself shows no box: it returns what the clerk is to be told, in
// order, ending with how it ended, and its dialog shows it.
TEST_F(IftaRunTest, TheRunShowsNoBoxAndReturnsWhatItFound) {
    quarter();
    rate({"NV", day(2024, 1, 1), day(2024, 3, 31), "0.27"});
    miles(10, 1, "NV", day(2024, 1, 8), "120");
    const IftaRunResult result =
        IftaRun(database(), rateArrays()).run(request(QLatin1Char('M'), 1, d(2024, 1, 1), d(2024, 1, 31), CalcScope::StatesOnly));
    EXPECT_TRUE(script.log().empty());
    EXPECT_EQ(result.outcome, IftaRunResult::Outcome::Completed);
    ASSERT_EQ(result.told.size(), 2u);
    EXPECT_EQ(result.told[0].kind, MessageKind::Information);
    EXPECT_EQ(result.told[0].text, QStringLiteral("Unable to locate state tax record for state NV. Fuel surcharge "
                                                  "cannot be determined for this state"));
    EXPECT_EQ(result.told[1].kind, MessageKind::Information);
    EXPECT_EQ(result.told[1].text, QStringLiteral("Tax calculation complete."));
    EXPECT_EQ(rowsOf("taxid"), 1);
}

// A box of the passes that offers Cancel (an entry skipped for want of a
// rate) is asked once the run has ended, its set written but not yet kept:
// OK keeps the set, Cancel removes it.
TEST_F(IftaRunTest, AQuestionOfThePassesIsAnsweredAfterTheRun) {
    const QString skipped = QStringLiteral("Unable to locate a tax rate for state WI corresponding to date "
                                           "01/09/2024 (mileage).  Entry skipped. CTBS/M");
    struct Case {
        bool goOn;
        IftaRunResult::Outcome outcome;
        const char* closing;
        std::int64_t sets;
    };
    const Case cases[] = {
        // Removed first: its set number is not spent, and the kept run is set 1 again.
        {false, IftaRunResult::Outcome::Removed,
         "Tax calculations were not completed successfully. Calculation set 1 is not valid and is being removed!", 0},
        {true, IftaRunResult::Outcome::Completed, "Tax calculation complete.", 1},
    };
    quarter();
    miles(10, 1, "WI", day(2024, 1, 9), "40");
    for (const Case& c : cases) {
        IftaRun run(database(), rateArrays());
        const IftaRunResult asking =
            run.run(request(QLatin1Char('Q'), 1, d(2024, 1, 1), d(2024, 3, 31), CalcScope::StatesOnly));
        EXPECT_TRUE(script.log().empty());
        ASSERT_EQ(asking.outcome, IftaRunResult::Outcome::Asking);
        ASSERT_EQ(asking.told.size(), 1u);
        EXPECT_EQ(asking.told[0].text, skipped);
        EXPECT_EQ(asking.told[0].buttons, ui::Buttons::OkCancel);
        EXPECT_TRUE(database().inTransaction());  // written, not kept
        const IftaRunResult answered = run.answer(c.goOn);
        EXPECT_EQ(answered.outcome, c.outcome);
        ASSERT_EQ(answered.told.size(), 1u);
        EXPECT_EQ(answered.told[0].text, QString::fromLatin1(c.closing));
        EXPECT_FALSE(database().inTransaction());
        EXPECT_EQ(rowsOf("taxid"), c.sets) << c.goOn;
    }
}

// A period year far from this year is doubted before the run begins, start
// date first; the first answer other than Yes ends it there.
TEST_F(IftaRunTest, DoubtfulDatesAreAskedBeforeTheRunBegins) {
    quarter();
    IftaRunRequest far = request(QLatin1Char('Q'), 1, d(2017, 1, 1), d(2017, 3, 31), CalcScope::StatesOnly);
    EXPECT_EQ(IftaRun::doubtsAbout(far),
              (QStringList{"The start date does not seem reasonable -- are you sure?",
                           "The end date does not seem reasonable -- are you sure?"}));
    EXPECT_TRUE(IftaRun::doubtsAbout(firstQuarterRequest()).isEmpty());
    IftaRunRequest reversed = far;
    reversed.StartDate = d(2017, 3, 31);
    reversed.EndDate = d(2017, 1, 1);
    EXPECT_TRUE(IftaRun::doubtsAbout(reversed).isEmpty());  // refused by the run, not doubted
    script.expect(MessageKind::Confirmation, "The start date does not seem reasonable -- are you sure?", Answer::Yes);
    script.expect(MessageKind::Confirmation, "The end date does not seem reasonable -- are you sure?", Answer::No);
    EXPECT_EQ(run(far).outcome, IftaRunResult::Outcome::EndedEarly);
    script.verify();
    EXPECT_EQ(rowsOf("taxid"), 0);
}

TEST_F(IftaRunTest, AFailingWeightDistanceRoutineRemovesTheWholeRun) {
    quarter();
    state({"OR", "Y", "N", nullptr, "T", "T", "T", 30});
    rate({"OR", day(2024, 1, 1), day(2024, 3, 31), "0"});
    truckRate("OR", 101, day(2024, 1, 1), day(2024, 3, 31), "0.1");
    miles(10, 1, "OR", day(2024, 1, 8), "100");
    seed(QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON statecalculation "
                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_EQ(run(request(QLatin1Char('Q'), 1, d(2024, 1, 1), d(2024, 3, 31), CalcScope::StatesAndTractors)).outcome,
              IftaRunResult::Outcome::Removed);
    // The engine's error, then the removal.
    ASSERT_EQ(script.log().size(), 2u);
    EXPECT_TRUE(script.log().front().startsWith(QStringLiteral("Error: "))) << script.log().front().toStdString();
    EXPECT_TRUE(script.log().front().contains(QStringLiteral("disk full"))) << script.log().front().toStdString();
    EXPECT_EQ(script.log().back(), QStringLiteral("Information: Tax calculations were not completed successfully. "
                                                  "Calculation set 1 is not valid and is being removed!"));
    script.service().clear();
    for (const char* table : {"taxid", "taxcalculation", "truckcalcid", "truckcalculation", "taxidtaxrateset",
                              "statecalcid", "statecalculation"})
        EXPECT_EQ(rowsOf(table), 0) << table;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TaxCalc = 1")), 0);
}

TEST_F(IftaRunTest, MonthRunAgainstQuarterlyRatesKeepsTotalsWithoutTax) {
    quarter();
    script.expect(MessageKind::Information, "Tax calculation complete.");
    const IftaRunResult result = run(request(QLatin1Char('M'), 1, d(2024, 1, 1), d(2024, 1, 31), CalcScope::StatesOnly));
    ASSERT_EQ(result.outcome, IftaRunResult::Outcome::Completed);
    EXPECT_EQ(result.TruckCalculationID, 0);
    const std::vector<QStringList> expected = {
        {"IL 1", "1000.0", "0.0", "0.0", "0.0", "150.0", "68.25", "0.455", "F", "", "", "", "", "East", ""},
        {"IN 1", "400.0", "100.0", "0.0", "0.0", "80.01", "26.4", "0.33", "F", "", "", "", "", "East", ""},
        {"IN 2", "", "", "", "", "", "", "", "", "", "", "", "", "East", ""},
        {"TX 1", "300.0", "0.0", "50.0", "0.0", "", "", "0.2", "F", "", "", "", "", "East", ""},
    };
    EXPECT_EQ(setLines(1), expected);
    EXPECT_EQ(row(QStringLiteral("SELECT PeriodType, TaxPeriodNumber, IFTATotalMiles FROM taxid")),
              (QStringList{"M", "1", ""}));
    EXPECT_EQ(rowsOf("truckcalcid"), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TaxCalc = 1")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TruckCalc = 1")), 0);
}

TEST_F(IftaRunTest, MonthRunWithTractorsStoresTheTractorLinesWithoutTax) {
    quarter();
    script.expect(MessageKind::Information, "Tax calculation complete.");
    const IftaRunResult result =
        run(request(QLatin1Char('M'), 1, d(2024, 1, 1), d(2024, 1, 31), CalcScope::StatesAndTractors));
    ASSERT_EQ(result.outcome, IftaRunResult::Outcome::Completed);
    ASSERT_NE(result.TruckCalculationID, 0);
    // The tractor lines split the set's miles; no tax is computed for a month.
    EXPECT_EQ(row(QStringLiteral("SELECT SUM(TaxableMilesLoaded), SUM(TaxableMilesEmpty), COUNT(IFTAFuelTax), "
                                 "COUNT(TaxableGallons) FROM truckcalculation WHERE TaxType IS NOT 'S'")),
              (QStringList{"1700", "100", "0", "0"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM truckcalculation WHERE TruckCalculationID IS NOT ") +
                    QString::number(result.TruckCalculationID)),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TruckCalc = 1")), 3);
}

TEST_F(IftaRunTest, OpenEndedCurrentRateIsUsed) {
    company("T");
    truck(101, "T101");
    state({"IL", "Y", "N", nullptr, "T", "T", "N", 10});
    rate({"IL", day(2023, 10, 1), db::Value(), "0.455"});  // the rate in force, without an end
    trip(1, 101, day(2024, 4, 2), day(2024, 4, 3));
    miles(1, 1, "IL", day(2024, 4, 2), "800");
    fuel(1, 1, "IL", day(2024, 4, 2), "100", "45.50");
    ASSERT_EQ(runToldComplete(request(QLatin1Char('Q'), 2, d(2024, 4, 1), d(2024, 6, 30), CalcScope::StatesOnly)),
              IftaRunResult::Outcome::Completed);
    // 800 / 8.00 = 100 gal, all tax-paid.
    EXPECT_EQ(setLines(1), (std::vector<QStringList>{{"IL 1", "800.0", "0.0", "0.0", "0.0", "100.0", "45.5", "0.455", "F",
                                                      "100.0", "0.0", "", "", "", "10"}}));
}

TEST_F(IftaRunTest, WeightDistanceTaxesAreFoldedIn) {
    company("T");
    truck(101, "T101", "80000");
    state({"OR", "Y", "N", nullptr, "T", "T", "T", 30});
    state({"NY", "Y", "N", nullptr, "T", "T", "T", 31});
    state({"NM", "Y", "N", nullptr, "T", "T", "F", 32});
    const db::Value q1 = day(2024, 1, 1), q1end = day(2024, 3, 31);
    rate({"OR", q1, q1end, "0"});
    rate({"NY", q1, q1end, "0.4"});
    rate({"NM", q1, q1end, "0.21", nullptr, "0.0123"});
    truckRate("OR", 101, q1, q1end, "0.1");
    truckRate("NY", 101, q1, q1end, "0.0175", "0.0055", 80000, 30000);
    trip(1, 101, day(2024, 1, 2), day(2024, 1, 9));
    miles(1, 1, "OR", day(2024, 1, 2), "100.0495");
    miles(2, 1, "NY", day(2024, 1, 5), "1000", "200");
    fuel(1, 1, "OR", day(2024, 1, 2), "130", nullptr);
    ASSERT_EQ(runToldComplete(firstQuarterRequest()), IftaRunResult::Outcome::Completed);
    // Oregon: 100.0495 mi x 0.1 = 10.00495 -> 10.0050 (four decimals, ties to even) -> 10.01.
    // New York: 1,000 x 0.0175 = 17.50 loaded, 200 x 0.0055 = 1.10 empty.
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(WeightDistanceTax AS TEXT) FROM taxcalculation WHERE StateId = 'OR' AND SeqNo = 1")),
              QStringList{"10.01"});
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(WeightDistanceTax AS TEXT) FROM taxcalculation WHERE StateId = 'NY' AND SeqNo = 1")),
              QStringList{"18.6"});
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(WeightDistanceTax AS TEXT), CAST(WDTRate AS TEXT) FROM truckcalculation "
                                 "WHERE StateId = 'OR' AND SeqNo = 1 AND TruckKey = 101")),
              (QStringList{"10.01", "0.1"}));
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(WeightDistanceTax AS TEXT), CAST(WDTRate AS TEXT) FROM truckcalculation "
                                 "WHERE StateId = 'NY' AND SeqNo = 1 AND TruckKey = 101")),
              (QStringList{"18.6", "0.0175"}));
    // No miles in New Mexico: no New Mexico set (not a zero line), nothing folded in.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalculation WHERE StateId = 'NM'")), 0);
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(WeightDistanceTax AS TEXT) FROM taxcalculation WHERE StateId = 'NM' AND SeqNo = 1")),
              QStringList{""});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalcid WHERE StateId = 'NM'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalcid")), 2);  // OR, NY
}

TEST_F(IftaRunTest, GroupRunGivesEveryLineTheGroup) {
    quarter();
    seed(QStringLiteral("UPDATE zynTrip SET ItemGroup = CASE TripKey WHEN 1 THEN 'G1' ELSE 'G2' END"));
    fuel(8, 1, "OH", day(2024, 1, 8), "10", "3.85");  // a line made by fuel alone
    ASSERT_EQ(runToldComplete(request(QLatin1Char('Q'), 1, d(2024, 1, 1), d(2024, 3, 31), CalcScope::StatesAndTractors,
                                      GroupChoice::group(QStringLiteral("G1")))),
              IftaRunResult::Outcome::Completed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM taxcalculation WHERE GroupCode IS NOT 'G1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM truckcalculation WHERE GroupCode IS NOT 'G1'")), 0);
    // 1,850 mi / 240.01 gal = 7.71; OH: 0 - 10 = -10 gal x 0.385 = -3.85.
    EXPECT_EQ(row(QStringLiteral("SELECT GroupCode, CAST(IFTATotalMiles AS TEXT), CAST(IFTATotalGallons AS TEXT) FROM taxidgroup")),
              (QStringList{"G1", "1850.0", "240.01"}));
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(FleetMPG AS TEXT), CalculationType FROM taxid")), (QStringList{"7.71", "G"}));
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(IFTAFuelTax AS TEXT) FROM taxcalculation WHERE StateId = 'OH'")),
              QStringList{"-3.85"});
}

TEST_F(IftaRunTest, FailureInTheTractorPassLeavesNothingBehind) {
    quarter();
    trip(3, 999, day(2024, 3, 1), day(2024, 3, 2));  // its tractor was deleted
    miles(10, 3, "IL", day(2024, 3, 1), "50");
    script.expect(MessageKind::Error, "Unable to locate tractor record for tractor with key # 999. Trip key is 3 "
                                      "Calculating taxes by tractor cannot be done until the problem is corrected.");
    runRemovedLeavingNothing();
    // The key was not spent: the next set is number 1 again.
    script.expect(MessageKind::Information, "Tax calculation complete.");
    EXPECT_EQ(run(request(QLatin1Char('Q'), 1, d(2024, 1, 1), d(2024, 3, 31), CalcScope::StatesOnly)).TaxCalculationID, 1);
}

// A run inside the caller's own transaction counts the rows as that
// transaction holds them, written or not.
TEST_F(IftaRunTest, ARunInsideTheCallersTransactionCountsItsRows) {
    quarter();
    db::Transaction outer(database(), db::Transaction::Mode::Immediate);
    fuel(20, 1, "IL", day(2024, 1, 5), "40", "18.20");
    ASSERT_EQ(runToldComplete(firstQuarterRequest()), IftaRunResult::Outcome::Completed);
    // 150.004 + 40 gallons bought in Illinois.
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(FuelQuantity AS TEXT) FROM taxcalculation WHERE StateId = 'IL'")),
              QStringList{"190.0"});
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(SUM(FuelQuantity) AS TEXT) FROM truckcalculation WHERE StateId = 'IL'")),
              QStringList{"190.0"});
    outer.commit();
}

// The tractor pass walks beside the marks: a mark that cannot be written
// still fails the run after the pass, and leaves nothing.
class RefusedMarksTest : public IftaRunTest, public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(RefusedMarksTest, FailTheTractorRunAndLeaveNothing) {
    const auto [table, message] = GetParam();
    quarter();
    seed(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN "
                                         "SELECT RAISE(ABORT, 'refused'); END")
                              .arg(QLatin1String(table)));
    script.expect(MessageKind::Error, message);
    runRemovedLeavingNothing();
}

INSTANTIATE_TEST_SUITE_P(MileageAndFuel, RefusedMarksTest,
                         testing::Values(std::pair("zynTripMileage", "Post error(2) on TripMileageTable"),
                                         std::pair("zynTripFuel", "Post error(1) on TripFuelTable")),
                         [](const auto& param) { return std::string(param.param.first); });

// Each pass steps the progress by every row it walks, whether the tractor
// pass walked quietly beside the marks or again with the clerk.
class PassProgressTest : public IftaRunTest, public testing::WithParamInterface<bool> {};

TEST_P(PassProgressTest, CountsTheRowsOfEachPass) {
    const bool message = GetParam();
    quarter();
    if (message) {
        rate({"NV", day(2024, 1, 1), day(2024, 3, 31), "0.27"});
        miles(10, 1, "NV", day(2024, 1, 8), "120");
    }
    auto rowsStepped = [&](CalcScope scope, int passes) {
        for (int i = 0; message && i < passes; ++i)
            script.expect(MessageKind::Information, "Unable to locate state tax record for state NV. Fuel surcharge "
                                                    "cannot be determined for this state");
        script.expect(MessageKind::Information, "Tax calculation complete.");
        int rows = 0;
        IftaRun run(database(), rateArrays(), [&](int n) { rows += n; });
        EXPECT_EQ(calculateTelling(run, request(QLatin1Char('M'), 1, d(2024, 1, 1), d(2024, 1, 31), scope)).outcome,
                  IftaRunResult::Outcome::Completed);
        script.verify();
        return rows;
    };
    const int statesOnly = rowsStepped(CalcScope::StatesOnly, 1);
    EXPECT_GT(statesOnly, 0);
    EXPECT_EQ(rowsStepped(CalcScope::StatesAndTractors, 2), 2 * statesOnly);
}

INSTANTIATE_TEST_SUITE_P(QuietAndWithTheClerk, PassProgressTest, testing::Bool(),
                         [](const auto& param) { return std::string(param.param ? "WithAMessage" : "Clean"); });

TEST_F(IftaRunTest, FuelInAJurisdictionWithoutItsAgencyRowFailsTheQuarter) {
    quarter();
    rate({"NV", day(2024, 1, 1), day(2024, 3, 31), "0.27"});
    fuel(8, 1, "NV", day(2024, 1, 8), "20", "5.40");
    const QString noAgency = QStringLiteral("Unable to locate state tax record for state NV. Fuel surcharge cannot be "
                                            "determined for this state");
    script.expect(MessageKind::Information, noAgency);
    script.expect(MessageKind::Error, "Unable to locate the state tax agency record for state .NV\r\nThis error should "
                                      "never occur. IFTA calculations will be terminated at this time.");
    script.expect(MessageKind::Information,
                  "Tax calculations were not completed successfully. Calculation set 1 is not valid and is being removed!");
    EXPECT_EQ(run(request(QLatin1Char('Q'), 1, d(2024, 1, 1), d(2024, 3, 31), CalcScope::StatesOnly)).outcome,
              IftaRunResult::Outcome::Removed);
    for (const char* table : {"taxid", "taxcalculation", "taxidtaxrateset", "statecalcid"})
        EXPECT_EQ(rowsOf(table), 0) << table;
}

TEST_F(IftaRunTest, MilesInAJurisdictionWithoutItsAgencyRowAreReported) {
    quarter();
    rate({"NV", day(2024, 1, 1), day(2024, 3, 31), "0.27"});
    miles(10, 1, "NV", day(2024, 1, 8), "120");
    script.expect(MessageKind::Information, "Unable to locate state tax record for state NV. Fuel surcharge cannot be "
                                            "determined for this state");
    ASSERT_EQ(runToldComplete(request(QLatin1Char('M'), 1, d(2024, 1, 1), d(2024, 1, 31), CalcScope::StatesOnly)),
              IftaRunResult::Outcome::Completed);
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(TaxableMilesLoaded AS TEXT), CAST(TaxRate AS TEXT) FROM taxcalculation "
                                 "WHERE StateId = 'NV'")),
              (QStringList{"120.0", "0.27"}));
}

// Lines without a jurisdiction but with miles or fuel stop the run before it
// writes (BlankFigures); those that hold nothing are passed by in silence.
TEST_F(IftaRunTest, RowProblemsAreReportedAndSkipped) {
    quarter();
    miles(11, 1, nullptr, day(2024, 1, 8), nullptr);       // no jurisdiction, no miles: silent
    fuel(9, 1, "WI", day(2024, 1, 9), "5", nullptr);       // WI has no rate
    script.expect(MessageKind::Error, "Unable to locate a tax rate for state WI corresponding to date 01/09/2024 "
                                      "(fuel). Entry skipped. CTBS/F");
    ASSERT_EQ(runToldComplete(request(QLatin1Char('M'), 1, d(2024, 1, 1), d(2024, 1, 31), CalcScope::StatesOnly)),
              IftaRunResult::Outcome::Completed);
    EXPECT_EQ(rowsOf("taxcalculation"), 4);  // IL 1, IN 1, IN 2, TX 1 as without the bad rows
}

TEST_F(IftaRunTest, CancelOnAMissingMileageRateRemovesTheSet) {
    quarter();
    miles(10, 1, "WI", day(2024, 1, 9), "40");
    script.expect(MessageKind::Error,
                  "Unable to locate a tax rate for state WI corresponding to date 01/09/2024 (mileage).  Entry "
                  "skipped. CTBS/M",
                  Answer::Cancel);
    script.expect(MessageKind::Information,
                  "Tax calculations were not completed successfully. Calculation set 1 is not valid and is being removed!");
    EXPECT_EQ(run(request(QLatin1Char('Q'), 1, d(2024, 1, 1), d(2024, 3, 31), CalcScope::StatesOnly)).outcome,
              IftaRunResult::Outcome::Removed);
    EXPECT_EQ(rowsOf("taxcalculation"), 0);
}

TEST_F(IftaRunTest, PeriodChecksEndTheRunBeforeAnythingIsWritten) {
    quarter();
    struct Case {
        Date start, end;
        bool temporary;
        const char* message;
        MessageKind kind;
    };
    const Case cases[] = {
        {d(2024, 3, 31), d(2024, 1, 1), false,
         "The start date must be earlier than the end date - please correct the dates", MessageKind::Error},
        {d(2024, 4, 1), d(2024, 6, 30), false,
         "The start date is greater than the latest fuel or mileage entry in the data files. \r\nThe latest fuel "
         "entry date is 02/19/2024, and the latest \r\nmileage entry date is 02/19/2024. Please correct the "
         "calculation dates",
         MessageKind::Error},
        {d(2023, 7, 1), d(2023, 9, 30), false,
         "The end date is less than the earliest fuel or mileage entry in the data files. \r\nThe earliest fuel entry "
         "date is 12/30/2023, and the earliest \r\nmileage entry date is 12/30/2023. Please correct the calculation "
         "dates",
         MessageKind::Error},
        {d(2023, 12, 1), d(2023, 12, 31), false, "You must replicate tax rates before you can calculate taxes.",
         MessageKind::Error},
        {d(2024, 1, 1), d(2024, 3, 31), true,
         "To use temporary rates you must go through the replication process up to BUT NOT INCLUDING the update "
         "step for the desired time period.",
         MessageKind::Error},
        {d(2017, 1, 1), d(2024, 3, 31), false, "The start date does not seem reasonable -- are you sure?",
         MessageKind::Confirmation},
    };
    for (const Case& c : cases) {
        script.expect(c.kind, QString::fromLatin1(c.message),
                      c.kind == MessageKind::Confirmation ? Answer::No : Answer::Ok);
        IftaRunRequest r = request(QLatin1Char('Q'), 1, c.start, c.end, CalcScope::StatesOnly);
        r.UseTemporaryRates = c.temporary;
        EXPECT_EQ(run(r).outcome, IftaRunResult::Outcome::EndedEarly) << c.message;
        script.verify();
    }
    EXPECT_EQ(rowsOf("taxid"), 0);
    script.expect(MessageKind::Error, "You entered an invalid date - please correct the error");
    IftaRunRequest invalid = request(QLatin1Char('Q'), 1, d(2024, 1, 1), d(2024, 3, 31), CalcScope::StatesOnly);
    invalid.EndDate.reset();
    EXPECT_EQ(run(invalid).outcome, IftaRunResult::Outcome::EndedEarly);
}

// A figure the run needs, left blank (as a field recreated empty after it
// was lost leaves it on every row): the run stops at the first such line with
// one box and writes nothing, not even a set number or a mark.
struct BlankCase {
    const char* damage;  // SQL on the worked quarter, statements parted by "; "
    const char* blank;   // what the box names
};

class BlankFigures : public IftaRunTest, public ::testing::WithParamInterface<BlankCase> {
protected:
    // Everything a run writes: the sets, the rate-set rows, the marks and the key counters.
    QStringList written() {
        QStringList out;
        for (const char* table : {"taxid", "taxcalculation", "truckcalcid", "truckcalculation", "taxidtaxrateset",
                                  "statecalcid", "statecalculation"})
            out << QString::number(rowsOf(table));
        out << QString::number(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TaxCalc OR TruckCalc")));
        out << QString::number(count(QStringLiteral("SELECT COUNT(*) FROM zynTripFuel WHERE TaxCalc OR TruckCalc")));
        auto s = sql::prepare(database(), QStringLiteral("SELECT TableName || '=' || NextKeyVal FROM Key ORDER BY 1"));
        while (s->step()) out << s->column(0).toString();
        return out;
    }
};

TEST_P(BlankFigures, StopTheRunAtTheFirstWithOneBoxAndWriteNothing) {
    quarter();
    // Weight-distance miles at a fleet rate among the trip's.
    state({"OR", "Y", "N", nullptr, "T", "T", "F", 30});
    rate({"OR", day(2024, 1, 1), day(2024, 3, 31), "0.34", nullptr, "0.05", 5});
    miles(20, 1, "OR", day(2024, 1, 8), "90");
    const QStringList before = written();
    for (const QString& statement : QString::fromLatin1(GetParam().damage).split(QStringLiteral("; ")))
        seed(statement);
    script.expect(MessageKind::Error, blankFigureText(QString::fromLatin1(GetParam().blank)));
    EXPECT_EQ(run(firstQuarterRequest()).outcome, IftaRunResult::Outcome::EndedEarly);
    EXPECT_EQ(1u, script.log().size());
    EXPECT_EQ(before, written());
}

INSTANTIATE_TEST_SUITE_P(
    Run, BlankFigures,
    ::testing::Values(
        BlankCase{"UPDATE zynTripFuel SET FuelQuantity = NULL",
                  "the Quantity is blank on a tractor fuel line of trip 1 (trip fuel)"},
        BlankCase{"UPDATE zynTripMileage SET StateID = NULL",
                  "the State is blank on a mileage line of trip 1 (trip mileage)"},
        BlankCase{"UPDATE zynTripMileage SET StateID = '' WHERE TripKey = 2",
                  "the State is blank on a mileage line of trip 2 (trip mileage)"},
        BlankCase{"UPDATE zynTripFuel SET StateID = NULL WHERE FuelEntryKey = 5",
                  "the State is blank on a tractor fuel line of trip 2 (trip fuel)"},
        BlankCase{"UPDATE StateTaxRate SET TaxRate = NULL",
                  "the Rate is blank on the IL rate effective 01/01/2024 (state tax rates)"},
        // A trip's tractor, and a jurisdiction's IFTA membership that the
        // computation reads for every line.
        BlankCase{"UPDATE zynTrip SET TruckNo = NULL", "the Tractor is blank on trip 1 (trips)"},
        BlankCase{"UPDATE zynTrip SET TruckNo = NULL WHERE TripKey = 2", "the Tractor is blank on trip 2 (trips)"},
        BlankCase{"UPDATE zynState SET IFTAEntity = NULL",
                  "the IFTA (Y/N) is blank for state IL of trip 1 (state tax)"},
        BlankCase{"UPDATE zynState SET IFTAEntity = '' WHERE StateId = 'VA'",
                  "the IFTA (Y/N) is blank for state VA of trip 2 (state tax)"},
        BlankCase{"UPDATE zynState SET IFTAEntity = NULL WHERE StateId = 'WI'; "
                  "UPDATE zynTripFuel SET StateID = 'WI' WHERE FuelEntryKey = 5",
                  "the IFTA (Y/N) is blank for state WI of trip 2 (state tax)"}));

// A blank Tax Weight is no blank figure: New Mexico, the one state that reads
// it, taxes the tractor at the default weight, and a silent run shows no note.
TEST_F(IftaRunTest, ATractorWithoutTaxWeightIsTaxedAtTheDefaultWeight) {
    quarter();  // tractor T102 has no Tax Weight
    state({"NM", "Y", "N", nullptr, "T", "T", "F", 32});
    rate({"NM", day(2024, 1, 1), day(2024, 3, 31), "0.21", nullptr, "0.0123", 5});
    truckRate("NY", 101, day(2024, 1, 1), day(2024, 3, 31), "0.0175");  // tractor rates exist for the quarter
    miles(20, 2, "NM", day(2024, 2, 11), "1000");
    ASSERT_EQ(runToldComplete(firstQuarterRequest()), IftaRunResult::Outcome::Completed);
    // 1,000 mi x 0.0123 = 12.30 at the default 80,000 lb.
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(LadenWeight AS TEXT), CAST(LadenRate AS TEXT), CAST(TaxDue AS TEXT) "
                                 "FROM statecalculation WHERE StateId = 'NM' AND ItemKey = 102")),
              (QStringList{"80000.0", "0.0123", "12.3"}));
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(WeightDistanceTax AS TEXT) FROM taxcalculation WHERE StateId = 'NM' "
                                 "AND SeqNo = 1")),
              QStringList{"12.3"});
}

// A fleet that never drove in New Mexico and has no rate there: the quarter's
// silent New Mexico routine has nothing to warn about.
TEST_F(IftaRunTest, NoNewMexicoWarningForAFleetWithoutNewMexicoMiles) {
    quarter();
    state({"OR", "Y", "N", nullptr, "T", "T", "T", 30});
    rate({"OR", day(2024, 1, 1), day(2024, 3, 31), "0", nullptr, nullptr, 5});
    for (int truck : {101, 102}) truckRate("OR", truck, day(2024, 1, 1), day(2024, 3, 31), "0.05");
    miles(20, 1, "OR", day(2024, 1, 8), "90");
    ASSERT_EQ(runToldComplete(firstQuarterRequest()), IftaRunResult::Outcome::Completed);
    EXPECT_EQ(1u, script.log().size());
    // Nor does it write a New Mexico set, not even its header.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalcid WHERE StateId = 'NM'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statecalculation WHERE StateId = 'NM'")), 0);
    EXPECT_EQ(row(QStringLiteral("SELECT CAST(WeightDistanceTax AS TEXT) FROM taxcalculation WHERE StateId = 'OR' "
                                 "AND SeqNo = 1")),
              QStringList{"4.5"});
}

// The way such blanks arise: a field lost from the data set and recreated
// empty at the open.
TEST_F(IftaRunTest, AFuelQuantityRecreatedEmptyStopsTheRunWithOneBox) {
    quarter();
    tools.RebuildTableKeys();  // the fixture's rows went in beside the key counters
    tools.CloseDB();
    seed(QStringLiteral("ALTER TABLE zynTripFuel DROP COLUMN FuelQuantity"));
    script.expect(MessageKind::Warning,
                  data::TLayoutCheck::lostLayoutText(tools.GetAliasPath(QStringLiteral("zyn")),
                                                     {QStringLiteral("zynTripFuel.db: FuelQuantity")}),
                  Answer::Yes);
    ASSERT_TRUE(tools.OpenDB());
    script.verify();
    script.expect(MessageKind::Error,
                  blankFigureText(QStringLiteral("the Quantity is blank on a tractor fuel line of trip 1 (trip fuel)")));
    EXPECT_EQ(run(firstQuarterRequest()).outcome, IftaRunResult::Outcome::EndedEarly);
    EXPECT_EQ(rowsOf("taxid"), 0);
    EXPECT_EQ(rowsOf("taxcalculation"), 0);
}

// A group run taxes the weight-distance states on the whole fleet's miles: a
// trip of another group without its tractor stops it alike, with one box.
TEST_F(IftaRunTest, AGroupRunStopsAtATripOfAnotherGroupWithoutItsTractor) {
    quarter();
    state({"OR", "Y", "N", nullptr, "T", "T", "T", 30});
    rate({"OR", day(2024, 1, 1), day(2024, 3, 31), "0.34", nullptr, nullptr, 5});
    truckRate("OR", 101, day(2024, 1, 1), day(2024, 3, 31), "0.1");
    miles(20, 2, "OR", day(2024, 2, 11), "90");
    seed(QStringLiteral("UPDATE zynTrip SET ItemGroup = CASE TripKey WHEN 1 THEN 'G1' ELSE 'G2' END, "
                                         "TruckNo = CASE TripKey WHEN 2 THEN NULL ELSE TruckNo END"));
    script.expect(MessageKind::Error, blankFigureText(QStringLiteral("the Tractor is blank on trip 2 (trips)")));
    EXPECT_EQ(run(request(QLatin1Char('Q'), 1, d(2024, 1, 1), d(2024, 3, 31), CalcScope::StatesAndTractors,
                          GroupChoice::group(QStringLiteral("G1"))))
                  .outcome,
              IftaRunResult::Outcome::EndedEarly);
    EXPECT_EQ(1u, script.log().size());
    for (const char* table : {"taxid", "taxcalculation", "truckcalcid", "truckcalculation", "statecalcid"})
        EXPECT_EQ(rowsOf(table), 0) << table;
}

}  // namespace
// The box of a blank figure, word for word.
TEST(IftaRunBoxTexts, ABlankFigureSaysWhatToEnter) {
    EXPECT_EQ(blankFigureText(QStringLiteral("the Tractor is blank on trip 2 (trips)")),
              QStringLiteral("The tax calculation was not made, and nothing was written: the Tractor is blank on "
                             "trip 2 (trips).\r\nEnter the missing figure, then calculate again."));
}

}  // namespace ledgrix::tax::test
