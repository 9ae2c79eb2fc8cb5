#pragma once
// A fresh data set with every table the trip entry dialog opens, in a data
// module with its dataset rules, a scripted message service and preferences
// of the test's own; helpers store master rows and trips through the engine.

#include "data/tables/table_definitions.h"
#include "entry/master/company_editor.h"
#include "entry/module_fixture.h"
#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "platform/ui/app_services.h"
#include "platform/ui/dataset_model.h"
#include "support/trip_data_builder.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace ledgrix::entry::test {

class TripDialogTest : public ModuleTest {
protected:
    TripDialogTest()
        : ModuleTest({{data::keyTableDef(), data::companyTableDef()},
                      fleetTableDefs(),
                      {data::itemCodeTableDef(), data::routeTableDef(), data::routeSegTableDef(), data::tsCityTableDef()},
                      tripCrewTableDefs(),
                      {data::tripMileageTableDef()},
                      tripMoneyTableDefs(),
                      stateTableDefs()}) {
        ensureApplication();
        exec("INSERT INTO zyncompany (Name) VALUES ('Test Carrier')");
        useModule();
        setGlobalPreferencesTarget(&prefs);
        openTables(tables());
        module.LoadStateList();
        data::UtilityProcForm().setStateIdList(&module.StateIdList);
        m_shortDateFormat = ui::dateFormat().shortDateFormat();
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yy"));
    }
    ~TripDialogTest() override {
        ui::dateFormat().setShortDateFormat(m_shortDateFormat);
        setGlobalPreferencesTarget(nullptr);
        data::UtilityProcForm().setStateIdList(nullptr);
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

    // Text typed where the focus is.
    static void typed(const char* text) {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClicks(focus(), QString::fromLatin1(text));
    }
    // Tab (or Shift+Tab) until `w` has the focus, at most `limit` keys.
    static bool tabTo(QWidget* w, bool backward = false, int limit = 40) {
        for (int i = 0; i < limit && focus() != w; ++i)
            QTest::keyClick(focus(), backward ? Qt::Key_Backtab : Qt::Key_Tab,
                            backward ? Qt::ShiftModifier : Qt::NoModifier);
        return focus() == w;
    }
    // On the Trip page, from the tractor box on: the dates typed, the first
    // driver and trailer ticked with Space; false where Tab reaches no box.
    static bool keyDatesDriverAndTrailer(TripHeaderPage& trip, const char* start, const char* end) {
        if (!tabTo(trip.StartDateEdit))
            return false;
        typed(start);
        if (!tabTo(trip.EndDateEdit))
            return false;
        typed(end);
        if (!tabTo(trip.driverSelect))
            return false;
        key(Qt::Key_Space);
        if (!tabTo(trip.trailerSelect))
            return false;
        key(Qt::Key_Space);
        return true;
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
        return openOnTripId(dialog);
    }
    // The trip dialog shown with the focus in the Trip ID box.
    TripHeaderPage& openOnTripId(TEditTrip& dialog) {
        open(dialog);
        TripHeaderPage& trip = *dialog.PageTripItems;
        trip.TripIDEdit->setFocus();
        return trip;
    }

    // The rows a query reads from the data set, each as its values joined by blanks.
    QStringList rows(const char* sql) {
        auto statement = bound(sql);
        QStringList out;
        while (statement->step()) {
            QStringList cells;
            for (int c = 0; c < statement->columnCount(); ++c)
                cells << statement->column(c).toString();
            out << cells.join(QLatin1Char(' '));
        }
        return out;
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

    QString m_shortDateFormat;  // the format before the test, put back after it
};

}  // namespace ledgrix::entry::test
