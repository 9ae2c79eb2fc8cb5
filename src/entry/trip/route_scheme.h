#pragma once
// The route scheme ("R") of the Mileage page apart from its widgets: the
// route grid RouteSegGrid's rows filled from a stored route's segments, the
// date copy-down, and Save, which appends one mileage line per segment with
// its date. The lines are written through mileage_entry.h's appendTripLines,
// checked against the segments as the grid was filled.

#include "data/data_module.h"
#include "entry/trip/trip_page.h"
#include "platform/db/loaded_rows.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ledgrix::entry {

// A row of the route grid RouteSegGrid: segment number, description, date
// and the four mile columns, all as the grid shows them.
struct RouteRow {
    QString segment;
    QString description;
    QString date;
    std::array<QString, 4> miles;
};

class RouteScheme {
public:
    explicit RouteScheme(TripEntryState& state);
    RouteScheme(const RouteScheme&) = delete;
    RouteScheme& operator=(const RouteScheme&) = delete;

    // RouteSelectClick: one row per segment of the route (at least one row).
    void fill(const QString& routeKey);
    const QString& routeKey() const { return m_routeKey; }
    const std::vector<RouteRow>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // RouteSegGridSetEditText on the date column; the first valid date typed
    // into row 0 after a fill is copied to every other row, once. True when
    // it copied.
    bool setDateText(int row, const QString& text);
    // rsSaveBtnClick: true when lines were written. When another program
    // changed the route's segments since the grid was filled, nothing is
    // written: the grid shows the stored segments, keeping the dates typed.
    bool save(const data::TripRecord& trip);

    // A Save refused for the trip deleted meanwhile: the trip table is on a
    // stored trip again, which the page shows as on entering; `tripLeft` is
    // false when no trip is left.
    std::function<void(bool tripLeft)> storedTripShown;

    static QString datesInvalidMessage();
    // The stored routes as (RouteKey, Description), by description.
    static std::vector<std::pair<QString, QString>> routeList();

private:
    TripEntryState& m_state;
    QString m_routeKey;
    std::vector<RouteRow> m_rows;
    bool m_copiedDown = false;
    std::unique_ptr<db::LoadedRows> m_storedSegments;  // as the grid was filled
};

}  // namespace ledgrix::entry
