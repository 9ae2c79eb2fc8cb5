#pragma once
// A fresh data set with one trip (key 7, 03/01/2024 - 03/05/2024, odometer
// 5000 - 5300) and the trip, mileage, route and segment tables open in a data
// module with its dataset rules and a scripted message service.

#include "support/unguarded_writes.h"
#include "data/tables/table_definitions.h"
#include "entry/module_fixture.h"
#include "entry/trip/trip_page.h"
#include "platform/ui/app_services.h"
#include "support/trip_data_builder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ledgrix::entry::test {

class MileageTest : public ModuleTest {
protected:
    static constexpr std::int32_t TripKey = 7;

    MileageTest()
        : ModuleTest({data::keyTableDef(), data::tripTableDef(), data::tripMileageTableDef(), data::routeTableDef(),
                      data::routeSegTableDef()}) {
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yyyy"));
        ledgrix::test::TripDataBuilder().add(
            data::tables::Trip, {{"TripKey", TripKey}, {"TripID", "T7"}, {"StartDate", ledgrix::Date::fromYmd(2024, 3, 1)},
                                 {"EndDate", ledgrix::Date::fromYmd(2024, 3, 5)}, {"StartOdometer", 5000},
                                 {"EndOdometer", 5300}});
        module.StateIdList = {QStringLiteral("IA"), QStringLiteral("IL"), QStringLiteral("MO")};
        data::UtilityProcForm().setStateIdList(&module.StateIdList);
        useModule();
        openTables({&module.KeyTable, &module.TripTable, &module.tripMileageTable, &module.RouteTable,
                    &module.RouteSegmentTable});
        module.TripTable.first();
        module.tripMileageTable.setIndexName(QStringLiteral("idxItemDateTripKey"));
        module.SetDSFilter(module.tripMileageTable, QStringLiteral("TripKey = 7"), true);
    }
    ~MileageTest() override { data::UtilityProcForm().setStateIdList(nullptr); }

    // Runs one statement with bound values straight on the data set.
    void exec(const char* sql, std::initializer_list<db::Value> values = {}) {
        ledgrix::test::fixtureWrite([&] { return bound(sql, values)->step(); });
    }
    // The stored lines of the trip, one text each: "scheme state date TML TME NTML NTME odometer route".
    std::vector<std::string> storedLines() {
        auto s = m_data.database().prepare(QStringLiteral(
            "select MileageScheme, StateID, ItemDate, TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, "
            "NonTaxableMilesEmpty, OdometerReading, RouteKey from zynTripMileage where TripKey = 7 "
            "order by ItemDate, MileKey"));
        std::vector<std::string> out;
        while (s->step()) {
            std::string line;
            for (int c = 0; c < 9; ++c) {
                if (c)
                    line += ' ';
                const db::Value v = s->column(c);
                line += v.isNull() ? std::string("-") : v.toString().toStdString();
            }
            out.push_back(line);
        }
        return out;
    }
    // Stores a mileage line of the trip through the engine, its rules aside;
    // an empty date and null miles stay null.
    void storeLine(int mileKey, const char* stateId, const char* scheme, ledgrix::Date date = {},
                   const db::Value& taxableMilesLoaded = {}) {
        ledgrix::test::TripDataBuilder().add(data::tables::TripMileage,
                                             {{"MileKey", mileKey}, {"TripKey", TripKey}, {"ItemDate", date},
                                              {"StateID", stateId}, {"TaxableMilesLoaded", taxableMilesLoaded},
                                              {"MileageScheme", scheme}});
    }
    void addSegment(const char* route, int number, const char* stateId, int tml, const char* desc = "") {
        exec("insert into zynRouteSeg (RouteKey, RouteSegment, StateID, TaxableMilesLoaded, TaxableMilesEmpty, "
             "NonTaxableMilesLoaded, NonTaxableMilesEmpty, SegmentDesc) values (?, ?, ?, ?, 0, 0, 0, ?)",
             {db::Value(route), db::Value(number), db::Value(stateId), db::Value(tml), db::Value(desc)});
    }

    TripEntryState state;
};

}  // namespace ledgrix::entry::test
