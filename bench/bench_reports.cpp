// Report speed on a large fleet: the 500-tractor data set of the IFTA benchmark
// (or `bench_reports <tractors>` for a smaller one; `bench_reports <tractors>
// <text>` runs only the reports whose name holds the text, `-<text>` all the
// others), with a driver and a
// trailer per trip. Each report that reads trips, mileage or fuel is printed
// through its options dialog for one month and for one quarter; for each run
// the benchmark prints the rows the report reads in the range (trips, mileage
// and fuel lines, or revenue and expense lines), the pages, the time from
// Print to the first preview page, the total time, the time per page, the
// processor time (total and per page and per 1000 rows: steadier than the
// clock on a shared machine) and the peak memory, then the quarter-to-month
// ratio of the time per page (a report whose cost is linear in its pages keeps
// it near 1), of the processor time per page, and of the processor time per
// row read (the figure of a summary whose pages do not grow with its rows). The
// tax reports print calculation sets of quarters: each prints the quarter's
// "States and Tractors" calculation, run untimed first. Performance trends has
// twelve intervals: twelve weeks from the month's start, then the twelve
// months of the year. Each trip gets a revenue and an expense line
// (bench::addMoneyLines) for the revenue, expense and profitability reports.
// A program of its own: the dialogs and the preview need a GUI application.
#include "fleet.h"
#include "ifta_request.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/report/preview_dialog.h"
#include "platform/ui/message_service.h"
#include "reports/management/expense_report_setup.h"
#include "reports/management/fuel_purch_verification_form.h"
#include "reports/management/iur_form.h"
#include "reports/management/profitability_report_setup.h"
#include "reports/management/resource_combo.h"
#include "reports/management/revenue_report_setup.h"
#include "reports/trips/report_setup_form.h"
#include "reports/trips/trip_analysis_form.h"
#include "reports/trips/trip_detail_form.h"
#include "reports/trips/trip_list_setup.h"
#include "reports/trips/trip_sheet_setup.h"
#include "reports/trips/trip_summary_setup_form.h"
#include "reports/trips/trip_trailer_analysis_form.h"
#include "tax/ifta_report_setup_form.h"
#include "tax/ifta_run.h"
#include "tax/tax_calc_form.h"
#include "platform/core/heap_policy.h"
#include "tax/prorate_form.h"
#include "tax/setup_all_tax_report_form.h"
#include "tax/setup_tax_calc_report.h"
#include "tax/tax_rates.h"

#include "platform/ui/check_tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <ctime>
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

// The moment the last Print was pressed: a run's times count from it, not
// from the making of its dialog.
double printPressed = 0;

template <typename Dialog>
void pressPrint(Dialog& dialog) {
    printPressed = nowMs();
    dialog.printBtnClick();
}

// Sets a dialog's date range and presses Print.
template <typename Dialog>
void setRange(Dialog& dialog, QDateEdit* start, QDateEdit* end, QDate from, QDate to) {
    start->setDate(from);
    end->setDate(to);
    pressPrint(dialog);
}

// What a report reads, for the rows figure.
enum class Reads { Trips, TripLines, Mileage, Fuel, Revenue, Expense, MoneyLines };

// Sets a dialog's options for the range and presses Print.
using PrintRange = std::function<void(QDate from, QDate to)>;

struct ReportCase {
    const char* name;
    Reads reads;
    PrintRange print;
    PrintRange prepare = {};   // untimed work the report needs first (a calculation to print)
    bool quarterOnly = false;  // the report lists quarters' calculations only
    bool intervals = false;    // twelve intervals: weeks from the start, or the months of its year
};

Date toDate(QDate d) { return Date::fromYmd(d.year(), d.month(), d.day()); }

// The IFTA calculation "States and Tractors" of the quarter starting at
// `from`, as the tax calculation dialog runs it; the tax reports print the
// newest set.
void calculateIfta(QDate from, QDate to) {
    db::Database& db = db::defaultSession().database(QStringLiteral("zyn"));
    tax::IftaRun run(db, tax::rateArrays());
    tax::calculateTelling(run, bench::quarterRequest(db, from.year(), (from.month() - 1) / 3 + 1, toDate(from), toDate(to)));
}

