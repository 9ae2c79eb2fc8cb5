#pragma once
// A fresh data set holding the master and trip tables the master-data
// editors use, open in a data module with its dataset rules, a scripted
// message service and a preference record of the test's own.

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/tables/table_definitions.h"
#include "data/utility_proc.h"
#include "entry/company_fixture.h"
#include "platform/db/database.h"
#include "support/db_fixture.h"
#include "support/message_script.h"
#include "support/trip_data_builder.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace ledgrix::entry::test {

class EditorsTest : public ::testing::Test {
protected:
    EditorsTest() {
        ensureApplication();
        for (const db::TableDef& def :
             {data::keyTableDef(), data::driverTableDef(), data::truckTableDef(), data::trailerTableDef(),
              data::itemCodeTableDef(), data::tripTableDef(), data::tripDriverTableDef(),
              data::tripTrailerTableDef(), data::tripFuelTableDef(), data::tripExpenseTableDef(),
              data::tripRevenueTableDef(), data::stateLookupTableDef()})
            m_data.database().createTable(def, db::Schema::Main, true);
        data::setDataModule(&module);
        data::setDBTools(&tools);
        data::installDatasetRules(module, tools);
        for (db::Table* t : tables())
            t->open();
        module.TripDriverTable.setIndexName(QStringLiteral("DriverKeyIdx"));
        module.TripTrailerTable.setIndexName(QStringLiteral("TrailerKeyIdx"));
    }
    ~EditorsTest() override {
        data::removeDatasetRules(module);
        for (db::Table* t : tables())
            t->close();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }

    std::vector<db::Table*> tables() {
        return {&module.KeyTable,         &module.DriverTable,     &module.TruckTable,
                &module.TrailerTable,     &module.ItemCodeTable,   &module.TripTable,
                &module.TripDriverTable,  &module.TripTrailerTable, &module.StateLookupTable};
    }

    // Runs one statement with bound values straight on the data set.
    void exec(const char* sql, std::initializer_list<db::Value> values = {}) {
        auto statement = m_data.database().prepare(QString::fromUtf8(sql));
        int i = 1;
        for (const db::Value& v : values)
            statement->bind(i++, v);
        statement->step();
        statement.reset();
        toFirstRows();
    }
    void toFirstRows() {
        for (db::Table* t : tables())
            if (t->state() == db::Dataset::State::Browse)
                t->first();  // cursors read the stored rows again
    }

    // Rows stored through the engine, as the editors store them.
    void storeDriver(int key, const char* first, const char* middle, const char* last, const char* active = "Y") {
        ledgrix::test::TripDataBuilder().add(data::tables::Driver, {{"DriverKey", key},
                                                                    {"FirstName", first},
                                                                    {"MiddleName", middle},
                                                                    {"LastName", last},
                                                                    {"ActiveFlag", active}});
        toFirstRows();
    }
    void storeTrip(int tripKey, const QString& tripId, int truckKey = 0) {
        ledgrix::test::TripDataBuilder().add(data::tables::Trip,
                                             {{"TripKey", tripKey}, {"TripID", tripId}, {"TruckNo", truckKey}});
        toFirstRows();
    }

    void set(db::Table& t, const char* field, const db::Value& v) {
        if (t.state() == db::Dataset::State::Browse)
            t.edit();
        t.field(QString::fromLatin1(field)).setValue(v);
    }
    QString text(db::Table& t, const char* field) { return t.field(QString::fromLatin1(field)).asString(); }

    ledgrix::test::TempDataSet m_data;          // first: outlives the module's datasets
    ledgrix::test::ScopedMessageScript script;  // reports unexpected and missing boxes
    data::TzynDataModule module;
    data::TDBTools tools{module};
    data::GlobalPreferences prefs{};
};

}  // namespace ledgrix::entry::test
