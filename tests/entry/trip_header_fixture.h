/*
 * Prepares a data set in which the trip logic can run against real tables on a fixed day. The
 * constructor creates the tables, attaches the data module and opens its cursors; the store
 * helpers then write rows past those cursors and send them back to the first rows. A test usually
 * calls storeFleetAndTrip or its own mix of helpers, acts through crew and header, and reads the
 * result back with textOf or rowsOf. Crew and header share one TripEntryState, so a change either
 * makes there is seen by the other.
 */
#pragma once
// A fresh data set with the trip tables and the master tables the Trip page
// uses, open in a data module with its dataset rules, a scripted message
// service, a preference record of the test's own and the page's logic units.

#include "data/tables/table_definitions.h"
#include "data/tables/table_names.h"
#include "entry/module_fixture.h"
#include "entry/trip/trip_crew.h"
#include "entry/trip/trip_header.h"
#include "platform/ui/app_services.h"
#include "support/trip_data_builder.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace ledgrix::entry::test {

inline ledgrix::Date ymd(int y, int m, int d) { return ledgrix::Date::fromYmd(y, m, d); }

class TripTablesTest : public ModuleTest {
protected:
    TripTablesTest()
        : ModuleTest({{data::keyTableDef()}, fleetTableDefs(), tripCrewTableDefs(), {data::tripMileageTableDef()},
                      tripMoneyTableDefs()}) {
        // The module has to be in use before openTables, because the tables being opened are its
        // members.
        useModule();
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yyyy"));
        // Today is fixed at 03/10/2026, midnight, so date checks and defaults do not depend on the
        // day the tests run. The trip of storeFleetAndTrip ends on 03/05, five days before it.
        ui::dateFormat().setClock([] { return ledgrix::DateTime{ymd(2026, 3, 10), ledgrix::TimeOfDay{0}}; });
        openTables(tables());
        // Drivers and trailers are browsed through these indexes, so a test should not expect the
        // cursors to follow the order in which rows were stored.
        module.DriverTable.setIndexName(QStringLiteral("LastNameIdx"));
        module.TrailerTable.setIndexName(QStringLiteral("TrailerIDIdx"));
    }
    // The date format object is shared by the whole process. Without the empty clock here, the
    // fixed day would reach tests that run after this one.
    ~TripTablesTest() override { ui::dateFormat().setClock({}); }

    std::vector<db::Table*> tables() {
        return {&module.KeyTable,         &module.DriverTable,      &module.TruckTable,
                &module.TrailerTable,     &module.TripTable,        &module.TripDriverTable,
                &module.TripTrailerTable, &module.tripMileageTable, &module.TripFuelTable,
                &module.TripExpenseTable, &module.TripRevenueTable};
    }

    QString textOf(const char* sql, std::initializer_list<db::Value> values = {}) {
        auto statement = bound(sql, values);
        return statement->step() ? statement->column(0).toString() : QStringLiteral("<none>");
    }

    // Stores one row through the engine; the browsing cursors then read the stored rows again.
    void store(const data::tables::TableName& table, std::initializer_list<ledgrix::test::FieldValue> fields) {
        // The row bypasses the module's cursors, so they are sent back to their first rows after
        // each store. A test that needs a cursor on a certain row must position it after its last
        // store call.
        m_rows.add(table, fields);
        toFirstRows();
    }
    // A null pointer becomes a database null, while an empty string is stored as text.
    static db::Value orNull(const char* text) { return text ? db::Value(text) : db::Value(); }
    // Key 0 stands for no reference and is stored as null, so a record whose key is really 0
    // cannot be referred to through this helper.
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
    // The truck argument lands in TruckNo and defaults to 1, which matches the tractor with
    // TruckKey 1 when the test has stored one.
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
    // Without a driver argument the entry's DriverKey is null: the default 0 passes through
    // orNull.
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
        // The counts keep the order of the statements below, so a test can compare the whole
        // vector at once. Right after storeFleetAndTrip, rowsOf(10) gives 1, 1, 0, 0, 0, 0.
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
        // The cursor and the crew are set separately: first() reaches trip 10 because it is the
        // only trip, and load gets the key directly. A test that stores another trip beforehand
        // has to check where the cursor stands. Both steps come after the stores, which move the
        // cursors.
        module.TripTable.first();
        crew.load(10);
    }

    ledgrix::test::TripDataBuilder m_rows;  // test rows, written through the engine
    // Declaration order matters from here on: crew is built on state, and header on both. Members
    // are destroyed in reverse, so neither outlives what it refers to.
    TripEntryState state;
    TripCrew crew{module, state};
    TripHeader header{module, state, crew, prefs};
};

}  // namespace ledgrix::entry::test
