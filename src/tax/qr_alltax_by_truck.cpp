/*
 * Prints a tax report one tractor to a page group, from lines read with bound SQL and worked into
 * printable figures as each line prints. The constructor keeps the lines plus a row set of tractor
 * keys and line indexes; definition() hands both on by pointer, so the report object must outlive
 * any run of its definition. The band handlers share one ByTruckRun held in the run context.
 * onStart fills it first, the page header then sets the page's MPG, the detail band works out each
 * line and adds it to the tractor and report totals, and the footer and summary print those
 * totals.
 */
#include "tax/qr_alltax_by_truck.h"

#include "data/tables/table_names.h"
#include "data/utility_proc.h"
#include "platform/report/run_context.h"
#include "reports/layout_names.h"
#include "reports/report_text.h"
#include "tax/tax_rounding.h"
#include "tax/tax_sql.h"

namespace ledgrix::tax {

namespace tables = data::tables;

const QString NoTractorCalculationText =
    QStringLiteral("There is not a tractor calculation record associated with the current tax calculation. ") +
    QStringLiteral("\r\n") +
    QStringLiteral("To print the All State tax report by tractor you must calculate taxes for both states and tractors");

const QString TractorMPGWarningText =
    QStringLiteral("Note: When Using tractor MPG the report totals will NOT match the report totals\r\n"
                   "for the All State tax report by fleet. Also, the values calculated for taxable gallons, \r\n"
                   "fuel tax due, and total tax due are not stored in the database.  They are calculated at \r\n"
                   "the time the report is printed.");

using namespace reports::layout_names;
using ledgrix::Rounding;

namespace {

using alltax::MoneyMask;
using alltax::TotalWholeMask;
using alltax::WholeMask;

// Only an exact "S" counts as a surcharge; an empty or unknown type is handled as a rate line.
bool isSurcharge(const QString& type) { return type == QLatin1String("S"); }

}  // namespace

std::optional<std::int32_t> truckCalculationOf(std::int32_t taxCalculationId) {
    // A tax calculation may have several rows here. Only the first is read, so the ordering makes
    // the lowest TruckCalculationID win.
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT TruckCalculationID FROM %1 WHERE TaxCalculationID = ? "
                                         "ORDER BY TruckCalculationID")
                              .arg(tables::TruckCalcId.sql()),
                          {db::Value(taxCalculationId)});
    if (!s->step())
        return std::nullopt;
    return static_cast<std::int32_t>(sql::intOr0(*s, 0));
}

// Linear search where the first entry for a key wins. A tractor not in the table gives zero, which
// truckTaxFigures takes as "no MPG" and answers with zero taxable gallons instead of dividing.
Fixed TractorMPGTable::truckMPG(std::int32_t truckKey) const {
    for (const TractorMPGEntry& e : entries)
        if (e.TruckKey == truckKey)
            return e.MPG;
    return Fixed();
}

// Works out one tractor's miles per gallon over its lines in the calculation. Surcharge lines are
// left out of both sums; COALESCE keeps lines with a NULL tax type, which a bare comparison with
// 'S' would drop.
Fixed tractorMPG(std::int32_t truckCalculationId, std::int32_t truckKey) {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE TruckCalculationID = ? "
                                         "AND TruckKey = ? AND COALESCE(TaxType, '') <> 'S'")
                              .arg(sql::rawOf(QStringLiteral("TaxableMilesEmpty")),
                                   sql::rawOf(QStringLiteral("TaxableMilesLoaded")),
                                   sql::rawOf(QStringLiteral("NonTaxableMilesEmpty")),
                                   sql::rawOf(QStringLiteral("NonTaxableMilesLoaded")),
                                   sql::rawOf(QStringLiteral("FuelQuantity")), tables::TruckCalculation.sql()),
                          {db::Value(truckCalculationId), db::Value(truckKey)});
    Fixed miles, gallons;
    while (s->step()) {
        miles += sql::rawFixed(*s, 0) + sql::rawFixed(*s, 1) + sql::rawFixed(*s, 2) + sql::rawFixed(*s, 3);
        // Each line's gallons are rounded before they are added, so the order matters: 10.004 and
        // 10.004 add up to 20.00, not 20.01.
        gallons += roundHalfUpHundredths(sql::rawFixed(*s, 4));
    }
    // No fuel, or a negative sum, gives zero and keeps the division below from meeting a zero
    // divisor.
    if (gallons <= Fixed())
        return Fixed();
    // For example, 1000 miles on 150 gallons gives 6.67.
    return roundHalfUpHundredths(Fixed::divide(miles, gallons, Rounding::HalfAwayFromZero));
}

