/*
 * Supplies the data behind the state tax returns: period and due dates, rate and amount texts, the
 * stored calculation sets and the page footer. A StateSetHeader read here is handed on to a return
 * reader, which selects the set's lines by its TaxCalculationID and StateId together and gathers
 * them into one record. Oregon and New York keep every line, while the summed return folds its
 * lines into totals under a single rate. Sets can also be listed in a query the caller owns, or
 * deleted. The readers work on the shared sql::database() and take columns by position, so a
 * changed select list means changed indexes below it.
 */
#include "tax/state_tax_return_data.h"

#include "data/date_utils.h"
#include "data/tables/table_names.h"
#include "data/utility_proc.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/qt_dates.h"
#include "reports/report_form.h"
#include "tax/tax_sql.h"

#include <algorithm>

namespace ledgrix::tax {

namespace tables = data::tables;

using ledgrix::Date;
using ledgrix::Fixed;

namespace {

// How a column is selected decides how it must be read back: raw() columns go through rawFixed or
// rawFixedOrNull, rateUnits() columns through rate or rateOrNull, and tax amounts selected bare
// through storedAmount.
QString raw(const char* column) { return sql::rawOf(QString::fromLatin1(column)); }
QString rateUnits(const char* column) { return sql::rateUnitsOf(QString::fromLatin1(column)); }

Date lastDay(int year, int month) { return Date::fromYmd(year, month, Date::daysInMonth(year, month)); }

}  // namespace

// ---- periods

Date statePeriodStart(const QString& intervalType, int periodNumber, int taxYear) {
    // A year ignores the period number.
    if (intervalType == QLatin1String("A")) return Date::fromYmd(taxYear, 1, 1);
    if (intervalType == QLatin1String("M")) return Date::fromYmd(taxYear, std::clamp(periodNumber, 1, 12), 1);
    // Any letter other than "A" and "M" counts as a quarter. Quarter 3 starts in month 3 * 3 - 2 =
    // 7; a number outside 1..4 is pulled to the nearest end, so 0 gives January and 9 gives
    // October.
    return Date::fromYmd(taxYear, 3 * std::clamp(periodNumber, 1, 4) - 2, 1);
}

// Must pick the same case and clamp the same way as statePeriodStart, or the two would describe
// different periods. Quarter 3 ends in month 3 * 3 = 9, on 30 September.
Date statePeriodEnd(const QString& intervalType, int periodNumber, int taxYear) {
    if (intervalType == QLatin1String("A")) return Date::fromYmd(taxYear, 12, 31);
    if (intervalType == QLatin1String("M")) return lastDay(taxYear, std::clamp(periodNumber, 1, 12));
    return lastDay(taxYear, 3 * std::clamp(periodNumber, 1, 4));
}

// The same day one month on, cut to the length of that month: 30 June gives 30 July, 31 January
// gives 28 or 29 February, 31 December gives 31 January of the next year.
Date idahoDueDate(Date end) {
    int year = end.year(), month = end.month() + 1;
    if (month > 12) {
        month = 1;
        ++year;
    }
    return Date::fromYmd(year, month, std::min(end.day(), Date::daysInMonth(year, month)));
}

// Unlike idahoDueDate, the day of `end` plays no part: 30 June gives 31 July, the last day of the
// following month.
Date kentuckyDueDate(Date end) {
    int year = end.year(), month = end.month() + 1;
    if (month > 12) {
        month = 1;
        ++year;
    }
    return lastDay(year, month);
}

// ---- texts

QString stateRateText(const QString& mask, Rate rate) { return text::formatNumber(mask, rate.toDouble()); }

// A negative rate is negated before formatting, so the parentheses alone carry the sign. Other
// rates, zero included, get a space on each side in place of the parentheses.
QString returnRateText(const QString& mask, Rate rate) {
    if (rate < Rate()) return QLatin1Char('(') + stateRateText(mask, -rate) + QLatin1Char(')');
    return QLatin1Char(' ') + stateRateText(mask, rate) + QLatin1Char(' ');
}

QString returnAmountText(const QString& mask, Fixed value) { return data::TUtilityProcForm::ParenAround(mask, value); }

// ---- records

QString ReturnCompany::cityLine() const {
    // Separators come only with the part they precede: "Salem", "OR", "97301" gives "Salem, OR
    // 97301", and a state without a city gets no leading comma.
    QString line = City;
    if (!State.isEmpty()) line += (line.isEmpty() ? QString() : QStringLiteral(", ")) + State;
    if (!Zip.isEmpty()) line += QStringLiteral("  ") + Zip;
    return line;
}

// Takes the company with the lowest CompanyKey; without one the record stays as default-built.
// FedIdNo is read at index 6, so companyAddressColumns() has to yield exactly six columns.
ReturnCompany readReturnCompany() {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT %1, FedIdNo, Phone FROM %2 ORDER BY CompanyKey LIMIT 1")
                              .arg(sql::companyAddressColumns(), tables::Company.sql()));
    ReturnCompany c;
    if (s->step()) {
        sql::readCompanyAddress(*s, c);
        c.FedIdNo = sql::text(*s, 6);
        c.Phone = sql::text(*s, 7);
    }
    return c;
}

