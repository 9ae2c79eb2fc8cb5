#pragma once
// A fresh data set with the agency, jurisdiction, rate, pending-set, tractor
// and truck-rate tables, open in a data module with its dataset rules and a
// scripted message service. Rows are stored straight into the tables, as
// earlier runs left them.

#include "support/unguarded_writes.h"
#include "data/tables/table_definitions.h"
#include "data/tables/table_names.h"
#include "entry/module_fixture.h"
#include "support/trip_data_builder.h"

#include <gtest/gtest.h>

namespace ledgrix::entry::test {

class RatesTest : public ModuleTest {
protected:
    RatesTest()
        : ModuleTest({{data::keyTableDef()},
                      stateTableDefs(),
                      {data::editTaxRateTableDef(), data::stateTruckRateTableDef(), data::truckTableDef()}}) {
        ensureApplication();
        useModule();
        openTables({&module.KeyTable, &module.StateTable, &module.StateLookupTable});
    }

    void exec(const QString& sql, const db::Values& values = {}) {
        auto s = database().prepare(sql);
        for (std::size_t i = 0; i < values.size(); ++i)
            s->bind(static_cast<int>(i) + 1, values[i]);
        ledgrix::test::fixtureWrite([&] { return s->step(); });
    }
    // One value of a query (null when no row).
    db::Value scalar(const QString& sql, const db::Values& values = {}) {
        auto s = database().prepare(sql);
        for (std::size_t i = 0; i < values.size(); ++i)
            s->bind(static_cast<int>(i) + 1, values[i]);
        return s->step() ? s->column(0) : db::Value();
    }
    std::int64_t count(const QString& table) { return database().rowCount(table); }

    static ledgrix::Date day(int y, int m, int d) { return ledgrix::Date::fromYmd(y, m, d); }
    static ledgrix::Fixed rate(const char* text) { return *ledgrix::Fixed::parse(text); }

    void storeAgency(const char* id, db::Value setNo = {}, const char* wdtFlag = "N", const char* wdtRate = "0",
                     int sortOrder = 0) {
        exec(QStringLiteral("INSERT INTO zynState (StateId, TaxAgency, WDTFlag, WDTDefaultRate, TaxRateSetNo, "
                            "FuelSurchargeTaxFlag, FuelSurchargeRate, IFTASortOrder) VALUES (?, ?, ?, ?, ?, 'N', 0, ?)"),
             {db::Value(id), db::Value(QStringLiteral("Agency ") + QString::fromLatin1(id)), db::Value(wdtFlag),
              db::Value(rate(wdtRate)), setNo, db::Value(sortOrder)});
    }
    void storeRate(const char* id, int year, int quarter, ledgrix::Date effective, ledgrix::Date end,
                   const char* taxRate, int setNo) {
        exec(QStringLiteral("INSERT INTO StateTaxRate (StateId, TaxYear, TaxQuarter, EffectiveDate, EffectiveDateEnd, "
                            "TaxRate, DefaultRate, TaxRateSetNo, IFTASortOrder) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
             {db::Value(id), db::Value(year), db::Value(quarter), db::Value(effective), db::Value(end),
              db::Value(rate(taxRate)), db::Value(rate(taxRate)), db::Value(setNo)});
    }
    void storeTruck(int key, const char* id, const char* active = "Y") {
        ledgrix::test::TripDataBuilder().add(data::tables::Truck,
                                             {{"TruckKey", key}, {"TruckID", id}, {"ActiveFlag", active}});
    }
    // Agencies OR and WA on rate set 1 with their fourth-quarter 2008 rates
    // (0.24 and 0.37), the rate and pending-rate tables open.
    void storeTwoAgenciesOnOneSet() {
        storeAgency("OR", db::Value(1));
        storeAgency("WA", db::Value(1));
        storeRate("OR", 2008, 4, day(2008, 10, 1), day(2008, 12, 31), "0.24", 1);
        storeRate("WA", 2008, 4, day(2008, 10, 1), day(2008, 12, 31), "0.37", 1);
        module.StateTaxRateTable.open();
        module.EditTaxRateTable.open();
    }
    // The stored end of the rate record of `id` starting on `effective`.
    ledgrix::Date storedEnd(const char* id, ledgrix::Date effective) {
        return scalar(QStringLiteral("SELECT EffectiveDateEnd FROM StateTaxRate WHERE StateId = ? AND EffectiveDate = ?"),
                      {db::Value(id), db::Value(effective)})
            .toDate();
    }
};

}  // namespace ledgrix::entry::test
