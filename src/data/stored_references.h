#pragma once
// Rows that name other records: a trip names its tractor, its crew rows their
// drivers and trailers, a fuel, expense or revenue line its trip and trip
// code. Another clerk may delete such a record while this clerk's unsaved
// edit still names it. The table definitions name these references and the
// engine refuses a post that writes one naming a record gone, under the
// write lock, with db::RowGone (its refusal names the record). What a save
// checks beyond one post (a whole list at once, a list emptied) refuses the
// same way here; a delete checks, inside its own write transaction, that no
// stored row names the record.

#include "data/tables/table_names.h"
#include "platform/db/errors.h"
#include "platform/db/value.h"

#include <QString>
#include <QStringList>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::data {

// Whether `table` holds a record whose `keyField` is `key`.
bool recordStored(db::Database& db, const tables::TableName& table, const QString& keyField, const db::Value& key);

// The box of a save refused for records deleted meanwhile: "Driver NEWMAN,
// TOM was deleted by another user while you were working on this trip. Your
// changes were not saved. " and `next` (what the screen shows now and how to
// go on). `records` are the records as the clerk names them ("Driver NEWMAN,
// TOM"), one or more.
QString referenceGoneText(const QStringList& records, const QString& onWhat, const QString& next);

// Inside a save's write transaction: throws db::RowGone naming `records`
// of `referenced`, deleted meanwhile, as the engine refuses a post naming
// one (the clerk reads referenceGoneText(records, onWhat, next)).
[[noreturn]] void refuseDeletedRecords(const tables::TableName& referenced, const QStringList& records,
                                       const QString& onWhat, const QString& next);
// Inside a save's write transaction: throws db::RowGone when no trip has
// `tripKey` any more ("Trip 2 was deleted by another user while you were
// working on this trip. ..."); `onWhat` names what the clerk was working on.
void requireTripStored(db::Database& db, const db::Value& tripKey, const QString& onWhat);
// Inside a delete's write transaction: throws db::RowGone, the refusal of a
// row deleted meanwhile, when `table` holds no row whose `keyField` is `key`.
void requireRowStored(db::Database& db, const tables::TableName& table, const QString& keyField,
                      const db::Value& key);

// The Trip IDs of the stored trips that rows of `rows` name by `keyField`
// (the trip table itself, or one of its detail tables), in trip order.
QStringList tripIdsNaming(db::Database& db, const tables::TableName& rows, const QString& keyField,
                          const db::Value& key);

}  // namespace ledgrix::data