// nullopt means the state has no row, which a caller can tell from a row with blank fields.
std::optional<ReturnAgency> readReturnAgency(const QString& stateId) {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT StateAccountNumber, StateIdNumber, TaxWhichMiles FROM %1 "
                                         "WHERE StateId = ? LIMIT 1")
                              .arg(tables::StateTax.sql()),
                          {db::Value(stateId)});
    if (!s->step()) return std::nullopt;
    // Filled by position: the select order and the order of the members must agree.
    return ReturnAgency{sql::text(*s, 0), sql::text(*s, 1), sql::text(*s, 2)};
}

// Number and state must both match; a number that belongs to another state's set gives nullopt.
std::optional<StateSetHeader> readStateSetHeader(std::int32_t id, const QString& stateId) {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT TaxCalculationID, StateId, CalculationDate, TaxPeriodNumber, TaxYear, "
                                         "IntervalType FROM %1 WHERE TaxCalculationID = ? AND StateId = ?")
                              .arg(tables::StateCalcId.sql()),
                          {db::Value(id), db::Value(stateId)});
    if (!s->step()) return std::nullopt;
    StateSetHeader h;
    h.TaxCalculationID = static_cast<std::int32_t>(sql::intOr0(*s, 0));
    h.StateId = sql::text(*s, 1);
    h.CalculationDate = sql::date(*s, 2);
    h.TaxPeriodNumber = static_cast<int>(sql::intOr0(*s, 3));
    h.TaxYear = static_cast<int>(sql::intOr0(*s, 4));
    h.IntervalType = sql::text(*s, 5);
    return h;
}

bool stateSetHasLines(std::int32_t id, const QString& stateId) {
    auto s = sql::prepare(sql::database(),
                          QStringLiteral("SELECT 1 FROM %1 WHERE TaxCalculationID = ? AND StateId = ? "
                                         "LIMIT 1")
                              .arg(tables::StateCalculation.sql()),
                          {db::Value(id), db::Value(stateId)});
    return s->step();
}

// ---- the stored sets

bool anyStateSet() {
    db::Database& db = sql::database();
    // Asked first because preparing a SELECT on a table that does not exist would fail.
    if (!db.tableExists(tables::StateCalcId.sql())) return false;
    auto s = sql::prepare(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(tables::StateCalcId.sql()));
    return s->step();
}

// Replaces whatever SQL the caller's query held and leaves it open on the first result.
void openStateSetList(db::Query& list, bool mostRecent) {
    list.close();
    list.clearSql();
    list.addSql(
        QStringLiteral("select c.StateId, c.TaxYear, c.IntervalType as Period, c.TaxPeriodNumber, "
                       "c.TaxCalculationId as ID, c.CalculationDate as CalcDate"));
    // The aliased name is put inside double quotes here, whereas sql() goes into the other
    // statements bare; the two are not interchangeable.
    const QString sets = tables::StateCalcId.aliased();
    list.addSql(QStringLiteral("from \"%1\" c").arg(sets));
    // The highest number counts as the most recent, not the latest CalculationDate. With sets 3
    // and 7 for one state and 5 for another, the list holds 7 and 5.
    if (mostRecent)
        list.addSql(
            QStringLiteral("where c.TaxCalculationID = (select max(s.TaxCalculationID) from "
                           "\"%1\" s where s.StateId = c.StateId)")
                .arg(sets));
    list.addSql(QStringLiteral("order by c.StateId, c.TaxCalculationID"));
    list.prepare();
    list.open();
}

