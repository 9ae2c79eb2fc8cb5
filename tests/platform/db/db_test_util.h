#pragma once
// Small helpers shared by the storage engine tests.

#include "platform/db/dataset.h"
#include "platform/db/table_def.h"
#include "support/db_fixture.h"

#include <string>
#include <vector>

namespace ledgrix::test {

using Keys = std::vector<std::int64_t>;

// A trip-like table: a unique key, a case-insensitive secondary index with
// ties, a descending date index and a unique text index.
inline db::TableDef tripDef() {
    using namespace db;
    TableDef d;
    d.fileName = QStringLiteral("zynTrip.db");
    d.fields = {longInt("TripKey"), alpha("TripId", 10), date("StartDate"), money("Revenue"),
                alpha("Driver", 20), logical("Done"), number("Miles"), memo("Notes", 240)};
    d.indexes = {primaryIndex({"TripKey"}),
                 secondaryIndex("idxDriver", {"driver"}, IndexOptions{false, true, false}),
                 secondaryIndex("idxDateDescending", {"StartDate"}, IndexOptions{false, false, true}),
                 secondaryIndex("idxTripId", {"TripId"}, IndexOptions{true, false, false})};
    return d;
}

inline void addRow(db::Table& t, const db::Values& values) {
    t.append();
    for (std::size_t i = 0; i < values.size(); ++i) t.field(static_cast<int>(i)).setValue(values[i]);
    t.post();
}

// Opens `ds` with its filter switched on (and no filter yet).
inline void openFiltered(db::Dataset& ds) {
    ds.open();
    ds.setFiltered(true);
}

// The values of one field over the whole set, first to last.
inline std::vector<std::int64_t> walkInts(db::Dataset& ds, const QString& field) {
    std::vector<std::int64_t> out;
    for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.field(field).asInt());
    return out;
}

inline std::vector<std::int64_t> walkIntsBack(db::Dataset& ds, const QString& field) {
    std::vector<std::int64_t> out;
    for (ds.last(); !ds.bof(); ds.prior()) out.push_back(ds.field(field).asInt());
    return out;
}

// Appends `rows` to the trip-like table of the test's data set.
inline void addTrips(const std::vector<db::Values>& rows) {
    db::Table t(QStringLiteral("Fill"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    for (const db::Values& row : rows) addRow(t, row);
}

// A fixture whose data set holds the trip-like table with the rows trips()
// names (none unless the test's fixture names them); `Base` is DbTest or a
// fixture derived from it.
template <class Base>
class WithTripTable : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        this->database().createTable(tripDef());
        addTrips(trips());
    }
    virtual std::vector<db::Values> trips() const { return {}; }
    std::int64_t tripRows() { return this->database().rowCount(QStringLiteral("zynTrip.db")); }
};
using TripTableTest = WithTripTable<DbTest>;

}  // namespace ledgrix::test
