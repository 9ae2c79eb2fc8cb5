#pragma once
// The fuel, road expense and revenue lines of the trip dialog apart from
// their widgets: Add / Edit / Del / Save / Close of a line on the data
// module's TripFuelTable, TripExpenseTable or TripRevenueTable, the checks of
// Save, the quantity / price / amount calculations, the tax paid at the pump,
// the trip codes and drivers the pages offer, and the truck-stop list of the
// Fuel page. Boxes go through the message service; the page gives the focus
// through the hooks.

#include "data/guarded_save.h"
#include "data/utility_proc.h"
#include "entry/trip/detail_line_save.h"
#include "entry/trip/trip_page.h"
#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/db/dataset.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ledgrix::entry {

enum class LineKind { Fuel, Expense, Revenue };

// The quantity, unit price (rate) and amount of a line; nullopt is blank.
struct LineAmounts {
    std::optional<ledgrix::Fixed> quantity;
    std::optional<ledgrix::Fixed> price;
    std::optional<ledgrix::Fixed> amount;

    friend bool operator==(const LineAmounts&, const LineAmounts&) = default;
};

enum class AmountField { Quantity, Price, Amount };

// Any two give the third. With one blank: price = amount / quantity, else
// quantity = amount / price, else amount = quantity x price. With none blank:
// a changed quantity or price gives the amount, and a changed (or just
// recomputed) amount gives the price. Two or three blank: nothing. A zero
// divisor computes nothing: the value it would give stays as it was.
// Results are rounded to four decimals, halves to even.
LineAmounts calculateAmounts(const LineAmounts& line, std::optional<AmountField> lastChanged);
// The zero that keeps calculateAmounts from working out a value from a
// non-zero amount: the quantity (for the price) or the price (for the
// quantity); nullopt when nothing was kept from being worked out.
std::optional<AmountField> zeroDivisor(const LineAmounts& line, std::optional<AmountField> lastChanged);

// Tax paid at the pump on `quantity` gallons: quantity x rate when the
// jurisdiction collects at the pump for a taxable code, else 0.
ledgrix::Fixed taxPaidAtPump(std::optional<ledgrix::Fixed> quantity, bool payAtPump, ledgrix::Fixed rate);

// A pick-list entry: what it shows and the value it stands for.
using ListItem = std::pair<QString, QString>;

class TripLines {
public:
    TripLines(LineKind kind, TripEntryState& state, const data::GlobalPreferences& preferences);
    TripLines(const TripLines&) = delete;
    TripLines& operator=(const TripLines&) = delete;

    LineKind kind() const { return m_kind; }
    db::Table& table() const;
    // LogDate for a fuel line, ItemDate for the others.
    QString dateField() const;
    // The amount fields of this kind: FuelQuantity / PricePerUnit / AmountPaid,
    // Quantity / Rate / ItemAmount, Quantity / Rate / RevenueAmount.
    QString fieldOf(AmountField which) const;
    bool editing() const;
    bool modified() const { return editing() && table().modified(); }
    bool autoInsert() const { return m_preferences.DataEntryAutoInsert; }

    // The stored rate of `stateId` in force on `logDate`: the row with the
    // latest EffectiveDate on or before it; the latest row when none is (or
    // the date is empty). 0 without rows. Four decimals.
    static ledgrix::Fixed GetTaxRate(const QString& stateId, ledgrix::Date logDate);
    // The jurisdiction's PayAtPump is "Y" and the code is taxable. A code
    // missing from the trip codes counts as not taxable; with
    // `reportMissingCode` it is reported ("Unable to locate TripCode entry
    // for ...").
    static bool payAtPump(const QString& stateId, const QString& itemCode, bool reportMissingCode = false);

    // Leaving a quantity, price or amount edit (FormatAndCalculate,
    // ExpenseCalculate, RevenueCalculate); writes only while the line is in
    // edit or insert state. A fuel line's TaxPaid follows (refreshTaxPaid).
    void calculate(const QString& fuelItemCode = QString());
    // TaxPaid of the fuel line from its quantity, jurisdiction, date and the
    // selected code; run when any of them changes.
    void refreshTaxPaid(const QString& fuelItemCode, bool reportMissingCode = false);

