/*
 * Provides the base class for tests of the dataset rules, together with fakes of two dialog views.
 * Set-up builds in layers: message script, tables, data module, tools, rules and finally the open
 * datasets; tear-down removes the rules first and then frees the objects, tools before module. The
 * fakes answer queries from public fields that a test assigns and store what the rules send them
 * in other fields for the test to read. The rules reach the dialogs through the registry, which
 * this fixture leaves empty, so a test that needs a dialog has to register its fake there.
 */
#pragma once
// A small data set with the data module, the database tools and the dataset
// rules installed, plus stand-ins for the entry dialogs the rules talk to.

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/dialog_registry.h"
#include "data/tables/table_definitions.h"
#include "platform/db/database.h"
#include "platform/db/references_unchecked.h"
#include "platform/ui/message_service.h"
#include "support/db_fixture.h"
#include "support/message_script.h"

#include <gtest/gtest.h>
#include <memory>

namespace ledgrix::test {

// Plays the trip entry dialog without a window. The defaults describe a visible dialog on the trip
// page that accepts detail lines, so a test sets just what differs from that.
class FakeTripForm final : public data::EditTripView {
public:
    bool visible = true;
    data::TripPage page = data::TripPage::Trip;
    bool schemePage = false;
    bool entryAllowed = true;
    bool inserting = false;
    std::int32_t listKey = 0;
    QString lastChanged;
    std::int32_t tripNumber = 0;
    // The starting text of totalMiles lets a test tell a rule that wrote nothing from one that
    // wrote an empty text.
    QString startOdometer, endOdometer, totalMiles = QStringLiteral("untouched");
    bool trailerGridVisible = false;
    // The lists below gain an entry per call, so a test can check how often and in what order the
    // rules called, not merely the last value.
    std::vector<std::int32_t> pickGridLoads;
    std::vector<data::TripPage> mileageInfo;
    std::vector<data::TripPage> focused;
    std::vector<std::pair<QString, QString>> fuelDrivers;
    // -1 stands for no selection, as in a combo box.
    int fuelDriverIndex = -1;
    QString itemCode;

