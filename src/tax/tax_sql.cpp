#include "tax/tax_sql.h"

#include "platform/db/session.h"

#include <QStringList>

namespace ledgrix::tax::sql {

db::Database& database() { return db::defaultSession().database(QStringLiteral("zyn")); }

QString rawOf(const QString& column) {
    return QStringLiteral("CAST(ROUND(%1 * 10000) AS INTEGER)").arg(column);
}

QString rate10Of(const QString& column) {
    return QStringLiteral("CAST(ROUND(%1 * 100000) AS INTEGER)").arg(column);
}

std::unique_ptr<db::Statement> prepare(db::Database& db, const QString& text, const db::Values& values) {
    auto statement = db.prepare(text);
    for (std::size_t i = 0; i < values.size(); ++i) statement->bind(static_cast<int>(i) + 1, values[i]);
    return statement;
}

std::int64_t exec(db::Database& db, const QString& text, const db::Values& values) {
    auto statement = prepare(db, text, values);
    statement->step();
    return statement->changes();
}

QString marks(int n) {
    QStringList list;
    for (int i = 0; i < n; ++i) list << QStringLiteral("?");
    return list.join(QStringLiteral(", "));
}

}  // namespace ledgrix::tax::sql
