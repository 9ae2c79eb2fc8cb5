/*
 * Gathers the miles that chosen tractors ran in each jurisdiction between two dates and prints
 * them as a fleet report with percentages of travel. prorateProblems checks the dates,
 * gatherProrate reads the database and merges the rows, and the report's constructor copies those
 * rows into a cursor that feeds the detail band. The rows are of two kinds, jurisdiction rows and
 * a "%%" row with the total of one tractor, and code that adds up miles must keep them apart. The
 * fleet totals build up in the run's state as details print and are read by the summary.
 */
#include "tax/qr_prorate_report.h"

#include "data/tables/table_names.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/date_texts.h"
#include "reports/report_text.h"
#include "tax/tax_sql.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ledgrix::tax {

namespace tables = data::tables;

const QString ProrateDateOrderText = QStringLiteral("The beginning date must be earlier than the ending date of the report.");
const QString ProrateFutureText = QStringLiteral("The report dates cannot be in the future.");

using ledgrix::Fixed;
using report::Align;
using report::Band;
using report::BandPrint;
using report::FieldValue;
using report::Font;

// Returns the texts of the rules broken, both if both are, and an empty list when the dates are
// acceptable. Equal dates are refused by the first rule, while a report ending today passes the
// second.
QStringList prorateProblems(ledgrix::Date beginningDate, ledgrix::Date endingDate, ledgrix::Date today) {
    QStringList problems;
    if (beginningDate.isEmpty() || endingDate.isEmpty() || !(beginningDate < endingDate))
        problems << ProrateDateOrderText;
    if (today < beginningDate || today < endingDate)
        problems << ProrateFutureText;
    return problems;
}

// Joins the ids with commas and breaks the line before an id that would bring the count to 91 or
// more. With ids of five characters the count runs 5, 11, 17 and so on to 89 at the fifteenth; the
// sixteenth would make it 95 and so starts a new line, where the count restarts at 5.
QString prorateTractorList(const QStringList& truckIds) {
    QString text;
    int length = 0;
    for (qsizetype i = 0; i < truckIds.size(); ++i) {
        const QString& id = truckIds[i];
        if (i == 0) {
            text = id;
            length = static_cast<int>(id.size());
            continue;
        }
        length += static_cast<int>(id.size()) + 1;
        if (length >= 91) {
            text += QStringLiteral(", \n");
            length = static_cast<int>(id.size());
        } else {
            text += QStringLiteral(", ");
        }
        text += id;
    }
    return text;
}

QString prorateRangeLine(const ProrateRequest& request) {
    return QStringLiteral("Report from ") + ui::longDate(request.beginningDate) + QStringLiteral(" to ") +
           ui::longDate(request.endingDate);
}

