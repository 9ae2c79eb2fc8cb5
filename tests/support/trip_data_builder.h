#pragma once
// Test data written the way the program writes it: each row goes through a
// db::Table of the data set (append, setValue per field, post), so values are
// converted and stored as the engine stores them and its checks apply, but
// for the check of the records a row names: a fixture's rows may name records
// its data set lacks, as an older or damaged set's do.
//
//     TripDataBuilder rows;
//     rows.add(tables::Truck, {{"TruckKey", 1}, {"TruckID", "T1"}})
//         .add(tables::Trip, {{"TripKey", 1}, {"StartDate", day(2024, 1, 5)}, {"TruckNo", 1}});

#include "data/tables/table_names.h"
#include "platform/db/dataset.h"
#include "platform/db/value.h"

#include <QString>
#include <initializer_list>
#include <map>
#include <memory>

namespace ledgrix::test {

struct FieldValue {
    const char* field;
    db::Value value;
};

// Writes rows of stored tables through the engine, on the default session's
// data set (alias "zyn" unless given): one db::Table per table, kept open
// while the builder lives, each add() one append + post.
class TripDataBuilder {
public:
    explicit TripDataBuilder(const QString& alias = QStringLiteral("zyn"));
    ~TripDataBuilder();
    TripDataBuilder(const TripDataBuilder&) = delete;
    TripDataBuilder& operator=(const TripDataBuilder&) = delete;

    // One row; fields not named keep the definition's defaults. Throws
    // (DbError) on an unknown field or a key violation, like the engine.
    TripDataBuilder& add(const data::tables::TableName& table, std::initializer_list<FieldValue> fields);

private:
    db::Table& table(const data::tables::TableName& name);

    QString m_alias;
    std::map<QString, std::unique_ptr<db::Table>> m_tables;  // by file name
};

}  // namespace ledgrix::test
