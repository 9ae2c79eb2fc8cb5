// One IFTA quarter run ("States and Tractors") on a large generated fleet,
// beside a hand-written SQL aggregate of the same totals (miles and
// tractor-fuel gallons by jurisdiction and tractor for the quarter) on the
// same data. Scale: the first program argument / 400 tractors (default 200000
// -> 500 tractors over five years: about 125 000 trips, 750 000 mileage rows,
// 1 000 000 fuel rows, rates every quarter for the 62 jurisdictions).
// Three quarters are run, each beside its own aggregate, in rounds on fresh
// copies of the data set. The run's limit is the aggregate plus what the run
// must write besides (the marks of the detail rows, the tractor lines and the
// commit), timed as a plain SQLite script on a second copy.
// Targets: the run under 0.5 s, within 1.25x its limit, peak memory under 300 MB.
#include "bench.h"
#include "fleet.h"
#include "ifta_request.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "tax/ifta_run.h"
#include "tax/tax_calc_form.h"
#include "tax/tax_rates.h"

#include <QDir>
#include "quiet_messages.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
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

// One tractor line as the aggregate totals it: miles and tractor fuel of a
// tractor in a jurisdiction.
struct AggregateLine {
    Value tml, tme, ntml, ntme, quantity, taxPaid;
};
using AggregateLines = std::map<std::pair<std::int64_t, QString>, AggregateLine>;

// The same totals as the passes gather, written by hand; `cpu` gets its CPU
// time. The mileage rows come through the table's date index; with `scan`,
// the dates compare without regard to case, which that index cannot serve,
// so that the query scans the table. `lines`, when given, gets the totals.
double aggregateMs(Database& db, Date start, Date end, int& groups, double& cpu, bool scan = false,
                   AggregateLines* lines = nullptr) {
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
        if (lines) {
            AggregateLine& l = (*lines)[{miles->column(0).toInt(), miles->column(1).toString()}];
            l.tml = miles->column(2);
            l.tme = miles->column(3);
            l.ntml = miles->column(4);
            l.ntme = miles->column(5);
        }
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
        if (lines) {
            AggregateLine& l = (*lines)[{fuel->column(0).toInt(), fuel->column(1).toString()}];
            l.quantity = fuel->column(2);
            l.taxPaid = fuel->column(3);
        }
    }
    cpu = cpuMs() - c0;
    return nowMs() - t0;
}