// Removes a set with its lines and returns the state it was found in, which the caller can judge
// by.
SetNow deleteStateSet(std::int32_t id, const QString& stateId) {
    db::Database& db = sql::database();
    // Immediate takes the write lock before the check, so no other connection can change the set
    // between stateSetNow and the deletes.
    db::Transaction unit(db, db::Transaction::Mode::Immediate);
    const SetNow found = stateSetNow(db, id, stateId);
    // Already gone: leaves before either DELETE, with nothing to commit.
    if (found == SetNow::Deleted) return found;
    // Lines and header go in one transaction, so a failure between the two deletes cannot leave a
    // header without its lines.
    sql::exec(db,
              QStringLiteral("DELETE FROM %1 WHERE TaxCalculationID = ? AND StateId = ?").arg(tables::StateCalculation.sql()),
              {db::Value(id), db::Value(stateId)});
    sql::exec(db, QStringLiteral("DELETE FROM %1 WHERE TaxCalculationID = ? AND StateId = ?").arg(tables::StateCalcId.sql()),
              {db::Value(id), db::Value(stateId)});
    unit.commit();
    return found;
}

// ---- the returns

OregonReturn readOregonReturn(const StateSetHeader& header) {
    OregonReturn r{header, {}};
    // The LEFT JOIN keeps a line whose tractor record no longer exists; an inner join would drop
    // its miles and tax from the return.
    auto s = sql::prepare(
        sql::database(),
        QStringLiteral("SELECT c.ItemKey, k.License, k.TruckID, k.Make, k.FuelType, %1, %2, %3, %4, %5, %6 "
                       "FROM %7 c LEFT JOIN %8 k ON k.TruckKey = c.ItemKey "
                       "WHERE c.TaxCalculationID = ? AND c.StateId = ? ORDER BY c.ItemKey")
            .arg(raw("c.TaxableMilesLoaded"), raw("c.TaxableMilesEmpty"), raw("c.NonTaxableMilesLoaded"),
                 raw("c.NonTaxableMilesEmpty"), rateUnits("c.LadenRate"), QStringLiteral("c.TaxDue"),
                 tables::StateCalculation.sql(),
                 tables::Truck.sql()),
        {db::Value(header.TaxCalculationID), db::Value(header.StateId)});
    while (s->step()) {
        OregonLine l;
        l.ItemKey = static_cast<std::int32_t>(sql::intOr0(*s, 0));
        l.License = sql::text(*s, 1);
        l.TruckID = sql::text(*s, 2);
        l.Make = sql::text(*s, 3);
        l.FuelType = sql::text(*s, 4);
        l.tml = sql::rawFixed(*s, 5);
        l.tme = sql::rawFixed(*s, 6);
        l.ntml = sql::rawFixed(*s, 7);
        l.ntme = sql::rawFixed(*s, 8);
        l.rate = sql::rate(*s, 9);
        l.TaxDue = sql::storedAmount(*s, 10);
        r.lines.push_back(l);
    }
    return r;
}

