#pragma once
// A fresh data set with one trip (key 7, 03/01/2024 - 03/05/2024) and its
// driver, the trip, detail, code, jurisdiction, rate and truck-stop tables
// open in a data module with its dataset rules, and a stand-in for the trip
// dialog: it hosts one line page and answers the data module's rules for it
// as the dialog does.

#include "support/unguarded_writes.h"
#include "data/dialog_registry.h"
#include "data/tables/table_definitions.h"
#include "entry/module_fixture.h"
#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip/trip_page.h"
#include "platform/ui/app_services.h"
#include "support/trip_data_builder.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ledgrix::entry::test {

// The trip dialog as the pages and the rules see it.
class FakeTripDialog final : public TripDialogHost, public data::EditTripView {
public:
    // The page reaches this state through state(), and the rules reach it through the setters
    // below. Because state() returns a reference, a flag set on one side is seen at once on the
    // other.
    TripEntryState tripState;
    data::GlobalPreferences prefs{};
    // Borrowed from the fixture's pageWidget, which owns the page. Both pointers are null until
    // show() sets them, and fuel is set only for a FuelPage.
    TripPageWidget* page = nullptr;
    FuelPage* fuel = nullptr;
    int returnedToTripPage = 0;

    TripEntryState& state() override { return tripState; }
    const data::GlobalPreferences& preferences() const override { return prefs; }
    // Always agrees to leave the line page and counts the requests, so a test can check that the
    // page asked, and how often.
    bool returnToTripPage() override {
        ++returnedToTripPage;
        return true;
    }
    void showTripPageDirectly() override {}
    // With no page hosted, the answer is the Trip page, so the rules get a valid value even before
    // show().
    data::TripPage activePage() const override { return page ? page->page() : data::TripPage::Trip; }
    void showCalculator() override {}
    void clearOdometerGrid() override {}
    QWidget* dialogWidget() override { return page; }

    // Visible here means that a page has been assigned, not that a widget is on screen. show()
    // therefore assigns the page before it registers the dialog.
    bool isVisible() const override { return page != nullptr; }
    bool mileageSchemePageActive() const override { return false; }
    bool detailEntryAllowed() const override { return tripState.DetailEntryAllowed; }
    bool tripInserting() const override { return tripState.TripInserting; }
    void setTripInserting(bool on) override { tripState.TripInserting = on; }
    void setTripListKey(std::int32_t key) override { tripState.TripListKey = key; }
    void setLastChangedField(const QString& name) override { tripState.LastChangedField = name; }
    void setDriversChanged(bool on) override { tripState.DriversChanged = on; }
    void setTrailersChanged(bool on) override { tripState.TrailersChanged = on; }
    void showTripNumber(std::int32_t) override {}
    QString startOdometerText() const override { return {}; }
    QString endOdometerText() const override { return {}; }
    void setTotalMilesText(const QString&) override {}
    bool selectTrailerGridVisible() const override { return false; }
    void loadPickGrids(std::int32_t) override {}
    // The page named by the argument is ignored: whichever page is hosted refreshes its trip
    // information. focusAddButton below works the same way.
    void showMileageInfo(data::TripPage) override {
        if (page)
            page->showTripInfo();
    }
    void focusAddButton(data::TripPage) override {
        if (page)
            page->focusAddButton();
    }
    void setFuelDriverItems(const std::vector<std::pair<QString, QString>>& items) override {
        if (fuel)
            fuel->setFuelDriverItems(items);
    }
    // Without a fuel page the driver list and both selected values are empty and a selection does
    // nothing, so rules that ask for them can also run while another page is hosted.
    std::vector<QString> fuelDriverValues() const override { return fuel ? fuel->fuelDriverValues() : std::vector<QString>{}; }
    void selectFuelDriver(int index) override {
        if (fuel)
            fuel->selectFuelDriver(index);
    }
    QString selectedFuelDriverValue() const override { return fuel ? fuel->selectedFuelDriverValue() : QString(); }
    QString selectedItemCodeValue() const override { return fuel ? fuel->selectedItemCodeValue() : QString(); }
};

