#pragma once
// The destination of a backup: a drive (or a directory standing for one) whose
// medium the user changes between disks. The backup asks it for the root of
// the medium in it now and for its size and free space; tests stand a small
// capacity on a temporary directory.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ledgrix::shell {

class BackupDrive {
public:
    virtual ~BackupDrive() = default;
    // Root folder of the medium now in the drive.
    virtual QString root() const = 0;
    // Size of that medium in bytes; 0 or less when the drive holds none.
    virtual std::int64_t totalBytes() const = 0;
    virtual std::int64_t freeBytes() const = 0;
};

// A drive or directory of the file system, measured by the file system.
class FileSystemDrive final : public BackupDrive {
public:
    explicit FileSystemDrive(QString root) : m_root(std::move(root)) {}
    QString root() const override { return m_root; }
    std::int64_t totalBytes() const override;
    std::int64_t freeBytes() const override;

private:
    QString m_root;
};

// The removable media mounted for `user` among `mountPoints`: those the
// desktop's mounter puts under /media/<user>/ and /run/media/<user>/, sorted.
QStringList userMedia(const QStringList& mountPoints, const QString& user);

// What a backup is proposed to go to (and a restore to come from): the
// removable media mounted for the user running the program, else the home
// folder.
QStringList backupDestinations();

// Mount points of the mounted file systems whose root the user can read, for
// the source drive box of the backup dialog.
QStringList readableFileSystems();

}  // namespace ledgrix::shell
