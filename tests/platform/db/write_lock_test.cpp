// Two connections on one data set, as two programs would hold it: a write
// transaction takes the lock before it reads, so its write cannot fail
// halfway, and a lock held past the busy timeout is reported as such.

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"
#include "support/other_programs.h"
#include "support/qt_printers.h"
#include "support/unguarded_writes.h"

#include <QDir>
#include <QStringList>
#include <functional>
#include <optional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;

namespace {

// With the data set on a local disk and on a network drive (the two journal modes).
class WriteLockTest : public ledgrix::test::BothJournalModesTest {
protected:
    void SetUp() override {
        BothJournalModesTest::SetUp();
        const ledgrix::test::FixtureWrites mark;
        database().execute(QStringLiteral("CREATE TABLE Counter (Name TEXT PRIMARY KEY, Next INTEGER)"));
        database().execute(QStringLiteral("INSERT INTO Counter VALUES ('TRIPTABLE', 1)"));
    }
    QString inUse() const {
        return QStringLiteral("The data set in ") + QDir::toNativeSeparators(dataDir()) +
               QStringLiteral(" is in use by another program. Try again in a moment.");
    }
    static std::int64_t next(Database& db) {
        auto s = db.prepare(QStringLiteral("SELECT Next FROM Counter"));
        return s->step() ? s->column(0).toInt() : -1;
    }
};

TEST_P(WriteLockTest, ATransactionThatReadFirstStillWrites) {
    Database other(dataDir());
    Transaction transaction(other, Transaction::Mode::Immediate);  // as every writer asks
    const std::int64_t seen = next(other);
    // The first program cannot slip a change in between the read and the write.
    try {
        database().execute(QStringLiteral("UPDATE Counter SET Next = Next + 100"));
        ADD_FAILURE() << "wrote while the other connection held the data set";
    } catch (const DbError& e) {
        EXPECT_TRUE(isBusy(e)) << e.message().toStdString();
    }
    auto write = other.prepare(QStringLiteral("UPDATE Counter SET Next = ?"));
    write->bind(1, Value(seen + 1));
    write->step();
    transaction.commit();
    EXPECT_EQ(2, next(database()));
}

TEST_P(WriteLockTest, ALockHeldPastTheTimeoutSaysTheDataSetIsInUse) {
    Database other(dataDir());
    Transaction held(other, Transaction::Mode::Immediate);
    try {
        Transaction mine(database(), Transaction::Mode::Immediate);
        ADD_FAILURE() << "took the lock the other connection holds";
    } catch (const DbError& e) {
        EXPECT_TRUE(isBusy(e));
        EXPECT_EQ(QStringLiteral("The data set in ") + QDir::toNativeSeparators(dataDir()) +
                      QStringLiteral(" is in use by another program. Try again in a moment."),
                  e.message());
    }
    held.rollback();
    Transaction mine(database(), Transaction::Mode::Immediate);  // free again
    mine.commit();
}

INSTANTIATE_TEST_SUITE_P(JournalModes, WriteLockTest,
                         ::testing::Values(JournalMode::WriteAheadLog, JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

// Installs a busy hook for one test and removes it again.
struct ScopedBusyHook {
    explicit ScopedBusyHook(BusyRetryHook hook) { setBusyRetryHook(std::move(hook)); }
    ~ScopedBusyHook() { setBusyRetryHook(nullptr); }
};

// What a write met while another program held a read of the data set: the
// busy boxes it asked, and the text of its failure ("" when it went through).
struct BesideAReader {
    QStringList asked;
    QString refused;
};

// Runs `write` while another program (on a network drive when `network`)
// holds a read of the data set open; asked to wait, the clerk waits again
// (the read ends meanwhile) or gives up.
BesideAReader writeBesideAReader(const QString& dataDir, bool network, bool waitAgain,
                                 const std::function<void()>& write) {
    QStringList arguments{QStringLiteral("--hold"), dataDir, QStringLiteral("BEGIN"),
                          QStringLiteral("SELECT count(*) FROM Counter")};
    if (network)
        arguments.prepend(QStringLiteral("--network"));
    ledgrix::test::OtherProgram reader(arguments);
    BesideAReader met;
    if (!reader.waitUntilHolding()) {
        ADD_FAILURE() << "the other program did not hold the data set";
        return met;
    }
    bool readOver = false;
    ScopedBusyHook hook([&](const QString& text) {
        met.asked << text;
        if (waitAgain)
            readOver = reader.finish().ok;  // its read ends meanwhile
        return waitAgain;
    });
    try {
        write();
    } catch (const DbError& e) {
        met.refused = e.message();
    }
    if (!readOver) {
        EXPECT_TRUE(reader.finish().ok);
    }
    return met;
}

TEST_P(WriteLockTest, RetryWaitsForTheLockAgainAndTheWriteGoesThrough) {
    Database other(dataDir());
    std::optional<Transaction> held(std::in_place, other, Transaction::Mode::Immediate);
    QStringList asked;
    ScopedBusyHook hook([&](const QString& text) {
        asked << text;
        held.reset();  // the other program finishes meanwhile
        return true;
    });
    Transaction mine(database(), Transaction::Mode::Immediate);
    auto write = database().prepare(QStringLiteral("UPDATE Counter SET Next = 7"));
    write->step();
    mine.commit();
    ASSERT_EQ(1, asked.size());
    EXPECT_TRUE(asked.front().endsWith(QStringLiteral(" is in use by another program. Try again in a moment.")));
    EXPECT_EQ(7, next(other));
}

TEST_P(WriteLockTest, CancelGivesTheWriteUpAndSaysNothingWasSaved) {
    Database other(dataDir());
    Transaction held(other, Transaction::Mode::Immediate);
    int asked = 0;
    ScopedBusyHook hook([&](const QString&) { return ++asked, false; });
    try {
        Transaction mine(database(), Transaction::Mode::Immediate);
        ADD_FAILURE() << "took the lock the other connection holds";
    } catch (const DbError& e) {
        EXPECT_TRUE(isBusy(e));
        EXPECT_EQ(QStringLiteral("The change was not saved: The data set in ") + QDir::toNativeSeparators(dataDir()) +
                      QStringLiteral(" is in use by another program. Try again in a moment."),
                  e.message());
    }
    EXPECT_EQ(1, asked);
    EXPECT_FALSE(database().inTransaction());
}

// A work-table fill: it reads the data set at one moment and writes the work
// database only, so that another program takes the write lock meanwhile;
// in write-ahead mode that program commits at once, with a rollback journal
// once the fill's read is over.
TEST_P(WriteLockTest, ADeferredTransactionReadsOneMomentAndLeavesTheWriteLockToOthers) {
    database().execute(QStringLiteral("CREATE TABLE work.Scratch (N INTEGER)"));
    Database other(dataDir());
    Transaction fill(database(), Transaction::Mode::Deferred);
    EXPECT_EQ(1, next(database()));
    database().execute(QStringLiteral("INSERT INTO work.Scratch VALUES (1)"));
    Transaction save(other, Transaction::Mode::Immediate);  // the write lock is free
    auto write = other.prepare(QStringLiteral("UPDATE Counter SET Next = 50"));
    write->step();
    const bool rollbackJournal = GetParam() == JournalMode::RollbackJournal;
    if (!rollbackJournal)
        save.commit();
    EXPECT_EQ(1, next(database()));  // the moment the fill began
    fill.commit();
    if (rollbackJournal)
        save.commit();
    EXPECT_EQ(50, next(database()));
    auto scratch = database().prepare(QStringLiteral("SELECT count(*) FROM work.Scratch"));
    ASSERT_TRUE(scratch->step());
    EXPECT_EQ(1, scratch->column(0).toInt());
}

// With a rollback journal another program's read keeps a commit waiting:
// past the busy timeout the clerk is asked, as for the lock, and Retry
// commits once the read is over. In write-ahead mode nothing waits.
TEST_P(WriteLockTest, ACommitHeldUpByAnotherProgramsReadAsksToWaitAgain) {
    Database other(dataDir());
    std::optional<ReadTransaction> reading(std::in_place, other);
    EXPECT_EQ(1, next(other));
    QStringList asked;
    ScopedBusyHook hook([&](const QString& text) {
        asked << text;
        reading.reset();  // the other program's read ends meanwhile
        return true;
    });
    Transaction mine(database(), Transaction::Mode::Immediate);
    auto write = database().prepare(QStringLiteral("UPDATE Counter SET Next = 9"));
    write->step();
    mine.commit();
    if (GetParam() == JournalMode::RollbackJournal) {
        ASSERT_EQ(1, asked.size());
        EXPECT_EQ(QStringLiteral("The data set in ") + QDir::toNativeSeparators(dataDir()) +
                      QStringLiteral(" is in use by another program. Try again in a moment."),
                  asked.front());
    } else {
        EXPECT_TRUE(asked.isEmpty());
    }
    reading.reset();
    EXPECT_EQ(9, next(other));
}

// A new row posted on its own (no transaction of the caller around it) takes
// the write lock as every write does: while another program holds a read, a
// rollback journal's commit waits, and past the busy timeout the clerk is
// asked to wait again (Yes: the row goes in once the read is over) or reads
// that the change was not saved, the row still to be posted. The engine's own
// text never shows. In write-ahead mode nothing waits.
TEST_P(WriteLockTest, ARowPostedOnItsOwnWaitsForAnotherProgramsReadAsEveryWrite) {
    const bool rollbackJournal = GetParam() == JournalMode::RollbackJournal;
    for (const bool waitAgain : {true, false}) {
        SCOPED_TRACE(waitAgain ? "wait again" : "give up");
        Table counters(QStringLiteral("Counters"), QStringLiteral("Counter.db"), ledgrix::test::dataSetAlias());
        counters.open();
        counters.insert();
        const QString name = waitAgain ? QStringLiteral("TRIPDRIVERTABLE") : QStringLiteral("TRIPTRAILERTABLE");
        counters.field(QStringLiteral("Name")).setValue(Value(name));
        counters.field(QStringLiteral("Next")).setValue(Value(5));
        const BesideAReader met = writeBesideAReader(dataDir(), rollbackJournal, waitAgain, [&] { counters.post(); });
        auto added = database().prepare(QStringLiteral("SELECT count(*) FROM Counter WHERE Name = ?"));
        added->bind(1, Value(name));
        ASSERT_TRUE(added->step());
        if (!rollbackJournal || waitAgain) {
            EXPECT_EQ(QString(), met.refused);
            EXPECT_EQ(1, added->column(0).toInt());
            EXPECT_EQ(Dataset::State::Browse, counters.state());
        } else {
            EXPECT_EQ(QStringLiteral("The change was not saved: ") + inUse(), met.refused);
            EXPECT_EQ(0, added->column(0).toInt());
            EXPECT_EQ(Dataset::State::Insert, counters.state());
            counters.cancel();
        }
        EXPECT_EQ(rollbackJournal ? QStringList{inUse()} : QStringList(), met.asked);
        EXPECT_FALSE(database().inTransaction());
    }
}

// Rebuilding a table's indexes (Repair Data Files) is a write as every other:
// with a rollback journal another program's read keeps its commit waiting, and
// the clerk is offered to wait again instead of SQLite's own failure.
TEST_P(WriteLockTest, AnIndexRebuildWaitsForAnotherProgramsReadAsEveryWrite) {
    ledgrix::test::fixtureWrite([&] { database().execute(QStringLiteral("CREATE INDEX CounterNext ON Counter (Next)")); });
    const bool rollbackJournal = GetParam() == JournalMode::RollbackJournal;
    for (const bool waitAgain : {true, false}) {
        SCOPED_TRACE(waitAgain ? "wait again" : "give up");
        const BesideAReader met = writeBesideAReader(dataDir(), rollbackJournal, waitAgain, [&] {
            database().rebuildIndexes(QStringLiteral("Counter.db"));
        });
        EXPECT_EQ(rollbackJournal && !waitAgain ? QStringLiteral("The change was not saved: ") + inUse() : QString(),
                  met.refused);
        EXPECT_EQ(rollbackJournal ? QStringList{inUse()} : QStringList(), met.asked);
        EXPECT_FALSE(database().inTransaction());
    }
}

// A write of the data set outside a write transaction is refused whole, so
// that a new one fails its test; one inside, and a work-table write on its
// own, are kept.
TEST_P(WriteLockTest, AWriteOfTheDataSetOutsideAWriteTransactionIsRefusedAndKeepsNothing) {
    database().attachWorkDirectory(dataDir() + QStringLiteral("/.."));
    database().execute(QStringLiteral("CREATE TABLE work.Scratch (n INTEGER)"));
    ledgrix::test::ScopedUnguardedWrites writes;
    const QString update = QStringLiteral("UPDATE Counter SET Next = 9");
    try {
        database().execute(update + QStringLiteral("; INSERT INTO Counter VALUES ('TRIPDRIVERTABLE', 3)"));
        ADD_FAILURE() << "wrote the data set on its own";
    } catch (const DbError& e) {
        EXPECT_EQ(QStringLiteral("The change was not saved: the program wrote it without first taking the data set "
                                 "for writing, so nothing of it was kept."),
                  e.message());
    }
    const QStringList refused{update + QStringLiteral(";")};  // the first statement, refused at its own commit
    EXPECT_EQ(refused, writes.refused());
    EXPECT_EQ(1, next(database()));
    database().execute(QStringLiteral("INSERT INTO work.Scratch VALUES (1)"));
    Transaction write(database(), Transaction::Mode::Immediate);
    database().execute(update);
    write.commit();
    EXPECT_EQ(9, next(database()));
    EXPECT_EQ(refused, writes.refused());
}

// The tests' own net: a write of the data set outside a write transaction
// fails the test under way and is refused, whoever's code runs it, unless
// the test's fixture marked it as its own; a marked one is kept.
TEST_P(WriteLockTest, AnUnmarkedWriteOutsideAWriteTransactionFailsTheTestAndAMarkedOneIsKept) {
    bool refused = false;
    const auto unmarked = [&] {
        try {
            database().execute(QStringLiteral("UPDATE Counter SET Next = 7"));
        } catch (const DbError&) {
            refused = true;
        }
    };
    EXPECT_NONFATAL_FAILURE(unmarked(), "A write of the data set committed outside a write transaction: "
                                        "UPDATE Counter SET Next = 7");
    EXPECT_TRUE(refused);
    EXPECT_EQ(1, next(database()));
    ledgrix::test::fixtureWrite([&] { database().execute(QStringLiteral("UPDATE Counter SET Next = 5")); });
    EXPECT_EQ(5, next(database()));
}

// Nothing inside a read of the data set may write it: a write guard nested in
// it is refused at once, and a write of the data set is not kept.
TEST_P(WriteLockTest, AReadOfTheDataSetWritesNothingOfIt) {
    {
        Transaction fill(database(), Transaction::Mode::Deferred);
        EXPECT_THROW(Transaction(database(), Transaction::Mode::Immediate), DbError);
        fill.commit();
    }
    {
        ReadTransaction read(database());
        EXPECT_THROW(Transaction(database(), Transaction::Mode::Immediate), DbError);
    }
    {
        Transaction fill(database(), Transaction::Mode::Deferred);
        database().execute(QStringLiteral("UPDATE Counter SET Next = 70"));
        EXPECT_THROW(fill.commit(), DbError);
    }
    EXPECT_FALSE(database().inTransaction());
    EXPECT_EQ(1, next(database()));
    Transaction write(database(), Transaction::Mode::Immediate);  // a write after them takes the lock
    write.commit();
}

}  // namespace
