/*
 * Builds the paged listing of tax-rate rows from a copy taken when a run starts. The start
 * callback copies the rows into the form's cursor and reads the rates by separate SQL into the
 * run's state. While the detail band prints, the two are joined again by a key of state, year,
 * quarter and effective date, and three small functions turn the rates into text. The definition
 * points at the form's own cursor, so the form must outlive every run made from it.
 */
#include "tax/qr_tax_rate_report.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "data/utility_proc.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/report/dataset_cursor.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "reports/report_text.h"
#include "tax/tax_sql.h"

#include "reports/layout_names.h"
#include <QHash>

namespace ledgrix::tax {

namespace {

namespace tables = data::tables;
using namespace reports::layout_names;

// Per generation, read once with the rates' five decimals (the table's fields
// carry four): each jurisdiction's current fuel surcharge rate, read without
// moving the state table, and the two rates of each rate row by its key.
struct StoredRates {
    // By StateId. A state without an entry yields a default Rate at the lookup in the detail band.
    QHash<QString, Rate> surcharges;
    // First the tax rate, second the weight-distance rate; the IFTA and mileage columns rely on
    // this order.
    QHash<QString, std::pair<Rate, Rate>> taxAndDistance;
};

// Both sides of the join build their key here, so its format can change in this one place. State
// OR, year 2024, quarter 2 gives "OR|2024|2|" followed by the day count of the effective date.
QString rateRowKey(const QString& state, std::int64_t year, std::int64_t quarter, ledgrix::Date effective) {
    return QStringLiteral("%1|%2|%3|%4").arg(state).arg(year).arg(quarter).arg(effective.dayCount());
}

// The key of the row being printed. A year or quarter that holds no integer becomes 0, and an
// effective date that holds no date becomes a default Date, so a row with gaps still gets a key
// instead of an exception from std::get.
QString rateRowKey(const BandPrint& p) {
    const auto intOf = [&p](const char* field) {
        const report::FieldValue v = p.value(QString::fromLatin1(field));
        return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
    };
    const report::FieldValue effective = p.value(QStringLiteral("EffectiveDate"));
    return rateRowKey(p.text(QStringLiteral("StateId")), intOf("TaxYear"), intOf("TaxQuarter"),
                      std::holds_alternative<ledgrix::Date>(effective) ? std::get<ledgrix::Date>(effective)
                                                                       : ledgrix::Date());
}

// Runs two statements and relies on the caller's read transaction to keep them in step with the
// copied rows. QHash::insert replaces, so of two rows with the same key the one read last stays.
StoredRates readStoredRates() {
    StoredRates r;
    auto s = sql::prepare(sql::database(), QStringLiteral("SELECT StateId, %1 FROM %2")
                                               .arg(sql::rateUnitsOf(QStringLiteral("FuelSurchargeRate")),
                                                    tables::StateTax.sql()));
    while (s->step()) r.surcharges.insert(sql::text(*s, 0), sql::rate(*s, 1));
    // The column order fixes the indexes used below: 0 to 3 make the key, 4 and 5 are the pair of
    // rates.
    s = sql::prepare(sql::database(),
                     QStringLiteral("SELECT StateId, TaxYear, TaxQuarter, EffectiveDate, %1, %2 FROM %3")
                         .arg(sql::rateUnitsOf(QStringLiteral("TaxRate")),
                              sql::rateUnitsOf(QStringLiteral("WeightDistanceTaxRate")), tables::StateTaxRate.sql()));
    while (s->step())
        r.taxAndDistance.insert(
            rateRowKey(sql::text(*s, 0), sql::intOr0(*s, 1), sql::intOr0(*s, 2), sql::storedDate(*s, 3)),
            {sql::rate(*s, 4), sql::rate(*s, 5)});
    return r;
}

// Returns a reference into the run's state, or to the static default pair when no rate row has the
// key, so a missing match does not stop the report. The reference holds as long as the hash is
// left unchanged, which is so once onStart is done.
const std::pair<Rate, Rate>& rowRates(BandPrint& p) {
    static const std::pair<Rate, Rate> none;
    const auto& rows = p.run().state<StoredRates>().taxAndDistance;
    const auto it = rows.constFind(rateRowKey(p));
    return it == rows.cend() ? none : *it;
}

}  // namespace

QString iftaRateText(Rate taxRate) {
    return data::TUtilityProcForm::ParenAround(QStringLiteral("#,##0.00;; "), taxRate.timesHundred());
}

QString surchargeRateText(Rate surchargeRate) {
    return text::formatNumber(QStringLiteral("#,##0.00;; "), surchargeRate.timesHundred());
}

// Three decimals of a cent keep all five stored decimals: 0.02185 becomes 2.185, whose last digit
// the two-decimal masks above could not show.
QString mileageRateText(Rate weightDistanceRate) {
    return text::formatNumber(QStringLiteral("#,##0.000;; "), weightDistanceRate.timesHundred());
}

// The cursor starts from an empty column list and is replaced as a whole by onStart.
TqrTaxRateReport::TqrTaxRateReport(QObject* owner)
    : ReportForm(QStringLiteral("qrTaxRateReport"), owner), m_rows(QStringList{}) {}

TqrTaxRateReport::~TqrTaxRateReport() = default;

report::ReportDefinition TqrTaxRateReport::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("State Tax Rate Report"));
    // Only the address is taken here. The rows arrive later, when onStart assigns to the same
    // object, so the cursor must not be moved or swapped for another.
    def.data = &m_rows;
    report::MemoryCursor* rows = &m_rows;
    def.onStart = [rows](report::RunContext& run) {
        // Covers both reads below. If each had a moment of its own, a rate row changed in between
        // could leave a copied row without its key in the hash.
        const db::ReadTransaction oneMoment(sql::database());
        *rows = report::readRows(data::zynDataModule().StateTaxRateTable);
        // Kept in the run, where the detail callbacks reach it through p.run(); they capture
        // nothing of the form.
        run.state<StoredRates>() = readStoredRates();
    };
    const Font body = Font::sans(9);
    const Font bold = Font::sans(9, true);

    // Page header: the standard one, then the set of the row current when it prints.
    Band header = reports::standardHeader(def, QStringLiteral("State Tax Rate Report"));
    Band set(QStringLiteral("setHeader"), 30);
    // Puts a bold caption at x and its field directly behind it, so captionWidth is also the
    // field's offset: the tax year's caption at 180 with width 60 puts its value at 240.
    const auto pair = [&set, &body, &bold](int x, int y, int captionWidth, const char* caption, const char* name,
                                           const char* fieldName) {
        set.add(report::label({x, y, captionWidth, 12}, QString::fromLatin1(caption), bold));
        set.add(report::dataField({x + captionWidth, y, 80, 12}, QString::fromLatin1(fieldName), {}, body),
                QString::fromLatin1(name));
    };
    pair(0, 2, 90, "Tax Rate Set # :", "setNumber", "TaxRateSetNo");
    pair(180, 2, 60, "Tax Year :", "taxYear", "TaxYear");
    pair(340, 2, 90, "Effective Date :", "effectiveDate", "EffectiveDate");
    pair(180, 15, 70, "Tax Quarter :", "taxQuarter", "TaxQuarter");
    pair(340, 15, 110, "Effective Date End :", "effectiveDateEnd", "EffectiveDateEnd");
    // The band is moved away here; pair still refers to it and must not be called after this.
    header.addChild(std::move(set));
    def.pageHeader = std::move(header);

    // One set a page.
    report::Group group = reports::pageGroup(QStringLiteral("QRGroup1"), QStringLiteral("TaxRateSetNo"),
                                             Band(QStringLiteral("groupHeader"), 30));
    // Positions follow the detail columns below and have to move with them. The "Effective"
    // heading runs from 50 to 200 and so spans both date columns, which start at 50 and 130.
    const struct {
        int x;
        int width;
        const char* top;
        const char* bottom;
        Align align;
    } heads[] = {
        {0, 40, "State", "", Align::Left},
        {50, 150, "Effective", "Start --Date -- End", Align::Center},
        {220, 80, "IFTA Tax", "Rate", Align::Right},
        {310, 80, "Surcharge", "Rate", Align::Right},
        {400, 80, "Mileage", "Rate", Align::Right},
    };
    for (const auto& h : heads) {
        group.header.add(report::label({h.x, 2, h.width, 12}, QString::fromLatin1(h.top), bold, h.align));
        group.header.add(report::label({h.x, 14, h.width, 12}, QString::fromLatin1(h.bottom), bold, h.align));
    }
    def.groups.push_back(std::move(group));

    // QRBand4: one rate row.
    Band detail(QStringLiteral("QRBand4"), 13);
    detail.add(report::dataField({0, 0, 40, 12}, QStringLiteral("StateId"), {}, body), QStringLiteral("StateId"));
    detail.add(report::dataField({50, 0, 70, 12}, QStringLiteral("EffectiveDate"), {}, body, Align::Center),
               QStringLiteral("EffectiveDate"));
    detail.add(report::dataField({130, 0, 70, 12}, QStringLiteral("EffectiveDateEnd"), {}, body, Align::Center),
               QStringLiteral("EffectiveDateEnd"));
    detail.add(report::computedText(
                   {220, 0, 80, 12},
                   [](BandPrint& p) { return iftaRateText(rowRates(p).first); },
                   body, Align::Right),
               QStringLiteral("iftaRate"));
    detail.add(report::computedText(
                   {310, 0, 80, 12},
                   [](BandPrint& p) {
                       // Looked up by state alone, so all rows of one state show the same
                       // surcharge whatever their effective dates.
                       const QString state = p.text(QStringLiteral("StateId"));
                       return surchargeRateText(p.run().state<StoredRates>().surcharges.value(state));
                   },
                   body, Align::Right),
               QStringLiteral("surchargeRate"));
    detail.add(report::computedText({400, 0, 80, 12},
                                    [](BandPrint& p) {
                                        return mileageRateText(rowRates(p).second);
                                    },
                                    body, Align::Right),
               QStringLiteral("mileageRate"));
    def.detail = std::move(detail);
    Band footer = reports::standardFooter(def, componentName());
    footer.name = QStringLiteral("QRBand2");
    def.pageFooter = std::move(footer);
    return def;
}

}  // namespace ledgrix::tax