std::vector<TruckTaxLine> readTruckTaxLines(const AllTaxByTruckChoice& choice) {
    std::vector<TruckTaxLine> lines;
    // Without tractors there is nothing to print, and the IN list below would have no
    // placeholders.
    if (choice.truckIds.isEmpty())
        return lines;
    // The values must stand in the order of the question marks: the calculation id first, then one
    // value for each tractor id.
    db::Values values{db::Value(choice.TruckCalcId)};
    for (const QString& id : choice.truckIds)
        values.push_back(db::Value(id));
    QStringList raws;
    // These six names become result columns 6 to 11, in the same order as the fields array in the
    // read loop. Change both together.
    for (const char* c : {"TaxableMilesLoaded", "TaxableMilesEmpty", "NonTaxableMilesLoaded", "NonTaxableMilesEmpty",
                          "TaxableGallons", "FuelQuantity"})
        raws << sql::rawOf(QStringLiteral("tc.") + QString::fromLatin1(c));
    // Rates and taxes as stored, each printed rounded once.
    raws << QStringLiteral("tc.TaxRate, tc.WDTRate, tc.IFTAFuelTax, tc.FuelSurchargeTax, tc.WeightDistanceTax");
    // The loop below reads by position: 0 to 5 are named here, 6 to 11 are the miles and gallons,
    // 12 to 16 the rates and taxes. The inner join drops lines whose tractor has no Truck row,
    // while the left join keeps lines whose state has no StateTax row. Sorting by TruckKey after
    // TruckID keeps each tractor's lines together even if two tractors share an id, which the page
    // group on TruckKey relies on.
    const QString text =
        QStringLiteral("SELECT tc.TruckKey, t.TruckID, tc.TaxType, tc.StateId, s.StateName, s.TaxWhichMilesFuel, ") +
        raws.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM %1 tc JOIN %2 t ON t.TruckKey = tc.TruckKey "
                       "LEFT JOIN %3 s ON UPPER(s.StateId) = UPPER(tc.StateId) "
                       "WHERE tc.TruckCalculationID = ? AND t.TruckID IN (")
            .arg(tables::TruckCalculation.sql(), tables::Truck.sql(), tables::StateTax.sql()) +
        sql::marks(static_cast<int>(choice.truckIds.size())) + QStringLiteral(") ") +
        (choice.base.iftaOrder ? QStringLiteral("ORDER BY t.TruckID, tc.TruckKey, tc.SortOrder, tc.StateId, tc.SeqNo")
                               : QStringLiteral("ORDER BY t.TruckID, tc.TruckKey, tc.StateId, tc.SeqNo"));
    auto s = sql::prepare(sql::database(), text, values);
    while (s->step()) {
        TruckTaxLine l;
        l.TruckKey = static_cast<std::int32_t>(sql::intOr0(*s, 0));
        l.TruckId = sql::text(*s, 1);
        l.TaxType = sql::text(*s, 2);
        l.StateId = sql::text(*s, 3);
        l.StateName = sql::text(*s, 4);
        l.TaxWhichMilesFuel = sql::text(*s, 5);
        // Same order as the six names put in the SELECT; element i takes column 6 + i.
        Fixed* fields[] = {&l.TaxableMilesLoaded, &l.TaxableMilesEmpty, &l.NonTaxableMilesLoaded,
                           &l.NonTaxableMilesEmpty, &l.TaxableGallons, &l.FuelQuantity};
        for (int i = 0; i < 6; ++i)
            *fields[i] = sql::rawFixed(*s, 6 + i);
        // A rate that cannot be read as a value becomes zero, so the line still prints.
        l.TaxRate = sql::storedRate(*s, 12).value_or(Rate());
        l.WDTRate = sql::storedRate(*s, 13).value_or(Rate());
        l.IFTAFuelTax = sql::storedAmount(*s, 14);
        l.FuelSurchargeTax = sql::storedAmount(*s, 15);
        l.WeightDistanceTax = sql::storedAmount(*s, 16);
        lines.push_back(std::move(l));
    }
    return lines;
}

