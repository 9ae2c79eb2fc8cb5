#pragma once
// A fresh data set holding the master and trip tables the master-data
// editors use, open in a data module with its dataset rules, a scripted
// message service and a preference record of the test's own.

#include "data/tables/table_definitions.h"
#include "entry/company_fixture.h"
#include "entry/module_fixture.h"
#include "support/trip_data_builder.h"

#include <gtest/gtest.h>
#include <vector>

namespace ledgrix::entry::test {

class EditorsTest : public ModuleTest {
protected:
    EditorsTest()
        : ModuleTest({{data::keyTableDef()}, fleetTableDefs(), {data::itemCodeTableDef()}, tripCrewTableDefs(),
                      tripMoneyTableDefs(), {data::stateLookupTableDef()}}) {
        ensureApplication();
        useModule();
        openTables(tables());
        module.TripDriverTable.setIndexName(QStringLiteral("DriverKeyIdx"));
        module.TripTrailerTable.setIndexName(QStringLiteral("TrailerKeyIdx"));
    }

    std::vector<db::Table*> tables() {
        return {&module.KeyTable,         &module.DriverTable,     &module.TruckTable,
                &module.TrailerTable,     &module.ItemCodeTable,   &module.TripTable,
                &module.TripDriverTable,  &module.TripTrailerTable, &module.StateLookupTable};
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

    QString text(db::Table& t, const char* field) { return t.field(QString::fromLatin1(field)).asString(); }
};

}  // namespace ledgrix::entry::test
