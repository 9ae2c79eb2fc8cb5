/*
 * Reads one tax calculation set with its state lines from the database and lays them out as the
 * All State Tax Report for all tractors. readAllTaxLines does the arithmetic and rounding up
 * front, so the report prints and adds up finished values. The helpers in alltax build the
 * captions, page header, footer and calculation details from the choice they are given.
 * TqrAllTax::definition ties these to callbacks that step through the lines at print time, and the
 * running totals live in a FleetRun kept by the run. The lines must therefore stay in place in the
 * report object for as long as its definition is in use.
 */
#include "tax/qr_all_tax.h"

#include "data/tables/table_names.h"
#include "data/utility_proc.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/date_texts.h"
#include "reports/layout_names.h"
#include "reports/report_text.h"
#include "tax/tax_rounding.h"
#include "tax/tax_sql.h"

namespace ledgrix::tax {

namespace tables = data::tables;

const QString NoTaxCalculationsText = QStringLiteral("There are no tax calculations to display");
const QString TaxCalcRecordMissingText = QStringLiteral("Unable to locate Tax Calculation record");

using namespace reports::layout_names;

// The sections of a mask are split by semicolons, and the last one serves a zero amount. WholeMask
// has a space there, so an empty quantity leaves its cell blank, while MoneyMask and
// TotalWholeMask show a zero.
const QString alltax::WholeMask = QStringLiteral("#,###,###;; ");
const QString alltax::MoneyMask = QStringLiteral("#,###,##0.00;;0.00");
const QString alltax::TotalWholeMask = QStringLiteral("#,###,##0;;0");

namespace {

using alltax::MoneyMask;
using alltax::TotalWholeMask;
using alltax::WholeMask;

// Cuts the decimals off instead of rounding: 120.9 becomes 120 and -120.9 becomes -120.
Fixed whole(Fixed v) { return v.rounded(0, ledgrix::Rounding::TowardZero); }

}  // namespace

// Finds a set by its number and, when calcDate is given, also by its calculation date, so a number
// whose date differs counts as not found. The result is nullopt when no row matches.
std::optional<AllTaxSet> readAllTaxSet(std::int32_t calcId, std::optional<ledgrix::Date> calcDate) {
    QString text = QStringLiteral(
                       "SELECT TaxCalculationID, CalculationDate, PeriodType, TaxPeriodNumber, TaxYear, StartDate, "
                       "EndDate, CalculationType, %1, %2, %3, Posted FROM %4 WHERE TaxCalculationID = ?")
                       .arg(sql::rawOf(QStringLiteral("IFTATotalMiles")), sql::rawOf(QStringLiteral("IFTATotalGallons")),
                            sql::rawOf(QStringLiteral("FleetMPG")), tables::TaxId.sql());
    // The values are bound to the question marks by position, so the date may only be appended
    // together with its condition at the end of the text.
    db::Values values{db::Value(calcId)};
    if (calcDate) {
        text += QStringLiteral(" AND CalculationDate = ?");
        values.push_back(db::Value(*calcDate));
    }
    auto s = sql::prepare(sql::database(), text, values);
    if (!s->step())
        return std::nullopt;
    AllTaxSet set;
    // The numbers are positions in the SELECT list above, 0 for TaxCalculationID to 11 for Posted.
    // A column added in the middle shifts the ones after it here.
    set.TaxCalculationID = static_cast<std::int32_t>(sql::intOr0(*s, 0));
    set.CalculationDate = sql::date(*s, 1);
    set.PeriodType = sql::text(*s, 2);
    set.TaxPeriodNumber = static_cast<std::int32_t>(sql::intOr0(*s, 3));
    set.TaxYear = static_cast<std::int32_t>(sql::intOr0(*s, 4));
    set.StartDate = sql::date(*s, 5);
    set.EndDate = sql::date(*s, 6);
    set.CalculationType = sql::text(*s, 7);
    // Columns 8 to 10 are wrapped by rawOf in the query and read by rawFixed here; the two belong
    // together and must be changed together.
    set.IFTATotalMiles = sql::rawFixed(*s, 8);
    set.IFTATotalGallons = sql::rawFixed(*s, 9);
    set.FleetMPG = sql::rawFixed(*s, 10);
    set.Posted = sql::intOr0(*s, 11) != 0;
    return set;
}

// A set can have several group rows; the first code in sort order is returned. Without a row the
// result is an empty string.
QString readSetGroupCode(std::int32_t calcId) {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT GroupCode FROM %1 WHERE TaxCalculationID = ? ORDER BY GroupCode")
                              .arg(tables::TaxIdGroup.sql()),
                          {db::Value(calcId)});
    return s->step() ? sql::text(*s, 0) : QString();
}

