#include "tax/qr_tax_rate_report.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "data/utility_proc.h"
#include "data/zyn_alias.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "reports/report_text.h"

#include <QHash>

namespace ledgrix::tax {

namespace {

namespace tables = data::tables;
using report::Align;
using report::Band;
using report::BandPrint;
using report::Font;

// Per generation: each jurisdiction's current fuel surcharge rate, read once
// without moving the state table.
struct Surcharges {
    QHash<QString, ledgrix::Fixed> rates;
};

Surcharges readSurcharges() {
    Surcharges s;
    db::Query query(QStringLiteral("taxRateSurcharges"), data::zynAlias());
    query.setSql(QStringLiteral("select StateId, FuelSurchargeRate from \"%1\"").arg(tables::StateTax.aliased()));
    query.prepare();
    query.open();
    for (query.first(); !query.eof(); query.next())
        s.rates.insert(query.field(0).asString(), query.field(1).asFixed());
    query.close();
    query.unprepare();
    return s;
}

}  // namespace

QString iftaRateText(ledgrix::Fixed taxRate) {
    return data::TUtilityProcForm::ParenAround(QStringLiteral("#,##0.00;; "), taxRate * 100);
}

QString surchargeRateText(ledgrix::Fixed surchargeRate) {
    return text::formatNumber(QStringLiteral("#,##0.00;; "), surchargeRate * 100);
}

QString mileageRateText(ledgrix::Fixed weightDistanceRate) {
    return text::formatNumber(QStringLiteral("#,##0.000;; "), weightDistanceRate * 100);
}

TqrTaxRateReport::TqrTaxRateReport(QObject* owner)
    : ReportForm(QStringLiteral("qrTaxRateReport"), owner), m_rows(data::zynDataModule().StateTaxRateTable) {}

TqrTaxRateReport::~TqrTaxRateReport() = default;

report::ReportDefinition TqrTaxRateReport::definition() {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = QStringLiteral("State Tax Rate Report");
    def.data = &m_rows;
    def.onStart = [](report::RunContext& run) { run.state<Surcharges>() = readSurcharges(); };
    const Font body = Font::sans(9);
    const Font bold = Font::sans(9, true);

    // Page header: the standard one, then the set of the row current when it prints.
    Band header = reports::standardHeader(def, QStringLiteral("State Tax Rate Report"));
    Band set(QStringLiteral("setHeader"), 30);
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
    header.addChild(std::move(set));
    def.pageHeader = std::move(header);

    // One set a page.
    report::Group group;
    group.name = QStringLiteral("QRGroup1");
    group.field = QStringLiteral("TaxRateSetNo");
    group.options.newPage = true;
    group.header = Band(QStringLiteral("groupHeader"), 30);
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
                   [](BandPrint& p) { return iftaRateText(reports::amountOf(p.value(QStringLiteral("TaxRate")))); },
                   body, Align::Right),
               QStringLiteral("iftaRate"));
    detail.add(report::computedText(
                   {310, 0, 80, 12},
                   [](BandPrint& p) {
                       const QString state = p.text(QStringLiteral("StateId"));
                       return surchargeRateText(p.run().state<Surcharges>().rates.value(state));
                   },
                   body, Align::Right),
               QStringLiteral("surchargeRate"));
    detail.add(report::computedText({400, 0, 80, 12},
                                    [](BandPrint& p) {
                                        return mileageRateText(
                                            reports::amountOf(p.value(QStringLiteral("WeightDistanceTaxRate"))));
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