class TripLinesTest : public ModuleTest {
protected:
    TripLinesTest()
        : ModuleTest({{data::keyTableDef(), data::tripTableDef(), data::tripDriverTableDef(), data::driverTableDef(),
                       data::trailerTableDef(), data::tripMileageTableDef()},
                      tripMoneyTableDefs(),
                      {data::itemCodeTableDef(), data::tsCityTableDef()},
                      stateTableDefs()}) {
        // The seed rows are written before the module's tables are opened, so the cursors find
        // them from the start. TOLL has category V and LH category R, and IL and IN differ in
        // PayAtPump, which gives tests one row of each kind to choose from.
        ledgrix::test::TripDataBuilder()
            .add(data::tables::Trip, {{"TripKey", 7}, {"TripID", "T7"}, {"StartDate", ledgrix::Date::fromYmd(2024, 3, 1)},
                                      {"EndDate", ledgrix::Date::fromYmd(2024, 3, 5)}, {"TruckNo", 1}})
            .add(data::tables::Driver, {{"DriverKey", 3}, {"FirstName", "Ann"}, {"LastName", "Baker"}})
            .add(data::tables::TripDriver, {{"TripDriverNo", 1}, {"TripKey", 7}, {"DriverKey", 3}})
            .add(data::tables::ItemCode,
                 {{"ItemCode", "TOLL"}, {"ItemCodeDesc", "Tolls"}, {"ItemCodeCategory", "V"}, {"ItemTaxable", false}})
            .add(data::tables::ItemCode,
                 {{"ItemCode", "LH"}, {"ItemCodeDesc", "Line Haul"}, {"ItemCodeCategory", "R"}, {"ItemTaxable", false}})
            .add(data::tables::StateTax, {{"StateId", "IL"}, {"PayAtPump", "Y"}})
            .add(data::tables::StateTax, {{"StateId", "IN"}, {"PayAtPump", "N"}});
        // IL changes from 0.25 to 0.27 on 04/01/2024. Trip 7 ends on 03/05, so its days fall under
        // 0.25; a lookup that simply took the latest rate would give 0.27 and be noticed.
        rate("IL", "2024-01-01", 0.25);
        rate("IL", "2024-04-01", 0.27);
        rate("IN", "2024-01-01", 0.33);
        // The format is shared by the whole process, so the current one is kept for the destructor
        // before it is replaced.
        m_savedFormat = ui::dateFormat().shortDateFormat();
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yyyy"));
        useModule();
        openTables(tables());
        module.LoadStateList();
        // TripTable is placed on trip 7, the only trip, before the driver query is refreshed.
        module.TripTable.first();
        module.RefreshTripDriverQuery();
    }
    ~TripLinesTest() override {
        // The page goes first, while the dialog it was built on is still registered. The
        // registration follows, while the dialog it points to still exists as a member.
        pageWidget.reset();
        registration.reset();
        ui::dateFormat().setShortDateFormat(m_savedFormat);
    }

    std::vector<db::Table*> tables() {
        data::TzynDataModule& m = module;
        return {&m.KeyTable, &m.TripTable, &m.TripDriverTable, &m.DriverTable, &m.TrailerTable,
                &m.tripMileageTable, &m.TripFuelTable, &m.TripExpenseTable, &m.TripRevenueTable,
                &m.ItemCodeTable, &m.tsCityTable, &m.StateTable, &m.StateLookupTable, &m.StateTaxRateTable};
    }

    // Shows `page` in the stand-in dialog, which registers with the rules.
    template <class Page>
    Page& show() {
        auto* p = new Page(dialog);
        // pageWidget owns the page from here on; p is kept because it has the concrete page type
        // that the caller gets back. The returned reference is valid until pageWidget is reset.
        pageWidget.reset(p);
        dialog.page = p;
        // Only a FuelPage has the truck stop list. It is filled before the page is shown and
        // entered, from the list that LoadStateList prepared in the constructor.
        if constexpr (std::is_same_v<Page, FuelPage>) {
            dialog.fuel = p;
            p->setTruckStopStates(module.StateIdList);
        }
        registration = std::make_unique<data::DialogRegistration<data::EditTripView>>(&dialog);
        p->resize(1260, 700);
        p->show();
        // Entering comes last, so rules that look for the trip dialog during entry find this one,
        // with its page already set.
        p->enterPage();
        return *p;
    }

    void exec(const char* sql, std::initializer_list<db::Value> values = {}) {
        ledgrix::test::fixtureWrite([&] { return bound(sql, values)->step(); });
    }
    // The first column of the first row of `sql`, as text ("" when null or none).
    std::string scalar(const char* sql) {
        // Uses a query of its own instead of the module's cursors, so the check neither moves them
        // nor depends on where they stand. The text is copied out before the query closes.
        db::Query q(QStringLiteral("probe"), ledgrix::test::dataSetAlias());
        q.setSql(QString::fromUtf8(sql));
        q.open();
        const std::string text = q.isEmpty() ? std::string() : q.field(0).asString().toStdString();
        q.close();
        return text;
    }
    // Year 2024 and quarter 1 are fixed for each row, even for the one effective 04/01/2024, so
    // the two IL rows differ in effective date and rate alone.
    void rate(const char* state, const char* effective, double taxRate) {
        exec("insert into StateTaxRate (StateId, TaxYear, TaxQuarter, EffectiveDate, TaxRate) values (?, 2024, 1, ?, ?)",
             {db::Value(state), db::Value(QString::fromLatin1(effective)),
              db::Value(ledgrix::Fixed::fromDouble(taxRate))});
    }

    // The parse result is used without a check, so text must be a valid number; pass literals
    // only.
    static ledgrix::Fixed fx(const char* text) { return *ledgrix::Fixed::parse(text); }
    // Returns an empty optional for a null field, so a test can tell a value never entered from an
    // entered zero.
    std::optional<ledgrix::Fixed> value(db::Table& t, const char* field) {
        const db::Field f = t.field(QString::fromLatin1(field));
        if (f.isNull())
            return std::nullopt;
        return f.asFixed();
    }
    // Assigns the field and nothing more. Posting the record is left to the test.
    void set(db::Table& t, const char* field, const db::Value& v) { t.field(QString::fromLatin1(field)).setValue(v); }

    // Declared before the registration and the page, so the dialog outlives both of them.
    FakeTripDialog dialog;
    std::unique_ptr<data::DialogRegistration<data::EditTripView>> registration;
    std::unique_ptr<TripPageWidget> pageWidget;
    QString m_savedFormat;
};

}  // namespace ledgrix::entry::test