// What the run writes beyond the aggregate, as a plain script on a copy of the
// data set: the TaxCalc and TruckCalc marks of the detail rows of the trips of
// the period (one UPDATE per table; the trips are those with miles in it, and
// the counts printed at the end show the same rows marked as by the runs), the
// tractor lines (one prepared INSERT, reused), and the commit. With the
// aggregate it is the limit of the run.
// `marked` gets the number of detail rows marked, `inserted` the lines.
double limitWritesMs(Database& db, Date start, Date end, const AggregateLines& lines,
                     const std::set<QString>& surchargeStates, std::int64_t truckSet, std::int64_t& marked,
                     std::int64_t& inserted, double& cpu) {
    const double t0 = nowMs(), c0 = cpuMs();
    Transaction unit(db, Transaction::Mode::Immediate);
    const QString trips = QStringLiteral(
        "TripKey IN (SELECT TripKey FROM zynTripMileage WHERE ItemDate BETWEEN ?1 AND ?2)");
    auto mileage = db.prepare(QStringLiteral(
        "UPDATE zynTripMileage SET TaxCalc = 1, TruckCalc = CASE WHEN ItemDate BETWEEN ?1 AND ?2 AND "
        "StateID IS NOT NULL AND StateID <> '' THEN 1 ELSE TruckCalc END WHERE ") + trips);
    mileage->bind(1, start);
    mileage->bind(2, end);
    mileage->step();
    marked = mileage->changes();
    auto fuel = db.prepare(QStringLiteral("UPDATE zynTripFuel SET TaxCalc = 1, TruckCalc = 1 WHERE ItemCode IS 'TF' "
                                          "AND ") + trips);
    fuel->bind(1, start);
    fuel->bind(2, end);
    fuel->step();
    marked += fuel->changes();
    // Every column the run stores, bound per line as the run binds them (the
    // set ids once); a jurisdiction with a fuel surcharge has its surcharge line too.
    auto insert = db.prepare(QStringLiteral(
        "INSERT INTO truckcalculation (TruckKey, StateId, SeqNo, TruckCalculationID, TaxCalculationID, "
        "TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty, FuelQuantity, "
        "TaxPaid, TaxRate, TaxType, GroupCode, FuelSurchargeTax, IFTAFuelTax, TaxableGallons, SortOrder, "
        "WeightDistanceTax, WDTRate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insert->bind(4, Value(truckSet));
    insert->bind(5, Value(truckSet));
    const Value rate(QStringLiteral("0.455")), fuelType(QStringLiteral("F")), surchargeType(QStringLiteral("S")),
        noGroup{QString()}, tax(QStringLiteral("12.3456")), none;
    for (const auto& [key, l] : lines) {
        const bool surcharge = surchargeStates.count(key.second) > 0;
        for (int seq = 1; seq <= (surcharge ? 2 : 1); ++seq) {
            const Value values[] = {Value(key.first), Value(key.second), Value(seq), l.tml, l.tme, l.ntml, l.ntme,
                                    l.quantity, l.taxPaid, rate, seq == 1 ? fuelType : surchargeType, noGroup,
                                    seq == 1 ? none : tax, l.quantity, l.quantity, Value(seq), tax, rate};
            insert->reset();
            int position = 0;
            for (const Value& v : values) {
                ++position;
                if (position == 4) position = 6;  // the set ids stay bound
                insert->bind(position, v);
            }
            insert->step();
            ++inserted;
        }
    }
    unit.commit();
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

// One run beside its aggregates, timed on the wall and in CPU.
struct Pair {
    double engine, engineCpu, raw, rawCpu, scan, idle;
    double writes = 0, writesCpu = 0;  // the limit's writes beyond the aggregate
    double limit() const { return raw + writes; }
    double limitCpu() const { return rawCpu + writesCpu; }
};

// What one round on a fresh copy of the data set measured.
struct Round {
    std::vector<Pair> pairs;  // a pair per quarter
    QString outcome;          // the last run's outcome
    QString digest;           // of everything the runs wrote
    QString limitCheck;       // what the limit's script wrote beside what the runs wrote
    bool opened = false;
};

const int Years[] = {2023, 2022, 2021};

// The three quarter runs of one round, on a fresh copy of `dataSet` (or, when
// it is empty, on a fleet of `tractors` generated here; `generated` then gets
// a copy of it for the later rounds).
Round runRound(const QString& dataSet, int tractors, const QString& generated) {
    Round round;
    QTemporaryDir root;
    // LEDGRIX_BENCH_KEEP=1 keeps the data set for a look afterwards.
    if (qEnvironmentVariableIsSet("LEDGRIX_BENCH_KEEP")) {
        root.setAutoRemove(false);
        note(QStringLiteral("data set kept in ") + root.path());
    }
    const QString dataDir = root.path() + QStringLiteral("/data");
    QDir().mkpath(dataDir);
    QDir().mkpath(root.path() + QStringLiteral("/work"));
    if (!dataSet.isEmpty() && !QFile::copy(dataSet, dataDir + QStringLiteral("/ledgrix.sqlite"))) {
        note(QStringLiteral("cannot copy ") + dataSet);
        return round;
    }
    // The limit's script writes on a copy of its own.
    const QString limitDir = root.path() + QStringLiteral("/limit");
    QDir().mkpath(limitDir);
    if (!dataSet.isEmpty() && !QFile::copy(dataSet, limitDir + QStringLiteral("/ledgrix.sqlite"))) {
        note(QStringLiteral("cannot copy ") + dataSet);
        return round;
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
            return round;
        }
        round.opened = true;
        Database& db = session.database(QStringLiteral("zyn"));
        if (dataSet.isEmpty()) {
            const double g0 = nowMs();
            const FleetCounts g = generateFleet(db, tractors, 2020, 5);
            note(QStringLiteral("generated %1 tractors, %2 trips, %3 mileage rows, %4 fuel rows, %5 rates in %6 ms; "
                                "peak memory %7 MB")
                     .arg(tractors)
                     .arg(g.trips)
                     .arg(g.mileage)
                     .arg(g.fuel)
                     .arg(g.rates)
                     .arg(nowMs() - g0, 0, 'f', 0)
                     .arg(peakMb(), 0, 'f', 1));
            db.checkpoint();
            QFile::remove(generated);
            if (!QFile::copy(dataDir + QStringLiteral("/ledgrix.sqlite"), generated))
                note(QStringLiteral("cannot copy to ") + generated);
            if (!QFile::copy(generated, limitDir + QStringLiteral("/ledgrix.sqlite")))
                note(QStringLiteral("cannot copy to ") + limitDir);
        }
        Database limitDb(limitDir);
        std::int64_t limitLines = 0, limitMarked = 0;
        std::set<QString> surchargeStates;
        {
            auto s = limitDb.prepare(QStringLiteral("SELECT StateId FROM zynState WHERE FuelSurchargeTaxFlag = 'Y'"));
            while (s->step()) surchargeStates.insert(s->column(0).toString());
        }

        // Each run on the third quarter of another year (the fleet drives alike
        // every year), timed once, as a clerk runs it, against the best of three
        // aggregates of its own quarter, run just before it.
        tax::IftaRunResult result;
        int groups = 0;
        for (const int year : Years) {
            const Date start = Date::fromYmd(year, 7, 1), end = Date::fromYmd(year, 9, 30);
            Pair p{0, 0, 1e18, 1e18, 1e18, 0};
            double cpu = 0;
            aggregateMs(db, start, end, groups, cpu);  // warm the cache
            for (int i = 0; i < 3; ++i) {
                p.raw = std::min(p.raw, aggregateMs(db, start, end, groups, cpu));
                p.rawCpu = std::min(p.rawCpu, cpu);
                p.scan = std::min(p.scan, aggregateMs(db, start, end, groups, cpu, true));
            }
            {
                AggregateLines lines;
                double ignored = 0;
                aggregateMs(limitDb, start, end, groups, ignored, false, &lines);
                std::int64_t marked = 0;
                p.writes = limitWritesMs(limitDb, start, end, lines, surchargeStates, 1000000 + year, marked,
                                         limitLines, p.writesCpu);
                limitMarked += marked;
            }
            const tax::IftaRunRequest request = quarterRequest(db, year, 3, start, end);
            tax::IftaRun run(db, tax::rateArrays());
            const double t0 = nowMs(), c0 = cpuMs();
            result = tax::calculateTelling(run, request);
            p.engine = nowMs() - t0;
            p.engineCpu = cpuMs() - c0;
            // The write-ahead log checkpoint the commit left to the idle program.
            const double idle0 = nowMs();
            QCoreApplication::processEvents();
            p.idle = nowMs() - idle0;
            round.pairs.push_back(p);
            note(QStringLiteral("Q3 %1: run %2 ms (CPU %3), aggregate %4 ms (CPU %5), ratio %6; limit %7 ms (its "
                                "writes %8 ms), ratio %9; checkpoint afterwards, when the program is idle: %10 ms")
                     .arg(year)
                     .arg(p.engine, 0, 'f', 1)
                     .arg(p.engineCpu, 0, 'f', 1)
                     .arg(p.raw, 0, 'f', 1)
                     .arg(p.rawCpu, 0, 'f', 1)
                     .arg(p.engine / p.raw, 0, 'f', 2)
                     .arg(p.limit(), 0, 'f', 1)
                     .arg(p.writes, 0, 'f', 1)
                     .arg(p.engine / p.limit(), 0, 'f', 2)
                     .arg(p.idle, 0, 'f', 1));
        }
        auto count = [&](const char* text) {
            auto s = db.prepare(QString::fromLatin1(text));
            return s->step() ? s->column(0).toInt() : -1;
        };
        round.outcome = QStringLiteral("run outcome %1, set %2, %3 jurisdiction lines, %4 tractor lines, %5 boxes "
                                       "(last: %6); aggregate groups %7")
                            .arg(static_cast<int>(result.outcome))
                            .arg(result.TaxCalculationID)
                            .arg(count("SELECT COUNT(*) FROM taxcalculation"))
                            .arg(count("SELECT COUNT(*) FROM truckcalculation"))
                            .arg(messages.shown)
                            .arg(messages.last)
                            .arg(groups);
        round.digest = resultDigest(db);
        const std::int64_t runMarked =
            count("SELECT COUNT(*) FROM zynTripMileage WHERE TaxCalc = 1") +
            count("SELECT COUNT(*) FROM zynTripFuel WHERE TaxCalc = 1");
        round.limitCheck = QStringLiteral("limit script: %1 tractor lines (runs: %2), %3 detail rows marked (runs: %4)")
                               .arg(limitLines)
                               .arg(count("SELECT COUNT(*) FROM truckcalculation"))
                               .arg(limitMarked)
                               .arg(runMarked);
        tools.CloseDB();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }
    ui::dateFormat().setClock({});
    ui::installMessageService(previous);
    session.closeDatabases();
    setDefaultSession(nullptr);
    return round;
}

void runIfta(const Options& options) {
    const int tractors = std::clamp(options.rows / 400, 1, 500);
    // LEDGRIX_BENCH_FROM=<database file> runs on copies of a data set kept before.
    const QString from = qEnvironmentVariable("LEDGRIX_BENCH_FROM");
    QTemporaryDir scratch;
    // LEDGRIX_BENCH_SAVE=<file> keeps a copy of the generated data set for LEDGRIX_BENCH_FROM.
    const QString save = qEnvironmentVariable("LEDGRIX_BENCH_SAVE");
    const QString generated = save.isEmpty() ? scratch.path() + QStringLiteral("/fleet.sqlite") : save;
    // The machines are shared: their speed changes by half from one second to
    // the next. So the three quarters are run in rounds, each on a fresh copy
    // of the data set, and each quarter's best run is set against the best
    // aggregate of its quarter (LEDGRIX_BENCH_ROUNDS, default 2).
    const int rounds = std::max(1, qEnvironmentVariableIntValue("LEDGRIX_BENCH_ROUNDS") > 0
                                       ? qEnvironmentVariableIntValue("LEDGRIX_BENCH_ROUNDS")
                                       : 2);
    std::vector<Round> done;
    for (int r = 0; r < rounds; ++r) {
        note(QStringLiteral("round %1").arg(r + 1));
        done.push_back(runRound(from.isEmpty() && r > 0 ? generated : from, tractors, generated));
        if (!done.back().opened || done.back().pairs.size() != std::size(Years)) return;
    }
    std::vector<Pair> best;
    for (std::size_t q = 0; q < std::size(Years); ++q) {
        Pair b = done.front().pairs[q];
        for (const Round& round : done) {
            const Pair& p = round.pairs[q];
            b.engine = std::min(b.engine, p.engine);
            b.engineCpu = std::min(b.engineCpu, p.engineCpu);
            b.raw = std::min(b.raw, p.raw);
            b.rawCpu = std::min(b.rawCpu, p.rawCpu);
            b.scan = std::min(b.scan, p.scan);
            b.writes = std::min(b.writes, p.writes);
            b.writesCpu = std::min(b.writesCpu, p.writesCpu);
        }
        note(QStringLiteral("Q3 %1, best of %2 rounds: run %3 ms, aggregate %4 ms, ratio %5; limit %6 ms, ratio %7")
                 .arg(Years[q])
                 .arg(rounds)
                 .arg(b.engine, 0, 'f', 1)
                 .arg(b.raw, 0, 'f', 1)
                 .arg(b.engine / b.raw, 0, 'f', 2)
                 .arg(b.limit(), 0, 'f', 1)
                 .arg(b.engine / b.limit(), 0, 'f', 2));
        best.push_back(b);
    }
    // The median quarter by ratio to the limit.
    std::sort(best.begin(), best.end(),
              [](const Pair& x, const Pair& y) { return x.engine / x.limit() < y.engine / y.limit(); });
    const Pair& m = best[1];
    report("IFTA quarter run vs its limit: aggregate + marks + tractor lines + commit, median quarter (wall)",
           m.engine, m.limit());
    report("IFTA quarter run vs its limit, median quarter (CPU)", m.engineCpu, m.limitCpu());
    report("IFTA quarter run vs SQL aggregate, median quarter (wall)", m.engine, m.raw);
    report("IFTA quarter run vs SQL aggregate, median quarter (CPU)", m.engineCpu, m.rawCpu);
    report("... vs the aggregate scanning the mileage table (wall)", m.engine, m.scan);
    note(done.back().outcome);
    note(done.back().limitCheck);
    for (const Round& round : done)
        if (round.digest != done.front().digest) note(QStringLiteral("the rounds wrote different results: ") + round.digest);
    note(QStringLiteral("result digest ") + done.front().digest);
    note(QStringLiteral("peak memory %1 MB").arg(peakMb(), 0, 'f', 1));
}

const bool registered = add("ifta", runIfta);

}  // namespace

}  // namespace ledgrix::bench
