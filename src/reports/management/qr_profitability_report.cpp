/*
 * Lays out a report over the work table and supplies the callbacks that fill its bands as it
 * prints. A detail line, once printed, adds its amount to a RunState kept by the run; the item
 * type's footer then reads the group sum, and the summary reads the revenue and cost sums. Those
 * totals therefore depend on the lines having printed first. The miles, revenue and cost used as
 * divisors come from the FleetFigures given to the constructor and are not derived from the rows.
 */
#include "reports/management/qr_profitability_report.h"

#include "reports/management/profitability_work_table.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "reports/report_text.h"

#include "reports/layout_names.h"
#include <algorithm>

namespace ledgrix::reports::management {

// Also the marker isError compares with, so a stored description with exactly this text would
// print in red too.
const QString ItemCodeErrorText = QStringLiteral("** Error **");

QString ItemCodeDescriptions::describe(const QString& code) {
    if (const auto it = m_cache.find(code); it != m_cache.end())
        return it->second;
    // A missing code is cached under the error text as well, so it costs one lookup however many
    // lines use it.
    const QString text = itemCodeDescription(code).value_or(ItemCodeErrorText);
    m_cache.emplace(code, text);
    return text;
}

void ItemCodeDescriptions::print(report::BandPrint& band, const QString& itemName, const QString& code) {
    const QString text = describe(code);
    band.setText(itemName, text);
    band.item(itemName).color = isError(text) ? report::Color::redInk() : report::Color::black();
}

// With percent set, multiplies by 100 before dividing, so that the one rounding falls on the
// percentage itself: 1 of 3 at one decimal is 100 / 3 = 33.3, where 1 / 3 rounded first would be
// 0.3 and end as 30.0. Only a zero divisor yields zeroText; a zero dividend still goes through the
// mask.
QString quotientText(const QString& mask, ledgrix::Fixed a, ledgrix::Fixed b, const QString& zeroText, bool percent) {
    const text::NumberMask parsed(mask);
    const std::optional<ledgrix::Fixed> q = quotient(percent ? a * 100 : a, b, std::min(parsed.decimals(), 4));
    return q ? parsed.format(*q) : zeroText;
}

QString itemTypeCaption(const QString& type, bool total) {
    const QString word = type == QLatin1String("1REV")    ? QStringLiteral("Revenue:")
                         : type == QLatin1String("2FUEL") ? QStringLiteral("Fuel:")
                         : type == QLatin1String("3EXP")  ? QStringLiteral("Expense:")
                                                          : QString();
    // An unknown type stays empty even with total set, so no footer shows a bare "Total"; 2FUEL
    // gives "Fuel:" or "Total Fuel:".
    return total && !word.isEmpty() ? QStringLiteral("Total ") + word : word;
}

namespace {

using namespace layout_names;

// The third section of these masks is what a zero prints: a bare 0 with AmountMask, 0.00 with
// Total. The zeroText arguments below repeat that text, so a zero divisor and a zero result look
// alike.
const QString Quantity = QStringLiteral("#,##0.0;;0.0");
const QString AmountMask = QStringLiteral("#,##0.00;;0");
const QString Total = QStringLiteral("#,##0.00;;0.00");
const QString Percent = QStringLiteral("##0.0%;;0");
const QString MilesMask = QStringLiteral("#,##0.0;;0.0");

// Sums of one run, filled as lines print. The group sum starts again with each item type, while
// revenue and cost run on to the end of the report and give the net profit.
struct RunState {
    Fixed revenue;
    Fixed cost;
    Fixed group;
    ItemCodeDescriptions codes;
};

bool isRevenue(const QString& type) { return type == QLatin1String("1REV"); }

// Columns: caption/code, quantity, amount, fleet $/mile, % of total.
constexpr int ColCode = 0, ColQuantity = 220, ColAmount = 300, ColPerMile = 390, ColPercent = 460, NumWidth = 75;

}  // namespace

// The fleet figures are copied into the report, but the rows come from the data module's shared
// work table, which has to be filled before the report runs.
TqrProfitabilityReport::TqrProfitabilityReport(const FleetFigures& fleet, QObject* owner)
    : ReportForm(QStringLiteral("qrProfitabilityReport"), owner),
      m_fleet(fleet),
      m_rows(data::zynDataModule().repTempTable) {}

TqrProfitabilityReport::~TqrProfitabilityReport() = default;

report::ReportDefinition TqrProfitabilityReport::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("Profitability Report - Fleet Totals"));
    // The definition holds a plain pointer to a member, so this report object has to outlive any
    // run of the definition.
    def.data = &m_rows;
    const int width = def.contentWidth();
    // A local copy for the callbacks to capture by value, so that they don't reach back into this
    // object.
    const FleetFigures fleet = m_fleet;

    // Clears the sums but leaves the description cache alone. Amounts already in the state would
    // otherwise carry into this run's totals.
    def.onStart = [](report::RunContext& run) {
        RunState& s = run.state<RunState>();
        s.revenue = s.cost = s.group = Fixed();
    };

    def.pageHeader = standardHeader(def, QStringLiteral("Profitability Report - Fleet Totals"),
                                    {QStringLiteral("Overall Fleet Miles: ") + formatNumber(MilesMask, fleet.FleetTotalMiles)});

    Band title(QStringLiteral("QRBand1"), 28);
    title.add(report::label({ColCode, 14, 150, 12}, QStringLiteral("Code"), sans(9, true)), QStringLiteral("codeHeading"));
    title.add(report::label({ColQuantity, 14, NumWidth, 12}, QStringLiteral("Quantity"), sans(9, true), Align::Right),
              QStringLiteral("quantityHeading"));
    title.add(report::label({ColAmount, 14, NumWidth, 12}, QStringLiteral("Amount"), sans(9, true), Align::Right),
              QStringLiteral("amountHeading"));
    title.add(report::label({ColPerMile, 2, 60, 12}, QStringLiteral("Fleet"), sans(9, true), Align::Right),
              QStringLiteral("fleetHeading"));
    title.add(report::label({ColPerMile, 14, 60, 12}, QStringLiteral("$/Mile"), sans(9, true), Align::Right),
              QStringLiteral("perMileHeading"));
    title.add(report::label({ColPercent, 2, width - ColPercent, 12}, QStringLiteral("% of"), sans(9, true), Align::Right),
              QStringLiteral("percentHeading"));
    title.add(report::label({ColPercent, 14, width - ColPercent, 12}, QStringLiteral("Total"), sans(9, true), Align::Right),
              QStringLiteral("totalHeading"));
    def.title = std::move(title);

    report::Group group;
    group.name = QStringLiteral("QRGroup2");
    group.field = QStringLiteral("ItemType");
    group.header = Band(QStringLiteral("QRGroup2"), 16);
    group.header.add(report::computedText({ColCode, 2, 200, 12},
                                          [](BandPrint& p) { return itemTypeCaption(p.text(QStringLiteral("ItemType")), false); },
                                          sans(10, true)),
                     QStringLiteral("typeCaption"));
    // Has to run before the type's first line; otherwise the footer would also count the previous
    // type's amounts.
    group.header.beforePrint = [](BandPrint& p) { p.run().state<RunState>().group = Fixed(); };

    Band footer(QStringLiteral("truckGroupFooter"), 18);
    footer.add(report::hRule(ColAmount, 1, width - ColAmount));
    footer.add(report::computedText({ColCode + 20, 4, 200, 12},
                                    [](BandPrint& p) { return itemTypeCaption(p.text(QStringLiteral("ItemType")), true); },
                                    sans(9, true)),
               QStringLiteral("totalCaption"));
    footer.add(report::computedText({ColAmount, 4, NumWidth, 12},
                                    [](BandPrint& p) { return formatNumber(Total, p.run().state<RunState>().group); },
                                    sans(9, true), Align::Right),
               QStringLiteral("groupAmount"));
    footer.add(report::computedText({ColPerMile, 4, 60, 12},
                                    [fleet](BandPrint& p) {
                                        // Divides the group sum instead of adding rounded line
                                        // rates: two amounts of 4.00 over 1000 miles each print as
                                        // 0 per mile, but together they give 0.008, printed as
                                        // 0.01.
                                        return quotientText(Total, p.run().state<RunState>().group, fleet.FleetTotalMiles,
                                                            QStringLiteral("0.00"));
                                    },
                                    sans(9, true), Align::Right),
               QStringLiteral("groupPerMile"));
    footer.add(report::computedText({ColPercent, 4, width - ColPercent, 12},
                                    [](BandPrint& p) {
                                        // A fixed 100 for revenue, whose lines are shares of the
                                        // fleet revenue. Fuel and expense lines are both shares of
                                        // the fleet cost, so neither block stands for the whole
                                        // and the cell stays blank; the summary's total cost row
                                        // carries that percentage.
                                        return isRevenue(p.text(QStringLiteral("ItemType")))
                                                   ? formatNumber(Percent, Fixed::fromInt(100))
                                                   : QString();
                                    },
                                    sans(9, true), Align::Right),
               QStringLiteral("groupPercent"));
    footer.add(report::hRule(ColPercent, 16, width - ColPercent), QStringLiteral("percentRule"));
    footer.beforePrint = [](BandPrint& p) {
        p.setVisible(QStringLiteral("percentRule"), isRevenue(p.text(QStringLiteral("ItemType"))));
    };
    group.footer = std::move(footer);
    def.groups.push_back(std::move(group));

    Band line(QStringLiteral("QRSubDetail1"), 13);
    line.add(report::label({ColCode + 20, 0, 200, 12}, QString(), sans(9)), QStringLiteral("code"));
    // The code item starts empty and is filled here, because its colour has to be set together
    // with its text.
    line.beforePrint = [](BandPrint& p) {
        p.run().state<RunState>().codes.print(p, QStringLiteral("code"), p.text(QStringLiteral("ItemCode")));
    };
    line.add(report::dataField({ColQuantity, 0, NumWidth, 12}, QStringLiteral("Quantity"), Quantity, sans(9), Align::Right),
             QStringLiteral("quantity"));
    line.add(report::dataField({ColAmount, 0, NumWidth, 12}, QStringLiteral("Amount"), AmountMask, sans(9), Align::Right),
             QStringLiteral("amount"));
    line.add(report::computedText({ColPerMile, 0, 60, 12},
                                  [fleet](BandPrint& p) {
                                      return quotientText(AmountMask, amountOf(p.value(QStringLiteral("Amount"))),
                                                          fleet.FleetTotalMiles, QStringLiteral("0"));
                                  },
                                  sans(9), Align::Right),
             QStringLiteral("perMile"));
    line.add(report::computedText({ColPercent, 0, width - ColPercent, 12},
                                  [fleet](BandPrint& p) {
                                      // Revenue lines are measured against the fleet revenue,
                                      // other types against the fleet cost: 500 of 2000 revenue is
                                      // 25.0%, and 300 of fuel within a cost of 1200 is 25.0% as
                                      // well.
                                      const Fixed base = isRevenue(p.text(QStringLiteral("ItemType"))) ? fleet.FleetTotalRevenue
                                                                                                       : fleet.FleetTotalCost;
                                      return quotientText(Percent, amountOf(p.value(QStringLiteral("Amount"))), base,
                                                          QStringLiteral("0"), true);
                                  },
                                  sans(9), Align::Right),
             QStringLiteral("percent"));
    // Adds the row to its block and to one side of the net profit. Any type other than 1REV counts
    // as cost, unknown ones included.
    line.afterPrint = [](BandPrint& p) {
        RunState& s = p.run().state<RunState>();
        const Fixed value = amountOf(p.value(QStringLiteral("Amount")));
        s.group += value;
        (isRevenue(p.text(QStringLiteral("ItemType"))) ? s.revenue : s.cost) += value;
    };
    def.detail = std::move(line);

    Band summary(QStringLiteral("TotalsBand"), 200);
    const auto state = [](BandPrint& p) -> RunState& { return p.run().state<RunState>(); };
    // This helper and the next hold summary by reference, so they must not be called after it is
    // moved into def. The stored callbacks capture state and fleet by value and stay valid when
    // this method returns.
    const auto caption = [&summary](int x, int y, int w, const QString& text, const QString& name, bool bold = true) {
        summary.add(report::label({x, y, w, 12}, text, sans(9, bold)), name);
    };
    const auto value = [&summary](int x, int y, int w, const QString& name, std::function<QString(BandPrint&)> text) {
        summary.add(report::computedText({x, y, w, 12}, std::move(text), sans(9), Align::Right), name);
    };
    caption(ColCode, 6, 150, QStringLiteral("Total Cost:"), QStringLiteral("totalCostCaption"));
    value(ColAmount, 6, NumWidth, QStringLiteral("totalCost"), [state](BandPrint& p) { return formatNumber(AmountMask, state(p).cost); });
    value(ColPerMile, 6, 60, QStringLiteral("totalCostPerMile"), [state, fleet](BandPrint& p) {
        return quotientText(AmountMask, state(p).cost, fleet.FleetTotalMiles, QStringLiteral("0"));
    });
    value(ColPercent, 6, width - ColPercent, QStringLiteral("totalCostPercent"), [state, fleet](BandPrint& p) {
        // The dividend is the sum of the printed lines and the divisor the fleet figure handed in,
        // so this shows 100.0% when the two agree.
        return quotientText(Percent, state(p).cost, fleet.FleetTotalCost, QStringLiteral("0"), true);
    });
    caption(ColCode, 22, 150, QStringLiteral("Net Profit:"), QStringLiteral("netProfitCaption"));
    value(ColAmount, 22, NumWidth, QStringLiteral("netProfit"),
          [state](BandPrint& p) { return formatNumber(AmountMask, state(p).revenue - state(p).cost); });
    value(ColPerMile, 22, 60, QStringLiteral("netProfitPerMile"), [state, fleet](BandPrint& p) {
        return quotientText(Total, state(p).revenue - state(p).cost, fleet.FleetTotalMiles, QStringLiteral("0.00"));
    });
    // The net profit as a share of the revenue (the margin).
    value(ColPercent, 22, width - ColPercent, QStringLiteral("netProfitPercent"), [state, fleet](BandPrint& p) {
        // Revenue of 2000 and cost of 1500 give 500 x 100 / 2000 = 25.0%, provided the fleet
        // revenue is also 2000.
        return quotientText(Percent, state(p).revenue - state(p).cost, fleet.FleetTotalRevenue, QStringLiteral("0"), true);
    });
    caption(ColCode, 46, 200, QStringLiteral("Fleet Summary"), QStringLiteral("fleetSummaryCaption"));
    // One caption and value pair of the fleet summary. The text callback takes the band turn
    // because the two revenue ratios need sums that are complete only at print time.
    struct Figure {
        const char* caption;
        const char* name;
        std::function<QString(BandPrint&)> text;
    };
    // A zero MPG prints as a blank instead of 0.00, through the space in the last section of its
    // mask.
    const std::vector<Figure> figures = {
        {"MPG:", "mpg", [fleet](BandPrint&) { return formatNumber(QStringLiteral("#0.00;; "), fleet.FleetMilesPerGallon); }},
        {"Avg Fuel Cost/Gal:", "fuelCostPerGallon",
         [fleet](BandPrint&) { return formatNumber(Total, fleet.FleetFuelCostPerGallon); }},
        {"Loaded Miles:", "loadedMiles", [fleet](BandPrint&) { return formatNumber(MilesMask, fleet.loadedMiles()); }},
        {"Empty Miles:", "emptyMiles", [fleet](BandPrint&) { return formatNumber(MilesMask, fleet.emptyMiles()); }},
        {"Total Miles:", "totalMiles", [fleet](BandPrint&) { return formatNumber(MilesMask, fleet.FleetTotalMiles); }},
        {"Deadhead %", "deadhead", [fleet](BandPrint&) { return formatNumber(Percent, fleet.FleetDeadheadPct); }},
        {"Rev/Ld Mile:", "revenuePerLoadedMile",
         [state, fleet](BandPrint& p) {
             return quotientText(AmountMask, state(p).revenue, fleet.loadedMiles(), QStringLiteral("0"));
         }},
        {"Rev/Ttl Mile:", "revenuePerMile",
         [state, fleet](BandPrint& p) {
             return quotientText(AmountMask, state(p).revenue, fleet.FleetTotalMiles, QStringLiteral("0"));
         }},
    };
    // Eight rows 14 apart put the last one at 62 + 7 x 14 = 160, ending at 172; the band's height
    // of 200 leaves room for two more.
    int y = 62;
    for (const Figure& f : figures) {
        caption(ColCode + 20, y, 150, QString::fromLatin1(f.caption), QString::fromLatin1(f.name) + QStringLiteral("Caption"),
                false);
        value(ColAmount, y, NumWidth, QString::fromLatin1(f.name), f.text);
        y += 14;
    }
    def.summary = std::move(summary);

    def.pageFooter = standardFooter(def, componentName(), report::PageNumberCaption::PageColon);
    return def;
}

}  // namespace ledgrix::reports::management
