#pragma once
// A report cursor over one of the program's datasets (a table, a query or the
// work table). It moves the dataset itself, so handlers that read the dataset
// directly see the row the band prints.

#include "platform/db/dataset.h"
#include "platform/db/value.h"
#include "platform/report/cursor.h"

namespace ledgrix::report {

class DatasetCursor final : public Cursor {
public:
    explicit DatasetCursor(db::Dataset& dataset) : m_dataset(dataset) {}

    db::Dataset& dataset() const { return m_dataset; }

    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    // A blank for a field the dataset does not have or for a closed dataset.
    FieldValue value(const QString& field) const override;
    int rowCount() const override;

private:
    db::Dataset& m_dataset;
};

FieldValue toFieldValue(const db::Value& value);

// Every row of the dataset from its first on, in its order and with all its
// fields, copied into memory (none for a closed dataset). A report built from
// the copy shows the rows as they stood when they were read, whatever is saved
// while its pages are built; read them inside a db::ReadTransaction, together
// with whatever else the report prints, so that it all comes from one moment.
// The dataset is left at its end.
MemoryCursor readRows(db::Dataset& dataset);

}  // namespace ledgrix::report
