/*
 * Looks up a calculation set's header again and words the change for the clerk. Both public
 * lookups hand their table and key to setNow, and setChangedMeanwhileText turns its answer into a
 * text, or into nothing while the list still holds.
 */
#include "tax/listed_set_check.h"

#include "data/tables/table_names.h"
#include "platform/db/database.h"
#include "tax/tax_sql.h"

namespace ledgrix::tax {

namespace tables = data::tables;

namespace {

// `table` and `where` become part of the SQL text, so they must be fixed strings; the ids go in as
// bound values.
SetNow setNow(db::Database& db, const QString& table, const QString& where, const db::Values& key) {
    auto s = sql::prepare(db, QStringLiteral("SELECT Posted FROM %1 WHERE %2").arg(table, where), key);
    if (!s->step()) return SetNow::Deleted;
    // A Posted value other than 1 counts as unposted.
    return sql::intOr0(*s, 0) == 1 ? SetNow::Posted : SetNow::Unposted;
}

}  // namespace

SetNow iftaSetNow(db::Database& db, std::int32_t id) {
    return setNow(db, tables::TaxId.sql(), QStringLiteral("TaxCalculationID = ?"), {db::Value(id)});
}

SetNow stateSetNow(db::Database& db, std::int32_t id, const QString& stateId) {
    return setNow(db, tables::StateCalcId.sql(), QStringLiteral("TaxCalculationID = ? AND StateId = ?"),
                  {db::Value(id), db::Value(stateId)});
}

std::optional<QString> setChangedMeanwhileText(SetNow now, bool listsPosted, const QString& set,
                                               const QString& nothingDone) {
    // Past the next test only Deleted is left, which gives a text whatever `listsPosted` says.
    if (now == SetNow::Unposted || (now == SetNow::Posted && listsPosted)) return std::nullopt;
    if (now == SetNow::Posted)
        return QStringLiteral("Calculation set %1 was posted to history by another user after this list was shown. "
                              "The list now shows the sets still unposted; %2.")
            .arg(set, nothingDone);
    return QStringLiteral("Calculation set %1 was deleted by another user after this list was shown. "
                          "The list now shows the sets still stored; %2.")
        .arg(set, nothingDone);
}

QString stateSetName(std::int32_t id, const QString& stateId) {
    return QStringLiteral("%1 (%2)").arg(id).arg(stateId);
}

}  // namespace ledgrix::tax
