#pragma once
// A fresh data set with the route, segment, truck-stop and fuel tables open
// in a data module with its dataset rules and a scripted message service.

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/tables/table_definitions.h"
#include "data/utility_proc.h"
#include "platform/db/database.h"
#include "support/db_fixture.h"
#include "support/message_script.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace ledgrix::entry::test {

class RoutesTest : public ::testing::Test {
protected:
    RoutesTest() {
        for (const db::TableDef& def : {data::keyTableDef(), data::routeTableDef(), data::routeSegTableDef(),
                                        data::tsCityTableDef(), data::tripFuelTableDef(),
                                        data::stateLookupTableDef()})
            m_data.database().createTable(def, db::Schema::Main, true);
        data::setDataModule(&module);
        data::setDBTools(&tools);
        data::installDatasetRules(module, tools);
        for (db::Table* t : tables())
            t->open();
    }
    ~RoutesTest() override {
        data::removeDatasetRules(module);
        for (db::Table* t : tables())
            t->close();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }

    std::vector<db::Table*> tables() {
        return {&module.KeyTable, &module.RouteTable, &module.RouteSegmentTable, &module.tsCityTable,
                &module.StateLookupTable};
    }

    // Runs one statement with bound values straight on the data set.
    void exec(const char* sql, std::initializer_list<db::Value> values = {}) {
        auto statement = m_data.database().prepare(QString::fromUtf8(sql));
        int i = 1;
        for (const db::Value& v : values)
            statement->bind(i++, v);
        statement->step();
        statement.reset();
        for (db::Table* t : tables())
            if (t->state() == db::Dataset::State::Browse)
                t->first();
    }
    std::int64_t count(const char* sql, std::initializer_list<db::Value> values = {}) {
        auto statement = m_data.database().prepare(QString::fromUtf8(sql));
        int i = 1;
        for (const db::Value& v : values)
            statement->bind(i++, v);
        statement->step();
        return statement->columnInt64(0);
    }

    void set(db::Table& t, const char* field, const db::Value& v) {
        if (t.state() == db::Dataset::State::Browse)
            t.edit();
        t.field(QString::fromLatin1(field)).setValue(v);
    }
    std::string text(db::Table& t, const char* field) {
        return t.field(QString::fromLatin1(field)).asString().toStdString();
    }

    ledgrix::test::TempDataSet m_data;          // first: outlives the module's datasets
    ledgrix::test::ScopedMessageScript script;  // reports unexpected and missing boxes
    data::TzynDataModule module;
    data::TDBTools tools{module};
    data::GlobalPreferences prefs{};
};

}  // namespace ledgrix::entry::test
