// Trip sheet speed: 100 trips of 20 lines each (12 mileage, 4 fuel, 2 revenue,
// 2 expense lines), printed through the options dialog. Reports the time from
// Print to the page model and to the first preview page (target: under 1 s),
// and the parts: the work table, the generation, the first page's drawing.
// A program of its own (it needs a GUI application for fonts and the preview).
#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/report/page_painter.h"
#include "platform/report/preview_dialog.h"
#include "platform/ui/message_service.h"
#include "reports/trips/qr_trip_sheet.h"
#include "reports/trips/trip_sheet_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace ledgrix;

// Milliseconds with their fraction, from a clock that clock changes on the machine do not move.
// Its zero point means nothing by itself, so only the difference of two readings is of use.
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Both the inserts and the work table loop run over trip keys 1 to Trips, so the two stay in step
// when this changes.
constexpr int Trips = 100;

// Binds the values to the question marks in order. SQL parameters count from 1 and the vector from
// 0, hence the + 1. A single step is enough because an insert returns no rows.
void exec(db::Database& database, const QString& sql, const db::Values& values) {
    auto s = database.prepare(sql);
    for (std::size_t i = 0; i < values.size(); ++i)
        s->bind(static_cast<int>(i) + 1, values[i]);
    s->step();
}

void fillTrips(db::Database& database) {
    // One transaction holds all 2,304 rows (4 master rows, then 23 for each trip), which spares a
    // commit for each insert.
    db::Transaction tx(database, db::Transaction::Mode::Immediate);
    exec(database, QStringLiteral("insert into zynCompany (CompanyKey, Name, City, State, Zip) values (1, 'ACME', 'Salem', 'OR', '97301')"), {});
    exec(database, QStringLiteral("insert into zynTruck (TruckKey, TruckID) values (1, 'TRK1')"), {});
    exec(database, QStringLiteral("insert into zyndriver (DriverKey, LastName, FirstName) values (1, 'Smith', 'John')"), {});
    exec(database, QStringLiteral("insert into zynTrailer (TrailerKey, TrailerId) values (1, 'TR1')"), {});
    const Date start = Date::fromYmd(2026, 1, 1);
    // Runs on through the four line tables and all trips, so no key repeats: trip 1 takes 1-12 for
    // mileage, 13-16 for fuel, 17-18 for revenue and 19-20 for expenses, and trip 2 starts at 21.
    int key = 0;
    for (int trip = 1; trip <= Trips; ++trip) {
        // Spreads the start days over 80 days: trip 1 starts on January 2, trip 80 on January 1,
        // and trip 81 shares January 2 with trip 1.
        const Date day = start.addDays(trip % 80);
        exec(database, QStringLiteral("insert into zynTrip (TripKey, TripID, StartDate, EndDate, StartOdometer, EndOdometer, TruckNo) values (?, ?, ?, ?, 1000, 2200, 1)"),
             {trip, QStringLiteral("T%1").arg(trip), day, day.addDays(3)});
        exec(database, QStringLiteral("insert into zynTripDriver (TripDriverNo, TripKey, DriverKey) values (?, ?, 1)"), {trip, trip});
        exec(database, QStringLiteral("insert into zynTripTrailer (TripTrailerNo, TripKey, TrailerKey) values (?, ?, 1)"), {trip, trip});
        // The figures agree with the trip row: 12 lines of 90 + 10 miles make 1200, which is 2200
        // - 1000 on the odometer. The readings run from 1000 to 2100.
        for (int i = 0; i < 12; ++i)
            exec(database, QStringLiteral("insert into zynTripMileage (MileKey, TripKey, ItemDate, StateID, OdometerReading, TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty) values (?, ?, ?, 'OR', ?, 90, 10, 0, 0)"),
                 {++key, trip, day, Fixed::fromInt(1000 + 100 * i)});
        // Item codes alternate TF, RF, TF, RF, and each amount is 50 x 4 = 200.
        for (int i = 0; i < 4; ++i)
            exec(database, QStringLiteral("insert into zynTripFuel (FuelEntryKey, TripKey, StateID, LogDate, FuelQuantity, AmountPaid, InvoiceNumber, TruckStop, City, PricePerUnit, ItemCode) values (?, ?, 'OR', ?, 50, 200, 'INV', 'TA', 'Salem', 4, ?)"),
                 {++key, trip, day, i % 2 ? QStringLiteral("RF") : QStringLiteral("TF")});
        for (int i = 0; i < 2; ++i)
            exec(database, QStringLiteral("insert into zynTripRevenue (RevenueKey, TripKey, ItemDate, RevenueAmount, Quantity, Rate, ItemCode, ItemDesc) values (?, ?, ?, 1200, 1, 1200, 'RV', 'Freight')"),
                 {++key, trip, day});
        for (int i = 0; i < 2; ++i)
            exec(database, QStringLiteral("insert into zynTripExpense (ItemEntryKey, TripKey, ItemCode, ItemDesc, ItemAmount, ItemDate, Quantity, Rate) values (?, ?, 'TL', 'Toll', 12.5, ?, 1, 12.5)"),
                 {++key, trip, day});
    }
    tx.commit();
}

