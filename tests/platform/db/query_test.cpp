/*
 * Runs SQL text through Query, and through statements prepared straight on the database, against
 * the five trips of the fixture. The tests check that table references written as file names reach
 * the stored table, that result columns come back with the types of their fields, and that
 * parameters bind singly or as lists. A query is given its text and then its parameters, opened or
 * executed, read through field() or a walk over the keys, and closed before it is run again with
 * other values.
 */
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"
#include "support/unguarded_writes.h"
#include "db_test_util.h"

#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;
using namespace ledgrix::test;

namespace {

// Trips 1 to 5, their drivers "Odd" and "Even" by the key.
class QueryTest : public TripTableTest {
protected:
    // Revenue is k * 12345 raw units, so trip 2 holds 24690 and trip 3 holds 37035, the figures
    // the tests below compare with.
    std::vector<Values> trips() const override {
        std::vector<Values> rows;
        for (int k = 1; k <= 5; ++k)
            rows.push_back({k, QStringLiteral("T%1").arg(k), Date::fromYmd(2024, 1, k), Fixed::fromRaw(k * 12345),
                            k % 2 ? "Odd" : "Even"});
        return rows;
    }
};

}  // namespace

TEST_F(QueryTest, TableReferencesAsTheProgramWritesThem) {
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    // The spellings vary the alias prefix, the quotes, the letter case and the extension. Each
    // must reach the same table, whose highest key is 5.
    for (const char* from : {"\":zyn:zynTrip.db\"", "\"zynTrip.db\"", "zyntrip.db", ":zyn:zynTrip.DB", "zynTrip"}) {
        q.setSql(QStringLiteral("select max(tripkey) as maxkey from %1").arg(QString::fromLatin1(from)));
        q.open();
        EXPECT_EQ(5, q.field("maxkey").asInt()) << from;
        q.close();
    }
    // The literal ends like a table file name and the column is quoted like one, so a rewrite that
    // went by either sign alone would spoil this text.
    q.setSql(QStringLiteral("select 'a.db' as t, \"TripId\" from zynTrip where TripKey = 1"));
    q.open();
    EXPECT_EQ("a.db", q.field("t").asString());  // text and plain identifiers stay
    EXPECT_EQ("T1", q.field("TripId").asString());
}

TEST_F(QueryTest, ColumnsAreTypedByTheirFields) {
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    // The key picks a single row, so the aggregates run over trip 2 alone: total equals its
    // Revenue and n is 1. The sum must stay a Fixed like the field it adds up.
    q.setSql(QStringLiteral("select TripKey, StartDate, Revenue, sum(Revenue) as total, count(*) as n, "
                            "Driver || '!' as shout from zynTrip where TripKey = :key"));
    q.setParam(QStringLiteral("key"), 2);
    q.open();
    EXPECT_EQ(Value(Date::fromYmd(2024, 1, 2)), q.field("StartDate").value());
    EXPECT_EQ(Value(Fixed::fromRaw(24690)), q.field("Revenue").value());
    EXPECT_EQ(FieldType::Date, q.field("StartDate").type());
    EXPECT_EQ(FieldType::Money, q.field("Revenue").type());
    EXPECT_EQ(Value(Fixed::fromRaw(24690)), q.field("total").value());
    EXPECT_EQ(Value(1), q.field("n").value());
    EXPECT_EQ(Value("Even!"), q.field("shout").value());
}

TEST_F(QueryTest, ParametersAreBoundByKind) {
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    // The dates keep trips 2 to 5, the strict comparison drops trip 2 because its revenue equals
    // the minimum, and the driver drops trip 4. That leaves 3 and 5.
    q.setSql(QStringLiteral("select TripKey from zynTrip where StartDate >= :from and StartDate <= :to "
                            "and Revenue > :min and Driver = :driver order by TripKey"));
    // A parameter may be named with or without its colon and in another letter case: ":from" and
    // "TO" fill :from and :to.
    q.setParam(QStringLiteral(":from"), Date::fromYmd(2024, 1, 2));
    q.setParam(QStringLiteral("TO"), Date::fromYmd(2024, 1, 5));
    q.setParam(QStringLiteral("min"), Fixed::fromRaw(24690));
    q.setParam(QStringLiteral("driver"), "Odd");
    q.open();
    EXPECT_EQ((Keys{3, 5}), walkInts(q, "TripKey"));
    q.close();
    q.clearParams();
    EXPECT_THROW(q.open(), DbError);  // a parameter without a value
    // The failed open leaves the query closed, not half open.
    EXPECT_EQ(Dataset::State::Inactive, q.state());
}

