/*
 * Tests a query that stores its result in an answer table on opening and can delete it again on
 * closing. The first tests need no database and check how the answer's path and driver name are
 * derived. The others run against three trucks and look into the work schema to see whether the
 * answer exists and how many rows it has. They cover replacing an earlier answer, and the failures
 * that must leave the query closed and unprepared.
 */
#include "data/sortable_query.h"

#include "data/tables/table_definitions.h"
#include "platform/db/database.h"
#include "support/db_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace ledgrix::test {
namespace {

using data::TSortableQuery;

TEST(SortableQueryPath, DropsExtensionAndAddsOneSeparator) {
    TSortableQuery q(QStringLiteral("qsort"));
    q.setAnswerTableName(QStringLiteral("qAnswer.db"));
    struct Case {
        const char* dir;
        const char* path;
    };
    // A separator is added where none ends the directory, and a closing slash or backslash is
    // kept. The dot in "my.reports" must survive: just the table name loses its extension.
    for (const Case& c : {Case{"c:\\temp", "c:\\temp/qAnswer"}, Case{"c:\\temp\\", "c:\\temp\\qAnswer"},
                          Case{"/tmp/my.reports", "/tmp/my.reports/qAnswer"}, Case{"/tmp/", "/tmp/qAnswer"}}) {
        q.setAnswerDirectory(QString::fromLatin1(c.dir));
        EXPECT_EQ(QString::fromLatin1(c.path), q.answerPath());
    }
    EXPECT_EQ(QStringLiteral("qAnswer"), q.answerTable());
}

TEST(SortableQueryPath, DefaultsAndDriverName) {
    TSortableQuery q(QStringLiteral("qsort"));
    EXPECT_EQ(TSortableQuery::TAnswerTableType::ttDBASE, q.AnswerTableType());
    EXPECT_TRUE(q.AnswerOverwrite());
    EXPECT_TRUE(q.AnswerDelete());
    EXPECT_EQ(QStringLiteral("DBASE"), q.driverName());
    q.setAnswerTableType(TSortableQuery::TAnswerTableType::ttParadox);
    EXPECT_EQ(QStringLiteral("PARADOX"), q.driverName());
}

class SortableQuery : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        database().createTable(data::truckTableDef(), db::Schema::Main, true);
        db::Table trucks(QStringLiteral("trucks"), QStringLiteral("zynTruck.db"), dataSetAlias());
        trucks.open();
        // The ids run in a different order from the keys, so sorting by id and sorting by key
        // cannot be confused.
        const std::pair<int, const char*> rows[] = {{1, "300"}, {2, "100"}, {3, "200"}};
        for (const auto& [key, id] : rows) {
            trucks.append();
            trucks.field(QStringLiteral("TruckKey")).setValue(key);
            trucks.field(QStringLiteral("TruckID")).setValue(QString::fromLatin1(id));
            trucks.post();
        }
        QDir(rootDir()).mkpath(QStringLiteral("answers"));
        m_answers = rootDir() + QStringLiteral("/answers");
        q.setAnswerDirectory(m_answers);
        q.setAnswerTableName(QStringLiteral("qAnswer.db"));
        q.setAnswerTableType(TSortableQuery::TAnswerTableType::ttParadox);
        // With low at 2 the rows are keys 2 and 3, and descending ids give "200" before "100".
        q.setSql(QStringLiteral("select TruckID, TruckKey from \":zyn:zynTruck.db\" where TruckKey >= :low order by TruckID desc"));
        q.setParam(QStringLiteral("low"), 2);
    }
    // The answer lives in the work schema, apart from the truck table in the main schema, and is
    // known there without its extension.
    bool answerExists() { return database().tableExists(QStringLiteral("qAnswer"), db::Schema::Work); }
    std::int64_t answerRows() { return database().rowCount(QStringLiteral("qAnswer"), db::Schema::Work); }

    QString m_answers;
    TSortableQuery q{QStringLiteral("qsort")};
};

TEST_F(SortableQuery, OpenWritesAnswerInStatementOrderAndCloseDeletesIt) {
    q.open();
    EXPECT_TRUE(answerExists());
    EXPECT_EQ(2, answerRows());
    QStringList ids;
    for (q.first(); !q.eof(); q.next())
        ids << q.field(QStringLiteral("TruckID")).asString();
    EXPECT_EQ((QStringList{QStringLiteral("200"), QStringLiteral("100")}), ids);
    q.close();
    EXPECT_FALSE(answerExists());
}

TEST_F(SortableQuery, EachOpenReplacesTheAnswer) {
    // Keeps the answer after closing, so that the second open meets an existing table.
    q.setAnswerDelete(false);
    q.open();
    q.close();
    EXPECT_TRUE(answerExists());
    q.setParam(QStringLiteral("low"), 1);
    q.open();
    // Lowering the limit to 1 selects all three trucks. Had the new rows been added to the old
    // answer, there would be five.
    EXPECT_EQ(3, answerRows());
    q.close();
}

TEST_F(SortableQuery, ExistingAnswerWithoutOverwriteFailsUnprepared) {
    q.setAnswerDelete(false);
    q.open();
    q.close();
    q.setAnswerOverwrite(false);
    // The open must fail before anything is written, and the query must not remain half prepared,
    // or a later open could start from a wrong state.
    EXPECT_THROW(q.open(), db::DbError);
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(q.prepared());
    EXPECT_TRUE(answerExists());  // the earlier answer is not touched
}

TEST_F(SortableQuery, MissingAnswerDirectoryFailsUnprepared) {
    q.setAnswerDirectory(rootDir() + QStringLiteral("/missing"));
    EXPECT_THROW(q.open(), db::DbError);
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(q.prepared());
    EXPECT_FALSE(answerExists());
}

TEST_F(SortableQuery, RequestLiveIsRefused) {
    q.setRequestLive(true);
    // Caught by hand and not with EXPECT_THROW, because the text of the message is compared too.
    try {
        q.open();
        FAIL() << "open succeeded";
    } catch (const db::DbError& e) {
        EXPECT_EQ(QStringLiteral("Cannot have RequestLive set to True when using a TSortedQuery component.  For an "
                                 "updateable query, use TUpdateSQL in conjunction with TSortedQuery"),
                  e.message());
    }
    EXPECT_FALSE(answerExists());
}

}  // namespace
}  // namespace ledgrix::test
