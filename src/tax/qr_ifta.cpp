/*
 * Turns the finished texts of an IFTA return into a report definition; no figure is calculated
 * here. The constructor makes one cursor row per printed line, holding just that line's index, and
 * the band functions use the index to fetch the line from m_texts while the report runs. One table
 * of columns places the headings, the line texts and the summary totals, so they stay aligned. An
 * ordinary line prints in the detail band and a surcharge line in its child band. The definition
 * points back into the form, so the form has to outlive it.
 */
#include "tax/qr_ifta.h"

#include "platform/report/run_context.h"
#include "reports/layout_names.h"

namespace ledgrix::tax {

namespace {

using namespace reports::layout_names;

// The ten columns of the line bands.
struct Column {
    // The key that column() looks up. The line bands also use it as the item's name.
    const char* name;
    int x;
    int width;
    const char* top;
    const char* bottom;
    // The member of IftaPrintedLine that the column prints. Null marks a column that has a heading
    // but no text of its own.
    QString IftaPrintedLine::*text;
};
// Neighbouring columns are two units apart: state ends at 0 + 62 = 62 and taxRate starts at 64.
// The last one ends at 480 + 60 = 540, level with the right-hand header texts (430 + 110), so
// widening a column means moving the ones after it.
const Column Columns[] = {
    {"state", 0, 62, "State", "", &IftaPrintedLine::state},
    {"taxRate", 64, 42, "Tax", "Rate", &IftaPrintedLine::rate},
    {"totalMiles", 108, 52, "Total", "Miles", &IftaPrintedLine::totalMiles},
    {"taxMiles", 162, 52, "Total", "Tax Miles", &IftaPrintedLine::taxMiles},
    {"taxableGallons", 216, 50, "Taxable", "Gallons", &IftaPrintedLine::taxableGallons},
    {"taxPaidGallons", 268, 50, "Tax Paid", "Gallons", &IftaPrintedLine::taxPaidGallons},
    {"netGallons", 320, 60, "Net Taxable", "Gallons", &IftaPrintedLine::netGallons},
    {"taxDue", 382, 54, "Tax", "Due", &IftaPrintedLine::taxDue},
    {"interest", 438, 40, "Interest", "", nullptr},
    {"totalDue", 480, 60, "Total Due", "", &IftaPrintedLine::totalDue},
};
// Linear search by name. A name that is not in the table yields the first column, so callers must
// spell names exactly as in Columns.
const Column& column(const char* name) {
    for (const Column& c : Columns)
        if (qstrcmp(c.name, name) == 0) return c;
    return Columns[0];
}

}  // namespace

TqrIFTA::TqrIFTA(IftaReportTexts texts, QObject* owner)
    : ReportForm(QStringLiteral("qrIFTA"), owner), m_texts(std::move(texts)), m_rows({QStringLiteral("line")}) {
    // The rows carry the index as a 64-bit integer because lineOf takes exactly that alternative
    // out of the field value. The lines must keep their order and number afterwards, or the
    // indexes no longer fit.
    for (std::size_t i = 0; i < m_texts.lines.size(); ++i)
        m_rows.append({report::FieldValue(static_cast<std::int64_t>(i))});
}

TqrIFTA::~TqrIFTA() = default;

report::ReportDefinition TqrIFTA::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("IFTA Tax Report"));
    // def holds a pointer to the form's own cursor, not a copy of the rows.
    def.data = &m_rows;
    const IftaReportTexts& t = m_texts;
    const Font body = Font::sans(8);
    const Font bold = Font::sans(8, true);
    const Font title = Font::sans(12, true);
    const int width = def.contentWidth();

    // Page header.
    Band header(QStringLiteral("iftaTitleBand"), 132);
    header.add(report::label({0, 0, width, 16}, QStringLiteral("IFTA Tax Report"), title, Align::Center),
               QStringLiteral("reportTitle"));
    header.add(report::label({0, 18, width, 12}, t.reportBy, bold, Align::Center), QStringLiteral("reportBy"));
    header.add(report::label({380, 34, 40, 12}, t.groupCaption, bold), QStringLiteral("groupCaption"));
    header.add(report::label({420, 34, 120, 12}, t.groupCode, body), QStringLiteral("groupCode"));
    header.add(report::label({0, 34, 50, 12}, QStringLiteral("IFTA # :"), bold));
    header.add(report::label({50, 34, 150, 12}, t.iftaNumber, body), QStringLiteral("iftaNumber"));
    header.add(report::label({0, 50, 200, 12}, QStringLiteral("Business Name and Address"), bold));
    const QString address[] = {t.name, t.address1, t.address2, t.address3};
    const char* addressNames[] = {"companyName", "address1", "address2", "address3"};
    // The four rows sit at y 62, 74, 86 and 98. An empty address text keeps its row; the rows
    // below do not move up.
    for (int i = 0; i < 4; ++i)
        header.add(report::label({0, 62 + 12 * i, 250, 12}, address[i], body), QString::fromLatin1(addressNames[i]));
    header.add(report::label({300, 50, 120, 12}, QStringLiteral("Quarterly Tax Report"), bold));
    header.add(report::label({420, 50, 120, 12}, t.quarterText, body), QStringLiteral("quarter"));
    header.add(report::label({300, 66, 130, 12}, QStringLiteral("Total Miles - All States"), bold));
    header.add(report::label({430, 66, 110, 12}, t.totalMiles, body, Align::Right), QStringLiteral("iftaTotalMiles"));
    header.add(report::label({300, 80, 130, 12}, QStringLiteral("Total Gallons - All States"), bold));
    header.add(report::label({430, 80, 110, 12}, t.totalGallons, body, Align::Right),
               QStringLiteral("iftaTotalGallons"));
    header.add(report::label({300, 94, 130, 12}, QStringLiteral("Fleet MPG"), bold));
    header.add(report::label({430, 94, 110, 12}, t.fleetMpg, body, Align::Right), QStringLiteral("fleetMpg"));
    header.add(report::hRule(0, 128, width));
    def.pageHeader = std::move(header);

    // Column header: only while lines remain, so a page of the summary alone has none.
    Band columns(QStringLiteral("iftaColumnHeaderBand"), 28);
    for (const Column& c : Columns) {
        // Each heading is two labels, one above the other. The state column starts at x 0 and is
        // aligned left; the others are aligned right, like the figures beneath them.
        columns.add(report::label({c.x, 2, c.width, 11}, QString::fromLatin1(c.top), bold,
                                  c.x == 0 ? Align::Left : Align::Right));
        columns.add(report::label({c.x, 13, c.width, 11}, QString::fromLatin1(c.bottom), bold,
                                  c.x == 0 ? Align::Left : Align::Right));
    }
    columns.add(report::hRule(0, 26, width));
    columns.beforePrint = [](BandPrint& p) {
        if (p.run().atEnd()) p.suppress();
    };
    def.columnHeader = std::move(columns);

    // Detail line, and the surcharge line in its child band.
    const auto lineOf = [this](BandPrint& p) -> const IftaPrintedLine& {
        // std::get throws if the field is not a 64-bit integer, and at() throws if the index is
        // outside the lines, so a row that does not fit m_texts cannot read past the end.
        const auto index = static_cast<std::size_t>(std::get<std::int64_t>(p.value(QStringLiteral("line"))));
        return m_texts.lines.at(index);
    };
    // Makes a band with one computed text per named column. It is called only while definition()
    // runs, so it may capture locals by reference.
    const auto lineBand = [&](const QString& name, const std::initializer_list<const char*>& shown) {
        Band band(name, 12);
        for (const char* n : shown) {
            const Column& c = column(n);
            // This function runs later, when the band prints, so it keeps its own copies of lineOf
            // and the member pointer; references to this lambda's locals would be dangling by
            // then.
            band.add(report::computedText(
                         {c.x, 0, c.width, 11},
                         [lineOf, member = c.text](BandPrint& p) { return member ? lineOf(p).*member : QString(); },
                         body, c.x == 0 ? Align::Left : Align::Right),
                     QString::fromLatin1(c.name));
        }
        return band;
    };
    Band detail = lineBand(QStringLiteral("iftaDetailBand"),
                           {"state", "taxRate", "totalMiles", "taxMiles", "taxableGallons", "taxPaidGallons",
                            "netGallons", "taxDue", "totalDue"});
    // The tests here and in the child band are opposites, so a row prints in exactly one of the
    // two.
    detail.beforePrint = [lineOf](BandPrint& p) {
        if (lineOf(p).surcharge) p.suppress();
    };
    // A surcharge line shows no miles, tax paid gallons or net gallons; those columns stay blank
    // because the band has no items for them.
    Band surcharge = lineBand(QStringLiteral("ChildBand1"), {"state", "taxRate", "taxableGallons", "taxDue", "totalDue"});
    surcharge.beforePrint = [lineOf](BandPrint& p) {
        if (!lineOf(p).surcharge) p.suppress();
    };
    // The child prints just when its parent is suppressed, so without this flag the surcharge
    // lines would be lost.
    surcharge.printWhenParentSuppressed = true;
    detail.addChild(std::move(surcharge));
    def.detail = std::move(detail);

    // Summary.
    Band summary(QStringLiteral("iftaDetailSummaryBand"), 300);
    // Puts a summary text under the named column, so a total keeps the x and width of the figures
    // it belongs to. Only y is chosen by the caller.
    const auto at = [&summary, &body](const char* columnName, int y, const QString& text, const char* itemName) {
        const Column& c = column(columnName);
        summary.add(report::label({c.x, y, c.width, 11}, text, body, Align::Right), QString::fromLatin1(itemName));
    };
    summary.add(report::hRule(0, 1, width));
    summary.add(report::label({0, 4, 70, 11}, QStringLiteral("Non IFTA"), bold));
    at("totalMiles", 4, t.nonIftaMiles, "nonIftaMiles");
    at("taxPaidGallons", 4, t.nonIftaGallons, "nonIftaGallons");
    summary.add(report::label({0, 18, 70, 11}, QStringLiteral("Total:"), bold));
    at("totalMiles", 18, t.totalLineMiles, "totalMilesSum");
    at("taxMiles", 18, t.totalLineTaxMiles, "taxMilesSum");
    at("taxPaidGallons", 18, t.totalLineTaxPaid, "taxPaidSum");
    at("totalDue", 18, t.totalTax, "taxSum");
    // value points at a text in m_texts, or is null where the amount has a caption but no figure,
    // as for the penalty. The pointers are used only in the loop below, while the texts are in
    // place.
    const struct {
        int y;
        const char* caption;
        const QString* value;
        const char* name;
    } amounts[] = {
        {38, "Total Road Use Tax", &t.totalTax, "totalRoadUseTax"},
        {52, "Penalty (Greater of 10% or $50.00)", nullptr, "penalty"},
        {66, "Balance Due from Previous Quarter", &t.balance, "balance"},
        {80, "Remittance", &t.remittance, "remittance"},
        {94, "Credit / Refund (Circle for Refund)", &t.credit, "credit"},
    };
    for (const auto& a : amounts) {
        // The captions end at 276 + 200 = 476, just short of the Total Due column at 480 where the
        // amounts go.
        summary.add(report::label({276, a.y, 200, 11}, QString::fromLatin1(a.caption), bold));
        at("totalDue", a.y, a.value ? *a.value : QString(), a.name);
    }
    summary.add(report::label({0, 118, width, 11},
                              QStringLiteral("I certify that this report is true, correct and complete to the best of "
                                             "my knowledge"),
                              body));
    const struct {
        int x;
        int y;
        const char* caption;
    } signature[] = {{0, 150, "Signature"}, {280, 150, "Title of License Agent"}, {0, 180, "Phone"}, {280, 180, "Date"}};
    for (const auto& s : signature) {
        // The line to write on runs two units above its caption: for y 150 it is drawn at 148.
        summary.add(report::hRule(s.x, s.y - 2, 240));
        summary.add(report::label({s.x, s.y, 240, 11}, QString::fromLatin1(s.caption), body));
    }
    summary.add(report::label({0, 206, 200, 11}, QStringLiteral("Calculation Details"), bold));
    summary.add(report::label({0, 220, 80, 11}, QStringLiteral("Calculation #: "), body));
    summary.add(report::label({80, 220, 60, 11}, t.calculationNumber, body), QStringLiteral("calculationNumber"));
    summary.add(report::label({150, 220, 90, 11}, QStringLiteral("Calculation Period:"), body));
    summary.add(report::label({240, 220, 50, 11}, t.periodWord, body), QStringLiteral("periodWord"));
    summary.add(report::label({290, 220, 30, 11}, t.periodNumber, body), QStringLiteral("periodNumber"));
    summary.add(report::label({0, 234, 60, 11}, QStringLiteral("Start Date: "), body));
    summary.add(report::label({60, 234, 70, 11}, t.startDate, body), QStringLiteral("startDate"));
    summary.add(report::label({150, 234, 60, 11}, QStringLiteral("End Date:"), body));
    summary.add(report::label({210, 234, 70, 11}, t.endDate, body), QStringLiteral("endDate"));
    def.summary = std::move(summary);

    Band footer = reports::standardFooter(def, componentName(), report::PageNumberCaption::PageColon);
    // The shared footer arrives with a name of its own; this replaces it before the band is moved
    // into def.
    footer.name = QStringLiteral("iftaFooterBand");
    def.pageFooter = std::move(footer);
    return def;
}

}  // namespace ledgrix::tax