// A report of twelve intervals has weeks for a month, months for a quarter.
bool weekly(QDate from, QDate to) { return from.daysTo(to) < 40; }

// The revenue and expense detail reports: a range, by tractor, every code.
template <typename Dialog>
void printMoneyDetail(QDate from, QDate to) {
    Dialog d;
    d.rbBetween->click();
    setRange(d, d.reportStartDate, d.reportEndDate, from, to);
}

const std::vector<ReportCase>& reportCases() {
    using namespace reports::trips;
    using namespace reports::management;
    static const std::vector<ReportCase> cases{
        {"trip sheet", Reads::Trips,
         [](QDate from, QDate to) {
             TtripSheetSetup d;
             d.FormShow();
             d.cbTripRange->setChecked(false);
             d.cbDateRange->setChecked(true);
             setRange(d, d.rangeStartDate, d.rangeEndDate, from, to);
         }},
        {"tractor statistics", Reads::TripLines,
         [](QDate from, QDate to) {
             TReportSetupForm d;
             d.FormCreate();
             d.cbDateRange->setChecked(true);
             setRange(d, d.rangeStartDate, d.rangeEndDate, from, to);
         }},
        {"trip list", Reads::Trips,
         [](QDate from, QDate to) {
             data::zynDataModule().TruckTable.setIndexName(QStringLiteral("idxTruckKey"));  // as the menu leaves it
             TtripListSetup d;
             d.FormCreate();
             d.cbPrintSelect->setChecked(false);
             d.cbDateRange->setChecked(true);
             setRange(d, d.reportStartDate, d.reportEndDate, from, to);
         }},
        {"trip summary", Reads::TripLines,
         [](QDate from, QDate to) {
             TTripSummarySetupForm d;
             d.FormCreate();
             d.cbDateRange->setChecked(true);
             setRange(d, d.reportStartDate, d.reportEndDate, from, to);
         }},
        {"mileage totals by tractor", Reads::Mileage,
         [](QDate from, QDate to) {
             TTripAnalysisForm d;
             d.rbDateRange->setChecked(true);
             setRange(d, d.rangeStartDate, d.rangeEndDate, from, to);
         }},
        {"mileage totals by trailer", Reads::Mileage,
         [](QDate from, QDate to) {
             TTripTrailerAnalysisForm d;
             d.rbDateRange->setChecked(true);
             setRange(d, d.rangeStartDate, d.rangeEndDate, from, to);
         }},
        {"trip detail", Reads::TripLines,
         [](QDate from, QDate to) {
             TTripDetailForm d;
             d.cbPrintSelect->setChecked(false);
             d.cbTripRange->setChecked(false);
             d.cbDateRange->setChecked(true);
             setRange(d, d.rangeStartDate, d.rangeEndDate, from, to);
         }},
        {"performance trends", Reads::TripLines,
         [](QDate from, QDate to) {
             TiurForm d;
             if (weekly(from, to)) {
                 d.rbWeeklyIntvl->click();
                 d.beginningDate->setDate(from);
             } else {
                 d.rbMonthlyIntvl->click();
                 d.yearCombo->setCurrentText(QString::number(from.year()));
             }
             pressPrint(d);
         },
         {}, false, true},
        {"fuel purchase verification", Reads::Fuel,
         [](QDate from, QDate to) {
             TfuelPurchVerificationForm d;
             d.cbCheckDates->setChecked(true);
             setRange(d, d.reportStartDate, d.reportEndDate, from, to);
         }},
        {"revenue detail", Reads::Revenue, printMoneyDetail<TRevenueReportSetup>},
        {"expense detail", Reads::Expense, printMoneyDetail<TexpenseReportSetup>},
        {"resource combinations", Reads::Mileage,
         [](QDate from, QDate to) {
             TResourceCombo d;
             d.cbPrintSelect->setChecked(false);
             d.cbDateRange->setChecked(true);
             setRange(d, d.reportStartDate, d.reportEndDate, from, to);
         }},
        {"profitability by tractor", Reads::MoneyLines,
         [](QDate from, QDate to) {
             TProfitabilityReportSetup d;
             d.rbSummaryReport->click();
             d.rgTractors->click();
             d.rbPrintAll->click();
             d.rbRevenueBetween->click();
             setRange(d, d.reportStartDate, d.reportEndDate, from, to);
         }},
        {"prorate by tractor", Reads::Mileage,
         [](QDate from, QDate to) {
             tax::TprorateForm d;
             d.FormActivate();
             d.tractorItem->click();
             setRange(d, d.beginningDate, d.endingDate, from, to);
         }},
        {"IFTA quarterly report", Reads::TripLines,
         [](QDate, QDate) {
             tax::TIFTAReportSetupForm d;
             d.FormActivate();
             pressPrint(d);
         },
         calculateIfta, true},
        {"all-state tax", Reads::TripLines,
         [](QDate, QDate) {
             tax::TsetupAllTaxReportForm d;
             d.FormShow();
             d.rbFleet->click();
             pressPrint(d);
         },
         calculateIfta, true},
        {"tax calculation", Reads::TripLines,
         [](QDate, QDate) {
             tax::TSetupTaxCalcReport d;
             d.FormActivate();
             d.calcSelectTree->nodes().first()->setCheckState(0, Qt::Checked);  // the newest set
             d.selectedItem->click();
             pressPrint(d);
         },
         calculateIfta, true},
    };
    return cases;
}

