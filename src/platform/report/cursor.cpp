/*
 * Walks rows held in memory with an index and a separate end flag, so that running past the last
 * row leaves the index, and the values read through it, in place.
 */
#include "platform/report/cursor.h"

namespace ledgrix::report {

MemoryCursor::MemoryCursor(QStringList fields, std::vector<Row> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows)) {}

// Leaves the position and the end flag alone: a cursor that was never positioned still reports
// eof() after rows are added, until first() is called.
void MemoryCursor::append(Row row) { m_rows.push_back(std::move(row)); }

void MemoryCursor::clear() {
    m_rows.clear();
    m_pos = 0;
    m_eof = true;
}

void MemoryCursor::first() {
    m_pos = 0;
    m_eof = m_rows.empty();
}

void MemoryCursor::next() {
    if (m_eof)
        return;
    if (m_pos + 1 < static_cast<int>(m_rows.size()))
        ++m_pos;
    else
        m_eof = true;  // stays on the last row
}

void MemoryCursor::prior() {
    if (m_rows.empty())
        return;
    m_eof = false;
    if (m_pos > 0)
        --m_pos;
}

FieldValue MemoryCursor::value(const QString& field) const {
    if (m_rows.empty())
        return {};
    int column = -1;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0) {
            column = i;
            break;
        }
    }
    if (column < 0)
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(m_pos)];
    // A row shorter than the field list reads as blank in the columns it lacks.
    return static_cast<std::size_t>(column) < row.size() ? row[static_cast<std::size_t>(column)] : FieldValue{};
}

}  // namespace ledgrix::report