// The optional step is called once per requested tractor, before its lookup, so it counts tractors
// that turn out to be gone as well. Both dates of the range are included.
ProrateData gatherProrate(const ProrateRequest& request, const std::function<void()>& step) {
    ProrateData data;
    // Rows by (tractor, jurisdiction) without regard to case, as the work
    // table's indexes order them; "%%" sorts before every jurisdiction code.
    std::map<std::pair<QString, QString>, ProrateRow> rows;
    // Every tractor's sums by jurisdiction and trip in one pass over the
    // range's lines, not a pass per tractor.
    const QString sums =
        QStringLiteral("SELECT t.TruckNo, m.StateId, SUM(%1), SUM(%2), SUM(%3), SUM(%4) FROM %5 m "
                       "JOIN %6 t ON t.TripKey = m.TripKey WHERE m.ItemDate >= ? AND m.ItemDate <= ? "
                       "AND t.TruckNo IS NOT NULL GROUP BY t.TruckNo, m.StateId, m.TripKey "
                       "ORDER BY t.TruckNo, m.StateId")
            .arg(sql::rawOf(QStringLiteral("m.TaxableMilesLoaded")), sql::rawOf(QStringLiteral("m.TaxableMilesEmpty")),
                 sql::rawOf(QStringLiteral("m.NonTaxableMilesLoaded")),
                 sql::rawOf(QStringLiteral("m.NonTaxableMilesEmpty")), tables::TripMileage.sql(), tables::Trip.sql());
    // Keyed by the tractor's key as trips store it. The query also groups by trip, so one
    // jurisdiction can occur many times in a tractor's list; the entries are merged further down.
    std::unordered_map<std::int64_t, std::vector<std::pair<QString, Fixed>>> milesOfTruck;
    {
        auto s = sql::prepare(sql::database(), sums, {db::Value(request.beginningDate), db::Value(request.endingDate)});
        // The four sums, columns 2 to 5, are loaded and empty miles, taxable and not, so the
        // figure kept is all miles driven.
        while (s->step())
            milesOfTruck[sql::intOr0(*s, 0)].emplace_back(
                sql::text(*s, 1), sql::rawFixed(*s, 2) + sql::rawFixed(*s, 3) + sql::rawFixed(*s, 4) + sql::rawFixed(*s, 5));
    }
    QStringList listed;
    for (const QString& truckId : request.truckIds) {
        if (step)
            step();
        // The request names tractors by id but the miles are filed by key, hence this lookup. If
        // several tractors share an id, the one with the lowest key is taken.
        auto truck = sql::prepare(sql::database(),
                                  QStringLiteral("SELECT TruckKey, TruckID FROM %1 WHERE TruckID = ? ORDER BY TruckKey")
                                      .arg(tables::Truck.sql()),
                                  {db::Value(truckId)});
        if (!truck->step())
            continue;  // gone since the tree was filled
        const std::int64_t truckKey = sql::intOr0(*truck, 0);
        const QString id = sql::text(*truck, 1);
        listed << id;
        Fixed tractorTotal;
        // Tractors that were not requested may be in the map too, but they are not looked up and
        // so add nothing to the total. A requested tractor without trips in the range skips this
        // block and keeps a total of zero.
        if (const auto lines = milesOfTruck.find(truckKey); lines != milesOfTruck.end()) {
            for (const auto& [state, miles] : lines->second) {
                const QString owner = request.byTractor ? id : QString();
                // In a fleet report the owner is blank, so all tractors add to one row per
                // jurisdiction. If A ran 300 miles in NM and 100 in TX, and B ran 600 in NM, the
                // rows are NM 900 and TX 100 out of 1000.
                ProrateRow& row = rows[{owner.toUpper(), state.toUpper()}];
                // A row just created by the map has both fields empty. Filling them once keeps the
                // spelling met first when codes differ in case.
                if (row.StateId.isEmpty() && row.TruckId.isEmpty()) {
                    row.StateId = state;
                    row.TruckId = owner;
                }
                row.TotalMiles += miles;
                tractorTotal += miles;
                data.ProrateTotalMiles += miles;
            }
        }
        // Written after the loop, when the tractor's total is known, and also for a tractor
        // without miles. It does not add to ProrateTotalMiles, which already holds these miles.
        rows[{id.toUpper(), QStringLiteral("%%")}] = ProrateRow{QStringLiteral("%%"), tractorTotal, id};
    }
    data.TractorListText = prorateTractorList(listed);
    for (auto& [key, row] : rows)
        data.rows.push_back(std::move(row));
    // The map put the jurisdiction rows, whose owner is blank, ahead of the "%%" rows; this sort
    // moves the "%%" rows to the front and keeps them in tractor order.
    if (!request.byTractor) {
        // The fleet report reads its rows by jurisdiction alone.
        std::stable_sort(data.rows.begin(), data.rows.end(), [](const ProrateRow& a, const ProrateRow& b) {
            return a.StateId.toUpper() < b.StateId.toUpper();
        });
    }
    return data;
}

// Gives the share as a percentage, already times 100: 250 of 4000 miles is 6.25. A total of zero
// has no share, and callers must handle the empty result.
std::optional<Fixed> prorateShare(Fixed miles, Fixed total) {
    if (total.isZero())
        return std::nullopt;
    return Fixed::mulDiv(miles, Fixed::fromInt(100), total, ledgrix::Rounding::HalfAwayFromZero);
}

QString prorateShareText(Fixed percent) {
    // Shares this small would round to 0.00% in the two-decimal mask below. One mile in 50,000 is
    // 0.002 and prints as <0.01%, while 0.005 goes on to the mask.
    if (percent <= *Fixed::parse("0.0049"))
        return QStringLiteral("<0.01%");
    return text::formatNumber(QStringLiteral("##0.00%;; "), percent);
}

// The values must follow the order of the column names given to m_rows in the constructor.
// Clearing first makes a second call replace the rows instead of adding to them.
void fillProrateCursor(report::MemoryCursor& cursor, const ProrateData& data) {
    cursor.clear();
    for (const ProrateRow& row : data.rows)
        cursor.append({FieldValue(row.StateId), FieldValue(row.TotalMiles), FieldValue(row.TruckId)});
}

namespace {

struct FleetTotals {
    Fixed miles;
    Fixed percent;
};

Fixed milesOf(BandPrint& p) { return reports::amountOf(p.value(QStringLiteral("TotalMiles"))); }

}  // namespace

// The cursor is filled once, here, so a later change to m_data would not reach the printed rows.
ProrateReportBase::ProrateReportBase(const QString& componentName, ProrateRequest request, ProrateData data,
                                     QObject* owner)
    : ReportForm(componentName, owner),
      m_request(std::move(request)),
      m_data(std::move(data)),
      m_rows({QStringLiteral("StateId"), QStringLiteral("TotalMiles"), QStringLiteral("TruckId")}) {
    fillProrateCursor(m_rows, m_data);
}

ProrateReportBase::~ProrateReportBase() = default;

// The definition points at this object's cursor, so the form has to outlive any use of the
// definition.
report::ReportDefinition ProrateReportBase::prorateDefinition(const QString& caption) {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = caption;
    def.data = &m_rows;
    return def;
}

