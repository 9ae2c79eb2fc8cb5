/*
 * Reads one stored IFTA tax calculation and turns it into the finished strings of the printed
 * return. readIftaReportData gathers the header, the company, the group code, the non-IFTA totals
 * and the lines within one read transaction. buildIftaReportTexts then formats that data without
 * querying the calculation again, taking the derived miles, gallons and tax of an ordinary line
 * from iftaLineFigures and the carried-over balance from balanceFromText. readIftaReportDefaults
 * reads two display options from the company row separately. Values stay ledgrix::Fixed or stored
 * amounts until the masks turn them into text, so totals are added from numbers and not from
 * printed strings.
 */
#include "tax/ifta_report_data.h"
#include "tax/listed_set_check.h"

#include "data/tables/table_names.h"
#include "data/utility_proc.h"
#include "platform/db/database.h"
#include "platform/db/sql_dialect.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
#include "tax/ifta_tax.h"
#include "tax/tax_rounding.h"
#include "tax/tax_sql.h"

namespace ledgrix::tax {

namespace tables = data::tables;

const QString NoIftaCalculationsText = QStringLiteral("There are no IFTA tax calculations to display");
const QString NoTaxCalcRecordText = QStringLiteral("Unable to locate Tax Calculation record");
const QString OptionsNoteText = QStringLiteral(
    "Note:  Changing these options here affects only the current report.  To change these options permanently you "
    "must change them from the Edit->Company / Preferences option.");
// Ends in a space because the state code of the line is appended directly.
const QString MissingStateText = QStringLiteral("Unable to position to state record for state ");

// The optional is dereferenced unchecked, so this relies on setChangedMeanwhileText giving a text
// for SetNow::Posted.
QString SetPostedMeanwhileText(std::int32_t id) {
    return *setChangedMeanwhileText(SetNow::Posted, false, QString::number(id), QStringLiteral("nothing was printed"));
}

namespace {

using data::TUtilityProcForm;

// The masks differ mainly in their last section: RateMask and GallonMask end in a blank, while
// ZeroRateMask, MoneyMask and SummaryMask spell out a zero. Exchanging one for another changes how
// empty columns look on the return.
const QString RateMask = QStringLiteral("#,##0.00;; ");
const QString ZeroRateMask = QStringLiteral("#,##0.00;;0.00");
const QString GallonMask = QStringLiteral("#,###,###;; ");
const QString MoneyMask = QStringLiteral("#,###,##0.00;;0.00");
const QString SummaryMask = QStringLiteral("#,###,##0;;0");
const QString HeaderMask = QStringLiteral("#,###,###;;");

QString paren(const QString& mask, ledgrix::Fixed value) { return TUtilityProcForm::ParenAround(mask, value); }

// The jurisdiction columns of a line, by code without regard to case.
QString stateColumn(const QString& table, const QString& column) {
    // This is a scalar subquery, so a line without a matching row gets null here instead of
    // dropping out of the result as it would with an inner join. LIMIT 1 keeps it to one value
    // when several codes match without regard to case. The enclosing query must give its line
    // table the alias c.
    return (QStringLiteral("(SELECT s.%2 FROM %1 s WHERE s.StateId = ") + db::caseless(QStringLiteral("c.StateId")) +
            QStringLiteral(" LIMIT 1)"))
        .arg(table, column);
}

}  // namespace

// Returns nullopt unless a calculation matches both the number and the date; an existing number
// with another date is not accepted. Missing company, group or line rows do not fail the read,
// they leave the defaults in place.
std::optional<IftaReportData> readIftaReportData(db::Database& db, std::int32_t id, ledgrix::Date calculationDate) {
    IftaReportData data;
    // Lives until the function returns, so all the queries below see the same state of the
    // database. Without it, a recalculation between two of them could pair an old header with new
    // lines.
    const db::ReadTransaction oneMoment(db);
    {
        auto s = sql::prepare(
            db,
            QStringLiteral("SELECT TaxCalculationID, CalculationDate, TaxPeriodNumber, TaxYear, StartDate, EndDate, "
                           "CalculationType, PeriodType, %1, %2, %3, Posted FROM %4 "
                           "WHERE TaxCalculationID = ? AND CalculationDate = ?")
                .arg(sql::rawOf(QStringLiteral("IFTATotalMiles")), sql::rawOf(QStringLiteral("IFTATotalGallons")),
                     sql::rawOf(QStringLiteral("FleetMPG")), tables::TaxId.sql()),
            {db::Value(id), db::Value(calculationDate)});
        if (!s->step()) return std::nullopt;
        IftaSetHeader& h = data.header;
        h.TaxCalculationID = static_cast<std::int32_t>(sql::intOr0(*s, 0));
        h.CalculationDate = sql::date(*s, 1);
        h.TaxPeriodNumber = sql::intOr0(*s, 2);
        h.TaxYear = sql::intOr0(*s, 3);
        h.StartDate = sql::date(*s, 4);
        h.EndDate = sql::date(*s, 5);
        h.CalculationType = sql::text(*s, 6);
        h.PeriodType = sql::text(*s, 7);
        h.IFTATotalMiles = sql::rawFixed(*s, 8);
        h.IFTATotalGallons = sql::rawFixed(*s, 9);
        h.FleetMPG = sql::rawFixed(*s, 10);
        h.Posted = sql::intOr0(*s, 11) != 0;
    }
    {
        // Takes the first company row by row key, the same choice readIftaReportDefaults makes, so
        // both see the same settings.
        auto s = sql::prepare(db, (QStringLiteral("SELECT %1, IFTANumber, ReportFullStateName, ReportFuelType "
                                                  "FROM %2 ORDER BY ") +
                                   db::rowKey() + QStringLiteral(" LIMIT 1"))
                                      .arg(sql::companyAddressColumns(), tables::Company.sql()));
        if (s->step()) {
            IftaCompany& c = data.company;
            sql::readCompanyAddress(*s, c);
            // Index 6 holds only while companyAddressColumns() expands to exactly six columns (0
            // to 5); adding one there shifts the three reads below.
            c.IFTANumber = sql::text(*s, 6);
            c.ReportFullStateName = sql::intOr0(*s, 7) != 0;
            c.ReportFuelType = sql::intOr0(*s, 8) != 0;
        }
    }
    // GroupReport is set from the calculation type alone, so a group calculation without a group
    // row still prints as a group report, with an empty code. With several codes, the first in
    // code order is used.
    if (data.header.CalculationType == QLatin1String("G")) {
        data.GroupReport = true;
        auto s = sql::prepare(db,
                              QStringLiteral("SELECT GroupCode FROM %1 WHERE TaxCalculationID = ? "
                                             "ORDER BY GroupCode LIMIT 1")
                                  .arg(tables::TaxIdGroup.sql()),
                              {db::Value(id)});
        if (s->step()) data.ReportGroupCode = sql::text(*s, 0);
    }
    {
        // Each mile column is coalesced by itself, since in SQL 100 + NULL is NULL and one empty
        // column would lose the other three from the sum. The outer COALESCE gives 0 when no line
        // qualifies. EXISTS, unlike a join, counts a line once even if several state rows match
        // its code.
        auto s = sql::prepare(
            db,
            (QStringLiteral("SELECT COALESCE(SUM(%1 + %2 + %3 + %4), 0), COALESCE(SUM(%5), 0) FROM %6 c "
                            "WHERE c.TaxCalculationID = ? AND EXISTS (SELECT 1 FROM %7 s WHERE s.StateId = ") +
             db::caseless(QStringLiteral("c.StateId")) + QStringLiteral(" AND s.IFTAEntity = 'N')"))
                .arg(sql::rawOf(QStringLiteral("COALESCE(c.TaxableMilesLoaded, 0)")),
                     sql::rawOf(QStringLiteral("COALESCE(c.TaxableMilesEmpty, 0)")),
                     sql::rawOf(QStringLiteral("COALESCE(c.NonTaxableMilesLoaded, 0)")),
                     sql::rawOf(QStringLiteral("COALESCE(c.NonTaxableMilesEmpty, 0)")),
                     sql::rawOf(QStringLiteral("COALESCE(c.FuelQuantity, 0)")), tables::TaxCalculation.sql(),
                     tables::StateTax.sql()),
            {db::Value(id)});
        if (s->step()) {
            data.NonIFTAMiles = sql::rawFixed(*s, 0);
            data.NonIFTAGallons = sql::rawFixed(*s, 1);
        }
    }
    {
        // The arg calls fill the placeholders by number, not by position: the first call takes %1
        // to %9, the second %10 to %12, the third %13 and %14. That is why %13 can stand before
        // %10 in the text. The row key ends the ordering so that lines with equal SortOrder and
        // SeqNo keep a fixed sequence.
        auto s = sql::prepare(
            db,
            (QStringLiteral("SELECT c.StateId, c.TaxType, %1, %2, %3, %4, %5, %6, %7, %8, %9, "
                            "EXISTS (SELECT 1 FROM %13 s WHERE s.StateId = ") +
             db::caseless(QStringLiteral("c.StateId")) +
             QStringLiteral("), %10, %11, %12 FROM %14 c WHERE c.TaxCalculationID = ? "
                            "ORDER BY c.SortOrder, c.SeqNo, ") +
             db::rowKey(QStringLiteral("c")))
                .arg(sql::rawOf(QStringLiteral("c.TaxableMilesLoaded")),
                     sql::rawOf(QStringLiteral("c.TaxableMilesEmpty")),
                     sql::rawOf(QStringLiteral("c.NonTaxableMilesLoaded")),
                     sql::rawOf(QStringLiteral("c.NonTaxableMilesEmpty")),
                     sql::rawOf(QStringLiteral("c.TaxableGallons")), sql::rawOf(QStringLiteral("c.FuelQuantity")),
                     sql::rawOf(QStringLiteral("c.TaxRate")), QStringLiteral("c.IFTAFuelTax"),
                     QStringLiteral("c.FuelSurchargeTax"))
                .arg(stateColumn(tables::StateTax.sql(), QStringLiteral("IFTAEntity")),
                     stateColumn(tables::StateTax.sql(), QStringLiteral("TaxWhichMilesFuel")),
                     stateColumn(tables::StateLookup.sql(), QStringLiteral("StateName")))
                .arg(tables::StateTax.sql(), tables::TaxCalculation.sql()),
            {db::Value(id)});
        while (s->step()) {
            IftaSetLine l;
            l.StateId = sql::text(*s, 0);
            l.TaxType = sql::text(*s, 1);
            l.TaxableMilesLoaded = sql::rawFixed(*s, 2);
            l.TaxableMilesEmpty = sql::rawFixed(*s, 3);
            l.NonTaxableMilesLoaded = sql::rawFixed(*s, 4);
            l.NonTaxableMilesEmpty = sql::rawFixed(*s, 5);
            l.TaxableGallons = sql::rawFixed(*s, 6);
            l.FuelQuantity = sql::rawFixed(*s, 7);
            l.TaxRate = sql::rawFixed(*s, 8);
            // The two tax amounts are selected without sql::rawOf, so they are read with
            // storedAmount; the columns wrapped in rawOf go through rawFixed. The selection and
            // the read have to change together.
            l.IFTAFuelTax = sql::storedAmount(*s, 9);
            l.FuelSurchargeTax = sql::storedAmount(*s, 10);
            // Comes from EXISTS and not from a null test on the columns after it, so a state row
            // with an empty IFTAEntity still counts as found. It covers the StateTax table only;
            // StateName comes from StateLookup and may be empty on its own.
            l.stateFound = sql::intOr0(*s, 11) != 0;
            l.IFTAEntity = sql::text(*s, 12);
            l.TaxWhichMilesFuel = sql::text(*s, 13);
            l.StateName = sql::text(*s, 14);
            data.lines.push_back(std::move(l));
        }
    }
    return data;
}

// With 100 taxable loaded, 20 taxable empty, 30 non-taxable loaded and 10 non-taxable empty miles,
// the total is 160. Taxable miles are then 160 if TaxWhichMilesFuel is "A" and 120 for any other
// value, including an empty one.
IftaLineFigures iftaLineFigures(const IftaSetLine& line) {
    IftaLineFigures f;
    f.totalMiles =
        line.TaxableMilesLoaded + line.TaxableMilesEmpty + line.NonTaxableMilesEmpty + line.NonTaxableMilesLoaded;
    f.taxableMiles = line.TaxWhichMilesFuel == QLatin1String("A") ? f.totalMiles
                                                                  : line.TaxableMilesLoaded + line.TaxableMilesEmpty;
    // Drops the fraction instead of rounding, so 123.9 gallons become 123. The net figure below is
    // taken from this whole number, which keeps the subtraction consistent with the taxable
    // gallons shown.
    f.taxableGallons = line.TaxableGallons.rounded(0, ledgrix::Rounding::TowardZero);
    // The figure the tax was computed from, so the return is consistent with it.
    f.taxPaidGallons = IftaTaxComputation::taxPaidGallons(line.FuelQuantity);
    f.taxPaidCounts = f.taxPaidGallons != ledgrix::Fixed();
    f.netTaxableGallons = f.taxableGallons - f.taxPaidGallons;
    f.tax = line.IFTAFuelTax.cents();
    return f;
}

// Blank input, or input of commas alone, counts as a balance of zero. Commas are removed wherever
// they stand, so "1,250.50" is parsed as 1250.50.
std::optional<ledgrix::Fixed> balanceFromText(const QString& text) {
    QString plain = text.trimmed();
    plain.remove(u',');
    if (plain.isEmpty()) return ledgrix::Fixed();
    return ledgrix::Fixed::parse(plain.toStdString());
}

// Lines are formatted and totalled in the same loop, so a line skipped there is missing from both
// the print and the line totals. It can also show error boxes, so each call for the same data may
// show them again.
IftaReportTexts buildIftaReportTexts(const IftaReportData& data, const IftaReportOptions& options) {
    IftaReportTexts t;
    const IftaSetHeader& h = data.header;
    const IftaCompany& c = data.company;

    t.reportBy = data.GroupReport ? QStringLiteral("Report by Group") : QStringLiteral("Report by Fleet");
    if (data.GroupReport) {
        t.groupCaption = QStringLiteral("Group:");
        t.groupCode = data.ReportGroupCode;
    }
    t.iftaNumber = c.IFTANumber;
    t.name = c.Name;
    const QString cityLine = c.City + QStringLiteral(", ") + c.State + QStringLiteral("  ") + c.Zip;
    // The block's lines close up: a blank address line leaves no gap.
    QStringList lines;
    for (const QString& line : {c.Address1, c.Address2})
        if (!line.trimmed().isEmpty())
            lines << line;
    // The city line is added after at most two address lines, so three slots suffice. If Address2
    // is blank, the city line moves up to address2 and address3 is empty, because
    // QStringList::value returns an empty string past the end.
    lines << cityLine;
    t.address1 = lines.value(0);
    t.address2 = lines.value(1);
    t.address3 = lines.value(2);
    t.quarterText = QString::number(h.TaxPeriodNumber) +
                    TUtilityProcForm::AppropriateLabel(static_cast<int>(h.TaxPeriodNumber)) +
                    QStringLiteral(" Quarter of ") + QString::number(h.TaxYear);
    t.totalMiles = paren(HeaderMask, h.IFTATotalMiles);
    t.totalGallons = paren(HeaderMask, h.IFTATotalGallons);
    t.fleetMpg = paren(QStringLiteral("##0.00;"), h.FleetMPG) + QStringLiteral(" ");

    const ledgrix::Fixed minimumRate = ledgrix::Fixed::fromRaw(1);  // 0.0001
    for (const IftaSetLine& line : data.lines) {
        // Shows one box per affected line and goes on with the rest, so the return is still built
        // but without that line's miles and tax.
        if (!line.stateFound) {
            ui::showError(MissingStateText + line.StateId);
            continue;
        }
        // Lines left out here add nothing to the tax; the miles and gallons of jurisdictions
        // marked 'N' come in at the end through NonIFTAMiles and NonIFTAGallons.
        if (!line.isIftaMember()) continue;
        IftaPrintedLine p;
        p.state = options.fullStateName ? line.StateName : line.StateId;
        // A surcharge line adds to the tax total only and leaves its mile, tax-paid and net
        // columns empty.
        if (line.isSurcharge()) {
            p.surcharge = true;
            p.rate = paren(RateMask, line.TaxRate * 100);
            p.taxableGallons = paren(GallonMask, line.TaxableGallons);
            p.taxDue = paren(MoneyMask, line.FuelSurchargeTax.cents());
            p.totalDue = p.taxDue;
            t.taxTotal += line.FuelSurchargeTax.cents();
            t.lines.push_back(std::move(p));
            continue;
        }
        const IftaLineFigures f = iftaLineFigures(line);
        // The rate is multiplied by 100 for print, so 0.285 goes to the mask as 28.5. Anything
        // below the smallest step of 0.0001 goes through ZeroRateMask as an explicit zero, since
        // RateMask would leave it blank.
        p.rate = line.TaxRate >= minimumRate ? paren(RateMask, line.TaxRate * 100)
                                             : paren(ZeroRateMask, ledgrix::Fixed());
        p.totalMiles = paren(GallonMask, f.totalMiles);
        p.taxMiles = paren(GallonMask, f.taxableMiles);
        p.taxableGallons = paren(GallonMask, f.taxableGallons);
        p.taxPaidGallons = paren(GallonMask, f.taxPaidGallons);
        p.netGallons = paren(GallonMask, f.netTaxableGallons);
        p.taxDue = paren(MoneyMask, f.tax);
        p.totalDue = p.taxDue;
        // Adds the same cents figure that is printed on the line, so the tax column adds up to the
        // printed total.
        t.taxTotal += f.tax;
        t.milesTotal += f.totalMiles;
        t.taxableMilesTotal += f.taxableMiles;
        if (f.taxPaidCounts) t.taxPaidTotal += f.taxPaidGallons;
        t.lines.push_back(std::move(p));
    }

    t.nonIftaMiles = paren(SummaryMask, data.NonIFTAMiles);
    t.nonIftaGallons = paren(SummaryMask, data.NonIFTAGallons);
    // Only this mile total includes the non-IFTA miles: 10,000 line miles and 500 non-IFTA miles
    // give 10,500. The taxable and tax-paid totals below cover the printed lines alone.
    t.totalLineMiles = paren(SummaryMask, t.milesTotal + data.NonIFTAMiles);
    t.totalLineTaxMiles = paren(SummaryMask, t.taxableMilesTotal);
    t.totalLineTaxPaid = paren(SummaryMask, t.taxPaidTotal);
    t.totalTax = paren(MoneyMask, t.taxTotal);

    // The dialog refuses a balance that is no number before the report runs.
    const ledgrix::Fixed balance = balanceFromText(options.previousQuarterBalance).value_or(ledgrix::Fixed());
    t.balance = paren(MoneyMask, balance);
    t.amount = t.taxTotal + balance;  // the penalty is 0
    // Just one of the two fields is filled. A tax of 100.00 with a balance of -150.00 gives -50.00
    // and goes to credit, as does an amount of exactly zero.
    if (t.amount > ledgrix::Fixed())
        t.remittance = paren(MoneyMask, t.amount);
    else
        t.credit = paren(MoneyMask, t.amount);

    t.calculationNumber = QString::number(h.TaxCalculationID);
    // Any period type other than "Q", even an empty one, is worded as a month.
    t.periodWord = h.PeriodType == QLatin1String("Q") ? QStringLiteral("Quarter") : QStringLiteral("Month");
    t.periodNumber = QString::number(h.TaxPeriodNumber);
    t.startDate = ui::longDate(h.StartDate);
    t.endDate = ui::longDate(h.EndDate);
    return t;
}

// Uses the shared sql::database() instead of a connection from the caller. Without a company row,
// the defaults of IftaReportDefaults are returned unchanged.
IftaReportDefaults readIftaReportDefaults() {
    IftaReportDefaults defaults;
    auto company = sql::prepare(sql::database(),
                                (QStringLiteral("SELECT ReportFullStateName, ReportFuelType FROM %1 ORDER BY ") +
                                 db::rowKey() + QStringLiteral(" LIMIT 1"))
                                    .arg(tables::Company.sql()));
    if (company->step()) {
        defaults.fullStateName = sql::intOr0(*company, 0) != 0;
        defaults.fuelType = sql::intOr0(*company, 1) != 0;
    }
    return defaults;
}

}  // namespace ledgrix::tax
