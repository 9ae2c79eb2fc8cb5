/*
 * Lays out a form in a single title band, with no data source and no repeating bands. The summed
 * return given to the constructor supplies the identity, the miles, the rate, the tax and the
 * company block, while the declaration, check boxes and penalty lines are fixed texts and blanks
 * to fill in. Apart from the current date, what definition() prints depends on that return alone.
 */
#include "tax/qr_kentucky_tax_report.h"

#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "tax/state_tax_form_layout.h"

namespace ledgrix::tax {

using report::Band;
using report::Font;

TqrKentuckyTaxReport::TqrKentuckyTaxReport(SummedReturn data, QObject* owner)
    : ReportForm(QStringLiteral("qrKentuckyTaxReport"), owner), m_data(std::move(data)) {}

TqrKentuckyTaxReport::~TqrKentuckyTaxReport() = default;

report::ReportDefinition TqrKentuckyTaxReport::definition() {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = QStringLiteral("Kentucky Weight Distance Tax Form");
    const SummedReturn& d = m_data;
    const report::Align right = report::Align::Right;

    Band band(QStringLiteral("titleBand"), 560);
    band.add(report::label({0, 0, 400, 16}, QStringLiteral("Kentucky Weight Distance Tax Form"), Font::sans(12, true)));
    form::pair(band, 0, 24, 60, QStringLiteral("KYU NO."), d.agency.StateIdNumber, QStringLiteral("kyuNumber"));
    // The date is today's at the moment definition() runs, so the same return built on another day
    // shows another date. The quarter end and the due date below follow the set's period instead.
    form::pair(band, 200, 24, 40, QStringLiteral("DATE"), ui::longDate(ui::dateFormat().today()),
               QStringLiteral("date"), 80);
    form::pair(band, 0, 38, 80, QStringLiteral("QTR ENDING"), ui::longDate(d.header.end()),
               QStringLiteral("quarterEnding"), 80);
    form::pair(band, 200, 38, 60, QStringLiteral("DUE DATE"),
               ui::longDate(kentuckyDueDate(d.header.end())), QStringLiteral("dueDate"), 80);
    form::lines(band, 0, 60, def.contentWidth(),
                {QStringLiteral("REPORT ALL VEHICLES HAVING A COMBINED GROSS WEIGHT OR LICENSED WEIGHT IN"),
                 QStringLiteral("EXCESS OF 59,999 POUNDS, EXCLUDING FARM LICENSED VEHICLES")},
                Font::sans(9, true));
    band.add(report::label({0, 94, 60, 12}, QStringLiteral("KY miles"), Font::sans(9, true)));
    // The next labels form one printed row: miles x rate = tax. The product is not worked out
    // here; the tax comes from the return, so the miles shown must be the ones it was calculated
    // on, which is why taxedMiles() is used.
    band.add(report::label({60, 94, 80, 12}, returnAmountText(QStringLiteral("#,###,###;; "), d.taxedMiles()),
                           Font::sans(9), right),
             QStringLiteral("miles"));
    band.add(report::label({146, 94, 12, 12}, QStringLiteral("x"), Font::sans(9)));
    band.add(report::label({160, 94, 70, 12}, returnRateText(QStringLiteral("#,###,##0.00000;;0.0000"), d.rate),
                           Font::sans(9), right),
             QStringLiteral("rate"));
    band.add(report::label({236, 94, 12, 12}, QStringLiteral("="), Font::sans(9)));
    band.add(report::label({250, 94, 80, 12}, returnAmountText(QStringLiteral("#,###,##0.00;;0.00"), d.taxDueCents),
                           Font::sans(9), right),
             QStringLiteral("tax"));
    // Both boxes are drawn empty whatever the return holds. Each is 12 wide from 360, so its
    // caption at 376 leaves a gap of four units.
    band.add(report::box({360, 92, 12, 12}));
    band.add(report::label({376, 92, 120, 12}, QStringLiteral("Amended Return"), Font::sans(9)));
    band.add(report::box({360, 108, 12, 12}));
    band.add(report::label({376, 108, 120, 12}, QStringLiteral("Ceased Operations"), Font::sans(9)));
    const char* captions[] = {"If filed after due date add 20% penalty", "and 8% interest per annum",
                              "Total Penalty & Interest", "Total amount due"};
    // Each caption is followed by a rule to write on and no figure. The rows are 16 apart: the
    // first caption is at y 130 with its rule at 141, the last at 178 with its rule at 189. The
    // rules share x 250 and width 80 with the tax above.
    for (int i = 0; i < 4; ++i) {
        band.add(report::label({0, 130 + i * 16, 240, 12}, QString::fromLatin1(captions[i]), Font::sans(9)));
        band.add(report::hRule(250, 141 + i * 16, 80));
    }
    form::companyBlock(band, 0, 210, d.company);
    form::lines(band, 0, 270, 300,
                {QStringLiteral("MAKE A COPY FOR YOUR RECORDS"),
                 QStringLiteral("Make check payable to Kentucky State Treasurer")},
                Font::sans(9, true));
    band.add(
        report::label({0, 300, 240, 12}, QStringLiteral("Mail this report with remittance to:"), Font::sans(9, true)));
    // This block is 240 wide from x 0 and the declaration starts at x 280, so the two stand side
    // by side; a wider block here would run into it.
    form::lines(band, 0, 314, 240,
                {QStringLiteral("TRANSPORTATION CABINET"), QStringLiteral("DIVISION OF MOTOR CARRIERS"),
                 QStringLiteral("PO BOX 2004"), QStringLiteral("FRANKFORT KY  40602-2004"),
                 QStringLiteral("Phone: 502-564-4150"), QStringLiteral("Fax: 502-564-2132")},
                Font::sans(9), QStringLiteral("mailTo"));
    // The empty strings are blank lines that leave room for writing between the signature, date
    // and phone entries.
    form::lines(
        band, 280, 300, 260,
        {QStringLiteral("I declare under penalties of perjury that this report"),
         QStringLiteral("is true, correct and complete to the best of my"), QStringLiteral("knowledge and belief."),
         QString(), QStringLiteral("Signed: _______________________________"), QString(),
         QStringLiteral("Date: _________________________________"), QString(),
         QStringLiteral("Phone: (       )___________________________")},
        Font::sans(9), QStringLiteral("declaration"));
    def.title = std::move(band);
    def.pageFooter = returnFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::tax
