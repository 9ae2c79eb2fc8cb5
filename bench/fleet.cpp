/*
 * Builds a reproducible SQLite fleet database for benchmarks and wires it into the process-wide
 * session, data module and DB tools. The FleetDataSet constructor lays out its folders, then
 * either copies a kept file or runs generateFleet followed by addCrews, and can save the result
 * for later runs. Both fill steps use explicit keys counted from 1, and addCrews relies on the
 * unbroken trip keys that generateFleet hands out. addMoneyLines is a separate step that reads the
 * trips joined to their drivers, so it needs both to have run. openFleetDataSet wraps
 * construction, turning an exception into a message and a null pointer.
 */
#include "fleet.h"

#include "data/data_module.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace ledgrix::bench {

using ledgrix::Date;
using ledgrix::Fixed;
using namespace ledgrix::db;

namespace {

// A money or mileage value with the given number of thousandths.
Value thousandths(std::int64_t n) { return Value(Fixed::fromRaw(n * 10)); }

// LEDGRIX_BENCH_FLEET names a folder that keeps generated fleets between runs:
// a fleet of the same size an earlier run left there is copied in place of
// generating it again. Empty when the variable is not set.
QString keptFleetFile(int tractors) {
    const QString folder = qEnvironmentVariable("LEDGRIX_BENCH_FLEET");
    // The file name carries only the tractor count. After a change to the generated rows or the
    // year range, files already in the folder must be deleted, or later runs keep copying the old
    // data.
    return folder.isEmpty() ? QString()
                            : QDir(folder).filePath(QStringLiteral("crewed-fleet-%1.sqlite").arg(tractors));
}

// SQL parameters cannot stand for a table name, so it is pasted into the text; pass only fixed
// names from the code. The result is 0 when the query yields no row.
int rowCount(Database& db, const char* table) {
    auto statement = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    return statement->step() ? static_cast<int>(statement->columnInt64(0)) : 0;
}

// A copied file bypasses the generator, so its totals are read back from the stored tables.
FleetCounts countFleet(Database& db) {
    FleetCounts g;
    g.trips = rowCount(db, "zynTrip");
    g.mileage = rowCount(db, "zynTripMileage");
    g.fuel = rowCount(db, "zynTripFuel");
    g.rates = rowCount(db, "StateTruckRate");
    return g;
}

}  // namespace

