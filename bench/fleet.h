#pragma once
// A large fleet generated straight into a data set, as the benchmarks use it:
// the company row, every jurisdiction's agency row with rates every quarter,
// `tractors` tractors with their weight-distance rates, and 50 trips a year per
// tractor from `firstYear` for `years` years, each about a week long with six
// mileage lines in six jurisdictions and eight fuel purchases (one of them
// reefer fuel). Trips are keyed 1, 2, ... in date order across the fleet.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/session.h"

#include <QTemporaryDir>
#include <memory>

namespace ledgrix::bench {

struct FleetCounts {
    int trips = 0, mileage = 0, fuel = 0, rates = 0;
};

FleetCounts generateFleet(db::Database& db, int tractors, int firstYear, int years);

// One driver and one trailer per trip (keys 1 .. trips), from pools of 600
// drivers and 800 trailers, the size of a large fleet's.
void addCrews(db::Database& db, int trips);

// A line haul revenue line (code "LH") and a toll expense line (code "TL") on
// each trip, dated the trip's start and charged to its driver of addCrews.
// Returns the lines written.
int addMoneyLines(db::Database& db);

// A temporary data set opened through OpenDB in a data module of its own (the
// program's module and tools while it lives), holding the generated fleet of
// five years from 2020 with its crews and sound key counters. Install the
// message service first: OpenDB may show boxes. Throws std::runtime_error
// when the data set does not open. With LEDGRIX_BENCH_FLEET set to a folder,
// the fleet is kept there and copied from there by later runs.
class FleetDataSet {
public:
    explicit FleetDataSet(int tractors);
    ~FleetDataSet();
    FleetDataSet(const FleetDataSet&) = delete;
    FleetDataSet& operator=(const FleetDataSet&) = delete;

    db::Database& database() const;
    const FleetCounts& counts() const { return m_counts; }
    double generatedMs() const { return m_generatedMs; }
    bool copied() const { return m_copied; }  // taken from the kept fleet, not generated

private:
    QTemporaryDir m_root;                   // first: outlives the session and the module
    std::unique_ptr<db::Session> m_session;

public:
    data::TzynDataModule module;
    data::TDBTools tools{module};

private:
    FleetCounts m_counts;
    double m_generatedMs = 0;
    bool m_copied = false;
};

// The fleet data set of `tractors` tractors, its size and origin printed; null,
// with the reason printed, when it does not open.
std::unique_ptr<FleetDataSet> openFleetDataSet(int tractors);

}  // namespace ledgrix::bench
