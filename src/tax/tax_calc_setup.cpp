/*
 * Works out the periods the calculation dialog proposes, reads what it shows and does two small
 * writes. The functions share no state: each works on the database or the dates it is given. The
 * readers check that their table exists and otherwise return defaults or empty values. The letter
 * from groupCodeFrom is what readGroupCodes takes to pick its table. Both writers do their changes
 * in an immediate transaction and skip tables that do not exist.
 */
#include "tax/tax_calc_setup.h"

#include "platform/ui/date_texts.h"
#include "tax/tax_sql.h"

#include "data/date_utils.h"
#include "data/tables/table_names.h"
#include "platform/db/database.h"
#include "platform/ui/app_services.h"

namespace ledgrix::tax {

namespace tables = data::tables;
using ledgrix::Date;

// Quarter 3 gives (3 - 1) * 3 + 1 = 7, so the period starts on July 1. LastDayOfQuarter is given
// that first month, not the quarter number. The range 1..4 is not checked here.
PeriodDates quarterDates(int year, int quarter) {
    const int firstMonth = (quarter - 1) * 3 + 1;
    return {Date::fromYmd(year, firstMonth, 1), data::TdateUtils::LastDayOfQuarter(firstMonth, year)};
}

PeriodDates monthDates(int year, int month) {
    return {Date::fromYmd(year, month, 1), Date::fromYmd(year, month, data::TdateUtils::DaysInMonth(month, year))};
}

LastCalculation readLastCalculation(db::Database& db) {
    LastCalculation last;
    last.period = QStringLiteral("Month");
    last.year = QStringLiteral("0");
    last.quarter = QStringLiteral("n/a");
    last.month = QStringLiteral("0");
    if (!db.tableExists(tables::TaxId.file())) return last;
    auto s = sql::prepare(db, QStringLiteral("SELECT TaxCalculationID, TaxYear, PeriodType, TaxPeriodNumber, StartDate, "
                                             "EndDate FROM %1 ORDER BY TaxCalculationID DESC LIMIT 1")
                                  .arg(tables::TaxId.sql()));
    if (!s->step()) return last;
    last.calculationId = QString::number(sql::intOr0(*s, 0));
    last.year = QString::number(sql::intOr0(*s, 1));
    const QString number = QString::number(sql::intOr0(*s, 3));
    // Any period type other than "Q" is shown as a month, and the quarter then keeps the "n/a" set
    // above.
    if (sql::text(*s, 2) == QLatin1String("Q")) {
        last.period = QStringLiteral("Quarter");
        last.quarter = number;
        last.month = QStringLiteral("n/a");
    } else {
        last.month = number;
    }
    last.startDate = ui::twoDigitYearDate(sql::date(*s, 4));
    last.endDate = ui::twoDigitYearDate(sql::date(*s, 5));
    return last;
}

int fillEmptySurchargeFlags(db::Database& db) {
    if (!db.tableExists(tables::StateTax.file())) return 0;
    // Counted first without the write lock: an opening with no blank flag
    // keeps no other program's save waiting.
    auto blank = sql::prepare(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FuelSurchargeTaxFlag IS NULL")
                                      .arg(tables::StateTax.sql()));
    if (!blank->step() || blank->column(0).toInt() == 0) return 0;
    // Ends the count's statement so that it is not still open when the write transaction begins.
    blank.reset();
    db::Transaction write(db, db::Transaction::Mode::Immediate);
    // The condition is tested again under the write lock, so a flag that another program filled
    // after the count keeps its value. The number returned is of rows changed here, not of those
    // counted.
    const auto filled = sql::exec(db, QStringLiteral("UPDATE %1 SET FuelSurchargeTaxFlag = 'F' WHERE "
                                                     "FuelSurchargeTaxFlag IS NULL")
                                          .arg(tables::StateTax.sql()));
    write.commit();
    return static_cast<int>(filled);
}

QString groupCodeFrom(db::Database& db) {
    if (!db.tableExists(tables::Company.file())) return QString();
    auto s = sql::prepare(db, QStringLiteral("SELECT GroupCodeFrom FROM %1 ORDER BY CompanyKey LIMIT 1")
                                  .arg(tables::Company.sql()));
    return s->step() ? sql::text(*s, 0).left(1) : QString();
}

QStringList readGroupCodes(db::Database& db, const QString& from, bool& known) {
    QString table;
    if (from == QLatin1String("D")) table = tables::Driver.sql();
    else if (from == QLatin1String("L")) table = tables::Trailer.sql();
    else if (from == QLatin1String("T")) table = tables::Truck.sql();
    // Set before the table is looked for: a valid letter whose table is missing gives an empty
    // list with `known` true.
    known = !table.isEmpty();
    QStringList codes;
    if (!known || !db.tableExists(table)) return codes;
    auto s = sql::prepare(db, QStringLiteral("SELECT DISTINCT GroupCode FROM %1 WHERE GroupCode IS NOT NULL "
                                             "ORDER BY GroupCode").arg(table));
    while (s->step()) codes << sql::text(*s, 0);
    return codes;
}

// Without a latest entry the period comes from today. Integer division finds the quarter: May
// gives (5 - 1) / 3 + 1 = 2, December (12 - 1) / 3 + 1 = 4.
ProposedPeriod proposedPeriod(Date latestEntry, Date today) {
    const Date basis = latestEntry.isEmpty() ? today : latestEntry;
    ProposedPeriod p;
    p.year = basis.year();
    p.month = basis.month();
    p.quarter = (p.month - 1) / 3 + 1;
    return p;
}

// The commit comes after the last table, so an error in one delete leaves none of the three
// committed.
void eraseCalculationData(db::Database& db) {
    db::Transaction transaction(db, db::Transaction::Mode::Immediate);
    for (const tables::TableName& table : {tables::TaxCalculation, tables::TruckCalculation, tables::TruckMPG})
        if (db.tableExists(table.sql())) sql::exec(db, QStringLiteral("DELETE FROM %1").arg(table.sql()));
    transaction.commit();
}

}  // namespace ledgrix::tax
