#pragma once
// A fresh data set opened the way the program opens it (TDBTools::OpenDB),
// with the data module and the database tools installed, a fixed clock
// (14 March 2026, 15:04:05), and a scripted message service: a box a test does
// not expect, or one it expects that never comes, fails it. Rows go in
// through the engine (`tripData`), as the program stores them.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/report/document.h"
#include "platform/report/preview_dialog.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "reports/report_fields.h"
#include "reports/report_problems.h"
#include "support/db_fixture.h"
#include "support/message_script.h"
#include "support/qt_printers.h"
#include "support/recording_messages.h"
#include "support/report_texts.h"
#include "support/trip_data_builder.h"
#include "support/unguarded_writes.h"

#include <QDate>
#include <QStringList>
#include <initializer_list>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <ostream>
#include <vector>


namespace ledgrix::test {

namespace tables = data::tables;  // the tables `tripData` writes

// The main report fields a statistics dialog reads (only whether the report
// is for drivers), installed while they live.
class InstalledReportFields final : public reports::MainReportFields {
public:
    InstalledReportFields() : m_previous(reports::installMainReportFields(this)) {}
    ~InstalledReportFields() override { reports::installMainReportFields(m_previous); }
    QString reportName() const override { return QString(); }
    bool reportForDrivers() const override { return drivers; }
    void setReportForDrivers(bool on) override { drivers = on; }
    bool drivers = false;

private:
    reports::MainReportFields* m_previous;
};

// Makes a report's options dialog as its menu command does and sets the
// report range from `start` to `end`.
template <class Form>
void createWithRange(Form& dialog, QDate start, QDate end) {
    dialog.FormCreate();
    if constexpr (requires { dialog.reportStartDate; }) {
        dialog.reportStartDate->setDate(start);
        dialog.reportEndDate->setDate(end);
    } else {
        dialog.rangeStartDate->setDate(start);
        dialog.rangeEndDate->setDate(end);
    }
}

// What a report's options dialog finds wrong with "Include only selected"
// ticked on the page it shows.
template <class Form>
reports::ReportProblems problemsPrintingSelected(Form& dialog) {
    dialog.cbPrintSelect->setChecked(true);
    reports::ReportProblems problems;
    dialog.checkOptions(problems);
    return problems;
}

class ReportTest : public ::testing::Test {
protected:
    ReportTest() {
        data::setDataModule(&module);
        data::setDBTools(&tools);
        ui::dateFormat().setClock([] {
            return ledgrix::DateTime{ledgrix::Date::fromYmd(2026, 3, 14), ledgrix::TimeOfDay{15 * 3600 + 4 * 60 + 5}};
        });
    }
    ~ReportTest() override {
        ui::dateFormat().setClock({});
        tools.CloseDB();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }

    void SetUp() override {
        ASSERT_TRUE(tools.OpenDB()) << tools.lastError().toStdString();
        tripData.add(tables::Company, {{"CompanyKey", 1},
                                       {"Name", "ACME Trucking"},
                                       {"Address1", "1 Main St"},
                                       {"City", "Salem"},
                                       {"State", "OR"},
                                       {"Zip", "97301"}});
    }

    db::Database& database() { return m_data.database(); }

