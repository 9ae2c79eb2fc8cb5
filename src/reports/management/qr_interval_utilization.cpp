/*
 * Lays out a landscape trends report that turns twelve work-table rows per driver or tractor into
 * one printed line. definition() builds the bands, and their beforePrint functions then do the
 * work row by row, sharing one TrendState held by the run. The title clears the interval totals,
 * the detail band gathers rows and adds to those totals, and the summary prints them, so the bands
 * depend on running in that order. Rows must arrive grouped by item in interval order, because
 * interval 1 opens an item and interval 12 prints it.
 */
#include "reports/management/qr_interval_utilization.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/date_texts.h"
#include "reports/management/interval_utilization_data.h"
#include "reports/report_text.h"

#include <array>

namespace ledgrix::reports::management {

namespace {

using report::Align;
using report::Band;
using report::BandPrint;
using report::Font;
using text::formatNumber;

constexpr int Intervals = IntervalTable::Count;
// The name column takes what twelve interval columns and the total leave of
// the landscape width, so that long driver names fit.
constexpr int ColumnStep = 41;
// With twelve intervals this is 720 - 70 - 492 = 158, so names get 156 units, the intervals run
// from 158 to 650 and the total fills 650 to 720. Widening ColumnStep by one takes twelve units
// from the name column.
constexpr int ColumnX = 720 - 70 - IntervalTable::Count * ColumnStep;
constexpr int NameWidth = ColumnX - 2;
constexpr int TotalX = ColumnX + Intervals * ColumnStep;
constexpr int TotalWidth = 70;

// The last mask section is a single space, so a zero prints blank and an interval without miles
// leaves a gap instead of a 0.
const QString ItemMilesMask = QStringLiteral("##,###,##0;; ");
const QString MpgMask = QStringLiteral("#0.00;; ");

int columnX(int interval) { return ColumnX + interval * ColumnStep; }
// Names count from one while the loops count from zero, so "miles" and 0 give miles1. Adding an
// item and setting its text must both build the name here to meet on the same item.
QString numbered(const char* name, int interval) { return QString::fromLatin1(name) + QString::number(interval + 1); }

// Per generation: the item being gathered and the totals of every interval.
struct TrendState {
    QString name;
    ledgrix::Fixed itemMiles;
    ledgrix::Fixed itemFuel;
    // These hold formatted texts, not numbers, because the line prints only on the item's last
    // row, when the cursor has left the earlier ones.
    std::array<QString, Intervals> miles{};
    std::array<QString, Intervals> mpg{};
    std::array<ledgrix::Fixed, Intervals> intervalMiles{};
    std::array<ledgrix::Fixed, Intervals> intervalFuel{};
};

// Takes an integer field as it is and sends any other value through amountOf, where dividing by
// the scale drops the fraction, so 3.75 becomes 3.
std::int64_t intOf(const report::FieldValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return *i;
    return amountOf(value).raw() / ledgrix::Fixed::Scale;
}

}  // namespace

QString intervalMpgText(ledgrix::Fixed miles, ledgrix::Fixed fuel) {
    // Fuel below 0.00000001 (none, or a negative total) leaves the column
    // blank, as the mask's zero section prints it.
    if (fuel <= ledgrix::Fixed())
        return formatNumber(MpgMask, ledgrix::Fixed());
    // The early return above is what allows the optional to be dereferenced here, as the divisor
    // is now above zero. 500 miles on 80 of fuel give 6.25.
    return formatNumber(MpgMask, *quotient(miles, fuel, 2));
}

// Keeps its own IntervalTable object and reads through a cursor on the shared repTempTable, which
// must hold the trends rows before the report runs.
TqrIntervalUtilization::TqrIntervalUtilization(const IntervalTable& intervals, bool forDrivers, QObject* owner)
    : ReportForm(QStringLiteral("qrIntervalUtilization"), owner),
      m_intervals(intervals),
      m_forDrivers(forDrivers),
      m_rows(data::zynDataModule().repTempTable) {}

TqrIntervalUtilization::~TqrIntervalUtilization() = default;

report::ReportDefinition TqrIntervalUtilization::definition() {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = QStringLiteral("Performance Trends Report");
    def.options.page.orientation = report::Orientation::Landscape;
    def.data = &m_rows;
    const bool weeks = m_intervals.kind == IntervalKind::Weeks;
    const bool drivers = m_forDrivers;
    def.pageHeader = standardHeader(def, QStringLiteral("Performance Trends Report"),
                                    {weeks ? QStringLiteral("Interval - Weeks") : QStringLiteral("Interval - Months")});

    const Font head = Font::sans(7, true);
    const Font body = Font::sans(7);

    // Title: zeroes the interval totals; prints nothing.
    def.title = Band(QStringLiteral("QRBand6"));
    def.title->beforePrint = [](BandPrint& p) {
        TrendState& s = p.run().state<TrendState>();
        s.intervalMiles.fill(ledgrix::Fixed());
        s.intervalFuel.fill(ledgrix::Fixed());
        p.suppress();
    };

    Band columns(QStringLiteral("QRBand2"), 36);
    columns.add(report::label({0, 12, NameWidth, 11}, drivers ? QStringLiteral("Drivers") : QStringLiteral("Tractors"),
                              head),
                QStringLiteral("itemHeading"));
    // Headings stop at the table's IntervalCount, while the detail and summary bands lay out all
    // twelve columns whatever that count is.
    for (int i = 0; i < m_intervals.IntervalCount; ++i) {
        const QString start = weeks ? ui::twoDigitYearDate(m_intervals.IntervalStart[i])
                                    : ui::monthYear(m_intervals.IntervalStart[i]);
        columns.add(report::label({columnX(i), 0, ColumnStep - 2, 11}, start, head, Align::Right),
                    numbered("start", i));
        columns.add(report::label({columnX(i), 11, ColumnStep - 2, 11}, QStringLiteral("Miles /"), head, Align::Right));
        columns.add(report::label({columnX(i), 22, ColumnStep - 2, 11}, QStringLiteral("MPG"), head, Align::Right));
    }
    columns.add(report::label({TotalX, 0, TotalWidth, 11}, QStringLiteral("Total"), head, Align::Right));
    columns.add(report::label({TotalX, 11, TotalWidth, 11}, QStringLiteral("Miles"), head, Align::Right));
    columns.add(report::label({TotalX, 22, TotalWidth, 11}, QStringLiteral("Avg MPG"), head, Align::Right));
    columns.add(report::hRule(0, 34, def.contentWidth()));
    def.columnHeader = std::move(columns);

    // Detail: every row is gathered, only the item's twelfth prints.
    Band detail(QStringLiteral("QRBand3"), 26);
    detail.add(report::label({0, 0, NameWidth, 11}, QString(), body), QStringLiteral("itemName"));
    for (int i = 0; i < Intervals; ++i) {
        detail.add(report::label({columnX(i), 0, ColumnStep - 2, 11}, QString(), body, Align::Right),
                   numbered("miles", i));
        detail.add(report::label({columnX(i), 11, ColumnStep - 2, 11}, QString(), body, Align::Right),
                   numbered("mpg", i));
    }
    detail.add(report::label({TotalX, 0, TotalWidth, 11}, QString(), body, Align::Right), QStringLiteral("totalMiles"));
    detail.add(report::label({TotalX, 11, TotalWidth, 11}, QString(), body, Align::Right), QStringLiteral("avgMpg"));
    detail.add(report::hRule(0, 24, def.contentWidth()));
    // Runs for every row, and the state carries the item from one row to the next. With 500 miles
    // on 100 fuel in interval 1 and 300 on 50 in interval 2, the item stands at 800 on 150.
    detail.beforePrint = [drivers](BandPrint& p) {
        TrendState& s = p.run().state<TrendState>();
        const int interval = static_cast<int>(intOf(p.value(QStringLiteral("Interval"))));
        const ledgrix::Fixed miles = amountOf(p.value(QStringLiteral("TotalMiles")));
        const ledgrix::Fixed fuel = amountOf(p.value(QStringLiteral("TotalFuel")));
        if (interval == 1) {
            s.name = drivers ? p.text(QStringLiteral("DriverName"))
                             : intervalTractorId(intOf(p.value(QStringLiteral("ItemId"))));
            s.itemMiles = miles;
            s.itemFuel = fuel;
            // Blank every column first, so an interval that has no row of its own cannot show the
            // previous item's text.
            s.miles.fill(formatNumber(ItemMilesMask, ledgrix::Fixed()));
            s.mpg.fill(formatNumber(MpgMask, ledgrix::Fixed()));
        } else {
            s.itemMiles += miles;
            s.itemFuel += fuel;
        }
        // The range test guards the array indexes. A row outside 1 to 12 still adds to the item's
        // own totals above, but reaches no column and no interval total.
        if (interval >= 1 && interval <= Intervals) {
            s.miles[interval - 1] = formatNumber(ItemMilesMask, miles);
            s.mpg[interval - 1] = intervalMpgText(miles, fuel);
            s.intervalMiles[interval - 1] += miles;
            s.intervalFuel[interval - 1] += fuel;
        }
        // Suppressing the band hides the row only; what was gathered above stays in the state. An
        // item without an interval 12 row prints no line.
        if (interval != Intervals) {
            p.suppress();
            return;
        }
        p.setText(QStringLiteral("itemName"), s.name);
        for (int i = 0; i < Intervals; ++i) {
            p.setText(numbered("miles", i), s.miles[i]);
            p.setText(numbered("mpg", i), s.mpg[i]);
        }
        p.setText(QStringLiteral("totalMiles"), formatNumber(ItemMilesMask, s.itemMiles));
        // The average is total miles over total fuel, not the mean of the interval figures: 800 on
        // 150 gives 5.33, where averaging 5.00 and 6.00 would give 5.50. An empty quotient becomes
        // zero and so prints blank.
        const std::optional<ledgrix::Fixed> avg = quotient(s.itemMiles, s.itemFuel, 2);
        p.setText(QStringLiteral("avgMpg"), formatNumber(MpgMask, avg.value_or(ledgrix::Fixed())));
    };
    def.detail = std::move(detail);

    // The extra height for weeks makes room for the notes, which start at 40; for months that
    // label stays empty.
    Band summary(QStringLiteral("QRBand5"), weeks ? 90 : 40);
    summary.add(report::label({0, 2, NameWidth, 11}, QStringLiteral("Interval Totals"), head));
    summary.add(report::label({0, 13, NameWidth, 11}, QStringLiteral("Miles"), body, Align::Right));
    summary.add(report::label({0, 24, NameWidth, 11}, QStringLiteral("MPG"), body, Align::Right));
    for (int i = 0; i < Intervals; ++i) {
        summary.add(report::label({columnX(i), 13, ColumnStep - 2, 11}, QString(), body, Align::Right),
                    numbered("sumMiles", i));
        summary.add(report::label({columnX(i), 24, ColumnStep - 2, 11}, QString(), body, Align::Right),
                    numbered("sumMpg", i));
    }
    summary.add(report::label({TotalX, 13, TotalWidth, 11}, QString(), body, Align::Right),
                QStringLiteral("sumTotalMiles"));
    summary.add(report::label({TotalX, 24, TotalWidth, 11}, QString(), body, Align::Right),
                QStringLiteral("sumAvgMpg"));
    report::Item notes = report::label({0, 40, def.contentWidth(), 11}, QString(), body);
    notes.autoStretch = true;
    summary.add(notes, QStringLiteral("notes"));
    summary.beforePrint = [weeks](BandPrint& p) {
        TrendState& s = p.run().state<TrendState>();
        ledgrix::Fixed allMiles, allFuel;
        for (int i = 0; i < Intervals; ++i) {
            p.setText(numbered("sumMiles", i), formatNumber(QStringLiteral("###,###,##0;; "), s.intervalMiles[i]));
            // Rounded to four decimals first, then printed with two.
            const std::optional<ledgrix::Fixed> mpg = quotient(s.intervalMiles[i], s.intervalFuel[i], 4);
            p.setText(numbered("sumMpg", i), formatNumber(MpgMask, mpg.value_or(ledgrix::Fixed())));
            allMiles += s.intervalMiles[i];
            allFuel += s.intervalFuel[i];
        }
        p.setText(QStringLiteral("sumTotalMiles"), formatNumber(QStringLiteral("#,###,###,##0;; "), allMiles));
        // Taken from the raw sums, not from the rounded interval figures printed beside it.
        const std::optional<ledgrix::Fixed> avg = quotient(allMiles, allFuel, 2);
        p.setText(QStringLiteral("sumAvgMpg"), formatNumber(MpgMask, avg.value_or(ledgrix::Fixed())));
        if (weeks)
            p.setText(QStringLiteral("notes"),
                      QStringLiteral("Note: The weekly MPG values will be incorrectly high if fuel purchases are "
                                     "entered with their correct dates but all mileage for a trip is shown as "
                                     "occurring on one day.\n\nNote: The mileage totals for the twelve week interval "
                                     "will generally not include all the mileage for a corresponding quarter as the "
                                     "quarter may be longer by a week or more."));
    };
    def.summary = std::move(summary);

    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::management