    // Starts a new line; false when one is already being entered (warning).
    bool add();
    void edit();
    void del();
    struct FuelChoices {
        QString driverValue;  // FuelDriverLookup's selected value
        QString itemCode;     // ItemCodeLookup's selected value
    };
    // Checks and posts the line; true when it was stored.
    bool save(const FuelChoices& fuel = {});
    // A search or a move in the list that saves the line on the way posts a
    // line in edit as Save's post does, its trip code and trip checked under
    // the write lock; false when it stays (told). With `showStored`, the
    // page shows a stored trip after the box of a deletion; a move in the
    // list, in the middle of changing rows, leaves that to the next Save.
    bool postOnTheWay(bool showStored);
    // The page's Close: a change is saved (Yes) or dropped (No) after
    // "Save changes?". False when the save was refused and the line stays in
    // edit, so the page stays.
    bool close();
    // Ctrl+X in the code list: an empty line is dropped; true when dropped.
    bool dropEmptyLine();
    // The navigator's Cancel.
    void navigatorCancel();
    // Leaving the date edit: a date outside the trip is refused and emptied.
    bool checkDateInTrip();

    // A date as typed into a date edit: month, day and year in the short
    // date format's order, with separators or as six or eight digits
    // ("030224", "03022024"). nullopt for a partial or impossible date.
    static std::optional<ledgrix::Date> typedDate(const QString& text);

    // The search boxes: nearest line of `table` for the typed trip number.
    static void searchByTripKey(db::Table& table, const QString& text);

    // The trip codes of a category ("F", "V", "R") in the code table's order
    // (shown ItemCodeDesc, value ItemCode); the code table keeps the filter.
    static std::vector<ListItem> tripCodes(const QString& category);
    // The trip's drivers in the trip driver table's order, shown
    // "LastName, FirstName", value DriverKey.
    static std::vector<ListItem> fuelDrivers(std::int32_t tripKey);

    // Double click in the truck-stop list: the stop goes into the fuel line
    // (a new line when the trip has none). False when the list is empty.
    bool copyTruckStop();
    // "Add Truckstop / City to list": stores the truck stop and merges
    // duplicates. True when stored.
    static bool addTruckStop(const QString& truckStop, const QString& city, const QString& state);

    std::function<void()> focusFirstControl;  // StateLookup, ORECodeLookup, revItemCodeLookup
    std::function<void()> focusCloseButton;   // oreBtnClose, revenueBtnClose
    std::function<void()> lineStarted;        // after Add: the fuel page selects its code and driver
    // The line being edited, saved or deleted, or its trip, was deleted
    // meanwhile: the edit is dropped and the trip table is on a stored trip
    // again, which the page shows as on entering; `tripLeft` is false when no
    // trip is left.
    std::function<void(bool tripLeft)> storedTripShown;

    // Saves and deletes go through this guarded save; the page gives it the
    // words of its form (data::formWords).
    void setConflictWords(data::FieldWords words) { m_save = data::GuardedSave(std::move(words)); }

private:
    bool postLine(bool showStored = true);
    // The line as its save and delete check it.
    DetailLine storedLine() const;
    // After the box for a line or trip deleted meanwhile.
    void showStoredLines();
    // The line in edit: the current one, or a new one when there is none;
    // false when it could not start (told; a line deleted meanwhile: the
    // page shows what is stored).
    bool startEdit();
    bool checkFuel(const FuelChoices& fuel);
    // A zero the amounts cannot be worked out with: its box; false then.
    bool checkZeroDivisor(const LineAmounts& line, std::optional<AmountField> lastChanged);
    // The caption of an amount field's edit on this page ("Unit Price", "Rate").
    QString captionOf(AmountField which) const;
    bool checkLineDate();
    ledgrix::Date tripStart() const;
    ledgrix::Date tripEnd() const;
    void focus(const std::function<void()>& hook) const {
        if (hook)
            hook();
    }

    LineKind m_kind;
    TripEntryState& m_state;
    const data::GlobalPreferences& m_preferences;
    data::GuardedSave m_save;
};

}  // namespace ledgrix::entry
