/*
 * Turns the rows of the report work table into a paged report: free functions format the lines and
 * recap texts, a cursor feeds the rows and loads pending trips on the way, and definition() wires
 * both into bands. A run starts by reading the company data; the page header then shows the trip
 * of its top row, the trip group header fills the recap, the detail band prints the lines and the
 * trip footer prints the recap. What one band leaves for another lives in RunState, kept in the
 * run context. The definition points into the form, so the form must outlive the run.
 */
#include "reports/trips/qr_trip_sheet.h"

#include "data/data_module.h"
#include "data/utility_proc.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "reports/report_text.h"
#include "reports/trips/trip_sheet_work_table.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include "reports/layout_names.h"
#include <optional>

namespace ledgrix::reports::trips {

namespace {

using data::TUtilityProcForm;
using namespace layout_names;
using report::Item;

// The sections of a mask are split by semicolons and the third one is for zero, so 1234.5 prints
// as $1,234.50 but zero as 0.00 without the dollar sign.
const QString Money = QStringLiteral("$#,##0.00;;0.00");
const QString PerMile = QStringLiteral("$#,##0.00;;0.00");
const QString WholeNumber = QStringLiteral("#,##0;;0");

// ---- values of a work-table row

QString textOf(const report::Cursor& row, const char* field) {
    // Trimmed so that a padded RecordType still equals the one-letter kinds it is compared with,
    // and so that padding does not use up the characters kept by left() in the detail lines.
    return row.text(QString::fromLatin1(field)).trimmed();
}

ledgrix::Fixed amount(const report::Cursor& row, const char* field) {
    return amountOf(row.value(QString::fromLatin1(field)));
}

QString dateText(const report::Cursor& row) { return ui::longDate(dateOf(row.value(QStringLiteral("ItemDate")))); }

// ---- what the page header and the trip group show of a trip

struct TripFacts {
    // These defaults are what prints when the trip group header can't find the trip: a blank ID,
    // and default dates and odometers. Only the key is then set, from the row itself.
    QString tripId;
    std::int32_t tripKey = 0;
    ledgrix::Date start;
    ledgrix::Date end;
    ledgrix::Fixed startOdometer;
    ledgrix::Fixed endOdometer;
};

// Per generation: what the last page header showed and what the current trip's
// group header gathered for its footer.
struct RunState {
    CompanyInfo company;
    // Empty rather than 0 before the first page header, because rowTrip() answers 0 for a row
    // without an integer key, and that 0 must not look like a trip already shown.
    std::optional<std::int32_t> lastHeaderTrip;
    // Filled by headingFor() on first use of a trip, so a trip that runs over several pages has
    // its drivers, tractor and trailers read once.
    std::map<std::int32_t, TripHeading> headings;
    TripFacts trip;
    // Reset and filled in the trip group's beforePrint, then read by the Difference item and by
    // the recap cells of the footer. It belongs to one trip at a time.
    data::TripSummary recap;
    bool found = false;
};

// Takes the key from the variant only when it holds a 64-bit integer; a null or another type gives
// 0 instead of an exception.
std::int32_t rowTrip(const BandPrint& p) {
    const FieldValue v = p.value(QStringLiteral("tripKey"));
    if (const auto* key = std::get_if<std::int64_t>(&v))
        return static_cast<std::int32_t>(*key);
    return 0;
}

// Looks the trip up in the run's map and reads its heading only on a miss. The returned reference
// stays good while further trips are added, since a std::map does not move its elements on
// insertion.
const TripHeading& headingFor(RunState& state, std::int32_t tripKey) {
    auto it = state.headings.find(tripKey);
    if (it == state.headings.end())
        it = state.headings.emplace(tripKey, readTripSheetHeading(tripKey)).first;
    return it->second;
}

// Zero or negative gallons answer the fixed text before any division, which is also what makes it
// sound to dereference the quotient below. For example, 250.00 paid for 80 gallons gives 3.125 and
// prints as $3.125.
QString averagePerGallon(ledgrix::Fixed amountPaid, ledgrix::Fixed gallons) {
    if (gallons <= ledgrix::Fixed())
        return QStringLiteral("0.000");
    return formatNumber(QStringLiteral("$#,##0.000;;0.000"), *quotient(amountPaid, gallons, 3));
}

// Unlike averagePerGallon(), this leaves the check to quotient(): an empty result becomes $0.00.
// The value goes through ParenAround because profit per mile can be negative, when a trip costs
// more than it earns.
QString perMile(ledgrix::Fixed value, ledgrix::Fixed miles) {
    const std::optional<ledgrix::Fixed> q = quotient(value, miles, 2);
    return q ? TUtilityProcForm::ParenAround(PerMile, *q) : QStringLiteral("$0.00");
}

// A caption with its value item beside it.
void captioned(Band& band, int x, int y, int captionWidth, int valueWidth, const QString& caption,
               const QString& valueName, std::function<QString(BandPrint&)> value, Align align = Align::Left) {
    band.add(report::label({x, y, captionWidth, 12}, caption, sans(9, true)));
    // The value starts where the caption ends: a caption at x 0 with width 45 puts its value at x
    // 45. A longer caption therefore needs a larger captionWidth, or it runs into the value.
    band.add(report::computedText({x + captionWidth, y, valueWidth, 12}, std::move(value), sans(9), align), valueName);
}

}  // namespace

// The heads are laid out with spaces to stand over the columns that tripSheetDetailLine() builds,
// so a change to a width there needs the same change here. Kinds F, R and E begin with a line
// break, which leaves a blank line after the lines of the kind before; M does not. An unknown kind
// gives an empty text.
QString tripSheetKindHeader(const QString& recordType) {
    if (recordType == QLatin1String("M"))
        return QStringLiteral("Trip Mileage\r\n                                Taxable Miles     Nontaxable Miles\r\n"
                              "     Date   State Odometer     Loaded    Empty    Loaded     Empty");
    if (recordType == QLatin1String("F"))
        return QStringLiteral("\r\nFuel Purchases\r\n     Date   State  Type Quantity     Cost   Invoice    "
                              "TruckStop              City");
    if (recordType == QLatin1String("R"))
        return QStringLiteral("\r\nTrip Revenue\r\n     Date  Trip Code  Quantity     Rate      Amount  Invoice    "
                              "Description");
    if (recordType == QLatin1String("E"))
        return QStringLiteral("\r\nOther Trip Expenses\r\n     Date  Trip Code  Quantity     Rate      Amount  "
                              "Invoice    Description");
    return QString();
}

// Builds the line as fixed-width text: each number is formatted, trimmed and then padded to its
// column, so that the columns stay in line whatever the mask yields. The RecordType picks the
// layout, R and E share one, and an unknown kind gives an empty line.
QString tripSheetDetailLine(const report::Cursor& row) {
    const QString kind = textOf(row, "RecordType");
    const QString sp = QStringLiteral(" ");
    if (kind == QLatin1String("M")) {
        // The zero section is a space, so a row with only loaded taxable miles shows one figure
        // and leaves the other mileage columns blank instead of filling them with zeros.
        const QString miles = QStringLiteral("#,###,###;; ");
        // " %10s   %2s   %7s  %8s  %8s  %8s  %8s "
        return sp + column(dateText(row), 10) + QStringLiteral("   ") + column(textOf(row, "StateId"), 2) +
               QStringLiteral("   ") + column(parenTrimmed(QStringLiteral("#######;; "), amount(row, "Odometer")), 7) +
               QStringLiteral("  ") + column(parenTrimmed(miles, amount(row, "TML")), 8) + QStringLiteral("  ") +
               column(parenTrimmed(miles, amount(row, "TME")), 8) + QStringLiteral("  ") +
               column(parenTrimmed(miles, amount(row, "NTML")), 8) + QStringLiteral("  ") +
               column(parenTrimmed(miles, amount(row, "NTME")), 8) + sp;
    }
    // Unlike the mileage line, zero quantities and amounts print here as 0.000 and 0.00. Invoice
    // numbers are cut to 10 characters and descriptions to 45 before padding; with the gaps the
    // widths add up to 101 characters.
    if (kind == QLatin1String("F")) {
        // " %10s   %2s   %2s   %8s  %9s %-10s %-45s "
        return sp + column(dateText(row), 10) + QStringLiteral("   ") + column(textOf(row, "StateId"), 2) +
               QStringLiteral("   ") + column(textOf(row, "ItemCode"), 2) + QStringLiteral("   ") +
               column(parenTrimmed(QStringLiteral("#,###,##0.000;;0.000"), amount(row, "Quantity")), 8) +
               QStringLiteral("  ") +
               column(parenTrimmed(QStringLiteral("#,###,##0.00;;0.00"), amount(row, "Amount")), 9) + sp +
               column(textOf(row, "InvoiceNumber").left(10), 10, Justify::Left) + sp +
               column(textOf(row, "ItemDesc").left(45), 45, Justify::Left) + sp;
    }
    if (kind == QLatin1String("R") || kind == QLatin1String("E")) {
        // " %10s %5s %10s  %10s  %10s %-10s %-30s "
        const QString mask = QStringLiteral("#,##0.00;;0.00");
        // The same cuts as for fuel, but with 30 characters left for the description, because
        // code, quantity, rate and amount take more room. The widths add up to 95 characters.
        return sp + column(dateText(row), 10) + sp + column(textOf(row, "ItemCode"), 5) + sp +
               column(parenTrimmed(mask, amount(row, "Quantity")), 10) + QStringLiteral("  ") +
               column(parenTrimmed(mask, amount(row, "Rate")), 10) + QStringLiteral("  ") +
               column(parenTrimmed(mask, amount(row, "Amount")), 10) + sp +
               column(textOf(row, "InvoiceNumber").left(10), 10, Justify::Left) + sp +
               column(textOf(row, "ItemDesc").left(30), 30, Justify::Left) + sp;
    }
    return QString();
}

// Formats the whole summary without reading any table, so the same figures always give the same
// texts. Gallons and miles use the whole-number mask, while the averages are worked out from the
// unrounded quantities.
TripSheetRecap tripSheetRecap(const data::TripSummary& s) {
    TripSheetRecap r;
    r.tractorPurchases = QString::number(s.TractorFuelCount);
    r.tractorGallons = formatNumber(WholeNumber, s.TractorFuelQuantity);
    r.tractorAmount = formatNumber(Money, s.TractorFuelAmount);
    r.tractorAverage = averagePerGallon(s.TractorFuelAmount, s.TractorFuelQuantity);
    r.reeferPurchases = QString::number(s.ReeferFuelCount);
    r.reeferGallons = formatNumber(WholeNumber, s.ReeferFuelQuantity);
    r.reeferAmount = formatNumber(Money, s.ReeferFuelAmount);
    r.reeferAverage = averagePerGallon(s.ReeferFuelAmount, s.ReeferFuelQuantity);
    r.expensePurchases = QString::number(s.ExpenseCount);
    r.expenseAmount = formatNumber(Money, s.ExpenseAmount);
    r.revenueReceipts = QString::number(s.RevenueCount);
    r.revenueAmount = formatNumber(Money, s.RevenueAmount);
    r.taxableLoaded = formatNumber(WholeNumber, s.TaxableMilesLoaded);
    r.taxableEmpty = formatNumber(WholeNumber, s.TaxableMilesEmpty);
    r.nonTaxableLoaded = formatNumber(WholeNumber, s.NonTaxableMilesLoaded);
    r.nonTaxableEmpty = formatNumber(WholeNumber, s.NonTaxableMilesEmpty);
    r.totalMiles = formatNumber(WholeNumber, s.TotalMiles);
    // Without tractor fuel there is no quotient to dereference, and mpg stays an empty text. With
    // 1200 miles on 200 gallons it is 6.00. Reefer fuel has no part in it.
    if (s.TractorFuelQuantity > ledgrix::Fixed())
        r.mpg = formatNumber(QStringLiteral("##0.00;; "), *quotient(s.TotalMiles, s.TractorFuelQuantity, 2));
    // All three figures share the trip's total miles as divisor, and profit is revenue less
    // CostAmount, not less ExpenseAmount. With revenue 2400, cost 1800 and 1200 miles they come to
    // 0.50, 2.00 and 1.50.
    r.profitPerMile = perMile(s.RevenueAmount - s.CostAmount, s.TotalMiles);
    r.revenuePerMile = perMile(s.RevenueAmount, s.TotalMiles);
    r.costPerMile = perMile(s.CostAmount, s.TotalMiles);
    return r;
}

// Compares the odometer's distance with the miles entered. From 100000 to 101250 with 1200 miles
// entered the result is 50; with 1250 entered it is zero and prints as Same. A zero end reading
// returns early, as it would otherwise show up as a large negative difference.
QString odometerDifference(const data::TripSummary& s) {
    if (s.EndOdometer.isZero())
        return QString();
    return TUtilityProcForm::ParenAround(QStringLiteral("#######;;Same"), s.EndOdometer - s.StartOdometer - s.TotalMiles);
}

// The work table's rows, in their order; at the end of the rows loaded so far
// it loads the pending trips until one adds rows or none is left.
class TqrTripSheet::WorkRows final : public report::Cursor {
public:
    explicit WorkRows(db::Table& work) : m_work(work), m_rows(work) {}

