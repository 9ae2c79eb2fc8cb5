/*
 * Runs the SQL fragments built by the dialect helpers against real tables, so each is judged by
 * what the engine answers and not by its text. The fragments are pasted into larger statements:
 * some compare and order without case, some give the order of insertion, and some decide what
 * happens to a row that clashes with a unique index. The tests lean on the order in which the
 * fixture stores its rows, which differs from key order in both tables.
 */
#include "platform/db/database.h"
#include "platform/db/sql_dialect.h"
#include "platform/db/table_def.h"
#include "support/db_fixture.h"
#include "support/unguarded_writes.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cstdint>

using namespace ledgrix;
using namespace ledgrix::db;

namespace {

// Cities keyed by a text code, stored as "b", "C", "a"; tractors keyed by an
// integer, stored as 30, 10, 20.
class SqlDialectTest : public ledgrix::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        TableDef cities;
        cities.fileName = QStringLiteral("zynCity.db");
        cities.fields = {alpha("Code", 4), alpha("Name", 20)};
        cities.indexes = {primaryIndex({"Code"})};
        database().createTable(cities);
        TableDef tractors;
        tractors.fileName = QStringLiteral("zynTractor.db");
        tractors.fields = {longInt("TruckKey"), alpha("TruckID", 10)};
        tractors.indexes = {primaryIndex({"TruckKey"})};
        database().createTable(tractors);
        // This order tells three sortings apart: as stored b, C, a; without case a, b, C; by
        // character code C, a, b.
        for (const char* code : {"b", "C", "a"})
            shellWrite(QStringLiteral("INSERT INTO zynCity (Code, Name) VALUES ('%1', 'x')")
                                   .arg(QLatin1String(code)));
        for (const char* key : {"30", "10", "20"})
            shellWrite(QStringLiteral("INSERT INTO zynTractor (TruckKey) VALUES (%1)").arg(QLatin1String(key)));
    }

    // Gives the first column of each row as text, so an integer key of 30 compares as "30".
    QStringList texts(const QString& sql) {
        auto s = database().prepare(sql);
        QStringList out;
        while (s->step())
            out << s->column(0).toString();
        return out;
    }
};

}  // namespace

TEST_F(SqlDialectTest, CaselessComparesAndOrdersWithoutRegardToCase) {
    EXPECT_EQ(QStringList{QStringLiteral("C")},
              texts(QStringLiteral("SELECT Code FROM zynCity WHERE ") + caseless(QStringLiteral("Code")) +
                    QStringLiteral(" = 'c'")));
    // The fragment has to work on the right of the comparison as well as on the left.
    EXPECT_EQ(QStringList{QStringLiteral("C")},
              texts(QStringLiteral("SELECT Code FROM zynCity WHERE 'c' = ") + caseless(QStringLiteral("Code"))));
    EXPECT_EQ((QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C")}),
              texts(QStringLiteral("SELECT Code FROM zynCity ORDER BY ") + caseless(QStringLiteral("Code"))));
    // Without the fragment capitals sort first, as "C" has a lower code than "a".
    EXPECT_EQ((QStringList{QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("b")}),
              texts(QStringLiteral("SELECT Code FROM zynCity ORDER BY Code")));
}

TEST_F(SqlDialectTest, RowKeyKeepsTheOrderRowsWereStoredIn) {
    EXPECT_EQ((QStringList{QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a")}),
              texts(QStringLiteral("SELECT c.Code FROM zynCity c ORDER BY ") + rowKey(QStringLiteral("c"))));
    // The row key can be selected and then used in a condition. It picks out "C" alone, and the
    // other two keep their order.
    const QString first = texts(QStringLiteral("SELECT ") + rowKey() + QStringLiteral(" FROM zynCity WHERE Code = 'C'"))
                              .value(0);
    shellWrite(QStringLiteral("DELETE FROM zynCity WHERE ") + rowKey() + QStringLiteral(" = ") + first);
    EXPECT_EQ((QStringList{QStringLiteral("b"), QStringLiteral("a")}),
              texts(QStringLiteral("SELECT Code FROM zynCity ORDER BY ") + rowKey()));
}

TEST_F(SqlDialectTest, RowKeyOfATableKeyedByAnIntegerStillFollowsInsertion) {
    // In SQLite an integer primary key can be the row id itself, which would give 10, 20, 30. The
    // stored order shows that the row key is kept apart from TruckKey.
    EXPECT_EQ((QStringList{QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("20")}),
              texts(QStringLiteral("SELECT TruckKey FROM zynTractor ORDER BY ") + rowKey()));
}

TEST_F(SqlDialectTest, OnConflictUpdateChangesTheStoredRowInsteadOfAddingOne) {
    const QString insert = QStringLiteral("INSERT INTO zynCity (Code, Name) VALUES ('a', 'y')");
    // The code "a" is taken, so the stored row gets the offered name "y". There are still three
    // rows, and the other two keep "x".
    shellWrite(insert + onConflictUpdate({QStringLiteral("Code")},
                                                 {QStringLiteral("Name = ") + offered(QStringLiteral("Name"))}));
    EXPECT_EQ((QStringList{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("y")}),
              texts(QStringLiteral("SELECT Name FROM zynCity ORDER BY ") + rowKey()));
    // The code "d" is new, so the row is inserted and the update part does not apply. In that part
    // offered(Name) is the incoming value and plain Name the stored one.
    shellWrite(QStringLiteral("INSERT INTO zynCity (Code, Name) VALUES ('d', 'z')") +
                       onConflictUpdate({QStringLiteral("Code")},
                                        {QStringLiteral("Name = COALESCE(") + offered(QStringLiteral("Name")) +
                                         QStringLiteral(", Name)")}));
    EXPECT_EQ((QStringList{QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("d")}),
              texts(QStringLiteral("SELECT Code FROM zynCity ORDER BY ") + rowKey()));
}

TEST_F(SqlDialectTest, InsertSkippingConflictsLeavesOutOnlyTheRowThatBreaksAUniqueIndex) {
    // One prepared statement serves all the cases, with only the code bound anew.
    auto insert = database().prepare(insertSkippingConflicts(QStringLiteral("zynCity")) +
                                     QStringLiteral(" (Code, Name) VALUES (?, 'y')"));
    // "a" is already stored, "d" goes in once and is skipped the second time, and "e" shows that a
    // skipped row does not stop later ones.
    const struct {
        const char* code;
        std::int64_t changes;
    } cases[] = {{"a", 0}, {"d", 1}, {"d", 0}, {"e", 1}};
    const ledgrix::test::FixtureWrites mark;
    for (const auto& c : cases) {
        // The statement has already been stepped for the previous case and must be reset before it
        // takes a new value.
        insert->reset();
        insert->bind(1, Value(QString::fromLatin1(c.code)));
        insert->step();
        EXPECT_EQ(c.changes, insert->changes()) << c.code;
    }
    EXPECT_EQ((QStringList{QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("d"),
                           QStringLiteral("e")}),
              texts(QStringLiteral("SELECT Code FROM zynCity ORDER BY ") + rowKey()));
    // A skipped row changes nothing: the stored name stays "x" and does not become "y".
    EXPECT_EQ(QStringList{QStringLiteral("x")}, texts(QStringLiteral("SELECT Name FROM zynCity WHERE Code = 'a'")));
}
