/*
 * Writes rows into a work table through one prepared insert statement. The constructor takes each
 * column's type and size from the open table and prepares the SQL; insert then converts each value
 * to its column's type, binds it and steps the statement. If the table has an automatic key the
 * caller does not supply, the object numbers the rows itself.
 */
#include "reports/work_table_insert.h"

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"

#include <limits>
#include <stdexcept>

namespace ledgrix::reports {

namespace {

// A quote inside the name is doubled, so a"b becomes "a""b" and stays one identifier.
QString quoted(const QString& identifier) {
    QString text = identifier;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

WorkTableInsert::WorkTableInsert(db::Table& work, const QStringList& columns) {
    QStringList names;
    QStringList marks;
    for (const QString& name : columns) {
        const db::Field field = work.field(name);
        m_columns.push_back({field.type(), field.size(), field.name()});
        names << quoted(field.name());
        marks << QStringLiteral("?");
    }
    const QString table = (work.schema() == db::Schema::Work ? QStringLiteral("work.") : QStringLiteral("main.")) +
                          quoted(db::sqlTableName(work.tableName()));
    db::Database& database = work.database();
    for (int i = 0; i < work.fieldCount(); ++i) {
        const db::FieldDef& def = work.fieldDef(i);
        // A key column named by the caller, in upper or lower case, is left to the caller's
        // values.
        if (def.type != db::FieldType::AutoInc || columns.contains(def.name, Qt::CaseInsensitive))
            continue;
        // An empty table gives 0, so its first row gets 1. The highest key is read only here and
        // counted on in memory, so other code must not add rows while this object is in use.
        const auto highest =
            database.prepare(QStringLiteral("select coalesce(max(") + quoted(def.name) + QStringLiteral("), 0) from ") + table);
        highest->step();
        m_lastAutoKey = highest->columnInt64(0);
        names << quoted(def.name);
        marks << QStringLiteral("?");
        break;  // a table numbers its rows by one field at most
    }
    m_insert = database.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                                names.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                                marks.join(QLatin1Char(',')) + QLatin1Char(')'));
}

WorkTableInsert::~WorkTableInsert() = default;

// Null passes unchanged for every type. Other values are converted or refused, never cut: 11
// characters for an Alpha field of size 10 throw, while Memo has no limit here.
db::Value WorkTableInsert::converted(const Column& column, const db::Value& value) const {
    if (value.isNull())
        return value;
    try {
        switch (column.type) {
        case db::FieldType::Alpha:
        case db::FieldType::Memo: {
            const QString text = value.toString();
            if (column.type == db::FieldType::Alpha && text.size() > column.size)
                throw db::FieldValueError(
                    QStringLiteral("Value too long for field %1 (max %2)").arg(column.name).arg(column.size));
            return db::Value(text);
        }
        case db::FieldType::LongInt:
        case db::FieldType::AutoInc:
        case db::FieldType::SmallInt: {
            const std::int64_t n = value.toInt();
            const bool small = column.type == db::FieldType::SmallInt;
            // SmallInt takes -32768 to 32767, so 40000 is refused there but fits a LongInt or
            // AutoInc field.
            const std::int64_t lo = small ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
            const std::int64_t hi = small ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
            if (n < lo || n > hi)
                throw db::FieldValueError(QStringLiteral("Value %1 out of range for field %2").arg(n).arg(column.name));
            return db::Value(n);
        }
        case db::FieldType::Number:
        case db::FieldType::Money:
        case db::FieldType::Float: return db::Value(value.toFixed());
        case db::FieldType::Date: return db::Value(value.toDate());
        case db::FieldType::Time: return db::Value(value.toTime());
        case db::FieldType::Timestamp: return db::Value(value.toDateTime());
        case db::FieldType::Logical: return db::Value(value.toBool());
        }
    } catch (const std::invalid_argument&) {
        // Conversion errors are thrown again with the field's name, which the conversion itself
        // does not know.
        throw db::FieldValueError(QStringLiteral("Invalid value for field %1").arg(column.name));
    }
    return value;
}

void WorkTableInsert::insert(const db::Values& row) {
    // Checked first, so a row of the wrong length leaves the statement untouched.
    if (row.size() != m_columns.size())
        throw db::DbError(QStringLiteral("A work row gives %1 values for %2 columns").arg(row.size()).arg(m_columns.size()));
    m_insert->reset();
    int position = 1;
    for (std::size_t i = 0; i < row.size(); ++i)
        m_insert->bind(position++, converted(m_columns[i], row[i]));
    // After the loop, position is one past the given columns, where the constructor put the key's
    // placeholder.
    if (m_lastAutoKey)
        m_insert->bind(position, db::Value(*m_lastAutoKey + 1));
    m_insert->step();
    // Advanced only after the step returns, so a failed insert uses up no number: with 7 as the
    // highest key, 8 is bound again next time.
    if (m_lastAutoKey)
        ++*m_lastAutoKey;
}

}  // namespace ledgrix::reports
