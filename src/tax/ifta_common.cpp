/*
 * Builds the text of the blank-figure box and keeps the agency rows in memory, so that a
 * jurisdiction can be looked up without a query each time. The load has to run before the lookups;
 * until then no code is found.
 */
#include "tax/ifta_common.h"

#include "tax/tax_sql.h"

#include "data/tables/table_names.h"

namespace ledgrix::tax {

namespace tables = data::tables;

QString blankFigureText(const QString& blank) {
    return QStringLiteral("The tax calculation was not made, and nothing was written: ") + blank +
           QStringLiteral(".\r\nEnter the missing figure, then calculate again.");
}

// Replaces the earlier contents, so pointers handed out by find do not survive a second load. A
// missing table leaves the map empty, without an error.
void StateTableInfo::load(db::Database& db) {
    m_states.clear();
    if (!db.tableExists(tables::StateTax.file())) return;
    auto s = sql::prepare(db, QStringLiteral("SELECT StateId, IFTAEntity, FuelSurchargeTaxFlag, TaxWhichMiles, "
                                             "TaxWhichMilesFuel, WDTFlag, %1, IFTASortOrder FROM %2 "
                                             "ORDER BY StateId")
                                  .arg(sql::rateUnitsOf(QStringLiteral("FuelSurchargeRate")), tables::StateTax.sql()));
    while (s->step()) {
        StateInfo info;
        info.StateId = sql::text(*s, 0);
        info.IFTAEntity = sql::text(*s, 1);
        info.FuelSurchargeTaxFlag = sql::text(*s, 2);
        info.TaxWhichMiles = sql::text(*s, 3);
        info.TaxWhichMilesFuel = sql::text(*s, 4);
        info.WDTFlag = sql::text(*s, 5);
        info.FuelSurchargeRate = sql::rateOrNull(*s, 6);
        if (!s->column(7).isNull()) info.IFTASortOrder = s->column(7).toInt();
        // emplace keeps the first row of a code: if both "tx" and "TX" are stored, the one read
        // first stays under TX.
        m_states.emplace(info.StateId.toUpper(), std::move(info));
    }
}

const StateInfo* StateTableInfo::find(const QString& stateId) const {
    if (stateId.isEmpty()) return nullptr;
    // Codes are stored upper-cased, as the rows mostly hold them: such a code
    // is found without building its upper-cased copy.
    if (const auto exact = m_states.find(stateId); exact != m_states.end()) return &exact->second;
    // A code such as "tx" misses the exact search and is found here as TX.
    const auto it = m_states.find(stateId.toUpper());
    return it == m_states.end() ? nullptr : &it->second;
}

}  // namespace ledgrix::tax