    // Until this is called there is no loader, and the cursor simply walks the rows already in the
    // table. The two counts serve the estimate in rowCount(), and loaded also sets the size of the
    // first batch.
    void setPending(std::function<bool()> appendNext, int total, int loaded) {
        m_appendNext = std::move(appendNext);
        m_total = total;
        m_loaded = loaded;
    }

    void first() override {
        m_rows.first();
        // Loops because a load can report a trip and still leave the cursor without a row. After
        // each load the cursor goes to the first row again, since appending moves the table.
        while (m_rows.eof() && loadNext())
            m_rows.first();
    }
    void next() override {
        // With nothing left to load there is no need for a bookmark, and an empty table has no row
        // to mark.
        if (!m_appendNext || m_work.isEmpty()) {
            m_rows.next();
            return;
        }
        // Taken before the move, because once the cursor has run past the last row there is no
        // current row left to come back to after a load.
        const db::Bookmark at = m_work.bookmark();
        m_rows.next();
        while (m_rows.eof() && loadNext()) {
            // Loading moved the table: back to the row we left, then on.
            m_work.gotoBookmark(at);
            m_rows.next();
        }
    }
    void prior() override { m_rows.prior(); }
    bool eof() const override { return m_rows.eof(); }
    report::FieldValue value(const QString& field) const override { return m_rows.value(field); }
    // While trips are pending: the rows so far scaled up to every trip.
    int rowCount() const override {
        // With 40 rows from 4 of 20 trips the answer is 40 * 20 / 4 = 200. The product is formed
        // in 64 bits so that many rows times many trips can't overflow an int. The plain count is
        // used once loading has ended, and when no trip is loaded yet, which would divide by zero.
        const int rows = m_rows.rowCount();
        if (!m_appendNext || m_loaded <= 0 || m_loaded >= m_total)
            return rows;
        return static_cast<int>(static_cast<std::int64_t>(rows) * m_total / m_loaded);
    }

private:
    // A write makes the table list its rows afresh on the next move, so trips
    // come in batches that grow with the rows loaded (up to MaxBatch): the
    // first page waits for one trip, and the listing costs stay linear.
    static constexpr int MaxBatch = 256;

