#pragma once
// The period an IFTA run totals: its mileage and tractor-fuel rows, read once
// with one aggregate query per table (the fuel rows, when asked, on a second
// connection and a thread of their own), grouped by trip, jurisdiction and
// day, and the trips they belong to.

#include "tax/ifta_common.h"

#include "platform/core/date.h"
#include "platform/core/fixed.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::tax {

// The rows of the period, grouped by trip, jurisdiction and day (and, for
// fuel, whether the row is tractor fuel). Each list is ordered by trip,
// jurisdiction, day; rows without a jurisdiction come first in their trip.
// A row's `code` numbers its jurisdiction in `states`, the distinct codes in
// text order, so that numbers compare as the codes do.
struct PeriodActivity {
    struct Mileage {
        std::int32_t trip = 0;
        std::uint16_t code = 0;
        Date date;
        Fixed tml, tme, ntml, ntme;
        int rows = 0;
        int rowsWithMiles = 0;  // rows with any of the four mile columns filled
    };
    struct Fuel {
        std::int32_t trip = 0;
        std::uint16_t code = 0;
        Date date;
        Fixed quantity;        // sum of the counted (unsigned, rounded) quantities
        Fixed signedQuantity;  // sum of the quantities as entered
        Fixed taxPaid;
        int rows = 0;
        int rowsWithQuantity = 0;
    };
    struct Trip {
        std::int32_t key = 0;
        std::optional<std::int32_t> truckNo;
        std::size_t mileageBegin = 0, mileageEnd = 0;  // its groups in `mileage`
        std::size_t fuelBegin = 0, fuelEnd = 0;        // its tractor-fuel groups in `fuel`
    };

    Date start, end;
    GroupChoice group;
    std::vector<QString> states;
    std::vector<Mileage> mileage;
    std::vector<Fuel> fuel;  // tractor fuel ("TF") only
    std::vector<Trip> trips; // by TripKey
};

// Reads the rows of the period (in a group calculation: of the group's
// trips). With `fuelBeside` the fuel rows are read on a connection of their
// own while `db` reads the mileage rows and then runs `whileFuelIsRead`.
std::unique_ptr<PeriodActivity> loadActivity(db::Database& db, ledgrix::Date start, ledgrix::Date end,
                                             const GroupChoice& group, bool fuelBeside,
                                             const std::function<void()>& whileFuelIsRead);

}  // namespace ledgrix::tax
