#pragma once
// Every test program fails the test under way when the program writes the
// data set outside a write transaction (unguarded_writes.cpp). A test of that
// refusal itself takes the writes in instead, for as long as it lives.
#include <QString>
#include <QStringList>

namespace ledgrix::test {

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
