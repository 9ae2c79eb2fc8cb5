#include "shell/disk_restore.h"

#include "shell/disk_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zlib.h>

#include <memory>
#include <vector>

namespace ledgrix::shell {

namespace {

const QString UnfinishedText = QStringLiteral("This backup is unfinished and cannot be restored: ");
constexpr qint64 BlockSize = 64 * 1024;

// Inflates the gzip (or zlib) stream that `parts` hold one after the other
// into `target`; a stream of several gzip members unpacks to their bytes in order.
bool inflateParts(const QStringList& parts, const QString& target) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    z_stream zs{};
    // 15 window bits + 32: a gzip or a zlib header, told by the header itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return false;
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    QByteArray buffer(BlockSize, Qt::Uninitialized);
    int rc = Z_OK;
    bool started = false;  // a stream has begun and not yet ended
    for (const QString& path : parts) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        for (;;) {
            QByteArray chunk = in.read(BlockSize);
            if (chunk.isEmpty())
                break;
            zs.next_in = reinterpret_cast<Bytef*>(chunk.data());
            zs.avail_in = static_cast<uInt>(chunk.size());
            while (zs.avail_in > 0) {
                if (rc == Z_STREAM_END) {  // the next gzip member
                    if (inflateReset(&zs) != Z_OK)
                        return false;
                }
                started = true;
                zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
                zs.avail_out = static_cast<uInt>(buffer.size());
                rc = inflate(&zs, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END)
                    return false;
                const qint64 have = buffer.size() - static_cast<qint64>(zs.avail_out);
                if (out.write(buffer.constData(), have) != have)
                    return false;
                if (rc == Z_STREAM_END)
                    started = false;
            }
        }
    }
    // Output still held back once the input ran out.
    while (started && rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
        zs.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        const qint64 have = buffer.size() - static_cast<qint64>(zs.avail_out);
        if ((rc != Z_OK && rc != Z_STREAM_END) || out.write(buffer.constData(), have) != have || have == 0)
            break;
    }
    out.close();
    return rc == Z_STREAM_END && out.error() == QFileDevice::NoError;
}

bool joinParts(const QStringList& parts, const QString& target) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString& path : parts) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        for (QByteArray block = in.read(BlockSize); !block.isEmpty(); block = in.read(BlockSize))
            if (out.write(block) != block.size())
                return false;
    }
    out.close();
    return out.error() == QFileDevice::NoError;
}

// Copies `source` to `target`, giving the CRC-32 of the bytes copied; nullopt when it fails.
std::optional<quint32> copyWithCrc(const QString& source, const QString& target) {
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::nullopt;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (QByteArray block = in.read(BlockSize); !block.isEmpty(); block = in.read(BlockSize)) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), static_cast<uInt>(block.size()));
        if (out.write(block) != block.size())
            return std::nullopt;
    }
    out.close();
    if (in.error() != QFileDevice::NoError || out.error() != QFileDevice::NoError)
        return std::nullopt;
    return static_cast<quint32>(crc);
}

}  // namespace

DiskRestore::Result DiskRestore::refuse(Result result, const QString& message) {
    m_message = message;
    return result;
}

QString DiskRestore::partFile(const QString& workDir, std::size_t part) const {
    return QDir(workDir).filePath(QStringLiteral("%1.part").arg(part));
}

DiskRestore::Result DiskRestore::open(const QString& firstFolder) {
    m_catalog.reset();
    m_collected.clear();
    m_message.clear();
    m_files.clear();
    const QString catalogPath = QDir(firstFolder).filePath(QString::fromLatin1(BackupCatalog::FileName));
    if (!QFileInfo::exists(catalogPath))
        return refuse(Result::Unfinished, UnfinishedText + QStringLiteral("its catalog is missing on disk #1."));
    m_catalog = BackupCatalog::read(catalogPath);
    if (!m_catalog || !m_catalog->complete) {
        m_catalog.reset();
        return refuse(Result::Damaged, QStringLiteral("The catalog of this backup is damaged: ") + catalogPath);
    }
    m_collected.assign(static_cast<std::size_t>(m_catalog->disks), false);
    return Result::Restored;
}