// Turns one stored line into the figures that are printed and totalled. Without an MPG it uses the
// stored gallons and taxes. With one it works out gallons and fuel tax again: 1000 taxable miles
// at 6.25 MPG are 160 gallons, less 150 tax-paid gallons leaves 10, and a rate of 0.25 gives 2.50.
// If more fuel was bought than used, the net and the fuel tax come out negative.
TruckTaxFigures truckTaxFigures(const TruckTaxLine& line, std::optional<Fixed> mpg) {
    TruckTaxFigures f;
    f.surcharge = isSurcharge(line.TaxType);
    f.totalMiles =
        line.TaxableMilesLoaded + line.TaxableMilesEmpty + line.NonTaxableMilesLoaded + line.NonTaxableMilesEmpty;
    f.taxableMiles = line.TaxableMilesLoaded + line.TaxableMilesEmpty;
    if (mpg) {
        // "A" divides all miles by the MPG; any other value, including none when the state was not
        // found, divides only the taxable miles.
        const Fixed miles = line.TaxWhichMilesFuel == QLatin1String("A") ? f.totalMiles : f.taxableMiles;
        f.taxableGallons = mpg->isZero()
                               ? Fixed()
                               : roundHalfUpWhole(Fixed::divide(miles, *mpg, Rounding::HalfAwayFromZero));
    } else {
        // Stored gallons are cut, not rounded, so 160.9 prints as 160, whereas the tax-paid
        // gallons below round half up and 150.5 becomes 151.
        f.taxableGallons = line.TaxableGallons.rounded(0, Rounding::TowardZero);
    }
    f.taxPaidGallons = roundHalfUpWhole(line.FuelQuantity);
    // A surcharge line prints its taxable gallons as its net: its tax-paid
    // fuel is the rate line's, counted there.
    f.netTaxableGallons = f.surcharge ? f.taxableGallons : f.taxableGallons - f.taxPaidGallons;
    if (mpg) {
        // The tax worked again from the stored rate, rounded once to cents.
        const Fixed gallons = f.surcharge ? f.taxableGallons : f.taxableGallons - f.taxPaidGallons;
        f.fuelTax = line.TaxRate.times(gallons).cents();
        // The mileage tax does not depend on MPG, so the stored amount is kept. In this branch a
        // surcharge line carries none.
        f.mileageTax = f.surcharge ? Fixed() : line.WeightDistanceTax.cents();
    } else {
        // The two amounts are added before rounding: 1.004 and 1.004 give 2.01, where rounding
        // each first would give 2.00.
        f.fuelTax = (line.IFTAFuelTax + line.FuelSurchargeTax).cents();
        f.mileageTax = line.WeightDistanceTax.cents();
    }
    // Adds the parts already rounded to cents, so the printed line adds up across.
    f.totalDue = f.fuelTax + f.mileageTax;
    return f;
}

namespace {

// Running sums of the printed figures. They add values that are already rounded, so a total agrees
// with the lines above it and is not worked out again from raw amounts.
struct Totals {
    Fixed miles, taxableMiles, taxPaidGallons, taxableGallons, netTaxableGallons, fuelTax, mileageTax, totalDue;
    void add(const TruckTaxFigures& f) {
        // A surcharge line adds no miles, taxable gallons or tax-paid gallons here, although its
        // taxable gallons are printed. With a rate line of 160 gallons and a surcharge line of
        // 160, the taxable gallons total is 160, not 320.
        if (!f.surcharge) {
            miles += f.totalMiles;
            taxableMiles += f.taxableMiles;
            taxPaidGallons += f.taxPaidGallons;
            taxableGallons += f.taxableGallons;
        }
        // The net column adds up what its lines print.
        netTaxableGallons += f.netTaxableGallons;
        fuelTax += f.fuelTax;
        mileageTax += f.mileageTax;
        totalDue += f.totalDue;
    }
};

// State of one run, shared by the band handlers. The lines are borrowed from the report object,
// not owned. pageMPG is written by the page header and read by the detail band.
struct ByTruckRun {
    const std::vector<TruckTaxLine>* lines = nullptr;
    // Tractor of the page header printed last; zero means no header has printed yet.
    std::int32_t LastHeaderTruckKey = 0;
    Fixed pageMPG;
    Totals tractor;
    Totals report;
};

// Finds the line behind the current row through its "Line" index. Returns null when the row has no
// such value or the index is out of range, so callers must test the result.
const TruckTaxLine* currentLine(BandPrint& p) {
    const report::FieldValue v = p.value(QStringLiteral("Line"));
    const auto* index = std::get_if<std::int64_t>(&v);
    ByTruckRun& r = p.run().state<ByTruckRun>();
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= r.lines->size())
        return nullptr;
    return &(*r.lines)[static_cast<std::size_t>(*index)];
}

