/*
 * Lays out the summary report as bands whose callbacks work out the figures while it prints. Each
 * detail row is read from the cursor, shown and added to the group sums; the group footer shows
 * those sums, moves them into the grand sums and clears them; the summary band shows the grand
 * sums. Both sets live in the run's TotalsState, which the title band resets first, so the figures
 * depend on the bands being handled in that order.
 */
#include "reports/management/qr_fuel_purch_ver_totals.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "reports/layout_names.h"
#include "reports/report_text.h"

namespace ledgrix::reports::management {

namespace {

using namespace layout_names;

const QString GallonMask = QStringLiteral("###,##0.00;;0");
const QString CostMask = QStringLiteral("$#,##0.00;;0");
const QString PriceMask = QStringLiteral("$0.00;;0");

// One shape serves a single row, a group and the whole report. tfPrices and rfPrices add up the
// rows' average prices, so beyond a single row they are not prices until divided by tfPriced or
// rfPriced.
struct Sums {
    ledgrix::Fixed tfGallons, tfCost, tfPrices, rfGallons, rfCost, rfPrices, totalCost;
    int tfPriced = 0;  // rows whose tractor average price is above zero
    int rfPriced = 0;  // rows whose reefer average price is above zero
    // A field added to Sums has to be added here too, or it stays zero in the group and grand
    // totals.
    void add(const Sums& o) {
        tfGallons += o.tfGallons;
        tfCost += o.tfCost;
        tfPrices += o.tfPrices;
        rfGallons += o.rfGallons;
        rfCost += o.rfCost;
        rfPrices += o.rfPrices;
        totalCost += o.totalCost;
        tfPriced += o.tfPriced;
        rfPriced += o.rfPriced;
    }
};

// A row counts in group first and reaches grand when the footer of its group prints.
struct TotalsState {
    Sums group;
    Sums grand;
};

// A missing price, such as averageOf gives when no row was priced, prints as a plain 0, the same
// text that ends PriceMask.
QString price(std::optional<ledgrix::Fixed> value) {
    return value ? formatNumber(PriceMask, *value) : QStringLiteral("0");
}

// Prices of 3.10, 3.30 and 0 arrive as a sum of 6.40 and a count of 2, which gives 3.20. A count
// of zero gives nothing, so there is no division by zero.
std::optional<ledgrix::Fixed> averageOf(ledgrix::Fixed sum, int count) {
    if (count == 0)
        return std::nullopt;
    return quotient(sum, ledgrix::Fixed::fromInt(count), 2);
}

// The seven value columns: x and width.
struct Column {
    int x;
    int width;
    const char* name;
    const char* head1;
    const char* head2;
};
// Each column starts two points after the one before it ends (150 + 55 + 2 = 207), and the last
// ends at 540. The names must match those setValues writes, apart from the prefix.
constexpr Column Values[] = {
    {150, 55, "tfGal", "Tractor", "Fuel Gal"},  {207, 55, "tfCost", "Tractor", "Fuel Cost"},
    {264, 50, "tfPrice", "Tractor", "Fuel $/Gal"}, {316, 55, "rfGal", "Reefer", "Fuel Gal"},
    {373, 55, "rfCost", "Reefer", "Fuel Cost"},   {430, 50, "rfPrice", "Reefer", "Fuel $/Gal"},
    {482, 58, "totalCost", "Total", "Fuel Cost"},
};

// The prefix keeps the same seven names apart in the detail, group footer and summary bands. The
// labels start empty and get their text from setValues when the band prints.
void addValueItems(Band& band, const QString& prefix, const Font& font, int y) {
    for (const Column& c : Values)
        band.add(report::label({c.x, y, c.width, 11}, QString(), font, Align::Right),
                 prefix + QString::fromLatin1(c.name));
}

// The two prices come in as finished text because each band derives them in its own way; the other
// five values are formatted straight from the sums.
void setValues(BandPrint& p, const QString& prefix, const Sums& s, const QString& tfPrice, const QString& rfPrice) {
    p.setText(prefix + QStringLiteral("tfGal"), formatNumber(GallonMask, s.tfGallons));
    p.setText(prefix + QStringLiteral("tfCost"), formatNumber(CostMask, s.tfCost));
    p.setText(prefix + QStringLiteral("tfPrice"), tfPrice);
    p.setText(prefix + QStringLiteral("rfGal"), formatNumber(GallonMask, s.rfGallons));
    p.setText(prefix + QStringLiteral("rfCost"), formatNumber(CostMask, s.rfCost));
    p.setText(prefix + QStringLiteral("rfPrice"), rfPrice);
    p.setText(prefix + QStringLiteral("totalCost"), formatNumber(CostMask, s.totalCost));
}

}  // namespace

TqrFuelPurchVerTotals::TqrFuelPurchVerTotals(const FuelVerificationOptions& options, QObject* owner)
    : ReportForm(QStringLiteral("qrFuelPurchVerTotals"), owner),
      m_options(options),
      m_rows(data::zynDataModule().repTempTable) {}

TqrFuelPurchVerTotals::~TqrFuelPurchVerTotals() = default;

// The definition points at m_rows, so this form has to live as long as the definition is in use.
// The callbacks capture at most a copied flag, never the form itself.
report::ReportDefinition TqrFuelPurchVerTotals::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("Fuel Purchase Verification Summary Report"));
    def.data = &m_rows;
    def.pageHeader = standardHeader(def, QStringLiteral("Fuel Purchase Verification Summary Report"),
                                    {fuelTypeLine(m_options.fuelType), fuelSortLine(m_options.sort),
                                     fuelDateLine(m_options)});
    const int width = def.contentWidth();
    const Font head = Font::sans(8, true);
    const Font body = Font::sans(8);
    const bool stateFirst = !m_options.tractorFirst();

    def.title = Band(QStringLiteral("titleBand"));
    // Zeroes both sets of sums before the first row; the band exists for this step and is
    // suppressed, so it takes no part in the printed page.
    def.title->beforePrint = [](BandPrint& p) {
        p.run().state<TotalsState>() = TotalsState{};
        p.suppress();
    };

    report::Group group;
    group.name = QStringLiteral("breakGroup");
    group.field = QStringLiteral("BreakField");
    group.options.newPage = m_options.newPage;
    group.header = Band(QStringLiteral("breakGroup"), 26);
    const QString first = stateFirst ? QStringLiteral("State") : QStringLiteral("Tractor");
    const QString second = stateFirst ? QStringLiteral("Tractor") : QStringLiteral("State");
    group.header.add(report::label({0, 2, 60, 11}, first, head), QStringLiteral("head1"));
    group.header.add(report::label({0, 13, 60, 11}, QStringLiteral("ID"), head));
    group.header.add(report::label({70, 2, 70, 11}, second, head), QStringLiteral("head2"));
    group.header.add(report::label({70, 13, 70, 11}, QStringLiteral("ID"), head));
    for (const Column& c : Values) {
        group.header.add(report::label({c.x, 2, c.width, 11}, QString::fromLatin1(c.head1), head, Align::Right));
        group.header.add(report::label({c.x, 13, c.width, 11}, QString::fromLatin1(c.head2), head, Align::Right));
    }
    group.header.add(report::hRule(0, 25, width));

    Band footer(QStringLiteral("groupFooterBand"), 16);
    footer.add(report::label({0, 3, 140, 11}, QStringLiteral("Totals"), head));
    addValueItems(footer, QStringLiteral("group_"), head, 3);
    // g refers to st.group itself, so it must be printed and added to grand before it is cleared.
    // A group with 100 gallons for 350.00 shows 3.50, whatever its rows' average prices are.
    footer.beforePrint = [](BandPrint& p) {
        TotalsState& st = p.run().state<TotalsState>();
        const Sums& g = st.group;
        setValues(p, QStringLiteral("group_"), g, price(quotient(g.tfCost, g.tfGallons, 2)),
                  price(quotient(g.rfCost, g.rfGallons, 2)));
        st.grand.add(g);
        st.group = Sums{};
    };
    group.footer = std::move(footer);
    def.groups.push_back(std::move(group));

    Band detail(QStringLiteral("detailBand"), 12);
    // With the state first its column sits 15 points to the right.
    detail.add(report::label({stateFirst ? 15 : 0, 0, 60, 11}, QString(), body), QStringLiteral("id1"));
    detail.add(report::label({70, 0, 78, 11}, QString(), body), QStringLiteral("id2"));
    addValueItems(detail, QString(), body, 0);
    detail.beforePrint = [stateFirst](BandPrint& p) {
        const QString state = p.text(QStringLiteral("StateId")).trimmed();
        const QString truck = p.text(QStringLiteral("TruckId")).trimmed();
        p.setText(QStringLiteral("id1"), stateFirst ? state : truck);
        p.setText(QStringLiteral("id2"), stateFirst ? truck : state);
        Sums row;
        row.tfGallons = amountOf(p.value(QStringLiteral("TotalTFQty")));
        row.tfCost = amountOf(p.value(QStringLiteral("TotalTFAmtPd")));
        row.tfPrices = amountOf(p.value(QStringLiteral("AvgTFAmtPd")));
        row.rfGallons = amountOf(p.value(QStringLiteral("TotalRFQty")));
        row.rfCost = amountOf(p.value(QStringLiteral("TotalRFAmtPd")));
        row.rfPrices = amountOf(p.value(QStringLiteral("AvgRFAmtPd")));
        // The total is computed from the two costs rather than read from the table, so it agrees
        // with the columns beside it.
        row.totalCost = row.tfCost + row.rfCost;
        // A row without reefer fuel, with a price of 0, adds nothing to the price sum and is left
        // out of the divisor, so it does not pull the grand average down.
        row.tfPriced = row.tfPrices > ledgrix::Fixed() ? 1 : 0;
        row.rfPriced = row.rfPrices > ledgrix::Fixed() ? 1 : 0;
        setValues(p, QString(), row, formatNumber(PriceMask, row.tfPrices), formatNumber(PriceMask, row.rfPrices));
        p.run().state<TotalsState>().group.add(row);
    };
    def.detail = std::move(detail);

    Band summary(QStringLiteral("summaryBand"), 18);
    summary.add(report::label({0, 4, 140, 11}, QStringLiteral("Grand Totals"), head));
    addValueItems(summary, QStringLiteral("grand_"), head, 4);
    // The grand price weighs every priced row alike: 100 gallons at 3.00 and 10 gallons at 4.00
    // show 3.50, although cost over gallons would be 3.09. It therefore need not match the grand
    // cost and gallons on the same line.
    summary.beforePrint = [](BandPrint& p) {
        const Sums& g = p.run().state<TotalsState>().grand;
        setValues(p, QStringLiteral("grand_"), g, price(averageOf(g.tfPrices, g.tfPriced)),
                  price(averageOf(g.rfPrices, g.rfPriced)));
    };
    def.summary = std::move(summary);
    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::management
