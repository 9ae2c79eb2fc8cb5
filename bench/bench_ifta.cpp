// One IFTA quarter run ("States and Tractors") on a large generated fleet,
// beside a hand-written SQL aggregate of the same totals (miles and
// tractor-fuel gallons by jurisdiction and tractor for the quarter) on the
// same data. Scale: the first program argument / 400 tractors (default 200000
// -> 500 tractors over five years: about 125 000 trips, 750 000 mileage rows,
// 1 000 000 fuel rows, rates every quarter for the 62 jurisdictions).
// Targets: the run under 0.5 s, within 3x the aggregate, peak memory under 300 MB.
#include "bench.h"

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
#include <random>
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

// A money or mileage value with the given number of thousandths.
Value thousandths(std::int64_t n) { return Value(Fixed::fromRaw(n * 10)); }

struct Generated {
    int trips = 0, mileage = 0, fuel = 0, rates = 0;
};

Generated generate(Database& db, int tractors, int firstYear, int years) {
    Generated g;
    std::mt19937 rng(20240515);
    const auto& codes = data::TzynDataModule::jurisdictions();
    Transaction transaction(db);
    auto exec = [&](const char* text) { return db.prepare(QString::fromLatin1(text)); };

    exec("INSERT INTO zynCompany (CompanyKey, Name, GroupCodeFrom) VALUES (1, 'Bench Freight', 'T')")->step();
    {
        auto s = exec("INSERT INTO zynState (StateId, StateName, IFTAEntity, FuelSurchargeTaxFlag, FuelSurchargeRate, "
                      "TaxWhichMiles, TaxWhichMilesFuel, WDTFlag, IFTASortOrder) VALUES (?, ?, ?, ?, ?, 'T', ?, ?, ?)");
        int order = 0;
        for (const auto& [code, name] : codes) {
            const QString c = QString::fromLatin1(code);
            const bool surcharge = c == QLatin1String("IN") || c == QLatin1String("KY") || c == QLatin1String("VA");
            const QString wdt = (c == QLatin1String("OR") || c == QLatin1String("NY")) ? QStringLiteral("T")
                                : (c == QLatin1String("KY") || c == QLatin1String("NM") || c == QLatin1String("ID"))
                                    ? QStringLiteral("F")
                                    : QStringLiteral("N");
            s->reset();
            s->bind(1, c);
            s->bind(2, QString::fromLatin1(name));
            s->bind(3, c == QLatin1String("MX") ? QStringLiteral("N") : QStringLiteral("Y"));
            s->bind(4, surcharge ? QStringLiteral("Y") : QStringLiteral("N"));
            s->bind(5, surcharge ? Value(QStringLiteral("0.115")) : Value());
            s->bind(6, c == QLatin1String("TX") ? QStringLiteral("A") : QStringLiteral("T"));
            s->bind(7, wdt);
            s->bind(8, ++order);
            s->step();
        }
    }
    {
        // Rates every quarter for every jurisdiction, dated as the pending-set update writes them.
        auto s = exec("INSERT INTO StateTaxRate (StateId, TaxYear, TaxQuarter, EffectiveDate, EffectiveDateEnd, TaxRate, "
                      "FuelSurchargeRate, WeightDistanceTaxRate, TaxRateSetNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        int set = 0;
        for (int y = firstYear; y < firstYear + years; ++y)
            for (int q = 1; q <= 4; ++q) {
                ++set;
                const Date start = Date::fromYmd(y, (q - 1) * 3 + 1, 1);
                const Date end = Date::fromYmd(y, q * 3, Date::daysInMonth(y, q * 3));
                int k = 0;
                for (const auto& [code, name] : codes) {
                    s->reset();
                    s->bind(1, QString::fromLatin1(code));
                    s->bind(2, y);
                    s->bind(3, q);
                    s->bind(4, start);
                    s->bind(5, end);
                    s->bind(6, Value(Fixed::fromRaw(2000 + (k * 37 + set * 11) % 3000)));  // 0.2000 .. 0.4999
                    s->bind(7, Value(QStringLiteral("0.115")));
                    s->bind(8, Value(QStringLiteral("0.0285")));
                    s->bind(9, set);
                    s->step();
                    ++k;
                    ++g.rates;
                }
            }
    }
    {
        auto truck = exec("INSERT INTO zynTruck (TruckKey, TruckID, TaxWeight, GroupCode) VALUES (?, ?, ?, ?)");
        auto rate = exec("INSERT INTO StateTruckRate (StateId, TruckKey, TaxYear, TaxQuarter, EffectiveDate, "
                         "EffectiveDateEnd, TaxRateLaden, TaxRateUnladen, WeightLaden, WeightUnladen) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 80000, 30000)");
        for (int t = 1; t <= tractors; ++t) {
            truck->reset();
            truck->bind(1, t);
            truck->bind(2, QStringLiteral("T%1").arg(t, 4, 10, QLatin1Char('0')));
            truck->bind(3, Value(Fixed::fromInt(t % 7 == 0 ? 60000 : 80000)));
            truck->bind(4, QStringLiteral("G%1").arg(t % 5));
            truck->step();
            for (const char* state : {"OR", "NY"})
                for (int y = firstYear; y < firstYear + years; ++y)
                    for (int q = 1; q <= 4; ++q) {
                        rate->reset();
                        rate->bind(1, QString::fromLatin1(state));
                        rate->bind(2, t);
                        rate->bind(3, y);
                        rate->bind(4, q);
                        rate->bind(5, Date::fromYmd(y, (q - 1) * 3 + 1, 1));
                        rate->bind(6, Date::fromYmd(y, q * 3, Date::daysInMonth(y, q * 3)));
                        rate->bind(7, Value(QStringLiteral("0.0175")));
                        rate->bind(8, Value(QStringLiteral("0.0055")));
                        rate->step();
                    }
        }
    }
    // Trips: 50 a year per tractor, about a week each, six jurisdictions and
    // eight fuel purchases (one of them reefer fuel) per trip.
    auto trip = exec("INSERT INTO zynTrip (TripKey, TripID, StartDate, EndDate, TruckNo, ItemGroup) VALUES (?, ?, ?, ?, ?, ?)");
    auto mile = exec("INSERT INTO zynTripMileage (MileKey, TripKey, ItemDate, StateID, TaxableMilesLoaded, "
                     "TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    auto fuel = exec("INSERT INTO zynTripFuel (FuelEntryKey, TripKey, StateID, LogDate, FuelQuantity, TaxPaid, ItemCode, "
                     "AmountPaid) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const Date first = Date::fromYmd(firstYear, 1, 1);
    const int days = first.daysUntil(Date::fromYmd(firstYear + years - 1, 12, 31)) + 1;
    const int tripsPerTractor = 50 * years;
    int tripKey = 0, mileKey = 0, fuelKey = 0;
    const int usCount = 49;  // the codes before the provinces and Mexico are mostly US states
    // Trips are entered as they happen: in date order across the fleet.
    for (int k = 0; k < tripsPerTractor; ++k)
        for (int t = 1; t <= tractors; ++t) {
            ++tripKey;
            const Date start = first.addDays(static_cast<int>(static_cast<long long>(k) * days / tripsPerTractor));
            const Date end = start.addDays(5);
            trip->reset();
            trip->bind(1, tripKey);
            trip->bind(2, QString::number(tripKey));
            trip->bind(3, start);
            trip->bind(4, end);
            trip->bind(5, t);
            trip->bind(6, QStringLiteral("G%1").arg(t % 5));
            trip->step();
            const int base = static_cast<int>(rng() % static_cast<unsigned>(codes.size()));
            QString visited[6];
            for (int m = 0; m < 6; ++m) {
                visited[m] = QString::fromLatin1(codes[static_cast<std::size_t>((base + m * 7) % usCount)].first);
                mile->reset();
                mile->bind(1, ++mileKey);
                mile->bind(2, tripKey);
                mile->bind(3, start.addDays(m));
                mile->bind(4, visited[m]);
                mile->bind(5, thousandths(100000 + static_cast<std::int64_t>(rng() % 400000)));
                mile->bind(6, thousandths(static_cast<std::int64_t>(rng() % 60000)));
                mile->bind(7, m == 0 ? thousandths(static_cast<std::int64_t>(rng() % 20000)) : Value());
                mile->bind(8, Value());
                mile->step();
                ++g.mileage;
            }
            for (int f = 0; f < 8; ++f) {
                const std::int64_t quantity = 40000 + static_cast<std::int64_t>(rng() % 110000);
                fuel->reset();
                fuel->bind(1, ++fuelKey);
                fuel->bind(2, tripKey);
                fuel->bind(3, visited[f % 6]);
                fuel->bind(4, start.addDays(f % 6));
                fuel->bind(5, thousandths(quantity));
                fuel->bind(6, thousandths(quantity * 3 / 10));
                fuel->bind(7, f == 7 ? QStringLiteral("RF") : QStringLiteral("TF"));
                fuel->bind(8, thousandths(quantity * 4));
                fuel->step();
                ++g.fuel;
            }
            ++g.trips;
        }
    trip.reset();
    mile.reset();
    fuel.reset();
    transaction.commit();
    db.checkpoint();
    return g;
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
        const Generated g = from.isEmpty() ? generate(db, tractors, 2020, 5) : Generated{};
        note(QStringLiteral("generated %1 tractors, %2 trips, %3 mileage rows, %4 fuel rows, %5 rates in %6 ms")
                 .arg(tractors)
                 .arg(g.trips)
                 .arg(g.mileage)
                 .arg(g.fuel)
                 .arg(g.rates)
                 .arg(nowMs() - g0, 0, 'f', 0));
        const double afterGenerate = peakMb();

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
