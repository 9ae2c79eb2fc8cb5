#include "shell/disk_restore.h"

#include "shell/disk_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zlib.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ledgrix::shell {

namespace {

const QString UnfinishedText = QStringLiteral("This backup is unfinished and cannot be restored: ");

struct CatalogPart {
    QString name;
    std::int64_t length = 0;
    std::optional<quint32> crc;
    int disk = 0;  // 0-based
};

struct Catalog {
    QString backupDate;
    bool compressed = true;
    int disks = 0;
    std::vector<CatalogPart> parts;
    bool complete = false;  // ends with "EndFiles"
};

std::optional<Catalog> readCatalog(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (lines.isEmpty() || lines[0] != QLatin1String("#!DravNoBackup"))
        return std::nullopt;
    Catalog c;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(QLatin1String("BackupDate ")))
            c.backupDate = line.mid(11);
        else if (line == QLatin1String("Compression none"))
            c.compressed = false;
        else if (line == QLatin1String("NewDisk"))
            ++c.disks;
        else if (line.startsWith(QLatin1String("  File "))) {
            const qsizetype bar = line.lastIndexOf(QStringLiteral(" | "));
            bool ok = false;
            CatalogPart part;
            part.name = line.mid(7, bar - 7);
            part.length = line.mid(bar + 3).toLongLong(&ok);
            if (bar < 0 || !ok || c.disks == 0)
                return std::nullopt;
            part.disk = c.disks - 1;
            c.parts.push_back(part);
        } else if (line.startsWith(QLatin1String("  Sum ")) && !c.parts.empty()) {
            bool ok = false;
            c.parts.back().crc = line.mid(6).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
        } else if (line == QLatin1String("EndFiles")) {
            c.complete = true;
            break;
        }
    }
    return c;
}

// Inflates the gzip stream of `source` into `target`.
bool inflateFile(const QString& source, const QString& target) {
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return false;
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        QByteArray chunk = in.read(64 * 1024);
        if (chunk.isEmpty())
            return false;  // the stream ends early
        zs.next_in = reinterpret_cast<Bytef*>(chunk.data());
        zs.avail_in = static_cast<uInt>(chunk.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
            zs.avail_out = static_cast<uInt>(buffer.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END)
                return false;
            const qint64 have = buffer.size() - static_cast<qint64>(zs.avail_out);
            if (out.write(buffer.constData(), have) != have)
                return false;
        } while (zs.avail_out == 0 && rc != Z_STREAM_END);
    }
    out.close();
    return out.error() == QFileDevice::NoError;
}

}  // namespace

DiskRestore::Result DiskRestore::refuse(Result result, const QString& message) {
    m_message = message;
    return result;
}

DiskRestore::Result DiskRestore::restore(const QStringList& diskFolders, const QString& targetDir) {
    m_message.clear();
    m_files.clear();
    if (diskFolders.isEmpty())
        return refuse(Result::Failed, QStringLiteral("No backup folder is given."));
    const QString catalogPath = QDir(diskFolders[0]).filePath(QStringLiteral("_lxbu.dat"));
    if (!QFileInfo::exists(catalogPath))
        return refuse(Result::Unfinished, UnfinishedText + QStringLiteral("its catalog is missing on disk #1."));
    const std::optional<Catalog> catalog = readCatalog(catalogPath);
    if (!catalog || !catalog->complete)
        return refuse(Result::Damaged, QStringLiteral("The catalog of this backup is damaged: ") + catalogPath);
    m_compressed = catalog->compressed;
    if (diskFolders.size() < catalog->disks)
        return refuse(Result::Failed, QStringLiteral("This backup has %1 disks; %2 are given.")
                                          .arg(catalog->disks)
                                          .arg(diskFolders.size()));

    // Every disk finished: its marker holds the catalog's date.
    for (int d = 0; d < catalog->disks; ++d) {
        QFile marker(QDir(diskFolders[d]).filePath(DiskBackup::markerName(d + 1)));
        if (!marker.open(QIODevice::ReadOnly))
            return refuse(Result::Unfinished, UnfinishedText + QStringLiteral("disk #%1 has no disk marker.").arg(d + 1));
        if (QString::fromUtf8(marker.readAll()) != catalog->backupDate + QStringLiteral("\r\n"))
            return refuse(Result::Damaged,
                          QStringLiteral("Disk #%1 belongs to another backup than the catalog.").arg(d + 1));
    }
    // Every part whole.
    for (const CatalogPart& part : catalog->parts) {
        const QString path = QDir(diskFolders[part.disk]).filePath(DiskBackup::copyName(part.name, m_compressed));
        if (QFileInfo(path).size() != part.length || !part.crc || DiskBackup::crcOf(path, 0, part.length) != part.crc)
            return refuse(Result::Damaged, QStringLiteral("The copy of %1 on disk #%2 is damaged.").arg(part.name).arg(part.disk + 1));
    }

    if (!QDir().mkpath(targetDir))
        return refuse(Result::Failed, QStringLiteral("Unable to create the folder ") + targetDir);
    // Join each file's parts in disk order, then decompress or take it as it is.
    std::vector<QString> order;
    std::map<QString, std::vector<const CatalogPart*>> byName;
    for (const CatalogPart& part : catalog->parts) {
        if (!byName.count(part.name))
            order.push_back(part.name);
        byName[part.name].push_back(&part);
    }
    const QDir target(targetDir);
    for (const QString& name : order) {
        const QString joined = target.filePath(name + QStringLiteral(".joining"));
        const QString whole = target.filePath(name + QStringLiteral(".restoring"));
        auto cleanUp = [&] {
            QFile::remove(joined);
            QFile::remove(whole);
        };
        {
            QFile out(joined);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return refuse(Result::Failed, QStringLiteral("Unable to write ") + joined);
            for (const CatalogPart* part : byName[name]) {
                QFile in(QDir(diskFolders[part->disk]).filePath(DiskBackup::copyName(name, m_compressed)));
                if (!in.open(QIODevice::ReadOnly) || out.write(in.readAll()) != part->length) {
                    out.close();
                    cleanUp();
                    return refuse(Result::Failed, QStringLiteral("Unable to join the copies of ") + name);
                }
            }
            out.close();
        }
        if (m_compressed) {
            if (!inflateFile(joined, whole)) {
                cleanUp();
                return refuse(Result::Damaged, QStringLiteral("The copy of %1 does not decompress.").arg(name));
            }
            QFile::remove(joined);
        } else if (!QFile::rename(joined, whole)) {
            cleanUp();
            return refuse(Result::Failed, QStringLiteral("Unable to write ") + whole);
        }
        QFile::remove(target.filePath(name));
        if (!QFile::rename(whole, target.filePath(name))) {
            cleanUp();
            return refuse(Result::Failed, QStringLiteral("Unable to write ") + target.filePath(name));
        }
        m_files << name;
    }
    m_message = QStringLiteral("%1 files restored.").arg(m_files.size());
    return Result::Restored;
}

}  // namespace ledgrix::shell
