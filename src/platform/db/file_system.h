#pragma once
// How a data set's file may be shared depends on the file system that holds
// it. SQLite's write-ahead log keeps its index in shared memory, which only
// programs on one computer share: on a network file system two computers
// would each keep their own index and corrupt the data set. There the data
// set is opened in rollback-journal mode, which needs only the byte-range
// locks the network file system passes on to the server.
//
// The file system is told by statfs(2)'s f_type: NFS, SMB/CIFS and the other
// network and cluster file systems, and every FUSE file system (sshfs,
// GlusterFS, network drives mounted through FUSE), count as network ones.
//
// The rollback journal is only as safe as those locks: a mount whose locks
// do not reach the file for each program (NFS mounted nolock, SMB with nobrl,
// a FUSE file system that takes every program's locks as its own) lets two
// programs write at once. Before a data set on a network drive opens for
// writing, a second process checks that a lock this program takes is seen.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace ledgrix::db {

enum class JournalMode {
    WriteAheadLog,    // one computer: readers never wait for a writer
    RollbackJournal,  // several computers through the file system's locks
};

// The f_type statfs(2) gives for the file system holding `directory`;
// nullopt when it cannot be read (no such directory).
std::optional<std::int64_t> fileSystemType(const QString& directory);
// Whether a file system of statfs type `type` is a network or FUSE one.
bool isNetworkFileSystem(std::int64_t type);
// The mode a data set on a file system of that type opens in (an unknown
// type: the write-ahead log, as on a local disk).
JournalMode journalModeForFileSystem(std::optional<std::int64_t> type);
// The mode a data set in `directory` opens in.
JournalMode journalModeFor(const QString& directory);

// Stands in for statfs where a test needs another file system than the one
// its temporary directory lies on. nullptr (the default): statfs decides.
using FileSystemTypeHook = std::function<std::optional<std::int64_t>(const QString& directory)>;
void setFileSystemTypeHook(FileSystemTypeHook hook);

enum class LockCheck {
    Seen,     // a second process meets the lock this program took
    NotSeen,  // it does not, or no lock could be taken: programs would write at once
    NotTried, // no file could be made in the folder to try (a folder this user may not write to)
};
// Takes a write lock on one byte of a file of its own in `directory` and asks
// a second process (forked) whether it may take the same lock. The file is
// removed again; the data set's own files are never opened here (any close of
// them in this process would drop SQLite's locks).
LockCheck checkLocksReachFiles(const QString& directory);
// The check a data set's open runs: checkLocksReachFiles, or the hook.
LockCheck lockCheckFor(const QString& directory);
// Stands in for the check where a test needs a drive whose locks do not
// work. nullptr (the default): the real check.
using LockCheckHook = std::function<LockCheck(const QString& directory)>;
void setLockCheckHook(LockCheckHook hook);

}  // namespace ledgrix::db
