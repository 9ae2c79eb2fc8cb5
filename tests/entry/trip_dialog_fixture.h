#pragma once
// A fresh data set with every table the trip entry dialog opens, in a data
// module with its dataset rules, a scripted message service and preferences
// of the test's own; helpers store master rows and trips through the engine.

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/tables/table_definitions.h"
#include "data/utility_proc.h"
#include "entry/master/company_editor.h"
#include "entry/company_fixture.h"
#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "support/db_fixture.h"
#include "support/message_script.h"
#include "support/trip_data_builder.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace ledgrix::entry::test {

class TripDialogTest : public ::testing::Test {
protected:
    TripDialogTest() {
        ensureApplication();
        for (const db::TableDef& def :
             {data::keyTableDef(), data::companyTableDef(), data::driverTableDef(), data::truckTableDef(),
              data::trailerTableDef(), data::itemCodeTableDef(), data::routeTableDef(), data::routeSegTableDef(),
              data::tsCityTableDef(), data::tripTableDef(), data::tripDriverTableDef(), data::tripTrailerTableDef(),
              data::tripMileageTableDef(), data::tripFuelTableDef(), data::tripExpenseTableDef(),
              data::tripRevenueTableDef(), data::stateLookupTableDef(), data::stateTaxTableDef(),
              data::stateTaxRateTableDef()})
            m_data.database().createTable(def, db::Schema::Main, true);
        exec("INSERT INTO zyncompany (Name) VALUES ('Test Carrier')");
        data::setDataModule(&module);
        data::setDBTools(&tools);
        data::installDatasetRules(module, tools);
        setGlobalPreferencesTarget(&prefs);
        for (db::Table* t : tables())
            t->open();
        module.LoadStateList();
        data::UtilityProcForm().setStateIdList(&module.StateIdList);
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yy"));
    }
    ~TripDialogTest() override {
        setGlobalPreferencesTarget(nullptr);
        data::UtilityProcForm().setStateIdList(nullptr);
        data::removeDatasetRules(module);
        for (db::Table* t : tables())
            t->close();
        module.tripDriverQuery.close();
        module.tripTrailerQuery.close();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }

    // The tables the Enter Trips command opens, with the core tables.
    std::vector<db::Table*> tables() {
        return {&module.KeyTable,         &module.CompanyTable,     &module.StateLookupTable, &module.StateTable,
                &module.StateTaxRateTable, &module.DriverTable,     &module.TruckTable,       &module.TrailerTable,
                &module.ItemCodeTable,    &module.RouteTable,       &module.RouteSegmentTable, &module.TripTable,
                &module.TripDriverTable,  &module.TripTrailerTable, &module.tripMileageTable, &module.TripFuelTable,
                &module.TripExpenseTable, &module.TripRevenueTable};
    }

    static QWidget* focus() { return QApplication::focusWidget(); }
    static QString focusName() { return focus() ? focus()->objectName() : QStringLiteral("(none)"); }
    // A key pressed and released where the focus is.
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), k, mods);
    }

    // Shows a dialog as the active window, as the clerk sees it.
    static void open(QWidget& dialog) {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // The trip dialog shown with trips numbered automatically and odometers
    // skipped, the focus in the Trip ID box: a new trip is one Ctrl+A away.
    TripHeaderPage& openForANewTrip(TEditTrip& dialog) {
        prefs.CreateTripNoAutomatically = true;
        prefs.SkipOdometerOnTrip = true;
        open(dialog);
        TripHeaderPage& trip = *dialog.PageTripItems;
        trip.TripIDEdit->setFocus();
        return trip;
    }

    // The rows a query reads from the data set, each as its values joined by blanks.
    QStringList rows(const char* sql) {
        auto statement = m_data.database().prepare(QString::fromUtf8(sql));
        QStringList out;
        while (statement->step()) {
            QStringList cells;
            for (int c = 0; c < statement->columnCount(); ++c)
                cells << statement->column(c).toString();
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }

    // Runs one statement with bound values straight on the data set; open
    // cursors read the stored rows again.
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
            if (t->active() && t->state() == db::Dataset::State::Browse)
                t->first();
    }
    std::int64_t count(const char* sql, std::initializer_list<db::Value> values = {}) {
        auto statement = m_data.database().prepare(QString::fromUtf8(sql));
        int i = 1;
        for (const db::Value& v : values)
            statement->bind(i++, v);
        statement->step();
        return statement->columnInt64(0);
    }

    // Rows stored through the engine, as the dialogs store them; dates as
    // "yyyy-mm-dd".
    void storeMasterData() {
        ledgrix::test::TripDataBuilder()
            .add(data::tables::Driver,
                 {{"DriverKey", 1}, {"FirstName", "ANN"}, {"LastName", "BAKER"}, {"ActiveFlag", "Y"}})
            .add(data::tables::Truck, {{"TruckKey", 1}, {"TruckID", "T100"}, {"ActiveFlag", "Y"}})
            .add(data::tables::Trailer, {{"TrailerKey", 1}, {"TrailerID", "R200"}, {"ActiveFlag", "Y"}});
        toFirstRows();
    }
    void storeTrip(int tripKey, const char* tripId, const char* start, const char* end) {
        ledgrix::test::TripDataBuilder().add(data::tables::Trip, {{"TripKey", tripKey},
                                                                  {"TripID", tripId},
                                                                  {"TruckNo", 1},
                                                                  {"StartDate", isoDate(start)},
                                                                  {"EndDate", isoDate(end)}});
        toFirstRows();
    }
    static ledgrix::Date isoDate(const char* text) { return ledgrix::Date::fromIso(text).value_or(ledgrix::Date{}); }

    ledgrix::test::TempDataSet m_data;          // first: outlives the module's datasets
    ledgrix::test::ScopedMessageScript script;  // reports unexpected and missing boxes
    data::TzynDataModule module;
    data::TDBTools tools{module};
    data::GlobalPreferences prefs{};
};

}  // namespace ledgrix::entry::test
