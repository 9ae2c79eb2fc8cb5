// Filters with as many alternatives as a selection can hold, and texts whose
// characters lie outside the 16-bit range, mean the same on a table (compiled
// to SQL) and on a query (evaluated on its rows).

#include "platform/db/database.h"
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

// Runs large filters and filters on unusual text through a Table and a Query and expects the same
// trip keys from both. The helpers fill the trip table with keys counted up from 1, build a filter
// for each third key, and work out the keys it should find. Rows have to be stored before a
// dataset is opened on them, and expected keys are in ascending order because walkInts results are
// compared as whole lists.
class FilterLimitsTest : public TripTableTest {
protected:
    // Stores keys 1 to `count`, each with its own number as the Trip ID text, so a row can be
    // found by either field. One prepared insert and one transaction serve all the rows, which
    // keeps 20000 of them quick.
    void trips(int count) {
        Transaction t(database(), Transaction::Mode::Immediate);
        auto insert = database().prepare(QStringLiteral("insert into zynTrip (TripKey, TripId) values (?, ?)"));
        for (int key = 1; key <= count; ++key) {
            insert->bind(1, Value(key));
            insert->bind(2, Value(QString::number(key)));
            insert->step();
            // SQLite refuses to bind new values to a statement that has been stepped and not
            // reset.
            insert->reset();
        }
        // Without the commit the transaction rolls back when it goes out of scope, and the table
        // stays empty.
        t.commit();
    }
    // Keys follow the order of the list, starting at 1, so an expected key is the position of a
    // name in the call.
    void drivers(const std::vector<const char*>& names) {
        int key = 0;
        const ledgrix::test::FixtureWrites seeded;
        for (const char* name : names) {
            auto insert = database().prepare(QStringLiteral("insert into zynTrip (TripKey, Driver) values (?, ?)"));
            insert->bind(1, Value(++key));
            insert->bind(2, Value(QString::fromUtf8(name)));
            insert->step();
        }
    }
    // Keys 3, 6, 9 ... : `count` alternatives, a third of them beyond the rows.
    static Filter everyThird(int count) {
        Filter f;
        for (int i = 1; i <= count; ++i) {
            const Filter one = Filter::equals(QStringLiteral("TripKey"), Value(3 * i));
            // The first comparison replaces the empty filter instead of being joined to it. A
            // count of 3 gives ((TripKey = 3 or 6) or 9), and 10000 alternatives take 9999 joins.
            f = i == 1 ? one : f || one;
        }
        return f;
    }
    // The multiples of 3 up to and including `last`: 8 gives 3 and 6, and anything below 3 gives
    // an empty list.
    static Keys everyThirdUpTo(int last) {
        Keys keys;
        for (int k = 3; k <= last; k += 3) keys.push_back(k);
        return keys;
    }
};

TEST_F(FilterLimitsTest, ManyAlternativesSelectOnATableAndAQuery) {
    trips(20000);
    for (const int count : {100, 10000}) {
        // With 100 alternatives the last key is 300, which makes 100 keys. With 10000 they reach
        // 30000, but the rows end at 20000, so the last match is 19998 and there are 6666 keys.
        const Keys expected = everyThirdUpTo(std::min(3 * count, 20000));
        Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
        openFiltered(t);
        t.setFilter(everyThird(count));
        EXPECT_EQ(static_cast<int>(expected.size()), t.recordCount()) << count;
        EXPECT_EQ(expected, walkInts(t, QStringLiteral("TripKey"))) << count;

        // A query evaluates the filter on each of its rows: a few hundred do.
        Query q(QStringLiteral("adhoc"), dataSetAlias());
        q.setSql(QStringLiteral("select TripKey from \":zyn:zynTrip.db\" where TripKey <= 600 order by TripKey"));
        openFiltered(q);
        q.setFilter(everyThird(count));
        // The query holds rows up to 600 only: 100 alternatives find the 100 keys up to 300, and
        // 10000 find all 200 multiples of 3.
        EXPECT_EQ(everyThirdUpTo(std::min(3 * count, 600)), walkInts(q, QStringLiteral("TripKey"))) << count;

        // The same keys once more as a list parameter, where one name in the SQL stands for up to
        // 10000 values.
        Values chosen;
        for (int i = 1; i <= count; ++i) chosen.push_back(Value(3 * i));
        Query list(QStringLiteral("TripQuery"), dataSetAlias());
        list.setSql(QStringLiteral("select TripKey from \":zyn:zynTrip.db\" where TripKey in (:keys) order by TripKey"));
        list.setParamList(QStringLiteral("keys"), chosen);
        list.open();
        EXPECT_EQ(expected, walkInts(list, QStringLiteral("TripKey"))) << count;
    }
}

