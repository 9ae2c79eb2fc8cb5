/*
 * Checks what filters mean by running them over five small trips and comparing the keys that
 * remain. One table of filter texts is used for both a Table and a Query, so a change of meaning
 * in one of them shows up as a difference. Further tests cover switching a filter on and off,
 * filters built from typed values, and texts that must be refused while the earlier filter stays
 * in force. Setting a filter and turning it on are separate steps, and a set filter selects
 * nothing until it is on.
 */
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"
#include "db_test_util.h"

#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;
using namespace ledgrix::test;

namespace {

// Five trips with blanks in every field but the key.
class FilterTest : public TripTableTest {
protected:
    // key, id, start, revenue, driver, done, miles
    std::vector<Values> trips() const override {
        // The blanks are spread so that each field has one: miles in trip 2, revenue and done in
        // trip 3, the ID in trip 4, start date and driver in trip 5. Trip 3 has zero miles beside
        // trip 2's blank, so a filter that mixed up the two would show it. Changing a value here
        // changes the expected keys below.
        return {
            {1, "T1", Date::fromYmd(2024, 1, 1), Fixed::fromInt(100), "Smith", true, *Fixed::parse("10.5")},
            {2, "T2", Date::fromYmd(2024, 1, 2), Fixed::fromInt(200), "SMITH", false, Value()},
            {3, "T3", Date::fromYmd(2024, 1, 3), Value(), "Jones", Value(), Fixed()},
            {4, Value(), Date::fromYmd(2024, 1, 4), Fixed::fromInt(400), "adams", true, Fixed::fromInt(7)},
            {5, "T5", Value(), Fixed::fromInt(500), Value(), false, Fixed::fromInt(12)},
        };
    }
};

// A filter text and the keys it must leave, in ascending order because they are compared as a
// whole list.
struct FilterCase {
    const char* text;
    Keys keys;
};

// Field names ignore case, but compared texts do not, and slash dates put the month first. A blank
// satisfies neither an ordering nor an equality with a value, yet it does satisfy <> and a negated
// comparison, unlike NULL in plain SQL: `Revenue > 150` skips trip 3, whose revenue is blank, and
// `not (Revenue > 150)` gives trips 1 and 3. An empty text and null both ask for a blank, while
// `Miles = 0` finds the stored zero and not the blank. A trailing * matches any ending, and a text
// of spaces filters nothing out.
const FilterCase Cases[] = {
    {"TripKey = 3", {3}},
    {"Tripkey = '3'", {3}},
    {"Driver = 'Smith'", {1}},
    {"driver = 'SMITH' or Driver = 'Smith'", {1, 2}},
    {"Driver <> 'Smith'", {2, 3, 4, 5}},
    {"Driver = ''", {5}},
    {"Driver = null", {5}},
    {"Driver <> NULL", {1, 2, 3, 4}},
    {"Driver = 'S*'", {1, 2}},
    {"Driver <> 'S*'", {3, 4, 5}},
    {"StartDate = '01/03/2024'", {3}},
    {"StartDate >= '2024-01-03'", {3, 4}},
    {"StartDate < '01/03/2024'", {1, 2}},
    // 0 in a date field asks for a blank date, alone or among alternatives.
    {"StartDate = 0", {5}},
    {"StartDate = 0 or StartDate = 1", {5}},
    {"not (StartDate <> 0 and StartDate <> 1)", {5}},
    {"Revenue > 150 and Revenue < 450", {2, 4}},
    {"Revenue >= 100.5", {2, 4, 5}},
    {"(TripKey < 3 or TripKey > 4) and Done = true", {1}},
    {"not (TripKey = 1)", {2, 3, 4, 5}},
    {"not Driver = 'Smith'", {2, 3, 4, 5}},
    {"not (Revenue > 150)", {1, 3}},
    {"Done = false", {2, 5}},
    {"Done = 'T'", {1, 4}},
    {"Miles = 0", {3}},
    {"Miles = null", {2}},
    {"Miles = 10.5", {1}},
    {"3 = TripKey", {3}},
    {"2 < TripKey", {3, 4, 5}},
    {"TripId <> 'T1' and TripKey <= 4", {2, 3, 4}},
    {"[TripId] = 'T5'", {5}},
    {"TripId = \"T5\"", {5}},
    {"TripId = 'it''s'", {}},
    {"  ", {1, 2, 3, 4, 5}},
};

}  // namespace

TEST_F(FilterTest, FilterTextsOnATable) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    openFiltered(t);
    // The table stays open and filtered throughout, so each text must fully replace the one before
    // it.
    for (const FilterCase& c : Cases) {
        t.setFilterText(QString::fromUtf8(c.text));
        EXPECT_EQ(c.keys, walkInts(t, "TripKey")) << c.text;
        // The count is checked apart from the walk, since the two could disagree.
        EXPECT_EQ(static_cast<int>(c.keys.size()), t.recordCount()) << c.text;
    }
}

TEST_F(FilterTest, FilterTextsOnAQueryMeanTheSame) {
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    // The order matters: the expected keys are ascending, and SQL promises no order without it.
    q.setSql(QStringLiteral("select * from \":zyn:zynTrip.db\" order by TripKey"));
    openFiltered(q);
    for (const FilterCase& c : Cases) {
        q.setFilterText(QString::fromUtf8(c.text));
        EXPECT_EQ(c.keys, walkInts(q, "TripKey")) << c.text;
    }
}

