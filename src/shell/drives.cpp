#include "shell/drives.h"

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

}  // namespace ledgrix::shell
