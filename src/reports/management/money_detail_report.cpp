/*
 * Lays out the printed revenue or expense detail report and holds the checks and date helpers for
 * its options. The definition consists of bands whose callbacks run during printing: detail rows
 * add to the group totals, the group footer prints them and passes them on to the report totals,
 * and the summary prints those. The sums rely on that order and on a state object held by the
 * print run. The rows come from the data module's shared query, which has to be set up and opened
 * before the report is previewed.
 */
#include "reports/management/money_detail_report.h"

#include "data/data_module.h"
#include "platform/ui/date_texts.h"
#include "reports/layout_names.h"
#include "reports/management/money_detail_query.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "reports/report_text.h"

namespace ledgrix::reports::management {

const QString NoTripCodeChosenText = QStringLiteral("You must select a Trip Code from the list");
const QString PageBreakInfoText = QStringLiteral(
    "The first item in the selected sort list (i.e. Driver / Tractor / Trip Code) will be item which forces the "
    "page break.\r\nFor example, if you select to sort by Driver / Date / Code, each new driver will force a page "
    "break if the option is checked.");

namespace {

using namespace layout_names;

const QString QuantityTotalMask = QStringLiteral("###,###");
const QString AmountTotalMask = QStringLiteral("$###,###.00;; ");
// Each column in its field's display format: the amount, a money field, in
// cents; the quantity and the rate, number fields, with every decimal they
// are stored with (at least two), so that a rate of 2.153 prints beside its
// product as typed.
const QString MoneyMask = QStringLiteral("#,##0.00");
const QString StoredNumberMask = QStringLiteral("#,##0.00##");

// The report's title and component name of each kind.
struct Twin {
    const char* title;
    const char* component;
};
const Twin Revenue{"Revenue Detail Report", "qrRevenueDetail"};
const Twin Expense{"Expense Detail Report", "qrExpenseDetail"};
const Twin& twin(MoneyKind kind) { return kind == MoneyKind::Revenue ? Revenue : Expense; }

struct Column {
    const char* head;
    int x;
    int width;
    Align align;
};
// Detail cells and total labels refer to these entries by position, 4 for Qty and 6 for Amount, so
// inserting or moving a column means changing those numbers too. A column starts just past the one
// before: Date ends at 42 + 48 = 90 and Description begins at 92. The last one ends at 640 + 80 =
// 720.
constexpr Column Columns[] = {
    {"Code", 0, 40, Align::Left},      {"Date", 42, 48, Align::Left},      {"Description", 92, 140, Align::Left},
    {"Inv #", 234, 60, Align::Left},   {"Qty", 296, 40, Align::Right},     {"Rate", 338, 50, Align::Right},
    {"Amount", 390, 60, Align::Right}, {"Trip ID", 456, 58, Align::Left},  {"Tractor", 516, 55, Align::Left},
    {"Driver", 573, 65, Align::Left},  {"Comments", 640, 80, Align::Left},
};

// Running totals of one print run. The group members cover the group being printed and return to
// zero after its footer; the report members hold the sum of the groups already finished.
// Quantities are whole numbers because each line is rounded before it is added.
struct MoneyState {
    std::int64_t groupQuantity = 0;
    std::int64_t reportQuantity = 0;
    ledgrix::Fixed groupAmount;
    ledgrix::Fixed reportAmount;
};

}  // namespace

// A caption's position is the sort number that sortOrder and breakItem work with, so the lists
// must keep the same order as those cases. Index 1, for example, is Driver/Date/Code and sorts by
// driver, date, code.
QStringList moneySortCaptions(bool forDrivers) {
    if (forDrivers)
        return {QStringLiteral("Driver/Code/Date"), QStringLiteral("Driver/Date/Code"), QStringLiteral("Code/Driver/Date"),
                QStringLiteral("Code/Date/Driver")};
    return {QStringLiteral("Tractor/Code/Date"), QStringLiteral("Tractor/Date/Code"), QStringLiteral("Code/Tractor/Date"),
            QStringLiteral("Code/Date/Tractor")};
}

// Both ends belong to the range, so 6 is added for 7 days: the 1st gives the 1st to the 7th.
DateRange weekRange(ledgrix::Date day) { return {day, day.addDays(6)}; }

// The year matters for February: 2024 ends on the 29th, 2023 on the 28th.
DateRange monthRange(int year, int month) {
    return {ledgrix::Date::fromYmd(year, month, 1), ledgrix::Date::fromYmd(year, month, ledgrix::Date::daysInMonth(year, month))};
}

// The checks do not stop at the first problem, so a wrong date order, a missing code and an empty
// selection can be reported together.
ReportProblems checkMoneyDetail(const MoneyDetailOptions& o) {
    ReportProblems problems;
    checkDateOrder(problems, o.start, o.end);
    // A code of blanks counts as none, and the code is ignored unless a single one was asked for.
    if (o.oneCode && o.code.trimmed().isEmpty())
        problems.addText(NoTripCodeChosenText);
    // A selection of nothing would report nothing: ask for one entry instead.
    if (o.selectedOnly && o.checkedKeys.empty()) {
        const QString items = o.forDrivers ? QStringLiteral("drivers") : QStringLiteral("tractors");
        problems.add(QStringLiteral("No ") + items + QStringLiteral(" are selected."),
                     QStringLiteral("Solution: Check at least one of the ") + items +
                         QStringLiteral(" or choose \"All Drivers / Tractors\"."));
    }
    return problems;
}

// The raw value is the quantity times Scale, so dividing by Scale gives whole units: 2.5 becomes
// 2, 3.5 becomes 4 and 2.6 becomes 3.
std::int64_t wholeQuantity(ledgrix::Fixed quantity) {
    return ledgrix::roundQuotient(quantity.raw(), ledgrix::Fixed::Scale, ledgrix::Rounding::HalfEven);
}

// The base class is built before m_options, so its name has to come from the kind argument.
MoneyDetailReport::MoneyDetailReport(MoneyKind kind, MoneyDetailOptions options, QObject* owner)
    : ReportForm(QString::fromLatin1(twin(kind).component), owner),
      m_options(std::move(options)),
      m_rows(data::zynDataModule().adhoc) {
    // definition() reads the kind from the options, so the argument replaces whatever kind the
    // caller left in them.
    m_options.kind = kind;
}

MoneyDetailReport::~MoneyDetailReport() = default;

report::ReportDefinition MoneyDetailReport::definition() {
    const Twin& t = twin(m_options.kind);
    report::ReportDefinition def = namedDefinition(QString::fromLatin1(t.title));
    def.options.page.orientation = report::Orientation::Landscape;
    def.data = &m_rows;
    const QStringList captions = moneySortCaptions(m_options.forDrivers);
    QString selection = QStringLiteral("For All Drivers / Tractors");
    if (m_options.selectedOnly)
        selection = m_options.forDrivers ? QStringLiteral("For Selected Drivers") : QStringLiteral("For Selected Tractors");
    // captions.value gives an empty text, not an error, for a sort index outside the list.
    def.pageHeader = standardHeader(def, QString::fromLatin1(t.title),
                                    {QStringLiteral("For ") + ui::longDate(m_options.start) + QStringLiteral(" to ") +
                                         ui::longDate(m_options.end),
                                     selection, QStringLiteral("Sorted by ") + captions.value(m_options.sort)});
    const int width = def.contentWidth();
    const Font head = Font::sans(8, true);
    const Font body = Font::sans(8);
    const QString amountField = moneyAmountField(m_options.kind);

    def.title = Band(QStringLiteral("QRBand2"));
    // This band exists for its callback: it clears the report totals at the start of the run and
    // then suppresses itself, so nothing is printed.
    def.title->beforePrint = [](BandPrint& p) {
        MoneyState& s = p.run().state<MoneyState>();
        s.reportQuantity = 0;
        s.reportAmount = ledgrix::Fixed();
        p.suppress();
    };

    report::Group group;
    group.name = QStringLiteral("truckGroup");
    // The query returns its first sort item under this one name, so a single group serves all four
    // sorts. With sorts 2 and 3 the groups are item codes, whatever the band names say.
    group.field = QStringLiteral("breakItem");
    group.options.newPage = m_options.separatePage;
    group.header = Band(QStringLiteral("truckGroupHeader"), 16);
    // The column heads belong to the group header, so they are printed anew for each group.
    for (const Column& c : Columns)
        group.header.add(report::label({c.x, 2, c.width, 11}, QString::fromLatin1(c.head), head, c.align));
    group.header.add(report::hRule(0, 14, width));

    Band footer(QStringLiteral("truckGroupFooter"), 16);
    footer.add(report::label({Columns[3].x, 3, 60, 11}, QStringLiteral("Total:"), head));
    // The empty labels are placeholders that beforePrint fills by name, so the names here and
    // there must match.
    footer.add(report::label({Columns[4].x, 3, Columns[4].width, 11}, QString(), head, Align::Right),
               QStringLiteral("groupQuantity"));
    footer.add(report::label({Columns[6].x, 3, Columns[6].width, 11}, QString(), head, Align::Right),
               QStringLiteral("groupAmount"));
    footer.beforePrint = [](BandPrint& p) {
        const MoneyState& s = p.run().state<MoneyState>();
        p.setText(QStringLiteral("groupQuantity"), formatNumber(QuantityTotalMask, s.groupQuantity));
        p.setText(QStringLiteral("groupAmount"), formatNumber(AmountTotalMask, s.groupAmount));
    };
    // The totals move on only after the footer is printed, because beforePrint still needs them. A
    // group with quantities 3 and 5 prints 8, adds 8 to the report total and leaves zero for the
    // next group.
    footer.afterPrint = [](BandPrint& p) {
        MoneyState& s = p.run().state<MoneyState>();
        s.reportQuantity += s.groupQuantity;
        s.reportAmount += s.groupAmount;
        s.groupQuantity = 0;
        s.groupAmount = ledgrix::Fixed();
    };
    group.footer = std::move(footer);
    def.groups.push_back(std::move(group));

    Band detail(QStringLiteral("detailBand"), 12);
    // Capturing by reference works because cell is called only while definition() runs. The text
    // functions it stores run later, during printing, and so must hold their own copies.
    const auto cell = [&detail, &body](int column, const QString& name, std::function<QString(BandPrint&)> text) {
        const Column& c = Columns[column];
        detail.add(report::computedText({c.x, 0, c.width, 11}, std::move(text), body, c.align), name);
    };
    // The returned function keeps only the pointer and is called during printing, so the field
    // name must outlive this call, as a string literal does.
    const auto textOf = [](const char* field) {
        return [field](BandPrint& p) { return p.text(QString::fromLatin1(field)).trimmed(); };
    };
    const auto numberOf = [](const QString& field, const QString& mask) {
        return [field, mask](BandPrint& p) { return formatNumber(mask, amountOf(p.value(field))); };
    };
    cell(0, QStringLiteral("ItemCode"), textOf("ItemCode"));
    cell(1, QStringLiteral("ItemDate"), [](BandPrint& p) {
        return ui::twoDigitYearDate(dateOf(p.value(QStringLiteral("ItemDate"))));
    });
    cell(2, QStringLiteral("ItemDesc"), textOf("ItemDesc"));
    cell(3, QStringLiteral("InvoiceNumber"), textOf("InvoiceNumber"));
    cell(4, QStringLiteral("Quantity"), numberOf(QStringLiteral("Quantity"), StoredNumberMask));
    cell(5, QStringLiteral("Rate"), numberOf(QStringLiteral("Rate"), StoredNumberMask));
    // The cell has one name for both kinds; only the field behind it differs.
    cell(6, QStringLiteral("Amount"), numberOf(amountField, MoneyMask));
    cell(7, QStringLiteral("TripID"), textOf("TripID"));
    cell(8, QStringLiteral("TruckID"), textOf("TruckID"));
    cell(9, QStringLiteral("driverName"), textOf("driverName"));
    cell(10, QStringLiteral("Comment"), textOf("Comment"));
    // A row that was not printed adds nothing, so the totals match the lines on paper.
    detail.afterPrint = [amountField](BandPrint& p) {
        if (!p.printed())
            return;
        MoneyState& s = p.run().state<MoneyState>();
        s.groupAmount += amountOf(p.value(amountField));
        // Rounding happens per line, before adding: two lines of 1.5 count as 2 + 2 = 4, although
        // their plain sum is 3.
        s.groupQuantity += wholeQuantity(amountOf(p.value(QStringLiteral("Quantity"))));
    };
    def.detail = std::move(detail);

    Band summary(QStringLiteral("QRBand1"), 30);
    summary.add(report::label({Columns[4].x, 2, Columns[4].width, 11}, QStringLiteral("Qty"), head, Align::Right));
    summary.add(report::label({Columns[6].x, 2, Columns[6].width, 11}, QStringLiteral("Amount"), head, Align::Right));
    summary.add(report::label({Columns[2].x, 15, 140, 11}, QStringLiteral("Report Total:"), head));
    summary.add(report::label({Columns[4].x, 15, Columns[4].width, 11}, QString(), head, Align::Right),
                QStringLiteral("reportQuantity"));
    summary.add(report::label({Columns[6].x, 15, Columns[6].width, 11}, QString(), head, Align::Right),
                QStringLiteral("reportAmount"));
    // The report totals are complete only once the last group footer has passed on its figures in
    // afterPrint, so this has to run after it.
    summary.beforePrint = [](BandPrint& p) {
        const MoneyState& s = p.run().state<MoneyState>();
        p.setText(QStringLiteral("reportQuantity"), formatNumber(QuantityTotalMask, s.reportQuantity));
        p.setText(QStringLiteral("reportAmount"), formatNumber(AmountTotalMask, s.reportAmount));
    };
    def.summary = std::move(summary);
    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::management
