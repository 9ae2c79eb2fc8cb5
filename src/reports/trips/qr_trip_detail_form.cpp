/*
 * Prints trips as master rows with their work table lines as a sub-detail, and keeps what the
 * bands share in RunState. For each trip the detail band filters the work table, resets the trip's
 * totals and decides whether the trip prints. The line band then adds each row to both the trip
 * and the report totals, and the group footer and the summary print them. The footer relies on the
 * flag and totals left by the earlier bands, so that order matters. The heading has to be set
 * before definition() is called, because it is copied there.
 */
#include "reports/trips/qr_trip_detail_form.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/date_texts.h"
#include "reports/layout_names.h"
#include "reports/report_text.h"
#include "reports/trips/mileage_columns.h"
#include "reports/trips/mileage_totals_form.h"
#include "reports/trips/trip_detail_work_table.h"

namespace ledgrix::reports::trips {

namespace {

using namespace layout_names;
using namespace mileage_columns;

// Positions and widths shared by headings, lines and totals, which keeps the figures under their
// captions. The last column ends at 432 + 70 = 502, the right edge of the rules drawn above the
// totals.
constexpr Column StateCol{0, 30}, DateCol{32, 60}, OdometerCol{95, 55}, TmlCol{152, 55}, TmeCol{209, 50},
    NtmlCol{261, 55}, NtmeCol{318, 50}, GallonsCol{370, 60}, CostCol{432, 70};

// Sums for one trip or for the whole report. add() reads the work table's field names from the
// current row, so it belongs in the line band and not in a trip band.
struct Totals {
    Fixed gallons, cost, tml, tme, ntml, ntme;
    void add(BandPrint& p) {
        gallons += amountOf(p.value(QStringLiteral("FuelQuantity")));
        cost += amountOf(p.value(QStringLiteral("FuelCost")));
        tml += amountOf(p.value(QStringLiteral("tml")));
        tme += amountOf(p.value(QStringLiteral("tme")));
        ntml += amountOf(p.value(QStringLiteral("ntml")));
        ntme += amountOf(p.value(QStringLiteral("ntme")));
    }
};

// What the bands hand to one another during a run. It is fetched from the run and not kept in the
// form or in the lambdas.
struct RunState {
    Totals trip;
    Totals report;
    bool printTrip = false;  // the current trip has work rows
    QString truckId;
    QString partial;
};

// Takes an integer as it is and otherwise goes through the fixed-point amount, where the division
// drops the fraction: 12.9 gives 12.
std::int64_t intOf(const report::FieldValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    return amountOf(v).raw() / Fixed::Scale;
}

// The six totals under their columns.
void addTotals(Band& band, int y, Totals RunState::*which) {
    // Two member pointers pick the figure: which chooses the trip or the report sums, member the
    // amount within them. The inner function captures them by value because it runs long after
    // addTotals has returned, and it reads the sum only when the band prints.
    const auto total = [&](Column c, const QString& name, const QString& mask, Fixed Totals::*member) {
        addFigure(
            band, c, y, name,
            [mask, which, member](BandPrint& p) {
                return text::formatNumber(mask, (p.run().state<RunState>().*which).*member);
            },
            true);
    };
    const QString miles = QStringLiteral("#,##0.0;;0.0");
    total(TmlCol, QStringLiteral("totalTml"), miles, &Totals::tml);
    total(TmeCol, QStringLiteral("totalTme"), miles, &Totals::tme);
    total(NtmlCol, QStringLiteral("totalNtml"), miles, &Totals::ntml);
    total(NtmeCol, QStringLiteral("totalNtme"), miles, &Totals::ntme);
    total(GallonsCol, QStringLiteral("totalGallons"), miles, &Totals::gallons);
    total(CostCol, QStringLiteral("totalCost"), QStringLiteral("$#,##0.00;;0.00"), &Totals::cost);
}

}  // namespace

TqrTripDetailForm::TqrTripDetailForm(QObject* owner)
    : ReportForm(QStringLiteral("qrTripDetailForm"), owner),
      m_trips(data::zynDataModule().TripTable),
      m_lines(data::zynDataModule().repTempTable) {}

TqrTripDetailForm::~TqrTripDetailForm() = default;

report::ReportDefinition TqrTripDetailForm::definition() {
    report::ReportDefinition def;
    def.name = QStringLiteral("qrTripDetail");
    def.caption = QStringLiteral("Trip Detail Report");
    def.data = &m_trips;
    // The footer's function takes its own copy of this heading, so a later setHeading() does not
    // change a definition already built.
    const TripDetailHeading heading = m_heading;

    Band header = standardHeader(def, QStringLiteral("Trip Detail Report"),
                                 {heading.detailLine, heading.rangeLine, heading.sortLine});
    header.name = QStringLiteral("QRBand1");
    Band headings(QStringLiteral("columnHeadings"), 26);
    const auto head = [&headings](Column c, int y, const QString& text, Align align = Align::Right) {
        addHeading(headings, c, y, text, align);
    };
    addSpanHeading(headings, TmlCol, TmeCol, QStringLiteral("Taxable Miles"));
    addSpanHeading(headings, NtmlCol, NtmeCol, QStringLiteral("Nontaxable Miles"));
    head(StateCol, 12, QStringLiteral("State"), Align::Left);
    head(DateCol, 12, QStringLiteral("Date"), Align::Left);
    head(TmlCol, 12, QStringLiteral("Loaded"));
    head(TmeCol, 12, QStringLiteral("Empty"));
    head(NtmlCol, 12, QStringLiteral("Loaded"));
    head(NtmeCol, 12, QStringLiteral("Empty"));
    head(GallonsCol, 12, QStringLiteral("Gallons"));
    head(CostCol, 12, QStringLiteral("Cost"));
    header.addChild(std::move(headings));
    def.pageHeader = std::move(header);

    def.title = Band(QStringLiteral("QRBand6"));
    // The title band serves only as a hook at the start of the report: it zeroes the report totals
    // and then suppresses itself, so nothing of it appears.
    def.title->beforePrint = [](BandPrint& p) {
        p.run().state<RunState>().report = Totals{};
        p.suppress();
    };

    // One trip: its header, when the work table holds lines of it.
    Band detail(QStringLiteral("QRBand2"), 28);
    detail.beforePrint = [](BandPrint& p) {
        RunState& s = p.run().state<RunState>();
        const std::int64_t tripKey = intOf(p.value(QStringLiteral("TripKey")));
        db::Table& work = data::zynDataModule().repTempTable;
        // The filter goes on the same shared table that m_lines reads, so it both limits the
        // sub-detail to this trip and makes the isEmpty() test below answer for this trip. It has
        // to be set before either is used.
        data::zynDataModule().SetDSFilter(work, db::Filter::equals(QStringLiteral("TripKey"), db::Value(tripKey)), true);
        // Reset before the early exit, so that no trip starts with the sums of the one before it.
        s.trip = Totals{};
        s.printTrip = !work.isEmpty();
        if (!s.printTrip) {
            p.suppress();
            return;
        }
        // Looked up once for the trip and kept in the state, where the Tractor item below picks it
        // up; skipped for trips that do not print.
        s.truckId = tripDetailTruckId(intOf(p.value(QStringLiteral("TruckNo"))));
    };
    const struct {
        const char* caption;
        const char* name;
        int x;
        int width;
    } tripItems[] = {
        {"Trip No.", "TripKey", 0, 50},        {"Trip ID", "TripID", 52, 70},
        {"Tractor", "TruckID", 124, 80},       {"Start Date", "StartDate", 206, 60},
        {"End Date", "EndDate", 268, 60},      {"Start Odom.", "StartOdometer", 330, 70},
        {"End Odom.", "EndOdometer", 402, 70},
    };
    for (const auto& t : tripItems) {
        detail.add(report::label({t.x, 2, t.width, 11}, QString::fromLatin1(t.caption), small(true)));
        const QString name = QString::fromLatin1(t.name);
        // Three kinds of item: TruckID comes from the state set by beforePrint, names ending in
        // "Date" are written out by longDate, and the rest print straight from the trip row.
        if (name == QLatin1String("TruckID"))
            detail.add(report::computedText({t.x, 14, t.width, 11},
                                            [](BandPrint& p) { return p.run().state<RunState>().truckId; }, small()),
                       name);
        else if (name.endsWith(QLatin1String("Date")))
            detail.add(report::computedText({t.x, 14, t.width, 11},
                                            [name](BandPrint& p) { return ui::longDate(dateOf(p.value(name))); }, small()),
                       name);
        else
            detail.add(report::dataField({t.x, 14, t.width, 11}, name, QString(), small()), name);
    }
    def.detail = std::move(detail);

    // The trip's work lines.
    report::SubDetail lines;
    lines.name = QStringLiteral("QRSubDetail1");
    lines.data = &m_lines;
    lines.band = Band(QStringLiteral("QRSubDetail1"), 12);
    // Adding before the line prints means the sums are complete when the footer is reached. Two
    // lines of 100.0 and 50.5 taxable loaded miles give a trip total of 150.5, and the report
    // total grows by the same amount.
    lines.band.beforePrint = [](BandPrint& p) {
        RunState& s = p.run().state<RunState>();
        s.trip.add(p);
        s.report.add(p);
    };
    const auto line = [&lines](Column c, const char* field, const QString& mask, Align align = Align::Right) {
        addDataField(lines.band, c, 0, QString::fromLatin1(field), mask, align);
    };
    line(StateCol, "StateId", QString(), Align::Left);
    lines.band.add(report::computedText({DateCol.x, 0, DateCol.width, 11},
                                        [](BandPrint& p) { return ui::longDate(dateOf(p.value(QStringLiteral("ItemDate")))); },
                                        small()),
                   QStringLiteral("ItemDate"));
    line(OdometerCol, "OdometerReading", QStringLiteral("#####0.0"));
    const QString miles = QStringLiteral("###,##0.0");
    line(TmlCol, "tml", miles);
    line(TmeCol, "tme", miles);
    line(NtmlCol, "ntml", miles);
    line(NtmeCol, "ntme", miles);
    line(GallonsCol, "FuelQuantity", miles);
    line(CostCol, "FuelCost", QStringLiteral("$###,##0.00"));
    def.subDetails.push_back(std::move(lines));

    // Closes each trip with its totals.
    report::Group trip;
    trip.name = QStringLiteral("QRGroup1");
    trip.field = QStringLiteral("TripKey");
    trip.header = Band(QStringLiteral("QRGroup1"));
    // The detail band already prints the trip's heading, so the group's header is kept off the
    // page and the group serves for its footer.
    trip.header.beforePrint = [](BandPrint& p) { p.suppress(); };
    Band tripFooter(QStringLiteral("QRBand4"), 16);
    tripFooter.beforePrint = [heading](BandPrint& p) {
        RunState& s = p.run().state<RunState>();
        // A trip without work rows must lose its footer as well as its detail band, or a row of
        // empty totals would stand alone.
        if (!s.printTrip) {
            p.suppress();
            return;
        }
        // The state carries over from trip to trip, so the mark is cleared first; otherwise one
        // partial trip would mark those after it.
        s.partial.clear();
        // Lines outside the range are looked for only when the run is limited by date; for
        // selected trips the mark stays empty.
        if (heading.byDateRange) {
            if (tripDetailLinesOutside(intOf(p.value(QStringLiteral("TripKey"))), heading.startDate, heading.endDate))
                s.partial = QStringLiteral("Partial");
        }
    };
    // Runs from the first miles column to the end of the cost column: from 152, for 502 - 152 =
    // 350.
    tripFooter.add(report::hRule(TmlCol.x, 1, CostCol.x + CostCol.width - TmlCol.x));
    tripFooter.add(report::label({0, 3, 60, 11}, QStringLiteral("Trip Totals"), small(true)));
    tripFooter.add(report::computedText({OdometerCol.x, 3, OdometerCol.width, 11},
                                        [](BandPrint& p) { return p.run().state<RunState>().partial; }, small(true)),
                   QStringLiteral("partial"));
    addTotals(tripFooter, 3, &RunState::trip);
    trip.footer = std::move(tripFooter);
    def.groups.push_back(std::move(trip));

    Band summary(QStringLiteral("summaryBand"), 30);
    summary.add(report::hRule(0, 1, CostCol.x + CostCol.width));
    summary.add(report::label({0, 4, 80, 11}, QStringLiteral("Report Totals"), small(true)));
    // Uses the same columns and masks as the trip footer, but reads the report sums.
    addTotals(summary, 4, &RunState::report);
    summary.add(report::label({0, 17, 400, 11}, ReeferFuelNote, small()), QStringLiteral("note"));
    def.summary = std::move(summary);

    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::trips
