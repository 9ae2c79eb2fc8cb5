/*
 * Builds the parts that list reports have in common: a definition with header and footer, a band
 * of column heads and a detail band. Both bands take ListColumn entries, so a head and its value
 * share x, width and line. The detail band holds functions, not finished texts, and they read the
 * current row as the band prints.
 */
#include "reports/trips/list_columns.h"

#include "platform/report/run_context.h"
#include "reports/report_text.h"
#include "reports/trips/qr_truck_list.h"

namespace ledgrix::reports::trips {

report::ReportDefinition listDefinition(const ReportForm& form, const QString& title, report::Cursor& rows,
                                        report::Orientation orientation) {
    // The definition keeps the address of rows, so the cursor must outlive it. The orientation is
    // set before the header and footer are built from def.
    report::ReportDefinition def;
    def.name = form.componentName();
    def.caption = title;
    def.data = &rows;
    def.options.page.orientation = orientation;
    def.pageHeader = standardHeader(def, title);
    def.pageFooter = standardFooter(def, form.componentName());
    return def;
}

report::Band listColumnHeader(std::span<const ListColumn> columns, int lines, int width, const report::Font& head,
                              int textHeight) {
    // Two lines give a height of 26, with heads at y 2 and 12 and the rule at 24.
    const int height = 6 + 10 * lines;
    report::Band band(QStringLiteral("columnHeader"), height);
    for (const ListColumn& c : columns)
        band.add(report::label({c.x, 2 + c.line * 10, c.width, textHeight}, QString::fromLatin1(c.head), head));
    band.add(report::hRule(0, height - 2, width));
    return band;
}

namespace {

// The returned functions copy field and earliest because they run after this call has returned.
ListText storedText(const QString& field, ledgrix::Date earliest) {
    using report::BandPrint;
    if (field == QLatin1String("FuelType"))
        return [field](BandPrint& p) { return listFuelTypeText(p.text(field)); };
    if (field == QLatin1String("AcquisitionType"))
        return [field](BandPrint& p) { return acquisitionTypeText(p.text(field)); };
    if (field == QLatin1String("DateAcquired") || field.endsWith(QLatin1String("Expire")))
        return [field, earliest](BandPrint& p) { return listDateText(dateOf(p.value(field)), earliest); };
    return [field](BandPrint& p) { return p.text(field); };
}

}  // namespace

report::Band listDetail(std::span<const ListColumn> columns, int height, ledgrix::Date earliest,
                        const std::function<ListText(const QString& field)>& special) {
    report::Band detail(QStringLiteral("detailBand"), height);
    for (const ListColumn& c : columns) {
        const QString field = QString::fromLatin1(c.item);
        ListText text = special ? special(field) : ListText();
        // An empty function from special means no override, so the field prints as storedText
        // decides.
        if (!text)
            text = storedText(field, earliest);
        detail.add(report::computedText({c.x, c.line * 10, c.width, 9}, std::move(text), report::Font::sans(7)), field);
    }
    return detail;
}

}  // namespace ledgrix::reports::trips
