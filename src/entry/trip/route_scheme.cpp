/*
 * Fills the route grid with one row per stored segment of a route and turns those rows, once
 * dated, into mileage lines for a trip. A fill keeps two readings of the segments: the rows as
 * text for the clerk, and a loaded copy that a later save hands to appendTripLines for comparison.
 * Save validates the whole grid before it writes, so a refused row leaves no half-saved route.
 * When the write itself is refused, the grid is filled again from the database, with or without
 * the typed dates depending on the cause.
 */
#include "entry/trip/route_scheme.h"

#include "data/date_utils.h"
#include "data/tables/table_names.h"
#include "entry/master/mileage_words.h"
#include "entry/trip/mileage_entry.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <map>

namespace ledgrix::entry {

namespace {

// The data module's scratch query, closed and ready for new SQL.
db::Query& scratch() {
    db::Query& adhoc = data::zynDataModule().adhoc;
    // This query is shared through the data module, so a second call ends whatever result the
    // first caller was still reading. Each method here copies its rows out and closes the query
    // before it goes on.
    if (adhoc.active())
        adhoc.close();
    return adhoc;
}

// The data set the trip's lines are stored in.
db::Database& linesDatabase() {
    db::Table& lines = data::zynDataModule().tripMileageTable;
    // The table is opened on demand because its database handle is what the caller needs, even
    // when no page has opened the table yet.
    if (!lines.active())
        lines.open();
    return lines.database();
}

}  // namespace

// The grid starts with one blank row, as fill leaves it for a route without segments, so row 0
// exists from the start.
RouteScheme::RouteScheme(TripEntryState& state) : m_state(state) { m_rows.resize(1); }

QString RouteScheme::datesInvalidMessage() {
    return QStringLiteral("One or more of the segment dates is invalid or outside the trip beginning and ending dates "
                          "- please correct the date and press Save");
}

std::vector<std::pair<QString, QString>> RouteScheme::routeList() {
    std::vector<std::pair<QString, QString>> routes;
    db::Query& q = scratch();
    q.setSql(QStringLiteral("select RouteKey, Description from \"%1\" order by Description, RouteKey")
                 .arg(data::tables::Route.aliased()));
    q.open();
    for (q.first(); !q.eof(); q.next())
        routes.emplace_back(q.field(0).asString(), q.field(1).asString());
    q.close();
    return routes;
}

void RouteScheme::fill(const QString& routeKey) {
    // Save passes m_routeKey itself in here, so this can be a self-assignment, which QString
    // allows. Clearing the key before this line would empty the argument too.
    m_routeKey = routeKey;
    m_rows.clear();
    m_copiedDown = false;
    try {
        // The comparison copy is read before the rows shown. If another program changes a segment
        // between the two reads, the copy is the older one and the save notices a difference; in
        // the opposite order the clerk could date rows that differ from the copy without a
        // warning. When the copy can't be loaded the grid is still filled, and save passes a null
        // pointer in its place.
        m_storedSegments = std::make_unique<db::LoadedRows>(linesDatabase(), data::tables::RouteSeg.sql(),
                                                            QStringLiteral("RouteKey = ?"),
                                                            db::Values{db::Value(routeKey)});
    } catch (const db::DbError&) {
        m_storedSegments.reset();
    }
    db::Query& q = scratch();
    q.setSql(QStringLiteral("select RouteSegment, SegmentDesc, TaxableMilesLoaded, TaxableMilesEmpty, "
                            "NonTaxableMilesLoaded, NonTaxableMilesEmpty from \"%1\" "
                            "where RouteKey = :key order by RouteSegment")
                 .arg(data::tables::RouteSeg.aliased()));
    q.setParam(QStringLiteral("key"), db::Value(routeKey));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        RouteRow row;
        row.segment = q.field(0).isNull() ? QString() : QString::number(q.field(0).asInt());
        row.description = q.field(1).asString();
        // Fields 2 to 5 become miles 0 to 3, in the order TML, TME, NTML, NTME that save uses for
        // its column names. Changing the select list means changing both.
        for (int i = 0; i < 4; ++i) {
            const db::Field f = q.field(2 + i);
            // A mile field left blank reads as the 0 it counts for, in the form of the others.
            row.miles[static_cast<std::size_t>(i)] = plainNumber(f.isNull() ? ledgrix::Fixed() : f.asFixed());
        }
        m_rows.push_back(row);
    }
    q.close();
    if (m_rows.empty())
        m_rows.resize(1);
}

bool RouteScheme::setDateText(int row, const QString& text) {
    if (row < 0 || row >= rowCount())
        return false;
    m_rows[static_cast<std::size_t>(row)].date = text;
    // The text is kept even when it is no valid date, since save does the refusing. With three
    // rows, a first valid date in row 0 fills all three, replacing anything typed lower down; a
    // second date in row 0 then changes only that row, and so does any date typed in another row.
    if (row != 0 || m_copiedDown || !data::TdateUtils::IsValidDateText(text))
        return false;
    m_copiedDown = true;
    for (RouteRow& r : m_rows)
        r.date = text;
    return true;
}

