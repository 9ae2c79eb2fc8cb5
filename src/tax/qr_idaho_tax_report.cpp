/*
 * Builds a form whose whole content sits in the title band: no data source and no detail band are
 * set, so nothing repeats per row. The constructor takes over the summed return, and definition()
 * turns it into captions and texts, leaving dates, masks and caption/value pairs to shared
 * helpers. definition() only reads m_data, so building the form again gives the same figures.
 */
#include "tax/qr_idaho_tax_report.h"

#include "platform/ui/date_texts.h"
#include "tax/state_tax_form_layout.h"

namespace ledgrix::tax {

using report::Band;
using report::Font;

TqrIdahoTaxReport::TqrIdahoTaxReport(SummedReturn data, QObject* owner)
    : ReportForm(QStringLiteral("qrIdahoTaxReport"), owner), m_data(std::move(data)) {}

TqrIdahoTaxReport::~TqrIdahoTaxReport() = default;

report::ReportDefinition TqrIdahoTaxReport::definition() {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = QStringLiteral("Idaho Use Fee Report");
    const SummedReturn& d = m_data;
    const QString amountMask = QStringLiteral("#,###,##0.00;;0.00");

    Band band(QStringLiteral("titleBand"), 420);
    band.add(report::label({0, 0, 300, 16}, QStringLiteral("Idaho Transportation Department"), Font::sans(12, true)));
    band.add(report::label({0, 18, 300, 14}, QStringLiteral("Idaho Use Fee"), Font::sans(11, true)));
    form::pair(band, 340, 0, 60, QStringLiteral("Account:"), d.agency.StateAccountNumber, QStringLiteral("account1"));
    form::pair(band, 340, 14, 70, QStringLiteral("Federal EIN:"), d.company.FedIdNo, QStringLiteral("fein"));
    form::companyBlock(band, 0, 50, d.company);
    form::pair(band, 340, 50, 60, QStringLiteral("Account:"), d.agency.StateAccountNumber, QStringLiteral("account2"));
    // The due date is derived from the end date of the set's period whenever the form is built; it
    // is not a stored value.
    form::pair(band, 340, 64, 60, QStringLiteral("Due Date"), ui::longDate(idahoDueDate(d.header.end())),
               QStringLiteral("dueDate"));
    // The miles the use fee was calculated on, so that line 1 x line 2 gives line 3.
    const report::Align right = report::Align::Right;
    form::pair(band, 0, 120, 140, QStringLiteral("1. Idaho Miles "),
               returnAmountText(QStringLiteral("#,###,###;; "), d.taxedMiles()), QStringLiteral("miles"), 100, right);
    form::pair(band, 0, 136, 140, QStringLiteral("2. Rate:"),
               returnRateText(QStringLiteral("#,###,##0.00000;;0.0000"), d.rate), QStringLiteral("rate"), 100, right);
    form::pair(band, 0, 152, 140, QStringLiteral("3. Use Fee:"), returnAmountText(amountMask, d.taxDueCents),
               QStringLiteral("useFee"), 100, right);
    // The penalty is optional: an absent one leaves the value empty, while a penalty of zero still
    // goes through the amount mask like the use fee.
    form::pair(band, 0, 168, 140, QStringLiteral("4. Penalty:"),
               d.penalty ? returnAmountText(amountMask, *d.penalty) : QString(), QStringLiteral("penalty"), 100, right);
    form::pair(band, 0, 184, 140, QStringLiteral("5. Adjustment:"), QString(), QStringLiteral("adjustment"), 100,
               right);
    form::pair(band, 0, 200, 140, QStringLiteral("6. Total Due:"), QString(), QStringLiteral("totalDue"), 100, right);
    form::lines(band, 0, 240, def.contentWidth(),
                {QStringLiteral("Note: This form is similar to the Idaho Quarterly Use Fee Report, but it has not been "
                                "approved by the Idaho Department"),
                 QStringLiteral("of Transportation for submittal in place of the official Use Fee Report.  Please "
                                "transfer the numbers from this"),
                 QStringLiteral("form to the official Use Fee Report form.")},
                Font::sans(8), QStringLiteral("note"));
    // The band is moved into def, so everything that belongs on the form has to be added above
    // this line.
    def.title = std::move(band);
    def.pageFooter = returnFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::tax
