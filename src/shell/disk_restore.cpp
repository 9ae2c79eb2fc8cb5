/*
 * Restores a multi-disk backup in two stages: the parts of each disk are copied into a work folder
 * and checked against the catalog, then each file is put together from its parts and renamed into
 * the target folder. open() comes first, since it loads the catalog the other steps read;
 * collectDisk() follows for each disk, and unpack() refuses to start while a disk is outstanding.
 * restore() runs the whole sequence over a list of folders, after looking at the markers and the
 * free room. Failures come back as a Result with the reason in m_message; the file helpers report
 * a Copied value, whose WriteFailed becomes NoRoom.
 */
#include "shell/disk_restore.h"

#include "shell/disk_backup.h"
#include "shell/gzip_parts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ledgrix::shell {

namespace {

const QString UnfinishedText = QStringLiteral("This backup is unfinished and cannot be restored: ");
// Reads and writes of a whole megabyte: the unpacking runs at the speed of
// zlib, not of the calls.
constexpr qint64 BlockSize = 1024 * 1024;

using Copied = StreamResult;

// Inflates the zlib stream of earlier versions' backups, which `parts` hold
// one after the other (cut anywhere), into `target`.
Copied inflateParts(const QStringList& parts, const QString& target) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Copied::WriteFailed;
    z_stream zs{};
    // 15 window bits + 32: a gzip or a zlib header, told by the header itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return Copied::BadData;
    // Frees zlib's state on every return below. It is set up only after inflateInit2 has
    // succeeded, as there is nothing to free before that.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    QByteArray input(BlockSize, Qt::Uninitialized);
    QByteArray buffer(BlockSize, Qt::Uninitialized);
    // Kept across chunks and parts, because a cut may fall anywhere: a stream begun in one part
    // can end in the next.
    int rc = Z_OK;
    bool started = false;  // a stream has begun and not yet ended
    auto writeOut = [&] {
        // avail_out is the space inflate left unused: if 48,576 of the 1,048,576 bytes are left,
        // 1,000,000 are written.
        const qint64 have = buffer.size() - static_cast<qint64>(zs.avail_out);
        return out.write(buffer.constData(), have) == have;
    };
    for (const QString& path : parts) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return Copied::ReadFailed;
        for (;;) {
            const qint64 got = in.read(input.data(), input.size());
            if (got < 0)
                return Copied::ReadFailed;
            if (got == 0)
                break;
            zs.next_in = reinterpret_cast<Bytef*>(input.data());
            zs.avail_in = static_cast<uInt>(got);
            // One chunk of input may unpack to many buffers of output, so it is fed until zlib has
            // taken all of it. Output zlib still holds then comes out with the next chunk, or in
            // the loop after the last part.
            while (zs.avail_in > 0) {
                // The reset waits until more input is there. After the last member rc therefore
                // stays Z_STREAM_END, which the check at the end asks for.
                if (rc == Z_STREAM_END) {  // the next gzip member
                    if (inflateReset(&zs) != Z_OK)
                        return Copied::BadData;
                }
                started = true;
                zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
                zs.avail_out = static_cast<uInt>(buffer.size());
                rc = inflate(&zs, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END)
                    return Copied::BadData;
                if (!writeOut())
                    return Copied::WriteFailed;
                if (rc == Z_STREAM_END)
                    started = false;
            }
        }
    }
    // Output still held back once the input ran out.
    while (started && rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
        zs.avail_out = static_cast<uInt>(buffer.size());
        // With no input left, inflate returns Z_BUF_ERROR once it can get no further. That leaves
        // the loop with rc other than Z_STREAM_END, so a stream cut short ends as BadData.
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        if (!writeOut())
            return Copied::WriteFailed;
        if (buffer.size() == static_cast<qint64>(zs.avail_out))
            break;
    }
    // Parts without a single byte end here too: rc is still Z_OK from its start value.
    if (rc != Z_STREAM_END)
        return Copied::BadData;
    // Bytes may still wait in QFile's buffer, so a full disk can show only at the flush or the
    // close. Without these checks a short file would pass as Done.
    if (!out.flush())
        return Copied::WriteFailed;
    out.close();
    return out.error() == QFileDevice::NoError ? Copied::Done : Copied::WriteFailed;
}

