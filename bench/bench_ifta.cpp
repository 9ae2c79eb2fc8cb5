// One IFTA quarter run ("States and Tractors") on a large generated fleet,
// beside a hand-written SQL aggregate of the same totals (miles and
// tractor-fuel gallons by jurisdiction and tractor for the quarter) on the
// same data. Scale: the first program argument / 400 tractors (default 200000
// -> 500 tractors over five years: about 125 000 trips, 750 000 mileage rows,
// 1 000 000 fuel rows, rates every quarter for the 62 jurisdictions).
// Three quarters are run, each beside its own aggregate.
// Targets: the run under 0.5 s, within 2x the aggregate, peak memory under 300 MB.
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

#include <QCoreApplication>
#include <QCryptographicHash>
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
// time. The mileage rows come through the table's date index; with `scan`,
// the dates compare without regard to case, which that index cannot serve,
// so that the query scans the table.
double aggregateMs(Database& db, Date start, Date end, int& groups, double& cpu, bool scan = false) {
    const double t0 = nowMs(), c0 = cpuMs();
    groups = 0;
    auto miles = db.prepare(QStringLiteral(
        "SELECT t.TruckNo, m.StateID, SUM(m.TaxableMilesLoaded), SUM(m.TaxableMilesEmpty), "
        "SUM(m.NonTaxableMilesLoaded), SUM(m.NonTaxableMilesEmpty) FROM zynTripMileage m "
        "JOIN zynTrip t ON t.TripKey = m.TripKey WHERE m.ItemDate %1 BETWEEN ? AND ? GROUP BY t.TruckNo, m.StateID")
                                .arg(scan ? QStringLiteral("COLLATE NOCASE") : QString()));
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

// A digest of everything the run wrote (its lines, rate sets and state
// routines' lines, in key order, and the marks of the detail rows), so that
// two builds can be compared to the last digit.
QString resultDigest(Database& db) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char* text : {"SELECT * FROM taxcalculation ORDER BY TaxCalculationID, StateId, SeqNo",
                             "SELECT * FROM truckcalculation ORDER BY TruckCalculationID, TruckKey, StateId, SeqNo",
                             "SELECT * FROM taxidtaxrateset ORDER BY TaxCalculationID, RateType, StateId, TaxRateSetNo",
                             "SELECT * FROM statecalculation ORDER BY TaxCalculationID, StateId, ItemKey",
                             "SELECT TaxCalc, TruckCalc, COUNT(*) FROM zynTripMileage GROUP BY 1, 2",
                             "SELECT TaxCalc, TruckCalc, COUNT(*) FROM zynTripFuel GROUP BY 1, 2"}) {
        auto s = db.prepare(QString::fromLatin1(text));
        while (s->step())
            for (int c = 0; c < s->columnCount(); ++c) hash.addData((s->column(c).toString() + QLatin1Char('|')).toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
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

        // Three runs side by side with the aggregate, each on the third quarter
        // of another year (the fleet drives alike every year): each run is
        // timed once, as a clerk runs it, against the best of three aggregates
        // of its own quarter, run just before it.
        struct Pair {
            double engine, engineCpu, raw, rawCpu, scan, idle;
        };
        std::vector<Pair> pairs;
        tax::IftaRunResult result;
        int groups = 0;
        for (const int year : {2023, 2022, 2021}) {
            const Date start = Date::fromYmd(year, 7, 1), end = Date::fromYmd(year, 9, 30);
            Pair p{0, 0, 1e18, 1e18, 1e18, 0};
            double cpu = 0;
            aggregateMs(db, start, end, groups, cpu);  // warm the cache
            for (int i = 0; i < 3; ++i) {
                p.raw = std::min(p.raw, aggregateMs(db, start, end, groups, cpu));
                p.rawCpu = std::min(p.rawCpu, cpu);
                p.scan = std::min(p.scan, aggregateMs(db, start, end, groups, cpu, true));
            }
            tax::IftaRunRequest request;
            request.PeriodType = QLatin1Char('Q');
            request.PeriodNumber = 3;
            request.TaxYear = year;
            request.StartDate = start;
            request.EndDate = end;
            request.Scope = tax::CalcScope::StatesAndTractors;
            request.Entries = tax::EntryDates::read(db);
            tax::IftaRun run(db, tax::rateArrays());
            const double t0 = nowMs(), c0 = cpuMs();
            result = run.run(request);
            p.engine = nowMs() - t0;
            p.engineCpu = cpuMs() - c0;
            // The write-ahead log checkpoint the commit left to the idle program.
            const double idle0 = nowMs();
            QCoreApplication::processEvents();
            p.idle = nowMs() - idle0;
            pairs.push_back(p);
            note(QStringLiteral("Q3 %1: run %2 ms (CPU %3), aggregate %4 ms (CPU %5), ratio %6; checkpoint afterwards, "
                                "when the program is idle: %7 ms")
                     .arg(year)
                     .arg(p.engine, 0, 'f', 1)
                     .arg(p.engineCpu, 0, 'f', 1)
                     .arg(p.raw, 0, 'f', 1)
                     .arg(p.rawCpu, 0, 'f', 1)
                     .arg(p.engine / p.raw, 0, 'f', 2)
                     .arg(p.idle, 0, 'f', 1));
        }
        // The median pair by ratio.
        std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.engine / x.raw < y.engine / y.raw; });
        const Pair& m = pairs[1];
        report("IFTA quarter run vs SQL aggregate, median of three (wall)", m.engine, m.raw);
        report("IFTA quarter run vs SQL aggregate, median of three (CPU)", m.engineCpu, m.rawCpu);
        report("... vs the aggregate scanning the mileage table (wall)", m.engine, m.scan);
        auto count = [&](const char* text) {
            auto s = db.prepare(QString::fromLatin1(text));
            return s->step() ? s->column(0).toInt() : -1;
        };
        note(QStringLiteral("run outcome %1, set %2, %3 jurisdiction lines, %4 tractor lines, %5 boxes (last: %6); "
                            "aggregate groups %7; result digest %8")
                 .arg(static_cast<int>(result.outcome))
                 .arg(result.TaxCalculationID)
                 .arg(count("SELECT COUNT(*) FROM taxcalculation"))
                 .arg(count("SELECT COUNT(*) FROM truckcalculation"))
                 .arg(messages.shown)
                 .arg(messages.last)
                 .arg(groups)
                 .arg(resultDigest(db)));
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
