#pragma once
// The trip search (TSearchTrip) and the trip number check (TGetTripNumber)
// apart from their dialogs. Every search puts its SQL into the data module's
// TripQuery with the typed or picked values bound as parameters; Select moves
// the trip table to the trip chosen.

#include "data/data_module.h"
#include "platform/core/date.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace ledgrix::entry {

class TripSearch {
public:
    explicit TripSearch(data::TzynDataModule& module);
    TripSearch(const TripSearch&) = delete;
    TripSearch& operator=(const TripSearch&) = delete;

    db::Query& query() const { return m_module.TripQuery; }

    // Titles of the list's columns after InitialQuery.
    static QStringList initialTitles();
    // The title of a column of any search's list, the same for a field in
    // every list ("TruckId" "Tractor ID", "TripKey" "Trip No.").
    static QString columnTitle(const QString& field);
    // Driver box entries from the driver table in its current order:
    // "LAST FIRST, MIDDLE [key]".
    QStringList driverEntries() const;
    // The key between the brackets of a driver entry; 0 when none.
    static std::int32_t driverKeyOf(const QString& entry);

    // Every trip with a tractor, latest start date first.
    void initialQuery();
    // Each returns false (after its information box) when the input is
    // refused; the list is then unchanged.
    bool byTripNumber(const QString& text);
    bool byTripId(const QString& text);
    bool byTractor(const QString& truckId, ledgrix::Date start, ledgrix::Date end);
    bool byDriver(std::int32_t driverKey, ledgrix::Date start, ledgrix::Date end);
    bool byTrailer(const QString& trailerId, ledgrix::Date start, ledgrix::Date end);

    // Select and Close: the trip table goes to the list's current trip
    // ("Unable to position TripTable" when there is none). The query is closed.
    bool selectCurrent();

private:
    void run(const QString& sql);
    // Runs a search of trips started from `start` to `end` with one more value.
    void runRange(const QString& sql, ledgrix::Date start, ledgrix::Date end, const QString& param,
                  const db::Value& value);
    bool datesGiven(ledgrix::Date start, ledgrix::Date end, const char* what);

    data::TzynDataModule& m_module;
};

// The trip number dialog's check of the typed text on Enter or Tab.
class TripNumberCheck {
public:
    explicit TripNumberCheck(data::TzynDataModule& module) : m_module(module) {}

    // What the dialog proposes: the highest number plus one.
    std::int32_t proposal() const { return m_module.GetMaxTripNumber() + 1; }

    enum class Outcome { Accepted, Refused, Replaced };
    struct Result {
        Outcome outcome = Outcome::Refused;
        std::int32_t number = 0;  // Accepted: the number; Replaced: the next free number
    };
    // Refusals show their error box; a number in use asks OK (the next free
    // number replaces the text) or Cancel (try again).
    Result check(const QString& text) const;

private:
    data::TzynDataModule& m_module;
};

}  // namespace ledgrix::entry