// Works only for a set whose lines all carry the same rate, since the return shows one rate beside
// the totals. Mixed rates and a set without lines both throw eDBTaxReportError.
SummedReturn readSummedReturn(const StateSetHeader& header, const ReturnAgency& agency) {
    SummedReturn r;
    r.header = header;
    r.company = readReturnCompany();
    r.agency = agency;
    // The lines are summed as stored (Kentucky's TaxDue keeps five decimals)
    // and the sum rounded once to cents.
    auto s = sql::prepare(
        sql::database(),
        QStringLiteral("SELECT %1, %2, %3, %4, %5, TaxDue, %6, Penalty IS NOT NULL FROM %7 "
                       "WHERE TaxCalculationID = ? AND StateId = ?")
            .arg(raw("TaxableMilesLoaded"), raw("TaxableMilesEmpty"), raw("NonTaxableMilesLoaded"),
                 raw("NonTaxableMilesEmpty"), rateUnits("LadenRate"), raw("Penalty"), tables::StateCalculation.sql()),
        {db::Value(header.TaxCalculationID), db::Value(header.StateId)});
    // The outer optional is empty until the first line is read; the inner one is empty for a line
    // stored without a rate. A null rate followed by 0.05 therefore counts as two rates and
    // throws.
    std::optional<std::optional<Rate>> rateOfLines;  // a null rate is a rate of its own
    // Three lines of 0.004 add up to 0.012 and give 1 cent; rounded one by one they would give 0.
    ExactAmount taxDue;
    while (s->step()) {
        const std::optional<Rate> rate = sql::rateOrNull(*s, 4);
        if (rateOfLines && *rateOfLines != rate)
            throw eDBTaxReportError(QStringLiteral("Multiple Rates for the same calculation!"));
        rateOfLines = rate;
        r.tml += sql::rawFixed(*s, 0);
        r.tme += sql::rawFixed(*s, 1);
        r.ntml += sql::rawFixed(*s, 2);
        r.ntme += sql::rawFixed(*s, 3);
        taxDue += sql::storedAmount(*s, 5);
        // Column 7 is the IS NOT NULL flag. The penalty stays empty unless some line has one, so a
        // stored penalty of zero remains distinct from none.
        if (sql::intOr0(*s, 7) != 0) r.penalty = r.penalty.value_or(Fixed()) + sql::rawFixed(*s, 6);
    }
    if (!rateOfLines) throw eDBTaxReportError(QStringLiteral("No taxes were calculated for that state"));
    // Lines that all lack a rate get this far and are returned with a rate of zero.
    r.rate = rateOfLines->value_or(Rate());
    r.taxDueCents = taxDue.cents();
    return r;
}

NewYorkReturn readNewYorkReturn(const StateSetHeader& header, int taxYear) {
    NewYorkReturn r{header, taxYear, {}};
    // The first arg call fills %1 to %8 and the second puts the table names into %9 and %10.
    // ItemKey as second sort key fixes the order of tractors that share a TruckID.
    auto s = sql::prepare(
        sql::database(),
        QStringLiteral("SELECT k.TruckID, k.OthLicense, %1, %2, %3, %4, %5, %6, %7, %8 "
                       "FROM %9 c LEFT JOIN %10 k ON k.TruckKey = c.ItemKey "
                       "WHERE c.TaxCalculationID = ? AND c.StateId = ? ORDER BY k.TruckID, c.ItemKey")
            .arg(raw("c.LadenWeight"), raw("c.UnLadenWeight"), raw("c.TaxableMilesLoaded"), raw("c.TaxableMilesEmpty"),
                 rateUnits("c.LadenRate"), rateUnits("c.UnladenRate"), QStringLiteral("c.TaxDue"),
                 QStringLiteral("c.OtherTax"))
            .arg(tables::StateCalculation.sql(), tables::Truck.sql()),
        {db::Value(header.TaxCalculationID), db::Value(header.StateId)});
    while (s->step()) {
        NewYorkLine l;
        l.TruckID = sql::text(*s, 0);
        l.OthLicense = sql::text(*s, 1);
        // Weights are read as nullable, so an unset weight is not mistaken for zero.
        l.LadenWeight = sql::rawFixedOrNull(*s, 2);
        l.UnLadenWeight = sql::rawFixedOrNull(*s, 3);
        l.tml = sql::rawFixed(*s, 4);
        l.tme = sql::rawFixed(*s, 5);
        l.ladenRate = sql::rate(*s, 6);
        l.unladenRate = sql::rate(*s, 7);
        l.TaxDue = sql::storedAmount(*s, 8);
        l.OtherTax = sql::storedAmount(*s, 9);
        r.lines.push_back(l);
    }
    return r;
}

// ---- page furniture

report::Band returnFooter(const report::ReportDefinition& def, const QString& componentName, bool showTime) {
    report::StandardFooter footer;
    footer.dataDirectory = reports::dataDirectory();
    footer.componentName = componentName;
    footer.showTime = showTime;
    report::Band band = report::standardPageFooter(footer, def.contentWidth());
    // Only the item named "printDate" is changed; its text is worked out at printing from the
    // run's own print time, with a two-digit year. Were that name to change, the loop would match
    // nothing and the standard date would stay.
    for (report::Item& item : band.items)
        if (item.name == QLatin1String("printDate"))
            item.compute = [](report::BandPrint& p) {
                return ui::twoDigitYearDate(ledgrix::fromQDate(p.run().printedAt().date()));
            };
    return band;
}

}  // namespace ledgrix::tax
