#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"
#include "db_test_util.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;
using namespace ledgrix::test;

namespace {
// Each transaction test runs with the data set on a local disk and on a
// network drive (the two journal modes).
using TransactionTest = WithTripTable<BothJournalModesTest>;
INSTANTIATE_TEST_SUITE_P(JournalModes, TransactionTest,
                         ::testing::Values(JournalMode::WriteAheadLog, JournalMode::RollbackJournal),
                         journalModeName);

// The write-ahead log's checkpoints.
using CheckpointTest = TripTableTest;
}  // namespace

TEST_P(TransactionTest, RollsBackUnlessCommitted) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    {
        Transaction tx(database(), Transaction::Mode::Immediate);
        EXPECT_TRUE(database().inTransaction());
        addRow(t, {1, "T1"});
        addRow(t, {2, "T2"});
        EXPECT_EQ(2, t.recordCount());
    }
    EXPECT_FALSE(database().inTransaction());
    EXPECT_EQ(0, tripRows());
    EXPECT_TRUE(t.isEmpty());  // the cursor knows the rows are gone
    {
        Transaction tx(database(), Transaction::Mode::Immediate);
        addRow(t, {3, "T3"});
        tx.commit();
        EXPECT_THROW(tx.commit(), DbError);
    }
    EXPECT_EQ(1, tripRows());
}

TEST_P(TransactionTest, NestedGuardsAreSavepoints) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    {
        Transaction outer(database(), Transaction::Mode::Immediate);
        addRow(t, {1, "T1"});
        {
            Transaction inner(database(), Transaction::Mode::Immediate);
            addRow(t, {2, "T2"});
            t.findKey({1});
            inner.rollback();
        }
        EXPECT_EQ((std::vector<std::int64_t>{1}), walkInts(t, "TripKey"));
        {
            Transaction inner(database(), Transaction::Mode::Immediate);
            addRow(t, {3, "T3"});
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ((std::vector<std::int64_t>{1, 3}), walkInts(t, "TripKey"));
}

TEST_P(TransactionTest, AFailureInsideRollsTheWholeChangeBack) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    addRow(t, {1, "T1"});
    try {
        Transaction tx(database(), Transaction::Mode::Immediate);
        addRow(t, {2, "T2"});
        addRow(t, {1, "again"});  // key violation
        tx.commit();
    } catch (const KeyViolation&) {
    }
    t.cancel();
    EXPECT_EQ(1, tripRows());
    EXPECT_EQ((std::vector<std::int64_t>{1}), walkInts(t, "TripKey"));
}

// SQLite undoes a whole transaction by itself after some failures (a full
// disk); a commit then is a failure, never a success with nothing written.
TEST_P(TransactionTest, ACommitAfterTheTransactionWasUndoneUnderTheGuardFails) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    Transaction tx(database(), Transaction::Mode::Immediate);
    addRow(t, {1, "T1"});
    database().execute(QStringLiteral("ROLLBACK"));
    EXPECT_THROW(tx.commit(), DbError);
    EXPECT_EQ(0, tripRows());
}

TEST_P(TransactionTest, TheDestructorNeverThrows) {
    auto tx = std::make_unique<Transaction>(database(), Transaction::Mode::Immediate);
    database().execute(QStringLiteral("ROLLBACK"));  // the transaction is gone under the guard
    EXPECT_NO_THROW(tx.reset());
    EXPECT_FALSE(database().inTransaction());
}

namespace {
// Commits about 1 500 pages (past the size at which a checkpoint is due).
void commitLargeWrite(Database& db) {
    Transaction tx(db, Transaction::Mode::Immediate);
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS bulk (b BLOB); INSERT INTO bulk "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                              "SELECT randomblob(3500) FROM n"));
    tx.commit();
}
}  // namespace

TEST_F(CheckpointTest, LargeCommitLeavesItsCheckpointToTheIdleProgram) {
    int argc = 1;
    char name[] = "transaction_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    commitLargeWrite(database());
    EXPECT_GE(database().logPagesPending(), 1000);  // the commit did not copy the log back
    QCoreApplication::processEvents();
    EXPECT_EQ(0, database().logPagesPending());

    // A checkpoint that comes due while a transaction is open waits for its commit.
    commitLargeWrite(database());
    {
        Transaction tx(database(), Transaction::Mode::Immediate);
        QCoreApplication::processEvents();
        EXPECT_GE(database().logPagesPending(), 1000);
        Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
        t.open();
        addRow(t, {1, "T1"});
        tx.commit();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(0, database().logPagesPending());
    EXPECT_EQ(1, tripRows());
}

TEST_F(CheckpointTest, WithoutAnEventLoopALargeCommitCheckpointsAtOnce) {
    ASSERT_EQ(nullptr, QCoreApplication::instance());
    commitLargeWrite(database());
    EXPECT_EQ(0, database().logPagesPending());
}
