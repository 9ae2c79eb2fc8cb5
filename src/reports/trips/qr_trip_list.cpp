/*
 * Prints the rows of a dataset supplied by the caller, one two-line entry per trip. The heading
 * given to the constructor is turned into option lines for the page header by
 * tripListSelectionLine and tripListSortLine. Most columns are plain fields of the row, while
 * driver and trailer are fetched by trip key as the row prints. The sort setting only chooses the
 * wording here; the rows print in the order the dataset delivers them.
 */
#include "reports/trips/qr_trip_list.h"

#include "platform/db/dataset.h"
#include "platform/ui/date_texts.h"
#include "reports/trips/trip_list_query.h"
#include "platform/report/run_context.h"
#include "reports/report_text.h"

namespace ledgrix::reports::trips {

namespace {

using report::Align;
using report::Band;
using report::BandPrint;
using report::Font;

// Gives the current row's trip key for the driver and trailer look-ups, or 0 when the field does
// not hold an integer.
std::int32_t rowTrip(const BandPrint& p) {
    const report::FieldValue v = p.value(QStringLiteral("TripKey"));
    if (const auto* key = std::get_if<std::int64_t>(&v))
        return static_cast<std::int32_t>(*key);
    return 0;
}

}  // namespace

// With both options set, the date range comes first and the selection follows after a line break,
// giving two lines in one string. With only one set there is no break, and with neither the result
// is empty.
QString tripListSelectionLine(const TripListHeading& h) {
    QString line;
    if (h.dateRange)
        line = QStringLiteral("For trips between ") + ui::longDate(h.start) + QStringLiteral(" and ") + ui::longDate(h.end);
    if (h.selectedOnly) {
        if (!line.isEmpty())
            line += QStringLiteral("\r\n");
        line += QStringLiteral("For selected ") + h.selectionWord;
    }
    return line;
}

QString tripListSortLine(TripListSort sort) {
    switch (sort) {
    case TripListSort::TractorDate: return QStringLiteral("Sorted by Tractor No. / Date");
    case TripListSort::TractorTrip: return QStringLiteral("Sorted by Tractor No. / Trip ID");
    case TripListSort::Trip: return QStringLiteral("Sorted by Trip ID");
    }
    // Reached only by a value outside the three cases above, which then gets an empty sort line.
    return QString();
}

TqrTripList::TqrTripList(db::Dataset& rows, TripListHeading heading, QObject* owner)
    : ReportForm(QStringLiteral("qrTripList"), owner), m_rows(rows), m_heading(std::move(heading)) {}

TqrTripList::~TqrTripList() = default;

report::ReportDefinition TqrTripList::definition() {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = QStringLiteral("Trip List Report");
    def.data = &m_rows;
    const int width = def.contentWidth();
    QStringList options;
    const QString selection = tripListSelectionLine(m_heading);
    // Undoes the line break from tripListSelectionLine so that each part becomes its own header
    // option. Splitting an empty string still yields one empty entry, so without a date range or
    // selection a blank option stands before the sort line.
    options << selection.split(QStringLiteral("\r\n"));
    options << tripListSortLine(m_heading.sort);
    def.pageHeader = standardHeader(def, QStringLiteral("Trip List Report"), options);

    const Font head = Font::sans(7, true);
    const Font body = Font::sans(8);
    struct Col {
        const char* head;
        int x;
        int w;
    };
    // The odometers, right-aligned, stand three blanks and more clear of the driver.
    const Col cols[] = {{"Trip ID / Trip #", 0, 72},  {"Start / End Date", 75, 66}, {"Start / End Odometer", 142, 84},
                        {"Driver", 236, 150},         {"Trailer", 390, 78},         {"Tractor ID", 472, 68}};
    Band columns(QStringLiteral("columnHeader"), 16);
    // Headings and detail fields share the cols table, so a position changed there applies to
    // both. The 11-high labels start at 2 and end at 13, just above the rule at 14.
    for (const Col& c : cols)
        columns.add(report::label({c.x, 2, c.w, 11}, QString::fromLatin1(c.head), head));
    columns.add(report::hRule(0, 14, width));
    def.columnHeader = std::move(columns);

    // Holds two 11-high lines, at 0 and 11, which fill 22 of the 24. The first three columns stack
    // a pair, such as start over end date; the others use the first line only.
    Band detail(QStringLiteral("detailBand"), 24);
    detail.add(report::dataField({cols[0].x, 0, cols[0].w, 11}, QStringLiteral("TripID"), {}, body), QStringLiteral("TripID"));
    detail.add(report::dataField({cols[0].x, 11, cols[0].w, 11}, QStringLiteral("TripKey"), {}, body), QStringLiteral("TripKey"));
    detail.add(report::dataField({cols[1].x, 0, cols[1].w, 11}, QStringLiteral("StartDate"), {}, body), QStringLiteral("StartDate"));
    detail.add(report::dataField({cols[1].x, 11, cols[1].w, 11}, QStringLiteral("EndDate"), {}, body), QStringLiteral("EndDate"));
    detail.add(report::dataField({cols[2].x, 0, cols[2].w, 11}, QStringLiteral("StartOdometer"), {}, body, Align::Right),
               QStringLiteral("StartOdometer"));
    detail.add(report::dataField({cols[2].x, 11, cols[2].w, 11}, QStringLiteral("EndOdometer"), {}, body, Align::Right),
               QStringLiteral("EndOdometer"));
    // The key is read when the row prints, so each entry looks up its own driver; the trailer
    // below works the same way.
    detail.add(report::computedText({cols[3].x, 0, cols[3].w, 11}, [](BandPrint& p) { return tripListDriver(rowTrip(p)); }, body),
               QStringLiteral("driver"));
    detail.add(report::computedText({cols[4].x, 0, cols[4].w, 11}, [](BandPrint& p) { return tripListTrailer(rowTrip(p)); }, body),
               QStringLiteral("trailer"));
    detail.add(report::dataField({cols[5].x, 0, cols[5].w, 11}, QStringLiteral("TruckID"), {}, body), QStringLiteral("TruckID"));
    def.detail = std::move(detail);
    // Built after the bands from the same definition, with the form's component name passed along
    // as it was for def.name.
    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::trips