DiskRestore::Result DiskRestore::collectDisk(int disk, const QString& folder, const QString& workDir) {
    if (!m_catalog)
        return refuse(Result::Failed, QStringLiteral("No backup is open."));
    if (!QFileInfo(folder).isDir())
        return refuse(Result::WrongDisk, QStringLiteral("Disk #%1 of this backup is not in %2.")
                                             .arg(disk)
                                             .arg(QDir::toNativeSeparators(QFileInfo(folder).absolutePath())));
    // The disk's marker holds the catalog's date; a marker of another number
    // is another disk of the backup.
    QFile marker(QDir(folder).filePath(DiskBackup::markerName(disk)));
    if (!marker.open(QIODevice::ReadOnly)) {
        const QStringList others = QDir(folder).entryList({QStringLiteral("_zyn_.*")}, QDir::Files);
        for (const QString& other : others) {
            bool ok = false;
            const int number = other.mid(6).toInt(&ok);
            if (ok && number != disk)
                return refuse(Result::WrongDisk,
                              QStringLiteral("This is disk #%1 of the backup, not disk #%2.").arg(number).arg(disk));
        }
        return refuse(Result::Unfinished, UnfinishedText + QStringLiteral("disk #%1 has no disk marker.").arg(disk));
    }
    if (QString::fromUtf8(marker.readAll()) != m_catalog->backupDate + QStringLiteral("\r\n"))
        return refuse(Result::WrongDisk, QStringLiteral("Disk #%1 belongs to another backup than the catalog.").arg(disk));

    if (!QDir().mkpath(workDir))
        return refuse(Result::Failed, QStringLiteral("Unable to create the folder ") + workDir);
    for (std::size_t i = 0; i < m_catalog->parts.size(); ++i) {
        const BackupCatalog::Part& part = m_catalog->parts[i];
        if (part.disk != disk - 1)
            continue;
        const QString path = QDir(folder).filePath(DiskBackup::copyName(part.name, m_catalog->compressed()));
        const QString damaged = QStringLiteral("The copy of %1 on disk #%2 is damaged.").arg(part.name).arg(disk);
        if (QFileInfo(path).size() != part.length || !part.crc)
            return refuse(Result::Damaged, damaged);
        const std::optional<quint32> crc = copyWithCrc(path, partFile(workDir, i));
        if (!crc || QFileInfo(partFile(workDir, i)).size() != part.length || *crc != *part.crc) {
            QFile::remove(partFile(workDir, i));
            return refuse(Result::Damaged, damaged);
        }
    }
    m_collected[static_cast<std::size_t>(disk - 1)] = true;
    return Result::Restored;
}

DiskRestore::Result DiskRestore::unpack(const QString& workDir, const QString& targetDir) {
    if (!m_catalog)
        return refuse(Result::Failed, QStringLiteral("No backup is open."));
    for (std::size_t d = 0; d < m_collected.size(); ++d)
        if (!m_collected[d])
            return refuse(Result::Failed, QStringLiteral("Disk #%1 of this backup has not been read.").arg(d + 1));
    if (!QDir().mkpath(targetDir))
        return refuse(Result::Failed, QStringLiteral("Unable to create the folder ") + targetDir);
    // Each file's parts in disk order.
    QStringList order;
    std::vector<QStringList> partsOf;
    for (std::size_t i = 0; i < m_catalog->parts.size(); ++i) {
        const QString& name = m_catalog->parts[i].name;
        qsizetype at = order.indexOf(name);
        if (at < 0) {
            order << name;
            partsOf.emplace_back();
            at = order.size() - 1;
        }
        partsOf[static_cast<std::size_t>(at)] << partFile(workDir, i);
    }
    const QDir target(targetDir);
    m_files.clear();
    for (qsizetype f = 0; f < order.size(); ++f) {
        const QString& name = order[f];
        const QString whole = target.filePath(name + QStringLiteral(".restoring"));
        const QStringList& parts = partsOf[static_cast<std::size_t>(f)];
        if (m_catalog->compressed() ? !inflateParts(parts, whole) : !joinParts(parts, whole)) {
            QFile::remove(whole);
            return refuse(m_catalog->compressed() ? Result::Damaged : Result::Failed,
                          m_catalog->compressed() ? QStringLiteral("The copy of %1 does not decompress.").arg(name)
                                                  : QStringLiteral("Unable to write ") + whole);
        }
        QFile::remove(target.filePath(name));
        if (!QFile::rename(whole, target.filePath(name))) {
            QFile::remove(whole);
            return refuse(Result::Failed, QStringLiteral("Unable to write ") + target.filePath(name));
        }
        m_files << name;
    }
    m_message = QStringLiteral("%1 files restored.").arg(m_files.size());
    return Result::Restored;
}

DiskRestore::Result DiskRestore::restore(const QStringList& diskFolders, const QString& targetDir) {
    m_files.clear();
    if (diskFolders.isEmpty())
        return refuse(Result::Failed, QStringLiteral("No backup folder is given."));
    if (const Result opened = open(diskFolders[0]); opened != Result::Restored)
        return opened;
    if (diskFolders.size() < m_catalog->disks)
        return refuse(Result::Failed, QStringLiteral("This backup has %1 disks; %2 are given.")
                                          .arg(m_catalog->disks)
                                          .arg(diskFolders.size()));
    // Every disk is looked at before anything is written to the target.
    for (int d = 1; d <= m_catalog->disks; ++d) {
        QFile marker(QDir(diskFolders[d - 1]).filePath(DiskBackup::markerName(d)));
        if (!marker.exists())
            return refuse(Result::Unfinished, UnfinishedText + QStringLiteral("disk #%1 has no disk marker.").arg(d));
    }
    const QString workDir = QDir(targetDir).filePath(QStringLiteral(".parts"));
    struct RemoveWork {
        QString dir;
        ~RemoveWork() { QDir(dir).removeRecursively(); }
    } removeWork{workDir};
    for (int d = 1; d <= m_catalog->disks; ++d) {
        const Result collected = collectDisk(d, diskFolders[d - 1], workDir);
        if (collected != Result::Restored) {
            QDir(workDir).removeRecursively();
            QDir().rmdir(targetDir);  // made for the parts only: a target that was not there stays away
            return collected == Result::WrongDisk ? Result::Damaged : collected;
        }
    }
    return unpack(workDir, targetDir);
}

}  // namespace ledgrix::shell