    bool isVisible() const override { return visible; }
    data::TripPage activePage() const override { return page; }
    bool mileageSchemePageActive() const override { return schemePage; }
    bool detailEntryAllowed() const override { return entryAllowed; }
    bool tripInserting() const override { return inserting; }
    void setTripInserting(bool on) override { inserting = on; }
    void setTripListKey(std::int32_t key) override { listKey = key; }
    void setLastChangedField(const QString& name) override { lastChanged = name; }
    // The two change marks are dropped: a test cannot see from this fake whether a rule set them.
    void setDriversChanged(bool) override {}
    void setTrailersChanged(bool) override {}
    void showTripNumber(std::int32_t key) override { tripNumber = key; }
    QString startOdometerText() const override { return startOdometer; }
    QString endOdometerText() const override { return endOdometer; }
    void setTotalMilesText(const QString& text) override { totalMiles = text; }
    bool selectTrailerGridVisible() const override { return trailerGridVisible; }
    void loadPickGrids(std::int32_t key) override { pickGridLoads.push_back(key); }
    void showMileageInfo(data::TripPage p) override { mileageInfo.push_back(p); }
    void focusAddButton(data::TripPage p) override { focused.push_back(p); }
    // New items clear the selection, because the old index would point at a different driver or
    // past the end of a shorter list. A rule that wants a driver selected must select it after
    // loading the items.
    void setFuelDriverItems(const std::vector<std::pair<QString, QString>>& items) override {
        fuelDrivers = items;
        fuelDriverIndex = -1;
    }
    // Gives the second half of the pairs, in list order, so a position found here can be handed to
    // selectFuelDriver as it is.
    std::vector<QString> fuelDriverValues() const override {
        std::vector<QString> v;
        for (const auto& item : fuelDrivers)
            v.push_back(item.second);
        return v;
    }
    void selectFuelDriver(int index) override { fuelDriverIndex = index; }
    // The index must be negative or lie within the current items; selectFuelDriver stores it as
    // given. Without a selection the answer is a null string.
    QString selectedFuelDriverValue() const override {
        return fuelDriverIndex >= 0 ? fuelDrivers[static_cast<std::size_t>(fuelDriverIndex)].second : QString();
    }
    QString selectedItemCodeValue() const override { return itemCode; }
};

// Plays the state tax calculation dialog. Three periods make 0 to 2 the valid indexes, and
// starting at 1 makes a move to either end visible.
class FakeCalcForm final : public data::CalculateStateTaxesView {
public:
    bool visible = true;
    bool picked = true;
    int index = 1;
    bool isVisible() const override { return visible; }
    bool statePicked() const override { return picked; }
    int calcPeriodItemCount() const override { return 3; }
    void setCalcPeriodIndex(int i) override { index = i; }
};

// A fresh data set with the tables the rules work on, open in the module.
class RulesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // In place before the module and rules exist, so that messages from the rest of the set-up
        // also go to the script.
        m_messages = std::make_unique<ScopedMessageScript>();
        // A table needs an entry both here, where it is created, and in the list of datasets
        // below, where it is opened. Opening one that was not created would fail the set-up of the
        // tests built on this class.
        for (const db::TableDef& def :
             {data::keyTableDef(), data::tripTableDef(), data::tripDriverTableDef(), data::tripTrailerTableDef(),
              data::tripMileageTableDef(), data::tripFuelTableDef(), data::tripExpenseTableDef(),
              data::tripRevenueTableDef(), data::driverTableDef(), data::truckTableDef(), data::trailerTableDef(),
              data::tsCityTableDef(), data::stateTaxTableDef(), data::stateLookupTableDef(),
              data::itemCodeTableDef(), data::routeTableDef(), data::routeSegTableDef()})
            database().createTable(def, db::Schema::Main, true);
        module = std::make_unique<data::TzynDataModule>();
        tools = std::make_unique<data::TDBTools>(*module);
        data::DatasetRuleOptions options;
        // The options get the address of the member, so dialogs that a test registers after the
        // set-up are still found by the rules.
        options.dialogs = &dialogs;
        // Read at the moment a rule asks, so a test can switch skipOdometer between two posts.
        options.skipOdometerOnTrip = [this] { return skipOdometer; };
        // The rules are attached before the datasets open, so they are already in force when the
        // first row is touched.
        data::installDatasetRules(*module, *tools, options);
        for (db::Table* t : {&module->KeyTable, &module->TripTable, &module->TripDriverTable,
                             &module->TripTrailerTable, &module->tripMileageTable, &module->TripFuelTable,
                             &module->TripExpenseTable, &module->TripRevenueTable, &module->DriverTable,
                             &module->TruckTable, &module->TrailerTable, &module->tsCityTable, &module->StateTable,
                             &module->StateLookupTable, &module->ItemCodeTable, &module->RouteTable,
                             &module->RouteSegmentTable})
            t->open();
    }
    void TearDown() override {
        // The test framework runs the tear-down even when the set-up threw, in which case there
        // may be no module yet.
        if (module)
            data::removeDatasetRules(*module);
        // The tools were built on a reference to the module and so have to go before it.
        tools.reset();
        module.reset();
        m_messages.reset();  // reports what the script missed
        DbTest::TearDown();
    }

    // Valid from the set-up to the tear-down; outside that span there is no script behind the
    // reference.
    ScopedMessageScript& messages() { return *m_messages; }

    // Appends and posts a trip row.
    void addTrip(std::int32_t key, ledgrix::Date start, ledgrix::Date end, const QString& tripId = QStringLiteral("T")) {
        db::Table& t = module->TripTable;
        t.append();
        t.field(QStringLiteral("TripKey")).setValue(key);
        t.field(QStringLiteral("TripID")).setValue(tripId);
        t.field(QStringLiteral("StartDate")).setValue(start);
        t.field(QStringLiteral("EndDate")).setValue(end);
        // The table stays on the posted row, which callers use to edit the trip further without
        // searching for it.
        t.post();
    }

    // Appends and posts a driver row; the rules draw its key.
    void addDriver(const char* lastName, const char* firstName) {
        db::Table& d = module->DriverTable;
        d.append();
        d.field(QStringLiteral("LastName")).setValue(QString::fromLatin1(lastName));
        d.field(QStringLiteral("FirstName")).setValue(QString::fromLatin1(firstName));
        d.post();
    }
    // Appends and posts a trip-driver row.
    // The row goes in as given: its trip and driver need not be stored.
    void addTripDriver(int no, std::int32_t trip, std::int32_t driver) {
        // Lasts until the function returns, so it covers the post below and no later writes of the
        // test.
        const db::ReferencesUnchecked asGiven;
        db::Table& td = module->TripDriverTable;
        td.append();
        td.field(QStringLiteral("TripDriverNo")).setValue(no);
        td.field(QStringLiteral("TripKey")).setValue(trip);
        td.field(QStringLiteral("DriverKey")).setValue(driver);
        td.post();
    }

    // Next key the key table would issue for `table` (draws it).
    std::int32_t nextKey(db::Table& table) { return tools->GetTableKey(table); }

    static ledgrix::Date day(int y, int m, int d) { return ledgrix::Date::fromYmd(y, m, d); }

    data::DialogRegistry dialogs;
    bool skipOdometer = false;
    // Declared before the tools and after the dialogs, so that even plain destruction, which runs
    // in reverse, frees tools, module and dialogs in that order.
    std::unique_ptr<data::TzynDataModule> module;
    std::unique_ptr<data::TDBTools> tools;

private:
    std::unique_ptr<ScopedMessageScript> m_messages;
};

}  // namespace ledgrix::test
