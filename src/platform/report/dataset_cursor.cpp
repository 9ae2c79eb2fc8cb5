/*
 * Lets a report walk a live dataset by moving the dataset's own position, or walk a copy of its
 * rows taken by readRows. Both paths put stored values through toFieldValue, so a field has the
 * same type either way.
 */
#include "platform/report/dataset_cursor.h"

namespace ledgrix::report {

void DatasetCursor::first() { m_dataset.first(); }
void DatasetCursor::next() { m_dataset.next(); }
void DatasetCursor::prior() { m_dataset.prior(); }
bool DatasetCursor::eof() const { return !m_dataset.active() || m_dataset.eof(); }

FieldValue DatasetCursor::value(const QString& field) const {
    if (!m_dataset.active() || m_dataset.isEmpty())
        return {};
    const std::optional<db::Field> f = m_dataset.findField(field);
    return f ? toFieldValue(f->value()) : FieldValue{};
}

int DatasetCursor::rowCount() const { return m_dataset.active() ? m_dataset.recordCount() : 0; }

FieldValue toFieldValue(const db::Value& value) {
    using Kind = db::Value::Kind;
    switch (value.kind()) {
    case Kind::Null: return {};
    case Kind::Integer: return value.toInt();
    case Kind::Fixed: return value.toFixed();
    case Kind::Text: return value.toString();
    case Kind::Date: return value.toDate();
    // A time of day goes on as text, so defaultFormat applies no number or date mask to it.
    case Kind::Time: return QString::fromStdString(value.toTime().toText());
    case Kind::DateTime: return value.toDateTime();
    case Kind::Bool: return value.toBool();
    }
    return {};
}

MemoryCursor readRows(db::Dataset& dataset) {
    if (!dataset.active())
        return MemoryCursor(QStringList{});
    MemoryCursor rows(dataset.fieldNames());
    const db::Dataset::ControlsDisabled quiet(dataset);  // its grids redraw once, not per row
    const int fields = dataset.fieldCount();
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        MemoryCursor::Row row;
        row.reserve(static_cast<std::size_t>(fields));
        // Values go in by field index because MemoryCursor matches names to values by position
        // alone.
        for (int i = 0; i < fields; ++i)
            row.push_back(toFieldValue(dataset.field(i).value()));
        rows.append(std::move(row));
    }
    // The copy has not been positioned yet: its eof() is true until the reader calls first().
    return rows;
}

}  // namespace ledgrix::report
