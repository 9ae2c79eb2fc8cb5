#pragma once
// What every entry fixture stands on: a fresh data set holding the tables the
// fixture names, a data module on it with its dataset rules, a scripted
// message service and a preference record of the test's own. On the way out
// the rules are unbound and whatever the module left open is closed.

#include "support/unguarded_writes.h"
#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/tables/table_definitions.h"
#include "data/utility_proc.h"
#include "platform/db/database.h"
#include "support/db_fixture.h"
#include "support/ensure_application.h"
#include "support/message_script.h"
#include "support/trip_data_builder.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace ledgrix::entry::test {

// Names the entry tests use throughout.
using ledgrix::test::TripDataBuilder;
using ui::Answer;
using ui::MessageKind;
namespace tables = data::tables;

inline void ensureApplication() { ledgrix::test::ensureApplication("entry_tests"); }

// Tables that go together, for a fixture to name what it creates.
// The drivers, tractors and trailers.
inline std::vector<db::TableDef> fleetTableDefs() {
    return {data::driverTableDef(), data::truckTableDef(), data::trailerTableDef()};
}
// The trips with their driver and trailer rows.
inline std::vector<db::TableDef> tripCrewTableDefs() {
    return {data::tripTableDef(), data::tripDriverTableDef(), data::tripTrailerTableDef()};
}
// A trip's fuel, expense and revenue lines.
inline std::vector<db::TableDef> tripMoneyTableDefs() {
    return {data::tripFuelTableDef(), data::tripExpenseTableDef(), data::tripRevenueTableDef()};
}
// The agencies, the jurisdictions and their tax rates.
inline std::vector<db::TableDef> stateTableDefs() {
    return {data::stateTaxTableDef(), data::stateLookupTableDef(), data::stateTaxRateTableDef()};
}

class ModuleTest : public ::testing::Test {
protected:
    explicit ModuleTest(std::initializer_list<db::TableDef> defs) { create(defs); }
    // The tables of `groups`, group by group.
    explicit ModuleTest(std::initializer_list<std::vector<db::TableDef>> groups) {
        for (const std::vector<db::TableDef>& group : groups)
            create(group);
    }
    ~ModuleTest() override {
        data::removeDatasetRules(module);
        for (db::Dataset* query : std::initializer_list<db::Dataset*>{&module.tripDriverQuery,
                                                                       &module.tripTrailerQuery, &module.adhoc})
            if (query->active())
                query->close();
        for (db::Table* t : module.tables())
            if (t->active())
                t->close();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }

    // Makes the module the program's, with its dataset rules bound.
    void useModule() {
        data::setDataModule(&module);
        data::setDBTools(&tools);
        data::installDatasetRules(module, tools);
    }
    // Opens `tables`; toFirstRows() moves them.
    void openTables(std::vector<db::Table*> tables) {
        m_opened = std::move(tables);
        for (db::Table* t : m_opened)
            t->open();
    }
    // The browsing cursors of the opened tables read the stored rows again.
    void toFirstRows() {
        for (db::Table* t : m_opened)
            if (t->active() && t->state() == db::Dataset::State::Browse)
                t->first();
    }

    db::Database& database() { return m_data.database(); }
    template <class Defs>
    void create(const Defs& defs) {
        for (const db::TableDef& def : defs)
            m_data.database().createTable(def, db::Schema::Main, true);
    }
    // A statement on the data set with its values bound.
    std::unique_ptr<db::Statement> bound(const char* sql, std::initializer_list<db::Value> values = {}) {
        auto statement = database().prepare(QString::fromUtf8(sql));
        int position = 1;
        for (const db::Value& v : values)
            statement->bind(position++, v);
        return statement;
    }
    // Runs one statement straight on the data set; the browsing cursors then
    // read the stored rows again.
    void exec(const char* sql, std::initializer_list<db::Value> values = {}) {
        ledgrix::test::fixtureWrite([&] { return bound(sql, values)->step(); });
        toFirstRows();
    }
    std::int64_t count(const char* sql, std::initializer_list<db::Value> values = {}) {
        auto statement = bound(sql, values);
        statement->step();
        return statement->columnInt64(0);
    }
    // Sets a field of `t`, putting a browsing table in edit first.
    static void set(db::Table& t, const char* field, const db::Value& v) {
        if (t.state() == db::Dataset::State::Browse)
            t.edit();
        t.field(QString::fromLatin1(field)).setValue(v);
    }

    ledgrix::test::TempDataSet m_data;          // first: outlives the module's datasets
    ledgrix::test::ScopedMessageScript script;  // reports unexpected and missing boxes
    data::TzynDataModule module;
    data::TDBTools tools{module};
    data::GlobalPreferences prefs{};

private:
    std::vector<db::Table*> m_opened;
};

}  // namespace ledgrix::entry::test
