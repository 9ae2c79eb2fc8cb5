#pragma once
// A fresh data set with the data module, the database tools, a scripted
// message service and a fixed clock (15 May 2024), plus builders that store
// company, state and rate rows straight through the engine's statements and
// trucks, trips and trip lines through its tables, as the program writes them.
// Numbers are given as decimal text, so that a stored 25.005 is the nearest
// double to 25.005, as an entry dialog would store it.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/report/document.h"
#include "platform/report/preview_dialog.h"
#include "platform/ui/app_services.h"
#include "support/db_fixture.h"
#include "support/message_script.h"
#include "support/trip_data_builder.h"
#include "tax/ifta_run.h"
#include "support/unguarded_writes.h"
#include "tax/tax_sql.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace ledgrix::tax::test {

inline db::Value num(const char* text) { return db::Value(QString::fromLatin1(text)); }
inline db::Value day(int y, int m, int d) { return db::Value(Date::fromYmd(y, m, d)); }

class TaxTest : public ::testing::Test {
protected:
    // Expects the next modal show to be the report preview, whose pages
    // `previewed` then holds.
    template <class DocumentPointer>
    void expectPreview(DocumentPointer& previewed) {
        script.expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [&previewed](QObject& object) {
            previewed = std::make_shared<report::Document>(static_cast<report::PreviewDialog&>(object).document());
            return 0;
        });
    }
    TaxTest() {
        data::setDataModule(&module);
        data::setDBTools(&tools);
        ui::dateFormat().setClock([] { return DateTime{Date::fromYmd(2024, 5, 15), TimeOfDay{36000}}; });
        EXPECT_TRUE(tools.OpenDB()) << tools.lastError().toStdString();
    }
    ~TaxTest() override {
        tools.CloseDB();
        ui::dateFormat().setClock({});
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }

    db::Database& database() { return m_data.database(); }

    // A statement run straight on the data set, as the fixture's own write.
    std::int64_t seed(const QString& text, const db::Values& values = {}) {
        return ledgrix::test::fixtureWrite([&] { return sql::exec(database(), text, values); });
    }
    void insert(const QString& table, const QStringList& fields, const db::Values& values) {
        QStringList marks;
        for (qsizetype i = 0; i < fields.size(); ++i) marks << QStringLiteral("?");
        seed(QStringLiteral("INSERT INTO ") + table + " (" + fields.join(",") + ") VALUES (" + marks.join(",") + ")",
             values);
    }

    // ---- master data
    void company(const char* groupCodeFrom) {
        insert("zynCompany", {"CompanyKey", "Name", "GroupCodeFrom"},
               {db::Value(1), db::Value("Test Freight"), db::Value(groupCodeFrom)});
    }
    struct StateRow {
        const char* code;
        const char* ifta = "Y";
        const char* surcharge = "N";
        const char* surchargeRate = nullptr;  // zynState.FuelSurchargeRate
        const char* milesFuel = "T";          // TaxWhichMilesFuel
        const char* milesWdt = "T";           // TaxWhichMiles
        const char* wdt = "N";                // WDTFlag
        int sortOrder = 0;
    };
    void state(const StateRow& s) {
        insert("zynState",
               {"StateId", "StateName", "IFTAEntity", "FuelSurchargeTaxFlag", "FuelSurchargeRate", "TaxWhichMilesFuel",
                "TaxWhichMiles", "WDTFlag", "IFTASortOrder"},
               {db::Value(s.code), db::Value(s.code), db::Value(s.ifta), db::Value(s.surcharge),
                s.surchargeRate ? num(s.surchargeRate) : db::Value(), db::Value(s.milesFuel), db::Value(s.milesWdt),
                db::Value(s.wdt), db::Value(s.sortOrder)});
    }
    struct RateRow {
        const char* state;
        db::Value effective;
        db::Value end;  // null: open-ended
        const char* taxRate = "0";
        const char* surchargeRate = nullptr;
        const char* wdtRate = nullptr;
        int setNo = 1;
        int year = 2024;
        int quarter = 1;
    };
    void rate(const RateRow& r, const char* table = "StateTaxRate") {
        insert(table,
               {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate", "EffectiveDateEnd", "TaxRate",
                "FuelSurchargeRate", "WeightDistanceTaxRate", "TaxRateSetNo"},
               {db::Value(r.state), db::Value(r.year), db::Value(r.quarter), r.effective, r.end, num(r.taxRate),
                r.surchargeRate ? num(r.surchargeRate) : db::Value(), r.wdtRate ? num(r.wdtRate) : db::Value(),
                db::Value(r.setNo)});
    }
    void truckRate(const char* state, int truck, db::Value effective, db::Value end, const char* laden,
                   const char* unladen = nullptr, int weightLaden = 0, int weightUnladen = 0) {
        insert("StateTruckRate",
               {"StateId", "TruckKey", "TaxYear", "TaxQuarter", "EffectiveDate", "EffectiveDateEnd", "TaxRateLaden",
                "TaxRateUnladen", "WeightLaden", "WeightUnladen"},
               {db::Value(state), db::Value(truck), db::Value(2024), db::Value(1), effective, end, num(laden),
                unladen ? num(unladen) : db::Value(), db::Value(weightLaden), db::Value(weightUnladen)});
    }
    // ---- trip data, stored through the engine
    void truck(int key, const char* id, const char* taxWeight = nullptr, const char* group = nullptr) {
        ledgrix::test::TripDataBuilder().add(data::tables::Truck,
                                             {{"TruckKey", key},
                                              {"TruckID", id},
                                              {"TaxWeight", numberOrNull(taxWeight)},
                                              {"GroupCode", textOrNull(group)}});
    }
    void trip(int key, int truckNo, db::Value start, db::Value end, const char* group = nullptr) {
        ledgrix::test::TripDataBuilder().add(data::tables::Trip, {{"TripKey", key},
                                                                  {"TripID", QString::number(key)},
                                                                  {"StartDate", start},
                                                                  {"EndDate", end},
                                                                  {"TruckNo", truckNo},
                                                                  {"ItemGroup", textOrNull(group)}});
    }
    // Miles: taxable loaded, taxable empty, non-taxable loaded, non-taxable empty (nullptr: empty).
    void miles(int key, int tripKey, const char* state, db::Value date, const char* tml, const char* tme = nullptr,
               const char* ntml = nullptr, const char* ntme = nullptr) {
        ledgrix::test::TripDataBuilder().add(data::tables::TripMileage, {{"MileKey", key},
                                                                         {"TripKey", tripKey},
                                                                         {"StateID", textOrNull(state)},
                                                                         {"ItemDate", date},
                                                                         {"TaxableMilesLoaded", numberOrNull(tml)},
                                                                         {"TaxableMilesEmpty", numberOrNull(tme)},
                                                                         {"NonTaxableMilesLoaded", numberOrNull(ntml)},
                                                                         {"NonTaxableMilesEmpty", numberOrNull(ntme)}});
    }
    void fuel(int key, int tripKey, const char* state, db::Value date, const char* quantity, const char* taxPaid,
              const char* code = "TF") {
        ledgrix::test::TripDataBuilder().add(data::tables::TripFuel, {{"FuelEntryKey", key},
                                                                      {"TripKey", tripKey},
                                                                      {"StateID", textOrNull(state)},
                                                                      {"LogDate", date},
                                                                      {"FuelQuantity", numberOrNull(quantity)},
                                                                      {"TaxPaid", numberOrNull(taxPaid)},
                                                                      {"ItemCode", code}});
    }
    static db::Value textOrNull(const char* t) { return t ? db::Value(t) : db::Value(); }
    static db::Value numberOrNull(const char* t) { return t ? num(t) : db::Value(); }

    // First quarter 2024, two tractors, two trips:
    //  trip 1 (tractor 101, group East): IL 1,000 mi (and 100 mi on 12/30/2023, outside the quarter),
    //    IN 400 + 100 empty, TX 300 + 50 non-taxable (TX taxes all miles); fuel IL 150.004 gal,
    //    IN 80.005 gal, IN 30 gal reefer fuel, IL 50 gal on 12/30/2023.
    //  trip 2 (tractor 102, group West): OH 600 mi at the first rate and 400 at the second,
    //    VA 200 and 300 likewise (VA charges a surcharge at two rates), MX 250 (outside IFTA);
    //    fuel OH 120 gal, VA -40 gal (a correction: counted as 40), MX 60 gal.
    //  AL and WI have no activity; WI charges a surcharge.
    // A run of the worked first quarter of 2024 (quarter()) for the fleet.
    IftaRunRequest firstQuarterRequest(CalcScope scope = CalcScope::StatesAndTractors) {
        IftaRunRequest r;
        r.PeriodType = QLatin1Char('Q');
        r.PeriodNumber = 1;
        r.TaxYear = 2024;
        r.StartDate = Date::fromYmd(2024, 1, 1);
        r.EndDate = Date::fromYmd(2024, 3, 31);
        r.Scope = scope;
        r.Group = GroupChoice::fleet();
        r.Entries = EntryDates::read(database());
        return r;
    }

    void quarter() {
        company("T");
        truck(101, "T101", "80000", "East");
        truck(102, "T102", nullptr, "West");
        state({"AL", "Y", "N", nullptr, "T", "T", "N", 1});
        state({"IL", "Y", "N", nullptr, "T", "T", "N", 10});
        state({"IN", "Y", "Y", "0.111", "T", "T", "N", 11});
        state({"TX", "Y", "N", nullptr, "A", "T", "N", 12});
        state({"OH", "Y", "N", nullptr, "T", "T", "N", 13});
        state({"VA", "Y", "Y", "0.045", "T", "T", "N", 14});
        state({"MX", "N", "N", nullptr, "T", "T", "N", 15});
        state({"WI", "Y", "Y", "0.033", "T", "T", "N", 20});
        const db::Value q1 = day(2024, 1, 1), q1end = day(2024, 3, 31);
        rate({"AL", q1, q1end, "0.29", nullptr, nullptr, 5});
        rate({"IL", q1, q1end, "0.455", nullptr, nullptr, 5});
        rate({"IN", q1, q1end, "0.33", "0.115", nullptr, 5});
        rate({"TX", q1, q1end, "0.2", nullptr, nullptr, 5});
        rate({"OH", q1, day(2024, 2, 14), "0.385", nullptr, nullptr, 5});
        rate({"OH", day(2024, 2, 15), q1end, "0.47", nullptr, nullptr, 6});
        rate({"VA", q1, day(2024, 2, 14), "0.262", "0.04", nullptr, 5});
        rate({"VA", day(2024, 2, 15), q1end, "0.282", "0.05", nullptr, 6});
        trip(1, 101, day(2023, 12, 30), day(2024, 1, 10));
        miles(1, 1, "IL", day(2023, 12, 30), "100");
        miles(2, 1, "IL", day(2024, 1, 5), "1000");
        miles(3, 1, "IN", day(2024, 1, 6), "400", "100");
        miles(4, 1, "TX", day(2024, 1, 7), "300", nullptr, "50");
        fuel(1, 1, "IL", day(2024, 1, 5), "150.004", "68.25");
        fuel(2, 1, "IN", day(2024, 1, 6), "80.005", "26.40");
        fuel(3, 1, "IN", day(2024, 1, 6), "30", "9.90", "RF");
        fuel(4, 1, "IL", day(2023, 12, 30), "50", "22.00");
        trip(2, 102, day(2024, 2, 10), day(2024, 2, 20));
        miles(5, 2, "OH", day(2024, 2, 10), "600");
        miles(6, 2, "OH", day(2024, 2, 16), "400");
        miles(7, 2, "VA", day(2024, 2, 12), "200");
        miles(8, 2, "VA", day(2024, 2, 18), "300");
        miles(9, 2, "MX", day(2024, 2, 19), "250");
        fuel(5, 2, "OH", day(2024, 2, 16), "120", "56.40");
        fuel(6, 2, "VA", day(2024, 2, 12), "-40", "10.48");
        fuel(7, 2, "MX", day(2024, 2, 19), "60", nullptr);
    }

    // ---- reading back
    // Stored values as SQLite prints them ("165.0", "0.28525"); "" for null.
    QStringList row(const QString& select, const db::Values& params = {}) {
        auto s = sql::prepare(database(), select, params);
        QStringList out;
        if (!s->step()) return out;
        for (int i = 0; i < s->columnCount(); ++i) out << s->column(i).toString();
        return out;
    }
    std::int64_t count(const QString& select, const db::Values& params = {}) {
        auto s = sql::prepare(database(), select, params);
        return s->step() ? s->column(0).toInt() : -1;
    }

    ledgrix::test::TempDataSet m_data;  // first: outlives the module's datasets
    ledgrix::test::ScopedMessageScript script;
    data::TzynDataModule module;
    data::TDBTools tools{module};
};

// The columns of a line printed as text: CAST(... AS TEXT) keeps the stored
// double's shortest form, "" stands for null.
inline QString lineColumns() {
    return QStringLiteral(
        "CAST(TaxableMilesLoaded AS TEXT), CAST(TaxableMilesEmpty AS TEXT), CAST(NonTaxableMilesLoaded AS TEXT), "
        "CAST(NonTaxableMilesEmpty AS TEXT), CAST(FuelQuantity AS TEXT), CAST(TaxPaid AS TEXT), "
        "CAST(TaxRate AS TEXT), TaxType, CAST(TaxableGallons AS TEXT), CAST(IFTAFuelTax AS TEXT), "
        "CAST(FuelSurchargeTax AS TEXT), CAST(WeightDistanceTax AS TEXT), GroupCode, SortOrder");
}

}  // namespace ledgrix::tax::test
