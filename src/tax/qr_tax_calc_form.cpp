/*
 * Prints tax calculation sets on landscape pages, each as a band of set values followed by its
 * fuel-tax lines. The selection decides which sets are read; the two functions at the top turn the
 * same selection into a heading text and a check. definition() copies the selection, and its
 * onStart reads the sets into m_sets and their lines into the run's CalcRun. While printing,
 * onMasterRow picks the lines of the current set, needData steps through them and the cells read
 * the current one. The selection and paramLabel must therefore be set before definition() is
 * called.
 */
#include "tax/qr_tax_calc_form.h"

#include "data/tables/table_names.h"
#include "platform/db/database.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "tax/tax_sql.h"

#include <QStringList>
#include <map>
#include "reports/layout_names.h"
#include <string_view>

namespace ledgrix::tax {

namespace tables = data::tables;

const QString NothingToPrintText =
    QStringLiteral("You must either select one or more tax calculations from the list or select to print "
                   "calculations between the start and end dates");

using namespace reports::layout_names;

// In Selected mode the dates are not mentioned, whatever they hold.
QString taxCalcSelectionLine(const TaxCalcSelection& selection) {
    if (selection.mode == TaxCalcSelection::Mode::Selected)
        return QStringLiteral("Printing selected Tax Calculations");
    const QString start = ui::shortDate(selection.start);
    // A range of one day names its date once instead of "between" the same date twice.
    if (selection.start == selection.end)
        return QStringLiteral("Printing tax calcultions performed on ") + start;
    return QStringLiteral("Printing tax calcultions performed between ") + start + QStringLiteral(" and ") +
           ui::shortDate(selection.end);
}

// The date order is tested first and in both modes, so reversed dates are reported even when
// calculations are ticked. Equal dates pass as a one-day range. An empty result means no problem
// was found.
QString taxCalcSelectionProblem(const TaxCalcSelection& selection) {
    if (selection.end < selection.start)
        return QStringLiteral("The report start date must be earlier than the report end date. Solution: Change the "
                              "dates so that the start date is earlier than the end date.");
    if (selection.mode == TaxCalcSelection::Mode::Selected && selection.ids.empty())
        return NothingToPrintText;
    return {};
}

namespace {

// One stored line of a set; null columns stay blank.
struct CalcLine {
    QString StateId;
    // The position is the only link between a value and its column: values[4] is MileageTax
    // because lineColumns()[4] is.
    std::vector<FieldValue> values;  // in the order of lineColumns()
};

// This order drives three things at once: the SELECT list, CalcLine::values and the printed cells
// in lineCells. A column added, removed or moved here needs the same change in lineCells, or
// amounts print under the wrong captions.
const std::vector<const char*>& lineColumns() {
    static const std::vector<const char*> cols = {
        "TaxableMilesLoaded", "TaxableMilesEmpty", "NonTaxableMilesLoaded", "NonTaxableMilesEmpty",
        "MileageTax",         "WeightDistanceTax", "FuelSurchargeTax",      "IFTAFuelTax",
        "TaxRate",            "FuelQuantity",      "NetTaxableGallons",     "TotalTaxMiles",
        "TaxableGallons"};
    return cols;
}

// The state of one run. lines and current point into linesOfSet, so the map must not be changed
// once printing has begun.
struct CalcRun {
    std::map<std::int64_t, std::vector<CalcLine>> linesOfSet;  // read with the sets
    const std::vector<CalcLine>* lines = nullptr;              // the set printing now
    // Index of the line needData will hand out next, one past the current line.
    std::size_t next = 0;
    // Null until needData has returned true for the set; the line cells use it without testing.
    const CalcLine* current = nullptr;
};

// Keeps a null apart from a stored zero. It reads the raw form that sql::rawOf selects, so a
// column read here must be selected that way.
FieldValue fixedOrBlank(const db::Statement& s, int column) {
    const std::optional<Fixed> v = sql::rawFixedOrNull(s, column);
    return v ? FieldValue(*v) : FieldValue();
}

// The weight-distance tax keeps the decimals of the state routines (five
// for Kentucky): it prints as stored, so that the column adds up exactly.
bool keepsItsDecimals(const char* column) { return std::string_view(column) == "WeightDistanceTax"; }
// Must agree with the factor 100000 in the SQL of readLines: 12.34567 is selected as 1234567 units
// and turned back with five decimals.
constexpr int StoredTaxDecimals = 5;
// The other taxes print in cents: rounded once from the value stored.
bool printsInCents(const char* column) {
    // A string_view compares characters; == on two char pointers would compare addresses.
    const std::string_view c(column);
    return c == "MileageTax" || c == "FuelSurchargeTax" || c == "IFTAFuelTax";
}

// The fuel-tax lines of a set in jurisdiction-code order.
std::vector<CalcLine> readLines(std::int64_t setId) {
    // Each column is selected in the form its reader below expects: whole units of the fifth
    // decimal, the plain stored value for cents, or the raw form of sql::rawOf. Moving a column to
    // another group changes both sides through the same two tests.
    QStringList raws;
    for (const char* c : lineColumns())
        raws << (keepsItsDecimals(c) ? QStringLiteral("CAST(ROUND(%1 * 100000) AS INTEGER)").arg(QString::fromLatin1(c))
                 : printsInCents(c)  ? QString::fromLatin1(c)
                                     : sql::rawOf(QString::fromLatin1(c)));
    // Only the column and table names, which are constants of the program, are put into the text;
    // the set id is bound.
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT StateId, TaxType, ") + raws.join(QStringLiteral(", ")) +
                              QStringLiteral(" FROM %1 WHERE TaxCalculationID = ? "
                                             "ORDER BY StateId, SeqNo, TaxCalculationID")
                                  .arg(tables::TaxCalculation.sql()),
                          {db::Value(setId)});
    std::vector<CalcLine> lines;
    while (s->step()) {
        // Only fuel-tax lines print; surcharge lines and other kinds do not.
        if (sql::text(*s, 1) != QLatin1String("F"))
            continue;
        CalcLine line;
        line.StateId = sql::text(*s, 0);
        for (std::size_t i = 0; i < lineColumns().size(); ++i) {
            // StateId and TaxType take columns 0 and 1, so values[0] comes from column 2 and
            // values[12] from column 14.
            const int column = static_cast<int>(i) + 2;
            if (printsInCents(lineColumns()[i])) {
                if (s->column(column).isNull())
                    line.values.emplace_back();
                else
                    line.values.emplace_back(sql::storedCents(*s, column));
            } else if (!keepsItsDecimals(lineColumns()[i])) {
                line.values.push_back(fixedOrBlank(*s, column));
            } else if (const db::Value units = s->column(column); units.isNull()) {
                line.values.push_back(FieldValue());
            } else {
                // The amount is kept as text, not as a Fixed, so that its decimals survive; 12345
                // units are 0.12345. This is why its cell has no mask and prints the value's own
                // text.
                line.values.push_back(ExactAmount::fromUnits(units.toInt(), StoredTaxDecimals).toText());
            }
        }
        lines.push_back(std::move(line));
    }
    // Empty when the set has no fuel-tax lines; its set band then prints alone.
    return lines;
}

}  // namespace

