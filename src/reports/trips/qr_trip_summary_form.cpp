/*
 * Lays out a landscape list with one line per trip row, a subtotal after each run of one tractor
 * and a grand total. Before a line prints, its amounts are read into the run state and added to
 * the tractor and total sums; the cells then only format what the state holds, and the subtotal
 * clears the tractor sums once it has printed. The settings are copied when definition() is
 * called, so they must be in place by then. Rows come from the dataset given to setRows(), or else
 * from the data module's work table.
 */
#include "reports/trips/qr_trip_summary_form.h"

#include "platform/ui/app_services.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/date_texts.h"
#include "reports/report_text.h"
#include "reports/trips/trip_summary_query.h"

#include <array>
#include <cstdlib>

namespace ledgrix::reports::trips {

namespace {

using ledgrix::Fixed;
using report::Align;
using report::Band;
using report::BandPrint;
using report::FieldValue;
using report::Font;
using text::formatNumber;

// The space in the zero section leaves zero figures blank. Gallons go through the miles mask too,
// so they print without decimals.
const QString LineMiles = QStringLiteral("######;; ");
const QString LineCost = QStringLiteral("######.00;; ");
const QString PriceMask = QStringLiteral("###.00;; ");

// The six amounts a line, a subtotal and the total carry.
struct Sums {
    // The order matters: lineSums() fills the struct by position. The price per gallon is left out
    // because prices can't be added up; it is worked out anew from the summed cost and gallons.
    Fixed tml, tme, ntml, ntme, cost, gallons;
    void add(const Sums& o) {
        tml += o.tml;
        tme += o.tme;
        ntml += o.ntml;
        ntme += o.ntme;
        cost += o.cost;
        gallons += o.gallons;
    }
};

struct RunState {
    // The total runs through the whole report, the tractor sums last from one subtotal to the
    // next, and the line is replaced for each row.
    Sums total;
    Sums tractor;
    Sums line;
};

Fixed amount(const BandPrint& p, const char* field) { return amountOf(p.value(QString::fromLatin1(field))); }

Sums lineSums(const BandPrint& p) {
    return {amount(p, "TML"), amount(p, "TME"), amount(p, "NTML"), amount(p, "NTME"), amount(p, "FuelCost"),
            amount(p, "FuelGallons")};
}

// cost / gallons kept to four decimals; 0 without gallons.
Fixed pricePerGallon(const Sums& s) { return quotient(s.cost, s.gallons, 4).value_or(Fixed()); }

// Columns: x and width, in the order of the line.
struct Col {
    const char* name;
    int x;
    int w;
};
constexpr Col TripCol{"tripKey", 0, 30};
constexpr Col TripIdCol{"TripId", 32, 60};
constexpr Col TruckCol{"TruckId", 94, 60};
constexpr Col StartCol{"startDate", 156, 46};
constexpr Col EndCol{"endDate", 204, 46};
// The order is shared by position with figureTexts(), the two rows of column heads and the name
// lists of subtotal and total. A figure added or moved here has to change in all of them, along
// with the loops that count to 10.
constexpr Col Figures[] = {{"TML", 252, 38},         {"TME", 292, 38},         {"taxTotal", 332, 42},
                           {"NTML", 376, 38},        {"NTME", 416, 38},        {"nonTaxTotal", 456, 42},
                           {"milesTotal", 500, 46},  {"FuelGallons", 548, 42}, {"FuelCost", 592, 56},
                           {"pricePerGallon", 650, 44}};

// The ten figures of a set of sums through the masks (miles, gallons, cost, price).
std::array<QString, 10> figureTexts(const Sums& s, const QString& miles, const QString& cost) {
    // The three mileage totals are formed here and not stored: with 300 and 50 taxable and 100 and
    // 20 nontaxable miles they are 350, 120 and 470. The price always uses its own mask, whichever
    // masks are passed in.
    return {formatNumber(miles, s.tml),
            formatNumber(miles, s.tme),
            formatNumber(miles, s.tml + s.tme),
            formatNumber(miles, s.ntml),
            formatNumber(miles, s.ntme),
            formatNumber(miles, s.ntml + s.ntme),
            formatNumber(miles, s.tml + s.tme + s.ntml + s.ntme),
            formatNumber(miles, s.gallons),
            formatNumber(cost, s.cost),
            formatNumber(PriceMask, pricePerGallon(s))};
}

Font sans(double size, bool bold = false) { return Font::sans(size, bold); }

}  // namespace

QString tripSummarySortLine(TripSummarySort sort) {
    switch (sort) {
    case TripSummarySort::TractorDate: return QStringLiteral("Sorted by Tractor # / Date");
    case TripSummarySort::TractorTrip: return QStringLiteral("Sorted by Tractor # / Trip ID");
    case TripSummarySort::Trip: return QStringLiteral("Sorted by Trip ID");
    }
    // Reached only by a value outside the listed sorts, which then gives an empty line.
    return QString();
}

// With both ranges set, the text holds two lines parted by a line break, which definition() splits
// into separate header lines. With neither it is empty, and no header line is added.
QString tripSummaryRangeLine(const TripSummarySettings& s) {
    if (s.dateRange) {
        QString line = QStringLiteral("Trips with dates between ") + ui::longDate(s.start) + QStringLiteral(" and ") +
                       ui::longDate(s.end);
        if (s.tripRange)
            line += QStringLiteral("\r\n and trip identifiers between ") + s.fromTrip + QStringLiteral(" and ") + s.toTrip;
        return line;
    }
    if (s.tripRange)
        return QStringLiteral("Trips with Trip identifiers between ") + s.fromTrip + QStringLiteral(" and ") + s.toTrip;
    return QString();
}

QString BlankIfNearZero(const QString& text) {
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // Text that is no number, the empty text included, comes back empty as well. So "0.00" and a
    // single space both give an empty text, and a small negative value counts as near zero too.
    if (!ok || std::abs(value) < 0.001)
        return QString();
    return text;
}

TqrTripSummaryForm::TqrTripSummaryForm(QObject* owner) : ReportForm(QStringLiteral("qrTripSummaryForm"), owner) {}

TqrTripSummaryForm::~TqrTripSummaryForm() = default;

void TqrTripSummaryForm::setRows(db::Dataset* rows) {
    // A null dataset drops the cursor, after which definition() falls back to the work table.
    m_rows = rows ? std::make_unique<report::DatasetCursor>(*rows) : nullptr;
}

report::ReportDefinition TqrTripSummaryForm::definition() {
    if (!m_rows)
        setRows(&data::zynDataModule().repTempTable);
    report::ReportDefinition def;
    def.name = QStringLiteral("qrTripSummary");
    def.caption = QStringLiteral("Trip Summary Report");
    def.options.page.orientation = report::Orientation::Landscape;
    // A plain pointer to the cursor the form owns: the form must live, and setRows() must not be
    // called again, while the report uses this definition.
    def.data = m_rows.get();
    const int width = def.contentWidth();
    const TripSummarySettings settings = m_settings;

    QStringList options{tripSummarySortLine(settings.sort)};
    const QString range = tripSummaryRangeLine(settings);
    if (!range.isEmpty())
        options << range.split(QStringLiteral("\r\n"));
    def.pageHeader = standardHeader(def, QStringLiteral("Trip Summary Report"), options);

    // Column header, with the odometer captions beneath the trip dates on request.
    const Font head = sans(7, true);
    Band columns(QStringLiteral("columnHeader"), settings.includeOdometer ? 44 : 26);
    const auto headAt = [&columns, &head](const Col& c, int line, const char* text) {
        columns.add(report::label({c.x, 1 + line * 10, c.w, 9}, QString::fromLatin1(text), head,
                                  c.x >= 252 ? Align::Right : Align::Left));
    };
    headAt(TripCol, 1, "Trip");
    headAt(TripIdCol, 1, "Trip ID");
    headAt(TruckCol, 1, "Tractor");
    // The shared heads span their columns exactly: the dates run from 156 to 204 + 46 = 250, hence
    // 94, and each mileage block of three covers 122.
    columns.add(report::label({StartCol.x, 1, 94, 9}, QStringLiteral("Trip Dates"), head, Align::Center));
    headAt(StartCol, 1, "Start");
    headAt(EndCol, 1, "End");
    columns.add(report::label({252, 1, 122, 9}, QStringLiteral("|--------Tax. Miles--------|"), head, Align::Center));
    columns.add(report::label({376, 1, 122, 9}, QStringLiteral("|------NonTax. Miles------|"), head, Align::Center));
    const char* const lower[10] = {"Loaded", "Empty", "Total", "Loaded", "Empty", "Total", "Total", "Gal.", "Exp.", "Gal."};
    const char* const upper[10] = {"", "", "", "", "", "", "Miles", "Total", "Fuel", "Price/"};
    for (int i = 0; i < 10; ++i) {
        if (*upper[i])
            headAt(Figures[i], 0, upper[i]);
        headAt(Figures[i], 1, lower[i]);
    }
    if (settings.includeOdometer) {
        columns.add(report::label({StartCol.x, 21, 94, 9}, QStringLiteral("Odometer"), head, Align::Center));
        headAt(StartCol, 3, "Start");
        headAt(EndCol, 3, "End");
        columns.items.back().rect.y = 31;
        columns.items[columns.items.size() - 2].rect.y = 31;
    }
    // Placed from the band's height, the rule lies at 24, or at 42 with the odometer heads, which
    // end at 40.
    columns.add(report::hRule(0, columns.height - 2, width));
    def.columnHeader = std::move(columns);

    // The tractor subtotal after each run of rows of one tractor.
    report::Group tractor;
    tractor.name = QStringLiteral("tractorGroup");
    tractor.field = QStringLiteral("TruckId");
    tractor.header = Band(QStringLiteral("tractorHeader"), 0);
    // The header exists only so that the group breaks when TruckId changes; nothing of it is
    // printed. If the rows are sorted by trip, a tractor that comes back after another one gets a
    // further subtotal for its new run.
    tractor.header.beforePrint = [](BandPrint& p) { p.suppress(); };

    // Trip line.
    const Font body = sans(7);
    Band line(QStringLiteral("tripLine"), settings.includeOdometer ? 20 : 10);
    // The sums are taken before the band prints because its cells read state.line. It must run
    // once per row, as every call adds the row to the subtotal and the total.
    line.beforePrint = [](BandPrint& p) {
        RunState& state = p.run().state<RunState>();
        state.line = lineSums(p);
        state.total.add(state.line);
        state.tractor.add(state.line);
    };
    line.add(report::dataField({TripCol.x, 0, TripCol.w, 9}, QStringLiteral("tripKey"), {}, body), QStringLiteral("tripKey"));
    line.add(report::dataField({TripIdCol.x, 0, TripIdCol.w, 9}, QStringLiteral("TripId"), {}, body), QStringLiteral("TripId"));
    line.add(report::dataField({TruckCol.x, 0, TruckCol.w, 9}, QStringLiteral("TruckId"), {}, body), QStringLiteral("TruckId"));
    const auto splitDate = [settings](BandPrint& p, bool start) {
        const ledgrix::Date tripStart = dateOf(p.value(QStringLiteral("StartDate")));
        const ledgrix::Date tripEnd = dateOf(p.value(QStringLiteral("EndDate")));
        const FieldValue splitValue = p.value(QStringLiteral("TripIsSplit"));
        // The flag may arrive as a boolean or as an integer; any other content, such as null,
        // counts as not split.
        const bool split = (std::holds_alternative<bool>(splitValue) && std::get<bool>(splitValue)) ||
                           (std::holds_alternative<std::int64_t>(splitValue) && std::get<std::int64_t>(splitValue) != 0);
        // For a split trip from March 28 to April 4 and a range that starts on April 1, the start
        // column shows April 1 with an asterisk. The end column still shows April 4 if the range
        // ends later. A trip that isn't split keeps its own dates.
        if (start)
            return split && settings.start > tripStart ? ui::twoDigitYearDate(settings.start) + QLatin1Char('*') : ui::twoDigitYearDate(tripStart);
        return split && settings.end < tripEnd ? ui::twoDigitYearDate(settings.end) + QLatin1Char('*') : ui::twoDigitYearDate(tripEnd);
    };
    line.add(report::computedText({StartCol.x, 0, StartCol.w, 9}, [splitDate](BandPrint& p) { return splitDate(p, true); },
                                  body),
             QStringLiteral("startDate"));
    line.add(report::computedText({EndCol.x, 0, EndCol.w, 9}, [splitDate](BandPrint& p) { return splitDate(p, false); },
                                  body),
             QStringLiteral("endDate"));
    for (int i = 0; i < 10; ++i)
        line.add(report::computedText({Figures[i].x, 0, Figures[i].w, 9},
                                      [i](BandPrint& p) {
                                          return figureTexts(p.run().state<RunState>().line, LineMiles, LineCost)[i];
                                      },
                                      body, Align::Right),
                 QString::fromLatin1(Figures[i].name));
    if (settings.includeOdometer) {
        const auto odometer = [](BandPrint& p, int column) {
            const FieldValue key = p.value(QStringLiteral("tripKey"));
            const auto* k = std::get_if<std::int64_t>(&key);
            if (!k)
                return QString();
            // Looked up for each cell, so a line asks twice for the same trip. A key that is not
            // an integer, or a trip without readings, leaves the cell blank, while a reading of
            // zero prints as 0.
            const auto readings = tripSummaryOdometers(*k);
            if (!readings)
                return QString();
            return formatNumber(QStringLiteral("0"), column == 0 ? readings->start : readings->end);
        };
        line.add(report::computedText({StartCol.x, 10, StartCol.w, 9}, [odometer](BandPrint& p) { return odometer(p, 0); },
                                      body),
                 QStringLiteral("startOdometer"));
        line.add(report::computedText({EndCol.x, 10, EndCol.w, 9}, [odometer](BandPrint& p) { return odometer(p, 1); },
                                      body),
                 QStringLiteral("endOdometer"));
    }
    def.detail = std::move(line);

    Band subtotal(QStringLiteral("tractorSubtotal"), 14);
    subtotal.add(report::computedText({0, 1, 250, 9},
                                      [](BandPrint& p) { return QStringLiteral("Subtotal for ") + p.text(QStringLiteral("TruckId")); },
                                      sans(7, true)),
                 QStringLiteral("subtotalCaption"));
    const char* const subNames[10] = {"subTML",   "subTME",      "subTaxTotal",   "subNTML", "subNTME",
                                      "subNonTax", "subMiles",   "subGallons",    "subCost", "subPrice"};
    for (int i = 0; i < 10; ++i)
        subtotal.add(report::computedText({Figures[i].x, 1, Figures[i].w, 9},
                                          [i](BandPrint& p) {
                                              return figureTexts(p.run().state<RunState>().tractor, LineMiles,
                                                                 LineCost)[i];
                                          },
                                          sans(7, true), Align::Right),
                     QString::fromLatin1(subNames[i]));
    // Cleared after printing because the cells above read these sums while the band prints.
    // Without it, the next tractor's subtotal would include this one; the grand total is kept
    // apart and is not affected.
    subtotal.afterPrint = [](BandPrint& p) { p.run().state<RunState>().tractor = Sums{}; };
    tractor.footer = std::move(subtotal);
    def.groups.push_back(std::move(tractor));

    Band summary(QStringLiteral("summaryBand"), 64);
    summary.add(report::label({0, 2, 250, 9}, QStringLiteral("-------------------------- Total"), sans(7, true)),
                QStringLiteral("totalCaption"));
    const char* const totNames[10] = {"totTML",    "totTME",   "totTaxTotal", "totNTML", "totNTME",
                                      "totNonTax", "totMiles", "totGallons",  "totCost", "averagePrice"};
    for (int i = 0; i < 10; ++i)
        summary.add(report::computedText({Figures[i].x, 2, Figures[i].w, 9},
                                         [i](BandPrint& p) {
                                             // Nothing is added up here: the total already holds
                                             // every line that passed through the trip line's
                                             // beforePrint. Its price is total cost over total
                                             // gallons, not the mean of the prices above it.
                                             const Sums& s = p.run().state<RunState>().total;
                                             // The average prints as the lines' prices do.
                                             if (i == 9)
                                                 return BlankIfNearZero(
                                                     formatNumber(PriceMask, pricePerGallon(s)));
                                             return figureTexts(s, LineMiles, LineCost)[i];
                                         },
                                         sans(7, true), Align::Right),
                    QString::fromLatin1(totNames[i]));
    summary.add(report::label({0, 20, width, 9},
                              QStringLiteral("Note: the value on the Total line under Price/Gal is the average price/gallon."),
                              sans(7)),
                QStringLiteral("note1"));
    summary.add(report::label({0, 31, width, 9},
                              QStringLiteral("An * following the start or end date indicates that the trip has additional "
                                             "entries that fall outside of the reporting dates."),
                              sans(7)),
                QStringLiteral("note2"));
    summary.add(report::label({0, 42, width, 9}, QStringLiteral("The gallon totals in the report do not reflect any reefer fuel."),
                              sans(7)),
                QStringLiteral("note3"));
    def.summary = std::move(summary);
    def.pageFooter = standardFooter(def, QStringLiteral("qrTripSummaryForm"));
    return def;
}

}  // namespace ledgrix::reports::trips