struct Figures {
    int rows = 0, pages = 0;
    double firstPage = 0, total = 0;
    double cpu = 0;  // the process's processor time: less sensitive than `total` to a loaded machine
    long peakMb = 0;
    double perPage() const { return pages > 0 ? total / pages : 0; }
    double cpuPerPage() const { return pages > 0 ? cpu / pages : 0; }
    double cpuPerThousandRows() const { return rows > 0 ? cpu * 1000 / rows : 0; }
};

int countBetween(db::Database& db, const char* table, const char* dateField, QDate from, QDate to) {
    auto s = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 >= ? AND %2 <= ?")
                            .arg(QLatin1String(table), QLatin1String(dateField)));
    s->bind(1, toDate(from));
    s->bind(2, toDate(to));
    return s->step() ? static_cast<int>(s->columnInt64(0)) : 0;
}

// The rows a report reads in the range: the trips starting in it, or the
// lines dated in it.
int rowsRead(db::Database& db, Reads reads, QDate from, QDate to) {
    const auto count = [&](const char* table, const char* dateField) {
        return countBetween(db, table, dateField, from, to);
    };
    switch (reads) {
    case Reads::Trips:
        return count("zynTrip", "StartDate");
    case Reads::TripLines:
        return count("zynTripMileage", "ItemDate") + count("zynTripFuel", "LogDate");
    case Reads::Mileage:
        return count("zynTripMileage", "ItemDate");
    case Reads::Fuel:
        return count("zynTripFuel", "LogDate");
    case Reads::Revenue:
        return count("zynTripRevenue", "ItemDate");
    case Reads::Expense:
        return count("zynTripExpense", "ItemDate");
    case Reads::MoneyLines:
        return count("zynTripRevenue", "ItemDate") + count("zynTripExpense", "ItemDate");
    }
    return 0;
}

// The dates a run reads: its range, or its twelve weeks or the twelve months of its year.
std::pair<QDate, QDate> span(const ReportCase& c, QDate from, QDate to) {
    if (!c.intervals)
        return {from, to};
    if (weekly(from, to))
        return {from, from.addDays(12 * 7 - 1)};
    return {QDate(from.year(), 1, 1), QDate(from.year(), 12, 31)};
}

Figures runOnce(const ReportCase& c, TimingMessages& messages, db::Database& db, QDate from, QDate to) {
    Figures f;
    const auto [first, last] = span(c, from, to);
    f.rows = rowsRead(db, c.reads, first, last);
    messages.atPreview = 0;
    messages.pages = 0;
    if (c.prepare)
        c.prepare(from, to);
    resetPeak();
    printPressed = 0;
    const std::clock_t cpuStart = std::clock();
    c.print(from, to);
    const double end = nowMs();
    f.cpu = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    f.total = end - printPressed;
    f.firstPage = messages.atPreview > 0 ? messages.atPreview - printPressed : 0;
    f.pages = messages.pages;
    f.peakMb = peakKb() / 1024;
    return f;
}

