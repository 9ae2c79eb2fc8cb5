/*
 * The child's verdict travels back as its exit code, which posixLockOf() waits for and maps to a
 * LockProbe.
 */
#include "support/posix_locks.h"

#include <QFile>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ledgrix::test {
namespace {

// Kept apart from the child's failure exits 1 and 2, which end up as ProbeFailed.
constexpr int HeldCode = 10;
constexpr int NotHeldCode = 11;

// Runs in the child: only async-signal-safe calls.
[[noreturn]] void probe(const char* path, pid_t parent) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ::_exit(1);
    struct flock lock {};
    // A write lock conflicts with shared locks too, so either kind is found.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file
    // A forked child does not inherit record locks, so the parent's lock conflicts here and l_pid
    // names the parent.
    if (::fcntl(fd, F_GETLK, &lock) != 0)
        ::_exit(2);
    ::_exit(lock.l_type != F_UNLCK && lock.l_pid == parent ? HeldCode : NotHeldCode);
}

}  // namespace

LockProbe posixLockOf(const QString& path) {
    // Encoded before the fork, since allocating memory in the child would not be
    // async-signal-safe.
    const QByteArray name = QFile::encodeName(path);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        return LockProbe::ProbeFailed;
    if (child == 0)
        probe(name.constData(), parent);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return LockProbe::ProbeFailed;
    switch (WEXITSTATUS(status)) {
    case HeldCode: return LockProbe::Held;
    case NotHeldCode: return LockProbe::NotHeld;
    default: return LockProbe::ProbeFailed;
    }
}

}  // namespace ledgrix::test
