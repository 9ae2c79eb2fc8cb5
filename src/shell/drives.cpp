/*
 * Measures a backup drive and lists the places a backup can go to or be read from, asking
 * QStorageInfo afresh on each call so that a changed medium is seen. backupDestinations() passes
 * the mounted volumes through userMedia() and falls back to the home folder, so its list is never
 * empty.
 */
#include "shell/drives.h"

#include <QDir>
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

QStringList userMedia(const QStringList& mountPoints, const QString& user) {
    QStringList media;
    // Without a name the folders below would not be those of one user.
    if (user.isEmpty())
        return media;
    // The closing slash keeps user "ann" from matching "/media/anna/USB".
    const QStringList roots = {QStringLiteral("/media/") + user + QLatin1Char('/'),
                               QStringLiteral("/run/media/") + user + QLatin1Char('/')};
    // The size check leaves out a path that is only the root folder itself.
    for (const QString& path : mountPoints)
        for (const QString& root : roots)
            if (path.startsWith(root) && path.size() > root.size() && !media.contains(path)) {
                media << path;
                break;
            }
    media.sort();
    return media;
}

QStringList backupDestinations() {
    QStringList mountPoints;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            mountPoints << volume.rootPath();
    QString user = qEnvironmentVariable("USER");
    // Without USER, the last part of the home path serves: "/home/ann" gives "ann".
    if (user.isEmpty())
        user = QFileInfo(QDir::homePath()).fileName();
    QStringList destinations = userMedia(mountPoints, user);
    if (destinations.isEmpty())
        destinations << QDir::homePath();
    return destinations;
}

QStringList readableFileSystems() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QFileInfo root(volume.rootPath());
        // A folder needs the execute right to be entered as well as the read right to be listed.
        if (volume.isValid() && volume.isReady() && root.isReadable() && root.isExecutable()
            && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    roots.sort();
    return roots;
}

}  // namespace ledgrix::shell
