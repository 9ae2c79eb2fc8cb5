/*
 * Prints each tractor's miles by jurisdiction with their percentages and a total. The detail
 * callback takes the base from the tractor's total row, which comes first and is not printed, then
 * works out the share of each later row against it and adds the shares up for the group footer.
 * Row order therefore matters, and the figures pass between the bands through one small object in
 * the run's state.
 */
#include "tax/qr_truck_pro_rate.h"

#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "reports/layout_names.h"
#include "reports/report_text.h"

namespace ledgrix::tax {

using namespace reports::layout_names;

namespace {

// The tractor being printed: its total miles and the sum of its shares.
struct TractorShare {
    // The divisor for the rows that follow, replaced at each "%%" row.
    Fixed totalMiles;
    // Grows only with rows that print.
    Fixed percentSum;
};

}  // namespace

TqrtruckProRate::TqrtruckProRate(ProrateRequest request, ProrateData data, QObject* owner)
    : ProrateReportBase(QStringLiteral("qrTruckProRate"), std::move(request), std::move(data), owner) {}

TqrtruckProRate::~TqrtruckProRate() = default;

report::ReportDefinition TqrtruckProRate::definition() {
    report::ReportDefinition def = prorateDefinition(QStringLiteral("Tractor Prorate Report"));
    // Gives the run a defined start; from then on each "%%" row sets both figures anew.
    def.onStart = [](report::RunContext& run) { run.state<TractorShare>() = TractorShare{}; };
    const Font body = Font::sans(9);
    const Font bold = Font::sans(9, true);

    Band header = reports::standardHeader(def, QStringLiteral("Tractor Prorate Report"), {prorateRangeLine(m_request)});
    header.name = QStringLiteral("QRBand1");
    def.pageHeader = std::move(header);

    // QRGroup1: a tractor, each on a new page.
    report::Group group = reports::pageGroup(QStringLiteral("QRGroup1"), QStringLiteral("TruckId"),
                                             Band(QStringLiteral("truckHeader"), 32));
    group.header.add(report::label({0, 2, 50, 12}, QStringLiteral("Tractor"), bold));
    group.header.add(report::dataField({50, 2, 150, 12}, QStringLiteral("TruckId"), {}, bold), QStringLiteral("TruckId"));
    group.header.add(report::label({0, 18, 60, 12}, QStringLiteral("State"), bold));
    group.header.add(report::label({100, 18, 100, 12}, QStringLiteral("Total Miles"), bold, Align::Right));
    group.header.add(report::label({220, 18, 100, 12}, QStringLiteral("Percent of Travel"), bold, Align::Right));
    Band footer(QStringLiteral("footer"), 18);
    footer.add(report::hRule(100, 1, 220));
    footer.add(report::label({0, 4, 60, 12}, QStringLiteral("Total"), bold), QStringLiteral("totalCaption"));
    // Read when the footer prints, so it relies on the footer coming before the next tractor's
    // "%%" row overwrites the state.
    footer.add(report::computedText(
                   {100, 4, 100, 12},
                   [](BandPrint& p) {
                       // The figure of the total row itself, not a sum of the printed lines, so
                       // the two can differ when a line is suppressed.
                       return text::formatNumber(QStringLiteral("###,##0;; "), p.run().state<TractorShare>().totalMiles);
                   },
                   bold, Align::Right),
               QStringLiteral("totalMiles"));
    footer.add(report::computedText(
                   {220, 4, 100, 12},
                   [](BandPrint& p) {
                       // The sum of the printed shares, not a fixed 100, so rounding or a
                       // suppressed line shows up here.
                       return text::formatNumber(QStringLiteral("##0.00%;; "), p.run().state<TractorShare>().percentSum);
                   },
                   bold, Align::Right),
               QStringLiteral("totalPercent"));
    group.footer = std::move(footer);
    def.groups.push_back(std::move(group));

    // QRBand3: the tractor's total row sets the base; the others print their share.
    Band detail(QStringLiteral("QRBand3"), 13);
    detail.add(report::dataField({0, 0, 60, 12}, QStringLiteral("StateId"), {}, body), QStringLiteral("StateId"));
    // This label and the next are empty until beforePrint fills them by name; the names must match
    // its setText calls.
    detail.add(report::label({100, 0, 100, 12}, QString(), body, Align::Right), QStringLiteral("miles"));
    detail.add(report::label({220, 0, 100, 12}, QString(), body, Align::Right), QStringLiteral("percent"));
    detail.beforePrint = [](BandPrint& p) {
        TractorShare& t = p.run().state<TractorShare>();
        const Fixed miles = reports::amountOf(p.value(QStringLiteral("TotalMiles")));
        // Has to be handled before any share is worked out. A "%%" row of 1,000 miles makes 1,000
        // the base, and a following row of 250 miles is then measured as 250 of 1,000. Suppressing
        // it keeps the total out of the jurisdiction lines; the footer prints it instead.
        if (p.text(QStringLiteral("StateId")) == QLatin1String("%%")) {
            t.totalMiles = miles;
            t.percentSum = Fixed();
            p.suppress();
            return;
        }
        // Without a share the whole line is dropped, miles included, and percentSum stays as it
        // was.
        const std::optional<Fixed> percent = prorateShare(miles, t.totalMiles);
        if (!percent) {
            p.suppress();
            return;
        }
        p.setText(QStringLiteral("miles"), text::formatNumber(QStringLiteral("###,##0;; "), miles));
        p.setText(QStringLiteral("percent"), text::formatNumber(QStringLiteral("##0.00%;; "), *percent));
        // Comes after the early returns so that only printed rows count. The sum is right only
        // while this callback runs once for each row.
        t.percentSum += *percent;
    };
    def.detail = std::move(detail);

    Band pageFooter = reports::standardFooter(def, componentName(), report::PageNumberCaption::PageColon);
    pageFooter.name = QStringLiteral("QRBand4");
    def.pageFooter = std::move(pageFooter);
    return def;
}

}  // namespace ledgrix::tax
