/*
 * Builds a summary report that gives each driver or tractor its own page, setting its amounts and
 * per-mile figures beside the fleet's. The master query supplies one row per item type, and for
 * each row the work table is narrowed to the matching lines. Amounts flow upward through one
 * RunState: lines add to the type's totals, the type footer moves these into revenue or cost, and
 * the closing block prints net earnings and ratios, then clears them. This relies on master rows
 * coming grouped by key, with the 5END row last, since that row triggers the closing block.
 */
#include "reports/management/qr_profitability_breakdown.h"

#include "reports/management/profitability_work_table.h"

#include "data/data_module.h"
#include "data/utility_proc.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "reports/report_text.h"

#include "reports/layout_names.h"
#include <optional>

namespace ledgrix::reports::management {

namespace {

using namespace layout_names;

const QString Cents = QStringLiteral("#,##0.00;;0.00");
const QString WholeMiles = QStringLiteral("###,###,##0;; ");
// Zero as "0": the three mile figures of a summary read alike.
const QString SummaryMiles = QStringLiteral("###,###,##0;;0");

// Amount, DoT $/mile, fleet $/mile, variance.
struct Columns {
    // Totals are kept column by column, so the per-mile totals are sums of the lines' per-mile
    // figures, not amounts divided again by miles.
    Fixed amount, dot, fleet, variance;
    Columns& operator+=(const Columns& o) {
        amount += o.amount;
        dot += o.dot;
        fleet += o.fleet;
        variance += o.variance;
        return *this;
    }
    Columns operator-(const Columns& o) const {
        return {amount - o.amount, dot - o.dot, fleet - o.fleet, variance - o.variance};
    }
};

// The fields live for different spans. type lasts one item type; revenue, cost, the miles and the
// tractor fuel last one driver or tractor; fleetMiles, lastPrintedKey and codes last the whole
// run. A new field has to be cleared where its own span ends.
struct RunState {
    Columns type, revenue, cost;
    Fixed loaded, empty, total, tractorFuelQuantity, tractorFuelAmount;
    Fixed fleetMiles;
    std::optional<std::int64_t> lastPrintedKey;
    ItemCodeDescriptions codes;
};

// A missing cursor and a DetailKey that is not an integer both give 0, the key that the callers
// treat as the fleet and do not print.
std::int64_t keyOf(const report::Cursor* cursor) {
    const report::FieldValue v = cursor ? cursor->value(QStringLiteral("DetailKey")) : report::FieldValue{};
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    return 0;
}

QString typeOf(const report::Cursor* cursor) {
    return cursor ? cursor->text(QStringLiteral("ItemType")).trimmed() : QString();
}

// Master rows of the fleet, mileage rows and end rows print no line.
bool silent(const report::Cursor* master) {
    const QString type = typeOf(master);
    // The 5END test is needed although such a row can carry a real key: it shows only through the
    // totals block, which looks for it separately.
    return keyOf(master) == 0 || type.startsWith(QLatin1Char('0')) || type == QLatin1String("5END");
}

// The number columns are 68 wide and start at least 70 apart, which leaves a gap of two or more.
// Variance instead runs from 465 to the right edge of the content.
constexpr int ColCode = 0, ColQuantity = 170, ColAmount = 245, ColDot = 325, ColFleet = 395, ColVariance = 465,
              NumWidth = 68;

}  // namespace

// Halves move away from zero in both directions, so 1.005 becomes 1.01 and -1.005 becomes -1.01,
// and an amount and its reversal still cancel out.
Fixed roundToCents(Fixed value) { return value.rounded(2, ledgrix::Rounding::HalfAwayFromZero); }

// The master query comes from the caller, the lines from the shared repTempTable. Functions stored
// in the definition capture this form, so it has to outlive the run.
TqrProfitabilityBreakdown::TqrProfitabilityBreakdown(db::Query& master, QObject* owner)
    : ReportForm(QStringLiteral("qrProfitabilityBreakdown"), owner),
      m_master(master),
      m_lines(data::zynDataModule().repTempTable) {}

TqrProfitabilityBreakdown::~TqrProfitabilityBreakdown() = default;

report::ReportDefinition TqrProfitabilityBreakdown::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("Profitability Report - Summary Report"));
    def.data = &m_master;
    const int width = def.contentWidth();
    const bool byDriver = ReportByDriver;

    def.onStart = [](report::RunContext& run) { run.state<RunState>() = RunState{}; };
    def.pageHeader = standardHeader(def, QStringLiteral("Profitability Report - Summary Report"), {IAmShowing, dateRangeIs});

    // Title: prints nothing; the fleet's miles for every group header.
    def.title = Band(QStringLiteral("QRBand1"));
    def.title->beforePrint = [](BandPrint& p) {
        RunState& s = p.run().state<RunState>();
        s = RunState{};
        // Key 0 is the fleet's own mileage row. Its miles are summed here once, since they do not
        // vary from page to page.
        const MileageRow fleet = mileageRow(0);
        s.fleetMiles = fleet.loaded + fleet.empty;
        p.suppress();
    };

    // One page per driver or tractor.
    report::Group group = pageGroup(QStringLiteral("drivertractorgroup"), QStringLiteral("DetailKey"),
                                    Band(QStringLiteral("drivertractorgroup"), 60));
    group.header.add(report::label({ColCode, 4, 70, 12}, byDriver ? QStringLiteral("Driver :") : QStringLiteral("Tractor ID:"),
                                   sans(10, true)),
                     QStringLiteral("resourceCaption"));
    group.header.add(report::computedText({ColCode + 72, 4, 250, 12},
                                          [byDriver](BandPrint& p) { return resourceName(byDriver, keyOf(p.cursor())); },
                                          sans(10, true)),
                     QStringLiteral("resourceName"));
    group.header.add(report::label({330, 4, 120, 12},
                                   byDriver ? QStringLiteral("Total Driver Miles:") : QStringLiteral("Total Tractor Miles:"),
                                   sans(9, true)),
                     QStringLiteral("milesCaption"));
    group.header.add(report::computedText({450, 4, width - 450, 12},
                                          [](BandPrint& p) { return formatNumber(WholeMiles, p.run().state<RunState>().total); },
                                          sans(9), Align::Right),
                     QStringLiteral("miles"));
    group.header.add(report::label({330, 18, 120, 12}, QStringLiteral("Fleet Miles:"), sans(9, true)),
                     QStringLiteral("fleetMilesCaption"));
    group.header.add(report::computedText({450, 18, width - 450, 12},
                                          [](BandPrint& p) { return formatNumber(WholeMiles, p.run().state<RunState>().fleetMiles); },
                                          sans(9), Align::Right),
                     QStringLiteral("fleetMiles"));
    const auto heading = [&group](int x, int y, int w, const QString& text, const QString& name, Align align) {
        group.header.add(report::label({x, y, w, 12}, text, sans(9, true), align), name);
    };
    heading(ColCode, 46, 150, QStringLiteral("Code"), QStringLiteral("codeHeading"), Align::Left);
    heading(ColQuantity, 46, NumWidth, QStringLiteral("Quantity"), QStringLiteral("quantityHeading"), Align::Right);
    heading(ColAmount, 46, NumWidth, QStringLiteral("Amount"), QStringLiteral("amountHeading"), Align::Right);
    heading(ColDot, 34, NumWidth, QStringLiteral("Driver"), QStringLiteral("dotHeading"), Align::Right);
    heading(ColDot, 46, NumWidth, QStringLiteral("$/Mile"), QStringLiteral("dotPerMileHeading"), Align::Right);
    heading(ColFleet, 34, NumWidth, QStringLiteral("Fleet"), QStringLiteral("fleetHeading"), Align::Right);
    heading(ColFleet, 46, NumWidth, QStringLiteral("$/Mile"), QStringLiteral("fleetPerMileHeading"), Align::Right);
    heading(ColVariance, 46, width - ColVariance, QStringLiteral("Variance"), QStringLiteral("varianceHeading"), Align::Right);
    // Loads the mileage that this header's miles cell and the ratios in the closing block read.
    // Fleet rows leave before the lookup, so they print no page heading and leave the figures
    // alone.
    group.header.beforePrint = [](BandPrint& p) {
        const std::int64_t key = keyOf(p.cursor());
        if (key == 0) {
            p.suppress();
            return;
        }
        RunState& s = p.run().state<RunState>();
        const MileageRow row = mileageRow(key);
        s.loaded = row.loaded;
        s.empty = row.empty;
        s.total = row.loaded + row.empty;
    };
    def.groups.push_back(std::move(group));

    // One per item type of the driver or tractor.
    Band detail(QStringLiteral("DoTDetailBand"), 16);
    detail.add(report::computedText({ColCode, 2, 200, 12}, [](BandPrint& p) { return itemTypeCaption(typeOf(p.cursor())); },
                                    sans(10, true)),
               QStringLiteral("typeCaption"));
    detail.beforePrint = [](BandPrint& p) {
        if (silent(p.cursor())) {
            p.suppress();
            return;
        }
        p.run().state<RunState>().type = Columns{};
    };
    def.detail = std::move(detail);

    report::SubDetail lines;
    lines.name = QStringLiteral("QRSubDetail1");
    lines.data = &m_lines;
    // Runs as the master moves. Both ends of the range are the same key and type pair, so just the
    // lines of this driver or tractor and item type remain. The index is chosen first because the
    // range is expressed in its fields.
    lines.onMasterRow = [this](report::RunContext&) {
        db::Table& work = data::zynDataModule().repTempTable;
        const db::Values key = {db::Value(keyOf(&m_master)), db::Value(typeOf(&m_master))};
        work.setIndexName(QStringLiteral("DetailidxItem"));
        work.setRange(key, key);
    };
    lines.band = Band(QStringLiteral("QRSubDetail1"), 13);
    Band& line = lines.band;
    line.add(report::label({ColCode + 20, 0, 150, 12}, QString(), sans(9)), QStringLiteral("code"));
    line.add(report::dataField({ColQuantity, 0, NumWidth, 12}, QStringLiteral("Quantity"), QStringLiteral("#,##0.0;;0.0"),
                               sans(9), Align::Right),
             QStringLiteral("quantity"));
    line.add(report::dataField({ColAmount, 0, NumWidth, 12}, QStringLiteral("Amount"), QStringLiteral("#,##0.00;;0"), sans(9),
                               Align::Right),
             QStringLiteral("amount"));
    line.add(report::dataField({ColDot, 0, NumWidth, 12}, QStringLiteral("DoTDollarMile"), Cents, sans(9), Align::Right),
             QStringLiteral("dotPerMile"));
    line.add(report::dataField({ColFleet, 0, NumWidth, 12}, QStringLiteral("FleetDollarMile"), Cents, sans(9), Align::Right),
             QStringLiteral("fleetPerMile"));
    line.add(report::dataField({ColVariance, 0, width - ColVariance, 12}, QStringLiteral("Variance"), Cents, sans(9),
                               Align::Right),
             QStringLiteral("variance"));
    line.beforePrint = [this](BandPrint& p) {
        if (silent(&m_master)) {
            p.suppress();
            return;
        }
        RunState& s = p.run().state<RunState>();
        s.codes.print(p, QStringLiteral("code"), p.text(QStringLiteral("ItemCode")).trimmed());
        const auto field = [&p](const char* name) { return amountOf(p.value(QString::fromLatin1(name))); };
        // Each line is rounded before it is added, so the total agrees with the cents a reader
        // sees: two lines of 0.334 add to 0.66, not to 0.668, which would show as 0.67.
        s.type += Columns{roundToCents(field("Amount")), roundToCents(field("DoTDollarMile")),
                          roundToCents(field("FleetDollarMile")), roundToCents(field("Variance"))};
        // Only TF lines of type 2FUEL feed the MPG and the fuel cost per gallon; other fuel lines
        // count as cost alone. The unrounded values are kept, as only their quotients are printed.
        if (typeOf(p.cursor()) == QLatin1String("2FUEL") && p.text(QStringLiteral("ItemCode")).trimmed() == QLatin1String("TF")) {
            s.tractorFuelQuantity += field("Quantity");
            s.tractorFuelAmount += field("Amount");
        }
    };

    // The item type's totals, then (child) the driver's or tractor's totals block.
    Band footer(QStringLiteral("truckGroupFooter"), 18);
    footer.add(report::hRule(ColAmount, 1, width - ColAmount));
    footer.add(report::computedText({ColCode + 20, 4, 150, 12},
                                    [this](BandPrint&) { return QStringLiteral("Total ") + itemTypeCaption(typeOf(&m_master)); },
                                    sans(9, true)),
               QStringLiteral("totalCaption"));
    // Takes a pointer to one of the Columns members and returns the text function for it. The
    // total is read at print time, after the lines have been added.
    const auto typeTotal = [](Fixed Columns::*member) {
        return [member](BandPrint& p) { return formatNumber(Cents, p.run().state<RunState>().type.*member); };
    };
    footer.add(report::computedText({ColAmount, 4, NumWidth, 12}, typeTotal(&Columns::amount), sans(9, true), Align::Right),
               QStringLiteral("totalAmount"));
    footer.add(report::computedText({ColDot, 4, NumWidth, 12}, typeTotal(&Columns::dot), sans(9, true), Align::Right),
               QStringLiteral("totalDotPerMile"));
    footer.add(report::computedText({ColFleet, 4, NumWidth, 12}, typeTotal(&Columns::fleet), sans(9, true), Align::Right),
               QStringLiteral("totalFleetPerMile"));
    footer.add(report::computedText({ColVariance, 4, width - ColVariance, 12}, typeTotal(&Columns::variance), sans(9, true),
                                    Align::Right),
               QStringLiteral("totalVariance"));
    footer.beforePrint = [this](BandPrint& p) {
        if (silent(&m_master))
            p.suppress();
    };
    // Waits until the footer has printed, because its cells still read type. Revenue is assigned,
    // while every other type is added to cost: fuel of 300 and a further type of 200 leave cost at
    // 500. A suppressed footer moves nothing.
    footer.afterPrint = [this](BandPrint& p) {
        if (!p.printed())
            return;
        RunState& s = p.run().state<RunState>();
        if (typeOf(&m_master) == QLatin1String("1REV"))
            s.revenue = s.type;
        else
            s.cost += s.type;
        s.type = Columns{};
    };

    Band totals(QStringLiteral("DoT_Totals_Band"), 190);
    const auto state = [](BandPrint& p) -> RunState& { return p.run().state<RunState>(); };
    // caption and cell hold totals by reference and serve only while the band is being built,
    // before it is moved into the footer. The functions stored in the cells run later, so these
    // capture by value.
    const auto caption = [&totals](int x, int y, int w, const QString& text, const QString& name, bool bold = true) {
        totals.add(report::label({x, y, w, 12}, text, sans(9, bold)), name);
    };
    const auto cell = [&totals](int x, int y, int w, const QString& name, std::function<QString(BandPrint&)> text) {
        totals.add(report::computedText({x, y, w, 12}, std::move(text), sans(9), Align::Right), name);
    };
    // Adds one row of four cells whose names join the prefix and suffix, as in costAmount. values
    // is asked again for every cell as it prints, and so sees the final sums.
    const auto fourColumns = [&](int y, const QString& prefix, std::function<Columns(RunState&)> values) {
        const struct {
            int x;
            int w;
            const char* suffix;
            Fixed Columns::*member;
        } cols[] = {{ColAmount, NumWidth, "Amount", &Columns::amount},
                    {ColDot, NumWidth, "DotPerMile", &Columns::dot},
                    {ColFleet, NumWidth, "FleetPerMile", &Columns::fleet},
                    {ColVariance, width - ColVariance, "Variance", &Columns::variance}};
        for (const auto& c : cols) {
            cell(c.x, y, c.w, prefix + QString::fromLatin1(c.suffix), [values, member = c.member](BandPrint& p) {
                return formatNumber(Cents, values(p.run().state<RunState>()).*member);
            });
        }
    };
    caption(ColCode, 6, 150, QStringLiteral("Overall Cost:"), QStringLiteral("overallCostCaption"));
    fourColumns(6, QStringLiteral("cost"), [](RunState& s) { return s.cost; });
    caption(ColCode, 20, 150, QStringLiteral("Net Earnings:"), QStringLiteral("netEarningsCaption"));
    // Each column is subtracted separately: revenue of 2,000 and cost of 1,500 give a net amount
    // of 500, and the per-mile columns are treated alike. This takes costs as positive amounts.
    fourColumns(20, QStringLiteral("net"), [](RunState& s) { return s.revenue - s.cost; });
    caption(ColCode, 42, 200, QStringLiteral("Driver / Tractor Summary"), QStringLiteral("summaryCaption"));
    const auto ratio = [](const QString& mask, Fixed a, Fixed b, const QString& zero, bool percent = false) {
        return quotientText(mask, a, b, zero, percent);
    };
    struct Figure {
        const char* caption;
        const char* name;
        std::function<QString(BandPrint&)> text;
    };
    // With 800 loaded and 200 empty miles, 160 gallons of tractor fuel bought for 600 and revenue
    // of 2,000, the ratios come to 6.25 MPG, 3.75 per gallon, 20 percent deadhead, 2.50 per loaded
    // mile and 2.00 per mile overall.
    const std::vector<Figure> figures = {
        {"MPG:", "mpg",
         [state, ratio](BandPrint& p) {
             return ratio(QStringLiteral("##0.00;"), state(p).total, state(p).tractorFuelQuantity, QStringLiteral("0.00"));
         }},
        {"Avg Fuel Cost/Gal:", "fuelCostPerGallon",
         [state, ratio](BandPrint& p) {
             return ratio(QStringLiteral("##0.00;;0.00"), state(p).tractorFuelAmount, state(p).tractorFuelQuantity,
                          QStringLiteral("0.00"));
         }},
        {"Loaded Miles:", "loadedMiles", [state](BandPrint& p) { return formatNumber(SummaryMiles, state(p).loaded); }},
        {"Empty Miles:", "emptyMiles", [state](BandPrint& p) { return formatNumber(SummaryMiles, state(p).empty); }},
        {"Total Miles:", "totalMiles", [state](BandPrint& p) { return formatNumber(SummaryMiles, state(p).total); }},
        {"Deadhead %", "deadhead",
         [state, ratio](BandPrint& p) {
             return ratio(QStringLiteral("##0.0%;;0"), state(p).empty, state(p).total, QStringLiteral("0"), true);
         }},
        {"Rev/Ld Mile:", "revenuePerLoadedMile",
         [state, ratio](BandPrint& p) {
             return ratio(QStringLiteral("##0.00;"), state(p).revenue.amount, state(p).loaded, QStringLiteral("0.00"));
         }},
        {"Rev/Ttl Mile:", "revenuePerMile",
         [state, ratio](BandPrint& p) {
             return ratio(QStringLiteral("##0.00;"), state(p).revenue.amount, state(p).total, QStringLiteral("0.00"));
         }},
    };
    // Eight figures at 13 apart end at 162, the note starts at 166, and the band is 190 high.
    // Adding a figure moves the note down by 13, so the height has to grow with it.
    int y = 58;
    for (const Figure& f : figures) {
        caption(ColCode + 20, y, 150, QString::fromLatin1(f.caption), QString::fromLatin1(f.name) + QStringLiteral("Caption"),
                false);
        cell(ColAmount, y, NumWidth, QString::fromLatin1(f.name), f.text);
        y += 13;
    }
    totals.add(report::memo({ColCode, y + 4, width, 12},
                            QStringLiteral("Note: Overall Cost and Net Earnings totals are the sums / differences of their "
                                           "respective\r\ncolumns.  Rounding may cause these totals to vary slightly from "
                                           "the sums / \r\ndifferences of the totals."),
                            sans(8)),
               QStringLiteral("note"));
    // The block hangs under the type footer, which is silent on the 5END row that triggers it.
    // Without this flag the suppressed parent would take the block with it.
    totals.printWhenParentSuppressed = true;
    totals.beforePrint = [this](BandPrint& p) {
        RunState& s = p.run().state<RunState>();
        const std::int64_t key = keyOf(&m_master);
        // The block prints when the master stands on a 5END row, the key is not the fleet's, and
        // the last block printed was not for the same key. Remembering the key keeps a second 5END
        // row from repeating the block with cleared totals.
        if (typeOf(&m_master) != QLatin1String("5END") || key == 0 || (s.lastPrintedKey && *s.lastPrintedKey == key)) {
            p.suppress();
            return;
        }
        s.lastPrintedKey = key;
    };
    totals.afterPrint = [](BandPrint& p) {
        // The block is also reached after the other item types, where it is suppressed. Clearing
        // then would lose the revenue and costs gathered so far.
        if (!p.printed())
            return;
        RunState& s = p.run().state<RunState>();
        s.revenue = s.cost = Columns{};
        // The tractor fuel has no other reset between pages and would otherwise run on into the
        // next driver or tractor; the miles are loaded again by its group header.
        s.loaded = s.empty = s.total = s.tractorFuelQuantity = s.tractorFuelAmount = Fixed();
    };
    footer.addChild(std::move(totals));
    lines.footer = std::move(footer);
    def.subDetails.push_back(std::move(lines));

    def.pageFooter = standardFooter(def, componentName(), report::PageNumberCaption::PageColon);
    return def;
}

}  // namespace ledgrix::reports::management
