#pragma once
// The Trip Recap page's figures: one trip's recap collected for its own date
// range and turned into the texts of the page's labels, and the enabling of
// its four trip-jump buttons.

#include "data/db_tools.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace ledgrix::entry {

// Every text the recap page shows, by its label.
struct RecapTexts {
    QString FuelRecapCount, FuelRecapGallons, FuelRecapAmount, FuelRecapAverage;
    QString ReeferRecapCount, ReeferRecapGallons, ReeferRecapAmount, reeferRecapAverage;
    QString odometerTotalMilesLabel, odoVSdetailLabel;
    QString oreCount, oreAmount, toteCount, toteAmount, revCount, revAmount;
    QString totalMilesLabel, tlmdTotalLabel;
    QString tmlRecapLabel, tmeRecapLabel, ntmlRecapLabel, ntmeRecapLabel;
    QString taxMilesLoadLabel, taxMilesEmptyLabel, nontaxMilesLoadLabel, nontaxMilesEmptyLabel;
    QString trMPGlabel, trRevPerMileLabel, trCostPerMileLabel, trTripProfLabel;
};

// Which of "<<", "<", ">", ">>" are enabled.
struct JumpButtons {
    bool first = true, prior = true, next = true, last = true;
};

class TripRecap {
public:
    static QString failedText();  // "Trip Summary failed. No further information is available."

    // The texts of a collected recap.
    static RecapTexts texts(const data::TripSummary& summary);
    // SetButtons: all enabled, then "<<" and "<" off at the beginning or after
    // "first", ">" and ">>" off at the end or after "last".
    static JumpButtons buttons(const QString& position, bool endReached, bool beginningReached);

    // DoSummary's collection: the trip `tripListKey` when above 0, else the
    // trip table's current one, over the current trip row's start to end
    // dates. nullopt when the trip was not found.
    static std::optional<data::TripSummary> collect(data::TDBTools& tools, data::TzynDataModule& module,
                                                    std::int32_t tripListKey);
    // "Truck ID": the TruckID of the recap's tractor (inactive ones too); "" without one.
    static QString tractorId(std::int32_t truckKey);
};

}  // namespace ledgrix::entry
