/*
 * Reads the mileage tax lines of chosen state calculation sets and prints them grouped by state.
 * readMileageReport checks the sets and fetches their lines in one read transaction; the form's
 * constructor then copies the lines into cursor rows, and the band functions in definition() read
 * the current row by field name. The totals live in the state of the running report: the detail
 * band adds each line, the group footer prints the sums and then clears them. The footer also sets
 * the sum of the line taxes against the tax worked out from the total miles, to show the rounding
 * difference.
 */
#include "tax/qr_mileage_report.h"

#include "data/date_utils.h"
#include "data/tables/table_names.h"
#include "platform/db/database.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "reports/report_text.h"
#include "tax/state_tax_return_data.h"
#include "tax/tax_rounding.h"
#include "tax/tax_sql.h"

#include <algorithm>
#include "reports/layout_names.h"
#include <functional>

namespace ledgrix::tax {

namespace tables = data::tables;

namespace {

using namespace reports::layout_names;

const QString MilesMask = QStringLiteral("#,###,##0;;0");
const QString TaxMask = QStringLiteral("#,###,##0.00;;0.00");
const QString RateMask = QStringLiteral("#,##0.00000;; ");

// The constructor appends its values by position, so this order and the order there must change
// together. The band functions look fields up by these names.
const QStringList Fields{"StateId",  "TruckId",      "tml",     "tme",          "ntml",
                         "ntme",     "LadenRate",    "LineTax", "AllMiles",     "IntervalType",
                         "TaxPeriodNumber", "TaxYear", "TaxCalculationID"};

// Per generation: the totals of the set being printed.
struct Totals {
    // The four mileage sums and the tax sum of the lines printed so far in the current group.
    // Combined totals such as tml + tme are worked out when needed, not stored.
    Fixed tml, tme, ntml, ntme, tax;
};

Fixed fixedOf(const BandPrint& p, const char* field) { return reports::amountOf(p.value(QString::fromLatin1(field))); }
// Gives 0 when the field does not hold a 64-bit integer, for example when it is empty, instead of
// throwing as std::get would.
std::int64_t intOf(const BandPrint& p, const char* field) {
    const FieldValue v = p.value(QString::fromLatin1(field));
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}
// The line's LadenRate, kept in the rows as its units.
Rate rateOf(const BandPrint& p) { return Rate::fromUnits(intOf(p, "LadenRate")); }

}  // namespace

// Each set is a state with a calculation id, and both must match for a line to be read. The lines
// of all sets come back in one list, sorted by state and then by tractor.
std::vector<MileageReportLine> readMileageReportLines(const std::vector<std::pair<QString, std::int32_t>>& sets) {
    std::vector<MileageReportLine> out;
    // With no sets the WHERE clause would have no condition and the statement would not be valid
    // SQL.
    if (sets.empty()) return out;
    QStringList pairs;
    db::Values values;
    for (const auto& [state, id] : sets) {
        // Every set adds one condition with two placeholders, and its state and id are pushed in
        // that same order. Two sets give two conditions joined by OR and four values.
        pairs << QStringLiteral("(c.StateId = ? AND c.TaxCalculationID = ?)");
        values.push_back(db::Value(state));
        values.push_back(db::Value(id));
    }
    const auto raw = [](const char* c) { return sql::rawOf(QString::fromLatin1(c)); };
    // The first arg() call fills %1 to %8 and the second %9 to %12, since each call replaces the
    // lowest numbers still in the text. A line without a matching calculation header is dropped by
    // the inner join, while one whose tractor or state record is missing is kept by the left
    // joins. StateId leads the sort because the report starts a group when it changes.
    auto s = sql::prepare(
        sql::database(),
        QStringLiteral("SELECT c.ItemKey, c.StateId, %1, %2, %3, %4, %5, %6, %7, st.StateName, k.TruckID, "
                       "st.TaxWhichMiles, h.CalculationDate, h.TaxPeriodNumber, h.TaxYear, h.IntervalType, "
                       "c.TaxCalculationID FROM %9 c "
                       "JOIN %10 h ON h.TaxCalculationID = c.TaxCalculationID AND h.StateId = c.StateId "
                       "LEFT JOIN %11 k ON k.TruckKey = c.ItemKey "
                       "LEFT JOIN %12 st ON st.StateId = c.StateId "
                       "WHERE %8 ORDER BY c.StateId, k.TruckID, c.ItemKey, c.TaxCalculationID")
            .arg(raw("c.TaxableMilesLoaded"), raw("c.TaxableMilesEmpty"), raw("c.NonTaxableMilesLoaded"),
                 raw("c.NonTaxableMilesEmpty"), QStringLiteral("c.TaxDue"),
                 sql::rateUnitsOf(QStringLiteral("c.LadenRate")), QStringLiteral("c.OtherTax"),
                 pairs.join(QStringLiteral(" OR ")))
            .arg(tables::StateCalculation.sql(), tables::StateCalcId.sql(), tables::Truck.sql(),
                 tables::StateTax.sql()),
        values);
    while (s->step()) {
        MileageReportLine l;
        // The numbers in these reads are column positions in the SELECT, where %1 to %7 stand at 2
        // to 8. A column inserted there shifts every later one.
        l.ItemKey = static_cast<std::int32_t>(sql::intOr0(*s, 0));
        l.StateId = sql::text(*s, 1);
        l.tml = sql::rawFixed(*s, 2);
        l.tme = sql::rawFixed(*s, 3);
        l.ntml = sql::rawFixed(*s, 4);
        l.ntme = sql::rawFixed(*s, 5);
        // This member holds the line's TaxDue column, despite its name.
        l.TaxPaid = sql::storedAmount(*s, 6);
        l.LadenRate = sql::rate(*s, 7);
        l.OtherTax = sql::storedAmount(*s, 8);
        l.StateName = sql::text(*s, 9);
        l.TruckId = sql::text(*s, 10);
        // The state's TaxWhichMiles decides this: only "A" makes the tax cover nontaxable miles
        // too. Another value leaves it at the taxable miles.
        l.allMiles = sql::text(*s, 11) == QLatin1String("A");
        l.CalculationDate = sql::date(*s, 12);
        l.TaxPeriodNumber = static_cast<int>(sql::intOr0(*s, 13));
        l.TaxYear = static_cast<int>(sql::intOr0(*s, 14));
        l.IntervalType = sql::text(*s, 15);
        l.TaxCalculationID = static_cast<std::int32_t>(sql::intOr0(*s, 16));
        out.push_back(l);
    }
    return out;
}

// The result holds one status per set, in the order of `sets`. If a set is deleted the lines stay
// empty, so a caller has to look at the statuses to tell that from sets that have no lines.
MileageReportRead readMileageReport(const std::vector<std::pair<QString, std::int32_t>>& sets) {
    MileageReportRead read;
    // Held until the function returns, so the status checks and the line query see the same state
    // of the database. Without it a set could be deleted between the two.
    const db::ReadTransaction oneMoment(sql::database());
    for (const auto& [state, id] : sets) read.now.push_back(stateSetNow(sql::database(), id, state));
    // One deleted set is enough to skip reading, so a report is never filled from only some of the
    // chosen sets.
    if (std::find(read.now.begin(), read.now.end(), SetNow::Deleted) == read.now.end())
        read.lines = readMileageReportLines(sets);
    return read;
}

// The interval letters are compared with case. "Q", 2 and 2020 give "For Quarter 2 of 2020"; "A"
// ignores the period number; a letter other than M, Q or A gives the unknown text.
QString mileagePeriodText(const QString& intervalType, int periodNumber, int taxYear) {
    const QString year = QString::number(taxYear);
    if (intervalType == QLatin1String("M"))
        return QStringLiteral("For ") + data::TdateUtils::MonthAbbreviation(periodNumber) + QStringLiteral(" of ") +
               year;
    if (intervalType == QLatin1String("Q"))
        return QStringLiteral("For Quarter ") + QString::number(periodNumber) + QStringLiteral(" of ") + year;
    if (intervalType == QLatin1String("A")) return QStringLiteral("For Year ") + year;
    return QStringLiteral("Unknown calculation Period");
}

Fixed mileageLineTax(const MileageReportLine& l) { return l.TaxPaid.cents() + l.OtherTax.cents(); }

// Multiplies once for all the miles and goes to cents at the end, unlike the line taxes, which are
// in cents line by line. With 1000 taxable and 200 nontaxable miles at 0.02500 the tax is 30.00 if
// all miles count and 25.00 if not.
Fixed mileageCalculatedTax(Rate rate, Fixed taxableMiles, Fixed nonTaxableMiles, bool allMiles) {
    return rate.times(allMiles ? taxableMiles + nonTaxableMiles : taxableMiles).cents();
}

// Leaves the form with its field names but no rows.
TqrMileageReport::TqrMileageReport(QObject* owner)
    : ReportForm(QStringLiteral("qrMileageReport"), owner), m_rows(Fields) {}

TqrMileageReport::TqrMileageReport(std::vector<MileageReportLine> lines, QObject* owner)
    : ReportForm(QStringLiteral("qrMileageReport"), owner), m_rows(Fields) {
    // The values follow the order of Fields. The rate goes in as its units, which rateOf turns
    // back into a Rate, and the period, year and id are widened because intOf accepts only 64-bit
    // integers. LineTax is already the tax and the other tax together.
    for (const MileageReportLine& l : lines)
        m_rows.append({l.StateId, l.TruckId, l.tml, l.tme, l.ntml, l.ntme, l.LadenRate.units(), mileageLineTax(l),
                       l.allMiles, l.IntervalType, std::int64_t{l.TaxPeriodNumber}, std::int64_t{l.TaxYear},
                       std::int64_t{l.TaxCalculationID}});
}

TqrMileageReport::~TqrMileageReport() = default;

report::ReportDefinition TqrMileageReport::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("State Mileage Report"));
    // def points at the form's own rows, so the form must outlive the definition and the prints
    // made from it.
    def.data = &m_rows;
    const Font body = Font::sans(8);
    const Font bold = Font::sans(8, true);

    Band header = reports::standardHeader(def, QStringLiteral("State Mileage Report"));
    // Shows the state and period of the current row. As a child of the page header it is worked
    // out again for each page.
    Band current(QStringLiteral("setHeader"), 16);
    current.add(report::label({0, 2, 40, 12}, QStringLiteral("State:"), bold));
    current.add(report::computedText(
                    {40, 2, 60, 12}, [](BandPrint& p) { return p.text(QStringLiteral("StateId")); }, bold),
                QStringLiteral("state"));
    current.add(report::computedText(
                    {200, 2, 200, 12},
                    [](BandPrint& p) {
                        return mileagePeriodText(p.text(QStringLiteral("IntervalType")),
                                                 static_cast<int>(intOf(p, "TaxPeriodNumber")),
                                                 static_cast<int>(intOf(p, "TaxYear")));
                    },
                    bold, Align::Center),
                QStringLiteral("period"));
    header.addChild(std::move(current));
    def.pageHeader = std::move(header);
    def.title = Band(QStringLiteral("titleBand"), 4);

    // Columns: tractor, taxable loaded/empty/total, non-taxable loaded/empty/total, rate, tax.
    const int x[] = {0, 90, 145, 200, 265, 320, 375, 440, 490};
    const int w = 52;
    // The group breaks on StateId, so the rows have to arrive sorted by state, or one state would
    // be split over several groups with partial totals.
    report::Group group = reports::pageGroup(QStringLiteral("stateGroup"), QStringLiteral("StateId"),
                                             Band(QStringLiteral("groupHeader"), 28));
    group.header.add(report::label({x[0], 14, 80, 12}, QStringLiteral("Tractor ID"), bold));
    // The caption spans its three columns: they run from 90 to 200 + 52 = 252, which is the 162
    // given here. The nontaxable caption spans 265 to 427 in the same way.
    group.header.add(report::label({x[1], 2, 162, 12}, QStringLiteral("------------Taxable Miles------------"), bold,
                                   Align::Center));
    group.header.add(
        report::label({x[4], 2, 162, 12}, QStringLiteral("----------Nontaxable Miles----------"), bold, Align::Center));
    const char* under[] = {"Loaded", "Empty", "Total", "Loaded", "Empty", "Total"};
    for (int i = 0; i < 6; ++i)
        group.header.add(report::label({x[1 + i], 14, w, 12}, QString::fromLatin1(under[i]), bold, Align::Right));
    group.header.add(report::label({x[7], 14, 50, 12}, QStringLiteral("Rate"), bold, Align::Right));
    group.header.add(report::label({x[8], 14, 50, 12}, QStringLiteral("Tax Due"), bold, Align::Right));

    Band detail(QStringLiteral("detailBand"), 12);
    detail.add(report::computedText(
                   {x[0], 0, 88, 12}, [](BandPrint& p) { return p.text(QStringLiteral("TruckId")); }, body),
               QStringLiteral("truckId"));
    // Parallel to `under`, `milesNames` and the footer's `totals`: entry i of each belongs to the
    // column at x[1 + i]. The loops count to six, so a new column means changing all of them.
    const std::function<Fixed(const BandPrint&)> miles[] = {
        [](const BandPrint& p) { return fixedOf(p, "tml"); },
        [](const BandPrint& p) { return fixedOf(p, "tme"); },
        [](const BandPrint& p) { return fixedOf(p, "tml") + fixedOf(p, "tme"); },
        [](const BandPrint& p) { return fixedOf(p, "ntml"); },
        [](const BandPrint& p) { return fixedOf(p, "ntme"); },
        [](const BandPrint& p) { return fixedOf(p, "ntml") + fixedOf(p, "ntme"); },
    };
    // Item names of the detail figures. The footer reuses them with a prefix, as in total_tml.
    const char* milesNames[] = {"tml", "tme", "taxableTotal", "ntml", "ntme", "nonTaxableTotal"};
    for (int i = 0; i < 6; ++i)
        detail.add(
            report::computedText(
                {x[1 + i], 0, w, 12}, [f = miles[i]](BandPrint& p) { return text::formatNumber(MilesMask, f(p)); },
                body, Align::Right),
            QString::fromLatin1(milesNames[i]));
    detail.add(report::computedText(
                   {x[7], 0, 50, 12}, [](BandPrint& p) { return stateRateText(RateMask, rateOf(p)); },
                   body, Align::Right),
               QStringLiteral("rate"));
    detail.add(report::computedText(
                   {x[8], 0, 50, 12}, [](BandPrint& p) { return text::formatNumber(TaxMask, fixedOf(p, "LineTax")); },
                   body, Align::Right),
               QStringLiteral("taxDue"));
    // Adds the row to the running totals once as the detail band prints. Doing this in the
    // computed texts instead would tie the sums to how often a text is evaluated.
    detail.beforePrint = [](BandPrint& p) {
        Totals& t = p.run().state<Totals>();
        t.tml += fixedOf(p, "tml");
        t.tme += fixedOf(p, "tme");
        t.ntml += fixedOf(p, "ntml");
        t.ntme += fixedOf(p, "ntme");
        t.tax += fixedOf(p, "LineTax");
    };
    def.detail = std::move(detail);

    Band footer(QStringLiteral("groupFooter"), 60);
    // Runs from the first mileage column to the end of the tax column: 490 + 50 - 90 = 450 wide,
    // ending at 540.
    footer.add(report::hRule(x[1], 0, x[8] + 50 - x[1]));
    const std::function<Fixed(const Totals&)> totals[] = {
        [](const Totals& t) { return t.tml; },         [](const Totals& t) { return t.tme; },
        [](const Totals& t) { return t.tml + t.tme; }, [](const Totals& t) { return t.ntml; },
        [](const Totals& t) { return t.ntme; },        [](const Totals& t) { return t.ntml + t.ntme; },
    };
    for (int i = 0; i < 6; ++i)
        footer.add(
            report::computedText(
                {x[1 + i], 2, w, 12},
                [f = totals[i]](BandPrint& p) { return text::formatNumber(MilesMask, f(p.run().state<Totals>())); },
                bold, Align::Right),
            QStringLiteral("total_") + QString::fromLatin1(milesNames[i]));
    footer.add(
        report::computedText(
            {x[8], 2, 50, 12}, [](BandPrint& p) { return text::formatNumber(TaxMask, p.run().state<Totals>().tax); },
            bold, Align::Right),
        QStringLiteral("total_tax"));
    // Works the tax out from the summed miles with the rate and the all-miles flag of the current
    // row, so it fits a group whose lines share both. A flag that is not a bool counts as false.
    const auto calculated = [](BandPrint& p) {
        const Totals& t = p.run().state<Totals>();
        const FieldValue all = p.value(QStringLiteral("AllMiles"));
        return mileageCalculatedTax(rateOf(p), t.tml + t.tme, t.ntml + t.ntme,
                                    std::holds_alternative<bool>(all) && std::get<bool>(all));
    };
    footer.add(report::label({200, 18, 200, 12}, QStringLiteral("Mileage Tax as Shown on Report"), body));
    footer.add(
        report::computedText(
            {x[8], 18, 50, 12}, [](BandPrint& p) { return text::formatNumber(TaxMask, p.run().state<Totals>().tax); },
            body, Align::Right),
        QStringLiteral("shownTax"));
    footer.add(report::label({200, 30, 160, 12}, QStringLiteral("Mileage Tax as (Total Taxable Miles"), body));
    footer.add(report::label({360, 30, 14, 12}, QStringLiteral("X"), body));
    footer.add(report::label({374, 30, 40, 12}, QStringLiteral("rate)"), body));
    footer.add(
        report::computedText(
            {x[8], 30, 50, 12}, [calculated](BandPrint& p) { return text::formatNumber(TaxMask, calculated(p)); }, body,
            Align::Right),
        QStringLiteral("calculatedTax"));
    footer.add(report::label({200, 42, 200, 12}, QStringLiteral("Rounding Difference"), body));
    // Sum of the line taxes minus the tax on the total miles. If the lines add up to 5.02 and the
    // total gives 5.03, this shows a difference of -0.01; it is positive when the lines add up to
    // more.
    footer.add(report::computedText(
                   {x[8], 42, 50, 12},
                   [calculated](BandPrint& p) {
                       return text::formatNumber(TaxMask, p.run().state<Totals>().tax - calculated(p));
                   },
                   body, Align::Right),
               QStringLiteral("roundingDifference"));
    // Clears the sums only after the footer's texts have used them. Without this the next state
    // would start with the miles and tax of the one before: after a state with 150 loaded miles,
    // one with 40 would show 190.
    footer.afterPrint = [](BandPrint& p) { p.run().state<Totals>() = Totals{}; };
    group.footer = std::move(footer);
    def.groups.push_back(std::move(group));

    def.pageFooter = reports::standardFooter(def, componentName(), report::PageNumberCaption::PageColon);
    return def;
}

}  // namespace ledgrix::tax