// The best of up to three runs while they take under 10 s together: the
// machines are shared, and a run's first pass also warms the caches.
Figures run(const ReportCase& c, TimingMessages& messages, db::Database& db, QDate from, QDate to) {
    Figures best = runOnce(c, messages, db, from, to);
    double spent = best.total;
    for (int i = 1; i < 3 && spent < 10000; ++i) {
        const Figures again = runOnce(c, messages, db, from, to);
        spent += again.total;
        if (again.total < best.total)
            best = again;
    }
    return best;
}

void printRow(const char* name, const char* range, const Figures& f) {
    std::printf("%-27s %-9s %8d %6d %11.0f %10.0f %8.1f %8.0f %8.1f %9.1f %8ld\n", name, range, f.rows, f.pages,
                f.firstPage, f.total, f.perPage(), f.cpu, f.cpuPerPage(), f.cpuPerThousandRows(), f.peakMb);
    std::fflush(stdout);
}

double ratio(double quarter, double month) { return month > 0 ? quarter / month : 0; }

}  // namespace

int main(int argc, char** argv) {
    ledgrix::keepFreedMemoryForReuse();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tractors = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 500) : 500;
    TimingMessages messages;
    ui::installMessageService(&messages);
    app.installEventFilter(&messages);
    std::unique_ptr<bench::FleetDataSet> fleetData = bench::openFleetDataSet(tractors);
    if (!fleetData)
        return 1;
    data::TzynDataModule& module = fleetData->module;
    data::TDBTools& tools = fleetData->tools;
    db::Database& db = fleetData->database();
    module.LoadStateList();
    const int moneyLines = bench::addMoneyLines(db);
    std::printf("added %d revenue and expense lines\n\n", moneyLines);
    for (db::Table* t : {&module.TruckTable, &module.TrailerTable, &module.DriverTable, &module.TripTable,
                         &module.TripDriverTable, &module.TripTrailerTable, &module.tripMileageTable,
                         &module.TripFuelTable, &module.TripExpenseTable, &module.TripRevenueTable})
        tools.CreateOrOpen(*t);

    // A month and the quarter it starts, in the fleet's last year.
    const QDate monthStart(2024, 4, 1), monthEnd(2024, 4, 30), quarterEnd(2024, 6, 30);
    std::printf("%-27s %-9s %8s %6s %11s %10s %8s %8s %8s %9s %8s\n", "report", "range", "rows", "pages",
                "1st page ms", "total ms", "ms/page", "cpu ms", "cpu/page", "cpu/1000r", "peak MB");
    struct Ratio {
        const char* name;
        double perPage, cpuPerPage, cpuPerRow;
    };
    std::vector<Ratio> ratios;
    QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool skip = only.startsWith(QLatin1Char('-'));
    if (skip)
        only.remove(0, 1);
    for (const ReportCase& c : reportCases()) {
        if (QString::fromLatin1(c.name).contains(only) == skip)
            continue;
        const Figures month = c.quarterOnly ? Figures{} : run(c, messages, db, monthStart, monthEnd);
        if (!c.quarterOnly)
            printRow(c.name, c.intervals ? "12 weeks" : "month", month);
        const Figures quarter = run(c, messages, db, monthStart, quarterEnd);
        printRow(c.name, c.intervals ? "12 months" : "quarter", quarter);
        if (!c.quarterOnly)
            ratios.push_back({c.name, ratio(quarter.perPage(), month.perPage()),
                              ratio(quarter.cpuPerPage(), month.cpuPerPage()),
                              ratio(quarter.cpuPerThousandRows(), month.cpuPerThousandRows())});
    }
    std::printf("\nquarter-to-month ratio (target < 1.3):  per page  cpu per page  cpu per row\n");
    for (const Ratio& r : ratios)
        std::printf("  %-37s %5.2f    %5.2f         %5.2f\n", r.name, r.perPage, r.cpuPerPage, r.cpuPerRow);

    fleetData.reset();  // closes the data set while the message service is installed
    ui::installMessageService(nullptr);
    return 0;
}
