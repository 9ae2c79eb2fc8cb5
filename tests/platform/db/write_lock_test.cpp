// Two connections on one data set, as two programs would hold it: a write
// transaction takes the lock before it reads, so its write cannot fail
// halfway, and a lock held past the busy timeout is reported as such.

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;

namespace {

class WriteLockTest : public ledgrix::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        database().execute(QStringLiteral("CREATE TABLE Counter (Name TEXT PRIMARY KEY, Next INTEGER)"));
        database().execute(QStringLiteral("INSERT INTO Counter VALUES ('TRIPTABLE', 1)"));
    }
    static std::int64_t next(Database& db) {
        auto s = db.prepare(QStringLiteral("SELECT Next FROM Counter"));
        return s->step() ? s->column(0).toInt() : -1;
    }
};

TEST_F(WriteLockTest, ATransactionThatReadFirstStillWrites) {
    Database other(dataDir());
    Transaction transaction(other);  // the default mode, as most writers use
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

TEST_F(WriteLockTest, ALockHeldPastTheTimeoutSaysTheDataSetIsInUse) {
    Database other(dataDir());
    Transaction held(other, Transaction::Mode::Immediate);
    try {
        Transaction mine(database());
        ADD_FAILURE() << "took the lock the other connection holds";
    } catch (const DbError& e) {
        EXPECT_TRUE(isBusy(e));
        EXPECT_EQ(QStringLiteral("The data set in ") + QDir::toNativeSeparators(dataDir()) +
                      QStringLiteral(" is in use by another program. Try again in a moment."),
                  e.message());
    }
    held.rollback();
    Transaction mine(database());  // free again
    mine.commit();
}

}  // namespace
