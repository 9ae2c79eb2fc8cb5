/*
 * Builds the statistics report shared by the tractor and driver forms, as bands whose callbacks
 * run while the report prints. The title band clears the running state, the detail band sums the
 * ordinary rows and sets the year-to-date row aside, and the summary band prints what was
 * gathered, so they depend on running in that order. Ratios in the summary are computed anew from
 * summed miles, gallons and cost. Settings and rows given to a form take effect at its next
 * definition() call.
 */
#include "reports/trips/qr_truck_stat.h"

#include "data/data_module.h"
#include "data/sortable_query.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/date_texts.h"
#include "reports/report_text.h"

#include <optional>

namespace ledgrix::reports::trips {

namespace {

using ledgrix::Fixed;
using report::Align;
using report::Band;
using report::BandPrint;
using report::Font;
using text::formatNumber;

// One form of zero a column: a zero cost prints "$0.00" as the Total line's
// fallback does, and the Total line's MPG without gallons "0.00" as the rows' zero.
const QString MilesMask = QStringLiteral("###,##0;;0");
const QString MpgMask = QStringLiteral("##0.00;");
const QString CostMask = QStringLiteral("$#,##0.00;;$0.00");
const QString PercentMask = QStringLiteral("##0.0%;;0");

// The seven value columns after the name: x and width.
struct Column {
    const char* field;
    // Plain literals let the table be constexpr. They repeat MilesMask, MpgMask, CostMask and
    // PercentMask, so a mask must be changed in both places, or the rows and the summary lines
    // print differently.
    const char* mask;
    int x;
    int width;
};
// Other code goes by this order: columnText's cases, the heading pairs, both lists of summary item
// names, and the test in ytdValue that takes the first three as miles.
constexpr Column ValueColumns[] = {
    {"MilesLoaded", "###,##0;;0", 140, 60},  {"MilesEmpty", "###,##0;;0", 205, 60},
    {"MilesTotal", "###,##0;;0", 270, 65},   {"MPG", "##0.00;", 340, 45},
    {"FuelUnitCost", "$#,##0.00;;$0.00", 390, 50}, {"FuelDistCost", "$#,##0.00;;$0.00", 445, 45},
    {"DeadheadPct", "##0.0%;;0", 495, 45},
};
constexpr int NameWidth = 135;

// The detail band fills this by position, so the member order matters. total is summed from
// MilesTotal, not derived from loaded and empty.
struct Totals {
    Fixed loaded, empty, total, gallons, cost;
};

struct YtdRow {
    QString name;
    Totals totals;  // the row's miles, gallons and cost; its ratios are computed as the Total line's
};

struct RunState {
    Totals totals;
    std::optional<YtdRow> ytd;
};

Fixed fieldAmount(BandPrint& p, const char* field) { return amountOf(p.value(QString::fromLatin1(field))); }

QString mpgText(Fixed miles, Fixed gallons) {
    // No quotient comes back when there is nothing to divide by, and the fallback text is used.
    // 1250 miles on 200 gallons give 6.25.
    const auto q = quotient(miles, gallons, 2);
    return q ? formatNumber(MpgMask, *q) : QStringLiteral("0.00");
}

QString costText(Fixed cost, Fixed divisor) {
    const auto q = quotient(cost, divisor, 2);
    return q ? formatNumber(CostMask, *q) : QStringLiteral("$0.00");
}

QString deadheadText(Fixed empty, Fixed miles) {
    // Multiplying first keeps one decimal of the percentage: 26 empty of 300 miles is 2600 / 300,
    // or 8.7. Rounding the bare ratio to one decimal would give 0.1, which is 10 percent.
    const auto q = quotient(empty * 100, miles, 1);
    return q ? formatNumber(PercentMask, *q) : QStringLiteral("0");
}

// The text of value column `column` (ValueColumns order) for summed miles,
// gallons and cost: the Total and year-to-date lines print through this one
// computation, each ratio rounded once from its sums.
QString columnText(int column, const Totals& t) {
    // Averaging the rows' own ratios would mislead: 1000 miles on 100 gallons and 1000 on 200 are
    // 10.00 and 5.00 MPG, but together 2000 / 300 is 6.67, not 7.50.
    switch (column) {
    case 0: return formatNumber(MilesMask, t.loaded);
    case 1: return formatNumber(MilesMask, t.empty);
    case 2: return formatNumber(MilesMask, t.total);
    case 3: return mpgText(t.total, t.gallons);
    case 4: return costText(t.cost, t.gallons);
    case 5: return costText(t.cost, t.total);
    default: return deadheadText(t.empty, t.total);
    }
}

// printf's "%8.0f" of an amount: rounded half away from zero, no decimals.
QString wholeColumn(Fixed value) { return column(formatNumber(QStringLiteral("0"), value), 8); }

Font sans(double size, bool bold = false) { return Font::sans(size, bold); }

}  // namespace

QString statisticsSortLine(bool forDrivers, StatisticsSort sortBy, bool descending) {
    QString line;
    // Only the name order is worded differently for drivers. A new StatisticsSort value needs a
    // case here, or the line holds just the direction.
    switch (sortBy) {
    case StatisticsSort::Name:
        line = forDrivers ? QStringLiteral("Sorted By Name") : QStringLiteral("Sorted By Tractor ID");
        break;
    case StatisticsSort::Mileage:
        line = QStringLiteral("Sorted By Mileage");
        break;
    case StatisticsSort::MPG:
        line = QStringLiteral("Sorted By MPG");
        break;
    }
    return line + (descending ? QStringLiteral(" Descending") : QStringLiteral(" Ascending"));
}

// Lines are built to the same widths: 30 for the name, a space, then three columns of 8 parted by
// two spaces, ending at characters 39, 49 and 59. They align only in a fixed-pitch font. Without
// entries the rule and Total line would still come out, so the caller checks first.
QStringList overstateLines(const DriverOverstatement& overstate) {
    QStringList lines;
    Fixed loaded, empty;
    for (const driver_overstate_type& e : overstate.entries) {
        // "%-30s %8.0f  %8.0f  %8.0f"
        lines << column(e.Name, 30, Justify::Left) + QLatin1Char(' ') + wholeColumn(e.LoadedMiles) +
                     QStringLiteral("  ") + wholeColumn(e.EmptyMiles) + QStringLiteral("  ") +
                     wholeColumn(e.LoadedMiles + e.EmptyMiles);
        // Summed before rounding, so the Total can differ from the printed figures added up: 10.4
        // and 10.4 print as 10 and 10 but total 21.
        loaded += e.LoadedMiles;
        empty += e.EmptyMiles;
    }
    const QString rule = QStringLiteral("--------");
    lines << column(QStringLiteral("--------------------"), 30, Justify::Left) + QLatin1Char(' ') + column(rule, 8) +
                 QStringLiteral("  ") + column(rule, 8) + QStringLiteral("  ") + column(rule, 8);
    lines << column(QStringLiteral("Total"), 30, Justify::Left) + QLatin1Char(' ') + wholeColumn(loaded) +
                 QStringLiteral("  ") + wholeColumn(empty) + QStringLiteral("  ") + wholeColumn(loaded + empty);
    return lines;
}

report::ReportDefinition statisticsDefinition(const QString& componentName, bool forDrivers,
                                              const StatisticsReportSettings& settings, report::Cursor& rows) {
    report::ReportDefinition def;
    def.name = componentName;
    const QString title = forDrivers ? QStringLiteral("Driver Statistics Report") : QStringLiteral("Tractor Statistics Report");
    def.caption = title;
    // Only the address is kept, so the cursor must live as long as the definition is in use.
    def.data = &rows;
    const int width = def.contentWidth();

    // Title: resets the running totals; prints nothing.
    def.title = Band(QStringLiteral("titleBand"));
    def.title->beforePrint = [](BandPrint& p) {
        // Replacing the whole state also drops a year-to-date row, so the summary shows only one
        // met after this point.
        p.run().state<RunState>() = RunState{};
        p.suppress();
    };

    // The range and sort are printed here, not applied to the rows, so the settings must match how
    // the rows were selected and sorted.
    def.pageHeader = standardHeader(
        def, title,
        {QStringLiteral("Date Range"), ui::longDate(settings.start) + QStringLiteral(" to ") + ui::longDate(settings.end),
         statisticsSortLine(forDrivers, settings.sortBy, settings.descending)});

    Band columns(QStringLiteral("columnHeader"), 26);
    const Font head = sans(8, true);
    columns.add(report::label({0, 12, NameWidth, 10}, forDrivers ? QStringLiteral("Driver Name") : QStringLiteral("Tractor ID"),
                              head));
    // In ValueColumns order. An empty first word leaves a one-line heading on the lower line,
    // level with the name caption at y 12.
    const char* const heads[7][2] = {{"Miles", "Loaded"}, {"Miles", "Empty"}, {"Total", "Miles"}, {"", "MPG"},
                                     {"Fuel", "$ / Gal"}, {"Fuel", "$ / Mile"}, {"", "DH %"}};
    for (int i = 0; i < 7; ++i) {
        const Column& c = ValueColumns[i];
        columns.add(report::label({c.x, 1, c.width, 10}, QString::fromLatin1(heads[i][0]), head, Align::Right));
        columns.add(report::label({c.x, 12, c.width, 10}, QString::fromLatin1(heads[i][1]), head, Align::Right));
    }
    columns.add(report::hRule(0, 24, width));
    def.columnHeader = std::move(columns);

    // Detail: every row but the year-to-date one, which the summary prints.
    Band detail(QStringLiteral("detailBand"), 12);
    detail.beforePrint = [](BandPrint& p) {
        RunState& state = p.run().state<RunState>();
        // The year-to-date row arrives among the others and is told apart only by its name. It
        // must return before the sums below, or its miles and cost would be counted into the Total
        // line. If several rows carry the name, the last one is kept.
        if (p.text(QStringLiteral("ItemName")).trimmed() == YtdTotalName) {
            YtdRow ytd;
            ytd.name = p.text(QStringLiteral("ItemName")).trimmed();
            ytd.totals = {fieldAmount(p, "MilesLoaded"), fieldAmount(p, "MilesEmpty"), fieldAmount(p, "MilesTotal"),
                          fieldAmount(p, "FuelGallons"), fieldAmount(p, "FuelCost")};
            state.ytd = ytd;
            p.suppress();
            return;
        }
        state.totals.loaded += fieldAmount(p, "MilesLoaded");
        state.totals.empty += fieldAmount(p, "MilesEmpty");
        state.totals.total += fieldAmount(p, "MilesTotal");
        // Gallons and cost have no column of their own, but the rows must carry them: the Total
        // line's MPG and cost ratios need them.
        state.totals.gallons += fieldAmount(p, "FuelGallons");
        state.totals.cost += fieldAmount(p, "FuelCost");
    };
    detail.add(report::dataField({0, 0, NameWidth, 11}, QStringLiteral("ItemName"), {}, sans(8)), QStringLiteral("ItemName"));
    for (const Column& c : ValueColumns)
        detail.add(report::dataField({c.x, 0, c.width, 11}, QString::fromLatin1(c.field), QString::fromLatin1(c.mask),
                                     sans(8), Align::Right),
                   QString::fromLatin1(c.field));
    def.detail = std::move(detail);

    // Summary: fleet totals, the year-to-date line and, for drivers, the note
    // and the multiple-driver list.
    const bool ytdOn = settings.ytd;
    // Copied because the callbacks run after this function returns and must not depend on the
    // settings reference.
    const DriverOverstatement overstate = settings.overstate;
    const bool listed = forDrivers && !overstate.entries.empty();
    Band summary(QStringLiteral("summaryBand"), forDrivers ? 118 : 48);
    summary.add(report::hRule(0, 1, width));
    summary.add(report::label({0, 4, NameWidth, 11}, QStringLiteral("Total"), sans(8, true)), QStringLiteral("totalCaption"));
    // Read when an item prints, not when the layout is built, since the sums are complete only
    // after the last row.
    const auto totals = [](BandPrint& p) -> const Totals& { return p.run().state<RunState>().totals; };
    const char* const totalNames[7] = {"totalLoaded", "totalEmpty", "totalMiles", "totalMPG",
                                       "totalUnitCost", "totalDistCost", "totalDeadhead"};
    for (int i = 0; i < 7; ++i) {
        const Column& c = ValueColumns[i];
        // The index is captured by value, as the callback runs after the loop has ended.
        summary.add(report::computedText({c.x, 4, c.width, 11},
                                         [totals, i](BandPrint& p) { return columnText(i, totals(p)); }, sans(8, true),
                                         Align::Right),
                    QString::fromLatin1(totalNames[i]));
    }

    summary.add(report::computedText({0, 20, 200, 11},
                                     [ytdOn](BandPrint&) { return ytdOn ? QStringLiteral("YTD Comparison") : QString(); },
                                     sans(8, true)),
                QStringLiteral("ytdCaption"));
    // The year-to-date values: the row's own, plus for drivers the miles credited twice.
    const auto ytdValue = [ytdOn, forDrivers, overstate](BandPrint& p, int i) -> QString {
        if (!ytdOn)
            return QString();
        const std::optional<YtdRow>& ytd = p.run().state<RunState>().ytd;
        // The option is on but no such row came through: asterisks stand beside the name column's
        // "Totals unavailable".
        if (!ytd)
            return QStringLiteral("*");
        // The miles columns add the miles credited twice; the ratios stay the fleet's own.
        Totals t = ytd->totals;
        // Works on a copy, as this runs for each column and adding to the stored row would pile
        // up. With 900 loaded, 100 empty and 1000 total, and 60 and 10 credited twice, the columns
        // show 960, 110 and 1070, while MPG still divides 1000.
        if (forDrivers && i < 3) {
            t.loaded += overstate.ytdLoaded;
            t.empty += overstate.ytdEmpty;
            t.total += overstate.ytdLoaded + overstate.ytdEmpty;
        }
        return columnText(i, t);
    };
    summary.add(report::computedText({0, 32, NameWidth, 11},
                                     [ytdOn](BandPrint& p) -> QString {
                                         if (!ytdOn)
                                             return QString();
                                         const std::optional<YtdRow>& ytd = p.run().state<RunState>().ytd;
                                         return ytd ? ytd->name : QStringLiteral("Totals unavailable");
                                     },
                                     sans(8)),
                QStringLiteral("ytdName"));
    const char* const ytdNames[7] = {"ytdLoaded", "ytdEmpty", "ytdMiles", "ytdMPG", "ytdUnitCost", "ytdDistCost", "ytdDeadhead"};
    for (int i = 0; i < 7; ++i) {
        const Column& c = ValueColumns[i];
        summary.add(report::computedText({c.x, 32, c.width, 11}, [ytdValue, i](BandPrint& p) { return ytdValue(p, i); },
                                         sans(8), Align::Right),
                    QString::fromLatin1(ytdNames[i]));
    }

    if (forDrivers) {
        summary.add(report::label({0, 48, width, 11},
                                  QStringLiteral("Note: For trips with multiple drivers the mileage will be overstated -- "
                                                 "each driver will be given credit for the entire trip mileage"),
                                  sans(7)),
                    QStringLiteral("driverNote"));
        summary.add(report::label({0, 62, width, 20},
                                  listed ? QStringLiteral("The following drivers are assigned as the second (or subsequent) "
                                                          "driver on at least one trip. The mileage attributed\r\n"
                                                          "to them will cause the total of individual drivers' miles to be "
                                                          "greater than the fleet totals for the same time frame.")
                                         : QString(),
                                  sans(7)),
                    QStringLiteral("overstateExplain"));
        summary.add(report::label({0, 84, width, 20},
                                  listed && ytdOn
                                      ? QStringLiteral("Driver                            Miles     Miles     Miles\r\n"
                                                       "Name                             Loaded     Empty     Total")
                                      : QString(),
                                  Font::fixed(8)),
                    QStringLiteral("overstateHead"));
        report::Item list = report::label({0, 106, width, 10},
                                          listed ? overstateLines(overstate).join(QStringLiteral("\r\n")) : QString(),
                                          Font::fixed(8));
        // The item is laid out one line high, but three drivers already need five lines with the
        // rule and Total. Being the lowest item, it can grow without covering another.
        list.autoStretch = true;
        summary.add(list, QStringLiteral("overstateList"));
    }
    def.summary = std::move(summary);
    def.pageFooter = standardFooter(def, componentName);
    return def;
}

StatisticsReportBase::StatisticsReportBase(const QString& componentName, bool forDrivers, QObject* owner)
    : ReportForm(componentName, owner), m_forDrivers(forDrivers) {}

StatisticsReportBase::~StatisticsReportBase() = default;

void StatisticsReportBase::setRows(db::Dataset* rows) {
    // The form owns the cursor, not the dataset. Replacing or clearing it destroys the cursor an
    // earlier definition points to, so call this only when that definition is no longer in use.
    // Null brings back the fallback in definition().
    m_rows = rows ? std::make_unique<report::DatasetCursor>(*rows) : nullptr;
}

report::ReportDefinition StatisticsReportBase::definition() {
    // The fallback stays in place once chosen: later runs of this reused form keep reading the
    // data module's sortable query until setRows is called again.
    if (!m_rows)
        setRows(&data::zynDataModule().qsort());
    return statisticsDefinition(componentName(), m_forDrivers, m_settings, *m_rows);
}

TqrTruckStat::TqrTruckStat(QObject* owner) : StatisticsReportBase(QStringLiteral("qrTruckStat"), false, owner) {}

TqrTruckStat::~TqrTruckStat() = default;

}  // namespace ledgrix::reports::trips
