#pragma once
// The data a report walks: a forward cursor over rows with named fields.
//
// Contract (the one the program's datasets keep):
// - first() goes to the first row; on an empty set eof() is true at once.
// - next() on the last row sets eof() and leaves the values of the last row
//   readable: a group footer and the summary print from them.
// - prior() steps back one row and clears eof(). The engine calls it only while
//   eof() is false (to put a finished group's last row back before its footers
//   print), so "prior after eof" needs no particular meaning.
// - value() of an unknown field gives a blank; cursors do not throw for it.

#include "platform/report/report_types.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ledgrix::report {

class Cursor {
public:
    virtual ~Cursor() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual FieldValue value(const QString& field) const = 0;
    // Rows in the set, for progress; -1 when not known.
    virtual int rowCount() const { return -1; }

    // The field's value as plain text (plainText()).
    QString text(const QString& field) const { return plainText(value(field)); }
};

// Rows held in memory: reports that read their rows before they print (see
// readRows in dataset_cursor.h), and report tests. Field names match without
// regard to case.
class MemoryCursor final : public Cursor {
public:
    using Row = std::vector<FieldValue>;

    explicit MemoryCursor(QStringList fields, std::vector<Row> rows = {});

    void append(Row row);
    void clear();

    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override { return m_eof; }
    FieldValue value(const QString& field) const override;
    int rowCount() const override { return static_cast<int>(m_rows.size()); }

    // 0-based index of the current row; -1 when the set is empty.
    int position() const { return m_rows.empty() ? -1 : m_pos; }

private:
    QStringList m_fields;
    std::vector<Row> m_rows;
    int m_pos = 0;
    bool m_eof = true;
};

}  // namespace ledgrix::report