// The seed is fixed, so equal arguments give equal rows as long as the jurisdiction list stays the
// same. Adding, removing or reordering a call to rng() shifts each later draw and so changes the
// data being measured. All rows go in under one transaction, which spares a commit per insert.
FleetCounts generateFleet(Database& db, int tractors, int firstYear, int years) {
    FleetCounts g;
    std::mt19937 rng(20240515);
    const auto& codes = data::TzynDataModule::jurisdictions();
    Transaction transaction(db, Transaction::Mode::Immediate);
    // Despite its name this only prepares the statement; the caller still has to step it.
    auto exec = [&](const char* text) { return db.prepare(QString::fromLatin1(text)); };

    exec("INSERT INTO zynCompany (CompanyKey, Name, GroupCodeFrom) VALUES (1, 'Bench Freight', 'T')")->step();
    {
        auto s = exec("INSERT INTO zynState (StateId, StateName, IFTAEntity, FuelSurchargeTaxFlag, FuelSurchargeRate, "
                      "TaxWhichMiles, TaxWhichMilesFuel, WDTFlag, IFTASortOrder) VALUES (?, ?, ?, ?, ?, 'T', ?, ?, ?)");
        int order = 0;
        for (const auto& [code, name] : codes) {
            const QString c = QString::fromLatin1(code);
            const bool surcharge = c == QLatin1String("IN") || c == QLatin1String("KY") || c == QLatin1String("VA");
            // Three-way flag: T for OR and NY, F for KY, NM and ID, N for the rest. The T states
            // are the same two that get per-truck rates further down, so change both places
            // together.
            const QString wdt = (c == QLatin1String("OR") || c == QLatin1String("NY")) ? QStringLiteral("T")
                                : (c == QLatin1String("KY") || c == QLatin1String("NM") || c == QLatin1String("ID"))
                                    ? QStringLiteral("F")
                                    : QStringLiteral("N");
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // each round begins with the reset.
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
        // Numbers the quarters from 1 across all years: with five years the last quarter gets 20.
        int set = 0;
        for (int y = firstYear; y < firstYear + years; ++y)
            for (int q = 1; q <= 4; ++q) {
                ++set;
                // Quarter 2 gives month 4 for the start and month 6 for the end, so its dates run
                // from April 1 to June 30.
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
                    // A raw unit is one ten-thousandth. The first jurisdiction in the first set
                    // gets 2000 + 11, or 0.2011; the remainder by 3000 keeps the highest value at
                    // 0.4999.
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
            // Each seventh truck is lighter, so the data holds two tax weights.
            truck->bind(3, Value(Fixed::fromInt(t % 7 == 0 ? 60000 : 80000)));
            // Groups run from G0 to G4. The trips below repeat this formula, so a trip carries the
            // same group as its truck.
            truck->bind(4, QStringLiteral("G%1").arg(t % 5));
            truck->step();
            // Adds one row per state and quarter, which is 40 per truck over five years.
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
    // The extra 1 counts the last day too: 2020 through 2024 gives 1827 days.
    const int days = first.daysUntil(Date::fromYmd(firstYear + years - 1, 12, 31)) + 1;
    const int tripsPerTractor = 50 * years;
    int tripKey = 0, mileKey = 0, fuelKey = 0;
    const int usCount = 49;  // the codes before the provinces and Mexico are mostly US states
    // Trips are entered as they happen: in date order across the fleet.
    for (int k = 0; k < tripsPerTractor; ++k)
        for (int t = 1; t <= tractors; ++t) {
            // Keys run without gaps, round by round: with 3 tractors, the second tractor's trip in
            // the second round has key 5. addCrews depends on this numbering.
            ++tripKey;
            // Spreads the trips evenly by multiplying before dividing. With 1827 days and 250
            // trips, trip 1 starts on day 7 and trip 249 on day 1819, so its end five days later
            // still falls inside the period.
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
            // Kept for the fuel loop, so that fuel is bought only in jurisdictions this trip drove
            // through.
            QString visited[6];
            for (int m = 0; m < 6; ++m) {
                // Steps of 7 within 49 entries give six different jurisdictions: base 45 yields
                // indexes 45, 3, 10, 17, 24 and 31. The list must hold at least usCount entries,
                // and those past that point are not visited.
                visited[m] = QString::fromLatin1(codes[static_cast<std::size_t>((base + m * 7) % usCount)].first);
                mile->reset();
                mile->bind(1, ++mileKey);
                mile->bind(2, tripKey);
                mile->bind(3, start.addDays(m));
                mile->bind(4, visited[m]);
                // Loaded miles range from 100.000 to 499.999, and the empty miles below from 0 to
                // 59.999.
                mile->bind(5, thousandths(100000 + static_cast<std::int64_t>(rng() % 400000)));
                mile->bind(6, thousandths(static_cast<std::int64_t>(rng() % 60000)));
                // Only the first leg draws a number here; the other legs leave the random sequence
                // untouched.
                mile->bind(7, m == 0 ? thousandths(static_cast<std::int64_t>(rng() % 20000)) : Value());
                // Bound even though it is empty, because a plain SQLite reset keeps earlier
                // bindings.
                mile->bind(8, Value());
                mile->step();
                ++g.mileage;
            }
            for (int f = 0; f < 8; ++f) {
                const std::int64_t quantity = 40000 + static_cast<std::int64_t>(rng() % 110000);
                fuel->reset();
                fuel->bind(1, ++fuelKey);
                fuel->bind(2, tripKey);
                // Purchases 6 and 7 wrap round to the first two jurisdictions. The date below uses
                // the same remainder, so each purchase falls on the day of that jurisdiction's
                // mileage row.
                fuel->bind(3, visited[f % 6]);
                fuel->bind(4, start.addDays(f % 6));
                fuel->bind(5, thousandths(quantity));
                // Integer arithmetic in thousandths: a quantity of 40.000 gives 12.000 here and
                // 160.000 as the amount paid.
                fuel->bind(6, thousandths(quantity * 3 / 10));
                fuel->bind(7, f == 7 ? QStringLiteral("RF") : QStringLiteral("TF"));
                fuel->bind(8, thousandths(quantity * 4));
                fuel->step();
                ++g.fuel;
            }
            ++g.trips;
        }
    // The dot form acts on the handle and lets go of the statement, whereas the arrow form above
    // rewinds the statement for reuse. None of the three is held when the commit and checkpoint
    // run.
    trip.reset();
    mile.reset();
    fuel.reset();
    transaction.commit();
    // Has to follow the commit, since SQLite cannot checkpoint inside an open write transaction.
    db.checkpoint();
    return g;
}

// Gives each trip one driver and one trailer. The trips are not looked up: keys 1 to trips are
// assumed to exist, so pass the trip count from generateFleet. Running it twice on the same data
// would repeat the same keys.
void addCrews(Database& db, int trips) {
    Transaction transaction(db, Transaction::Mode::Immediate);
    auto driver = db.prepare(QStringLiteral(
        "INSERT INTO zynDriver (DriverKey, FirstName, LastName, ActiveFlag) VALUES (?, ?, ?, 'Y')"));
    auto trailer = db.prepare(QStringLiteral(
        "INSERT INTO zynTrailer (TrailerKey, TrailerID, ActiveFlag) VALUES (?, ?, 'Y')"));
    constexpr int drivers = 600, trailers = 800;
    for (int d = 1; d <= drivers; ++d) {
        driver->reset();
        driver->bind(1, d);
        driver->bind(2, QStringLiteral("FIRST%1").arg(d));
        driver->bind(3, QStringLiteral("LAST%1").arg(d, 4, 10, QLatin1Char('0')));
        driver->step();
    }
    for (int t = 1; t <= trailers; ++t) {
        trailer->reset();
        trailer->bind(1, t);
        trailer->bind(2, QStringLiteral("R%1").arg(t, 4, 10, QLatin1Char('0')));
        trailer->step();
    }
    auto tripDriver = db.prepare(QStringLiteral(
        "INSERT INTO zynTripDriver (TripDriverNo, TripKey, DriverKey) VALUES (?, ?, ?)"));
    auto tripTrailer = db.prepare(QStringLiteral(
        "INSERT INTO zynTripTrailer (TripTrailerNo, TripKey, TrailerKey) VALUES (?, ?, ?)"));
    for (int k = 1; k <= trips; ++k) {
        tripDriver->reset();
        tripDriver->bind(1, k);
        tripDriver->bind(2, k);
        // The remainder cycles through the drivers: trip 1 gets driver 2, trip 599 driver 600 and
        // trip 600 driver 1. Trailers cycle by 800 instead, so a driver and trailer pair comes
        // round again only after 2400 trips.
        tripDriver->bind(3, 1 + k % drivers);
        tripDriver->step();
        tripTrailer->reset();
        tripTrailer->bind(1, k);
        tripTrailer->bind(2, k);
        tripTrailer->bind(3, 1 + k % trailers);
        tripTrailer->step();
    }
    driver.reset();
    trailer.reset();
    tripDriver.reset();
    tripTrailer.reset();
    transaction.commit();
}

// Adds one revenue and one expense line per trip and returns the number of lines. The FleetDataSet
// constructor does not call it, so neither a new data set nor the file it keeps has these lines
// until a caller adds them.
int addMoneyLines(Database& db) {
    Transaction transaction(db, Transaction::Mode::Immediate);
    db.prepare(QStringLiteral("INSERT INTO zynItemCode (ItemCode, ItemCodeDesc, ItemCodeCategory) "
                              "VALUES ('LH', 'Line Haul', 'R'), ('TL', 'Tolls', 'V')"))
        ->step();
    auto revenue = db.prepare(QStringLiteral(
        "INSERT INTO zynTripRevenue (RevenueKey, TripKey, ItemDate, RevenueAmount, Quantity, Rate, ItemCode, DriverKey, "
        "ItemDesc) VALUES (?, ?, ?, ?, ?, ?, 'LH', ?, 'Line haul')"));
    auto expense = db.prepare(QStringLiteral(
        "INSERT INTO zynTripExpense (ItemEntryKey, TripKey, ItemCode, ItemDesc, ItemAmount, DriverKey, ItemDate, "
        "Quantity, Rate) VALUES (?, ?, 'TL', 'Tolls', ?, ?, ?, ?, ?)"));
    // The inner join skips trips without a driver. The trip key doubles as the key of both new
    // lines, which works because addCrews gives each trip exactly one driver.
    auto trips = db.prepare(QStringLiteral(
        "SELECT t.TripKey, t.StartDate, d.DriverKey FROM zynTrip t JOIN zynTripDriver d ON d.TripKey = t.TripKey "
        "ORDER BY t.TripKey"));
    int lines = 0;
    while (trips->step()) {
        const std::int64_t key = trips->columnInt64(0);
        const Value start = trips->column(1), driver = trips->column(2);
        // Derived from the key rather than drawn at random, ranging from 800 to 2499: trip 1 gets
        // 801 and trip 1700 gets 800.
        const std::int64_t miles = 800 + key % 1700;
        revenue->reset();
        revenue->bind(1, key);
        revenue->bind(2, key);
        revenue->bind(3, start);
        // Amount equals quantity times rate: 801 miles at 2.150 make 1722.150.
        revenue->bind(4, thousandths(miles * 2150));
        revenue->bind(5, thousandths(miles * 1000));
        revenue->bind(6, thousandths(2150));
        revenue->bind(7, driver);
        revenue->step();
        expense->reset();
        expense->bind(1, key);
        expense->bind(2, key);
        // The toll is 0.060 a mile, so 801 miles cost 48.060. Quantity is 1 and the rate repeats
        // the amount, which keeps their product equal to it.
        expense->bind(3, thousandths(miles * 60));
        expense->bind(4, driver);
        expense->bind(5, start);
        expense->bind(6, thousandths(1000));
        expense->bind(7, thousandths(miles * 60));
        expense->step();
        lines += 2;
    }
    // The reading query is let go along with both inserts before the commit.
    trips.reset();
    revenue.reset();
    expense.reset();
    transaction.commit();
    return lines;
}

// The folders and the alias have to be in place before the database is opened. The registered
// pointers refer to members of this object and the destructor clears them, so keep only one data
// set alive at a time.
FleetDataSet::FleetDataSet(int tractors) {
    const QString dataDir = m_root.path() + QStringLiteral("/data");
    QDir().mkpath(dataDir);
    QDir().mkpath(m_root.path() + QStringLiteral("/work"));
    m_session = std::make_unique<db::Session>(m_root.path() + QStringLiteral("/engine.ini"));
    m_session->addStandardAlias(QStringLiteral("zyn"), dataDir);
    m_session->setWorkDirectory(m_root.path() + QStringLiteral("/work"));
    db::setDefaultSession(m_session.get());
    data::setDataModule(&module);
    data::setDBTools(&tools);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const QString kept = keptFleetFile(tractors);
    // The copy must land under the name the database uses before OpenDB runs. If copying fails,
    // m_copied stays false and the fleet is generated instead.
    m_copied = !kept.isEmpty() && QFileInfo::exists(kept) &&
               QFile::copy(kept, QDir(dataDir).filePath(QLatin1String(db::Database::FileName)));
    if (!tools.OpenDB())
        throw std::runtime_error("OpenDB failed: " + tools.lastError().toStdString());
    if (m_copied) {
        m_counts = countFleet(database());
    } else {
        // Five years from 2020 make 250 trips per tractor, so 100 tractors give 25,000 trips,
        // 150,000 mileage rows and 200,000 fuel rows.
        m_counts = generateFleet(database(), tractors, 2020, 5);
        addCrews(database(), m_counts.trips);
        // Called once the explicitly keyed rows are all in, and before the file is kept.
        tools.RebuildTableKeys();
        // The file can already exist here when copying it failed. It is then left alone, as VACUUM
        // INTO does not overwrite a file that has content.
        if (!kept.isEmpty() && !QFileInfo::exists(kept)) {
            QDir().mkpath(QFileInfo(kept).path());
            // SQLite writes the copy: nothing else opens the open data set's file.
            QString quoted = kept;
            // The path becomes an SQL string literal, where a single quote is written twice.
            quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
            // SQLite rejects VACUUM inside a transaction, so this has to come after the fill steps
            // have committed.
            database().execute(QStringLiteral("VACUUM INTO '%1'").arg(quoted));
        }
    }
    // Covers the copy or generation, opening the database and saving the kept file, but not the
    // session setup above.
    m_generatedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Closes the database while the session is still registered, then clears the global pointers
// before the members they refer to are destroyed.
FleetDataSet::~FleetDataSet() {
    tools.CloseDB();
    data::setDBTools(nullptr);
    data::setDataModule(nullptr);
    db::setDefaultSession(nullptr);
}

// Looks the database up by the alias registered in the constructor, so the two names must match.
db::Database& FleetDataSet::database() const { return m_session->database(QStringLiteral("zyn")); }

// Returns null when setup throws a standard exception, with the reason on stderr, so callers must
// check the result. On success a one-line summary goes to stdout.
std::unique_ptr<FleetDataSet> openFleetDataSet(int tractors) {
    std::unique_ptr<FleetDataSet> fleetData;
    try {
        fleetData = std::make_unique<FleetDataSet>(tractors);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return nullptr;
    }
    const FleetCounts& fleet = fleetData->counts();
    std::printf("%s %d tractors, %d trips, %d mileage rows, %d fuel rows in %.0f ms\n",
                fleetData->copied() ? "copied" : "generated", tractors, fleet.trips, fleet.mileage, fleet.fuel,
                fleetData->generatedMs());
    return fleetData;
}

}  // namespace ledgrix::bench
