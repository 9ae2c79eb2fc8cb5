#pragma once
// Table definitions: fields in order, the unnamed unique primary index over the
// leading fields, and named secondary indexes. A definition can be created in a
// database and read back from it unchanged (the layout check compares them).

#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ledgrix::db {

enum class FieldType {
    Alpha,      // text of at most `size` characters
    LongInt,    // 32-bit signed
    Number,     // floating point in the file, fixed point in the program
    Money,      // currency amount, fixed point in the program
    Date,
    Time,
    Timestamp,
    Logical,
    Memo,       // text of any length; `size` is kept for the definition only
    AutoInc,    // old layouts only: integer filled by the table
    Float,      // old layouts only: like Number
    SmallInt,   // old layouts only: 16-bit signed
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0;  // alpha and memo only
    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

struct IndexDef {
    QString name;         // empty for the primary index
    QStringList fields;   // field names, matched without regard to case
    bool primary = false;
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
    friend bool operator==(const IndexDef&, const IndexDef&) = default;
};

// A record a row names: the row's `fields` hold the key `keys` of a row of
// `table` (a route segment its route: {"RouteKey"} -> zynRoute.db
// {"RouteKey"}). A post that writes the reference (a new row, or an edit
// that sets one of its fields) is refused while no such row is stored; a
// blank reference is left to the form's own rules. The clerk's words of the
// refusal: `record` names the record, its "%1", "%2" taking the row's values
// of `nameFields` (`fields` when empty): "Route %1", "The tractor chosen";
// `onWhat` is what the clerk was working on ("segment") and `next` what the
// screen shows now or how to go on. A record the row names by a key the
// clerk never reads (a trip its tractor by number) is named by what the
// screen showed for that key: `shownAs` ("Tractor %1") takes the text the
// form's control listed for the value of `fields` (the Tractor list's
// "T303"), and `record` names it where no form showed one.
struct Reference {
    QStringList fields;
    QString table;
    QStringList keys;
    QString record;
    QString onWhat;
    QString next;
    QStringList nameFields{};
    QString shownAs{};
    friend bool operator==(const Reference&, const Reference&) = default;
};

struct TableDef {
    QString fileName;                 // as the definition writes it: "zynTrip.db"
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;    // the primary index first when there is one
    std::vector<Values> seedRows;     // values in field order; shorter rows leave the rest blank
    // The field of a primary key of several fields that is counted up for
    // each new row and never issued again (TruckKey of (TruckKey, TruckId)):
    // a row is the same row while it holds that value, whatever else of its
    // key changes. Empty when the table has none.
    QString countedKey{};
    // The records its rows name, checked under the write lock by every post
    // that writes them (kept by the program, not recorded in the data set).
    std::vector<Reference> references{};

    // SQL table name: the file name without its extension and any ":alias:" prefix.
    QString tableName() const;
    int fieldIndex(const QString& name) const;  // -1 when absent; case-insensitive
    const IndexDef* primaryIndex() const;
    const IndexDef* findIndex(const QString& name) const;  // case-insensitive
};

// Builders that keep the definition lists readable.
inline FieldDef alpha(const QString& name, int size) { return {name, FieldType::Alpha, size}; }
inline FieldDef longInt(const QString& name) { return {name, FieldType::LongInt, 0}; }
inline FieldDef number(const QString& name) { return {name, FieldType::Number, 0}; }
inline FieldDef money(const QString& name) { return {name, FieldType::Money, 0}; }
inline FieldDef date(const QString& name) { return {name, FieldType::Date, 0}; }
inline FieldDef time(const QString& name) { return {name, FieldType::Time, 0}; }
inline FieldDef timestamp(const QString& name) { return {name, FieldType::Timestamp, 0}; }
inline FieldDef logical(const QString& name) { return {name, FieldType::Logical, 0}; }
inline FieldDef memo(const QString& name, int size) { return {name, FieldType::Memo, size}; }

inline IndexDef primaryIndex(QStringList fields) { return {QString(), std::move(fields), true, true, false, false}; }
struct IndexOptions {
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
};
inline IndexDef secondaryIndex(const QString& name, QStringList fields, IndexOptions o = {}) {
    return {name, std::move(fields), false, o.unique, o.caseInsensitive, o.descending};
}

// Resolves a table reference as the program writes it ("zyntrip.DB",
// ":zyn:zynTrip.db", "zynTrip") to the SQL table name ("zyntrip"/"zynTrip");
// SQLite compares table names without regard to case.
QString sqlTableName(const QString& reference);

// The references of the table `def` defines, for every post of this program
// to that table (by its SQL name, without regard to case) from now on; the
// last definition given wins. Creating a table and the layout check's
// making of missing indexes give them.
void knowReferences(const TableDef& def);
// The references known for the SQL table `tableName` (none when unknown).
std::vector<Reference> knownReferences(const QString& tableName);

}  // namespace ledgrix::db