    // Master rows and trip links as most report tests need them.
    void addTruck(int key, const QString& id) { tripData.add(tables::Truck, {{"TruckKey", key}, {"TruckID", id}}); }
    void addTrailer(int key, const QString& id) {
        tripData.add(tables::Trailer, {{"TrailerKey", key}, {"TrailerId", id}});
    }
    void addDriver(int key, const char* lastName, const char* firstName) {
        tripData.add(tables::Driver, {{"DriverKey", key}, {"LastName", lastName}, {"FirstName", firstName}});
    }
    void addTripDriver(int no, int trip, int driver) {
        tripData.add(tables::TripDriver, {{"TripDriverNo", no}, {"TripKey", trip}, {"DriverKey", driver}});
    }
    void addTripTrailer(int no, int trip, int trailer) {
        tripData.add(tables::TripTrailer, {{"TripTrailerNo", no}, {"TripKey", trip}, {"TrailerKey", trailer}});
    }
    // A trip and its mileage and fuel lines; what is left out stays blank.
    void addTrip(int key, const QString& id, int truck, ledgrix::Date start, ledgrix::Date end,
                 const db::Value& startOdometer = {}, const db::Value& endOdometer = {}) {
        tripData.add(tables::Trip, {{"TripKey", key},
                                    {"TripID", id},
                                    {"StartDate", start},
                                    {"EndDate", end},
                                    {"StartOdometer", startOdometer},
                                    {"EndOdometer", endOdometer},
                                    {"TruckNo", truck}});
    }
    void addMiles(int key, int trip, const char* state, ledgrix::Date date, int tml, int tme, int ntml, int ntme,
                  const db::Value& odometer = {}) {
        tripData.add(tables::TripMileage, {{"MileKey", key},
                                           {"TripKey", trip},
                                           {"ItemDate", date},
                                           {"StateID", state},
                                           {"OdometerReading", odometer},
                                           {"TaxableMilesLoaded", tml},
                                           {"TaxableMilesEmpty", tme},
                                           {"NonTaxableMilesLoaded", ntml},
                                           {"NonTaxableMilesEmpty", ntme}});
    }
    void addFuel(int key, int trip, const char* state, ledgrix::Date date, const char* code, const char* gallons,
                 const char* paid, const char* tax = nullptr) {
        tripData.add(tables::TripFuel, {{"FuelEntryKey", key},
                                        {"TripKey", trip},
                                        {"StateID", state},
                                        {"LogDate", date},
                                        {"FuelQuantity", amount(gallons)},
                                        {"AmountPaid", amount(paid)},
                                        {"TaxPaid", tax ? db::Value(amount(tax)) : db::Value()},
                                        {"ItemCode", code}});
    }

    // Opens data-module tables as a menu command does before its dialog.
    void openTables(std::initializer_list<db::Table*> tables) {
        for (db::Table* t : tables)
            ASSERT_TRUE(tools.CreateOrOpen(*t)) << t->name().toStdString();
    }
    QString dataDir() const { return m_data.dataDir(); }

    // Runs one statement with positional values.
    void sql(const char* statement, const db::Values& values = {}) {
        auto s = database().prepare(QString::fromUtf8(statement));
        for (std::size_t i = 0; i < values.size(); ++i)
            s->bind(static_cast<int>(i) + 1, values[i]);
        ledgrix::test::fixtureWrite([&] { return s->step(); });
    }

    static ledgrix::Date day(int y, int m, int d) { return ledgrix::Date::fromYmd(y, m, d); }
    static ledgrix::Fixed amount(const char* text) { return *ledgrix::Fixed::parse(text); }

    // An item's texts on the previewed pages, each "page|text".
    QStringList texts(const char* item) const { return itemTexts(*previewed, QString::fromLatin1(item)); }
    // Each item's texts on the previewed pages, against the texts expected of it.
    void expectItems(const std::vector<std::pair<const char*, QStringList>>& expected) const {
        for (const auto& [item, values] : expected)
            EXPECT_EQ(values, texts(item)) << item;
    }

    // Prints from `dialog` to the report preview; true when the preview shows.
    template <class Dialog>
    bool printedToPreview(Dialog& dialog) {
        expectPreview();
        dialog.printBtnClick();
        return previewed != nullptr;
    }
    // Expects the next modal show to be the report preview and keeps its page model.
    void expectPreview() {
        script.expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [this](QObject& object) {
            previewed = std::make_shared<report::Document>(static_cast<report::PreviewDialog&>(object).document());
            ++previewCount;
            return 0;
        });
    }

    TempDataSet m_data;            // first: outlives the module's datasets
    ScopedMessageScript script;    // reports unexpected and missing boxes
    data::TzynDataModule module;
    data::TDBTools tools{module};
    TripDataBuilder tripData;  // after tools: its tables close before the data set
    std::shared_ptr<const report::Document> previewed;
    int previewCount = 0;
};

}  // namespace ledgrix::test