TEST_F(FilterTest, FilterSwitchesAndGoesToTheFirstRow) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    // Starts on trip 5, which the filter leaves out, so the jump to the first row can be seen.
    t.last();
    t.setFilterText(QStringLiteral("Driver = 'S*'"));
    EXPECT_EQ(5, t.field("TripKey").asInt());  // not filtered yet
    t.setFiltered(true);
    // Trips 1 and 2 match; turning the filter on moves to the first of them.
    EXPECT_EQ(1, t.field("TripKey").asInt());
    // Trip 4 is stored, but its driver is adams, so a key search under the filter does not find
    // it.
    EXPECT_FALSE(t.findKey({4}));
    t.setFiltered(false);
    EXPECT_EQ(5, t.recordCount());
    // Switching off keeps the text, ready to be switched on again.
    EXPECT_EQ(QStringLiteral("Driver = 'S*'"), t.filterText());
}

TEST_F(FilterTest, TypedFilters) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    openFiltered(t);
    t.setFilter(Filter::equals(QStringLiteral("driver"), "Jones"));
    EXPECT_EQ((Keys{3}), walkInts(t, "TripKey"));
    // A filter built from values has no text to give back.
    EXPECT_EQ(QString(), t.filterText());
    // Revenue of at least 400 leaves trips 4 and 5, and the negated key takes out 5.
    t.setFilter(Filter::compare(QStringLiteral("Revenue"), Filter::Op::Ge, Fixed::fromInt(400)) &&
                !Filter::equals(QStringLiteral("TripKey"), 5));
    EXPECT_EQ((Keys{4}), walkInts(t, "TripKey"));
    // A default Date is the blank date and finds trip 5, as `StartDate = 0` does in a text.
    t.setFilter(Filter::equals(QStringLiteral("TripKey"), 1) || Filter::equals(QStringLiteral("StartDate"), Date()));
    EXPECT_EQ((Keys{1, 5}), walkInts(t, "TripKey"));
}

TEST_F(FilterTest, BadFiltersAreRefusedAndLeaveTheOldOne) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.setFilterText(QStringLiteral("TripKey > 3"));
    t.setFiltered(true);
    // These fail as grammar: a missing value, an unknown operator, an open bracket, a dangling
    // `and`, a value with no comparison.
    for (const char* bad : {"TripKey = ", "TripKey == 3", "(TripKey = 1", "TripKey = 1 and", "TripKey ~ 1", "'x'"}) {
        EXPECT_THROW(t.setFilterText(QString::fromLatin1(bad)), DbError) << bad;
    }
    // This text and the next are well formed; they fail against the table, on a field it lacks and
    // on a text that is no date.
    EXPECT_THROW(t.setFilterText(QStringLiteral("NoSuch = 1")), DbError);
    EXPECT_THROW(t.setFilterText(QStringLiteral("StartDate = 'garbage'")), DbError);
    EXPECT_EQ(QStringLiteral("TripKey > 3"), t.filterText());
    // A whole number beyond the range of amounts is refused, as a stored one is.
    for (const char* outOfRange :
         {"-11111111111111111=Revenue", "Miles = 922337203685478", "Revenue < 1 or Miles > 99999999999999999"})
        EXPECT_THROW(t.setFilterText(QString::fromLatin1(outOfRange)), DbError) << outOfRange;
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    q.setSql(QStringLiteral("select * from \":zyn:zynTrip.db\" order by TripKey"));
    openFiltered(q);
    EXPECT_THROW(q.setFilterText(QStringLiteral("-11111111111111111=Revenue")), DbError);
    EXPECT_EQ(QStringLiteral("TripKey > 3"), t.filterText());
    // The walk shows that the old filter still selects, not just that its text was kept.
    EXPECT_EQ((Keys{4, 5}), walkInts(t, "TripKey"));
    try {
        Filter::parse(QStringLiteral("TripKey = 1 xor 2"));
        FAIL();
    } catch (const DbError& e) {
        // Positions count from 1: in `TripKey = 1 xor 2` the value 1 is character 11 and the x of
        // xor is character 13.
        EXPECT_TRUE(e.message().contains(QStringLiteral("position 13"))) << e.message().toStdString();
    }
}

// A day count that is no date (past 31/12/9999, or below the blank day 0) is
// refused by a table and a query alike, naming the field; the last day is a date.
TEST_F(FilterTest, ADayCountThatIsNoDateIsRefusedByATableAndAQuery) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    openFiltered(t);
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    q.setSql(QStringLiteral("select * from \":zyn:zynTrip.db\" order by TripKey"));
    openFiltered(q);
    // Both are handled through their common base, so the same texts and the same checks apply to
    // each.
    for (Dataset* d : std::initializer_list<Dataset*>{&t, &q}) {
        // The second and third texts sit right at the edges: 2958466 is one past the last day, and
        // -1 is one below the blank day.
        for (const char* noDate : {"StartDate < 66666666", "StartDate > 2958466", "StartDate >= -1"}) {
            try {
                d->setFilterText(QString::fromLatin1(noDate));
                ADD_FAILURE() << noDate << " was taken";
            } catch (const FieldValueError& e) {
                // Stops the test when no refusal is attached, because the next lines read through
                // it.
                ASSERT_TRUE(e.refusal()) << noDate;
                EXPECT_EQ(QStringList{QStringLiteral("StartDate")}, e.refusal()->fields) << noDate;
                EXPECT_EQ(Refusal::Kind::NotValid, e.refusal()->kind) << noDate;
            }
        }
        d->setFilterText(QStringLiteral("StartDate < 2958465"));  // 31/12/9999
        // Trip 5 is missing although its blank date counts as day 0: a blank does not take part in
        // an ordering.
        EXPECT_EQ((Keys{1, 2, 3, 4}), walkInts(*d, "TripKey"));
    }
}
