// The records a row names: a post that writes a reference (every reference
// of a new row, one an edit sets) is refused, nothing written, while another
// program has deleted the record it names; the check runs under the write
// lock, inside the post's write transaction. A blank reference, and one an
// edit leaves alone, are not checked.

#include "platform/db/dataset.h"
#include "platform/db/dataset_editing.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;

namespace {

// Each test starts from routes I70W and I80E and one segment, number 10 on I70W with 5 miles, with
// the segments table already open. Changes by another program go through otherProgram(), and
// results are read back through stored(), so neither relies on the connection under test.
class ReferencesTest : public ledgrix::test::BothJournalModesTest {
protected:
    void SetUp() override {
        // The base comes first, since the tables are created in the database it sets up.
        BothJournalModesTest::SetUp();
        TableDef routes;
        routes.fileName = QStringLiteral("RefRoute.db");
        routes.fields = {alpha(QStringLiteral("RouteKey"), 20), alpha(QStringLiteral("Description"), 40)};
        routes.indexes = {primaryIndex({QStringLiteral("RouteKey")})};
        database().createTable(routes);
        TableDef segments;
        segments.fileName = QStringLiteral("RefSegment.db");
        segments.fields = {alpha(QStringLiteral("RouteKey"), 20), longInt(QStringLiteral("RouteSegment")),
                           number(QStringLiteral("Miles"))};
        // The number alone is the key, so a segment can move to another route and still be found
        // as 10.
        segments.indexes = {primaryIndex({QStringLiteral("RouteSegment")})};
        // Reads as: RouteKey here must name a RouteKey of RefRoute.db. The missing key fills the
        // pattern, so I80E is reported as "Route I80E", and the last two texts are handed back in
        // the refusal as they stand.
        segments.references = {{{QStringLiteral("RouteKey")}, QStringLiteral("RefRoute.db"),
                                {QStringLiteral("RouteKey")}, QStringLiteral("Route %1"), QStringLiteral("segment"),
                                QStringLiteral("Cancel the segment.")}};
        database().createTable(segments);
        otherProgram("INSERT INTO RefRoute (RouteKey) VALUES ('I70W'), ('I80E');"
                     "INSERT INTO RefSegment (RouteKey, RouteSegment, Miles) VALUES ('I70W', 10, 5)");
        m_segments = std::make_unique<Table>(QStringLiteral("Segments"), QStringLiteral("RefSegment.db"),
                                             ledgrix::test::dataSetAlias());
        m_segments->open();
    }
    void TearDown() override {
        // The table is released before the base takes down the database it was opened on.
        m_segments.reset();
        BothJournalModesTest::TearDown();
    }

    void otherProgram(const char* sql) { ledgrix::test::commitAsAnotherProgram(dataDir(), QString::fromUtf8(sql)); }

    // The segments as stored, "RouteKey Segment Miles" in segment order, read
    // by another connection ("(blank)" for no route, "-" for no miles).
    QStringList stored() {
        // A separate connection sees only committed rows, so a write still pending in a
        // transaction would not show up here.
        Database other(dataDir());
        // A null route and one of spaces both read as "(blank)", so the two ways of leaving it out
        // compare alike. Segment 30 without miles reads "I70W 30 -".
        auto s = other.prepare(QStringLiteral(
            "SELECT coalesce(nullif(trim(RouteKey), ''), '(blank)') || ' ' || RouteSegment || ' ' || "
            "coalesce(CAST(Miles AS INTEGER), '-') FROM RefSegment ORDER BY RouteSegment"));
        QStringList rows;
        while (s->step())
            rows << s->column(0).toString();
        return rows;
    }

