// Report speed on a large fleet: the 500-tractor data set of the IFTA benchmark
// (or `bench_reports <tractors>` for a smaller one), with a driver and a
// trailer per trip. Each report that reads trips, mileage or fuel is printed
// through its options dialog for one month and for one quarter; for each run
// the benchmark prints the trips in the range, the pages, the time from Print
// to the first preview page, the total time, the time per page and the peak
// memory, then the quarter-to-month ratio of the time per page (a report whose
// cost is linear in its pages keeps it near 1). The IFTA quarterly report
// lists quarters only: it prints the quarter's calculation, run untimed first.
// A program of its own: the dialogs and the preview need a GUI application.
#include "fleet.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/report/preview_dialog.h"
#include "platform/ui/message_service.h"
#include "reports/trips/report_setup_form.h"
#include "reports/trips/trip_analysis_form.h"
#include "reports/trips/trip_list_setup.h"
#include "reports/trips/trip_sheet_setup.h"
#include "reports/trips/trip_summary_setup_form.h"
#include "reports/trips/trip_trailer_analysis_form.h"
#include "tax/ifta_report_setup_form.h"
#include "tax/ifta_run.h"
#include "tax/tax_rates.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace ledgrix;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The peak resident memory since the last reset, in kB (VmHWM; 0 where unknown).
long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Sets the peak back to the present resident size, so each run reports its own.
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Answers every box OK (Yes for a question) and shows it on stderr; at the
// preview notes the time (the dialog was built: its first page is drawn) and
// the page count; notes the time a preview opened on its first pages.
class TimingMessages final : public QObject, public ui::MessageService {
public:
    ui::Answer show(const ui::MessageBox& box) override {
        std::fprintf(stderr, "  box: %s\n", qPrintable(box.text));
        return box.buttons == ui::Buttons::YesNo || box.buttons == ui::Buttons::YesCancel ? ui::Answer::Yes
                                                                                          : ui::Answer::Ok;
    }
    int showModal(QObject& dialog, const std::function<int()>&) override {
        if (auto* preview = qobject_cast<report::PreviewDialog*>(&dialog)) {
            if (atPreview == 0)
                atPreview = nowMs();
            pages = preview->document().pageCount();
        }
        return 0;
    }
    // A preview opened on its first pages while the others are built.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && atPreview == 0 && qobject_cast<report::PreviewDialog*>(watched))
            atPreview = nowMs();
        return false;
    }
    double atPreview = 0;
    int pages = 0;
};

// Sets a dialog's date range and presses Print.
using PrintRange = std::function<void(QDate from, QDate to)>;

template <typename Dialog>
void setRange(Dialog& dialog, QDateEdit* start, QDateEdit* end, QDate from, QDate to) {
    start->setDate(from);
    end->setDate(to);
    dialog.printBtnClick();
}

struct ReportCase {
    const char* name;
    PrintRange print;
    PrintRange prepare = {};  // untimed work the report needs first (a calculation to print)
    bool quarterOnly = false;  // the report lists quarters' calculations only
};

Date toDate(QDate d) { return Date::fromYmd(d.year(), d.month(), d.day()); }

// The IFTA calculation "States and Tractors" of the quarter starting at
// `from`, as the tax calculation dialog runs it; the IFTA report prints the
// newest set.
void calculateIfta(QDate from, QDate to) {
    db::Database& db = db::defaultSession().database(QStringLiteral("zyn"));
    tax::IftaRunRequest request;
    request.PeriodType = QLatin1Char('Q');
    request.PeriodNumber = (from.month() - 1) / 3 + 1;
    request.TaxYear = from.year();
    request.StartDate = toDate(from);
    request.EndDate = toDate(to);
    request.Scope = tax::CalcScope::StatesAndTractors;
    request.Entries = tax::EntryDates::read(db);
    tax::IftaRun run(db, tax::rateArrays());
    run.run(request);
}

const std::vector<ReportCase>& reportCases() {
    using namespace reports::trips;
    static const std::vector<ReportCase> cases{
        {"trip sheet",
         [](QDate from, QDate to) {
             TtripSheetSetup d;
             d.FormShow();
             d.cbTripRange->setChecked(false);
             d.cbDateRange->setChecked(true);
             setRange(d, d.rangeStartDate, d.rangeEndDate, from, to);
         }},
        {"tractor statistics",
         [](QDate from, QDate to) {
             TReportSetupForm d;
             d.FormCreate();
             d.cbDateRange->setChecked(true);
             setRange(d, d.rangeStartDate, d.rangeEndDate, from, to);
         }},
        {"trip list",
         [](QDate from, QDate to) {
             data::zynDataModule().TruckTable.setIndexName(QStringLiteral("idxTruckKey"));  // as the menu leaves it
             TtripListSetup d;
             d.FormCreate();
             d.cbPrintSelect->setChecked(false);
             d.cbDateRange->setChecked(true);
             setRange(d, d.reportStartDate, d.reportEndDate, from, to);
         }},
        {"trip summary",
         [](QDate from, QDate to) {
             TTripSummarySetupForm d;
             d.FormCreate();
             d.cbDateRange->setChecked(true);
             setRange(d, d.reportStartDate, d.reportEndDate, from, to);
         }},
        {"mileage totals by tractor",
         [](QDate from, QDate to) {
             TTripAnalysisForm d;
             d.rbDateRange->setChecked(true);
             setRange(d, d.rangeStartDate, d.rangeEndDate, from, to);
         }},
        {"mileage totals by trailer",
         [](QDate from, QDate to) {
             TTripTrailerAnalysisForm d;
             d.rbDateRange->setChecked(true);
             setRange(d, d.rangeStartDate, d.rangeEndDate, from, to);
         }},
        {"IFTA quarterly report",
         [](QDate, QDate) {
             tax::TIFTAReportSetupForm d;
             d.FormActivate();
             d.printBtnClick();
         },
         calculateIfta, true},
    };
    return cases;
}

