#pragma once
// The rows of the driver and tractor statistics: one work-table row per
// tractor or driver with its miles, fuel, miles per gallon, fuel cost per
// gallon and per mile and deadhead share, and the optional "YTD Total" row of
// the whole fleet; for drivers also the list of drivers whose miles are
// counted twice because they share trips. The work table (rpTemp.db in the
// statistics layout) must be open; nothing here needs a window.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ledgrix::db {
class Query;
class Table;
}  // namespace ledgrix::db

namespace ledgrix::reports::trips {

extern const QString YtdTotalName;  // "YTD Total"

enum class StatisticsSort { Name, Mileage, MPG };

struct StatisticsOptions {
    bool forDrivers = false;
    ledgrix::Date start;
    ledgrix::Date end;
    bool ytd = false;  // the year-to-date range runs from 1 January of the end date's year
    bool selectedOnly = false;
    QStringList truckIds;   // tractors to include (by TruckID) with selectedOnly
    db::Values driverKeys;  // drivers to include with selectedOnly
};

// One driver credited with miles of trips he shares as a later driver.
struct driver_overstate_type {
    std::int32_t DriverKey = -1;
    QString Name;
    ledgrix::Fixed LoadedMiles;
    ledgrix::Fixed EmptyMiles;
};

struct DriverOverstatement {
    static constexpr int MaxDrivers = 200;
    std::vector<driver_overstate_type> entries;  // in the order drivers were first met
    ledgrix::Fixed ytdLoaded;
    ledgrix::Fixed ytdEmpty;
    void clear() { *this = DriverOverstatement{}; }
};

// More drivers than the multiple-driver list holds.
class eTooManyDriversError : public std::runtime_error {
public:
    eTooManyDriversError();
};

// Values of one row computed from its miles and fuel sums.
struct StatisticsRow {
    QString ItemName;
    ledgrix::Fixed MilesLoaded;
    ledgrix::Fixed MilesEmpty;
    ledgrix::Fixed MilesTotal;
    ledgrix::Fixed MPG;
    ledgrix::Fixed FuelUnitCost;
    ledgrix::Fixed FuelDistCost;
    ledgrix::Fixed DeadheadPct;
    QString sortMPG;
    ledgrix::Fixed FuelGallons;
    ledgrix::Fixed FuelCost;
};

struct MileSums {
    ledgrix::Fixed tml, tme, ntml, ntme;
};
struct FuelSums {
    ledgrix::Fixed qty, amt;
    bool present = false;
};

// Quotients to four decimals, half away from zero; a zero divisor gives 0
// (miles zero: no cost per mile and no deadhead; gallons zero: no MPG and no
// price per gallon, "0000000000" as the MPG sort key).
StatisticsRow statisticsRow(const QString& name, const MileSums& miles, const FuelSums& fuel);
// MPG times 100 cut to a whole number, left-padded with "0" to 10 characters.
QString sortMpgText(ledgrix::Fixed mpg);

class StatisticsWorkTable {
public:
    explicit StatisticsWorkTable(db::Table& work) : m_work(work) {}

    // Fills the open, empty work table. False when the mileage of the range
    // has no row (nothing is written then). `overstate` is cleared first and,
    // for drivers, filled. Throws eTooManyDriversError past 200 drivers.
    bool build(const StatisticsOptions& options, DriverOverstatement& overstate);

    void appendRow(const StatisticsRow& row);

private:
    bool buildTractors(const StatisticsOptions& options);
    bool buildDrivers(const StatisticsOptions& options, DriverOverstatement& overstate);
    void appendYtd(const StatisticsOptions& options);

    db::Table& m_work;
};

// What the options dialog offers and where its answer table goes.
// The company's temporary directory; the system's temporary directory when
// it is empty or does not exist.
QString statisticsAnswerDirectory();
// The tractor ids by tractor id.
QStringList statisticsTractorIds();
struct StatisticsDriver {
    std::int32_t key = 0;
    QString lastName;
    QString firstName;
};
// The drivers by last, then first name.
std::vector<StatisticsDriver> statisticsDrivers();

// The SQL text that reads the work table in the chosen order.
QString statisticsSortSql(StatisticsSort sortBy, bool descending);

}  // namespace ledgrix::reports::trips
