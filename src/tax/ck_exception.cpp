/*
 * Formats the findings of a data check, and supplies its heading, trip key range and earliest and
 * latest start dates. The counts belong to the caller; the list keeps the lines and passes each on
 * to its listener.
 */
#include "tax/ck_exception.h"

#include "data/zyn_alias.h"
#include "tax/tax_sql.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"

namespace ledgrix::tax {

namespace tables = data::tables;

// Errors and repairs share one count, so repair numbers can skip: an "F" followed by an "X" from
// zero gives "Error: ..." and then "Fix 2 : ...".
void FindingList::WriteErrorToMemo(const QString& text, const QString& label, int& warnings, int& errors,
                                   QChar level) {
    const QString tail = text + QStringLiteral("(") + label + QStringLiteral(")");
    switch (level.unicode()) {
    case u'I': addLine(QStringLiteral("Note: ") + tail); break;
    case u'W':
        ++warnings;
        addLine(QStringLiteral("Warning: ") + tail);
        break;
    case u'F':
        ++errors;
        addLine(QStringLiteral("Error: ") + tail);
        break;
    case u'X':
        ++errors;
        addLine(QStringLiteral("Fix ") + QString::number(errors) + QStringLiteral(" : ") + tail);
        break;
    default: addLine(tail); break;
    }
}

void FindingList::addLine(const QString& line) {
    m_lines << line;
    if (onLine) onLine(line);
}

QString checkHeading() {
    const DateTime now = ui::dateFormat().now();
    return ui::shortDate(now.date) + QStringLiteral(" ") + QString::fromStdString(now.time.toText()) +
           QStringLiteral(" Error check results for data ") + data::DBTools().GetAliasPath(data::zynAlias());
}

bool tripKeyRange(const CheckRange& range, std::int32_t& lowest, std::int32_t& highest) {
    db::Database& db = sql::database();
    const QString trip = tables::Trip.sql();
    // A trip must lie wholly inside the dates: one from 30 March to 2 April is left out of a range
    // ending 31 March.
    auto s = range.allData
                 ? sql::prepare(db, QStringLiteral("SELECT MIN(TripKey), MAX(TripKey) FROM %1").arg(trip))
                 : sql::prepare(db,
                                QStringLiteral("SELECT MIN(TripKey), MAX(TripKey) FROM %1 "
                                               "WHERE StartDate >= ? AND EndDate <= ?")
                                    .arg(trip),
                                {db::Value(range.start), db::Value(range.end)});
    // MIN and MAX return one row even when no trip matches, so the null column is what tells that
    // there is none.
    if (!s->step() || s->column(0).isNull()) return false;
    lowest = static_cast<std::int32_t>(s->column(0).toInt());
    highest = static_cast<std::int32_t>(s->column(1).toInt());
    return true;
}

TripStartDates tripStartDates() {
    TripStartDates dates;
    db::Query& adhoc = data::zynDataModule().adhoc;
    try {
        // The query object is shared through the data module and may still be open from another
        // use; it is closed before it gets new SQL, and again on both ways out.
        if (adhoc.active()) adhoc.close();
        adhoc.setSql(QStringLiteral("SELECT MIN(StartDate) AS Earliest, MAX(StartDate) AS Latest FROM \"%1\"")
                         .arg(tables::Trip.aliased()));
        adhoc.open();
        dates.earliest = adhoc.field(0).asDate();
        dates.latest = adhoc.field(1).asDate();
        adhoc.close();
    } catch (const std::exception&) {
        // No trip table yet: the dates stay empty.
        if (adhoc.active()) adhoc.close();
    }
    return dates;
}

}  // namespace ledgrix::tax