// Zero when there is no line, the same value LastHeaderTruckKey starts from.
std::int32_t currentTruckKey(BandPrint& p) {
    const TruckTaxLine* line = currentLine(p);
    return line ? line->TruckKey : 0;
}

QString money(Fixed v) { return alltax::amountText(MoneyMask, v); }

// The totals row of a tractor footer or of the summary.
void addTotals(Band& band, int y, Totals ByTruckRun::*which, const QString& prefix) {
    const auto& cols = alltax::columns();
    const Font body = Font::sans(7);
    // The first number is an index into alltax::columns(). Columns 0 to 2, the state and the two
    // rates, have no total.
    const struct {
        int column;
        const char* name;
        bool whole;
        Fixed Totals::*member;
    } cells[] = {
        {3, "Miles", true, &Totals::miles},
        {4, "TaxMiles", true, &Totals::taxableMiles},
        {5, "TaxableGallons", true, &Totals::taxableGallons},
        {6, "TaxPaidGallons", true, &Totals::taxPaidGallons},
        {7, "NetGallons", true, &Totals::netTaxableGallons},
        {8, "FuelTax", false, &Totals::fuelTax},
        {9, "MileageTax", false, &Totals::mileageTax},
        {10, "TotalDue", false, &Totals::totalDue},
    };
    for (const auto& c : cells) {
        const alltax::Column& col = cols[static_cast<std::size_t>(c.column)];
        const bool whole = c.whole;
        const Fixed Totals::*member = c.member;
        // The text is worked out when the band prints, after the lines have been added. The lambda
        // copies what it needs because the table above is gone by then; `which` picks the tractor
        // or the report totals.
        band.add(report::computedText(
                     {col.x, y, col.width, 10},
                     [which, member, whole](BandPrint& p) {
                         const Totals& t = p.run().state<ByTruckRun>().*which;
                         return alltax::amountText(whole ? TotalWholeMask : MoneyMask, t.*member);
                     },
                     body, Align::Right),
                 prefix + QString::fromLatin1(c.name));
    }
}

}  // namespace

// `choice` is copied, not moved, since the same call also reads it for the lines and the order in
// which arguments are evaluated is not fixed.
TqrAlltaxByTruck::TqrAlltaxByTruck(AllTaxByTruckChoice choice, QObject* owner)
    : TqrAlltaxByTruck(choice, readTruckTaxLines(choice), owner) {}

TqrAlltaxByTruck::TqrAlltaxByTruck(AllTaxByTruckChoice choice, std::vector<TruckTaxLine> lines, QObject* owner)
    : ReportForm(QStringLiteral("qrAlltaxByTruck"), owner),
      m_choice(std::move(choice)),
      m_lines(std::move(lines)),
      m_rows({QStringLiteral("TruckKey"), QStringLiteral("Line")}) {
    // One row for each line, in the same order. TruckKey drives the page group and Line leads back
    // to the element of m_lines, so m_lines must not be reordered or resized afterwards.
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_rows.append({report::FieldValue(std::int64_t{m_lines[i].TruckKey}),
                       report::FieldValue(static_cast<std::int64_t>(i))});
}

TqrAlltaxByTruck::~TqrAlltaxByTruck() = default;

