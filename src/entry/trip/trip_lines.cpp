/*
 * Handles the fuel, expense and revenue lines of a trip: one TripLines object works on one kind,
 * and that kind picks the table, the column names and the rules. The arithmetic sits in free
 * functions over optional values, where empty means a blank field; calculate() reads the row into
 * them and writes back what changed. A line is opened by add() or startEdit(), checked, then
 * posted through the guarded save, and it stays in edit when refused. Lookups share the data
 * module's one ad hoc query, so each must take its values out and release it before the next
 * begins. DetailEntryAllowed and LastChangedField in the entry state are shared with the rest of
 * the trip entry.
 */
#include "entry/trip/trip_lines.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "entry/master/truck_stop_editor.h"
#include "entry/trip/detail_line_save.h"
#include "platform/db/database.h"
#include "platform/db/dataset_editing.h"
#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"

#include <QRegularExpression>
#include <QStringList>

namespace ledgrix::entry {

using db::Dataset;
using db::Value;
using ledgrix::Fixed;

namespace {

// Ties go to the even digit: at two places 0.125 becomes 0.12 and 0.135 becomes 0.14. Amounts,
// prices, tax rate and tax all use this one mode, so they stay consistent with each other.
constexpr ledgrix::Rounding Round = ledgrix::Rounding::HalfEven;

// Hands out the data module's shared query, closing a result still open on it. Calling this while
// another lookup is still reading would end that lookup's result, so a caller copies its values
// first.
db::Query& scratch() {
    db::Query& adhoc = data::zynDataModule().adhoc;
    if (adhoc.active())
        adhoc.close();
    return adhoc;
}

// Closing and unpreparing leaves the shared query ready for another SQL text; payAtPump() sets its
// second statement on the same object right after this.
void release(db::Query& q) {
    q.close();
    q.unprepare();
}

// Keeps a blank apart from a zero: calculateAmounts() fills in a blank, but a zero counts as a
// given value and blocks a division.
std::optional<Fixed> fixedOf(const db::Table& t, const QString& name) {
    const db::Field f = t.field(name);
    if (f.isNull())
        return std::nullopt;
    return f.asFixed();
}

// Fuel purchases before this day are refused.
const ledgrix::Date EarliestPurchase = ledgrix::Date::fromYmd(1990, 12, 26);

}  // namespace

// Completes quantity x price = amount. With one value blank, it comes from the other two: quantity
// 100 and amount 250 give price 2.5. With all three given, the last changed field decides: for
// 100, 3 and 250, a changed amount gives price 2.5, while a changed quantity or price gives amount
// 300. With no last change, three given values stay as they are.
LineAmounts calculateAmounts(const LineAmounts& line, std::optional<AmountField> lastChanged) {
    LineAmounts out = line;
    auto divide = [](Fixed a, Fixed b) { return Fixed::divide(a, b, Round); };
    auto multiply = [](Fixed a, Fixed b) { return Fixed::multiply(a, b, Round); };
    // Each empty optional counts 1; a zero is not blank. Two or more blanks leave nothing to work
    // from, so the line goes back unchanged.
    const int blanks = !line.quantity + !line.price + !line.amount;
    if (blanks >= 2)
        return out;
    if (blanks == 1) {
        if (out.quantity && out.amount && !out.price) {
            // A zero divisor leaves the field blank here; zeroDivisor() is what finds that case so
            // that the user can be told.
            if (!out.quantity->isZero())
                out.price = divide(*out.amount, *out.quantity);
        } else if (!out.quantity && out.amount && out.price) {
            if (!out.price->isZero())
                out.quantity = divide(*out.amount, *out.price);
        } else if (out.quantity && out.price && !out.amount) {
            out.amount = multiply(*out.quantity, *out.price);
        }
        return out;
    }
    // A changed quantity or price runs through both steps below: the amount is worked out first,
    // then the price again from the rounded amount. Quantity 0 and price 2 give amount 0, and the
    // price stays 2 because the division is skipped.
    std::optional<AmountField> last = lastChanged;
    if (last == AmountField::Quantity || last == AmountField::Price) {
        out.amount = multiply(*out.quantity, *out.price);
        last = AmountField::Amount;  // writing the amount makes it the last changed field
    }
    if (last == AmountField::Amount && !out.quantity->isZero())
        out.price = divide(*out.amount, *out.quantity);
    return out;
}

// Names the zero field that keeps calculateAmounts() from dividing, or nothing when no division is
// blocked. Its cases must follow the divisions there. Quantity 0, no price and amount 50 give
// Quantity; price 0, no quantity and amount 50 give Price. A blank or zero amount is not reported.
std::optional<AmountField> zeroDivisor(const LineAmounts& line, std::optional<AmountField> lastChanged) {
    if (!line.amount || line.amount->isZero())
        return std::nullopt;
    const bool zeroQuantity = line.quantity && line.quantity->isZero();
    // With the quantity blank as well, zeroQuantity is false, so a line holding just an amount
    // passes.
    if (!line.price)
        return zeroQuantity ? std::optional(AmountField::Quantity) : std::nullopt;
    if (!line.quantity)
        return line.price->isZero() ? std::optional(AmountField::Price) : std::nullopt;
    // All three given: a changed amount gives the price.
    return zeroQuantity && lastChanged == AmountField::Amount ? std::optional(AmountField::Quantity) : std::nullopt;
}

// Quantity times rate, so 100 units at 0.25 give 25. A blank quantity, or a state where the tax is
// not paid at the pump, gives the default Fixed instead of a blank, so the caller has a number to
// store.
Fixed taxPaidAtPump(std::optional<Fixed> quantity, bool payAtPump, Fixed rate) {
    if (!payAtPump || !quantity)
        return Fixed();
    return Fixed::multiply(*quantity, rate, Round);
}

TripLines::TripLines(LineKind kind, TripEntryState& state, const data::GlobalPreferences& preferences)
    : m_kind(kind), m_state(state), m_preferences(preferences) {}

db::Table& TripLines::table() const {
    data::TzynDataModule& m = data::zynDataModule();
    switch (m_kind) {
    case LineKind::Fuel: return m.TripFuelTable;
    case LineKind::Expense: return m.TripExpenseTable;
    case LineKind::Revenue: return m.TripRevenueTable;
    }
    // Not reached for the three kinds above; it gives the function a value on every path.
    return m.TripFuelTable;
}

QString TripLines::dateField() const {
    return m_kind == LineKind::Fuel ? QStringLiteral("LogDate") : QStringLiteral("ItemDate");
}

// These names serve twice: to reach the columns, and in calculate() to recognise LastChangedField.
// A renamed column has to change here and wherever that state field is set.
QString TripLines::fieldOf(AmountField which) const {
    switch (which) {
    case AmountField::Quantity:
        return m_kind == LineKind::Fuel ? QStringLiteral("FuelQuantity") : QStringLiteral("Quantity");
    case AmountField::Price:
        return m_kind == LineKind::Fuel ? QStringLiteral("PricePerUnit") : QStringLiteral("Rate");
    case AmountField::Amount:
        switch (m_kind) {
        case LineKind::Fuel: return QStringLiteral("AmountPaid");
        case LineKind::Expense: return QStringLiteral("ItemAmount");
        case LineKind::Revenue: return QStringLiteral("RevenueAmount");
        }
    }
    return QString();
}

bool TripLines::editing() const { return db::isEditing(table()); }

// Rows already in force on the day sort first, newest first within each group, and the first row
// wins. With rates from 1 January and 1 July, a purchase on 1 March takes the January rate; one
// before both dates takes the July rate. A state with no row gives the default Fixed.
Fixed TripLines::GetTaxRate(const QString& stateId, ledgrix::Date logDate) {
    db::Query& q = scratch();
    // The rate in force on the date; failing that, the latest one.
    q.setSql(QStringLiteral("select TaxRate from \"%1\" where StateId = :state "
                            "order by case when EffectiveDate <= :day then 0 else 1 end, EffectiveDate desc "
                            "limit 1")
                 .arg(data::tables::StateTaxRate.aliased()));
    q.setParam(QStringLiteral("state"), Value(stateId));
    // An empty date goes in as null. The comparison with null is not true in SQL, so every row
    // falls into the second group and the latest rate is taken.
    q.setParam(QStringLiteral("day"), logDate.isEmpty() ? Value() : Value(logDate));
    q.open();
    Fixed rate;
    if (!q.isEmpty())
        rate = q.field(0).asFixed().rounded(4, Round);
    release(q);
    return rate;
}

// Two lookups must both agree: the item code is taxable and the state has PayAtPump "Y". An
// unknown code counts as not taxable, and the user is told so when reportMissingCode asks for it.
bool TripLines::payAtPump(const QString& stateId, const QString& itemCode, bool reportMissingCode) {
    db::Query& q = scratch();
    q.setSql(
        QStringLiteral("select ItemTaxable from \"%1\" where ItemCode = :code").arg(data::tables::ItemCode.aliased()));
    q.setParam(QStringLiteral("code"), Value(itemCode));
    q.open();
    // Both answers are copied out before the release, which ends the result they are read from.
    const bool codeFound = !q.isEmpty();
    const bool taxable = codeFound && q.field(0).asBool();
    release(q);
    if (!codeFound && reportMissingCode)
        ui::showError(QStringLiteral("Unable to locate TripCode entry for ") + itemCode +
                      QStringLiteral(". Tax calculation may be incorrect."));
    if (!taxable || stateId.isEmpty())
        return false;
    q.setSql(
        QStringLiteral("select PayAtPump from \"%1\" where StateID = :state").arg(data::tables::StateTax.aliased()));
    q.setParam(QStringLiteral("state"), Value(stateId));
    q.open();
    // A state without a row counts as not paid at the pump, as does any value other than a capital
    // Y.
    const bool atPump = !q.isEmpty() && q.field(0).asString() == QLatin1String("Y");
    release(q);
    return atPump;
}

// Works out TaxPaid from the row's current state, date and quantity, so it has to run after those
// are written. Lines of another kind, and rows not in edit, are left alone. The rate is looked up
// just when the tax applies.
void TripLines::refreshTaxPaid(const QString& fuelItemCode, bool reportMissingCode) {
    db::Table& t = table();
    if (m_kind != LineKind::Fuel || !editing())
        return;
    const QString stateId = t.field(QStringLiteral("StateID")).asString();
    const bool atPump = payAtPump(stateId, fuelItemCode, reportMissingCode);
    const Fixed rate = atPump ? GetTaxRate(stateId, t.field(QStringLiteral("LogDate")).asDate()) : Fixed();
    const Fixed tax = taxPaidAtPump(fixedOf(t, QStringLiteral("FuelQuantity")), atPump, rate);
    db::Field taxPaid = t.field(QStringLiteral("TaxPaid"));
    // A blank TaxPaid is filled even when the tax is zero; a value that already matches is not
    // written again.
    if (taxPaid.isNull() || taxPaid.asFixed() != tax)
        taxPaid.setValue(Value(tax));
}

// Takes the three values from the row, lets calculateAmounts() complete them and writes back the
// differences. For a fuel line with quantity 100, a blank price and amount 250, the price 2.5 is
// the one amount field written.
void TripLines::calculate(const QString& fuelItemCode) {
    if (!editing())
        return;
    db::Table& t = table();
    std::optional<AmountField> last;
    // No match leaves `last` empty; then a blank can still be filled, but three given values are
    // not recalculated.
    for (AmountField f : {AmountField::Quantity, AmountField::Price, AmountField::Amount})
        if (m_state.LastChangedField.compare(fieldOf(f), Qt::CaseInsensitive) == 0)
            last = f;
    const LineAmounts before{fixedOf(t, fieldOf(AmountField::Quantity)), fixedOf(t, fieldOf(AmountField::Price)),
                             fixedOf(t, fieldOf(AmountField::Amount))};
    // The result is not needed here: the user is told, and calculateAmounts() skips the blocked
    // division by itself.
    checkZeroDivisor(before, last);
    const LineAmounts after = calculateAmounts(before, last);
    // A value that is still blank is not written, so a calculation cannot clear a field.
    auto write = [&](AmountField f, const std::optional<Fixed>& was, const std::optional<Fixed>& now) {
        if (now && now != was)
            t.field(fieldOf(f)).setValue(Value(*now));
    };
    write(AmountField::Quantity, before.quantity, after.quantity);
    write(AmountField::Amount, before.amount, after.amount);
    write(AmountField::Price, before.price, after.price);
    // Comes after the writes because the tax is worked out from the FuelQuantity now in the row.
    if (m_kind == LineKind::Fuel)
        refreshTaxPaid(fuelItemCode, true);
}

// These bounds come from the data module's CurrentTrip. They give a new line its date and serve
// checkDateInTrip(), while checkLineDate() reads the trip row itself.
ledgrix::Date TripLines::tripStart() const { return data::zynDataModule().CurrentTrip.StartDate; }
ledgrix::Date TripLines::tripEnd() const { return data::zynDataModule().CurrentTrip.EndDate; }

// Starts a new line with its defaults. An open fuel line blocks this when it has changes; an
// expense or revenue line blocks it as soon as it is in edit. True means the new row is ready for
// typing.
bool TripLines::add() {
    db::Table& t = table();
    const bool busy = m_kind == LineKind::Fuel ? modified() : editing();
    if (busy) {
        ui::showWarning(QStringLiteral("You are already adding (or editing) a record.  Save the record you are "
                                       "adding (editing) first."));
        return false;
    }
    // Set before the append, here as in startEdit(); navigatorCancel() takes it back.
    m_state.DetailEntryAllowed = true;
    t.append();
    // The append may leave the table out of Insert without an exception, so the state is tested
    // before any default is written.
    if (t.state() != Dataset::State::Insert)
        return false;
    if (m_kind == LineKind::Expense) {
        db::Query& drivers = data::zynDataModule().tripDriverQuery;
        // An expense line starts with the first driver of the trip's driver query; without drivers
        // its DriverKey is not set here.
        if (drivers.active() && !drivers.isEmpty()) {
            drivers.first();
            t.field(QStringLiteral("DriverKey")).setValue(drivers.field(QStringLiteral("DriverKey")).value());
        }
    }
    t.field(dateField()).setValue(Value(tripStart()));
    // Called after the driver and the date are in the row, so the page finds the defaults in
    // place.
    focus(lineStarted);
    focus(focusFirstControl);
    return true;
}

// Brings the table into edit and tells whether it got there. An empty table gets a new row
// instead, without the default date and driver that add() gives. An existing row is opened through
// the guarded save.
bool TripLines::startEdit() {
    db::Table& t = table();
    if (editing())
        return true;
    if (t.isEmpty()) {
        m_state.DetailEntryAllowed = true;
        t.append();
        return editing();
    }
    return m_save.edit(t, [this] { showStoredLines(); });
}

void TripLines::edit() {
    // Read before startEdit(), which may append a row and so change the answer. On an empty table
    // the focus moves even when the append was refused.
    const bool empty = table().isEmpty();
    if (startEdit() || empty)
        focus(focusFirstControl);
}

// Describes the line for the guarded post and delete: its table, the stored table's name, the key
// column and the words for messages. Posting and deleting both use it, so they address the same
// row.
DetailLine TripLines::storedLine() const {
    switch (m_kind) {
    case LineKind::Fuel:
        return {table(), data::tables::TripFuel, QStringLiteral("FuelEntryKey"), QStringLiteral("fuel line")};
    case LineKind::Expense:
        return {table(), data::tables::TripExpense, QStringLiteral("ItemEntryKey"), QStringLiteral("expense line")};
    case LineKind::Revenue: break;
    }
    return {table(), data::tables::TripRevenue, QStringLiteral("RevenueKey"), QStringLiteral("revenue line")};
}

// The catch-up comes first because its result is what the page callback is given; a page that set
// no callback still gets the tables brought up to date.
void TripLines::showStoredLines() {
    const bool tripLeft = catchUpAfterDeletion(table());
    if (storedTripShown)
        storedTripShown(tripLeft);
}

// The post is refused under the write lock when the line's trip code or trip
// was deleted by another clerk meanwhile: such a line is never stored.
bool TripLines::postLine(bool showStored) {
    try {
        // One write; a conflict is told once the write rolled back.
        const auto gone = [this, showStored] {
            // With showStored false a line that is gone is still refused, but the page is not
            // refreshed from here.
            if (showStored)
                showStoredLines();
        };
        postDetailLine(m_save, storedLine(), gone);
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
    // The outcome is read from the row's state: a refusal and a database error both leave it in
    // edit, so both give false.
    return !editing();
}

// For a caller moving on to something else: a row not in edit counts as success, so true does not
// mean that anything was written.
bool TripLines::postOnTheWay(bool showStored) { return !editing() || postLine(showStored); }

// Pending changes are posted before the question is asked, so answering No keeps them stored. A
// post that fails ends the delete and leaves the line in edit.
void TripLines::del() {
    db::Table& t = table();
    if (modified() && !postLine())
        return;
    // An unchanged line still in edit is dropped before the empty test; a new row just begun is
    // gone by then, and a table without other rows is reported as having nothing to delete.
    if (editing())
        t.cancel();
    if (t.isEmpty()) {
        ui::showInformation(QStringLiteral("There is no record to delete"));
        return;
    }
    QString what;
    switch (m_kind) {
    case LineKind::Fuel: what = QStringLiteral("fuel"); break;
    case LineKind::Expense: what = QStringLiteral("expense"); break;
    case LineKind::Revenue: what = QStringLiteral("revenue"); break;
    }
    if (ui::showWarning(QStringLiteral("Delete the current %1 record - Are you sure?").arg(what),
                        ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    try {
        // Another program's change to the line since it was shown is told:
        // the page then shows it as stored, and Del again deletes it. A line
        // deleted meanwhile is told, and the page shows what is stored.
        deleteDetailLine(m_save, storedLine(), [this] { showStoredLines(); });
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
}

// Collects all field problems into one message so that the user can correct them together. A
// quantity of 0.5 is refused and 1 passes; 26 December 1990 passes and the day before is refused.
// The trip's own dates are not compared here.
bool TripLines::checkFuel(const FuelChoices& fuel) {
    db::Table& t = table();
    QStringList problems;
    if (fuel.driverValue.isEmpty())
        problems << QStringLiteral("You must select a driver");
    if (t.field(QStringLiteral("StateID")).isNull())
        problems << QStringLiteral("You must select a state.");
    if (t.field(QStringLiteral("FuelQuantity")).asFixed() < Fixed::fromInt(1))
        problems << QStringLiteral("You must enter a valid number in the Quantity field");
    const ledgrix::Date day = t.field(QStringLiteral("LogDate")).asDate();
    if (day.isEmpty() || day < EarliestPurchase)
        problems << QStringLiteral("The purchase date is invalid");
    if (!problems.isEmpty()) {
        ui::showError(QStringLiteral("One or more errors must be corrected before the trip can be saved:\r\n") +
                      problems.join(QStringLiteral("\r\n")));
        return false;
    }
    if (!m_preferences.CkFuelAgainstMileage)
        return true;
    db::Query& q = scratch();
    // Counts the rows in the mileage table itself, so mileage still being typed and not yet posted
    // is not found.
    q.setSql(QStringLiteral("select count(*) from \"%1\" where StateID = :state and "
                            "TripKey = :trip")
                 .arg(data::tables::TripMileage.aliased()));
    q.setParam(QStringLiteral("state"), t.field(QStringLiteral("StateID")).value());
    q.setParam(QStringLiteral("trip"), data::zynDataModule().TripTable.field(QStringLiteral("TripKey")).value());
    q.open();
    // This is a number of mileage rows, not a distance; one row for the state is enough.
    const std::int64_t miles = q.field(0).asInt();
    release(q);
    if (miles > 0)
        return true;
    // Cancel makes save() return before the post, so the line stays in edit.
    return ui::showWarning(QStringLiteral("Note: You have entered fuel for a state for which there is no mileage. \r\n"
                                          "Click OK to save this entry or Cancel to allow you to edit this record "
                                          "some more."),
                           ui::Buttons::OkCancel) == ui::Answer::Ok;
}

QString TripLines::captionOf(AmountField which) const {
    switch (which) {
    case AmountField::Quantity: return QStringLiteral("Quantity");
    case AmountField::Price: return m_kind == LineKind::Fuel ? QStringLiteral("Unit Price") : QStringLiteral("Rate");
    case AmountField::Amount: return QStringLiteral("Amount");
    }
    return QString();
}

// Tells the user which zero blocks the calculation and which value it holds up. An expense line
// with quantity 0, no rate and amount 50 names Quantity as the zero and Rate as the value that
// cannot be worked out.
bool TripLines::checkZeroDivisor(const LineAmounts& line, std::optional<AmountField> lastChanged) {
    const std::optional<AmountField> zero = zeroDivisor(line, lastChanged);
    if (!zero)
        return true;
    const AmountField other = *zero == AmountField::Quantity ? AmountField::Price : AmountField::Quantity;
    ui::showError(QStringLiteral("The %1 is 0, so the %2 cannot be worked out from the Amount. Enter the %1, or "
                                 "clear the Amount.")
                      .arg(captionOf(*zero), captionOf(other)));
    return false;
}

// Both ends count: a trip from 1 to 5 March takes lines of the 1st and the 5th and refuses the
// 6th. A blank date is refused too, unlike in checkDateInTrip().
bool TripLines::checkLineDate() {
    db::Table& t = table();
    db::Table& trip = data::zynDataModule().TripTable;
    const ledgrix::Date start = trip.field(QStringLiteral("StartDate")).asDate();
    const ledgrix::Date end = trip.field(QStringLiteral("EndDate")).asDate();
    const ledgrix::Date day = t.field(dateField()).asDate();
    if (!day.isEmpty() && !(day < start) && !(end < day))
        return true;
    ui::showError((m_kind == LineKind::Revenue ? QStringLiteral("The revenue date must be between ")
                                               : QStringLiteral("The expense date must be between ")) +
                  ui::shortDate(start) + QStringLiteral(" and ") + ui::shortDate(end));
    // The refused date is replaced by the trip's start, so the row holds a date within the trip
    // when the user returns to it.
    if (editing())
        t.field(dateField()).setValue(Value(start));
    focus(focusFirstControl);
    return false;
}

// Checks come before the post, and true means the line was stored. A fuel line without changes
// gives a message; an unchanged expense or revenue line is quietly taken out of edit. Both return
// false.
bool TripLines::save(const FuelChoices& fuel) {
    db::Table& t = table();
    if (m_kind == LineKind::Fuel) {
        if (!modified()) {
            ui::showInformation(QStringLiteral("There are no changes to save"));
            return false;
        }
        if (!checkFuel(fuel) || !postLine())
            return false;
        // postLine() has just ended the edit, so add() does not find the table busy.
        if (autoInsert())
            add();
        return true;
    }
    if (!modified()) {
        if (editing())
            t.cancel();
        return false;
    }
    if (!checkLineDate())
        return false;
    // No last change is passed, so what stops the save is a missing quantity or price that a zero
    // keeps from being worked out; a line with all three values given passes.
    if (!checkZeroDivisor({fixedOf(t, fieldOf(AmountField::Quantity)), fixedOf(t, fieldOf(AmountField::Price)),
                           fixedOf(t, fieldOf(AmountField::Amount))},
                          std::nullopt)) {
        focus(focusFirstControl);
        return false;  // the line stays in edit for the quantity
    }
    bool stored = false;
    if (m_kind == LineKind::Revenue && t.field(QStringLiteral("ItemCode")).isNull()) {
        ui::showError(QStringLiteral("Please select a revenue trip code from the list of revenue codes"));
    } else if (postLine()) {
        stored = true;
        if (autoInsert())
            add();
    }
    focus(focusFirstControl);
    return stored;
}

// True when the page may close. Yes posts the line as it stands, without the checks of save(); No
// drops it.
bool TripLines::close() {
    db::Table& t = table();
    if (modified()) {
        if (ui::confirm(QStringLiteral("You are adding or editing a record. Save changes?"), ui::Buttons::YesNo) ==
            ui::Answer::Yes) {
            // A post the rules refuse keeps the line for the user to finish.
            if (!postLine())
                return false;
        } else {
            t.cancel();
        }
    }
    // A line in edit without changes is dropped without a question.
    if (editing())
        t.cancel();
    return true;
}

// Takes away a new line the user left unfilled. The line's date goes into the test because add()
// fills it in before anything is typed. True means the line was dropped and the focus went to the
// Close button.
bool TripLines::dropEmptyLine() {
    db::Table& t = table();
    if (!editing() || !data::DBTools().RecordIsEmpty(t.name(), t.field(dateField()).asDate()))
        return false;
    t.cancel();
    focus(focusCloseButton);
    return true;
}

// Takes back the permission given by add() and startEdit(); the row itself is not touched here.
void TripLines::navigatorCancel() { m_state.DetailEntryAllowed = false; }

// A blank date passes, so the field can be left and filled later. A date outside the trip is
// cleared while the row is in edit, where checkLineDate() would put in the trip's start.
bool TripLines::checkDateInTrip() {
    db::Table& t = table();
    const db::Field day = t.field(dateField());
    if (day.isNull())
        return true;
    const ledgrix::Date d = day.asDate();
    if (!(d < tripStart()) && !(tripEnd() < d))
        return true;
    ui::showError(QStringLiteral("Invalid date. This date must be between trip dates, which are: ") +
                  ui::shortDate(tripStart()) + QStringLiteral(" and ") + ui::shortDate(tripEnd()));
    if (editing())
        t.field(dateField()).clear();
    return false;
}

std::optional<ledgrix::Date> TripLines::typedDate(const QString& text) {
    QString t = text.trimmed();
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d{6}(\\d{2})?$"));
    // Six or eight bare digits get their separators: 122690 becomes 12/26/90 and 12261990 becomes
    // 12/26/1990.
    if (digitsOnly.match(t).hasMatch())
        t = t.left(2) + u'/' + t.mid(2, 2) + u'/' + t.mid(4);
    // Three groups of digits are required before the parser is asked, so "12/26" gives no date
    // instead of depending on how the parser treats a missing part.
    static const QRegularExpression threeParts(QStringLiteral("^\\d+\\D+\\d+\\D+\\d+$"));
    if (!threeParts.match(t).hasMatch())
        return std::nullopt;
    return ui::dateFormat().parseDate(t);
}

void TripLines::searchByTripKey(db::Table& table, const QString& text) {
    if (text.isEmpty())
        return;
    bool whole = false;
    const int typed = text.trimmed().toInt(&whole);
    // Text that is not a whole number is searched for as 0.
    const Value key(whole ? typed : 0);
    try {
        const QStringList fields = table.indexFieldNames();
        // The nearest-key search goes by the table's current index, so it fits when TripKey leads
        // that index; with another index the trip is located by its field value.
        if (!fields.isEmpty() && fields.first().compare(QLatin1String("TripKey"), Qt::CaseInsensitive) == 0)
            table.findNearest({key});
        else
            table.locate({QStringLiteral("TripKey")}, {key});
    } catch (const db::DbError&) {
        ui::showError(QStringLiteral("Enter a valid numeric trip number"));
    }
}

// Returns description and code pairs in the table's order. The category filter stays on the shared
// ItemCodeTable afterwards, and its position is past the last row.
std::vector<ListItem> TripLines::tripCodes(const QString& category) {
    data::TzynDataModule& m = data::zynDataModule();
    db::Table& codes = m.ItemCodeTable;
    m.SetDSFilter(codes, db::Filter::equals(QStringLiteral("ItemCodeCategory"), Value(category)), true);
    std::vector<ListItem> items;
    for (codes.first(); !codes.eof(); codes.next())
        items.emplace_back(codes.field(QStringLiteral("ItemCodeDesc")).asString(),
                           codes.field(QStringLiteral("ItemCode")).asString());
    return items;
}

// Gives "LastName, FirstName" with the driver key as text; a trip row without a key gives an empty
// string.
std::vector<ListItem> TripLines::fuelDrivers(std::int32_t tripKey) {
    db::Query& q = scratch();
    // As the trip's rule fills the list: every driver row of the trip in its
    // order, a driver no longer stored shown as ", ".
    q.setSql(QStringLiteral("select coalesce(d.LastName, ''), coalesce(d.FirstName, ''), t.DriverKey from \"%1\" t "
                            "left join \"%2\" d on d.DriverKey = t.DriverKey where t.TripKey = :trip "
                            "order by t.TripDriverNo")
                 .arg(data::tables::TripDriver.aliased())
                 .arg(data::tables::Driver.aliased()));
    q.setParam(QStringLiteral("trip"), Value(tripKey));
    q.open();
    std::vector<ListItem> items;
    for (q.first(); !q.eof(); q.next())
        items.emplace_back(q.field(0).asString() + QStringLiteral(", ") + q.field(1).asString(),
                           q.field(2).isNull() ? QString() : QString::number(q.field(2).asInt()));
    release(q);
    return items;
}

bool TripLines::copyTruckStop() {
    db::Table& stops = data::zynDataModule().tsCityTable;
    // Tested before startEdit(), so an empty list of stops does not open the line.
    if (stops.isEmpty()) {
        ui::showError(QStringLiteral("You must enter at least one truckstop to this list."));
        return false;
    }
    db::Table& t = table();
    if (!startEdit())
        return false;
    // The three values go into the row in edit and are not posted here. The state column is State
    // in the list of stops but StateID in the line.
    t.field(QStringLiteral("TruckStop")).setValue(stops.field(QStringLiteral("TruckStop")).value());
    t.field(QStringLiteral("City")).setValue(stops.field(QStringLiteral("City")).value());
    t.field(QStringLiteral("StateID")).setValue(stops.field(QStringLiteral("State")).value());
    return true;
}

// Stores the stop, then merges its duplicates. A refusal without a message text returns false with
// no box.
bool TripLines::addTruckStop(const QString& truckStop, const QString& city, const QString& state) {
    QString message;
    if (!data::DBTools().AddTruckStop(truckStop, city, state, message)) {
        if (!message.isEmpty())
            ui::showError(message);
        return false;
    }
    try {
        TruckStopEditor::mergeDuplicates(city, state, truckStop);
    } catch (const db::DbError& e) {
        // The stop is already stored at this point, so a failed merge is told but the result is
        // still true.
        ui::showError(e.message());
    }
    return true;
}

}  // namespace ledgrix::entry
