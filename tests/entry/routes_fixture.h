#pragma once
// A fresh data set with the route, segment, truck-stop and fuel tables open
// in a data module with its dataset rules and a scripted message service.

#include "data/tables/table_definitions.h"
#include "entry/module_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ledgrix::entry::test {

class RoutesTest : public ModuleTest {
protected:
    RoutesTest()
        : ModuleTest({data::keyTableDef(), data::routeTableDef(), data::routeSegTableDef(), data::tsCityTableDef(),
                      data::tripFuelTableDef(), data::stateLookupTableDef()}) {
        useModule();
        openTables(tables());
    }

    std::vector<db::Table*> tables() {
        return {&module.KeyTable, &module.RouteTable, &module.RouteSegmentTable, &module.tsCityTable,
                &module.StateLookupTable};
    }

    std::string text(db::Table& t, const char* field) {
        return t.field(QString::fromLatin1(field)).asString().toStdString();
    }
};

}  // namespace ledgrix::entry::test
