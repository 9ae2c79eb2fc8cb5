/*
 * Builds New Mexico's weight distance return from a SummedReturn that the caller has already
 * gathered. The constructor keeps that data, and definition() turns it into finished text at fixed
 * positions on a single title band, with a page footer below. No detail band or row data is set
 * up, and no total is added up while printing.
 */
#include "tax/qr_new_mexico_tax_report.h"

#include "platform/ui/date_texts.h"
#include "tax/state_tax_form_layout.h"

namespace ledgrix::tax {

using report::Band;
using report::Font;

TqrNewMexicoTaxReport::TqrNewMexicoTaxReport(SummedReturn data, QObject* owner)
    : ReportForm(QStringLiteral("qrNewMexicoTaxReport"), owner), m_data(std::move(data)) {}

TqrNewMexicoTaxReport::~TqrNewMexicoTaxReport() = default;

report::ReportDefinition TqrNewMexicoTaxReport::definition() {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = QStringLiteral("New Mexico Weight Distance Tax Return");
    const SummedReturn& d = m_data;
    const QString milesMask = QStringLiteral("#,###,###;; ");
    const QString taxText = returnAmountText(QStringLiteral("#,###,##0.00;;0.00"), d.taxDueCents);
    const report::Align right = report::Align::Right;

    Band band(QStringLiteral("titleBand"), 460);
    band.add(
        report::label({0, 0, 400, 16}, QStringLiteral("NEW MEXICO WEIGHT DISTANCE TAX RETURN"), Font::sans(12, true)));
    form::pair(band, 0, 22, 120, QStringLiteral("Report Filing Period:"),
               ui::longDate(d.header.start()) + QStringLiteral(" - ") +
                   ui::longDate(d.header.end()),
               QStringLiteral("filingPeriod"), 160);
    band.add(
        report::label({0, 40, 300, 12}, QStringLiteral("RETAIN THIS PORTION FOR YOUR RECORDS"), Font::sans(9, true)));
    band.add(report::label({420, 22, 100, 12}, taxText, Font::sans(9, true), right), QStringLiteral("taxUpper"));
    form::pair(band, 0, 64, 40, QStringLiteral("WDT:"), d.agency.StateAccountNumber, QStringLiteral("wdt"));
    form::pair(band, 200, 64, 40, QStringLiteral("FEIN:"), d.company.FedIdNo, QStringLiteral("fein"));
    form::companyBlock(band, 0, 84, d.company);
    // The weight class and the one-way box are fixed text that does not depend on the data; the
    // box prints unticked.
    form::pair(band, 260, 84, 180, QStringLiteral("A. Weight Class"), QStringLiteral("  A.        27             "),
               QStringLiteral("weightClass"));
    form::pair(band, 260, 98, 180, QStringLiteral("B. Check here if ONE WAY Haul"), QStringLiteral("[  ]"),
               QStringLiteral("oneWayHaul"));
    const struct {
        const char* caption;
        QString value;
        const char* name;
    } rows[] = {
        {"1. NM weight distance miles", returnAmountText(milesMask, d.allMiles()), "line1"},
        {"2 NM port of entry miles paid", returnAmountText(milesMask, d.nonTaxableMiles()), "line2"},
        {"3. Net weight distance miles", returnAmountText(milesMask, d.taxableMiles()), "line3"},
        {"C. Mill rate", returnRateText(QStringLiteral("#,###,##0.00000;;0.0000"), d.rate), "millRate"},
        {"4. Weight distance tax due", taxText, "line4"},
        {"5. Penalty", QString(), "line5"},
        {"6. Interest", QString(), "line6"},
        {"7. Total due", QString(), "line7"},
        {"8. Total paid", QString(), "line8"},
    };
    // Nine rows spaced 16 apart run from 160 to 288 and leave y at 304, which puts the mailing
    // caption at 314 and the address at 328. A row added to the table moves both down by 16.
    int y = 160;
    for (const auto& r : rows) {
        form::pair(band, 0, y, 200, QString::fromLatin1(r.caption), r.value, QString::fromLatin1(r.name), 100, right);
        y += 16;
    }
    band.add(report::label({0, y + 10, 240, 12}, QStringLiteral("Mail voucher and payment payable to:"),
                           Font::sans(9, true)));
    form::lines(band, 0, y + 24, 240,
                {QStringLiteral("Taxation and Revenue"), QStringLiteral("P.O. Box 5188"),
                 QStringLiteral("Santa Fe, NM 87504-5188")},
                Font::sans(9), QStringLiteral("mailTo"));
    def.title = std::move(band);
    def.pageFooter = returnFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::tax