    Table& segments() { return *m_segments; }

private:
    // Held by pointer so that TearDown() can drop the table and the next SetUp() can open a new
    // one.
    std::unique_ptr<Table> m_segments;
};

// One situation: keyed runs first, then meanwhile, then the post, so a deleted record was still
// there when the row was being keyed.
struct Case {
    const char* what;
    const char* meanwhile;                      // another program's statements before the post
    std::function<void(Table&)> keyed;          // the clerk's edit, left unposted
    const char* refused;                        // the record the refusal names; nullptr: stored
    QStringList storedAfter;
};

TEST_P(ReferencesTest, APostWritingAReferenceToADeletedRecordIsRefusedAndWritesNothing) {
    // Builds the step that keys segment 20 with 7 miles. A null route leaves the field unset,
    // while a route of one space sets it to a blank.
    const auto newSegment = [](const char* route) {
        return [route](Table& t) {
            t.append();
            if (route)
                t.field(QStringLiteral("RouteKey")).setValue(Value(QString::fromLatin1(route)));
            t.field(QStringLiteral("RouteSegment")).setValue(Value(20));
            t.field(QStringLiteral("Miles")).setValue(Value(ledgrix::Fixed::fromInt(7)));
        };
    };
    // Builds the step that edits segment 10. A null route leaves RouteKey alone, which differs
    // from writing the value it already has.
    const auto editSegment = [](const char* route, int miles) {
        return [route, miles](Table& t) {
            ASSERT_TRUE(t.findKey({Value(10)}));
            t.edit();
            if (route)
                t.field(QStringLiteral("RouteKey")).setValue(Value(QString::fromLatin1(route)));
            t.field(QStringLiteral("Miles")).setValue(Value(ledgrix::Fixed::fromInt(miles)));
        };
    };
    const QStringList untouched{QStringLiteral("I70W 10 5")};
    // What decides is whether the edit wrote the reference, not whether its value changed. With
    // I70W deleted, writing I70W again is refused, but changing only the miles is stored as "I70W
    // 10 6" and the row goes on naming the missing route.
    const Case cases[] = {
        {"a new row naming a stored route", "", newSegment("I80E"), nullptr,
         {QStringLiteral("I70W 10 5"), QStringLiteral("I80E 20 7")}},
        {"a new row naming a route deleted meanwhile", "DELETE FROM RefRoute WHERE RouteKey = 'I80E'",
         newSegment("I80E"), "Route I80E", untouched},
        {"a new row with no route", "", newSegment(nullptr), nullptr,
         {QStringLiteral("I70W 10 5"), QStringLiteral("(blank) 20 7")}},
        {"a new row with a blank route", "", newSegment(" "), nullptr,
         {QStringLiteral("I70W 10 5"), QStringLiteral("(blank) 20 7")}},
        {"an edit moving the row to a route deleted meanwhile", "DELETE FROM RefRoute WHERE RouteKey = 'I80E'",
         editSegment("I80E", 6), "Route I80E", untouched},
        {"an edit writing its own route, deleted meanwhile", "DELETE FROM RefRoute WHERE RouteKey = 'I70W'",
         editSegment("I70W", 6), "Route I70W", untouched},
        {"an edit of other fields of a row whose route is gone", "DELETE FROM RefRoute WHERE RouteKey = 'I70W'",
         editSegment(nullptr, 6), nullptr, {QStringLiteral("I70W 10 6")}},
        {"an edit moving the row to a stored route", "", editSegment("I80E", 6), nullptr,
         {QStringLiteral("I80E 10 6")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework sets up once for the whole test, so each case rebuilds the tables by hand.
        // Otherwise a route deleted in one case would still be missing in the next. The
        // framework's own TearDown() then clears up after the last case.
        TearDown();
        SetUp();
        // The row is left in edit while the other program commits, so keying a row must not hold a
        // write lock.
        c.keyed(segments());
        if (*c.meanwhile)
            otherProgram(c.meanwhile);
        if (c.refused) {
            try {
                segments().post();
                ADD_FAILURE() << "stored";
            } catch (const RowGone& e) {
                // Stops here when there are no details, since the lines below dereference them.
                ASSERT_TRUE(e.refusal());
                EXPECT_EQ(e.refusal()->kind, Refusal::Kind::Gone);
                EXPECT_EQ(e.refusal()->table, QStringLiteral("RefSegment.db"));
                EXPECT_EQ(e.refusal()->referenced, QStringLiteral("RefRoute.db"));
                EXPECT_EQ(e.refusal()->records, QStringList{QString::fromLatin1(c.refused)});
                EXPECT_EQ(e.refusal()->onWhat, QStringLiteral("segment"));
                EXPECT_EQ(e.refusal()->next, QStringLiteral("Cancel the segment."));
            }
            // The row stays in edit with what was keyed, so it can be corrected or cancelled, and
            // the transaction opened by the post is over.
            EXPECT_TRUE(isEditing(segments()));
            EXPECT_FALSE(database().inTransaction());
        } else {
            segments().post();
            EXPECT_FALSE(isEditing(segments()));
        }
        EXPECT_EQ(stored(), c.storedAfter);
    }
}

// A row refused inside a transaction of the caller's is refused before it
// writes: the rows the transaction wrote before stay its own to commit.
TEST_P(ReferencesTest, TheRefusalComesBeforeTheWriteInsideTheCallersTransaction) {
    // This must come before the transaction below: once that holds the write lock, another
    // connection cannot commit.
    otherProgram("DELETE FROM RefRoute WHERE RouteKey = 'I80E'");
    Transaction work(database(), Transaction::Mode::Immediate);
    segments().append();
    segments().field(QStringLiteral("RouteKey")).setValue(Value(QStringLiteral("I70W")));
    segments().field(QStringLiteral("RouteSegment")).setValue(Value(30));
    segments().post();
    segments().append();
    segments().field(QStringLiteral("RouteKey")).setValue(Value(QStringLiteral("I80E")));
    segments().field(QStringLiteral("RouteSegment")).setValue(Value(40));
    EXPECT_THROW(segments().post(), RowGone);
    // The refused row is still being inserted. Cancelling drops it alone, and the commit then
    // keeps segment 30.
    segments().cancel();
    work.commit();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("I70W 10 5"), QStringLiteral("I70W 30 -")}));
}

// A write by statement asks the engine for the same check.
TEST_P(ReferencesTest, AWriteByStatementIsCheckedTheSameWay) {
    otherProgram("DELETE FROM RefRoute WHERE RouteKey = 'I80E'");
    Transaction work(database(), Transaction::Mode::Immediate);
    EXPECT_NO_THROW(database().refuseMissingReferences(QStringLiteral("RefSegment.db"),
                                                       {{QStringLiteral("RouteKey"), Value(QStringLiteral("I70W"))}}));
    // Only the columns passed are looked at. Miles is no part of a reference, so there is nothing
    // to check.
    EXPECT_NO_THROW(database().refuseMissingReferences(QStringLiteral("RefSegment.db"),
                                                       {{QStringLiteral("Miles"), Value(3)}}));
    try {
        database().refuseMissingReferences(QStringLiteral("RefSegment.db"),
                                           {{QStringLiteral("RouteKey"), Value(QStringLiteral("I80E"))}});
        ADD_FAILURE() << "passed";
    } catch (const RowGone& e) {
        ASSERT_TRUE(e.refusal());
        EXPECT_EQ(e.refusal()->records, QStringList{QStringLiteral("Route I80E")});
    }
}

// Every test of the suite runs once in each mode, because readers and writers block each other
// differently: with a write-ahead log a reader does not hold up the writer, with a rollback
// journal it can.
INSTANTIATE_TEST_SUITE_P(JournalModes, ReferencesTest,
                         ::testing::Values(JournalMode::WriteAheadLog, JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