// The column order here is the order in which onStart appends its values; the names are what the
// set cells and onMasterRow look up.
TqrTaxCalcForm::TqrTaxCalcForm(QObject* owner)
    : ReportForm(QStringLiteral("qrTaxCalcForm"), owner),
      m_sets({QStringLiteral("TaxCalculationID"), QStringLiteral("CalculationDate"), QStringLiteral("TaxYear"),
              QStringLiteral("PeriodType"), QStringLiteral("TaxPeriodNumber"), QStringLiteral("StartDate"),
              QStringLiteral("EndDate"), QStringLiteral("IFTATotalMiles"), QStringLiteral("IFTATotalGallons")}) {}

TqrTaxCalcForm::~TqrTaxCalcForm() = default;

report::ReportDefinition TqrTaxCalcForm::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("Tax Calculation Report"));
    // Set before contentWidth() is read further down, because the header is laid out to that
    // width.
    def.options.page.orientation = report::Orientation::Landscape;
    def.data = &m_sets;
    // A copy, so changing the form's selection after this call does not alter the report already
    // defined.
    const TaxCalcSelection chosen = selection;
    report::MemoryCursor* sets = &m_sets;
    // The sets and all their lines are read before the first page, in one read
    // transaction: every page shows the sets as they stood at that moment.
    def.onStart = [chosen, sets](report::RunContext& run) {
        CalcRun& r = run.state<CalcRun>();
        // Clears the lines and both pointers together, so nothing is left pointing into an earlier
        // map.
        r = CalcRun{};
        // Done before the early return below, so that a run without ids shows no sets instead of
        // those of the previous run.
        sets->clear();
        // Lives until onStart returns, and so also covers the separate query readLines makes for
        // each set.
        const db::ReadTransaction oneMoment(sql::database());
        QString text = QStringLiteral(
            "SELECT TaxCalculationID, CalculationDate, TaxYear, PeriodType, TaxPeriodNumber, StartDate, EndDate, %1, %2 "
            "FROM %3 WHERE ")
                           .arg(sql::rawOf(QStringLiteral("IFTATotalMiles")), sql::rawOf(QStringLiteral("IFTATotalGallons")),
                                tables::TaxId.sql());
        db::Values values;
        if (chosen.mode == TaxCalcSelection::Mode::Selected) {
            if (chosen.ids.empty())
                return;
            // One placeholder is made per id and one value bound per id, in the same order; the
            // two counts must stay equal.
            text += QStringLiteral("TaxCalculationID IN (") + sql::marks(static_cast<int>(chosen.ids.size())) +
                    QStringLiteral(")");
            for (std::int32_t id : chosen.ids)
                values.push_back(db::Value(id));
        } else {
            // Both ends are included, so equal start and end dates select the calculations of that
            // day.
            text += QStringLiteral("CalculationDate >= ? AND CalculationDate <= ?");
            values = {db::Value(chosen.start), db::Value(chosen.end)};
        }
        text += QStringLiteral(" ORDER BY TaxCalculationID, CalculationDate");
        auto s = sql::prepare(sql::database(), text, values);
        while (s->step()) {
            // The null test comes first because intOr0 alone would turn a missing number into a
            // printed 0.
            const auto intOrBlank = [&s](int c) {
                return s->column(c).isNull() ? FieldValue() : FieldValue(sql::intOr0(*s, c));
            };
            const auto dateOf = [&s](int c) {
                const ledgrix::Date d = sql::date(*s, c);
                return d.isEmpty() ? FieldValue() : FieldValue(d);
            };
            // Values go in by position: this order must match both the SELECT list and the column
            // names given to m_sets in the constructor.
            sets->append({intOrBlank(0), dateOf(1), intOrBlank(2), FieldValue(sql::text(*s, 3)), intOrBlank(4),
                          dateOf(5), dateOf(6), fixedOrBlank(*s, 7), fixedOrBlank(*s, 8)});
            // A set without an id has no key to find lines by; it still prints its own band.
            if (!s->column(0).isNull()) {
                const std::int64_t id = sql::intOr0(*s, 0);
                // If an id came up twice, the entry already in the map would be kept.
                r.linesOfSet.try_emplace(id, readLines(id));
            }
        }
    };
    const int width = def.contentWidth();
    const Font body = Font::sans(7);
    const Font bold = Font::sans(7, true);

    // QRBand1: the page header.
    Band header(QStringLiteral("QRBand1"), 44);
    header.add(report::label({0, 0, width, 14}, reports::companyInfo().name, Font::sans(11, true), Align::Center),
               QStringLiteral("companyName"));
    header.add(report::label({0, 14, width, 14}, QStringLiteral("Tax Calculation Report"), Font::sans(11, true),
                             Align::Center),
               QStringLiteral("title"));
    // The text is taken while the layout is built, so a later change to paramLabel does not reach
    // this definition.
    header.add(report::label({0, 28, width, 12}, paramLabel, Font::sans(8), Align::Center), QStringLiteral("paramLabel"));
    def.pageHeader = std::move(header);

    // groupHeader: the set's values under their captions, then the line captions.
    Band set(QStringLiteral("groupHeader"), 56);
    const struct {
        int x;
        int width;
        const char* caption;
        const char* field;
        const char* mask;
    } setCells[] = {
        {0, 50, "Calc ID", "TaxCalculationID", ""},      {50, 60, "Calc Date", "CalculationDate", ""},
        {110, 45, "Tax Year", "TaxYear", ""},            {155, 35, "Type", "PeriodType", ""},
        {190, 45, "Mth/Qtr", "TaxPeriodNumber", ""},     {235, 60, "Start Date", "StartDate", ""},
        {295, 60, "End Date", "EndDate", ""},            {355, 70, "IFTA Miles", "IFTATotalMiles", "#,###;;0"},
        {425, 70, "IFTA Gallons", "IFTATotalGallons", "#,###;;0"},
    };
    for (const auto& c : setCells) {
        set.add(report::label({c.x, 2, c.width, 10}, QString::fromLatin1(c.caption), bold));
        set.add(report::dataField({c.x, 13, c.width, 10}, QString::fromLatin1(c.field), QString::fromLatin1(c.mask), body),
                QString::fromLatin1(c.field));
    }
    struct LineCell {
        int x;
        int width;
        const char* top;
        const char* bottom;
        const char* name;
        const char* mask;  // nullptr: the stored value's own text
    };
    // Runs parallel to lineColumns(): cell i prints values[i], as in TML at 0 and
    // WeightDistanceTax at 5. The name given here only names the printed cell and does not find
    // the value, so TML need not match TaxableMilesLoaded.
    static const LineCell lineCells[] = {
        {60, 50, "TML", "", "TML", "#,##0;;0"},
        {110, 50, "TME", "", "TME", "#,##0;;0"},
        {160, 50, "NTML", "", "NTML", "#,##0;;0"},
        {210, 50, "NTME", "", "NTME", "#,##0;;0"},
        {260, 55, "Mileage", "", "MileageTax", "#,##0.00;;0.00"},
        {315, 55, "Weight/Dist", "", "WeightDistanceTax", nullptr},
        {370, 55, "Surcharge", "", "FuelSurchargeTax", "#,##0.00;;0.00"},
        {425, 55, "IFTA", "", "IFTAFuelTax", "#,##0.00;;0.00"},
        {480, 40, "Rate", "", "TaxRate", "#0.000;;0.000"},
        {520, 50, "Gallons", "", "FuelQuantity", "##,##0.00;;0.0"},
        {570, 50, "Net Tax", "Gallons", "NetTaxableGallons", "##,##0.00;;0.0"},
        {620, 50, "Total", "Tax Miles", "TotalTaxMiles", "##,##0.00;;0.0"},
        {670, 50, "Taxable", "Gallons", "TaxableGallons", "##,##0.00;;0.0"},
    };
    set.add(report::label({0, 30, 60, 10}, QStringLiteral("State"), bold));
    // Spans x 260 to 480, exactly the four tax columns from Mileage to IFTA; moving or widening
    // one of them means adjusting this bracket.
    set.add(report::label({260, 26, 220, 10},
                          QStringLiteral("|-----------------------------Tax-----------------------------|"), bold,
                          Align::Center));
    for (const LineCell& c : lineCells) {
        set.add(report::label({c.x, 34, c.width, 10}, QString::fromLatin1(c.top), bold, Align::Right));
        set.add(report::label({c.x, 44, c.width, 10}, QString::fromLatin1(c.bottom), bold, Align::Right));
    }
    def.detail = std::move(set);

    // QRSubDetail1: the set's fuel-tax lines, walked one a band.
    report::SubDetail lines;
    lines.name = QStringLiteral("QRSubDetail1");
    // Runs for each set and only looks up lines already in memory. A blank id, or one with no
    // entry, leaves lines null, which needData treats as no lines.
    lines.onMasterRow = [sets](report::RunContext& run) {
        CalcRun& r = run.state<CalcRun>();
        const FieldValue id = sets->value(QStringLiteral("TaxCalculationID"));
        const auto* key = std::get_if<std::int64_t>(&id);
        const auto read = key ? r.linesOfSet.find(*key) : r.linesOfSet.end();
        r.lines = read != r.linesOfSet.end() ? &read->second : nullptr;
        // Without this reset the next set would start at the index where the previous one stopped.
        r.next = 0;
        r.current = nullptr;
    };
    // Moves on one line per call. For a set of three lines it returns true three times, with next
    // going to 1, 2 and 3, and then false.
    lines.needData = [](report::RunContext& run) {
        CalcRun& r = run.state<CalcRun>();
        if (!r.lines || r.next >= r.lines->size())
            return false;
        // Must be set before returning true, since the cells of the band about to print read it.
        r.current = &(*r.lines)[r.next++];
        return true;
    };
    lines.band = Band(QStringLiteral("QRSubDetail1"), 11);
    lines.band.add(report::computedText(
                       {0, 0, 60, 10}, [](BandPrint& p) { return p.run().state<CalcRun>().current->StateId; }, body),
                   QStringLiteral("StateId"));
    for (std::size_t i = 0; i < std::size(lineCells); ++i) {
        const LineCell& c = lineCells[i];
        const QString mask = c.mask ? QString::fromLatin1(c.mask) : QString();
        // Cells without a mask print the value as it stands; the others go through formatNumber.
        // Like the index and the mask, the flag is captured by value because the function runs
        // long after this loop.
        const bool own = c.mask == nullptr;
        lines.band.add(report::computedText(
                           {c.x, 0, c.width, 10},
                           [i, mask, own](BandPrint& p) {
                               const FieldValue& v = p.run().state<CalcRun>().current->values[i];
                               if (own)
                                   return report::plainText(v);
                               const auto* amount = std::get_if<Fixed>(&v);
                               return text::formatNumber(mask, amount ? *amount : Fixed());
                           },
                           body, Align::Right),
                       QString::fromLatin1(c.name));
    }
    def.subDetails.push_back(std::move(lines));

    // The standard footer is kept as built; only its band name is changed for this form.
    Band footer = reports::standardFooter(def, componentName());
    footer.name = QStringLiteral("QRBand2");
    def.pageFooter = std::move(footer);
    return def;
}

}  // namespace ledgrix::tax