struct Figures {
    int trips = 0, pages = 0;
    double firstPage = 0, total = 0;
    long peakMb = 0;
    double perPage() const { return pages > 0 ? total / pages : 0; }
};

int tripsBetween(db::Database& db, QDate from, QDate to) {
    auto s = db.prepare(QStringLiteral("SELECT COUNT(*) FROM zynTrip WHERE StartDate >= ? AND StartDate <= ?"));
    s->bind(1, toDate(from));
    s->bind(2, toDate(to));
    return s->step() ? static_cast<int>(s->columnInt64(0)) : 0;
}

Figures run(const ReportCase& c, TimingMessages& messages, db::Database& db, QDate from, QDate to) {
    Figures f;
    f.trips = tripsBetween(db, from, to);
    messages.atPreview = 0;
    messages.pages = 0;
    if (c.prepare)
        c.prepare(from, to);
    resetPeak();
    const double start = nowMs();
    c.print(from, to);
    f.total = nowMs() - start;
    f.firstPage = messages.atPreview > 0 ? messages.atPreview - start : 0;
    f.pages = messages.pages;
    f.peakMb = peakKb() / 1024;
    return f;
}

void printRow(const char* name, const char* range, const Figures& f) {
    std::printf("%-26s %-7s %7d %7d %11.0f %11.0f %9.1f %8ld\n", name, range, f.trips, f.pages, f.firstPage, f.total,
                f.perPage(), f.peakMb);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tractors = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 500) : 500;
    TimingMessages messages;
    ui::installMessageService(&messages);
    app.installEventFilter(&messages);
    std::unique_ptr<bench::FleetDataSet> fleetData;
    try {
        fleetData = std::make_unique<bench::FleetDataSet>(tractors);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    data::TzynDataModule& module = fleetData->module;
    data::TDBTools& tools = fleetData->tools;
    db::Database& db = fleetData->database();
    const bench::FleetCounts& fleet = fleetData->counts();
    std::printf("generated %d tractors, %d trips, %d mileage rows, %d fuel rows in %.0f ms\n\n", tractors, fleet.trips,
                fleet.mileage, fleet.fuel, fleetData->generatedMs());
    module.LoadStateList();
    for (db::Table* t : {&module.TruckTable, &module.TrailerTable, &module.DriverTable, &module.TripTable,
                         &module.TripDriverTable, &module.TripTrailerTable, &module.tripMileageTable,
                         &module.TripFuelTable, &module.TripExpenseTable, &module.TripRevenueTable})
        tools.CreateOrOpen(*t);

    // A month and the quarter it starts, in the fleet's last year.
    const QDate monthStart(2024, 4, 1), monthEnd(2024, 4, 30), quarterEnd(2024, 6, 30);
    std::printf("%-26s %-7s %7s %7s %11s %11s %9s %8s\n", "report", "range", "trips", "pages", "1st page ms",
                "total ms", "ms/page", "peak MB");
    std::vector<std::pair<const char*, double>> ratios;
    for (const ReportCase& c : reportCases()) {
        const Figures month = c.quarterOnly ? Figures{} : run(c, messages, db, monthStart, monthEnd);
        if (!c.quarterOnly)
            printRow(c.name, "month", month);
        const Figures quarter = run(c, messages, db, monthStart, quarterEnd);
        printRow(c.name, "quarter", quarter);
        if (!c.quarterOnly)
            ratios.emplace_back(c.name, month.perPage() > 0 ? quarter.perPage() / month.perPage() : 0);
    }
    std::printf("\nquarter-to-month ratio of the time per page (target < 1.3):\n");
    for (const auto& [name, ratio] : ratios)
        std::printf("  %-26s %5.2f\n", name, ratio);

    tools.CloseDB();
    data::setDBTools(nullptr);
    data::setDataModule(nullptr);
    ui::installMessageService(nullptr);
    db::setDefaultSession(nullptr);
    return 0;
}
