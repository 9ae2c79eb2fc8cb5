/*
 * Builds the printable definition of a landscape mileage and fuel report from the rows of a work
 * table. The heading set on the form is read while the definition is built; the figures are worked
 * out later, by hooks that run as bands print. The detail band's hook does the arithmetic: it
 * skips empty rows, adds the others to the totals and leaves finished texts in a RunState, from
 * which the computed columns and the totals band read. A layout flag chooses between one
 * continuous list and page groups with their own footers.
 */
#include "reports/trips/mileage_totals_form.h"

#include "data/data_module.h"
#include "data/utility_proc.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/date_texts.h"
#include "reports/layout_names.h"
#include "reports/report_text.h"
#include "reports/trips/mileage_columns.h"

namespace ledgrix::reports::trips {

const QString MileageTotalsTitle = QStringLiteral("Trip Mileage Report - Detail by Truck");
const QString ReeferFuelNote = QStringLiteral("Note: The gallon totals in the report do not reflect any reefer fuel.");

QString mileageDateRangeLine(ledgrix::Date start, ledgrix::Date end) {
    return QStringLiteral("From Date ") + ui::longDate(start) + QStringLiteral(" to ") + ui::longDate(end);
}

QString mileageTripRangeLine(const QString& firstTripId, const QString& lastTripId) {
    return QStringLiteral("From Trip ") + firstTripId + QStringLiteral(" to ") + lastTripId;
}

namespace {

using data::TUtilityProcForm;
using namespace layout_names;
using namespace mileage_columns;

// Column positions over the landscape page's 720 points.
// Three blanks or more part a right-aligned column from the next one's text.
constexpr Column StateCol{0, 30}, UnitCol{32, 80}, TmlCol{115, 55}, TmeCol{172, 50}, TaxTotalCol{224, 60},
    NtmlCol{286, 55}, NtmeCol{343, 50}, NonTaxTotalCol{395, 56}, MilesRunCol{457, 65}, GallonsCol{524, 55},
    GallonsRunCol{581, 70}, CostCol{653, 67};

// The nine totals and the running totals of one generation.
struct Totals {
    Fixed tml, tme, taxable, ntml, ntme, nonTaxable, miles, gallons, cost;
};
// Shared by the title, detail and footer hooks through p.run().state<RunState>(). The detail hook
// fills it and the figures read it, so a computed figure fetched before that hook would show the
// previous line's text.
struct RunState {
    Totals totals;
    Fixed runningMiles;
    Fixed runningGallons;
    // No value means that no line has printed yet, which differs from a blank key: the first line
    // starts a new group even if its id is an empty string.
    std::optional<QString> groupKey;  // the key of the last line printed
    // Texts of the line being printed.
    QString taxTotalText, nonTaxTotalText, runningMilesText, runningGallonsText;
};

Fixed valueOf(BandPrint& p, const char* field) { return amountOf(p.value(QString::fromLatin1(field))); }

// A stored zero counts as empty just like a blank field, so a row whose six figures are all blank
// or 0 can be dropped as a whole.
bool isEmptyValue(BandPrint& p, const char* field) {
    const report::FieldValue v = p.value(QString::fromLatin1(field));
    return report::isBlank(v) || amountOf(v).isZero();
}

void addHeadings(Band& band, const QString& unitHeading) {
    const auto head = [&band](Column c, int y, const QString& text, Align align = Align::Right) {
        addHeading(band, c, y, text, align);
    };
    addSpanHeading(band, TmlCol, TaxTotalCol, QStringLiteral("------------Taxable Miles------------"));
    addSpanHeading(band, NtmlCol, NonTaxTotalCol, QStringLiteral("----------Nontaxable Miles----------"));
    head(MilesRunCol, 0, QStringLiteral("Mileage"));
    head(GallonsRunCol, 0, QStringLiteral("Gallons"));
    head(CostCol, 0, QStringLiteral("Fuel"));
    head(StateCol, 12, QStringLiteral("State"), Align::Left);
    head(UnitCol, 12, unitHeading, Align::Left);
    head(TmlCol, 12, QStringLiteral("Loaded"));
    head(TmeCol, 12, QStringLiteral("Empty"));
    head(TaxTotalCol, 12, QStringLiteral("Total"));
    head(NtmlCol, 12, QStringLiteral("Loaded"));
    head(NtmeCol, 12, QStringLiteral("Empty"));
    head(NonTaxTotalCol, 12, QStringLiteral("Total"));
    head(MilesRunCol, 12, QStringLiteral("Running Total"));
    head(GallonsCol, 12, QStringLiteral("Gallons"));
    head(GallonsRunCol, 12, QStringLiteral("Running Total"));
    head(CostCol, 12, QStringLiteral("Cost"));
    band.add(report::hRule(0, 25, CostCol.x + CostCol.width));
}

// The "Totals" line and the note.
Band totalsBand(const QString& name, bool pagePerGroup) {
    // The 30 points hold the rule at 1, the figures at 4 and the note from 17 to 28, so moving one
    // of them means checking the height.
    Band band(name, 30);
    band.add(report::hRule(TmlCol.x, 1, CostCol.x + CostCol.width - TmlCol.x));
    band.add(report::label({UnitCol.x, 4, UnitCol.width, 11}, QStringLiteral("Totals"), small(true)));
    // Takes a pointer to a member of Totals, so one hook body serves all nine figures. The amount
    // is fetched when the band prints, as there are no totals yet at definition time.
    const auto total = [&band](Column c, const QString& itemName, const QString& mask, Fixed Totals::*member) {
        addFigure(
            band, c, 4, itemName,
            [mask, member](BandPrint& p) { return parenTrimmed(mask, p.run().state<RunState>().totals.*member); }, true);
    };
    const QString miles = QStringLiteral("###,###,###;;0");
    total(TmlCol, QStringLiteral("totalTml"), miles, &Totals::tml);
    total(TmeCol, QStringLiteral("totalTme"), miles, &Totals::tme);
    total(TaxTotalCol, QStringLiteral("totalTaxable"), miles, &Totals::taxable);
    total(NtmlCol, QStringLiteral("totalNtml"), miles, &Totals::ntml);
    total(NtmeCol, QStringLiteral("totalNtme"), miles, &Totals::ntme);
    total(NonTaxTotalCol, QStringLiteral("totalNonTaxable"), miles, &Totals::nonTaxable);
    total(MilesRunCol, QStringLiteral("totalMiles"), QStringLiteral("#,###,###;;0"), &Totals::miles);
    // The page-group form shows tenths and the list hundredths, matching the gallon columns of the
    // detail band.
    total(GallonsCol, QStringLiteral("totalGallons"),
          pagePerGroup ? QStringLiteral("###,###,##0.0") : QStringLiteral("###,###,##0.00;;0.00"), &Totals::gallons);
    // The cost total prints as the cost lines above it do.
    total(CostCol, QStringLiteral("totalCost"), QStringLiteral("$###,###,##0.00"), &Totals::cost);
    band.add(report::label({UnitCol.x, 17, 400, 11}, ReeferFuelNote, small()), QStringLiteral("note"));
    return band;
}

}  // namespace

// The base class is initialised before the members, so layout.componentName is read before
// std::move hands the layout to m_layout.
MileageTotalsForm::MileageTotalsForm(MileageTotalsLayout layout, QObject* owner)
    : ReportForm(layout.componentName, owner), m_layout(std::move(layout)), m_rows(data::zynDataModule().repTempTable) {}

MileageTotalsForm::~MileageTotalsForm() = default;

// Call setHeading first: the header lines and the choice of group key are read here, and a later
// change does not reach a definition already built.
report::ReportDefinition MileageTotalsForm::definition() {
    report::ReportDefinition def = namedDefinition(MileageTotalsTitle);
    def.options.page.orientation = report::Orientation::Landscape;
    // The definition keeps a pointer to this form's cursor, so the form must outlive the use of
    // the definition.
    def.data = &m_rows;
    const bool groups = m_layout.pagePerGroup;
    const bool stateFirst = m_heading.stateFirst;

    def.pageHeader = standardHeader(def, QStringLiteral("Fuel & Mileage Totals"), {m_heading.sortLine, m_heading.rangeLine});

    // The title prints nothing; the totals start at zero with every generation.
    def.title = Band(QStringLiteral("titleBand"));
    def.title->beforePrint = [](BandPrint& p) {
        p.run().state<RunState>().totals = Totals{};
        p.suppress();
    };

    Band headings(QStringLiteral("columnHeader"), 28);
    addHeadings(headings, m_layout.unitHeading);
    if (groups) {
        headings.name = QStringLiteral("groupBand");
        report::Group group =
            pageGroup(QStringLiteral("groupBand"), stateFirst ? QStringLiteral("StateId") : QStringLiteral("TruckId"),
                      std::move(headings));
        group.footer = totalsBand(QStringLiteral("groupSummaryBand"), true);
        // Clearing has to wait until the footer has printed, because its figures read these totals
        // as they print. Groups of 500 and 300 miles then show 500 and 300, not 500 and 800.
        group.footer->afterPrint = [](BandPrint& p) { p.run().state<RunState>().totals = Totals{}; };
        def.groups.push_back(std::move(group));
    } else {
        def.columnHeader = std::move(headings);
        def.summary = totalsBand(QStringLiteral("reportSummaryBand"), false);
    }

    Band detail(QStringLiteral("detailBand"), 12);
    // Both flags are captured by value because the hook runs after definition() has returned.
    detail.beforePrint = [stateFirst, groups](BandPrint& p) {
        RunState& s = p.run().state<RunState>();
        // Returns before the key and the sums are touched. A row with 0 miles but 5 gallons still
        // prints, since one filled figure is enough.
        if (isEmptyValue(p, "tml") && isEmptyValue(p, "tme") && isEmptyValue(p, "ntml") && isEmptyValue(p, "ntme") &&
            isEmptyValue(p, "FuelQuantity") && isEmptyValue(p, "FuelCost")) {
            p.suppress();
            return;
        }
        const Fixed tml = valueOf(p, "tml"), tme = valueOf(p, "tme"), ntml = valueOf(p, "ntml"),
                    ntme = valueOf(p, "ntme"), gallons = valueOf(p, "FuelQuantity"), cost = valueOf(p, "FuelCost");
        const QString key = p.text(stateFirst ? QStringLiteral("StateId") : QStringLiteral("TruckId"));
        // For lines of T1 with 100 and 50 miles and then T2 with 30, the running miles read 100,
        // 150 and 30. This relies on rows arriving sorted by the key; a key that came back later
        // would start again from zero.
        if (!s.groupKey || *s.groupKey != key) {
            s.groupKey = key;
            s.runningMiles = Fixed();
            s.runningGallons = Fixed();
        }
        // The current line is added before the texts are made below, so a running total includes
        // its own line.
        s.runningMiles += tml + tme + ntml + ntme;
        s.runningGallons += gallons;
        Totals& t = s.totals;
        t.tml += tml;
        t.tme += tme;
        t.taxable += tml + tme;
        t.ntml += ntml;
        t.ntme += ntme;
        t.nonTaxable += ntml + ntme;
        t.miles += tml + tme + ntml + ntme;
        t.gallons += gallons;
        t.cost += cost;
        const QString rowTotal = QStringLiteral("#,###,###;;0");
        if (groups) {
            s.taxTotalText = parenTrimmed(rowTotal, tml + tme);
            s.nonTaxTotalText = parenTrimmed(rowTotal, ntml + ntme);
            s.runningMilesText = parenTrimmed(QStringLiteral("###,###;;0"), s.runningMiles);
            s.runningGallonsText = parenTrimmed(QStringLiteral("###,##0.0;;0.0"), s.runningGallons);
        } else {
            s.taxTotalText = TUtilityProcForm::ParenAround(rowTotal, tml + tme);
            s.nonTaxTotalText = TUtilityProcForm::ParenAround(rowTotal, ntml + ntme);
            s.runningMilesText = TUtilityProcForm::ParenAround(QStringLiteral("###,###;;0"), s.runningMiles);
            s.runningGallonsText = TUtilityProcForm::ParenAround(QStringLiteral("###,##0.00;;0.00"), s.runningGallons);
        }
    };
    // This helper and the two after it hold a reference to detail, so the columns must be added
    // before the band is moved into def.detail.
    const auto field = [&detail](Column c, const char* name, Align align) {
        addDataField(detail, c, 0, QString::fromLatin1(name), QString(), align);
    };
    // Miles, gallons and cost a line lacks print as zero, as its totals do:
    // a state with fuel but no miles shows 0 miles, not a blank beside a 0.
    const auto figure = [&detail](Column c, const char* name, const QString& mask) {
        // The hook keeps name as a bare pointer, so pass a string literal or something else that
        // lives as long as the definition.
        addFigure(detail, c, 0, QString::fromLatin1(name),
                  [name, mask](BandPrint& p) { return formatNumber(mask, valueOf(p, name)); });
    };
    const auto computed = [&detail](Column c, const char* name, QString RunState::*member) {
        addFigure(detail, c, 0, QString::fromLatin1(name),
                  [member](BandPrint& p) { return p.run().state<RunState>().*member; });
    };
    const QString miles = QStringLiteral("###,##0");
    field(StateCol, "StateId", Align::Left);
    field(UnitCol, "TruckId", Align::Left);
    figure(TmlCol, "tml", miles);
    figure(TmeCol, "tme", miles);
    computed(TaxTotalCol, "taxableTotal", &RunState::taxTotalText);
    figure(NtmlCol, "ntml", miles);
    figure(NtmeCol, "ntme", miles);
    computed(NonTaxTotalCol, "nonTaxableTotal", &RunState::nonTaxTotalText);
    computed(MilesRunCol, "mileageRunningTotal", &RunState::runningMilesText);
    figure(GallonsCol, "FuelQuantity", groups ? QStringLiteral("###,##0.0") : QStringLiteral("###,##0.00;;0.00"));
    computed(GallonsRunCol, "gallonsRunningTotal", &RunState::runningGallonsText);
    figure(CostCol, "FuelCost", QStringLiteral("$###,##0.00"));
    def.detail = std::move(detail);

    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::trips
