// The fuel, road expense and revenue lines without their pages: the
// calculations, the tax paid at the pump, the checks of Save, the empty-line
// drop and the truck-stop list.

#include "entry/trip/trip_lines.h"
#include "entry/trip_lines_fixture.h"

namespace ledgrix::entry::test {
namespace {

using ledgrix::Fixed;
using ui::Answer;
using ui::MessageKind;

// Dereferences the parse result without a check, so the literal handed in must be a well-formed
// number. The optional return type lets a figure and blank stand side by side in a LineAmounts
// initializer.
std::optional<Fixed> f(const char* text) { return *Fixed::parse(text); }
constexpr std::nullopt_t blank = std::nullopt;

// The figures in `in` and `out` run quantity, price, amount. An empty lastChanged means that no
// field is named as the one just edited.
struct AmountCase {
    const char* name;
    LineAmounts in;
    std::optional<AmountField> lastChanged;
    LineAmounts out;
};

// With one figure blank, the other two supply it: 325.50 / 100 = 3.255, and 10 / 3 is cut to
// 3.3333. With three present, the edited field decides: a new quantity gives 50 x 3 = 150 as the
// amount, while a new amount gives 250 / 100 = 2.5 as the price. A zero divisor changes nothing,
// so a blank stays blank and a held price stays as it was.
TEST(CalculateAmounts, AnyTwoGiveTheThird) {
    const AmountCase cases[] = {
        {"price from quantity and amount", {f("100"), blank, f("325.50")}, {}, {f("100"), f("3.255"), f("325.50")}},
        {"amount from quantity and price", {f("3"), f("1.235"), blank}, {}, {f("3"), f("1.235"), f("3.705")}},
        {"price rounded to four places", {f("3"), blank, f("10")}, {}, {f("3"), f("3.3333"), f("10")}},
        {"quantity from amount and price", {blank, f("3"), f("300")}, {}, {f("100"), f("3"), f("300")}},
        {"changed quantity gives the amount", {f("50"), f("3"), f("300")}, AmountField::Quantity,
         {f("50"), f("3"), f("150")}},
        {"changed amount gives the price", {f("100"), f("3"), f("250")}, AmountField::Amount,
         {f("100"), f("2.5"), f("250")}},
        {"no change named: nothing", {f("100"), f("3"), f("250")}, {}, {f("100"), f("3"), f("250")}},
        {"two blank: nothing", {f("100"), blank, blank}, {}, {f("100"), blank, blank}},
        {"zero quantity leaves the price blank", {f("0"), blank, f("10")}, {}, {f("0"), blank, f("10")}},
        {"zero price leaves the quantity blank", {blank, f("0"), f("10")}, {}, {blank, f("0"), f("10")}},
        {"zero quantity keeps the price", {f("0"), f("3"), f("10")}, AmountField::Amount, {f("0"), f("3"), f("10")}},
    };
    // The case name is streamed into the failure text, since one loop covers the whole table and
    // the line number alone would not tell the cases apart.
    for (const AmountCase& c : cases)
        EXPECT_EQ(calculateAmounts(c.in, c.lastChanged), c.out) << c.name;
}

// The raw value counts ten-thousandths, so 2700 is a rate of 0.27 and 100 units bear 27. A
// jurisdiction that does not collect at the pump and a blank quantity both give zero rather than a
// blank.
TEST(TaxPaidAtPump, QuantityTimesRateOnlyAtThePump) {
    EXPECT_EQ(taxPaidAtPump(f("100"), true, Fixed::fromRaw(2700)), Fixed::fromInt(27));
    EXPECT_EQ(taxPaidAtPump(f("100"), false, Fixed::fromRaw(2700)), Fixed());
    EXPECT_EQ(taxPaidAtPump(blank, true, Fixed::fromRaw(2700)), Fixed());
}

// Separators, leading zeros and the century may be left out, but not the year: 03/02 and 0302 give
// no date. Days missing from the calendar are refused rather than rolled over, such as 31
// February, or 29 February in 2023, which is not a leap year.
TEST_F(TripLinesTest, TypedDatesNeedMonthDayAndYear) {
    const struct {
        const char* typed;
        std::optional<Date> date;
    } cases[] = {
        {"03/02/2024", Date::fromYmd(2024, 3, 2)}, {"03022024", Date::fromYmd(2024, 3, 2)},
        {"030224", Date::fromYmd(2024, 3, 2)},     {"3/2/24", Date::fromYmd(2024, 3, 2)},
        {"02/31/2024", std::nullopt},               {"02/29/2023", std::nullopt},
        {"03/02", std::nullopt},                    {"0302", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TripLines::typedDate(QString::fromLatin1(c.typed)), c.date) << c.typed;
}

// The same jurisdiction has 0.25 in February 2024 and 0.27 from 1 April, so the date has to reach
// the lookup. The 2023 date and the empty date also expect 0.27. A jurisdiction without a rate
// gives zero, not an error.
TEST_F(TripLinesTest, TaxRateInForceOnThePurchaseDate) {
    EXPECT_EQ(TripLines::GetTaxRate(QStringLiteral("IL"), Date::fromYmd(2024, 2, 15)), fx("0.25"));
    EXPECT_EQ(TripLines::GetTaxRate(QStringLiteral("IL"), Date::fromYmd(2024, 4, 1)), fx("0.27"));
    EXPECT_EQ(TripLines::GetTaxRate(QStringLiteral("IL"), Date::fromYmd(2023, 6, 1)), fx("0.27"));
    EXPECT_EQ(TripLines::GetTaxRate(QStringLiteral("IL"), Date()), fx("0.27"));
    EXPECT_EQ(TripLines::GetTaxRate(QStringLiteral("WI"), Date::fromYmd(2024, 2, 15)), Fixed());
}

class FuelLinesTest : public TripLinesTest {
protected:
    // Switches off the question about fuel bought where no miles were driven, so that other tests
    // need not script an answer to it. The one test about that question switches it back on.
    FuelLinesTest() { dialog.prefs.CkFuelAgainstMileage = false; }
    // A fuel line being added, with its date and jurisdiction.
    db::Table& newLine(const char* state, Date day = Date::fromYmd(2024, 3, 2)) {
        dialog.tripState.DetailEntryAllowed = true;
        fuel.add();
        db::Table& t = fuel.table();
        set(t, "LogDate", db::Value(day));
        set(t, "StateID", db::Value(state));
        // The table belongs to `fuel` and is still in Insert state, so a test can go on filling
        // the same line.
        return t;
    }
    void typed(db::Table& t, const char* field, const char* text) {
        set(t, field, db::Value(fx(text)));
        // Stands in for the page noting which field the user edited. Once a line holds three
        // figures, calculate() depends on this name to know which one to work out again, so the
        // order of typed() calls matters.
        dialog.tripState.LastChangedField = QString::fromLatin1(field);
    }

    // `quantity` gallons of tractor fuel at `price` keyed on line `t`, and the line worked out.
    void buyTractorFuel(db::Table& t, const char* quantity, const char* price) {
        // The amount is left blank and the price is typed last, so calculate() fills in quantity
        // times price.
        typed(t, "FuelQuantity", quantity);
        typed(t, "PricePerUnit", price);
        fuel.calculate(QStringLiteral("TF"));
    }

    // Built before the constructor body clears the preference, and tests change the preferences
    // and the trip state later still. They therefore rely on the line object seeing the dialog's
    // current values and not a copy taken here.
    TripLines fuel{LineKind::Fuel, dialog.tripState, dialog.prefs};
};

// For a purchase on 2 April the figures are 100 x 3 = 300 paid and 100 x 0.27 = 27 tax. Each
// refresh must then replace the earlier tax with zero, first because of the state, then because of
// the fuel code.
TEST_F(FuelLinesTest, PayAtPumpTaxFollowsQuantityJurisdictionAndCode) {
    db::Table& t = newLine("IL", Date::fromYmd(2024, 4, 2));
    buyTractorFuel(t, "100", "3");
    EXPECT_EQ(value(t, "AmountPaid"), fx("300"));
    EXPECT_EQ(value(t, "TaxPaid"), fx("27"));

    set(t, "StateID", db::Value("IN"));  // no tax at the pump there: no stale figure
    fuel.refreshTaxPaid(QStringLiteral("TF"));
    EXPECT_EQ(value(t, "TaxPaid"), Fixed());

    set(t, "StateID", db::Value("IL"));
    // The state is back to IL before this call, so the code alone accounts for the zero.
    fuel.refreshTaxPaid(QStringLiteral("RF"));  // reefer fuel is not taxable
    EXPECT_EQ(value(t, "TaxPaid"), Fixed());
}

// The tax has to be worked out after the missing quantity: 300 / 3 = 100 gallons first, then 100 x
// 0.27 = 27.
TEST_F(FuelLinesTest, QuantityFromAmountAndPriceBearsTax) {
    db::Table& t = newLine("IL", Date::fromYmd(2024, 4, 2));
    typed(t, "AmountPaid", "300");
    typed(t, "PricePerUnit", "3");
    fuel.calculate(QStringLiteral("TF"));
    EXPECT_EQ(value(t, "FuelQuantity"), fx("100"));
    EXPECT_EQ(value(t, "TaxPaid"), fx("27"));
}

// The purchase date picks the rate: 2 March falls under 0.25, giving 25, where the same purchase
// on 2 April gives 27.
TEST_F(FuelLinesTest, BackDatedReceiptTakesItsOwnQuartersRate) {
    db::Table& t = newLine("IL", Date::fromYmd(2024, 3, 2));
    buyTractorFuel(t, "100", "3");
    EXPECT_EQ(value(t, "TaxPaid"), fx("25"));
}

// The first calculation leaves the line with three figures, 100, 3 and 300. Changing the quantity
// to 50 must then move the amount to 150 and leave the price alone.
TEST_F(FuelLinesTest, ChangedQuantityKeepsThePrice) {
    db::Table& t = newLine("IN");
    buyTractorFuel(t, "100", "3");
    typed(t, "FuelQuantity", "50");
    fuel.calculate(QStringLiteral("TF"));
    EXPECT_EQ(value(t, "AmountPaid"), fx("150"));
    EXPECT_EQ(value(t, "PricePerUnit"), fx("3"));
    EXPECT_EQ(value(t, "TaxPaid"), Fixed());
}

TEST_F(FuelLinesTest, MissingCodeIsReportedAndCalculationGoesOn) {
    db::Table& t = newLine("IL");
    typed(t, "FuelQuantity", "10");
    typed(t, "PricePerUnit", "2");
    script.expect(MessageKind::Error, QStringLiteral("Unable to locate TripCode entry for XX. Tax calculation may be "
                                                     "incorrect."));
    // An unknown code costs the line its tax but not its amount: 10 x 2 = 20 is still filled in
    // after the message.
    fuel.calculate(QStringLiteral("XX"));
    EXPECT_EQ(value(t, "AmountPaid"), fx("20"));
    EXPECT_EQ(value(t, "TaxPaid"), Fixed());
}

// An empty driver, a quantity of 0.5 and a date in 1990 are reported together, in that order. The
// refused line stays open in Insert state, so nothing keyed is lost and no row is stored.
TEST_F(FuelLinesTest, SaveGathersEveryProblemInOneBox) {
    db::Table& t = newLine("IL", Date::fromYmd(1990, 12, 25));
    typed(t, "FuelQuantity", "0.5");
    script.expect(MessageKind::Error, QStringLiteral("One or more errors must be corrected before the trip can be "
                                                     "saved:\r\nYou must select a driver\r\nYou must enter a valid "
                                                     "number in the Quantity field\r\nThe purchase date is invalid"));
    // The first value is the driver's key as text, empty when none is chosen, and the second is
    // the fuel code.
    EXPECT_FALSE(fuel.save({QString(), QStringLiteral("TF")}));
    EXPECT_EQ(t.state(), db::Dataset::State::Insert);
    EXPECT_EQ(count("select count(*) from zynTripFuel"), 0);
}

TEST_F(FuelLinesTest, FuelWithoutMileageAsksBeforeSaving) {
    dialog.prefs.CkFuelAgainstMileage = true;
    db::Table& t = newLine("IL");
    typed(t, "FuelQuantity", "40");
    const QString note = QStringLiteral("Note: You have entered fuel for a state for which there is no mileage. \r\n"
                                        "Click OK to save this entry or Cancel to allow you to edit this record some "
                                        "more.");
    // Each expectation answers one box. Cancel leaves the line in Insert state, and the second
    // save asks again instead of remembering the first answer.
    script.expect(MessageKind::Warning, note, Answer::Cancel);
    EXPECT_FALSE(fuel.save({QStringLiteral("3"), QStringLiteral("TF")}));
    EXPECT_EQ(t.state(), db::Dataset::State::Insert);
    script.expect(MessageKind::Warning, note, Answer::Ok);
    EXPECT_TRUE(fuel.save({QStringLiteral("3"), QStringLiteral("TF")}));
    // The test never sets TripKey, so finding the row under trip 7 also shows that the line was
    // tied to the open trip.
    EXPECT_EQ(count("select count(*) from zynTripFuel where TripKey = 7 and StateID = 'IL'"), 1);
}

TEST_F(FuelLinesTest, SecondAddWhileTypingIsRefused) {
    newLine("IL");
    script.expect(MessageKind::Warning, QStringLiteral("You are already adding (or editing) a record.  Save the "
                                                       "record you are adding (editing) first."));
    EXPECT_FALSE(fuel.add());
}

TEST_F(FuelLinesTest, UnchangedLineHasNothingToSave) {
    script.expect(MessageKind::Information, QStringLiteral("There are no changes to save"));
    EXPECT_FALSE(fuel.save({QStringLiteral("3"), QStringLiteral("TF")}));
}

// The trip ends on 5 March, so 6 March is one day too late. The check blanks the field and does
// not put another date in its place, unlike the save of an expense line.
TEST_F(FuelLinesTest, DateOutsideTheTripIsEmptied) {
    db::Table& t = newLine("IL", Date::fromYmd(2024, 3, 6));
    script.expect(MessageKind::Error, QStringLiteral("Invalid date. This date must be between trip dates, which are: "
                                                     "03/01/2024 and 03/05/2024"));
    EXPECT_FALSE(fuel.checkDateInTrip());
    EXPECT_TRUE(t.field(QStringLiteral("LogDate")).isNull());
}

TEST_F(FuelLinesTest, DeleteAsksFirst) {
    ledgrix::test::TripDataBuilder().add(data::tables::TripFuel, {{"FuelEntryKey", 1}, {"TripKey", 7}, {"StateID", "IL"},
                                                                  {"LogDate", Date::fromYmd(2024, 3, 2)},
                                                                  {"FuelQuantity", 10}});
    // Moves the table onto the row added by the builder, because del() acts on the current record.
    fuel.table().first();
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current fuel record - Are you sure?"), Answer::No);
    fuel.del();
    EXPECT_EQ(count("select count(*) from zynTripFuel"), 1);
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current fuel record - Are you sure?"), Answer::Yes);
    fuel.del();
    EXPECT_EQ(count("select count(*) from zynTripFuel"), 0);
    // With the table now empty, del() gives a notice and does not ask for confirmation.
    script.expect(MessageKind::Information, QStringLiteral("There is no record to delete"));
    fuel.del();
}

class ExpenseLinesTest : public TripLinesTest {
protected:
    // Both kinds of line work on the same trip state and preferences as the dialog.
    TripLines expense{LineKind::Expense, dialog.tripState, dialog.prefs};
    TripLines revenue{LineKind::Revenue, dialog.tripState, dialog.prefs};
};

TEST_F(ExpenseLinesTest, ExpenseAfterTheTripIsRefusedAndTakesTheStartDate) {
    ASSERT_TRUE(expense.add());
    db::Table& t = expense.table();
    EXPECT_EQ(t.field(QStringLiteral("DriverKey")).asInt(), 3);  // the trip's first driver
    set(t, "ItemCode", db::Value("TOLL"));
    set(t, "ItemAmount", db::Value(fx("12.5")));
    set(t, "ItemDate", db::Value(Date::fromYmd(2024, 3, 6)));
    script.expect(MessageKind::Error, QStringLiteral("The expense date must be between 03/01/2024 and 03/05/2024"));
    // The refusal also rewrites the date to the trip's first day, 1 March. That is why the second
    // save succeeds although the test changes nothing in between.
    EXPECT_FALSE(expense.save());
    EXPECT_EQ(t.field(QStringLiteral("ItemDate")).asDate(), Date::fromYmd(2024, 3, 1));
    EXPECT_TRUE(expense.save());
    EXPECT_EQ(count("select count(*) from zynTripExpense where TripKey = 7 and DriverKey = 3 and ItemAmount = 12.5 "
                    "and ItemDate = '2024-03-01'"),
              1);
}

TEST_F(ExpenseLinesTest, RevenueNeedsACode) {
    ASSERT_TRUE(revenue.add());
    set(revenue.table(), "RevenueAmount", db::Value(fx("900")));
    script.expect(MessageKind::Error,
                  QStringLiteral("Please select a revenue trip code from the list of revenue codes"));
    // An amount of 900 is not enough without a code; the line stays open so that one can be
    // chosen.
    EXPECT_FALSE(revenue.save());
    EXPECT_EQ(revenue.table().state(), db::Dataset::State::Insert);
}

TEST_F(ExpenseLinesTest, RevenueCalculationFromQuantityAndRate) {
    ASSERT_TRUE(revenue.add());
    db::Table& t = revenue.table();
    set(t, "Quantity", db::Value(fx("3")));
    set(t, "Rate", db::Value(fx("1.235")));
    // Only the amount is blank, so no last-changed field is needed: 3 x 1.235 = 3.705, kept to the
    // third decimal and not rounded to cents.
    revenue.calculate();
    EXPECT_EQ(value(t, "RevenueAmount"), fx("3.705"));
}

// An untouched line is dropped, which returns the table to Browse and moves the focus to the close
// button through the callback. A single keyed amount makes the line count as not empty, so it
// stays in Insert state.
TEST_F(ExpenseLinesTest, CtrlXDropsOnlyAnEmptyLine) {
    int closeFocused = 0;
    revenue.focusCloseButton = [&] { ++closeFocused; };
    ASSERT_TRUE(revenue.add());
    EXPECT_TRUE(revenue.dropEmptyLine());
    EXPECT_EQ(revenue.table().state(), db::Dataset::State::Browse);
    EXPECT_EQ(closeFocused, 1);

    ASSERT_TRUE(revenue.add());
    set(revenue.table(), "RevenueAmount", db::Value(fx("5")));
    EXPECT_FALSE(revenue.dropEmptyLine());
    EXPECT_EQ(revenue.table().state(), db::Dataset::State::Insert);
}

// Closing with an open line asks whether to save it. Answering No lets close() go ahead and return
// true, and no expense row is stored.
TEST_F(ExpenseLinesTest, CloseWithYesKeepsARefusedLine) {
    ASSERT_TRUE(expense.add());
    set(expense.table(), "ItemAmount", db::Value(fx("4")));
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes?"),
                  Answer::No);
    EXPECT_TRUE(expense.close());
    EXPECT_EQ(count("select count(*) from zynTripExpense"), 0);
}

TEST_F(TripLinesTest, TruckStopAddedTwiceIsMerged) {
    exec("insert into tscity (tsCityKey, City, State, TruckStop) values (100, 'BOISE', 'ID', 'ACME')");
    module.tsCityTable.first();
    script.expect(MessageKind::Error, QStringLiteral("The entry :\r\nACME\r\nBoise, ID\r\n already exists."));
    // The match ignores case: BOISE is stored and Boise is added. The call reports the duplicate
    // yet returns true, and the list still holds one row for the city.
    EXPECT_TRUE(TripLines::addTruckStop(QStringLiteral("ACME"), QStringLiteral("Boise"), QStringLiteral("ID")));
    EXPECT_EQ(count("select count(*) from tscity where upper(City) = 'BOISE' and State = 'ID'"), 1);

    script.expect(MessageKind::Error, QStringLiteral("You must enter something for both the City and Truckstop fields "
                                                     "as well as select a state"));
    // An empty city is refused with false, even though the truck stop and state are given.
    EXPECT_FALSE(TripLines::addTruckStop(QStringLiteral("Pilot"), QString(), QStringLiteral("IA")));
}

TEST_F(TripLinesTest, DoubleClickedTruckStopGoesIntoANewFuelLine) {
    TripLines fuel{LineKind::Fuel, dialog.tripState, dialog.prefs};
    script.expect(MessageKind::Error, QStringLiteral("You must enter at least one truckstop to this list."));
    // With no truck stop in the list there is nothing to copy, so the call reports that and
    // returns false.
    EXPECT_FALSE(fuel.copyTruckStop());
    exec("insert into tscity (tsCityKey, City, State, TruckStop) values (1, 'Ames', 'IA', 'Pilot')");
    module.tsCityTable.first();
    // No add() comes first: copying opens the new fuel line itself and carries over the stop's
    // name, city and state.
    ASSERT_TRUE(fuel.copyTruckStop());
    db::Table& t = fuel.table();
    EXPECT_EQ(t.state(), db::Dataset::State::Insert);
    EXPECT_EQ(t.field(QStringLiteral("TruckStop")).asString(), QStringLiteral("Pilot"));
    EXPECT_EQ(t.field(QStringLiteral("City")).asString(), QStringLiteral("Ames"));
    EXPECT_EQ(t.field(QStringLiteral("StateID")).asString(), QStringLiteral("IA"));
}

}  // namespace
}  // namespace ledgrix::entry::test