// For backups stored without compression: the parts' bytes are written one after the other, in the
// order of `parts`.
Copied joinParts(const QStringList& parts, const QString& target) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Copied::WriteFailed;
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (const QString& path : parts) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return Copied::ReadFailed;
        // read() gives 0 at the end and -1 on an error. The loop ends only on 0, so that an error
        // reaches the check inside and is not taken for the end of the part.
        for (qint64 got = in.read(block.data(), block.size()); got != 0; got = in.read(block.data(), block.size())) {
            if (got < 0)
                return Copied::ReadFailed;
            if (out.write(block.constData(), got) != got)
                return Copied::WriteFailed;
        }
    }
    if (!out.flush())
        return Copied::WriteFailed;
    out.close();
    return out.error() == QFileDevice::NoError ? Copied::Done : Copied::WriteFailed;
}

// Copies `source` to `target`, giving the CRC-32 of the bytes copied in `crc`.
Copied copyWithCrc(const QString& source, const QString& target, quint32& crc) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Copied::ReadFailed;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Copied::WriteFailed;
    uLong sum = crc32(0L, Z_NULL, 0);
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (qint64 got = in.read(block.data(), block.size()); got != 0; got = in.read(block.data(), block.size())) {
        if (got < 0)
            return Copied::ReadFailed;
        // The sum is taken from the same block that is written, so the source is read only once.
        sum = crc32(sum, reinterpret_cast<const Bytef*>(block.constData()), static_cast<uInt>(got));
        if (out.write(block.constData(), got) != got)
            return Copied::WriteFailed;
    }
    if (!out.flush())
        return Copied::WriteFailed;
    out.close();
    if (out.error() != QFileDevice::NoError)
        return Copied::WriteFailed;
    // Set only on success; after any other result the caller's value is unchanged.
    crc = static_cast<quint32>(sum);
    return Copied::Done;
}

}  // namespace

