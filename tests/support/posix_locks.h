#pragma once
// Whether this process still holds a POSIX lock on a file, asked without
// touching the file here: any close of a descriptor of the file in this
// process would drop the very locks asked about. A forked child opens the
// file and asks fcntl(F_GETLK) whether a write lock on the whole file would
// conflict; a lock of this process is the one that stands in the way.

#include <QString>
#include <ostream>

namespace ledgrix::test {

enum class LockProbe { Held, NotHeld, ProbeFailed };

LockProbe posixLockOf(const QString& path);
inline void PrintTo(LockProbe probe, std::ostream* out) {
    *out << (probe == LockProbe::Held ? "held" : probe == LockProbe::NotHeld ? "not held" : "probe failed");
}
// Shorthand for the usual question.
inline bool holdsPosixLock(const QString& path) { return posixLockOf(path) == LockProbe::Held; }

}  // namespace ledgrix::test