    // Answers true if at least one trip was taken in, so the callers try their move again; false
    // ends their loops.
    bool loadNext() {
        // The batch equals the trips loaded so far, which doubles the total each time: from 1
        // loaded trip the batches are 1, 2, 4, 8 and so on up to 256. The lower bound of 1 gets
        // loading started when none is loaded.
        const int batch = std::clamp(m_loaded, 1, MaxBatch);
        bool any = false;
        for (int i = 0; i < batch && m_appendNext; ++i) {
            if (!m_appendNext()) {
                // Dropping the loader marks the end for the whole cursor: next() takes its short
                // path from here on and rowCount() returns the real count.
                m_appendNext = nullptr;
                break;
            }
            any = true;
            if (++m_loaded % 16 == 0)
                ui::processEvents();  // a batch keeps the window alive
        }
        return any;
    }

    db::Table& m_work;
    report::DatasetCursor m_rows;
    std::function<bool()> m_appendNext;
    int m_total = 0;
    int m_loaded = 0;
};

// The cursor is tied to the data module's work table when the form is created, so pending trips
// can be handed over before definition() is called.
TqrTripSheet::TqrTripSheet(QObject* owner)
    : ReportForm(QStringLiteral("qrTripSheet"), owner),
      m_rows(std::make_unique<WorkRows>(data::zynDataModule().repTempTable)) {}

// Defined here and not in the header, because the unique_ptr needs the complete WorkRows type to
// delete it.
TqrTripSheet::~TqrTripSheet() = default;

void TqrTripSheet::setPendingTrips(std::function<bool()> appendNext, int total, int loaded) {
    m_rows->setPending(std::move(appendNext), total, loaded);
}

// Works on the work table's current row, so the table must stand on a row of the wanted trip. It
// tries the recap source first and falls back to collecting from the trip's tables. With an
// inactive or empty work table it returns false and leaves the recap as it was.
bool TqrTripSheet::DoSummary(data::TripSummary& recap) {
    db::Table& work = data::zynDataModule().repTempTable;
    if (!work.active() || work.isEmpty())
        return false;
    const auto tripKey = static_cast<std::int32_t>(work.field(QStringLiteral("tripKey")).asInt());
    // Null when no source was set or when the source has no recap for this trip; both lead to the
    // collecting path below.
    if (const data::TripSummary* read = m_lines ? m_lines->recap(tripKey) : nullptr) {
        // The trip group reads the trip's own row.
        db::Table& trips = data::zynDataModule().TripTable;
        // The key lookup needs another index than the caller may have chosen. The caller's index
        // is put back before the result is looked at, so it is restored whether or not the trip
        // was found.
        const QString keptIndex = trips.indexName();
        trips.setIndexName(QString());
        const bool found = trips.findKey({db::Value(tripKey)});
        trips.setIndexName(keptIndex);
        if (found) {
            recap = *read;
            return true;
        }
    }
    // The trip's own dates are the recap's range.
    const auto dates = tripSheetDates(tripKey);
    // The recap is cleared here so that the caller can't go on with the figures of an earlier
    // trip.
    if (!dates) {
        recap = data::TripSummary{};
        return false;
    }
    bool found = false;
    data::DBTools().CollectTripSummary(tripKey, recap, dates->start, dates->end, found);
    return found;
}

// Only describes the bands; the lambdas run later, while pages are built. They reach their data
// through the run context, not through locals of this method, apart from values they copy. The
// trip header also captures this, and def.data is a plain pointer to the form's cursor.
report::ReportDefinition TqrTripSheet::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("Trip Sheet"));
    def.data = m_rows.get();
    const int width = def.contentWidth();

    def.onStart = [](report::RunContext& run) { run.state<RunState>().company = companyInfo(); };

    // Title: forgets the trip the last page header showed; prints nothing.
    def.title = Band(QStringLiteral("titleBand"));
    // Without the reset, a trip left in the state would make the first page header print "(cont.)"
    // if it begins with that same trip.
    def.title->beforePrint = [](BandPrint& p) {
        p.run().state<RunState>().lastHeaderTrip.reset();
        p.suppress();
    };

    // Page header: the company block and the title, then the trip of the row at
    // the top of the page.
    Band header(QStringLiteral("pageHeader"), 44);
    header.add(report::label({0, 0, 60, 12}, QStringLiteral("Company:"), sans(9, true)));
    header.add(report::computedText({62, 0, 300, 12}, [](BandPrint& p) { return p.run().state<RunState>().company.name; },
                                    sans(9)),
               QStringLiteral("companyName"));
    header.add(report::computedText({62, 12, 300, 12},
                                    [](BandPrint& p) { return p.run().state<RunState>().company.address1; }, sans(9)),
               QStringLiteral("companyAddress"));
    Item cityLine = report::computedText(
        {62, 24, 300, 12},
        [](BandPrint& p) {
            const CompanyInfo& c = p.run().state<RunState>().company;
            QString text;
            // A second address line goes above the city in the same item, which then stretches to
            // two lines; without one, no empty line is left.
            if (!c.address2.trimmed().isEmpty())
                text = c.address2 + QStringLiteral("\r\n");
            return text + c.city + QStringLiteral(", ") + c.state + QLatin1Char(' ') + c.zip;
        },
        sans(9));
    cityLine.autoStretch = true;
    header.add(cityLine, QStringLiteral("companyCity"));
    header.add(report::computedText(
                   {width - 200, 0, 200, 18},
                   [](BandPrint& p) {
                       RunState& state = p.run().state<RunState>();
                       const std::int32_t trip = rowTrip(p);
                       // Computing this text also records the trip, so it must run once per page:
                       // a second call for the same page would already say "(cont.)". For pages
                       // that open with trips 7, 7 and 8 the titles are Trip Sheet, Trip Sheet
                       // (cont.) and Trip Sheet.
                       const bool continued = state.lastHeaderTrip && *state.lastHeaderTrip == trip;
                       state.lastHeaderTrip = trip;
                       return continued ? QStringLiteral("Trip Sheet (cont.)") : QStringLiteral("Trip Sheet");
                   },
                   sans(14, true), Align::Right),
               QStringLiteral("title"));

    Band tripHeading(QStringLiteral("tripHeading"), 28);
    Item drivers = report::computedText(
        {0, 4, 300, 12},
        [](BandPrint& p) {
            return QStringLiteral("Driver: ") + headingFor(p.run().state<RunState>(), rowTrip(p)).drivers;
        },
        sans(9));
    drivers.autoStretch = true;
    tripHeading.add(drivers, QStringLiteral("drivers"));
    tripHeading.add(report::computedText(
                        {310, 4, width - 310, 12},
                        [](BandPrint& p) {
                            return QStringLiteral("Tractor: ") + headingFor(p.run().state<RunState>(), rowTrip(p)).tractor;
                        },
                        sans(9)),
                    QStringLiteral("tractor"));
    tripHeading.add(report::computedText(
                        {310, 16, width - 310, 12},
                        [](BandPrint& p) {
                            const QString& ids = headingFor(p.run().state<RunState>(), rowTrip(p)).trailers;
                            return ids.isEmpty() ? QStringLiteral("Trailers: None listed") : QStringLiteral("Trailers: ") + ids;
                        },
                        sans(9)),
                    QStringLiteral("trailers"));
    // The rule has a child band of its own instead of a fixed position in the heading, whose
    // driver text can stretch.
    Band headerRule(QStringLiteral("headerRule"), 6);
    headerRule.add(report::hRule(0, 3, width));
    tripHeading.addChild(std::move(headerRule));
    header.addChild(std::move(tripHeading));
    def.pageHeader = std::move(header);

    // Trip group: every trip starts a new page; fills the recap first.
    report::Group trip =
        pageGroup(QStringLiteral("tripGroup"), QStringLiteral("tripKey"), Band(QStringLiteral("tripGroupHeader"), 34));
    trip.header.beforePrint = [this](BandPrint& p) {
        RunState& state = p.run().state<RunState>();
        state.recap = data::TripSummary{};
        // Has to run before the trip table is read below, because it is what moves that table to
        // the trip. The recap is cleared first, since DoSummary() can return without touching it.
        state.found = DoSummary(state.recap);
        state.trip = TripFacts{};
        state.trip.tripKey = rowTrip(p);
        db::Table& trips = data::zynDataModule().TripTable;
        // The key is compared as well, so that the facts of another trip are never printed when
        // the trip table stands elsewhere; in that case the defaults set above remain.
        if (state.found && trips.active() && !trips.isEmpty() &&
            trips.field(QStringLiteral("TripKey")).asInt() == state.trip.tripKey) {
            state.trip.tripId = trips.field(QStringLiteral("TripID")).asString();
            state.trip.start = trips.field(QStringLiteral("StartDate")).asDate();
            state.trip.end = trips.field(QStringLiteral("EndDate")).asDate();
            state.trip.startOdometer = trips.field(QStringLiteral("StartOdometer")).asFixed();
            state.trip.endOdometer = trips.field(QStringLiteral("EndOdometer")).asFixed();
        }
    };
    const auto facts = [](BandPrint& p) -> const TripFacts& { return p.run().state<RunState>().trip; };
    captioned(trip.header, 0, 4, 45, 120, QStringLiteral("Trip ID:"), QStringLiteral("tripId"),
              [facts](BandPrint& p) { return facts(p).tripId; });
    captioned(trip.header, 200, 4, 75, 80, QStringLiteral("Trip Number:"), QStringLiteral("tripNumber"),
              [facts](BandPrint& p) { return QString::number(facts(p).tripKey); });
    captioned(trip.header, 0, 18, 62, 140, QStringLiteral("Trip Dates:"), QStringLiteral("tripDates"), [facts](BandPrint& p) {
        return ui::longDate(facts(p).start) + QStringLiteral(" to ") + ui::longDate(facts(p).end);
    });
    captioned(trip.header, 200, 18, 62, 116, QStringLiteral("Odometer:"), QStringLiteral("odometer"), [facts](BandPrint& p) {
        return formatNumber(QStringLiteral("######"), facts(p).startOdometer) + QStringLiteral(" to ") +
               formatNumber(QStringLiteral("######"), facts(p).endOdometer);
    });
    // The value takes the rest of the line: it starts at 380 + 62 = 442, hence width - 442.
    captioned(trip.header, 380, 18, 62, width - 442, QStringLiteral("Difference:"), QStringLiteral("difference"),
              [](BandPrint& p) { return odometerDifference(p.run().state<RunState>().recap); });

    // The recap after the trip's last line.
    Band recap(QStringLiteral("tripRecap"), 196);
    recap.add(report::label({0, 8, width, 14}, QStringLiteral("Trip Recap"), sans(11, true)));
    const auto value = [](QString TripSheetRecap::*member) {
        // Every cell formats the full recap and keeps one text from it. The member pointer is
        // copied into the lambda, so the cell does not depend on locals of definition() when it
        // prints.
        return [member](BandPrint& p) { return tripSheetRecap(p.run().state<RunState>().recap).*member; };
    };
    // This and the caption helper hold a reference to the local recap band, so they can be used
    // only until the band is moved into the trip's footer.
    const auto cell = [&recap](int x, int y, int w, const QString& name, std::function<QString(BandPrint&)> text) {
        recap.add(report::computedText({x, y, w, 12}, std::move(text), sans(9), Align::Right), name);
    };
    const auto caption = [&recap](int x, int y, int w, const QString& text, bool bold = false,
                                  Align align = Align::Left) {
        recap.add(report::label({x, y, w, 12}, text, sans(9, bold), align));
    };
    // Fuel expense.
    caption(0, 26, 150, QStringLiteral("Fuel Expense"), true);
    caption(60, 40, 55, QStringLiteral("Purchases"), false, Align::Right);
    caption(115, 40, 55, QStringLiteral("Gallons"), false, Align::Right);
    caption(170, 40, 70, QStringLiteral("Amount"), false, Align::Right);
    caption(240, 40, 100, QStringLiteral("Average $ / Gallon"), false, Align::Right);
    caption(0, 54, 60, QStringLiteral("Tractor"));
    cell(60, 54, 55, QStringLiteral("tractorPurchases"), value(&TripSheetRecap::tractorPurchases));
    cell(115, 54, 55, QStringLiteral("tractorGallons"), value(&TripSheetRecap::tractorGallons));
    cell(170, 54, 70, QStringLiteral("tractorAmount"), value(&TripSheetRecap::tractorAmount));
    cell(240, 54, 100, QStringLiteral("tractorAverage"), value(&TripSheetRecap::tractorAverage));
    caption(0, 68, 60, QStringLiteral("Reefer"));
    cell(60, 68, 55, QStringLiteral("reeferPurchases"), value(&TripSheetRecap::reeferPurchases));
    cell(115, 68, 55, QStringLiteral("reeferGallons"), value(&TripSheetRecap::reeferGallons));
    cell(170, 68, 70, QStringLiteral("reeferAmount"), value(&TripSheetRecap::reeferAmount));
    cell(240, 68, 100, QStringLiteral("reeferAverage"), value(&TripSheetRecap::reeferAverage));
    // Other road expenses and revenue.
    caption(0, 88, 150, QStringLiteral("Other Road Expenses"), true);
    caption(0, 102, 60, QStringLiteral("Purchases"));
    cell(60, 102, 55, QStringLiteral("expensePurchases"), value(&TripSheetRecap::expensePurchases));
    caption(130, 102, 40, QStringLiteral("Amount"));
    cell(170, 102, 70, QStringLiteral("expenseAmount"), value(&TripSheetRecap::expenseAmount));
    caption(0, 122, 150, QStringLiteral("Revenue Details"), true);
    caption(0, 136, 60, QStringLiteral("Receipts"));
    cell(60, 136, 55, QStringLiteral("revenueReceipts"), value(&TripSheetRecap::revenueReceipts));
    caption(130, 136, 40, QStringLiteral("Amount"));
    cell(170, 136, 70, QStringLiteral("revenueAmount"), value(&TripSheetRecap::revenueAmount));
    // Mileage and profitability on the right.
    const int right = 350;
    caption(right, 26, 150, QStringLiteral("Mileage"), true);
    // Rows are 14 apart from y 40, so the five of them start at 40 to 96 and end at 108, above the
    // next heading at 116. One more row would run into that heading.
    const struct {
        const char* text;
        const char* name;
        QString TripSheetRecap::*member;
    } miles[] = {
        {"Total taxable loaded miles", "taxableLoaded", &TripSheetRecap::taxableLoaded},
        {"Total taxable empty miles", "taxableEmpty", &TripSheetRecap::taxableEmpty},
        {"Total nontaxable loaded miles", "nonTaxableLoaded", &TripSheetRecap::nonTaxableLoaded},
        {"Total nontaxable empty miles", "nonTaxableEmpty", &TripSheetRecap::nonTaxableEmpty},
        {"Total miles", "totalMiles", &TripSheetRecap::totalMiles},
    };
    int y = 40;
    for (const auto& m : miles) {
        caption(right, y, 136, QString::fromLatin1(m.text));
        cell(right + 136, y, width - right - 136, QString::fromLatin1(m.name), value(m.member));
        y += 14;
    }
    caption(right, 116, 150, QStringLiteral("Trip Profitability"), true);
    const struct {
        const char* text;
        const char* name;
        QString TripSheetRecap::*member;
    } profit[] = {
        {"MPG", "mpg", &TripSheetRecap::mpg},
        {"Profit / Mile", "profitPerMile", &TripSheetRecap::profitPerMile},
        {"Revenue / Mile", "revenuePerMile", &TripSheetRecap::revenuePerMile},
        {"Cost / Mile", "costPerMile", &TripSheetRecap::costPerMile},
    };
    // The four rows start at 130 to 172 and end at 184, within the band's height of 196.
    y = 130;
    for (const auto& m : profit) {
        caption(right, y, 136, QString::fromLatin1(m.text));
        cell(right + 136, y, width - right - 136, QString::fromLatin1(m.name), value(m.member));
        y += 14;
    }
    trip.footer = std::move(recap);
    // Groups are listed from outer to inner: the trip comes before the kind, so a new trip starts
    // the kinds again even if its first kind equals the last one printed.
    def.groups.push_back(std::move(trip));

    // Record kind: its header at the start of each trip and at each change of kind.
    report::Group kind;
    kind.name = QStringLiteral("kindGroup");
    kind.field = QStringLiteral("RecordType");
    kind.header = Band(QStringLiteral("kindHeader"), 0);
    // Uses the same left edge, width and fixed font as the detail line; the heads stand over their
    // columns only while these agree.
    Item kindText = report::computedText(
        {0, 0, 560, 11}, [](BandPrint& p) { return tripSheetKindHeader(p.text(QStringLiteral("RecordType")).trimmed()); },
        Font::fixed(9));
    kindText.autoStretch = true;
    kind.header.add(kindText, QStringLiteral("kindText"));
    // A little space between the column heads and the first line.
    kind.header.addChild(Band(QStringLiteral("kindHeaderGap"), 3));
    def.groups.push_back(std::move(kind));

    Band detail(QStringLiteral("detailBand"), 11);
    // The row is read through the report's cursor, the same one that loads pending trips, and
    // formatted when the band prints.
    detail.add(report::computedText({0, 0, 560, 11}, [](BandPrint& p) { return tripSheetDetailLine(*p.cursor()); },
                                    Font::fixed(9)),
               QStringLiteral("line"));
    def.detail = std::move(detail);

    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::trips
