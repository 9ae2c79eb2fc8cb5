#pragma once
// A save that replaces several stored rows checks, inside its write
// transaction, that no other program changed, added or deleted any of the
// rows its screen began from (db::LoadedRows; data::BaseRows runs the
// check for the guarded save). When one did, nothing is
// written and the clerk reads what the other user did, in the clerk's words:
// each row by what it is ("driver LOPEZ"), each changed field by its caption
// with the value now stored.

#include "data/clerk_words.h"
#include "platform/db/errors.h"
#include "platform/db/loaded_rows.h"

#include <QString>
#include <functional>
#include <vector>

namespace ledgrix::data {

// What the clerk calls a row of the table: "LOPEZ" for a driver. Without
// one a row is named by its key values.
using RowName = std::function<QString(const db::LoadedRows& rows, const db::LoadedRow& row)>;

// One row another program changed, added or deleted since a screen read it:
// its table, what the clerk calls it, and the fields it changed with the
// values now stored.
struct OthersChange {
    struct Field {
        QString name;
        db::Value stored;
    };
    db::RowChange::Kind kind = db::RowChange::Kind::Changed;
    QString table;
    QString row;
    std::vector<Field> fields;
};

// `changes` of `rows` (rows.othersChanges(), say) as the clerk reads them.
std::vector<OthersChange> othersChanges(const db::LoadedRows& rows, const std::vector<db::RowChange>& changes,
                                        const RowName& name = {});

// Thrown inside the write transaction, so that it rolls back: another
// program changed rows the save would have replaced. message() tells the
// changes with the tables' captions; the guarded save tells them in the
// form's words.
class ChangedByOthers : public db::DbError {
public:
    explicit ChangedByOthers(std::vector<OthersChange> changes);
    const std::vector<OthersChange>& changes() const { return m_changes; }

private:
    std::vector<OthersChange> m_changes;
};

// A stored value as the clerk reads it: dates in the short date format,
// "blank" for none.
QString clerkValueText(const db::Value& value);

// The stored value of `field` in `row`; a blank value when it is not compared.
db::Value loadedValue(const db::LoadedRows& rows, const db::LoadedRow& row, const QString& field);

// One clause per change: "the trip driver LOPEZ was added", "the mileage line
// for IA was removed", "the pending tax rate IN: Rate is now 0.5". Joined
// by "; ".
QString changesText(const std::vector<OthersChange>& changes, const FieldWords& words = {});

// rows.othersChanges() of a list that every save writes anew (rows deleted
// and added again under new keys): a row removed and one added with the same
// values are no change.
std::vector<db::RowChange> othersListChanges(const db::LoadedRows& rows);

// The box text: "Another user changed <what> while you were working on it:
// <changes>. Your changes were not saved." followed by `next` (what the
// screen shows now and how to go on).
QString othersChangedText(const QString& what, const QString& changes, const QString& next);

}  // namespace ledgrix::data
