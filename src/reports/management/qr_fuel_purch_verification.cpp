/*
 * Prints the detail report as lines of fixed-pitch text, one for each purchase, with columns made
 * by padding each field to a set width. The heading, purchase and totals lines are built by
 * separate functions that have to agree on those widths, while the sort chosen in the options
 * decides the order of the leading columns. As the report runs, the detail band adds each purchase
 * to the group sums, the group footer prints them and moves them into the grand sums, and the
 * summary band prints those. The sums live in the run's FuelDetailState, reset by the title band.
 */
#include "reports/management/qr_fuel_purch_verification.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "platform/ui/date_texts.h"
#include "reports/report_text.h"

namespace ledgrix::reports::management {

namespace {

using report::Band;
using report::BandPrint;
using report::Font;

const QString QuantityMask = QStringLiteral("#,###,##0.000;;0.000");
const QString AmountMask = QStringLiteral("#,###,##0.00;;0.00");
const QString TotalMask = QStringLiteral("#,###,##0.00;;0.0");

QString left(const QString& text, int width) { return column(text, width, Justify::Left); }
QString right(const QString& text, int width) { return column(text, width, Justify::Right); }

// Strips blanks from the end only; the leading ones have to stay because they push the text of a
// totals line under its column. A line of nothing but blanks becomes empty.
QString trimRight(QString text) {
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

// "%-15s %-20s %2s %9s %6s %8s %-20s": invoice, city, code, quantity, price, amount, trip.
QString purchaseTail(const FuelPurchase& p) {
    return left(p.invoice, 15) + QLatin1Char(' ') + left(p.city, 20) + QLatin1Char(' ') + right(p.code, 2) +
           QLatin1Char(' ') + right(parenTrimmed(QuantityMask, p.quantity), 9) + QLatin1Char(' ') +
           right(parenTrimmed(QuantityMask, p.pricePerUnit), 6) + QLatin1Char(' ') +
           right(parenTrimmed(AmountMask, p.amountPaid), 8) + QLatin1Char(' ') + left(p.tripId, 20);
}

// "%-15s %-20s %2s %-9s %-6s %-8s %-20s" of the heading words.
QString headingTail() {
    // Uses the widths of purchaseTail in the same order, 86 characters with the separators, so a
    // width changed there must change here. The number headings are left-justified although their
    // values are right-justified.
    return left(QStringLiteral("Invoice"), 15) + QLatin1Char(' ') + left(QStringLiteral("City"), 20) +
           QLatin1Char(' ') + right(QStringLiteral("FT"), 2) + QLatin1Char(' ') + left(QStringLiteral("Quantity"), 9) +
           QLatin1Char(' ') + left(QStringLiteral("PPG"), 6) + QLatin1Char(' ') + left(QStringLiteral("Amt Pd"), 8) +
           QLatin1Char(' ') + left(QStringLiteral("Trip"), 20);
}

ledgrix::Fixed fixedOf(const BandPrint& p, const char* field) { return amountOf(p.value(QString::fromLatin1(field))); }
QString textOf(const BandPrint& p, const char* field) { return p.text(QString::fromLatin1(field)).trimmed(); }

// Per generation: the group and grand sums of quantity and amount.
struct FuelDetailState {
    ledgrix::Fixed groupQuantity, groupAmount, grandQuantity, grandAmount;
};

}  // namespace

// Each order pads the same four fields to 5, 10, 20 and 25 characters, which makes 63 with the
// three blanks between them. The tail therefore starts at the same place in every order, and one
// pair of totals lines fits them all. A new FuelSort value needs a case here and in
// fuelHeadingLine, since without one the head stays empty.
QString fuelPurchaseLine(FuelSort sort, const FuelPurchase& p) {
    const QString date = ui::longDate(p.date);
    const QString sp = QStringLiteral(" ");
    QString head;
    switch (sort) {
    case FuelSort::StateDateTractor:  // "%-5s %10s %-20s %-25s "
        head = left(p.state, 5) + sp + right(date, 10) + sp + left(p.truckId, 20) + sp + left(p.truckStop, 25);
        break;
    case FuelSort::StateTruckStopDateTractor:  // "%-5s %-25s %-10s %-20s "
        head = left(p.state, 5) + sp + left(p.truckStop, 25) + sp + left(date, 10) + sp + left(p.truckId, 20);
        break;
    case FuelSort::StateTractor:  // "%-5s %-20s %-10s %-25s "
        head = left(p.state, 5) + sp + left(p.truckId, 20) + sp + left(date, 10) + sp + left(p.truckStop, 25);
        break;
    case FuelSort::TractorState:  // "%-20s %5s %-10s %-25s "
        head = left(p.truckId, 20) + sp + right(p.state, 5) + sp + left(date, 10) + sp + left(p.truckStop, 25);
        break;
    }
    return head + sp + purchaseTail(p);
}

// Must follow the column order and widths of fuelPurchaseLine case by case, or the words stand
// over the wrong values. "State" fills its 5 characters exactly, so its justification makes no
// difference.
QString fuelHeadingLine(FuelSort sort) {
    const QString sp = QStringLiteral(" ");
    QString head;
    switch (sort) {
    case FuelSort::StateDateTractor:
        head = right(QStringLiteral("State"), 5) + sp + left(QStringLiteral("Date"), 10) + sp +
               left(QStringLiteral("Tractor"), 20) + sp + left(QStringLiteral("Truckstop"), 25);
        break;
    case FuelSort::StateTruckStopDateTractor:
        head = right(QStringLiteral("State"), 5) + sp + left(QStringLiteral("Truckstop"), 25) + sp +
               left(QStringLiteral("Date"), 10) + sp + left(QStringLiteral("Tractor"), 20);
        break;
    case FuelSort::StateTractor:
        head = right(QStringLiteral("State"), 5) + sp + left(QStringLiteral("Tractor"), 20) + sp +
               left(QStringLiteral("Date"), 10) + sp + left(QStringLiteral("Truckstop"), 25);
        break;
    case FuelSort::TractorState:
        head = left(QStringLiteral("Tractor"), 20) + sp + left(QStringLiteral("State"), 5) + sp +
               left(QStringLiteral("Date"), 10) + sp + left(QStringLiteral("Truckstop"), 25);
        break;
    }
    return trimRight(head + sp + headingTail());
}

// The blank columns repeat the widths of a purchase line, so the caption starts in the city
// column, after 80 characters, and the quantity fills the same 9 characters after 104. The price
// gap is 5 wide instead of 6 and the amount 9 instead of 8, which gives the total one more digit
// while both amounts still end at character 129.
QString fuelTotalsLine(ledgrix::Fixed quantity, ledgrix::Fixed amount) {
    // "%5s %-10s %-20s %-25s %-15s %-20s %2s %9s %-5s %9s %-20s"
    const QString sp = QStringLiteral(" ");
    return trimRight(right({}, 5) + sp + left({}, 10) + sp + left({}, 20) + sp + left({}, 25) + sp + left({}, 15) + sp +
                     left(QStringLiteral("---------- Totals"), 20) + sp + right({}, 2) + sp +
                     right(parenTrimmed(TotalMask, quantity), 9) + sp + left({}, 5) + sp +
                     right(parenTrimmed(TotalMask, amount), 9) + sp + left({}, 20));
}

// The second column shrinks from 10 to 6 and the quantity grows from 9 to 13. The two changes
// cancel out: the caption starts 4 characters further left than in a group line, but quantity and
// amount end in the same places. Change one of these widths only together with the other.
QString fuelGrandTotalsLine(ledgrix::Fixed quantity, ledgrix::Fixed amount) {
    // "%5s %-6s %-20s %-25s %-15s %-20s %2s %13s %-5s %9s %-20s"
    const QString sp = QStringLiteral(" ");
    return trimRight(right({}, 5) + sp + left({}, 6) + sp + left({}, 20) + sp + left({}, 25) + sp + left({}, 15) + sp +
                     left(QStringLiteral("Grand Totals"), 20) + sp + right({}, 2) + sp +
                     right(parenTrimmed(TotalMask, quantity), 13) + sp + left({}, 5) + sp +
                     right(parenTrimmed(TotalMask, amount), 9) + sp + left({}, 20));
}

// The rows come from the data module's shared adhoc dataset, and nothing in this class gives it a
// query. The options kept here shape the headings, the column order and the page breaks; they do
// not select rows.
TqrFuelPurchVerification::TqrFuelPurchVerification(const FuelVerificationOptions& options, QObject* owner)
    : ReportForm(QStringLiteral("qrFuelPurchVerification"), owner),
      m_options(options),
      m_rows(data::zynDataModule().adhoc) {}

TqrFuelPurchVerification::~TqrFuelPurchVerification() = default;

report::ReportDefinition TqrFuelPurchVerification::definition() {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = QStringLiteral("Fuel Purchase Verification Detail Report");
    // Set before standardHeader and contentWidth are called, since both work from the definition
    // as it stands at that point.
    def.options.page.orientation = report::Orientation::Landscape;
    def.data = &m_rows;
    def.pageHeader = standardHeader(def, QStringLiteral("Fuel Purchase Verification Detail Report"),
                                    {fuelTypeLine(m_options.fuelType), fuelSortLine(m_options.sort),
                                     fuelDateLine(m_options)});
    const int width = def.contentWidth();
    // The purchase, heading and totals lines need a fixed-pitch font, because blanks alone hold
    // their columns in place.
    const Font fixed = Font::fixed(8);
    // Copied to a local so that the callbacks below capture the value and not the form.
    const FuelSort sort = m_options.sort;

    def.title = Band(QStringLiteral("QRBand3"));
    // Clears the sums ahead of the first purchase; the band itself is suppressed and serves no
    // other purpose.
    def.title->beforePrint = [](BandPrint& p) {
        p.run().state<FuelDetailState>() = FuelDetailState{};
        p.suppress();
    };

    report::Group group;
    group.name = QStringLiteral("BreakGroup");
    group.field = QStringLiteral("BreakField");
    group.options.newPage = m_options.newPage;
    group.header = Band(QStringLiteral("BreakGroup"), 30);
    // The caption is computed as the header prints because it names the current BreakField value.
    // Three of the four sorts lead with the state, so only TractorState changes the word. The
    // heading line below depends on the sort alone and is built once.
    group.header.add(report::computedText(
                         {0, 2, width, 11},
                         [sort](BandPrint& p) {
                             return (sort == FuelSort::TractorState ? QStringLiteral("Tractor: ")
                                                                    : QStringLiteral("State: ")) +
                                    textOf(p, "BreakField");
                         },
                         Font::sans(9, true)),
                     QStringLiteral("groupCaption"));
    group.header.add(report::label({0, 15, width, 11}, fuelHeadingLine(sort), fixed), QStringLiteral("heading"));
    group.header.add(report::hRule(0, 28, width));
    Band footer(QStringLiteral("breakGroupFooter"), 14);
    footer.add(report::label({0, 1, width, 11}, QString(), fixed), QStringLiteral("groupTotals"));
    // The group sums are printed first, then added to the grand sums, then cleared. Clearing
    // earlier would print zeros, and leaving it out would carry one group into the next and count
    // it twice in the grand totals.
    footer.beforePrint = [](BandPrint& p) {
        FuelDetailState& s = p.run().state<FuelDetailState>();
        p.setText(QStringLiteral("groupTotals"), fuelTotalsLine(s.groupQuantity, s.groupAmount));
        s.grandQuantity += s.groupQuantity;
        s.grandAmount += s.groupAmount;
        s.groupQuantity = ledgrix::Fixed();
        s.groupAmount = ledgrix::Fixed();
    };
    group.footer = std::move(footer);
    def.groups.push_back(std::move(group));

    Band detail(QStringLiteral("QRBand2"), 11);
    detail.add(report::label({0, 0, width, 11}, QString(), fixed), QStringLiteral("line"));
    // Collects the fields into a FuelPurchase so that fuelPurchaseLine can arrange them without
    // knowing the dataset.
    detail.beforePrint = [sort](BandPrint& p) {
        FuelPurchase purchase;
        purchase.state = textOf(p, "StateID");
        purchase.date = dateOf(p.value(QStringLiteral("LogDate")));
        purchase.truckId = textOf(p, "TruckID");
        purchase.truckStop = textOf(p, "TruckStop");
        purchase.invoice = textOf(p, "InvoiceNumber");
        purchase.city = textOf(p, "City");
        purchase.code = textOf(p, "ItemCode");
        purchase.quantity = fixedOf(p, "FuelQuantity");
        purchase.pricePerUnit = fixedOf(p, "PricePerUnit");
        purchase.amountPaid = fixedOf(p, "AmountPaid");
        purchase.tripId = textOf(p, "TripID");
        p.setText(QStringLiteral("line"), fuelPurchaseLine(sort, purchase));
        FuelDetailState& s = p.run().state<FuelDetailState>();
        // Adds the field values, not the formatted texts. Purchases of 100 for 350.00 and 50 for
        // 180.00 leave 150 and 530.00 for the footer. The price is not summed, which is why the
        // totals lines leave its column blank.
        s.groupQuantity += purchase.quantity;
        s.groupAmount += purchase.amountPaid;
    };
    def.detail = std::move(detail);

    Band summary(QStringLiteral("QRBand5"), 16);
    summary.add(report::label({0, 3, width, 11}, QString(), fixed), QStringLiteral("grandTotals"));
    // Reads the grand sums alone, so it relies on the last group's footer having run before it.
    summary.beforePrint = [](BandPrint& p) {
        const FuelDetailState& s = p.run().state<FuelDetailState>();
        p.setText(QStringLiteral("grandTotals"), fuelGrandTotalsLine(s.grandQuantity, s.grandAmount));
    };
    def.summary = std::move(summary);
    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::management