TqrProrateReport::TqrProrateReport(ProrateRequest request, ProrateData data, QObject* owner)
    : ProrateReportBase(QStringLiteral("qrProrateReport"), std::move(request), std::move(data), owner) {}

TqrProrateReport::~TqrProrateReport() = default;

report::ReportDefinition TqrProrateReport::definition() {
    report::ReportDefinition def = prorateDefinition(QStringLiteral("Prorate Report"));
    // Starts the sums at zero for a run, so that printing again does not add to the figures of an
    // earlier one.
    def.onStart = [](report::RunContext& run) { run.state<FleetTotals>() = FleetTotals{}; };
    const int width = def.contentWidth();
    const Font body = Font::sans(9);
    const Font bold = Font::sans(9, true);

    // QRBand1: the page header.
    Band header = reports::standardHeader(def, QStringLiteral("Prorate Report"),
                                          {prorateRangeLine(m_request), QStringLiteral("Fleet Report")});
    header.name = QStringLiteral("QRBand1");
    Band captions(QStringLiteral("columnCaptions"), 16);
    captions.add(report::label({0, 2, 60, 12}, QStringLiteral("State"), bold));
    captions.add(report::label({100, 2, 100, 12}, QStringLiteral("Total Miles"), bold, Align::Right));
    captions.add(report::label({220, 2, 100, 12}, QStringLiteral("Percent of Travel"), bold, Align::Right));
    header.addChild(std::move(captions));
    def.pageHeader = std::move(header);

    // QRBand3: one jurisdiction.
    Band detail(QStringLiteral("QRBand3"), 13);
    detail.add(report::dataField({0, 0, 60, 12}, QStringLiteral("StateId"), {}, body), QStringLiteral("StateId"));
    // These two labels start empty; beforePrint fills them by name, so the names here and there
    // must match.
    detail.add(report::label({100, 0, 100, 12}, QString(), body, Align::Right), QStringLiteral("miles"));
    detail.add(report::label({220, 0, 100, 12}, QString(), body, Align::Right), QStringLiteral("percent"));
    const Fixed total = m_data.ProrateTotalMiles;
    // The total is captured by value, so the function does not depend on the form or on this
    // method's locals.
    detail.beforePrint = [total](BandPrint& p) {
        // The per-tractor totals repeat miles already in the jurisdiction rows; letting them
        // through would double the miles total at the foot. The return skips the adding as well as
        // the printing.
        if (p.text(QStringLiteral("StateId")) == QLatin1String("%%")) {
            p.suppress();
            return;
        }
        const Fixed miles = milesOf(p);
        const std::optional<Fixed> percent = prorateShare(miles, total);
        // The share is missing when the whole report has no miles; the line is then dropped and
        // the totals stay zero.
        if (!percent) {
            p.suppress();
            return;
        }
        p.setText(QStringLiteral("miles"), text::formatNumber(QStringLiteral("###,###,##0;; "), miles));
        p.setText(QStringLiteral("percent"), prorateShareText(*percent));
        FleetTotals& t = p.run().state<FleetTotals>();
        t.miles += miles;
        // Adds the share itself and not its printed text, so a line shown as <0.01% still counts
        // with its real value, and the total can differ slightly from the sum of the printed
        // percentages.
        t.percent += *percent;
    };
    def.detail = std::move(detail);

    // QRBand5: the totals and the tractors reported.
    Band summary(QStringLiteral("QRBand5"), 50);
    summary.add(report::hRule(100, 1, 220));
    summary.add(report::label({0, 4, 60, 12}, QStringLiteral("Total"), bold), QStringLiteral("totalCaption"));
    summary.add(report::computedText(
                    {100, 4, 100, 12},
                    [](BandPrint& p) {
                        return text::formatNumber(QStringLiteral("###,###,##0;; "), p.run().state<FleetTotals>().miles);
                    },
                    bold, Align::Right),
                QStringLiteral("totalMiles"));
    summary.add(report::computedText(
                    {220, 4, 100, 12},
                    [](BandPrint& p) {
                        return text::formatNumber(QStringLiteral("##0.00%;; "), p.run().state<FleetTotals>().percent);
                    },
                    bold, Align::Right),
                QStringLiteral("totalPercent"));
    summary.add(report::label({0, 20, width, 12},
                              QStringLiteral("The following tractors were selected for printing in this report:"), body),
                QStringLiteral("tractorCaption"));
    // The list can hold several lines, broken by prorateTractorList, and names the tractors found
    // in the database, not all those requested.
    summary.add(report::memo({0, 34, width, 12}, m_data.TractorListText, body), QStringLiteral("tractorList"));
    def.summary = std::move(summary);

    Band footer = reports::standardFooter(def, componentName(), report::PageNumberCaption::PageColon);
    footer.name = QStringLiteral("QRBand4");
    def.pageFooter = std::move(footer);
    return def;
}

}  // namespace ledgrix::tax
