#pragma once
// A fresh data set with one trip (key 7, 03/01/2024 - 03/05/2024, odometer
// 5000 - 5300) and the trip, mileage, route and segment tables open in a data
// module with its dataset rules and a scripted message service.

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/tables/table_definitions.h"
#include "data/utility_proc.h"
#include "entry/trip/trip_page.h"
#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "support/db_fixture.h"
#include "support/message_script.h"
#include "support/trip_data_builder.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace ledgrix::entry::test {

class MileageTest : public ::testing::Test {
protected:
    static constexpr std::int32_t TripKey = 7;

    MileageTest() {
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yyyy"));
        for (const db::TableDef& def : {data::keyTableDef(), data::tripTableDef(), data::tripMileageTableDef(),
                                        data::routeTableDef(), data::routeSegTableDef()})
            m_data.database().createTable(def, db::Schema::Main, true);
        ledgrix::test::TripDataBuilder().add(
            data::tables::Trip, {{"TripKey", TripKey}, {"TripID", "T7"}, {"StartDate", ledgrix::Date::fromYmd(2024, 3, 1)},
                                 {"EndDate", ledgrix::Date::fromYmd(2024, 3, 5)}, {"StartOdometer", 5000},
                                 {"EndOdometer", 5300}});
        data::setDataModule(&module);
        data::setDBTools(&tools);
        module.StateIdList = {QStringLiteral("IA"), QStringLiteral("IL"), QStringLiteral("MO")};
        data::UtilityProcForm().setStateIdList(&module.StateIdList);
        data::installDatasetRules(module, tools);
        for (db::Table* t : tables())
            t->open();
        module.TripTable.first();
        module.tripMileageTable.setIndexName(QStringLiteral("idxItemDateTripKey"));
        module.SetDSFilter(module.tripMileageTable, QStringLiteral("TripKey = 7"), true);
    }
    ~MileageTest() override {
        data::removeDatasetRules(module);
        for (db::Table* t : tables())
            t->close();
        module.adhoc.close();
        data::UtilityProcForm().setStateIdList(nullptr);
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }

    std::vector<db::Table*> tables() {
        return {&module.KeyTable, &module.TripTable, &module.tripMileageTable, &module.RouteTable,
                &module.RouteSegmentTable};
    }

    // Runs one statement with bound values straight on the data set.
    void exec(const char* sql, std::initializer_list<db::Value> values = {}) {
        auto statement = m_data.database().prepare(QString::fromUtf8(sql));
        int i = 1;
        for (const db::Value& v : values)
            statement->bind(i++, v);
        statement->step();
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

    ledgrix::test::TempDataSet m_data;          // first: outlives the module's datasets
    ledgrix::test::ScopedMessageScript script;  // reports unexpected and missing boxes
    data::TzynDataModule module;
    data::TDBTools tools{module};
    data::GlobalPreferences prefs{};
    TripEntryState state;
};

}  // namespace ledgrix::entry::test
