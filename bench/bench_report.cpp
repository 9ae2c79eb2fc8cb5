// Report engine speed: generating a long grouped report into the page model,
// and drawing a generated model into a PDF file.
#include "platform/report/page_painter.h"
#include "platform/report/report_generator.h"
#include "platform/report/run_context.h"
#include "platform/report/standard_bands.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace ledgrix;
using namespace ledgrix::report;

// Rows shaped like a mileage listing: tractor, jurisdiction, date, four mile
// columns and an amount; 20 jurisdictions per tractor.
MemoryCursor makeRows(int count) {
    MemoryCursor rows({"TruckId", "StateId", "ItemDate", "tml", "tme", "ntml", "ntme", "FuelCost"});
    const Date start = Date::fromYmd(2026, 1, 1);
    // Rows come out already ordered by tractor, then jurisdiction, so each group is one unbroken
    // run: 10 rows per jurisdiction and 200 per tractor. Row 215, for example, gets T0001 (215 /
    // 200 = 1), S01 (21 % 20 = 1) and a date 35 days after the start.
    for (int i = 0; i < count; ++i) {
        rows.append({QStringLiteral("T%1").arg(i / 200, 4, 10, QLatin1Char('0')),
                     QStringLiteral("S%1").arg(i / 10 % 20, 2, 10, QLatin1Char('0')), start.addDays(i % 90),
                     Fixed::fromRaw(1234567 + i), Fixed::fromRaw(45000), Fixed::fromRaw(0), Fixed::fromRaw(99999),
                     Fixed::fromRaw(-1250000 + i * 17)});
    }
    return rows;
}

// Running mileage of the current tractor, kept in the report run's state rather than in the
// definition.
struct Totals {
    Fixed miles;
};

ReportDefinition makeReport(MemoryCursor& rows) {
    ReportDefinition report;
    report.name = QStringLiteral("qrBench");
    // The definition keeps only a pointer, so the cursor must outlive every generateReport call
    // made with it.
    report.data = &rows;
    const int width = report.contentWidth();
    report.pageHeader = standardPageHeader({"ACME Trucking", "Mileage by Tractor", {"Trips 1 to 9999"}}, width);
    StandardFooter footer;
    footer.dataDirectory = QStringLiteral("/srv/ledgrix/data");
    footer.componentName = QStringLiteral("qrBench");
    report.pageFooter = standardPageFooter(footer, width);

    Group truck;
    truck.field = QStringLiteral("TruckId");
    truck.header = Band(QStringLiteral("truckHeader"), 16);
    truck.header.add(dataField({0, 0, 200, 14}, QStringLiteral("TruckId"), {}, Font::sans(10, true)));
    truck.footer = Band(QStringLiteral("truckFooter"), 14);
    truck.footer->add(computedText({0, 0, 300, 12}, [](BandPrint& p) {
        return QStringLiteral("Total ") + p.run().format(p.run().state<Totals>().miles, QStringLiteral("#,##0;;0"));
    }));
    // The reset has to wait until the footer has printed its total; without it each tractor's
    // total would also include the miles of the tractors before it.
    truck.footer->afterPrint = [](BandPrint& p) { p.run().state<Totals>().miles = Fixed(); };
    // The group is copied here, so later changes to the local variable do not reach the report.
    // The tractor group goes in before the jurisdiction group, matching the sort order of the
    // rows.
    report.groups.push_back(truck);
    Group state;
    state.field = QStringLiteral("StateId");
    state.header = Band(QStringLiteral("stateHeader"), 12);
    state.header.add(dataField({10, 0, 100, 12}, QStringLiteral("StateId")));
    report.groups.push_back(state);

    report.detail = Band(QStringLiteral("detail"), 11);
    const QStringList miles{"tml", "tme", "ntml", "ntme"};
    report.detail->add(dataField({20, 0, 60, 11}, QStringLiteral("ItemDate"), QStringLiteral("mm/dd/yyyy"), Font::fixed()));
    // Mile columns start at x = 90, 160, 230 and 300 and are 65 wide, so the last ends at 365,
    // clear of the amount column at 380.
    for (int i = 0; i < miles.size(); ++i)
        report.detail->add(dataField({90 + i * 70, 0, 65, 11}, miles[i], QStringLiteral("#,###,###;; "), Font::fixed(),
                                     Align::Right));
    report.detail->add(dataField({380, 0, 80, 11}, QStringLiteral("FuelCost"), QStringLiteral("$#,##0.00;;0.00"),
                                 Font::fixed(), Align::Right));
    // Adds each detail row's miles to the total that the tractor footer prints and then clears.
    // std::get throws if the tml value does not hold a Fixed.
    report.detail->beforePrint = [](BandPrint& p) {
        p.run().state<Totals>().miles += std::get<Fixed>(p.value(QStringLiteral("tml")));
    };
    report.summary = Band(QStringLiteral("summary"), 20);
    report.summary->add(label({0, 0, 200, 14}, QStringLiteral("End of report")));
    return report;
}

// Rows and definition are built once outside the timed loop, so only generateReport is measured.
// The item count is iterations times rows, which makes the reported rate rows per second.
void generateGroupedReport(benchmark::State& state) {
    MemoryCursor rows = makeRows(static_cast<int>(state.range(0)));
    const ReportDefinition report = makeReport(rows);
    int pages = 0;
    for (auto _ : state) {
        auto document = generateReport(report);
        pages = document->pageCount();
        benchmark::DoNotOptimize(document);
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The two sizes give 5 and 50 tractors, so the times show how the cost grows with the length of
// the report.
BENCHMARK(generateGroupedReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void exportGeneratedPdf(benchmark::State& state) {
    MemoryCursor rows = makeRows(static_cast<int>(state.range(0)));
    // The page model is generated before the loop, which leaves only the PDF export in the timing.
    // Every iteration writes to the same path in the temporary directory.
    const auto document = generateReport(makeReport(rows));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    for (auto _ : state)
        benchmark::DoNotOptimize(exportPdf(*document, path));
    state.counters["pages"] = document->pageCount();
}
BENCHMARK(exportGeneratedPdf)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, since that is when Qt picks its platform
    // plugin. A value already set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // fonts for the PDF writer
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
