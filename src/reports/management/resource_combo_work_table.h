#pragma once
// The resource combinations work table: rpTemp.db in its own layout, one row
// per pair of a primary resource (driver, tractor or trailer) and a resource
// of a second kind that worked with it, holding the pair's loaded and empty
// miles beside all miles of the primary resource.
//
// Loaded miles are TaxableMilesLoaded + NonTaxableMilesLoaded, empty miles
// TaxableMilesEmpty + NonTaxableMilesEmpty. A mileage row counts once for its
// primary resource and once for each second resource of its trip, so a trip
// with two drivers credits each driver with the trip's whole miles.

#include "platform/core/date.h"
#include "platform/db/dataset.h"
#include "platform/db/table_def.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ledgrix::reports {
class ReportRun;
}

namespace ledgrix::reports::management {

enum class ResourceKind { Driver, Tractor, Trailer };

// "driver", "tractor", "trailer": the kind words stored in Resource1 / Resource2.
QString resourceWord(ResourceKind kind);

struct ResourceCombination {
    ResourceKind primary = ResourceKind::Driver;
    ResourceKind second = ResourceKind::Tractor;
    friend bool operator==(const ResourceCombination&, const ResourceCombination&) = default;
};

// "Driver / Tractor" ... "Trailer / Tractor".
QString combinationCaption(ResourceCombination combination);

// Layout of rpTemp.db: primaryKey, Resource1, Resource2, Resource1Key,
// Resource2Key, Resource1Miles, Resource2MilesLoaded, Resource2MilesEmpty,
// Resource1SKey, Resource2Skey; indexes resourceSKeyIdx and resourceKeyIdx.
db::TableDef resourceComboLayout();

extern const QString ResourceComboCreateFailedText;  // "Table Creation failed for Resource Combination report work table "

class ResourceComboWorkTable {
public:
    struct Options {
        ResourceCombination combination;
        std::vector<std::int32_t> primaryKeys;  // build order
        // Only mileage rows dated within these days (both included) count.
        std::optional<std::pair<ledgrix::Date, ledgrix::Date>> dates;
    };

    // `work`: the work table, open in the resource combinations layout.
    explicit ResourceComboWorkTable(db::Table& work) : m_work(work) {}

    // Creates rpTemp.db in `prefix` and leaves it closed on resourceKeyIdx;
    // on failure shows the error box and returns false.
    static bool CreateWorkTable(db::Table& work, const QString& prefix);

    // Appends the pairs of every primary resource. `step` runs twice per
    // primary resource (after its total and after its pairs) and may throw to
    // stop the build. False when the build ended early (an empty key list, a
    // failure or a stop): the rows appended so far stay. A ReportRun::StopAsked
    // from `step` keeps them too, ends the read and reaches the caller.
    bool BuildWorkTable(const Options& options, const std::function<void()>& step = {});
    // The same as a report run builds it, stepping `run`: the Stop question
    // comes with the build's read over, and going on builds the table anew
    // (ReportRun::fillAtOneMoment).
    bool BuildWorkTable(const Options& options, ReportRun& run);

    // Display keys; a key missing from its table gives "<key> ** Error".
    QString GetDriverSKey(std::int32_t key);
    QString GetTractorSKey(std::int32_t key);
    QString GetTrailerSKey(std::int32_t key);
    QString displayKey(ResourceKind kind, std::int32_t key);

    // The information box of a Tractor / Driver pair without a driver key.
    static QString noResultsText(std::int32_t truckKey);

private:
    // One second resource's miles with a primary resource; `count` counts its
    // rows with a second key.
    struct PairSums {
        std::int32_t second = 0;
        ledgrix::Fixed loaded, empty;
        std::int64_t count = 0;
    };
    // Every primary resource's miles and pairs (in second key order), by key.
    struct Sums {
        std::map<std::int32_t, ledgrix::Fixed> primaryMiles;
        std::map<std::int32_t, std::vector<PairSums>> pairs;
    };
    void buildOne(const Options& options, std::int32_t key, const Sums& sums, const std::function<void()>& step,
                  QStringList& notices);

    db::Table& m_work;
    std::map<std::pair<int, std::int32_t>, QString> m_displayKeys;
};

struct ResourceEntry {
    std::int32_t key = 0;
    QString text;  // "LastName, FirstName" for a driver, the id otherwise
};

// The entries of one kind as the selection tree lists them.
std::vector<ResourceEntry> resourceEntries(ResourceKind kind);
// Every key of one kind, in key order.
std::vector<std::int32_t> allResourceKeys(ResourceKind kind);

}  // namespace ledgrix::reports::management