TEST_F(QueryTest, ListParametersExpandAndAnEmptyListIsRefused) {
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    q.setSql(QStringLiteral("select TripKey from zynTrip where TripKey in (:keys) or TripId in (:ids) order by TripKey"));
    // A list takes as many places as it has values, and two lists of different kinds can stand in
    // one statement.
    q.setParamList(QStringLiteral("keys"), {1, 4});
    q.setParamList(QStringLiteral("ids"), {"T5"});
    q.open();
    EXPECT_EQ((Keys{1, 4, 5}), walkInts(q, "TripKey"));
    q.close();
    // The ids list still holds T5 from before. Trip 5 now meets both conditions and still comes
    // out once.
    q.setParamList(QStringLiteral("keys"), {2, 3, 4, 5});
    q.open();
    EXPECT_EQ((Keys{2, 3, 4, 5}), walkInts(q, "TripKey"));
    // The refusal comes when the list is set, before any statement is run with it.
    EXPECT_THROW(q.setParamList(QStringLiteral("keys"), {}), DbError);
}

TEST_F(QueryTest, PrepareUnprepareAndExecSql) {
    const ledgrix::test::FixtureWrites mark;  // the test writes through the query on its own
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    q.setSql(QStringLiteral("update zynTrip set Driver = :d where TripKey > :k"));
    q.setParam(QStringLiteral("d"), "Late");
    q.setParam(QStringLiteral("k"), 3);
    q.prepare();
    EXPECT_TRUE(q.prepared());
    // execSql() returns the number of rows changed: keys above 3 are trips 4 and 5.
    EXPECT_EQ(2, q.execSql());
    q.unprepare();
    EXPECT_FALSE(q.prepared());
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.last();
    EXPECT_EQ("Late", t.field("Driver").asString());
    // A table open across another statement's write sees it.
    q.setSql(QStringLiteral("delete from \"zynTrip.db\""));
    EXPECT_EQ(5, q.execSql());
    EXPECT_TRUE(t.isEmpty());
    q.clearSql();
    EXPECT_THROW(q.open(), DbError);
}

TEST_F(QueryTest, QueryCursorAndLocate) {
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    // The two pieces must be kept apart when they are joined, or the text would read "Driverfrom".
    q.addSql(QStringLiteral("select TripKey, Driver"));
    q.addSql(QStringLiteral("from zynTrip order by TripKey desc"));
    q.open();
    EXPECT_EQ(5, q.recordCount());
    EXPECT_EQ((Keys{5, 4, 3, 2, 1}), walkInts(q, "TripKey"));
    // The last argument makes the match ignore case. In descending key order the first "Even" is
    // trip 4, which is record 2.
    EXPECT_TRUE(q.locate({QStringLiteral("driver")}, {"even"}, true));
    EXPECT_EQ(4, q.field("TripKey").asInt());
    const Bookmark b = q.bookmark();
    q.first();
    q.gotoBookmark(b);
    EXPECT_EQ(4, q.field("TripKey").asInt());
    EXPECT_EQ(2, q.recNo());
    q.setFilterText(QStringLiteral("Driver = 'Odd'"));
    q.setFiltered(true);
    // The filter leaves trips 5, 3 and 1, so the bookmark on trip 4 no longer names a row of the
    // result.
    EXPECT_FALSE(q.bookmarkValid(b));
    EXPECT_EQ(3, q.recordCount());
}

TEST_F(QueryTest, JoinsWorkTablesByPlainNames) {
    TableDef rp;
    rp.fileName = QStringLiteral("rpTemp.db");
    rp.fields = {longInt(QStringLiteral("TripKey")), alpha(QStringLiteral("Note"), 10)};
    database().createTable(rp, Schema::Work);
    Table w(QStringLiteral("repTempTable"), QStringLiteral("rpTemp.db"), dataSetAlias());
    // The schema is set before the open, because rpTemp.db was created among the work tables.
    w.setSchema(Schema::Work);
    w.open();
    addRow(w, {2, "two"});
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    // The join names both tables without a schema. Only trip 2 has a note, so one row comes back.
    q.setSql(QStringLiteral("select t.TripId, r.Note from zynTrip t join \"rpTemp.db\" r on r.TripKey = t.TripKey"));
    q.open();
    EXPECT_EQ(1, q.recordCount());
    EXPECT_EQ("T2", q.field("TripId").asString());
    EXPECT_EQ("two", q.field("Note").asString());
}

TEST_F(QueryTest, StatementsBindTypedValues) {
    auto st = database().prepare(QStringLiteral("select StartDate, Revenue from zynTrip where TripKey = :k"));
    st->bind(QStringLiteral("k"), 3);
    ASSERT_TRUE(st->step());
    EXPECT_EQ(Value(Date::fromYmd(2024, 1, 3)), st->column(0));
    EXPECT_EQ(Value(Fixed::fromRaw(37035)), st->column(1));
    // The key matches one trip, so the second step reports the end.
    EXPECT_FALSE(st->step());
    EXPECT_THROW(st->bind(QStringLiteral("nope"), 1), DbError);
    // An unknown table and a second statement in the text are both refused by prepare() itself,
    // before any step.
    EXPECT_THROW(database().prepare(QStringLiteral("select * from nowhere")), DbError);
    EXPECT_THROW(database().prepare(QStringLiteral("select 1; select 2")), DbError);
}
