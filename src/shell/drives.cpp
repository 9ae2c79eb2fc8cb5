#include "shell/drives.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace ledgrix::shell {

std::int64_t FileSystemDrive::totalBytes() const {
    const QStorageInfo info(m_root);
    return info.isValid() && info.isReady() ? info.bytesTotal() : 0;
}

std::int64_t FileSystemDrive::freeBytes() const {
    const QStorageInfo info(m_root);
    return info.isValid() && info.isReady() ? info.bytesAvailable() : 0;
}

QStringList removableDrives() {
    // Removable media are mounted under these folders by the desktop's mounter.
    static const QStringList mediaRoots = {QStringLiteral("/media/"), QStringLiteral("/run/media/"),
                                           QStringLiteral("/mnt/")};
    QStringList drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString path = volume.rootPath();
        for (const QString& prefix : mediaRoots)
            if (path.startsWith(prefix)) {
                drives << path;
                break;
            }
    }
    drives.sort();
    return drives;
}

QStringList readableFileSystems() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QFileInfo root(volume.rootPath());
        if (volume.isValid() && volume.isReady() && root.isReadable() && root.isExecutable()
            && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    roots.sort();
    return roots;
}

}  // namespace ledgrix::shell