bool RouteScheme::save(const data::TripRecord& trip) {
    // Dates are checked for the whole grid first and kept by row index for the lines built below.
    // Both ends of the trip count as inside: a trip from the 1st to the 5th takes a segment on the
    // 5th and refuses one on the 6th.
    std::vector<ledgrix::Date> dates;
    for (const RouteRow& row : m_rows) {
        const std::optional<ledgrix::Date> d = ui::dateFormat().parseDate(row.date.trimmed());
        if (!d || *d < trip.StartDate || *d > trip.EndDate) {
            ui::showError(datesInvalidMessage());
            return false;
        }
        dates.push_back(*d);
    }

    // The route's segments by number; a row must name one of them.
    std::map<std::int64_t, QString> stateOf;
    db::Query& q = scratch();
    q.setSql(QStringLiteral("select RouteSegment, StateID from \"%1\" where RouteKey = :key")
                 .arg(data::tables::RouteSeg.aliased()));
    q.setParam(QStringLiteral("key"), db::Value(m_routeKey));
    q.open();
    for (q.first(); !q.eof(); q.next())
        stateOf[q.field(0).asInt()] = q.field(1).asString();
    q.close();

    std::vector<MileageLine> lines;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const RouteRow& row = m_rows[i];
        bool whole = false;
        const std::int64_t number = row.segment.trimmed().toLongLong(&whole);
        // Text that is no whole number, such as the blank row's empty segment, is looked up as 0.
        // A number missing from the map means the route's segments were renumbered or removed
        // after the fill, so the clerk is told to select the route again.
        const auto found = stateOf.find(whole ? number : 0);
        if (found == stateOf.end()) {
            ui::showError(QStringLiteral("Segment ") + row.segment.trimmed() +
                          QStringLiteral(" is not a segment of route ") + m_routeKey +
                          QStringLiteral(" - select the route again and press Save"));
            return false;
        }
        static const char* const columns[] = {"TML", "TME", "NTML", "NTME"};
        for (std::size_t c = 0; c < 4; ++c)
            if (CellToAmount(row.miles[c]) < ledgrix::Fixed()) {
                ui::showError(QStringLiteral("Segment ") + row.segment.trimmed() + QStringLiteral(" of route ") +
                              m_routeKey + QStringLiteral(" has negative miles in its ") +
                              QString::fromLatin1(columns[c]) +
                              QStringLiteral(" column - correct the segment in the route editor and press Save"));
                return false;
            }
        if (!knownState(found->second)) {
            ui::showError(QStringLiteral("Segment ") + row.segment.trimmed() + QStringLiteral(" of route ") +
                          m_routeKey + QStringLiteral(" has no valid state or province code - correct the segment "
                                                      "in the route editor and press Save"));
            return false;
        }
        MileageLine line;
        line.itemDate = dates[i];
        line.stateId = found->second;
        line.routeKey = m_routeKey;
        for (std::size_t c = 0; c < 4; ++c)
            line.miles[c] = CellToAmount(row.miles[c]);
        line.scheme = QStringLiteral("R");
        lines.push_back(line);
    }

    std::vector<MileageLine> stored;
    readTripLines(trip.TripKey, stored);
    // One earlier line with this route and scheme is enough to ask, and the question is put once
    // however many there are. Yes adds a second set beside the first; any other answer leaves the
    // trip as it was.
    for (const MileageLine& line : stored)
        if (line.scheme == QLatin1String("R") && line.routeKey == m_routeKey) {
            if (ui::confirm(QStringLiteral("The segments of route ") + m_routeKey +
                            QStringLiteral(" have already been saved for this trip.  Add them again?")) !=
                ui::Answer::Yes)
                return false;
            break;
        }

    m_state.DetailEntryAllowed = true;
    bool tripGone = false;
    // The callback writes to tripGone in this stack frame, so the check must not outlive this
    // call. It is how the code below tells a deleted trip from the other refusals.
    const StoredRowsCheck check{m_storedSegments.get(), QStringLiteral("the segments of route ") + m_routeKey,
                                QStringLiteral("The grid now shows the stored segments with your dates: check "
                                               "them and press Save again."),
                                routeSegmentName(), [this, &tripGone](bool tripLeft) {
                                    tripGone = true;
                                    if (storedTripShown)
                                        storedTripShown(tripLeft);
                                }};
    if (appendTripLines(trip.TripKey, lines, check))
        return true;
    if (tripGone) {
        fill(m_routeKey);  // the dates typed were for the trip deleted
        return false;
    }
    // Dates are carried over by segment number, not by row, because the refilled grid may have
    // gained, lost or reordered segments. If segment 2 was removed, segment 3 still gets its own
    // date, and a new segment gets an empty one.
    std::map<QString, QString> typedDates;
    for (const RouteRow& row : m_rows)
        typedDates[row.segment] = row.date;
    fill(m_routeKey);
    for (RouteRow& row : m_rows)
        row.date = typedDates[row.segment];
    // Fill cleared this flag; setting it again keeps a correction in row 0 from overwriting the
    // dates just restored.
    m_copiedDown = true;
    return false;
}

}  // namespace ledgrix::entry
