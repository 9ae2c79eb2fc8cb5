#pragma once
// Every test program fails the test under way when a write of the data set
// commits outside a write transaction (unguarded_writes.cpp), unless the
// test's own fixture marked it as its own: a fixture seeding or changing rows
// on its own, as the sqlite3 shell would, does so inside a FixtureWrites
// scope. Whose code wrote is told by that mark alone, so the rule holds
// alike in every build type, in static and shared libraries.
#include <QString>
#include <QStringList>
#include <utility>

namespace ledgrix::test {

// While one lives, writes of the data set outside a write transaction are
// the fixture's own and are kept. Scopes nest.
class FixtureWrites {
public:
    FixtureWrites();
    ~FixtureWrites();
    FixtureWrites(const FixtureWrites&) = delete;
    FixtureWrites& operator=(const FixtureWrites&) = delete;
};

// Runs `write` as the fixture's own (a FixtureWrites scope around it) and
// gives back what it returns.
template <class Write>
decltype(auto) fixtureWrite(Write&& write) {
    const FixtureWrites mark;
    return std::forward<Write>(write)();
}

// A test of the engine's refusal itself takes the writes outside a write
// transaction in instead, refusing each, for as long as it lives.
class ScopedUnguardedWrites {
public:
    ScopedUnguardedWrites();
    ~ScopedUnguardedWrites();  // the writes fail the test again
    ScopedUnguardedWrites(const ScopedUnguardedWrites&) = delete;
    ScopedUnguardedWrites& operator=(const ScopedUnguardedWrites&) = delete;
    // The statements refused so far, in order.
    const QStringList& refused() const { return m_refused; }

private:
    QStringList m_refused;
};

}  // namespace ledgrix::test
