// One IFTA quarter run ("States and Tractors") on a large generated fleet,
// beside a hand-written SQL aggregate of the same totals (miles and
// tractor-fuel gallons by jurisdiction and tractor for the quarter) on the
// same data. Scale: the first program argument / 400 tractors (default 200000
// -> 500 tractors over five years: about 125 000 trips, 750 000 mileage rows,
// 1 000 000 fuel rows, rates every quarter for the 62 jurisdictions).
// Targets: the run under 0.5 s, within 3x the aggregate, peak memory under 300 MB.
#include "bench.h"
#include "fleet.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "tax/ifta_run.h"
#include "tax/tax_rates.h"

#include <QDir>
#include "quiet_messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace ledgrix::bench {

namespace {

using ledgrix::Date;
using ledgrix::Fixed;
using namespace ledgrix::db;

// User plus system CPU time of the process, in milliseconds.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The same totals as the passes gather, written by hand; `cpu` gets its CPU
// time. `dateIndex`: compare ItemDate as the mileage table's date index does,
// so that the query reads only the quarter's rows through it.
double aggregateMs(Database& db, Date start, Date end, int& groups, double& cpu, bool dateIndex = false) {
    const double t0 = nowMs(), c0 = cpuMs();
    groups = 0;
    auto miles = db.prepare(QStringLiteral(
        "SELECT t.TruckNo, m.StateID, SUM(m.TaxableMilesLoaded), SUM(m.TaxableMilesEmpty), "
        "SUM(m.NonTaxableMilesLoaded), SUM(m.NonTaxableMilesEmpty) FROM zynTripMileage m "
        "JOIN zynTrip t ON t.TripKey = m.TripKey WHERE m.ItemDate %1 BETWEEN ? AND ? GROUP BY t.TruckNo, m.StateID")
                                .arg(dateIndex ? QStringLiteral("COLLATE NOCASE") : QString()));
    miles->bind(1, start);
    miles->bind(2, end);
    while (miles->step()) {
        (void)miles->column(2);
        ++groups;
    }
    auto fuel = db.prepare(QStringLiteral(
        "SELECT t.TruckNo, f.StateID, SUM(f.FuelQuantity), SUM(f.TaxPaid) FROM zynTripFuel f "
        "JOIN zynTrip t ON t.TripKey = f.TripKey WHERE f.LogDate BETWEEN ? AND ? AND f.ItemCode = 'TF' "
        "GROUP BY t.TruckNo, f.StateID"));
    fuel->bind(1, start);
    fuel->bind(2, end);
    while (fuel->step()) {
        (void)fuel->column(2);
        ++groups;
    }
    cpu = cpuMs() - c0;
    return nowMs() - t0;
}

void runIfta(const Options& options) {
    const int tractors = std::clamp(options.rows / 400, 1, 500);
    QTemporaryDir root;
    // LEDGRIX_BENCH_KEEP=1 keeps the generated data set for a look afterwards.
    if (qEnvironmentVariableIsSet("LEDGRIX_BENCH_KEEP")) {
        root.setAutoRemove(false);
        note(QStringLiteral("data set kept in ") + root.path());
    }
    const QString dataDir = root.path() + QStringLiteral("/data");
    QDir().mkpath(dataDir);
    QDir().mkpath(root.path() + QStringLiteral("/work"));
    // LEDGRIX_BENCH_FROM=<database file> runs on a copy of a data set kept before.
    const QString from = qEnvironmentVariable("LEDGRIX_BENCH_FROM");
    if (!from.isEmpty() && !QFile::copy(from, dataDir + QStringLiteral("/ledgrix.sqlite"))) {
        note(QStringLiteral("cannot copy ") + from);
        return;
    }
    Session session(root.path() + QStringLiteral("/engine.ini"));
    session.addStandardAlias(QStringLiteral("zyn"), dataDir);
    session.setWorkDirectory(root.path() + QStringLiteral("/work"));
    setDefaultSession(&session);
    QuietMessages messages;
    ui::MessageService* previous = ui::installMessageService(&messages);
    ui::dateFormat().setClock([] { return DateTime{Date::fromYmd(2025, 6, 1), TimeOfDay{36000}}; });
    {
        data::TzynDataModule module;
        data::TDBTools tools(module);
        data::setDataModule(&module);
        data::setDBTools(&tools);
        if (!tools.OpenDB()) {
            note(QStringLiteral("OpenDB failed: ") + tools.lastError());
            return;
        }
        Database& db = session.database(QStringLiteral("zyn"));
        const double g0 = nowMs();
        const FleetCounts g = from.isEmpty() ? generateFleet(db, tractors, 2020, 5) : FleetCounts{};
        note(QStringLiteral("generated %1 tractors, %2 trips, %3 mileage rows, %4 fuel rows, %5 rates in %6 ms")
                 .arg(tractors)
                 .arg(g.trips)
                 .arg(g.mileage)
                 .arg(g.fuel)
                 .arg(g.rates)
                 .arg(nowMs() - g0, 0, 'f', 0));
        const double afterGenerate = peakMb();
        // LEDGRIX_BENCH_SAVE=<file> keeps a copy of the generated data set for LEDGRIX_BENCH_FROM.
        const QString save = qEnvironmentVariable("LEDGRIX_BENCH_SAVE");
        if (!save.isEmpty()) {
            db.checkpoint();
            QFile::remove(save);
            if (!QFile::copy(dataDir + QStringLiteral("/ledgrix.sqlite"), save)) note(QStringLiteral("cannot copy to ") + save);
        }

        const Date start = Date::fromYmd(2023, 7, 1), end = Date::fromYmd(2023, 9, 30);
        int groups = 0;
        double cpu = 0, rawCpu = 1e18;
        aggregateMs(db, start, end, groups, cpu);  // warm the cache
        double raw = 1e18;
        double indexed = 1e18, indexedCpu = 1e18;
        for (int i = 0; i < 3; ++i) {
            raw = std::min(raw, aggregateMs(db, start, end, groups, cpu));
            rawCpu = std::min(rawCpu, cpu);
            indexed = std::min(indexed, aggregateMs(db, start, end, groups, cpu, true));
            indexedCpu = std::min(indexedCpu, cpu);
        }

        tax::IftaRunRequest request;
        request.PeriodType = QLatin1Char('Q');
        request.PeriodNumber = 3;
        request.TaxYear = 2023;
        request.StartDate = start;
        request.EndDate = end;
        request.Scope = tax::CalcScope::StatesAndTractors;
        request.Entries = tax::EntryDates::read(db);
        tax::IftaRun run(db, tax::rateArrays());
        const double t0 = nowMs(), c0 = cpuMs();
        const tax::IftaRunResult result = run.run(request);
        const double engine = nowMs() - t0, engineCpu = cpuMs() - c0;
        report("IFTA quarter run vs SQL aggregate (wall)", engine, raw);
        report("IFTA quarter run vs SQL aggregate (CPU)", engineCpu, rawCpu);
        report("... vs the aggregate on the date index (wall)", engine, indexed);
        report("... vs the aggregate on the date index (CPU)", engineCpu, indexedCpu);
        auto count = [&](const char* text) {
            auto s = db.prepare(QString::fromLatin1(text));
            return s->step() ? s->column(0).toInt() : -1;
        };
        note(QStringLiteral("run outcome %1, set %2, %3 jurisdiction lines, %4 tractor lines, %5 boxes (last: %6); "
                            "aggregate groups %7")
                 .arg(static_cast<int>(result.outcome))
                 .arg(result.TaxCalculationID)
                 .arg(count("SELECT COUNT(*) FROM taxcalculation"))
                 .arg(count("SELECT COUNT(*) FROM truckcalculation"))
                 .arg(messages.shown)
                 .arg(messages.last)
                 .arg(groups));
        note(QStringLiteral("peak memory %1 MB (after generating %2 MB)").arg(peakMb(), 0, 'f', 1).arg(afterGenerate, 0, 'f', 1));
        tools.CloseDB();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }
    ui::dateFormat().setClock({});
    ui::installMessageService(previous);
    session.closeDatabases();
    setDefaultSession(nullptr);
}

const bool registered = add("ifta", runIfta);

}  // namespace

}  // namespace ledgrix::bench
