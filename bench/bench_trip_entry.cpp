// Trip entry on a large fleet: the 500-tractor data set of the IFTA benchmark
// (about 125 000 trips, each with six mileage and eight fuel lines, a driver
// and a trailer). Times opening the trip dialog to its first trip, a page
// change to Mileage and back, Save of an edited trip, Save of it with a
// driver added, and a trip search by Trip ID. Targets: open < 300 ms, page
// change < 50 ms, Save < 50 ms, search < 100 ms. A program of its own: the
// dialog needs a GUI application. LEDGRIX_BENCH_FLEET=<dir> keeps the
// generated fleet in that folder for later runs.
#include "fleet.h"

#include "platform/core/heap_policy.h"

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "entry/master/company_editor.h"
#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip/trip_search.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace ledgrix;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Answers every box with OK (Yes for a question) and counts them.
class QuietMessages final : public ui::MessageService {
public:
    ui::Answer show(const ui::MessageBox& box) override {
        ++shown;
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
        return box.buttons == ui::Buttons::YesNo || box.buttons == ui::Buttons::YesCancel ? ui::Answer::Yes
                                                                                          : ui::Answer::Ok;
    }
    int showModal(QObject&, const std::function<int()>&) override { return 0; }
    int shown = 0;
};

void line(const char* what, double ms, double target) {
    std::printf("%-52s %9.1f ms   (target < %.0f ms)\n", what, ms, target);
}

}  // namespace

int main(int argc, char** argv) {
    ledgrix::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    const int tractors = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 500) : 500;
    QuietMessages messages;
    ui::installMessageService(&messages);
    const std::unique_ptr<bench::FleetDataSet> fleetData = bench::openFleetDataSet(tractors);
    if (!fleetData)
        return 1;
    data::TzynDataModule& module = fleetData->module;
    data::TDBTools& tools = fleetData->tools;
    const bench::FleetCounts& fleet = fleetData->counts();

    data::GlobalPreferences prefs{};
    prefs.CreateTripNoAutomatically = true;
    entry::setGlobalPreferencesTarget(&prefs);
    data::installDatasetRules(module, tools);
    module.LoadStateList();
    for (db::Table* t : {&module.TruckTable, &module.TrailerTable, &module.DriverTable, &module.TripTable,
                         &module.TripDriverTable, &module.TripTrailerTable, &module.tripMileageTable,
                         &module.TripFuelTable, &module.TripExpenseTable, &module.TripRevenueTable,
                         &module.RouteTable, &module.RouteSegmentTable, &module.ItemCodeTable})
        tools.CreateOrOpen(*t);

    double t0 = nowMs();
    {
        entry::TEditTrip dialog;
        const double built = nowMs() - t0;
        dialog.show();
        QApplication::processEvents();
        line("open the dialog to its first trip", nowMs() - t0, 300);
        std::printf("  of which building the dialog: %.1f ms\n", built);
        // LEDGRIX_BENCH_GRAB=<dir> saves a picture of every page on the fleet's data.
        const QString grabDir = qEnvironmentVariable("LEDGRIX_BENCH_GRAB");
        if (!grabDir.isEmpty()) {
            dialog.resize(1280, 800);
            for (int p = 0; p < dialog.TripItems->count(); ++p) {
                if (p > 0)
                    dialog.changePage(p);
                QApplication::processEvents();
                dialog.grab().save(grabDir + QStringLiteral("/trip-page-%1.png").arg(p));
            }
            dialog.changePage(0);
        }

        t0 = nowMs();
        dialog.changePage(static_cast<int>(data::TripPage::Mileage));
        QApplication::processEvents();
        const double toMileage = nowMs() - t0;
        t0 = nowMs();
        dialog.returnToTripPage();
        QApplication::processEvents();
        line("page change to Mileage", toMileage, 50);
        line("page change back to Trip", nowMs() - t0, 50);

        // An edited trip in the middle of the fleet's history.
        const std::int32_t tripKey = fleet.trips / 2;
        module.TripTable.findKey({db::Value(tripKey)});
        entry::TripHeaderPage& trip = *dialog.PageTripItems;
        trip.EditBtnClick();
        trip.EditComment->setPlainText(QStringLiteral("edited by the benchmark"));
        t0 = nowMs();
        const bool saved = trip.SaveBtnClick();
        line(saved ? "Save of an edited trip (6 mileage, 8 fuel lines)" : "Save of an edited trip FAILED",
             nowMs() - t0, 50);
        // The same trip with a driver added: the save checks the stored driver rows first.
        trip.EditBtnClick();
        module.DriverTable.last();
        trip.AddDriverBtnClick();
        t0 = nowMs();
        const bool savedWithDriver = trip.SaveBtnClick();
        line(savedWithDriver ? "Save of the trip with a driver added" : "Save of the trip with a driver added FAILED",
             nowMs() - t0, 50);

        entry::TripSearch search(module);
        t0 = nowMs();
        search.byTripId(QString::number(fleet.trips - 7));
        const int found = module.TripQuery.recordCount();
        line(found > 0 ? "trip search by Trip ID" : "trip search by Trip ID found nothing", nowMs() - t0, 100);
        module.TripQuery.close();
        dialog.done(QDialog::Accepted);
    }
    std::printf("message boxes: %d\n", messages.shown);
    data::removeDatasetRules(module);
    entry::setGlobalPreferencesTarget(nullptr);
    return 0;
}
