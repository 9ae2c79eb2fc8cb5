/*
 * Lays out New York's highway use tax report as a landscape table with a line per tractor,
 * followed by column totals and the details of the calculation. definition() gives the report a
 * walker over the stored lines; while it prints, a Walk kept in the run's state holds the current
 * line and the sums so far. The detail band adds to those sums just before it prints, and the
 * summary reads them afterwards, so the totals depend on the details having gone first.
 */
#include "tax/qr_ny_tax_report_form.h"

#include "platform/report/run_context.h"
#include "platform/ui/date_texts.h"
#include "tax/state_tax_form_layout.h"

#include "reports/layout_names.h"
#include <functional>

namespace ledgrix::tax {

namespace {

using namespace reports::layout_names;

// The last section of a mask is the text of a zero: miles print 0 and taxes 0.00, so a tractor
// without unladen miles still shows figures in those columns.
const QString WeightMask = QStringLiteral("###,###");
const QString MilesMask = QStringLiteral("#,###,##0;;0");
// Rates print with the five decimals the tax was worked with.
const QString RateMask = QStringLiteral("#,###,##0.00000;;0.0000");
const QString TaxMask = QStringLiteral("#,###,##0.00;;0.00");

// Per generation: the line on the detail band and the column totals, which
// add the cents each line prints.
struct Walk : form::LineWalk<NewYorkLine> {
    Fixed totalF, totalI;
};

// The printed column and its total both go through this function and columnI, so they cannot drift
// apart. Two lines of 10.004 print as 10.00 each and total 20.00, although the exact sum is
// 20.008.
Fixed columnF(const NewYorkLine& l) { return l.TaxDue.cents(); }
Fixed columnI(const NewYorkLine& l) { return l.OtherTax.cents(); }

}  // namespace

// An unknown interval type gives an empty text, so the calculation period in the summary then
// prints as a caption without a value.
QString newYorkPeriodName(const QString& intervalType) {
    if (intervalType == QLatin1String("A")) return QStringLiteral("Annual");
    if (intervalType == QLatin1String("M")) return QStringLiteral("Month");
    if (intervalType == QLatin1String("Q")) return QStringLiteral("Quarter");
    return QString();
}

TqrNYTaxReportForm::TqrNYTaxReportForm(NewYorkReturn data, QObject* owner)
    : ReportForm(QStringLiteral("qrNYTaxReportForm"), owner), m_data(std::move(data)) {}

TqrNYTaxReportForm::~TqrNYTaxReportForm() = default;

report::ReportDefinition TqrNYTaxReportForm::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("New York Highway Use Tax Report"));
    def.options.page.orientation = report::Orientation::Landscape;
    // The walker gets a pointer into m_data and not a copy, so this form has to outlive the
    // printing of the definition it returns.
    const std::vector<NewYorkLine>* lines = &m_data.lines;
    def.needData = form::walkLines<Walk>(lines);
    const Font body = Font::sans(8);
    const Font bold = Font::sans(8, true);

    Band header(QStringLiteral("pageHeader"), 96);
    header.add(report::label({0, 0, 200, 14}, QStringLiteral("New York"), Font::sans(12, true)));
    header.add(report::label({0, 14, 260, 14}, QStringLiteral("Highway Use Tax Report"), Font::sans(11, true)));
    // The company name is asked for when the definition is built, while the tax lines are those
    // handed to the constructor.
    header.add(report::label({300, 0, def.contentWidth() - 300, 14}, readReturnCompany().Name, Font::sans(11, true)),
               QStringLiteral("companyName"));
    form::pair(header, 600, 14, 60, QStringLiteral("Tax Year"), QString::number(m_data.taxYear),
               QStringLiteral("taxYear"), 50);
    // The two brackets span the columns beneath them: 300 to 500 covers d, e and f, and 510 to 710
    // covers g, h and i. Moving a column means moving its bracket, its head and its detail column
    // together.
    header.add(report::label({300, 38, 200, 11}, QStringLiteral("|------------------Laden------------------|"), bold,
                             Align::Center));
    header.add(report::label({510, 38, 200, 11}, QStringLiteral("|-----------------Unladen-----------------|"), bold,
                             Align::Center));
    const form::ColumnHead heads[] = {
        {0, 70, "", "Truck\nID"},
        {72, 70, "a", "Permit\nNumber"},
        {144, 70, "b", "Gross\nWeight"},
        {216, 70, "c", "Unloaded\nWeight"},
        {300, 70, "d", "NY Taxable\nMiles"},
        {370, 60, "e", "Tax\nRate"},
        {430, 70, "f", "Tax"},
        {510, 70, "g", "NY Taxable\nMiles"},
        {580, 60, "h", "Tax\nRate"},
        {640, 70, "i", "Tax"},
    };
    form::columnHeads(header, heads, {.markY = 52, .textY = 63, .textHeight = 24}, bold);
    header.add(report::hRule(0, 90, def.contentWidth()));
    def.pageHeader = std::move(header);

    Band detail(QStringLiteral("detailBand"), 13);
    const auto column = form::lineColumns<Walk>(detail, body);
    // A weight that is not stored prints blank instead of as a zero. The column functions below
    // capture this one by value because they run while printing, after definition() has returned.
    const auto weight = [](const std::optional<Fixed>& w) { return w ? returnAmountText(WeightMask, *w) : QString(); };
    column(0, 70, "truck", Align::Left, [](const NewYorkLine& l) { return l.TruckID; });
    column(72, 70, "a", Align::Left, [](const NewYorkLine& l) { return l.OthLicense; });
    column(144, 70, "b", Align::Right, [weight](const NewYorkLine& l) { return weight(l.LadenWeight); });
    column(216, 70, "c", Align::Right, [weight](const NewYorkLine& l) { return weight(l.UnLadenWeight); });
    column(300, 70, "d", Align::Right, [](const NewYorkLine& l) { return returnAmountText(MilesMask, l.tml); });
    column(370, 60, "e", Align::Right, [](const NewYorkLine& l) { return returnRateText(RateMask, l.ladenRate); });
    column(430, 70, "f", Align::Right, [](const NewYorkLine& l) { return returnAmountText(TaxMask, columnF(l)); });
    column(510, 70, "g", Align::Right, [](const NewYorkLine& l) { return returnAmountText(MilesMask, l.tme); });
    column(580, 60, "h", Align::Right, [](const NewYorkLine& l) { return returnRateText(RateMask, l.unladenRate); });
    column(640, 70, "i", Align::Right, [](const NewYorkLine& l) { return returnAmountText(TaxMask, columnI(l)); });
    // Adds the line's two taxes to the totals once per printed detail. Without a current line
    // there is nothing to add, and the pointer must not be followed.
    detail.beforePrint = [](BandPrint& p) {
        Walk& w = p.run().state<Walk>();
        if (!w.line) return;
        w.totalF += columnF(*w.line);
        w.totalI += columnI(*w.line);
    };
    def.detail = std::move(detail);

    const StateSetHeader& h = m_data.header;
    Band summary(QStringLiteral("summaryBand"), 170);
    summary.add(report::hRule(0, 0, def.contentWidth()));
    // Puts a caption in the 110 units left of x and the figure in the 70 units from x on, so
    // passing a column's own left edge sets the total right under that column. The figure is
    // computed when the band prints, since the sums are still zero while the definition is being
    // built.
    const auto total = [&summary, &bold](int x, int y, const char* caption, const char* name,
                                         std::function<Fixed(const Walk&)> value) {
        summary.add(report::label({x - 110, y, 110, 12}, QString::fromLatin1(caption), bold));
        summary.add(report::computedText(
                        {x, y, 70, 12},
                        [value = std::move(value)](BandPrint& p) {
                            return returnAmountText(TaxMask, value(p.run().state<Walk>()));
                        },
                        bold, Align::Right),
                    QString::fromLatin1(name));
    };
    total(430, 4, "Total of Column f", "totalF", [](const Walk& w) { return w.totalF; });
    total(640, 4, "Total of Column i", "totalI", [](const Walk& w) { return w.totalI; });
    // Column f's total is repeated under column i's so that the two amounts making up the Schedule
    // 1 tax stand directly above it. With 120.50 in f and 30.25 in i, the last line shows 150.75.
    total(640, 20, "Total of Column f", "totalF2", [](const Walk& w) { return w.totalF; });
    total(640, 36, "Schedule 1 Total Tax", "scheduleTotal", [](const Walk& w) { return w.totalF + w.totalI; });
    summary.add(report::box({0, 60, 300, 100}));
    summary.add(report::label({6, 64, 200, 12}, QStringLiteral("Calculation Details"), bold));
    form::pair(summary, 6, 80, 110, QStringLiteral("Calculation #: "), QString::number(h.TaxCalculationID),
               QStringLiteral("calculationId"));
    form::pair(summary, 6, 94, 110, QStringLiteral("Calculation Period:"), newYorkPeriodName(h.IntervalType),
               QStringLiteral("calculationPeriod"));
    // The number's caption follows the kind of period (a month is no quarter).
    const QString numberCaption = h.IntervalType == QLatin1String("M")   ? QStringLiteral("Month")
                                  : h.IntervalType == QLatin1String("A") ? QStringLiteral("Year")
                                                                         : QStringLiteral("Quarter");
    form::pair(summary, 6, 108, 110, numberCaption, QString::number(h.TaxPeriodNumber), QStringLiteral("periodNumber"));
    form::pair(summary, 6, 122, 110, QStringLiteral("Start Date: "), ui::longDate(h.start()),
               QStringLiteral("startDate"));
    form::pair(summary, 6, 136, 110, QStringLiteral("End Date:"), ui::longDate(h.end()), QStringLiteral("endDate"));
    // The total helper holds a reference to the band, so it must not be called after this move.
    def.summary = std::move(summary);
    def.pageFooter = returnFooter(def, componentName(), false);
    return def;
}

}  // namespace ledgrix::tax
