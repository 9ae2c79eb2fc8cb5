/*
 * Checks by key whether records are still stored and turns a missing one into a db::RowGone. The
 * require functions both ask recordStored and return quietly when it finds a row. They differ in
 * the refusal they fill: a missing referenced record is named in `referenced` and `records`, a
 * missing row of the table itself only in `table`.
 */
#include "data/stored_references.h"

#include "platform/db/database.h"

namespace ledgrix::data {

bool recordStored(db::Database& db, const tables::TableName& table, const QString& keyField, const db::Value& key) {
    // Table and field names are pasted into the text, so they must come from code; only the key is
    // bound. A key bound as NULL equals nothing in SQL, which gives false.
    auto statement =
        db.prepare(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ? LIMIT 1").arg(table.sql(), keyField));
    statement->bind(1, key);
    return statement->step();
}

QString referenceGoneText(const QStringList& records, const QString& onWhat, const QString& next) {
    QString named = records.value(0);
    for (qsizetype i = 1; i < records.size(); ++i) {
        // Three records read "Driver A, trailer 7 and trip 2": i = 1 takes the comma, i = 2 is the
        // last and takes "and". An empty list yields an empty name.
        named += i + 1 == records.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        QString record = records[i];
        named += record.left(1).toLower() + record.mid(1);
    }
    // All four texts go in with one arg call, so a "%1" inside a record's name is not replaced in
    // turn.
    return QStringLiteral("%1 %2 deleted by another user while you were working on this %3. Your changes were not "
                          "saved. %4")
        .arg(named, records.size() > 1 ? QStringLiteral("were") : QStringLiteral("was"), onWhat, next);
}

void refuseDeletedRecords(const tables::TableName& referenced, const QStringList& records, const QString& onWhat,
                          const QString& next) {
    db::Refusal refusal;
    refusal.kind = db::Refusal::Kind::Gone;
    refusal.referenced = referenced.file();
    refusal.records = records;
    refusal.onWhat = onWhat;
    refusal.next = next;
    throw db::RowGone(refusal, db::storedNamesText(refusal));
}

void requireTripStored(db::Database& db, const db::Value& tripKey, const QString& onWhat) {
    if (recordStored(db, tables::Trip, QStringLiteral("TripKey"), tripKey))
        return;
    refuseDeletedRecords(tables::Trip, {QStringLiteral("Trip %1").arg(tripKey.toString())}, onWhat,
                         QStringLiteral("The dialog now shows what is stored."));
}

void requireRowStored(db::Database& db, const tables::TableName& table, const QString& keyField,
                      const db::Value& key) {
    if (recordStored(db, table, keyField, key))
        return;
    db::Refusal refusal;
    refusal.kind = db::Refusal::Kind::Gone;
    refusal.table = table.file();
    throw db::RowGone(refusal, db::storedNamesText(refusal));
}

QStringList tripIdsNaming(db::Database& db, const tables::TableName& rows, const QString& keyField,
                          const db::Value& key) {
    // The trip table is read directly; a detail table reaches the ID through its TripKey. The join
    // gives one entry per matching row, so a trip with two such lines is listed twice. Both forms
    // have a single "?", which the one bind serves.
    const QString sql =
        rows.sql() == tables::Trip.sql()
            ? QStringLiteral("SELECT TripID FROM \"%1\" WHERE \"%2\" = ? ORDER BY TripKey").arg(rows.sql(), keyField)
            : QStringLiteral("SELECT t.TripID FROM \"%1\" d JOIN \"%2\" t ON t.TripKey = d.TripKey "
                             "WHERE d.\"%3\" = ? ORDER BY t.TripKey")
                  .arg(rows.sql(), tables::Trip.sql(), keyField);
    auto statement = db.prepare(sql);
    statement->bind(1, key);
    QStringList ids;
    while (statement->step())
        ids << statement->column(0).toString();
    return ids;
}

}  // namespace ledgrix::data
