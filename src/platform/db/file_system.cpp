#include "platform/db/file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ledgrix::db {

namespace {

// statfs f_type values of the network, cluster and FUSE file systems
// (linux/magic.h and the file systems' own sources).
constexpr std::array<std::uint32_t, 17> NetworkTypes = {
    0x6969,      // NFS
    0x517B,      // SMB (smbfs)
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2/SMB3
    0x65735546,  // FUSE (sshfs, GlusterFS, davfs, ...)
    0x73757245,  // Coda
    0x5346414F,  // AFS (OpenAFS)
    0x6B414653,  // kAFS
    0x564C,      // NCP (NetWare)
    0x01021997,  // 9P (virtual machine and WSL shares)
    0x00C36400,  // Ceph
    0x01161970,  // GFS2
    0x7461636F,  // OCFS2
    0x0BD00BD0,  // Lustre
    0x47504653,  // GPFS
    0x20030528,  // OrangeFS
    0x786F4256,  // VirtualBox shared folders
};

FileSystemTypeHook& typeHook() {
    static FileSystemTypeHook hook;
    return hook;
}

LockCheckHook& lockHook() {
    static LockCheckHook hook;
    return hook;
}

constexpr int LockSeenCode = 10;
constexpr int LockNotSeenCode = 11;

struct flock oneByteWriteLock() {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

// Runs in the forked child: only async-signal-safe calls.
[[noreturn]] void tryTheSameLock(const char* path) {
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) ::_exit(1);
    struct flock lock = oneByteWriteLock();
    if (::fcntl(fd, F_SETLK, &lock) == 0) ::_exit(LockNotSeenCode);
    ::_exit(errno == EAGAIN || errno == EACCES ? LockSeenCode : 2);
}

}  // namespace

LockCheck checkLocksReachFiles(const QString& directory) {
    QTemporaryFile file(QDir(directory).filePath(QStringLiteral(".ledgrix-lock-check-XXXXXX")));
    if (!file.open()) return LockCheck::NotTried;
    const QByteArray path = QFile::encodeName(file.fileName());
    struct flock lock = oneByteWriteLock();
    if (::fcntl(file.handle(), F_SETLK, &lock) != 0) return LockCheck::NotSeen;
    const pid_t child = ::fork();
    if (child < 0) return LockCheck::NotTried;
    if (child == 0) tryTheSameLock(path.constData());
    int status = 0;
    pid_t waited = 0;
    do waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != child || !WIFEXITED(status)) return LockCheck::NotTried;
    switch (WEXITSTATUS(status)) {
    case LockSeenCode: return LockCheck::Seen;
    case LockNotSeenCode: return LockCheck::NotSeen;
    default: return LockCheck::NotSeen;  // the second process could not even try the lock
    }
}

LockCheck lockCheckFor(const QString& directory) {
    if (const LockCheckHook& hook = lockHook()) return hook(directory);
    return checkLocksReachFiles(directory);
}

void setLockCheckHook(LockCheckHook hook) { lockHook() = std::move(hook); }

std::optional<std::int64_t> fileSystemType(const QString& directory) {
    if (const FileSystemTypeHook& hook = typeHook()) return hook(directory);
    struct statfs info {};
    if (statfs(QFile::encodeName(directory).constData(), &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.f_type);
}

bool isNetworkFileSystem(std::int64_t type) {
    // f_type is a signed word: a magic with its top bit set may come negative.
    const auto magic = static_cast<std::uint32_t>(type);
    return std::find(NetworkTypes.begin(), NetworkTypes.end(), magic) != NetworkTypes.end();
}

JournalMode journalModeForFileSystem(std::optional<std::int64_t> type) {
    return type && isNetworkFileSystem(*type) ? JournalMode::RollbackJournal : JournalMode::WriteAheadLog;
}

JournalMode journalModeFor(const QString& directory) { return journalModeForFileSystem(fileSystemType(directory)); }

void setFileSystemTypeHook(FileSystemTypeHook hook) { typeHook() = std::move(hook); }

}  // namespace ledgrix::db