// Answers every box OK and, at the preview, notes the time and draws the first page.
class TimingMessages final : public ui::MessageService {
public:
    ui::Answer show(const ui::MessageBox& box) override {
        std::printf("  unexpected box: %s\n", box.text.toUtf8().constData());
        return ui::Answer::Ok;
    }
    // Returns at once without calling the function it is given, so no dialog waits for a user. The
    // time is noted before the pages are counted, which keeps the count out of the measurement.
    int showModal(QObject& dialog, const std::function<int()>&) override {
        if (auto* preview = qobject_cast<report::PreviewDialog*>(&dialog)) {
            atPreview = nowMs();  // the dialog was built: its first page is drawn
            pages = preview->document().pageCount();
        }
        return 0;
    }
    double atPreview = 0;
    int pages = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which loads the platform plugin as it is built. A platform
    // already set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the session, so the folder is deleted only after the session is destroyed.
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("data"));
    QDir(root.path()).mkpath(QStringLiteral("work"));
    const QString dataDir = QDir(root.path()).filePath(QStringLiteral("data"));
    db::Session session(QDir(root.path()).filePath(QStringLiteral("engine.ini")));
    session.addStandardAlias(QStringLiteral("zyn"), dataDir);
    session.setWorkDirectory(QDir(root.path()).filePath(QStringLiteral("work")));
    db::setDefaultSession(&session);
    TimingMessages messages;
    ui::installMessageService(&messages);
    {
        // The module and the tools live in this inner block so that they are gone before the
        // message service and the default session are withdrawn.
        data::TzynDataModule module;
        data::setDataModule(&module);
        data::TDBTools tools(module);
        data::setDBTools(&tools);
        if (!tools.OpenDB()) {
            std::printf("OpenDB failed: %s\n", tools.lastError().toUtf8().constData());
            return 1;
        }
        fillTrips(session.database(QStringLiteral("zyn")));
        for (db::Table* t : {&module.TripTable, &module.TripExpenseTable, &module.TripFuelTable, &module.tripMileageTable,
                             &module.TripRevenueTable, &module.TripDriverTable, &module.TripTrailerTable,
                             &module.TruckTable, &module.TrailerTable, &module.DriverTable})
            tools.CreateOrOpen(*t);

        std::printf("trip sheet: %d trips, 20 lines each\n", Trips);
        // Each round uses a new dialog and report form on the same rows. Costs paid once per
        // process fall in round 1.
        for (int round = 1; round <= 3; ++round) {
            // Through the dialog: Print to the first preview page.
            reports::trips::TtripSheetSetup dialog;
            dialog.FormShow();
            dialog.cbPrintSelect->setChecked(true);
            // The clock starts after the dialog is set up, so FormShow is not counted.
            const double start = nowMs();
            dialog.printBtnClick();
            // showModal sets atPreview while printBtnClick is still running, so what happens after
            // the preview call is left out.
            const double toPreview = messages.atPreview - start;

            // The parts: work table, page model, first page drawn.
            double t0 = nowMs();
            // Does the work a second time, step by step. Creating and opening the table and the
            // calls for all trips count as the work table's time.
            tools.CreateWorkTable(dataDir + QStringLiteral("/"));
            module.repTempTable.open();
            for (int trip = 1; trip <= Trips; ++trip)
                dialog.BuildWorkTable(trip);
            double t1 = nowMs();
            reports::trips::TqrTripSheet form;
            const auto document = form.generate();
            double t2 = nowMs();
            // Pages count from 0. The decimals matter: 96 / 72 in whole numbers would give a scale
            // of 1, not 1.33.
            const QImage first = report::renderPage(*document, 0, 96.0 / 72.0);
            double t3 = nowMs();
            // Put back after the last reading, so it is not timed, and before the next round's
            // dialog is built.
            module.ClearTripFilters();
            module.repTempTable.close();

            // The parts come from the second pass, so they need not add up to the first figure.
            std::printf("  round %d: Print to first preview page %7.1f ms (%d pages) | work table %7.1f ms, "
                        "page model %7.1f ms, first page %5.1f ms\n",
                        round, toPreview, messages.pages, t1 - t0, t2 - t1, t3 - t2);
        }
        tools.CloseDB();
        // These globals point to locals of this block and are cleared while the objects still
        // exist.
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }
    ui::installMessageService(nullptr);
    db::setDefaultSession(nullptr);
    // The times are only printed, not compared with the target, so a slow run also ends with 0.
    return 0;
}