// Builds the period text of the page header: type M with period 5 of 2024 gives "Month 5 of 2024".
QString allTaxPeriodLine(const AllTaxSet& set) {
    // A monthly set names its month; "Quarter" would misstate the period.
    if (set.PeriodType == QLatin1String("M"))
        return QStringLiteral("Month %1 of %2").arg(set.TaxPeriodNumber).arg(set.TaxYear);
    // Any type but M is worded as a quarter, with the ending of the number supplied by
    // AppropriateLabel.
    return QString::number(set.TaxPeriodNumber) + data::TUtilityProcForm::AppropriateLabel(set.TaxPeriodNumber) +
           QStringLiteral(" Quarter of ") + QString::number(set.TaxYear);
}

// Turns the stored rows of a set into lines ready to print. Both joins are LEFT JOINs, so a tax
// row stays in the report even if its state has no entry in the state tables. They also rely on
// one entry per state id, ignoring case: a second one would repeat the tax row and count it twice
// in the totals. The order is either the stored IFTA order or by state, and SeqNo keeps the lines
// of one state in sequence.
std::vector<AllTaxLine> readAllTaxLines(const AllTaxReportChoice& choice) {
    // Rates and taxes are read as stored (a rate's five decimals, a tax's
    // own), so that each prints rounded once.
    const QString text =
        QStringLiteral("SELECT t.TaxType, t.StateId, l.StateName, s.WDTFlag, %1, %2, %3, %4, %5, %6, t.TaxRate, "
                       "t.IFTAFuelTax, t.FuelSurchargeTax, t.MileageTax, t.WeightDistanceTax, s.WDTDefaultRate "
                       "FROM %7 t LEFT JOIN %8 s ON UPPER(s.StateId) = UPPER(t.StateId) "
                       "LEFT JOIN %9 l ON UPPER(l.StateID) = UPPER(t.StateId) WHERE t.TaxCalculationID = ? ")
            .arg(sql::rawOf(QStringLiteral("t.TaxableMilesLoaded")), sql::rawOf(QStringLiteral("t.TaxableMilesEmpty")),
                 sql::rawOf(QStringLiteral("t.NonTaxableMilesLoaded")),
                 sql::rawOf(QStringLiteral("t.NonTaxableMilesEmpty")), sql::rawOf(QStringLiteral("t.TaxableGallons")),
                 sql::rawOf(QStringLiteral("t.FuelQuantity")))
            .arg(tables::TaxCalculation.sql(), tables::StateTax.sql(), tables::StateLookup.sql()) +
        (choice.iftaOrder ? QStringLiteral("ORDER BY t.SortOrder, t.SeqNo, t.StateId")
                          : QStringLiteral("ORDER BY t.StateId, t.SeqNo"));
    // The first arg call has filled places 1 to 6 with the raw columns and the second 7 to 9 with
    // the table names. The set number is bound as a value, not written into the text.
    auto s = sql::prepare(sql::database(), text, {db::Value(choice.set.TaxCalculationID)});
    std::vector<AllTaxLine> lines;
    while (s->step()) {
        AllTaxLine line;
        line.TaxType = sql::text(*s, 0);
        const QString stateId = sql::text(*s, 1);
        line.jurisdiction = choice.fullStateName ? sql::text(*s, 2) : stateId;
        // The flag comes from the joined state row. T means that the mileage rate cell shows the
        // word Tractor instead of a rate, unless the line is a surcharge line.
        const bool tractorRates = sql::text(*s, 3) == QLatin1String("T");
        // Read in SELECT order: taxable loaded, taxable empty, non-taxable loaded, non-taxable
        // empty. All four make up the total miles, the first two the taxable miles.
        const Fixed tml = sql::rawFixed(*s, 4), tme = sql::rawFixed(*s, 5), ntml = sql::rawFixed(*s, 6),
                    ntme = sql::rawFixed(*s, 7);
        line.totalMiles = tml + tme + ntme + ntml;
        line.taxableMiles = tml + tme;
        // Taxable gallons are cut to whole gallons, whereas tax-paid gallons below are first
        // rounded to hundredths and then by a mask without decimals. The order of those two steps
        // matters, because the second works on the result of the first and not on the stored
        // quantity.
        line.taxableGallons = whole(sql::rawFixed(*s, 8));
        line.taxPaidGallons = RoundByFormat(QStringLiteral("#######;; "), roundHalfUpHundredths(sql::rawFixed(*s, 9)));
        // Taken from the two rounded values, so that the printed columns agree: 120 taxable less
        // 80 tax-paid gives 40. The result is negative when more tax-paid than taxable gallons
        // were recorded.
        line.netTaxableGallons = line.taxableGallons - line.taxPaidGallons;
        // A rate is printed times one hundred, so a stored 0.244 shows as 24.40. A row without a
        // rate falls back to a default Rate.
        const Fixed ratePerHundred = sql::storedRate(*s, 10).value_or(Rate()).timesHundred();
        const ExactAmount ifta = sql::storedAmount(*s, 11), surcharge = sql::storedAmount(*s, 12);
        // What counts as fuel tax depends on the line type: the surcharge alone for S, IFTA tax
        // plus surcharge for W and F. For other types the amount keeps its default value, whatever
        // the two columns hold.
        ExactAmount fuel;
        if (line.TaxType == QLatin1String("S"))
            fuel = surcharge;
        else if (line.TaxType == QLatin1String("W") || line.TaxType == QLatin1String("F"))
            fuel = ifta + surcharge;
        // The exact amounts are added before going to cents. For example 10.006 and 5.006 make
        // 15.012 and so 15.01, where rounding each part first would give 15.02.
        line.fuelTax = fuel.cents();
        // Mileage tax and weight distance tax share one column and are likewise added exactly
        // before going to cents.
        line.mileageTax = (sql::storedAmount(*s, 13) + sql::storedAmount(*s, 14)).cents();
        // Adds the two cent values, so the total due is the sum of the two amounts printed beside
        // it.
        line.totalDue = line.fuelTax + line.mileageTax;
        // Surcharge lines show their fuel rate with three decimals and a zero mileage rate. On
        // other lines it is the fuel rate that has two decimals and the state's default mileage
        // rate that has three.
        if (line.TaxType == QLatin1String("S")) {
            line.fuelRateText = alltax::amountText(QStringLiteral("#,##0.000;; "), ratePerHundred);
            line.mileageRateText = alltax::amountText(QStringLiteral("#,##0.00;;0.00"), Fixed());
        } else {
            line.fuelRateText = alltax::amountText(QStringLiteral("#,##0.00;;0.00"), ratePerHundred);
            line.mileageRateText =
                tractorRates ? QStringLiteral("Tractor")
                             : alltax::amountText(QStringLiteral("#,##0.000;;0.000"),
                                                  sql::storedRate(*s, 15).value_or(Rate()).timesHundred());
        }
        // The line is moved into the list, so nothing may read it after this point in the loop.
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace alltax {

// The positions in this list are the column numbers used by cell() and total() in the definition
// and by addTotalCaption, so inserting a column means renumbering those calls. Each column starts
// where the one before it ends, and the last ends at 484 + 56 = 540. The list is built on the
// first call and lives until the program ends, so references to it stay valid.
const std::vector<Column>& columns() {
    static const std::vector<Column> cols = {
        {0, 58, "State", ""},           {58, 40, "FuelTax", "Rate"},     {98, 40, "Mil. Tax", "Rate"},
        {138, 48, "Total", "Miles"},    {186, 48, "Total", "Tax Miles"}, {234, 44, "Taxable", "Gallons"},
        {278, 40, "Tax Paid", "Gallons"}, {318, 54, "Net Taxable", "Gallons"}, {372, 56, "Fuel Tax", "Due"},
        {428, 56, "Mileage", "Tax Due"}, {484, 56, "Total Due", ""},
    };
    return cols;
}

// Puts the two caption lines of each column above its cells, using the same x and width. The first
// column is left-aligned and the others right-aligned, as in the detail band, so captions and
// values line up.
Band captionBand(const QString& name) {
    Band band(name, 26);
    const Font bold = Font::sans(7, true);
    int n = 0;
    for (const Column& c : columns()) {
        const Align align = n == 0 ? Align::Left : Align::Right;
        band.add(report::label({c.x, 2, c.width, 10}, QString::fromLatin1(c.top), bold, align),
                 QStringLiteral("caption%1a").arg(n));
        band.add(report::label({c.x, 12, c.width, 10}, QString::fromLatin1(c.bottom), bold, align),
                 QStringLiteral("caption%1b").arg(n));
        ++n;
    }
    // The rule is 540 long, the summed width of the columns; it has to follow if they change.
    band.add(report::hRule(0, 24, 540));
    return band;
}

// Writes the centred company block from y down to y + 59: the name twice, then three lines of 11
// each starting at y + 26. The page header starts it at 16, so it ends at 75, just above the row
// at 76.
void addCompanyLines(Band& band, int y, int width) {
    const reports::CompanyInfo company = reports::companyInfo();
    const QString cityLine = company.city + QStringLiteral(", ") + company.state + QStringLiteral("  ") + company.zip;
    // The block's lines close up: a blank address line leaves no gap.
    QStringList filled;
    // The address is judged blank after trimming, but a line that is kept goes in untrimmed.
    for (const QString& line : {company.address1, company.address2})
        if (!line.trimmed().isEmpty())
            filled << line;
    filled << cityLine;
    // value() gives an empty string past the end of the list, so three labels are made in any
    // case. With a blank second address the city moves up to the second line and the third prints
    // empty.
    const QString lines[3] = {filled.value(0), filled.value(1), filled.value(2)};
    const Font body = Font::sans(9);
    band.add(report::label({0, y, width, 14}, company.name, Font::sans(11, true), Align::Center),
             QStringLiteral("companyName"));
    band.add(report::label({0, y + 14, width, 12}, company.name, body, Align::Center), QStringLiteral("companyName2"));
    for (int i = 0; i < 3; ++i)
        band.add(report::label({0, y + 26 + 11 * i, width, 11}, lines[i], body, Align::Center),
                 QStringLiteral("address%1").arg(i + 1));
}

// The caller supplies the tractor line and the mileage-per-gallon caption and text; the rest comes
// from the choice. The fleet miles and gallons are those stored with the set, not sums of the
// printed lines.
Band pageHeader(const QString& name, int width, const AllTaxReportChoice& choice, report::Item tractorLine,
                const QString& mpgCaption, const QString& mpgText) {
    const Font body = Font::sans(7);
    const Font bold = Font::sans(8, true);
    Band header(name, 130);
    header.add(report::label({0, 0, width, 14}, QStringLiteral("All State Tax Report"), Font::sans(12, true),
                             Align::Center),
               QStringLiteral("title"));
    addCompanyLines(header, 16, width);
    header.add(report::label({0, 76, 100, 11}, choice.GroupReport ? QStringLiteral("Report by Group") : QStringLiteral("Report"),
                             bold),
               QStringLiteral("reportKind"));
    // Without a group report the caption and the code are still added, with empty texts, so the
    // band has the same named items in both cases.
    header.add(report::label({100, 76, 40, 11}, choice.GroupReport ? QStringLiteral("Group:") : QString(), bold),
               QStringLiteral("groupCaption"));
    header.add(report::label({140, 76, 80, 11}, choice.GroupReport ? choice.ReportGroupCode : QString(), bold),
               QStringLiteral("groupCode"));
    // tractorLine was taken by value and is given away here, so it cannot be used further down.
    header.add(std::move(tractorLine), QStringLiteral("tractorLine"));
    header.add(report::label({0, 100, 200, 11}, allTaxPeriodLine(choice.set), bold), QStringLiteral("periodLine"));
    const QString fleetWhole = QStringLiteral("#,###,###;;");
    header.add(report::label({330, 76, 120, 11}, QStringLiteral("Total Miles for Fleet"), body));
    header.add(report::label({450, 76, 90, 11}, amountText(fleetWhole, choice.set.IFTATotalMiles), body, Align::Right),
               QStringLiteral("fleetMiles"));
    header.add(report::label({330, 88, 120, 11}, QStringLiteral("Total Gallons for Fleet"), body));
    header.add(report::label({450, 88, 90, 11}, amountText(fleetWhole, choice.set.IFTATotalGallons), body,
                             Align::Right),
               QStringLiteral("fleetGallons"));
    header.add(report::label({330, 100, 120, 11}, mpgCaption, body), QStringLiteral("mpgCaption"));
    header.add(report::label({450, 100, 90, 11}, mpgText, body, Align::Right), QStringLiteral("mpg"));
    header.add(report::hRule(0, 126, width));
    return header;
}

// The rule above the totals starts at column 3, the first one with a total, and runs to the right
// edge: from 138 over 402 units at a width of 540.
void addTotalCaption(Band& band, int width) {
    const int x = columns()[3].x;
    band.add(report::hRule(x, 1, width - x));
    band.add(report::label({0, 4, 58, 10}, QStringLiteral("Total:"), Font::sans(7, true)), QStringLiteral("totalCaption"));
}

Band pageFooter(const report::ReportDefinition& def, const QString& componentName) {
    Band footer = reports::standardFooter(def, componentName, report::PageNumberCaption::PageColon);
    footer.name = QStringLiteral("iftaFooterBand");
    return footer;
}

// Adds six rows below y, the last one ending at y + 67. The summary passes 60, so they end at 127
// within its height of 170.
void addCalculationDetails(Band& band, int y, const AllTaxReportChoice& choice) {
    const Font bold = Font::sans(8, true);
    const Font body = Font::sans(8);
    const QString kind = choice.set.PeriodType == QLatin1String("Q") ? QStringLiteral("Quarter") : QStringLiteral("Month");
    band.add(report::label({0, y, 200, 11}, QStringLiteral("Calculation Details"), bold), QStringLiteral("calcDetails"));
    band.add(report::label({0, y + 12, 200, 11},
                           QStringLiteral("Calculation #: ") + QString::number(choice.set.TaxCalculationID), body),
             QStringLiteral("calcNumber"));
    band.add(report::label({0, y + 23, 90, 11}, QStringLiteral("Calculation Period:"), body),
             QStringLiteral("calcPeriodCaption"));
    band.add(report::label({90, y + 23, 80, 11}, kind, body), QStringLiteral("calcPeriod"));
    band.add(report::label({0, y + 34, 200, 11},
                           QStringLiteral("Start Date: ") + ui::longDate(choice.set.StartDate), body),
             QStringLiteral("startDate"));
    band.add(report::label({0, y + 45, 50, 11}, QStringLiteral("End Date:"), body), QStringLiteral("endDateCaption"));
    band.add(report::label({50, y + 45, 80, 11}, ui::longDate(choice.set.EndDate), body),
             QStringLiteral("endDate"));
    band.add(report::label({0, y + 56, 50, 11}, kind, body), QStringLiteral("periodKind"));
    band.add(report::label({50, y + 56, 80, 11}, QString::number(choice.set.TaxPeriodNumber), body),
             QStringLiteral("periodNumber"));
}

// Amounts in the cells, totals and page header are formatted through here, so a change to how they
// are written reaches all of them.
QString amountText(const QString& mask, Fixed value) { return data::TUtilityProcForm::ParenAround(mask, value); }

}  // namespace alltax

namespace {

// Sums of the printed lines. total() picks a field through a member pointer, so a new total needs
// a field here and an addition in beforePrint.
struct FleetTotals {
    Fixed miles, taxableMiles, taxPaidGallons, taxableGallons, fuelTax, mileageTax, totalDue;
};

// The state of one run. lines and current point into the report's own vector and own nothing; next
// is the index of the line to fetch, one past current. current is null until the first line has
// been fetched.
struct FleetRun {
    const std::vector<AllTaxLine>* lines = nullptr;
    std::size_t next = 0;
    const AllTaxLine* current = nullptr;
    FleetTotals totals;
};

}  // namespace

// choice is copied, not moved, into the other constructor: the order in which arguments are
// evaluated is not fixed, so a move could empty it before readAllTaxLines has read it.
TqrAllTax::TqrAllTax(AllTaxReportChoice choice, QObject* owner)
    : TqrAllTax(choice, readAllTaxLines(choice), owner) {}

// Takes lines that are already read and does not query the database for them.
TqrAllTax::TqrAllTax(AllTaxReportChoice choice, std::vector<AllTaxLine> lines, QObject* owner)
    : ReportForm(QStringLiteral("qrAllTax"), owner), m_choice(std::move(choice)), m_lines(std::move(lines)) {}

TqrAllTax::~TqrAllTax() = default;

// Describes the report; the callbacks do their work later, while it runs. They point at m_lines,
// so this object must outlive the returned definition and its lines must not change meanwhile. The
// local choice serves only to build the bands.
report::ReportDefinition TqrAllTax::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("All State Tax Report"));
    const AllTaxReportChoice choice = m_choice;
    const std::vector<AllTaxLine>* lines = &m_lines;
    // Starts with a fresh state, so running the same definition again begins at the first line
    // with zero totals instead of adding to the previous run.
    def.onStart = [lines](report::RunContext& run) {
        FleetRun& r = run.state<FleetRun>();
        r = FleetRun{};
        r.lines = lines;
    };
    // Moves on to the next line and returns false once none is left. With an empty set the first
    // call already returns false and current stays null, so the detail cells rely on being printed
    // only after a true result.
    def.needData = [](report::RunContext& run) {
        FleetRun& r = run.state<FleetRun>();
        if (r.next >= r.lines->size())
            return false;
        r.current = &(*r.lines)[r.next++];
        return true;
    };
    const int width = def.contentWidth();
    const Font body = Font::sans(7);
    const Font bold = Font::sans(8, true);

    def.pageHeader = alltax::pageHeader(
        QStringLiteral("pageHeader"), width, choice,
        report::label({0, 88, 200, 11}, QStringLiteral("for all tractors"), bold),
        QStringLiteral("Fleet MPG"), alltax::amountText(QStringLiteral("##0.00;;"), choice.set.FleetMPG));
    def.columnHeader = alltax::captionBand(QStringLiteral("columnHeader"));

    // iftaDetailBand: one line of the set; its values go into the totals.
    Band detail(QStringLiteral("iftaDetailBand"), 11);
    const auto& cols = alltax::columns();
    // Adds one computed cell in the place of the given column. The inner function keeps its own
    // copy of f because it runs at print time, when this helper is gone. It reads current afresh
    // for each printed line.
    const auto cell = [&detail, &cols, &body](int column, const char* name, std::function<QString(const AllTaxLine&)> f) {
        const alltax::Column& c = cols[static_cast<std::size_t>(column)];
        detail.add(report::computedText(
                       {c.x, 0, c.width, 10},
                       [f](BandPrint& p) { return f(*p.run().state<FleetRun>().current); }, body,
                       column == 0 ? Align::Left : Align::Right),
                   QString::fromLatin1(name));
    };
    cell(0, "state", [](const AllTaxLine& l) { return l.jurisdiction; });
    cell(1, "fuelRate", [](const AllTaxLine& l) { return l.fuelRateText; });
    cell(2, "mileageRate", [](const AllTaxLine& l) { return l.mileageRateText; });
    cell(3, "totalMiles", [](const AllTaxLine& l) { return alltax::amountText(WholeMask, l.totalMiles); });
    cell(4, "taxMiles", [](const AllTaxLine& l) { return alltax::amountText(WholeMask, l.taxableMiles); });
    cell(5, "taxableGallons", [](const AllTaxLine& l) { return alltax::amountText(WholeMask, l.taxableGallons); });
    cell(6, "taxPaidGallons", [](const AllTaxLine& l) { return alltax::amountText(WholeMask, l.taxPaidGallons); });
    cell(7, "netGallons", [](const AllTaxLine& l) { return alltax::amountText(WholeMask, l.netTaxableGallons); });
    cell(8, "fuelTax", [](const AllTaxLine& l) { return alltax::amountText(MoneyMask, l.fuelTax); });
    cell(9, "mileageTax", [](const AllTaxLine& l) { return alltax::amountText(MoneyMask, l.mileageTax); });
    cell(10, "totalDue", [](const AllTaxLine& l) { return alltax::amountText(MoneyMask, l.totalDue); });
    // Adds the line to the totals as its band is about to print. The values are the rounded ones
    // shown in the cells, so a total agrees with the column above it. For a W line and its S line
    // of 120 taxable gallons each, the total grows by 120, not 240.
    detail.beforePrint = [](BandPrint& p) {
        FleetRun& r = p.run().state<FleetRun>();
        const AllTaxLine& l = *r.current;
        r.totals.miles += l.totalMiles;
        r.totals.taxableMiles += l.taxableMiles;
        r.totals.taxPaidGallons += l.taxPaidGallons;
        r.totals.fuelTax += l.fuelTax;
        r.totals.mileageTax += l.mileageTax;
        r.totals.totalDue += l.totalDue;
        // Surcharge lines repeat gallons of the line above them.
        if (l.TaxType == QLatin1String("W") || l.TaxType == QLatin1String("F"))
            r.totals.taxableGallons += l.taxableGallons;
    };
    // cell() writes to the local band by reference, so it may not be called after this move.
    def.detail = std::move(detail);

    // iftaDetailSummaryBand: totals, notes, the set's details.
    Band summary(QStringLiteral("iftaDetailSummaryBand"), 170);
    alltax::addTotalCaption(summary, width);
    // The total is looked up when the summary prints. While the definition is being built no line
    // has been added yet, so a text made here could not show the sums.
    const auto total = [&summary, &cols, &body](int column, const char* name, const QString& mask,
                                                 Fixed FleetTotals::*member) {
        const alltax::Column& c = cols[static_cast<std::size_t>(column)];
        summary.add(report::computedText(
                        {c.x, 4, c.width, 10},
                        [mask, member](BandPrint& p) {
                            return alltax::amountText(mask, p.run().state<FleetRun>().totals.*member);
                        },
                        body, Align::Right),
                    QString::fromLatin1(name));
    };
    // Columns 1 and 2 hold rates and have no total; column 7, the net gallons, is left without one
    // too.
    total(3, "totalMilesTotal", TotalWholeMask, &FleetTotals::miles);
    total(4, "taxMilesTotal", TotalWholeMask, &FleetTotals::taxableMiles);
    total(5, "taxableGallonsTotal", TotalWholeMask, &FleetTotals::taxableGallons);
    total(6, "taxPaidGallonsTotal", TotalWholeMask, &FleetTotals::taxPaidGallons);
    total(8, "fuelTaxTotal", MoneyMask, &FleetTotals::fuelTax);
    total(9, "mileageTaxTotal", MoneyMask, &FleetTotals::mileageTax);
    total(10, "totalDueTotal", MoneyMask, &FleetTotals::totalDue);
    const Font note = Font::sans(6);
    summary.add(report::memo({0, 20, width, 16},
                             QStringLiteral("Note: Total Taxable Gallons does not include the gallons shown in surcharge "
                                            "lines. These gallons are included in \nthe total from the line above the "
                                            "surcharge line."),
                             note),
                QStringLiteral("note1"));
    summary.add(report::memo({0, 38, width, 16},
                             QStringLiteral("Note: The total Mileage Tax Due may not equal the totals of the mileage tax "
                                            "due by individual tractors due to the rounding\nthat takes place when the "
                                            "All State Tax Report is printed by tractor."),
                             note),
                QStringLiteral("note2"));
    // The details start at 60, below the second note, which ends at 38 + 16 = 54.
    alltax::addCalculationDetails(summary, 60, choice);
    def.summary = std::move(summary);

    def.pageFooter = alltax::pageFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::tax
