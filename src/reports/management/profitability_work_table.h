#pragma once
// The profitability work tables: rpTemp.db in the fleet totals layout (the
// fleet's revenue, fuel and expense per trip code) or in the summary layout
// (the same for the fleet and for each chosen driver or tractor, with each
// amount per mile of its driver or tractor, the fleet's amount per mile and
// their difference), and the fleet figures the fleet totals report prints.
//
// Rows: ItemType "0MILE" (code "MI") holds four mileage sums in its number
// columns: Amount taxable loaded, Quantity taxable empty, DoTDollarMile
// non-taxable loaded, FleetDollarMile non-taxable empty miles; "1REV",
// "2FUEL", "3EXP" one row per trip code; "5END" (code "ZZ") closes each driver
// or tractor. DetailKey is 0 for the fleet. Revenue, expense and mileage rows
// are dated by ItemDate, fuel rows by LogDate, both ends of the period
// included; rows with a blank amount or quantity count nowhere.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/db/dataset.h"
#include "platform/db/table_def.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ledgrix::db {
class Query;
}

namespace ledgrix::reports::management {

struct ItemSource;

// Four-decimal amounts of the whole fleet for the period.
struct FleetFigures {
    ledgrix::Fixed FleetTaxableMilesLoaded;
    ledgrix::Fixed FleetTaxableMilesEmpty;
    ledgrix::Fixed FleetNonTaxableMilesLoaded;
    ledgrix::Fixed FleetNonTaxableMilesEmpty;
    ledgrix::Fixed FleetTotalMiles;
    ledgrix::Fixed FleetMilesPerGallon;
    ledgrix::Fixed FleetTractorFuelQuantity;
    ledgrix::Fixed FleetTractorFuelAmount;
    ledgrix::Fixed FleetTotalCost;
    ledgrix::Fixed FleetFuelCostPerGallon;
    ledgrix::Fixed FleetDeadheadPct;
    ledgrix::Fixed FleetTotalRevenue;

    ledgrix::Fixed loadedMiles() const { return FleetTaxableMilesLoaded + FleetNonTaxableMilesLoaded; }
    ledgrix::Fixed emptyMiles() const { return FleetTaxableMilesEmpty + FleetNonTaxableMilesEmpty; }
};

db::TableDef profitabilityFleetLayout();    // CreateWorkTable
db::TableDef profitabilitySummaryLayout();  // CreateDoTSummaryWorkTable

extern const QString ProfitabilityCreateFailedText;  // "Table Creation failed for Profitability report work table "

// a / b taken to four decimals, then rounded half away from zero to three;
// 0 when b is 0 (dollars per mile of the summary).
ledgrix::Fixed dollarsPerMile(ledgrix::Fixed amount, ledgrix::Fixed miles);

class ProfitabilityWorkTable {
public:
    // `work`: the work table, open in the layout of the report being built.
    ProfitabilityWorkTable(db::Table& work, ledgrix::Date start, ledgrix::Date end)
        : m_work(work), m_start(start), m_end(end) {}

    // Create rpTemp.db under `prefix`; on failure the error box and false.
    static bool CreateWorkTable(db::Table& work, const QString& prefix);
    static bool CreateDoTSummaryWorkTable(db::Table& work, const QString& prefix);

    // The fleet totals: revenue, expense and fuel rows of the fleet, the four
    // mileage sums and the quotients (a zero divisor gives 0).
    FleetFigures buildFleetTotals();

    // The summary: the fleet rows and the fleet mileage row, then for each key
    // (driver keys when `byDriver`, else tractor keys) in order its mileage
    // row, its revenue, expense and fuel rows and its end row.
    FleetFigures buildSummary(bool byDriver, const std::vector<std::int32_t>& keys);

private:
    void fleetRows(FleetFigures& fleet);
    struct MileageSums {
        ledgrix::Fixed taxableLoaded, taxableEmpty, nonTaxableLoaded, nonTaxableEmpty;
        std::int64_t count = 0;
        ledgrix::Fixed total() const { return taxableLoaded + taxableEmpty + nonTaxableLoaded + nonTaxableEmpty; }
    };
    // Driver mode: trips with a trip driver row for the key; tractor mode:
    // trips of that tractor; neither (key 0 with `fleet`): every trip.
    enum class Scope { Fleet, Driver, Tractor };
    MileageSums mileage(Scope scope, std::int32_t key);
    static MileageSums mileageSums(db::Query& q, int first);
    // The sums of every driver's or tractor's trips, by key.
    std::map<std::int32_t, MileageSums> mileageByKey(bool byDriver);
    // One trip code's quantity and amount of a kind of detail row.
    struct CodeSums {
        QString code;
        ledgrix::Fixed quantity, amount;
    };
    // The code sums of every driver or tractor, by key, in code order.
    std::map<std::int32_t, std::vector<CodeSums>> itemsByKey(bool byDriver, const ItemSource& source);
    void insertMileageRow(std::int32_t key, const MileageSums& sums);
    void insertRow(std::int32_t key, const QString& code, const QString& type, ledgrix::Fixed quantity,
                   ledgrix::Fixed amount);

    db::Table& m_work;
    ledgrix::Date m_start;
    ledgrix::Date m_end;
    bool m_summaryLayout = false;
    // The fleet's amount per item type and code, for the fleet dollars per mile.
    std::map<std::pair<QString, QString>, ledgrix::Fixed> m_fleetAmounts;
};

// A tractor or driver the profitability options offer: its key and the text
// of its node ("TruckID", or "Last, First (key)").
struct ProfitabilityChoice {
    std::int32_t key = 0;
    QString text;
};
// Every tractor (by id without regard to case) or driver (by name).
std::vector<ProfitabilityChoice> profitabilityChoices(bool drivers);
// The keys of every tractor or driver, in key order.
std::vector<std::int32_t> allProfitabilityKeys(bool drivers);

// The summary's reads of the work table and the master data.
// Loads `query` with the distinct pairs (DetailKey, ItemType) of rpTemp.db,
// ordered by DetailKey, then ItemType, and opens it.
void openSummaryMaster(db::Query& query);
// The mileage row of a tractor or driver (0: the fleet): loaded and empty miles.
struct MileageRow {
    bool found = false;
    ledgrix::Fixed loaded, empty;
};
MileageRow mileageRow(std::int64_t key);
// "Last, First M" of a driver or the TruckID of a tractor; empty when unknown.
QString resourceName(bool byDriver, std::int64_t key);
// The description of a trip code; nothing when the code is unknown.
std::optional<QString> itemCodeDescription(const QString& code);

}  // namespace ledgrix::reports::management
