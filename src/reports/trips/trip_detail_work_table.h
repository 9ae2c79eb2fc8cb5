#pragma once
// The data of the trip detail report: one work row of rpTemp.db, in the
// per-state mileage layout, per trip, jurisdiction, tractor and date, with the
// miles of the trip's mileage lines and the tractor fuel ("TF") bought there
// that day. Mileage lines and fuel purchases of the same trip, jurisdiction
// and date share a row.
//
// Detail by trip carries each line's odometer reading (the first line's, when
// lines share a row) and the tax paid at the pump; detail by tractor sums per
// tractor, trip, jurisdiction and date and leaves both blank.
//
// Also here: the checks Print runs on the dialog's options, without the dialog.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "reports/report_problems.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ledgrix::db {
class Table;
}

namespace ledgrix::reports::trips {

enum class TripDetailBy { Truck = 0, Trip = 1 };

struct TripDetailOptions {
    TripDetailBy detailBy = TripDetailBy::Trip;
    bool byDateRange = true;  // lines dated from startDate to endDate (inclusive)
    ledgrix::Date startDate;
    ledgrix::Date endDate;
    bool byTripRange = false;  // trip numbers from firstTrip to lastTrip
    std::int32_t firstTrip = 0;
    std::int32_t lastTrip = 0;
    // Trips of these tractors only (Tractors page), or these trips only (Trips page).
    std::optional<std::vector<std::int32_t>> truckKeys;
    std::optional<std::vector<std::int32_t>> tripKeys;
};

struct TripDetailRow {
    std::int32_t tripKey = 0;
    QString stateId;
    QString truckId;
    ledgrix::Date itemDate;
    QString tripId;
    QString stateName;
    bool hasMiles = false;
    ledgrix::Fixed tml, tme, ntml, ntme;
    std::optional<ledgrix::Fixed> odometer;
    bool hasFuel = false;
    ledgrix::Fixed fuelQuantity, fuelCost;
    std::optional<ledgrix::Fixed> fuelTaxPaid;
};

// The first and last date of the lines read (a run without the date range
// shows them in its date edits).
struct CoveredDates {
    std::optional<ledgrix::Date> first;
    std::optional<ledgrix::Date> last;
    void add(ledgrix::Date d);
};

// Runs the mileage and the fuel query and merges them by trip, jurisdiction,
// tractor and date, in the order of the mileage query.
std::vector<TripDetailRow> gatherTripDetail(const TripDetailOptions& options, CoveredDates* covered = nullptr);

// Gathers the rows into `rows` and appends them to the open work table, in one
// transaction that reads the data set at one moment and writes only the work
// table: other programs' saves go on meanwhile. A row the table refuses shows
// the key violation message and ends the filling: false.
bool fillTripDetail(db::Table& work, const TripDetailOptions& options, std::vector<TripDetailRow>& rows,
                    CoveredDates* covered = nullptr);

// The options as the dialog holds them, for the checks of Print.
struct TripDetailChoice {
    bool byDateRange = true;
    ledgrix::Date startDate;
    ledgrix::Date endDate;
    bool tractorsPage = false;  // the page shown: tractors or trips
    int checkedNodes = 0;       // ticked nodes of the tree of that page
    bool printSelected = false;
    QString startTripText;
    QString endTripText;
    std::int32_t lowestTrip = 0;
    std::int32_t highestTrip = 0;
};

struct TripDetailCheck {
    ReportProblems problems;
    bool startTripNotNumber = false;  // each shows "Enter a trip number ..." at once
    bool endTripNotNumber = false;
    bool startTripRaised = false;     // the beginning trip becomes the lowest trip number
    std::int32_t firstTrip = 0;       // the numbers a trip range binds
    std::int32_t lastTrip = 0;
};

inline constexpr int MaxTripDetailTrips = 100;
extern const QString TripNumberNotWholeText;  // "Enter a trip number as a number without commas or periods"

TripDetailCheck checkTripDetailChoice(const TripDetailChoice& choice);

// The tractor's TruckID; "" when the tractor is gone.
QString tripDetailTruckId(std::int64_t truckKey);
// Whether the trip has mileage or fuel lines dated outside the range.
bool tripDetailLinesOutside(std::int64_t tripKey, ledgrix::Date start, ledgrix::Date end);

}  // namespace ledgrix::reports::trips
