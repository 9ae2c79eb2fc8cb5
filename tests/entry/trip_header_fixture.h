#pragma once
// A fresh data set with the trip tables and the master tables the Trip page
// uses, open in a data module with its dataset rules, a scripted message
// service, a preference record of the test's own and the page's logic units.

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/tables/table_definitions.h"
#include "data/tables/table_names.h"
#include "data/utility_proc.h"
#include "entry/trip/trip_crew.h"
#include "entry/trip/trip_header.h"
#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "support/db_fixture.h"
#include "support/trip_data_builder.h"
#include "support/message_script.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace ledgrix::entry::test {

inline ledgrix::Date ymd(int y, int m, int d) { return ledgrix::Date::fromYmd(y, m, d); }

class TripTablesTest : public ::testing::Test {
protected:
    TripTablesTest() {
        for (const db::TableDef& def :
             {data::keyTableDef(), data::driverTableDef(), data::truckTableDef(), data::trailerTableDef(),
              data::tripTableDef(), data::tripDriverTableDef(), data::tripTrailerTableDef(),
              data::tripMileageTableDef(), data::tripFuelTableDef(), data::tripExpenseTableDef(),
              data::tripRevenueTableDef()})
            m_data.database().createTable(def, db::Schema::Main, true);
        data::setDataModule(&module);
        data::setDBTools(&tools);
        data::installDatasetRules(module, tools);
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yyyy"));
        ui::dateFormat().setClock([] { return ledgrix::DateTime{ymd(2026, 3, 10), ledgrix::TimeOfDay{0}}; });
        for (db::Table* t : tables())
            t->open();
        module.DriverTable.setIndexName(QStringLiteral("LastNameIdx"));
        module.TrailerTable.setIndexName(QStringLiteral("TrailerIDIdx"));
    }
    ~TripTablesTest() override {
        ui::dateFormat().setClock({});
        data::removeDatasetRules(module);
        for (db::Table* t : tables())
            t->close();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }

    std::vector<db::Table*> tables() {
        return {&module.KeyTable,         &module.DriverTable,      &module.TruckTable,
                &module.TrailerTable,     &module.TripTable,        &module.TripDriverTable,
                &module.TripTrailerTable, &module.tripMileageTable, &module.TripFuelTable,
                &module.TripExpenseTable, &module.TripRevenueTable};
    }

    // A statement on the data set with its values bound.
    std::unique_ptr<db::Statement> bound(const char* sql, std::initializer_list<db::Value> values) {
        auto statement = m_data.database().prepare(QString::fromUtf8(sql));
        int position = 1;
        for (const db::Value& v : values)
            statement->bind(position++, v);
        return statement;
    }
    // Runs one statement straight on the data set; the browsing cursors then
    // read the stored rows again.
    void exec(const char* sql, std::initializer_list<db::Value> values = {}) {
        bound(sql, values)->step();
        for (db::Table* t : tables())
            if (t->state() == db::Dataset::State::Browse)
                t->first();
    }
    std::int64_t count(const char* sql, std::initializer_list<db::Value> values = {}) {
        auto statement = bound(sql, values);
        statement->step();
        return statement->columnInt64(0);
    }
    QString textOf(const char* sql, std::initializer_list<db::Value> values = {}) {
        auto statement = bound(sql, values);
        return statement->step() ? statement->column(0).toString() : QStringLiteral("<none>");
    }

    // Stores one row through the engine; the browsing cursors then read the stored rows again.
    void store(const data::tables::TableName& table, std::initializer_list<ledgrix::test::FieldValue> fields) {
        m_rows.add(table, fields);
        for (db::Table* t : tables())
            if (t->state() == db::Dataset::State::Browse)
                t->first();
    }
    static db::Value orNull(const char* text) { return text ? db::Value(text) : db::Value(); }
    static db::Value orNull(int key) { return key ? db::Value(key) : db::Value(); }

