#pragma once
// What the trip entry dialog does to the data module's tables around its
// pages, apart from its widgets: preparing and undoing the tables when the
// dialog shows and closes, the leave check every page change runs, the trip
// list's filters, and the browse test the key table asks before it moves.
//
// Works on the data module's datasets; boxes go through the message service.

#include "entry/trip/trip_page.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ledgrix::data {
class TzynDataModule;
class TDBTools;
}

namespace ledgrix::entry {

class TripEntryFlow {
public:
    TripEntryFlow(data::TzynDataModule& module, data::TDBTools& tools);

    static QString noTripsText();        // "You must enter at least one trip before going to ..."
    static QString stillEditingText();   // "You are currently editing or adding a record. ..."
    static QString emptyStateListText(); // "The State lookup list is empty. ..."

    // True when the trip table and its four line tables each browse or sit in
    // edit state without a change; a new line holding nothing but its date
    // counts as browsing (the leave check drops it).
    bool tripTablesInBrowseMode() const;
    // The trip row or a line table holds an insert or an edit.
    bool anyTableEditing() const;
    // A line table holds an insert or an edit.
    bool lineEditing() const;

    // Showing: the truck stops open on "tsCityIdx"; the trip table on its
    // first row (its scroll rule run for it); the driver, tractor and trailer
    // tables narrowed to active rows and put on their look-up indexes.
    void prepareShow();
    // Closing, however it closes: indexes, filters and the truck stops undone.
    void undoShow();

    // The leave check's common steps: drops empty new lines, restores the
    // line tables' indexes and all truck stops, then says why the page may
    // not be left (nullopt: it may). Clears DetailEntryAllowed.
    std::optional<QString> leaveRefusal(TripEntryState& state);
    // The steps of the leave check that run even when it refuses.
    void beginLeaving(TripEntryState& state);
    // New detail lines holding nothing but their date are cancelled.
    void dropEmptyNewLines();

    // The current trip's key (0 without trips); the trip table goes back to
    // its primary index.
    std::int32_t enteringPage();

    // The Trip List page: trips latest first, the trip's drivers, trailers
    // and lines beside them.
    void enterTripList(std::int32_t tripKey);
    void filterTripListTo(std::int32_t tripKey);
    void leaveTripList();
    // What the trip list shows for a stored key: every tractor's ID by its
    // TruckKey, every driver's "Last, First" by its DriverKey (inactive ones
    // too, which the dialog's own tables leave out).
    QHash<std::int32_t, QString> tractorIds() const;
    QHash<std::int32_t, QString> driverNames() const;

    // The key table's trip moves; false when the table was already there.
    enum class Move { First, Prior, Next, Last };
    bool moveTrip(Move move);
    std::int32_t currentTripKey() const;
    bool tripsAtBeginning() const;
    bool tripsAtEnd() const;

private:
    // The four line tables in the order the leave check drops their empty new lines.
    struct DetailLine {
        db::Table& table;
        const char* component;
        const char* dateField;
    };
    std::vector<DetailLine> detailLines() const;
    bool emptyNewLine(const DetailLine& line) const;

    data::TzynDataModule& m_module;
    data::TDBTools& m_tools;
};

}  // namespace ledgrix::entry
