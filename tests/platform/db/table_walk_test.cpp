// Long walks in a secondary index's order read ahead in blocks: every row
// comes once, in order, whatever nulls, ties, filters or writes on the way.
#include "platform/db/dataset.h"
#include "support/db_fixture.h"
#include "db_test_util.h"

#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;
using namespace ledgrix::test;

namespace {

// Builds the table that the tests here fill and walk. The secondary index covers only TruckKey and
// LoadDate, neither of them unique, so many rows share an index entry and their relative order
// rests on LoadKey.
TableDef loadDef() {
    TableDef d;
    d.fileName = QStringLiteral("zynLoad.db");
    d.fields = {longInt("LoadKey"), longInt("TruckKey"), date("LoadDate"), alpha("Code", 4)};
    d.indexes = {primaryIndex({"LoadKey"}), secondaryIndex("idxTruckDate", {"TruckKey", "LoadDate"})};
    return d;
}

class TableWalkTest : public DbTest {
protected:
    // Must stay above 20, as the write test indexes the expected keys at Rows / 2 + 10.
    static constexpr int Rows = 700;

    void SetUp() override {
        DbTest::SetUp();
        database().createTable(loadDef());
        Table t(QStringLiteral("Fill"), QStringLiteral("zynLoad.db"), dataSetAlias());
        t.open();
        // Trucks 0..6 (some blank), dates repeating (some blank): many ties and nulls.
        for (int k = 1; k <= Rows; ++k) {
            // Gives 0 to 8, and 7 and 8 are stored as blank: k = 1 gives 8, k = 3 gives truck 6.
            const int truck = (k * 7919) % 9;
            // Offsets run from 0 to 16 days. Truck and offset both repeat every 153 keys, so rows
            // 3 and 156 tie on truck 6 and January 9.
            const Value date = k % 11 == 0 ? Value() : Value(Date::fromYmd(2024, 1, 1).addDays((k * 31) % 17));
            addRow(t, {k, truck > 6 ? Value() : Value(truck), date, k % 3 == 0 ? "TF" : "RF"});
        }
    }

    // The keys in the index's order as SQL gives them (blanks first, ties by key).
    Keys expected(const QString& where = QString()) {
        Query q(QStringLiteral("Order"), dataSetAlias());
        // The clause goes in between two spaces, so callers pass it without padding, or nothing
        // for the whole table.
        q.setSql(QStringLiteral("SELECT LoadKey FROM zynLoad ") + where +
                 QStringLiteral(" ORDER BY TruckKey, LoadDate, LoadKey"));
        q.open();
        return walkInts(q, QStringLiteral("LoadKey"));
    }
};

}  // namespace

TEST_F(TableWalkTest, ForwardAndBackWalksGiveEveryRowOnceInIndexOrder) {
    Table t(QStringLiteral("Loads"), QStringLiteral("zynLoad.db"), dataSetAlias());
    t.setIndexName(QStringLiteral("idxTruckDate"));
    t.open();
    const Keys order = expected();
    // Stops here if the fill fell short, since two equally short lists would still match below.
    ASSERT_EQ(static_cast<std::size_t>(Rows), order.size());
    EXPECT_EQ(order, walkInts(t, QStringLiteral("LoadKey")));
    EXPECT_EQ(Keys(order.rbegin(), order.rend()), walkIntsBack(t, QStringLiteral("LoadKey")));
}

TEST_F(TableWalkTest, FilteredWalkKeepsToTheFilter) {
    Table t(QStringLiteral("Loads"), QStringLiteral("zynLoad.db"), dataSetAlias());
    t.setIndexName(QStringLiteral("idxTruckDate"));
    t.open();
    // Code is not in the index, so matching rows lie scattered among ones the walk must skip.
    t.setFilterText(QStringLiteral("Code = 'TF'"));
    t.setFiltered(true);
    EXPECT_EQ(expected(QStringLiteral("WHERE Code = 'TF'")), walkInts(t, QStringLiteral("LoadKey")));
}

TEST_F(TableWalkTest, AWriteDuringTheWalkIsSeen) {
    Table t(QStringLiteral("Loads"), QStringLiteral("zynLoad.db"), dataSetAlias());
    t.setIndexName(QStringLiteral("idxTruckDate"));
    t.open();
    Table other(QStringLiteral("Other"), QStringLiteral("zynLoad.db"), dataSetAlias());
    other.open();
    // Taken before the write, and still valid after it because Code is no part of the sort order.
    const Keys order = expected();
    // Halfway, another dataset changes the code of the row ten ahead.
    const std::int64_t ahead = order[Rows / 2 + 10];
    Keys seen;
    QString aheadCode;
    for (t.first(); !t.eof(); t.next()) {
        seen.push_back(t.field(QStringLiteral("LoadKey")).asInt());
        // True once, on the 350th row (index 349), while the row to be changed sits at index 360,
        // still unvisited.
        if (seen.size() == Rows / 2) {
            ASSERT_TRUE(other.findKey({ahead}));
            other.edit();
            other.field(QStringLiteral("Code")).setValue(QStringLiteral("XX"));
            other.post();
        }
        // Stays empty if the walk never reaches that row. The fill stores only TF and RF, so XX
        // can come only from the other dataset's post.
        if (seen.back() == ahead) aheadCode = t.field(QStringLiteral("Code")).asString();
    }
    EXPECT_EQ(order, seen);
    EXPECT_EQ(QStringLiteral("XX"), aheadCode);
}
