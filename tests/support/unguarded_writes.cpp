// Listed among the sources of every test program. A write of the data set
// that commits outside a write transaction is kept when the test's fixture
// marked it as its own (FixtureWrites); any other such write fails the test
// under way and is refused. Whose code wrote is told by that mark alone, so
// the rule holds alike in every build type.
#include "unguarded_writes.h"

#include "platform/db/database.h"

#include <gtest/gtest.h>

namespace ledgrix::test {

namespace {

// Per thread: a fixture's mark covers its own writes, never a write the
// program makes on another thread meanwhile.
int& fixtureWriteDepth() {
    thread_local int depth = 0;
    return depth;
}

bool keepOnlyTheFixturesWrites(const QString& sql) {
    if (fixtureWriteDepth() > 0)
        return true;
    ADD_FAILURE() << "A write of the data set committed outside a write transaction: " << sql.toStdString();
    return false;
}

class UnguardedWritesFail final : public ::testing::Environment {
public:
    void SetUp() override { db::setUnguardedWriteHook(keepOnlyTheFixturesWrites); }
    void TearDown() override { db::setUnguardedWriteHook(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new UnguardedWritesFail);

}  // namespace

FixtureWrites::FixtureWrites() { ++fixtureWriteDepth(); }

FixtureWrites::~FixtureWrites() { --fixtureWriteDepth(); }

ScopedUnguardedWrites::ScopedUnguardedWrites() {
    db::setUnguardedWriteHook([this](const QString& sql) {
        m_refused << sql;
        return false;
    });
}

ScopedUnguardedWrites::~ScopedUnguardedWrites() { db::setUnguardedWriteHook(keepOnlyTheFixturesWrites); }

}  // namespace ledgrix::test
