/*
 * Parses the text catalog of a backup into a list of parts, each tied to its disk. The reader goes
 * line by line and carries two pieces of state: the number of disks seen so far and the last part
 * added, to which a checksum line belongs. Lines it does not recognize are skipped.
 */
#include "shell/backup_catalog.h"

#include <QFile>
#include <QStringList>

namespace ledgrix::shell {

std::optional<BackupCatalog> BackupCatalog::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (lines.isEmpty() || lines[0] != QLatin1String("#!DravNoBackup"))
        return std::nullopt;
    BackupCatalog c;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(QLatin1String("BackupDate ")))
            c.backupDate = line.mid(11);
        else if (line.startsWith(QLatin1String("DataSet ")))
            c.dataSet = line.mid(8);
        else if (line.startsWith(QLatin1String("DataSize "))) {
            bool ok = false;
            // An unreadable size leaves dataSize unset and does not reject the catalog.
            const std::int64_t size = line.mid(9).toLongLong(&ok);
            if (ok)
                c.dataSize = size;
        } else if (line == QLatin1String("Compression none"))
            c.compression = Compression::None;
        else if (line == QLatin1String("Compression gzip"))
            c.compression = Compression::Gzip;
        else if (line == QLatin1String("Compression zlib"))
            c.compression = Compression::Zlib;
        else if (line == QLatin1String("NewDisk"))
            ++c.disks;
        else if (line.startsWith(QLatin1String("  File "))) {
            // The last bar counts, so a name may contain one: "  File a | b.db | 512" has its bar
            // at 15, giving the name "a | b.db" and length 512.
            const qsizetype bar = line.lastIndexOf(QStringLiteral(" | "));
            bool ok = false;
            Part part;
            part.name = line.mid(7, bar - 7);
            part.length = line.mid(bar + 3).toLongLong(&ok);
            // A part needs a bar, a numeric length and a disk begun before it.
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
            // Without this line the catalog is still returned, with complete left false.
            c.complete = true;
            break;
        }
    }
    return c;
}

std::int64_t BackupCatalog::bytesOnDisks() const {
    std::int64_t bytes = 0;
    for (const Part& part : parts)
        bytes += part.length;
    return bytes;
}

}  // namespace ledgrix::shell