    void storeDriver(int key, const char* last, const char* first = "A", const char* group = nullptr) {
        store(data::tables::Driver, {{"DriverKey", key}, {"LastName", last}, {"FirstName", first},
                                     {"GroupCode", orNull(group)}, {"ActiveFlag", "Y"}});
    }
    void storeTrailer(int key, const char* id, const char* group = nullptr) {
        store(data::tables::Trailer, {{"TrailerKey", key}, {"TrailerID", id}, {"GroupCode", orNull(group)},
                                      {"ActiveFlag", "Y"}});
    }
    void storeTruck(int key, const char* id, const char* group = nullptr) {
        store(data::tables::Truck, {{"TruckKey", key}, {"TruckID", id}, {"GroupCode", orNull(group)},
                                    {"ActiveFlag", "Y"}});
    }
    void storeTrip(int key, const char* id, ledgrix::Date start, ledgrix::Date end, int truck = 1) {
        store(data::tables::Trip,
              {{"TripKey", key}, {"TripID", id}, {"StartDate", start}, {"EndDate", end}, {"TruckNo", truck}});
    }
    // Stored rows take numbers above 100, clear of the keys the key table issues.
    void storeTripDriver(int no, int trip, int driver) {
        store(data::tables::TripDriver, {{"TripDriverNo", no}, {"TripKey", trip}, {"DriverKey", driver}});
    }
    void storeTripTrailer(int no, int trip, int trailer) {
        store(data::tables::TripTrailer, {{"TripTrailerNo", no}, {"TripKey", trip}, {"TrailerKey", trailer}});
    }
    void storeFuel(int key, int trip, ledgrix::Date date, int driver = 0) {
        store(data::tables::TripFuel, {{"FuelEntryKey", key}, {"TripKey", trip}, {"LogDate", date},
                                       {"StateID", "IA"}, {"DriverKey", orNull(driver)}});
    }
    void storeMileage(int key, int trip, ledgrix::Date date) {
        store(data::tables::TripMileage, {{"MileKey", key}, {"TripKey", trip}, {"ItemDate", date}, {"StateID", "IA"}});
    }
    void storeRevenue(int key, int trip, ledgrix::Date date) {
        store(data::tables::TripRevenue, {{"RevenueKey", key}, {"TripKey", trip}, {"ItemDate", date}});
    }
    void storeExpense(int key, int trip, ledgrix::Date date) {
        store(data::tables::TripExpense, {{"ItemEntryKey", key}, {"TripKey", trip}, {"ItemDate", date}});
    }
    // The trip's six kinds of rows: drivers, trailers, mileage, fuel, revenue, expense.
    std::vector<std::int64_t> rowsOf(int trip) {
        std::vector<std::int64_t> counts;
        for (const char* sql : {"SELECT count(*) FROM zyntripdriver WHERE TripKey = ?",
                                "SELECT count(*) FROM zyntriptrailer WHERE TripKey = ?",
                                "SELECT count(*) FROM zyntripmileage WHERE TripKey = ?",
                                "SELECT count(*) FROM zyntripfuel WHERE TripKey = ?",
                                "SELECT count(*) FROM zyntriprevenue WHERE TripKey = ?",
                                "SELECT count(*) FROM zyntripexpense WHERE TripKey = ?"})
            counts.push_back(count(sql, {trip}));
        return counts;
    }

    void set(db::Table& t, const char* field, const db::Value& v) {
        if (t.state() == db::Dataset::State::Browse)
            t.edit();
        t.field(QString::fromLatin1(field)).setValue(v);
    }
    // Drivers, trailers and tractors 1 and 2 each; trip 10 of 03/01-03/05/2026
    // with tractor 1, driver 1 and trailer 1.
    void storeFleetAndTrip() {
        storeDriver(1, "ADAMS", "Al", "DGRP");
        storeDriver(2, "BAKER", "Bo");
        storeTrailer(1, "TR1", "LGRP");
        storeTrailer(2, "TR2");
        storeTruck(1, "T1", "TGRP");
        storeTruck(2, "T2");
        storeTrip(10, "A10", ymd(2026, 3, 1), ymd(2026, 3, 5));
        storeTripDriver(101, 10, 1);
        storeTripTrailer(101, 10, 1);
        module.TripTable.first();
        crew.load(10);
    }

    ledgrix::test::TempDataSet m_data;          // first: outlives the module's datasets
    ledgrix::test::TripDataBuilder m_rows;      // test rows, written through the engine
    ledgrix::test::ScopedMessageScript script;  // reports unexpected and missing boxes
    data::TzynDataModule module;
    data::TDBTools tools{module};
    data::GlobalPreferences prefs{};
    TripEntryState state;
    TripCrew crew{module, state};
    TripHeader header{module, state, crew, prefs};
};

}  // namespace ledgrix::entry::test