// Climbs from `dir` to the nearest folder that exists, because a target not yet made has no file
// system to ask about. The climb ends at the root, whose absolutePath() is itself.
std::int64_t DiskRestore::freeBytesAt(const QString& dir) {
    QString existing = QDir(dir).absolutePath();
    while (!QFileInfo(existing).isDir() && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    QStorageInfo storage(existing);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

// Sets the message and hands the result back, so a caller can refuse in one return statement.
DiskRestore::Result DiskRestore::refuse(Result result, const QString& message) {
    m_message = message;
    return result;
}

// Free room is rounded down and the need up, so a real shortage shows as one: 10.5 MB needed with
// 10.2 MB free reads "11 MB needed, 10 MB free". When a write failed although 5 MB were needed and
// 8 MB are free, the text says "more than 8 MB needed". An unknown free size of -1 counts as 0.
QString DiskRestore::roomText(std::int64_t needed, bool known, std::int64_t free) {
    constexpr std::int64_t MB = 1024 * 1024;
    const std::int64_t freeMb = std::max<std::int64_t>(free, 0) / MB;
    const std::int64_t neededMb = (needed + MB - 1) / MB;
    const QString need = known && neededMb > freeMb
                             ? QStringLiteral("%1 MB needed").arg(neededMb)
                             : QStringLiteral("more than %1 MB needed").arg(std::max(needed / MB, freeMb));
    return QStringLiteral("There is not enough room on the disk of the data directory to restore this backup "
                          "(%1, %2 MB free).")
        .arg(need)
        .arg(freeMb);
}

// A figure from setRoomNeeded() wins, and without a catalog the need is 0. Otherwise the parts and
// the files lie on the disk together: 300 MB of parts that unpack to 900 MB need 1200 MB. Without
// dataSize the parts are counted twice, here 600 MB.
std::int64_t DiskRestore::roomNeeded() const {
    if (m_roomNeeded >= 0 || !m_catalog)
        return std::max<std::int64_t>(m_roomNeeded, 0);
    const std::int64_t parts = m_catalog->bytesOnDisks();
    return parts + m_catalog->dataSize.value_or(parts);
}

// Stored files are as long as their parts, so without compression the figure is exact even when
// the catalog gives no dataSize.
bool DiskRestore::roomNeededKnown() const {
    return !m_catalog || m_catalog->dataSize || !m_catalog->compressed();
}

std::optional<QString> DiskRestore::roomShortIn(const QString& dir) const {
    const std::int64_t free = freeBytesAt(dir);
    // Free room that cannot be told (-1) does not stop the restore; a full disk then shows as a
    // failed write.
    if (free >= 0 && free < roomNeeded())
        return roomText(roomNeeded(), roomNeededKnown(), free);
    return std::nullopt;
}

QString DiskRestore::noRoomText(const QString& dir) const {
    return roomText(roomNeeded(), roomNeededKnown(), freeBytesAt(dir));
}

DiskRestore::Result DiskRestore::noRoom(const QString& dir) {
    // The caller tells it again once what the restore wrote is removed.
    return refuse(Result::NoRoom, noRoomText(dir));
}

// `part` is the index in the whole catalog and not within one disk, so parts of different disks
// never share a name. unpack() finds the files again by the same index.
QString DiskRestore::partFile(const QString& workDir, std::size_t part) const {
    return QDir(workDir).filePath(QStringLiteral("%1.part").arg(part));
}

// Drops all state of an earlier backup, including a figure given to setRoomNeeded(), which
// therefore has to be set after this call. Here Restored means only that the catalog was read.
DiskRestore::Result DiskRestore::open(const QString& firstFolder) {
    m_catalog.reset();
    m_roomNeeded = -1;
    m_collected.clear();
    m_message.clear();
    m_files.clear();
    const QString catalogPath = QDir(firstFolder).filePath(QString::fromLatin1(BackupCatalog::FileName));
    if (!QFileInfo::exists(catalogPath))
        return refuse(Result::Unfinished, UnfinishedText + QStringLiteral("its catalog is missing on disk #1."));
    m_catalog = BackupCatalog::read(catalogPath);
    if (!m_catalog || !m_catalog->complete) {
        // An incomplete catalog is dropped, so that collectDisk() and unpack() see no backup as
        // open.
        m_catalog.reset();
        return refuse(Result::Damaged, QStringLiteral("The catalog of this backup is damaged: ") + catalogPath);
    }
    m_collected.assign(static_cast<std::size_t>(m_catalog->disks), false);
    return Result::Restored;
}

// May be called again for the same disk after a refusal, since copying truncates what is in the
// work folder. `disk` runs from 1 to the catalog's number of disks.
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
            // The number follows the six characters of "_zyn_.", so "_zyn_.3" gives 3. A name
            // whose rest is no number is passed over.
            const int number = other.mid(6).toInt(&ok);
            if (ok && number != disk)
                return refuse(Result::WrongDisk,
                              QStringLiteral("This is disk #%1 of the backup, not disk #%2.").arg(number).arg(disk));
        }
        return refuse(Result::Unfinished, UnfinishedText + QStringLiteral("disk #%1 has no disk marker.").arg(disk));
    }
    // The whole content has to match, line end included.
    if (QString::fromUtf8(marker.readAll()) != m_catalog->backupDate + QStringLiteral("\r\n"))
        return refuse(Result::WrongDisk, QStringLiteral("Disk #%1 belongs to another backup than the catalog.").arg(disk));

    if (!QDir().mkpath(workDir))
        return refuse(Result::Failed, QStringLiteral("Unable to create the folder ") + workDir);
    for (std::size_t i = 0; i < m_catalog->parts.size(); ++i) {
        const BackupCatalog::Part& part = m_catalog->parts[i];
        // The catalog counts disks from 0, the callers from 1.
        if (part.disk != disk - 1)
            continue;
        const QString path = QDir(folder).filePath(DiskBackup::copyName(part.name, m_catalog->compressed()));
        const QString damaged = QStringLiteral("The copy of %1 on disk #%2 is damaged.").arg(part.name).arg(disk);
        // QFileInfo gives size 0 for a missing file, so a missing copy of a part with bytes is
        // refused here. A part without a CRC in the catalog cannot be checked and counts as
        // damaged.
        if (QFileInfo(path).size() != part.length || !part.crc)
            return refuse(Result::Damaged, damaged);
        quint32 crc = 0;
        const Copied copied = copyWithCrc(path, partFile(workDir, i), crc);
        // Told apart before the checks below, because a failed write says nothing about the backup
        // itself.
        if (copied == Copied::WriteFailed) {
            QFile::remove(partFile(workDir, i));
            return noRoom(workDir);
        }
        // The size is read back from the copy in the work folder, while the CRC covers the bytes
        // read from the disk.
        if (copied != Copied::Done || QFileInfo(partFile(workDir, i)).size() != part.length || crc != *part.crc) {
            QFile::remove(partFile(workDir, i));
            return refuse(Result::Damaged, damaged);
        }
    }
    // Reached only when every part of this disk has passed; unpack() relies on it.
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
    // Runs parallel to `order`. Catalog parts a, b, a give order {a, b} and the lists {0.part,
    // 2.part} and {1.part}.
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
        // Gzip is asked for first because compressed() alone does not tell it from the single zlib
        // stream of earlier backups.
        const Copied copied = m_catalog->compression == BackupCatalog::Compression::Gzip ? unpackGzipParts(parts, whole)
                              : m_catalog->compressed()                                   ? inflateParts(parts, whole)
                                                                                          : joinParts(parts, whole);
        if (copied != Copied::Done) {
            QFile::remove(whole);
            if (copied == Copied::WriteFailed)
                return noRoom(targetDir);
            if (copied == Copied::ReadFailed)
                return refuse(Result::Failed, QStringLiteral("Unable to read the copy of %1 in the work folder.").arg(name));
            return refuse(Result::Damaged, QStringLiteral("The copy of %1 does not decompress.").arg(name));
        }
        // QFile::rename does not overwrite, so a file already under this name has to go first. By
        // now its replacement is whole.
        QFile::remove(target.filePath(name));
        if (!QFile::rename(whole, target.filePath(name))) {
            QFile::remove(whole);
            return refuse(Result::Failed, QStringLiteral("Unable to write ") + target.filePath(name));
        }
        // Added once the file is in place, so after a failure the list names the files already
        // restored.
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
    // More folders than disks are accepted; the extra ones are not looked at.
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
    if (const std::optional<QString> short_ = roomShortIn(targetDir))
        return refuse(Result::NoRoom, *short_);
    // Inside the target, so that parts and files share one disk and a single look at its free room
    // covers both.
    const QString workDir = QDir(targetDir).filePath(QStringLiteral(".parts"));
    // Removes the work folder on every way out from here, success included.
    struct RemoveWork {
        QString dir;
        ~RemoveWork() { QDir(dir).removeRecursively(); }
    } removeWork{workDir};
    for (int d = 1; d <= m_catalog->disks; ++d) {
        const Result collected = collectDisk(d, diskFolders[d - 1], workDir);
        if (collected != Result::Restored) {
            // Not left to removeWork, which runs only at the return: rmdir takes only an empty
            // folder, and the room free is to be measured with the parts gone.
            QDir(workDir).removeRecursively();
            QDir().rmdir(targetDir);  // made for the parts only: a target that was not there stays away
            if (collected == Result::NoRoom)
                m_message = noRoomText(targetDir);
            // The folders are fixed here and no other disk can be asked for, so WrongDisk becomes
            // Damaged. The message still names the wrong disk.
            return collected == Result::WrongDisk ? Result::Damaged : collected;
        }
    }
    const Result unpacked = unpack(workDir, targetDir);
    if (unpacked != Result::Restored) {
        // The same order as above. Files already renamed into place keep the target from being
        // removed.
        QDir(workDir).removeRecursively();
        QDir().rmdir(targetDir);
        if (unpacked == Result::NoRoom)
            m_message = noRoomText(targetDir);
    }
    return unpacked;
}

}  // namespace ledgrix::shell
