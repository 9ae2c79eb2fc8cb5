#pragma once
// Rebuilding a table in its current layout: the old table is set aside under
// its saved name ("zynCompany.old.save.db", a renamed table of the same data
// set), the current layout is created from the table's definition and the
// saved rows are copied back through the data module's datasets, so their
// post rules run for every row.
//
// A rebuild runs inside one transaction: when any step fails, the data set is
// as it was before (the old table under its own name, no saved table made,
// no key row changed) and the failure leaves as eDBUtilError.

#include "platform/db/dataset.h"
#include "platform/db/table_def.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ledgrix::data {

class TDBTools;

// ---- structure probes
// Field or index names of a table in definition order, at most 101 of them.
inline constexpr int MaxStructureNames = 101;
struct StructureList {
    QStringList names;
    int count = 0;
};
// Fill `list` with the field names of `def`; false (and an empty list) when the
// table has more names than a list holds.
bool BuildFieldList(const db::TableDef& def, StructureList& list);
// Reads the stored definition of `table` afresh and fills `list` with its
// index names (the primary index first, unnamed); false when the table is missing or has too many indexes.
bool BuildIndexList(const db::Table& table, StructureList& list);
// Whether one of the first `count` names equals `name` without regard to case.
bool FindField(const QString& name, StructureList list);
bool FindIndex(const QString& name, StructureList list);

// ---- saved names
// The base name of a table's file: up to its first "." ("zynCompany").
QString tableBaseName(const QString& fileName);
// base name + ".old.save" + ".db": "zynCompany.old.save.db".
QString savedFileName(const QString& fileName);

// ---- rebuild steps
// Sets the table aside under its saved name, first dropping an earlier saved
// table. Leaves the dataset closed. Raises eDBUtilError "Unable to delete ..."
// or "Unable to rename ... to ...".
void MakeBackuptable(TDBTools& tools, db::Table& table);

// Copies every row of the open `source` into the open `table` by field name
// (without regard to case). A field that cannot be read or written stays
// empty; a row that cannot be stored is dropped. Nothing is reported.
void CopyTableRecords(db::Dataset& source, db::Table& table);

// Copies the rows of the open saved table `saved` into the open new `table`.
using RowCopy = std::function<void(db::Dataset& saved, db::Table& table)>;

struct RebuildSteps {
    // Runs first, inside the transaction (setting a key row from the old table).
    std::function<void()> before;
    // Defaults to CopyTableRecords.
    RowCopy copy;
    // The order clause of the read-back query ("order by StateId"), if any.
    QString orderBy;
    // Runs after the copy with the new table still open (key rows of the new table).
    std::function<void(db::Table& table)> after;
};

// The whole rebuild of `table`, in one transaction.
void rebuildTable(TDBTools& tools, db::Table& table, const RebuildSteps& steps = {});

}  // namespace ledgrix::data