TEST_F(FilterLimitsTest, AHundredAlternativesWrittenAsText) {
    trips(400);
    QStringList parts;
    // A single arg() fills both places marked %1, so both halves of a part name the same row and
    // the text holds 200 comparisons.
    for (int i = 1; i <= 100; ++i) parts << QStringLiteral("(TripKey = %1 or TripId = '%1')").arg(3 * i);
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    openFiltered(t);
    t.setFilterText(parts.join(QStringLiteral(" or ")));
    EXPECT_EQ(everyThirdUpTo(300), walkInts(t, QStringLiteral("TripKey")));
    // The brackets make `not` cover the whole chain and not just its first part. Of keys 1 to 6 it
    // drops 3 and 6.
    t.setFilterText(QStringLiteral("not (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(") and TripKey <= 6"));
    EXPECT_EQ((Keys{1, 2, 4, 5}), walkInts(t, QStringLiteral("TripKey")));
}

struct TextCase {
    const char* filter;
    Keys keys;
};

TEST_F(FilterLimitsTest, TextsOutsideSixteenBitsCompareByCodePointOnBoth) {
    // 1: an emoji prefix; 2: a full-width letter; 3: plain; 4: emoji alone
    drivers({"\xF0\x9F\x98\x80" "ab", "\xEF\xBC\xA1" "bc", "abc", "\xF0\x9F\x98\x80"});
    // UTF-16 writes an emoji as two surrogate units, which are numerically below the full-width
    // letters, although its code point is above them. Comparing QString units would therefore put
    // rows 1 and 4 before row 2; the fourth case expects them after it. The literals are split
    // after an escape because a hex escape would swallow a following letter such as a or b.
    const TextCase cases[] = {
        {"Driver = '\xF0\x9F\x98\x80" "a*'", {1}},
        {"Driver = '\xF0\x9F\x98\x80*'", {1, 4}},
        {"Driver <> '\xF0\x9F\x98\x80" "a*'", {2, 3, 4}},
        {"Driver > '\xEF\xBC\xA1" "bc'", {1, 4}},
        {"Driver < '\xF0\x9F\x98\x80'", {2, 3}},
        {"Driver >= '\xF0\x9F\x98\x80" "a'", {1}},
    };
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    openFiltered(t);
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    q.setSql(QStringLiteral("select TripKey, Driver from \":zyn:zynTrip.db\" order by TripKey"));
    openFiltered(q);
    for (const TextCase& c : cases) {
        t.setFilterText(QString::fromUtf8(c.filter));
        q.setFilterText(QString::fromUtf8(c.filter));
        EXPECT_EQ(c.keys, walkInts(t, QStringLiteral("TripKey"))) << c.filter;
        EXPECT_EQ(c.keys, walkInts(q, QStringLiteral("TripKey"))) << c.filter;
    }
}

TEST_F(FilterLimitsTest, AnUnknownFieldIsRefusedByAQueryAsByATable) {
    drivers({"abc"});
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    q.setSql(QStringLiteral("select TripKey, Driver from \":zyn:zynTrip.db\" where TripKey > :low"));
    q.setParam(QStringLiteral("low"), Value(0));
    openFiltered(q);
    // In the first text row 1 already satisfies the left side, so an evaluation that stopped there
    // would not reach the unknown field. The second text has that field alone.
    for (const char* text : {"TripKey = 1 or NoSuch = 1", "NoSuch = 1"}) {
        try {
            q.setFilterText(QString::fromLatin1(text));
            ADD_FAILURE() << text;
        } catch (const DbError& e) {
            EXPECT_EQ(QStringLiteral("Field NoSuch in the filter does not exist"), e.message()) << text;
        }
    }
    // The refused texts left no filter behind that hides the row.
    EXPECT_EQ((Keys{1}), walkInts(q, QStringLiteral("TripKey")));
    q.close();
    q.setParam(QStringLiteral("low"), Value(5));
    q.open();  // no rows: the filter is refused all the same
    EXPECT_THROW(q.setFilterText(QStringLiteral("NoSuch = 1")), DbError);
}

}  // namespace