report::ReportDefinition TqrAlltaxByTruck::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("All State Tax Report by Tractor"));
    // Borrowed, like the lines pointer below: the definition is valid only while this report
    // object lives.
    def.data = &m_rows;
    def.options.summaryOnNewPage = true;
    // A local copy which the band handlers capture by value, so they do not depend on this
    // function's locals.
    const AllTaxByTruckChoice choice = m_choice;
    // QuickRepBeforePrint: every total and the header's tractor start from zero.
    const std::vector<TruckTaxLine>* lines = &m_lines;
    def.onStart = [lines](report::RunContext& run) {
        ByTruckRun& r = run.state<ByTruckRun>();
        // Clears what an earlier run left behind. This also nulls the lines pointer, so it has to
        // be set after the reset.
        r = ByTruckRun{};
        r.lines = lines;
    };
    const int width = def.contentWidth();
    const Font body = Font::sans(7);
    const Font bold = Font::sans(8, true);
    const AllTaxReportChoice& base = choice.base;

    // allTaxTitleBand: the page header; the tractor and MPG lines follow the page's tractor.
    Band header = alltax::pageHeader(QStringLiteral("allTaxTitleBand"), width, base,
                                     report::computedText({0, 88, 250, 11}, [](BandPrint&) { return QString(); }, bold),
                                     QString(), QString());
    // Runs for each page before its lines, and so is the place where the page's MPG is chosen. The
    // detail band uses r.pageMPG without looking it up again, which works because a page holds a
    // single tractor.
    header.beforePrint = [choice](BandPrint& p) {
        ByTruckRun& r = p.run().state<ByTruckRun>();
        const TruckTaxLine* line = currentLine(p);
        const std::int32_t key = line ? line->TruckKey : 0;
        if (choice.useTruckMPG) {
            r.pageMPG = choice.TractorMPGTable.truckMPG(key);
            p.setText(QStringLiteral("mpgCaption"), QStringLiteral("Tractor MPG"));
            p.setText(QStringLiteral("mpg"), alltax::amountText(QStringLiteral("##0.00;;"), r.pageMPG));
        } else {
            p.setText(QStringLiteral("mpgCaption"), QStringLiteral("Fleet MPG"));
            p.setText(QStringLiteral("mpg"), alltax::amountText(QStringLiteral("##0.00;;"), choice.base.set.FleetMPG));
        }
        QString tractorLine;
        // The tractor is named only when it differs from the previous header's. If tractor 7 fills
        // two pages, the first reads "for Tractor ..." and the second leaves the line blank. With
        // an unchanged key at the end of the data, the header announces the totals instead.
        if (key != r.LastHeaderTruckKey)
            tractorLine = QStringLiteral("for Tractor ") + (line ? line->TruckId : QString());
        else if (p.run().atEnd())
            tractorLine = QStringLiteral("Totals for all tractors ");
        p.setText(QStringLiteral("tractorLine"), tractorLine);
    };
    // Stored after printing, because beforePrint has to compare with the previous page's tractor.
    header.afterPrint = [](BandPrint& p) { p.run().state<ByTruckRun>().LastHeaderTruckKey = currentTruckKey(p); };
    def.pageHeader = std::move(header);

    // QRGroup1: one tractor a page group.
    report::Group group = reports::pageGroup(QStringLiteral("QRGroup1"), QStringLiteral("TruckKey"),
                                             alltax::captionBand(QStringLiteral("truckGroupHeader")));
    Band footer(QStringLiteral("truckGroupFooter"), 16);
    alltax::addTotalCaption(footer, width);
    addTotals(footer, 4, &ByTruckRun::tractor, QStringLiteral("tractor"));
    // Cleared only once the footer has printed its sums, so the next tractor starts from zero. The
    // report totals are left running.
    footer.afterPrint = [](BandPrint& p) { p.run().state<ByTruckRun>().tractor = Totals{}; };
    group.footer = std::move(footer);
    def.groups.push_back(std::move(group));

    // DetailBand: one line of the tractor calculation.
    Band detail(QStringLiteral("DetailBand"), 11);
    const auto& cols = alltax::columns();
    // One name for each of the eleven columns, in column order. The loop below indexes this array
    // by column, and the detail handler finds the labels by these names.
    const char* names[] = {"state",         "fuelRate",       "mileageRate", "totalMiles", "taxMiles",  "taxableGallons",
                           "taxPaidGallons", "netGallons",     "fuelTax",     "mileageTax", "totalDue"};
    for (std::size_t i = 0; i < cols.size(); ++i)
        detail.add(report::label({cols[i].x, 0, cols[i].width, 10}, QString(), body, i == 0 ? Align::Left : Align::Right),
                   QString::fromLatin1(names[i]));
    // Fills the empty labels and adds the line to the totals. A row without a line is suppressed
    // and adds nothing.
    detail.beforePrint = [choice](BandPrint& p) {
        const TruckTaxLine* line = currentLine(p);
        if (!line) {
            p.suppress();
            return;
        }
        ByTruckRun& r = p.run().state<ByTruckRun>();
        // An MPG is passed whenever tractor MPG is chosen, even a zero one; nullopt is what
        // selects the stored gallons and taxes.
        const TruckTaxFigures f =
            truckTaxFigures(*line, choice.useTruckMPG ? std::optional<Fixed>(r.pageMPG) : std::nullopt);
        p.setText(QStringLiteral("state"), choice.base.fullStateName ? line->StateName : line->StateId);
        if (f.surcharge) {
            // Rates are printed times one hundred, so a stored 0.185 shows as 18.500 here and as
            // 18.50 on a rate line.
            p.setText(QStringLiteral("fuelRate"),
                      alltax::amountText(QStringLiteral("#,##0.000;; "), line->TaxRate.timesHundred()));
            p.setText(QStringLiteral("mileageRate"), alltax::amountText(QStringLiteral("#,##0.000;;0.000"), Fixed()));
            // Miles stay blank on a surcharge line, in step with Totals::add, which does not count
            // them.
            p.setText(QStringLiteral("totalMiles"), QString());
            p.setText(QStringLiteral("taxMiles"), QString());
            p.setText(QStringLiteral("taxableGallons"), alltax::amountText(WholeMask, f.taxableGallons));
            p.setText(QStringLiteral("taxPaidGallons"), alltax::amountText(WholeMask, Fixed()));
            p.setText(QStringLiteral("netGallons"), alltax::amountText(WholeMask, f.netTaxableGallons));
        } else {
            p.setText(QStringLiteral("fuelRate"),
                      alltax::amountText(QStringLiteral("#,##0.00;;0.00"), line->TaxRate.timesHundred()));
            p.setText(QStringLiteral("mileageRate"),
                      alltax::amountText(QStringLiteral("#,##0.000;;0.000"), line->WDTRate.timesHundred()));
            p.setText(QStringLiteral("totalMiles"), alltax::amountText(WholeMask, f.totalMiles));
            p.setText(QStringLiteral("taxMiles"), alltax::amountText(WholeMask, f.taxableMiles));
            p.setText(QStringLiteral("taxableGallons"), alltax::amountText(WholeMask, f.taxableGallons));
            p.setText(QStringLiteral("taxPaidGallons"), alltax::amountText(WholeMask, f.taxPaidGallons));
            p.setText(QStringLiteral("netGallons"), alltax::amountText(WholeMask, f.netTaxableGallons));
        }
        p.setText(QStringLiteral("fuelTax"), money(f.fuelTax));
        p.setText(QStringLiteral("mileageTax"), money(f.mileageTax));
        p.setText(QStringLiteral("totalDue"), money(f.totalDue));
        // Both totals take the same figures, so the report total is the sum of the tractor
        // footers.
        r.tractor.add(f);
        r.report.add(f);
    };
    def.detail = std::move(detail);

    // iftaDetailSummaryBand: the report totals on a page of their own.
    Band summary = alltax::captionBand(QStringLiteral("iftaDetailSummaryBand"));
    // Makes room below the captions for the total row at 30, the note from 46 to 86 and the
    // calculation details from 90. Moving one of these may mean changing the height.
    summary.height = 170;
    summary.add(report::label({0, 30, 58, 10}, QStringLiteral("Report Total:"), Font::sans(7, true)),
                QStringLiteral("reportTotalCaption"));
    addTotals(summary, 30, &ByTruckRun::report, QStringLiteral("report"));
    summary.add(report::memo({0, 46, width, 40},
                             QStringLiteral("Note:  Gallons shown in Total Gallons - All Tractors \n"
                                            "may not equal the sum of all Tax Paid Gallons for all \n"
                                            "tractors because of the rounding that takes place as \n"
                                            "each tractor's individual totals are calculated."),
                             Font::sans(6)),
                QStringLiteral("note"));
    alltax::addCalculationDetails(summary, 90, base);
    // Back to the starting value, so a header printed after this names its tractor again.
    summary.afterPrint = [](BandPrint& p) { p.run().state<ByTruckRun>().LastHeaderTruckKey = 0; };
    def.summary = std::move(summary);

    def.pageFooter = alltax::pageFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::tax
