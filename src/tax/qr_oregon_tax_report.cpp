#include "tax/qr_oregon_tax_report.h"

#include "data/date_utils.h"
#include "platform/report/page_painter.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "tax/state_tax_form_layout.h"

#include "reports/layout_names.h"
#include <cmath>

namespace ledgrix::tax {

namespace {

using namespace reports::layout_names;

// A zero prints as a blank in the miles and rate columns but as 0.00 in the tax column.
const QString MilesMask = QStringLiteral("#,###,###;; ");
const QString TaxMask = QStringLiteral("#,###,##0.00;;0.00");
// Rates print with the five decimals the tax was worked with.
const QString RateMask = QStringLiteral("#,###,##0.00000;; ");

// Per generation: the line on the detail band and the running totals.
struct Walk : form::LineWalk<OregonLine> {
    Fixed tax, allMiles, taxableMiles;
};

// The detail columns and the totals share these two sums. A line with 100 and 20 taxable miles and
// 30 and 5 non-taxable ones gives 155 in column 7 and 120 in column 8.
Fixed allMilesOf(const OregonLine& l) { return l.tml + l.tme + l.ntml + l.ntme; }
Fixed taxableMilesOf(const OregonLine& l) { return l.tml + l.tme; }

}  // namespace

// An unknown interval type still leaves a readable heading, MOTOR CARRIER MILEAGE TAX REPORT.
QString oregonReportKind(const QString& intervalType) {
    if (intervalType == QLatin1String("M")) return QStringLiteral("MONTHLY MILEAGE");
    if (intervalType == QLatin1String("Q")) return QStringLiteral("QUARTERLY MILEAGE");
    if (intervalType == QLatin1String("A")) return QStringLiteral("ANNUAL MILEAGE");
    return QStringLiteral("MILEAGE");
}

// For a monthly set the period number is taken as the month. Any interval type other than M and Q,
// not just A, gives the year alone and leaves the period number out.
QString oregonPeriodText(const StateSetHeader& h) {
    const QString year = QString::number(h.TaxYear);
    if (h.IntervalType == QLatin1String("M"))
        return data::TdateUtils::MonthAbbreviation(h.TaxPeriodNumber) + QStringLiteral(" / ") + year;
    if (h.IntervalType == QLatin1String("Q"))
        return QStringLiteral("Q") + QString::number(h.TaxPeriodNumber) + QStringLiteral(" / ") + year;
    return year;
}

TqrOregonTaxReport::TqrOregonTaxReport(OregonReturn data, QObject* owner)
    : ReportForm(QStringLiteral("qrOregonTaxReport"), owner), m_data(std::move(data)) {}

TqrOregonTaxReport::~TqrOregonTaxReport() = default;

report::ReportDefinition TqrOregonTaxReport::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("Oregon Highway Use Tax Report"));
    def.options.page.orientation = report::Orientation::Landscape;
    // The walker is given the address of the stored lines, so this form must stay alive until the
    // report has been printed.
    const std::vector<OregonLine>* lines = &m_data.lines;
    def.needData = form::walkLines<Walk>(lines);
    const Font body = Font::sans(8);
    const Font bold = Font::sans(8, true);
    const Font big = Font::sans(11, true);

    Band title(QStringLiteral("titleBand"), 150);
    const char* agency[] = {"OREGON DEPARTMENT OF TRANSPORTATION", "MOTOR CARRIER TRANSPORTATION DIVISION",
                            "550 CAPITOL ST NE", "SALEM OR 97301-2530"};
    for (int i = 0; i < 4; ++i) title.add(report::label({0, i * 11, 260, 11}, QString::fromLatin1(agency[i]), bold));
    title.add(report::label({300, 0, 110, 14}, QStringLiteral("MOTOR CARRIER"), big));
    // "TAX REPORT" follows the kind, whose width depends on the interval, a blank after it.
    const QString kind = oregonReportKind(m_data.header.IntervalType);
    // Both measurements are rounded up, because a box cut to a whole unit below the text's width
    // could clip its last letter. If the kind measures 118.3 and 121.6 with the blank, its box is
    // 119 wide and TAX REPORT starts at 410 + 122 = 532.
    const int kindWidth = static_cast<int>(std::ceil(report::printedTextWidth(kind, big)));
    const int taxReportLeft = 410 + static_cast<int>(std::ceil(report::printedTextWidth(kind + u' ', big)));
    title.add(report::label({410, 0, kindWidth, 14}, kind, big), QStringLiteral("kind"));
    title.add(report::label({taxReportLeft, 0, 100, 14}, QStringLiteral("TAX REPORT"), big));
    title.add(report::label({300, 20, 200, 12}, QStringLiteral("OPERATIONS DURING THE PERIOD OF: "), bold));
    title.add(report::label({500, 20, 120, 12}, oregonPeriodText(m_data.header), bold), QStringLiteral("period"));
    // Column heads, numbered 1 to 12, of stacked lines.
    const form::ColumnHead heads[] = {
        {0, 70, "1", "OR DOT PLATE,\nMARKER OR\nPASS NUMBER"},
        {72, 60, "2", "UNIT\nNUMBER"},
        {134, 60, "3", "MAKE OF\nVEHICLE"},
        {196, 60, "4", "DECLARED\nWEIGHTS"},
        {258, 55, "5", "BEGINNING"},
        {315, 55, "6", "ENDING"},
        {372, 60, "7", "TOTAL\nMILES\nOPERATED"},
        {434, 60, "8", "OREGON\nTAXABLE\nMILES"},
        {496, 45, "9", "TYPE OF\nFUEL"},
        {543, 40, "10", "NO. OF\nAXLES"},
        {585, 60, "11", "TAXRATE\nPER MILE"},
        {647, 70, "12", "OREGON\nHIGHWAY\nUSE TAX"},
    };
    // This caption spans columns 5 and 6, from 258 to 370, and stands above their own heads,
    // BEGINNING and ENDING.
    title.add(report::label({258, 66, 112, 22}, QStringLiteral("MONTHLY\nODOMETER READINGS"), bold, Align::Center));
    form::columnHeads(title, heads, {.markY = 126, .textY = 90, .textHeight = 34}, bold);
    title.add(report::hRule(0, 140, def.contentWidth()));
    def.title = std::move(title);

    Band detail(QStringLiteral("detailBand"), 13);
    // The left edges and widths given to the columns repeat those of the heads in the title band;
    // a change to one has to be made in the other.
    const auto column = form::lineColumns<Walk>(detail, body);
    column(0, 70, QStringLiteral("col1"), Align::Left, [](const OregonLine& l) { return l.License; });
    column(72, 60, QStringLiteral("col2"), Align::Left, [](const OregonLine& l) { return l.TruckID; });
    column(134, 60, QStringLiteral("col3"), Align::Left, [](const OregonLine& l) { return l.Make; });
    // Columns 4 to 6 (declared weight, odometer readings) are not kept by the calculation: blank.
    column(372, 60, QStringLiteral("col7"), Align::Right,
           [](const OregonLine& l) { return returnAmountText(MilesMask, allMilesOf(l)); });
    column(434, 60, QStringLiteral("col8"), Align::Right,
           [](const OregonLine& l) { return returnAmountText(MilesMask, taxableMilesOf(l)); });
    column(496, 45, QStringLiteral("col9"), Align::Center, [](const OregonLine& l) { return l.FuelType; });
    column(585, 60, QStringLiteral("col11"), Align::Right,
           [](const OregonLine& l) { return returnRateText(RateMask, l.rate); });
    column(647, 70, QStringLiteral("col12"), Align::Right, [](const OregonLine& l) {
        return returnAmountText(TaxMask, l.TaxDue.cents());
    });
    detail.beforePrint = [](BandPrint& p) {
        Walk& w = p.run().state<Walk>();
        if (!w.line) return;
        w.allMiles += allMilesOf(*w.line);
        w.taxableMiles += taxableMilesOf(*w.line);
        w.tax += w.line->TaxDue.cents();
    };
    def.detail = std::move(detail);

    Band summary(QStringLiteral("summaryBand"), 120);
    summary.add(report::hRule(0, 0, def.contentWidth()));
    summary.add(report::label({0, 3, 100, 12}, QStringLiteral("Totals"), bold));
    summary.add(
        report::computedText(
            {372, 3, 60, 12}, [](BandPrint& p) { return returnAmountText(MilesMask, p.run().state<Walk>().allMiles); },
            bold, Align::Right),
        QStringLiteral("total7"));
    summary.add(report::computedText(
                    {434, 3, 60, 12},
                    [](BandPrint& p) { return returnAmountText(MilesMask, p.run().state<Walk>().taxableMiles); }, bold,
                    Align::Right),
                QStringLiteral("total8"));
    const char* numbered[] = {"13. Total Oregon Highway Use Tax",         "14. Oregon Fuel Tax Paid During Period",
                              "15. Total of Line 13 minus Line 14",       "16. Other Credits per Attached Documents",
                              "17. Enter Total of Line 15 minus Line 17", "18. Late Payment Charge 10% of Line 17",
                              "19. Other Payment per Attached Documents", "20. TOTAL PAYMENT"};
    for (int i = 0; i < 8; ++i) {
        const int y = 20 + i * 12;
        summary.add(report::label({400, y, 240, 12}, QString::fromLatin1(numbered[i]), body));
        if (i > 0) summary.add(report::hRule(647, y + 11, 70));
    }
    // This figure shares the height of the first caption above, y = 20, and the left edge of
    // column 12.
    summary.add(
        report::computedText(
            {647, 20, 70, 12}, [](BandPrint& p) { return returnAmountText(TaxMask, p.run().state<Walk>().tax); }, bold,
            Align::Right),
        QStringLiteral("line13"));
    def.summary = std::move(summary);
    def.pageFooter = returnFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::tax
