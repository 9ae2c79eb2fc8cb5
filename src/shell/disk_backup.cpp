#include "shell/disk_backup.h"

#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "shell/drives.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace ledgrix::shell {

namespace {

constexpr qint64 BlockSize = 64 * 1024;

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString crlfLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Writes `text` into `path` under a temporary name, checks it and renames it
// into place, so that the file is there whole or not at all.
bool writeText(const QString& path, const QString& text) {
    const QString partial = path + QStringLiteral(".partial");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    bool written = file.write(bytes) == bytes.size() && file.flush();
    written = written && ::fsync(file.handle()) == 0;
    file.close();
    if (!written || file.error() != QFileDevice::NoError || QFileInfo(partial).size() != bytes.size()) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(path);
    return QFile::rename(partial, path);
}

// Copies `source` into `target` unchanged.
bool storeFile(const QString& source, const QString& target, QString& error) {
    QFile::remove(target);
    if (!QFile::copy(source, target) || QFileInfo(target).size() != QFileInfo(source).size()) {
        error = QStringLiteral("Unable to copy ") + source;
        return false;
    }
    return true;
}

const QString StagingPrefix = QStringLiteral("ledgrix_backup_");

bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Removes everything inside `folder` (files and sub-folders), keeping the folder.
bool emptyFolder(const QString& folder) {
    QDir dir(folder);
    bool ok = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            ok = QDir(entry.absoluteFilePath()).removeRecursively() && ok;
        else
            ok = QFile::remove(entry.absoluteFilePath()) && ok;
    }
    return ok;
}

}  // namespace

QStringList DiskBackup::matchFiles(const QString& sourceDir, const QString& entry, bool literally) {
    QString pattern = entry;
    if (!literally) {
        const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
        pattern = (dot >= 0 ? entry.left(dot) : entry) + QStringLiteral(".*");
    }
    QStringList names =
        QDir(sourceDir).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // SQLite's shared-memory index holds no data and is rebuilt on opening.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return n.endsWith(QStringLiteral("-shm")); }),
                names.end());
    return names;
}

// ---- record of backed-up files

BackupRecord::BackupRecord(QString recordFile, QString sourceDir)
    : m_file(std::move(recordFile)), m_sourceDir(QDir(sourceDir).absolutePath()) {}

QString BackupRecord::group() const { return QString::fromLatin1(m_sourceDir.toUtf8().toHex()); }

QString BackupRecord::stamp(const QString& path) {
    const QFileInfo info(path);
    return QString::number(info.size()) + QLatin1Char(' ')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

bool BackupRecord::changedSinceBackup(const QString& name) const {
    if (m_file.isEmpty())
        return true;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(group());
    const QString recorded = settings.value(QString::fromLatin1(name.toUtf8().toHex())).toString();
    return recorded.isEmpty() || recorded != stamp(QDir(m_sourceDir).filePath(name));
}

bool BackupRecord::update(const QStringList& names) const {
    if (m_file.isEmpty())
        return false;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(group());
    for (const QString& name : names)
        settings.setValue(QString::fromLatin1(name.toUtf8().toHex()), stamp(QDir(m_sourceDir).filePath(name)));
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// ---- backup

QString DiskBackup::copyName(const QString& name, bool compressed) {
    return compressed ? name + QStringLiteral(".gz") : name;
}

std::optional<quint32> DiskBackup::crcOf(const QString& path, std::int64_t offset, std::int64_t length) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return std::nullopt;
    uLong crc = crc32(0L, Z_NULL, 0);
    std::int64_t left = length;
    while (left > 0) {
        const QByteArray block = file.read(std::min<std::int64_t>(left, BlockSize));
        if (block.isEmpty())
            return std::nullopt;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), static_cast<uInt>(block.size()));
        left -= block.size();
    }
    return static_cast<quint32>(crc);
}

void DiskBackup::removeStaleStaging() {
    const QDir temp(QDir::tempPath());
    for (const QFileInfo& entry : temp.entryInfoList({StagingPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // "ledgrix_backup_<pid>_XXXXXX": gone when no process has that id.
        bool ok = false;
        const pid_t pid = static_cast<pid_t>(entry.fileName().mid(StagingPrefix.size()).section(QLatin1Char('_'), 0, 0).toLongLong(&ok));
        if (!ok || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

int DiskBackup::niceValue(BackupPriority priority) {
    switch (priority) {
    case BackupPriority::Highest: return -10;
    case BackupPriority::High: return -5;
    case BackupPriority::Medium: return 0;
    case BackupPriority::Low: return 10;
    case BackupPriority::Lowest: return 19;
    }
    return 0;
}

void DiskBackup::pause(bool afterFile) const {
    if (onGuiThread()) {
        ui::processEvents();
        return;
    }
    if (m_priority == BackupPriority::Highest)
        return;
    if (afterFile && m_priority != BackupPriority::High)
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(m_priority) - 1));
    else
        std::this_thread::yield();
}

QString DiskBackup::folderName(const ledgrix::DateTime& start) {
    int y = 0, m = 0, d = 0;
    start.date.toYmd(y, m, d);
    const int s = start.time.seconds;
    return QStringLiteral("BKP_") + twoDigits(m) + twoDigits(d) + QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'))
           + QStringLiteral("_") + twoDigits(s / 3600) + twoDigits(s / 60 % 60) + twoDigits(s % 60);
}

QString DiskBackup::markerName(int disk) {
    return QStringLiteral("_zyn_.") + (disk < 1000 ? QStringLiteral("%1").arg(disk, 3, 10, QLatin1Char('0'))
                                                   : QString::number(disk));
}

std::int64_t DiskBackup::capacityKB(std::int64_t totalBytes) { return totalBytes / 1024 - ReserveKB; }

std::vector<std::vector<DiskBackup::Part>> DiskBackup::plan(const std::vector<std::int64_t>& compressedSizes,
                                                             std::int64_t diskBytes) {
    std::vector<std::vector<Part>> disks(1);
    std::int64_t remaining = diskBytes;
    auto newDisk = [&] {
        disks.emplace_back();
        remaining = diskBytes;
    };
    for (std::size_t i = 0; i < compressedSizes.size(); ++i) {
        const int file = static_cast<int>(i);
        const std::int64_t size = compressedSizes[i];
        if (disks.back().size() >= static_cast<std::size_t>(MaxFilesPerDisk))
            newDisk();
        if (size <= remaining) {
            disks.back().push_back({file, 0, size});
            remaining -= size;
            continue;
        }
        // A copy that fits a whole disk is not split: it starts the next one.
        if (size <= diskBytes && !disks.back().empty()) {
            newDisk();
            disks.back().push_back({file, 0, size});
            remaining -= size;
            continue;
        }
        // Larger than a disk: fill this one and go on over the next ones.
        std::int64_t offset = 0;
        while (offset < size) {
            if (remaining <= 0 || disks.back().size() >= static_cast<std::size_t>(MaxFilesPerDisk))
                newDisk();
            const std::int64_t take = std::min(remaining, size - offset);
            disks.back().push_back({file, offset, take});
            offset += take;
            remaining -= take;
        }
    }
    return disks;
}

bool DiskBackup::compressFile(const QString& source, const QString& target, QString& error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Unable to read ") + source;
        return false;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("Unable to write ") + target;
        return false;
    }
    z_stream zs{};
    // 15 window bits + 16: gzip header and trailer.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        error = QStringLiteral("Unable to compress ") + source;
        return false;
    }
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);
    QByteArray outBuffer(static_cast<int>(BlockSize), Qt::Uninitialized);
    bool finished = false;
    while (!finished) {
        QByteArray chunk = in.read(BlockSize);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            error = QStringLiteral("Unable to read ") + source;
            return false;
        }
        const int flush = in.atEnd() || chunk.isEmpty() ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(chunk.data());
        zs.avail_in = static_cast<uInt>(chunk.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(outBuffer.data());
            zs.avail_out = static_cast<uInt>(outBuffer.size());
            const int rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR) {
                error = QStringLiteral("Unable to compress ") + source;
                return false;
            }
            const qint64 have = outBuffer.size() - static_cast<qint64>(zs.avail_out);
            if (out.write(outBuffer.constData(), have) != have) {
                error = QStringLiteral("Unable to write ") + target;
                return false;
            }
            if (rc == Z_STREAM_END)
                finished = true;
        } while (zs.avail_out == 0);
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        error = QStringLiteral("Unable to write ") + target;
        return false;
    }
    return true;
}

bool DiskBackup::fail(const QString& reason) {
    m_failure = reason;
    return false;
}

DiskBackup::Result DiskBackup::failed(const QString& reason) {
    fail(reason);
    return Result::Failed;
}

DiskBackup::Result DiskBackup::cancelled() {
    m_cancelled = true;
    return Result::Cancelled;
}

QStringList DiskBackup::catalogLines() const {
    QStringList lines = {QStringLiteral("#!DravNoBackup"), QStringLiteral("BackupDate ") + m_backupDateTime,
                         m_compressed ? QStringLiteral("Compression zlib") : QStringLiteral("Compression none"),
                         QStringLiteral("NewDisk")};
    for (std::size_t d = 0; d < m_disks.size(); ++d) {
        if (d > 0)
            lines << QStringLiteral("NewDisk");
        for (const Part& part : m_disks[d]) {
            lines << QStringLiteral("  File ") + m_files[static_cast<std::size_t>(part.file)].name
                         + QStringLiteral(" | ") + QString::number(part.length);
            lines << QStringLiteral("  Sum %1").arg(part.crc, 8, 16, QLatin1Char('0'));
        }
    }
    lines << QStringLiteral("EndFiles");
    return lines;
}

bool DiskBackup::prepareSource(const QString& sourceDir, QString& error) {
    // A data set in the source folder: fold its log into the database file.
    if (!db::Database::existsIn(sourceDir))
        return true;
    try {
        db::defaultSession().database(sourceDir).checkpoint();
    } catch (const db::DbError& e) {
        error = QStringLiteral("Unable to prepare the data files for the backup: ") + e.message();
        return false;
    }
    return true;
}

DiskBackup::Result DiskBackup::run(const BackupOptions& options, BackupDrive& drive, const Callbacks& callbacks) {
    m_files.clear();
    m_disks.clear();
    m_failure.clear();
    m_stop = false;
    m_cancelled = false;
    m_compressed = options.compress;
    m_priority = options.priority;
    auto phase = [&](const QString& text) {
        if (callbacks.phase)
            callbacks.phase(text);
    };
    auto finish = [&](bool ok) {
        if (ok)
            return Result::Completed;
        return m_cancelled ? Result::Cancelled : Result::Failed;
    };

    const ledgrix::DateTime start = ui::dateFormat().now();
    m_backupFolder = folderName(start);
    m_backupDateTime = ui::dateFormat().formatDate(start.date) + QStringLiteral(" ")
                       + QString::fromStdString(start.time.toText());

    if (QString error; !options.sourcePrepared && !prepareSource(options.sourceDir, error))
        return failed(error);

    // Scan: the files that the chosen entries stand for.
    phase(QStringLiteral("Preparing to backup data..."));
    QStringList names;
    for (const QString& entry : options.entries) {
        const QFileInfo info(QDir(options.sourceDir).filePath(entry));
        if (!info.exists()) {
            if (callbacks.fileMissing)
                callbacks.fileMissing(entry);
            continue;
        }
        if (options.archiveSetOnly) {
            if (!BackupRecord(options.recordFile, options.sourceDir).changedSinceBackup(entry))
                continue;
        } else if (options.changedSince) {
            const QDate written = info.lastModified().date();
            if (ledgrix::Date::fromYmd(written.year(), written.month(), written.day()) < *options.changedSince)
                continue;
        }
        for (const QString& name : matchFiles(options.sourceDir, entry, options.takeNamesLiterally))
            if (!names.contains(name))
                names << name;
    }
    if (names.size() > MaxFiles)
        return failed(QStringLiteral("More than %1 files are chosen; back them up in smaller sets.").arg(MaxFiles));

    // Copy every file into the staging folder; the sources stay as they are.
    // The staging folder goes with `staging` on every way out of the run.
    phase(m_compressed ? QStringLiteral("Compressing files...") : QStringLiteral("Copying files to the staging folder..."));
    removeStaleStaging();
    QTemporaryDir staging(QDir(QDir::tempPath()).filePath(StagingPrefix + QString::number(::getpid())
                                                          + QStringLiteral("_XXXXXX")));
    if (!staging.isValid())
        return failed(QStringLiteral("Unable to create a staging folder in ") + QDir::tempPath());
    std::vector<std::int64_t> sizes;
    for (int i = 0; i < names.size(); ++i) {
        if (m_stop)
            return cancelled();
        File file;
        file.name = names[i];
        const QString source = QDir(options.sourceDir).filePath(file.name);
        file.size = QFileInfo(source).size();
        file.stagedPath = staging.filePath(QString::number(i) + (m_compressed ? QStringLiteral(".gz") : QString()));
        QString error;
        if (!(m_compressed ? compressFile(source, file.stagedPath, error) : storeFile(source, file.stagedPath, error)))
            return failed(error);
        file.compressedSize = QFileInfo(file.stagedPath).size();
        sizes.push_back(file.compressedSize);
        m_files.push_back(file);
        pause(true);
    }

    // The disk in the drive now sets the size of every disk of the run.
    const std::int64_t capacity = capacityKB(drive.totalBytes());
    if (capacity <= 0)
        return failed(QStringLiteral("The backup disk in ") + drive.root() + QStringLiteral(" is missing or too small."));
    m_wipe = capacity < SmallDiskKB;
    if (!callbacks.insertDisk || !callbacks.insertDisk(1, m_wipe))
        return cancelled();
    m_diskBytes = capacity * 1024;
    m_disks = plan(sizes, m_diskBytes);
    for (auto& disk : m_disks)
        for (Part& part : disk) {
            const std::optional<quint32> crc =
                crcOf(m_files[static_cast<std::size_t>(part.file)].stagedPath, part.offset, part.length);
            if (!crc)
                return failed(QStringLiteral("Unable to read the copy of ") + m_files[static_cast<std::size_t>(part.file)].name);
            part.crc = *crc;
        }

    int filesDone = 0;
    for (int disk = 1; disk <= static_cast<int>(m_disks.size()); ++disk) {
        if (!prepareDisk(drive, disk, callbacks) || !writeDisk(drive, disk, callbacks, filesDone))
            return finish(false);
    }
    if (options.setArchiveAfter) {
        QStringList backedUp;
        for (const File& file : m_files)
            backedUp << file.name;
        if (!BackupRecord(options.recordFile, options.sourceDir).update(backedUp))
            return failed(QStringLiteral("The backup is complete, but the record of backed-up files could not be "
                                         "written to ") + options.recordFile);
    }
    phase(QStringLiteral("Backup complete"));
    return Result::Completed;
}

bool DiskBackup::prepareDisk(BackupDrive& drive, int disk, const Callbacks& callbacks) {
    const auto& parts = m_disks[static_cast<std::size_t>(disk - 1)];
    std::int64_t needed = QByteArray(m_backupDateTime.toUtf8() + "\r\n").size();
    for (const Part& part : parts)
        needed += part.length;
    if (disk == 1)
        needed += crlfLines(catalogLines()).toUtf8().size();

    // Disk 1 was inserted before the plan; later disks are asked for here.
    bool asked = disk == 1;
    for (;;) {
        if (!asked && !callbacks.insertDisk(disk, m_wipe)) {
            m_cancelled = true;
            return false;
        }
        asked = false;
        const QString root = drive.root();
        if (root.isEmpty() || !QFileInfo(root).isDir()) {
            if (callbacks.diskRefused)
                callbacks.diskRefused(QStringLiteral("Disk #%1 is not ready.").arg(disk));
            continue;
        }
        if (m_wipe) {
            if (callbacks.phase)
                callbacks.phase(QStringLiteral("Preparing backup media..."));
            if (!emptyFolder(root))
                return fail(QStringLiteral("Unable to empty disk #%1 in ").arg(disk) + root);
        }
        const QString folder = QDir(root).filePath(m_backupFolder);
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
            return fail(QStringLiteral("Unable to create the folder ") + folder);
        if (drive.freeBytes() < needed) {
            QDir(folder).removeRecursively();
            if (callbacks.diskRefused)
                callbacks.diskRefused(QStringLiteral("Disk #%1 has not enough free space: %2 bytes are needed.")
                                          .arg(disk)
                                          .arg(needed));
            continue;
        }
        return true;
    }
}

bool DiskBackup::writeDisk(BackupDrive& drive, int disk, const Callbacks& callbacks, int& filesDone) {
    const QDir folder(QDir(drive.root()).filePath(m_backupFolder));
    if (callbacks.phase)
        callbacks.phase(QStringLiteral("Copying files...."));

    // The data first, each part read back and checked.
    for (const Part& part : m_disks[static_cast<std::size_t>(disk - 1)]) {
        const File& file = m_files[static_cast<std::size_t>(part.file)];
        if (callbacks.progress)
            callbacks.progress(file.name, filesDone, static_cast<int>(m_files.size()), disk,
                               static_cast<int>(m_disks.size()));
        if (!writePart(file, part, folder.filePath(copyName(file.name, m_compressed)), callbacks))
            return false;
        if (part.offset + part.length == file.compressedSize)
            ++filesDone;
        pause(true);
    }

    // Then what tells a finished backup: the catalog, and last the marker.
    if (disk == 1) {
        const QString path = folder.filePath(QStringLiteral("_lxbu.dat"));
        if (!writeText(path, crlfLines(catalogLines())))
            return fail(QStringLiteral("Unable to write ") + path);
    }
    const QString marker = folder.filePath(markerName(disk));
    if (!writeText(marker, crlfLines({m_backupDateTime})))
        return fail(QStringLiteral("Unable to write ") + marker);
    if (callbacks.progress)
        callbacks.progress(QString(), filesDone, static_cast<int>(m_files.size()), disk,
                           static_cast<int>(m_disks.size()));
    return true;
}

bool DiskBackup::writePart(const File& file, const Part& part, const QString& target, const Callbacks& callbacks) {
    QFile in(file.stagedPath);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(part.offset))
        return fail(QStringLiteral("Unable to read the copy of ") + file.name);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("Unable to write ") + target);
    std::int64_t left = part.length;
    while (left > 0) {
        if (m_stop) {
            m_cancelled = true;
            return false;
        }
        const QByteArray block = in.read(std::min<std::int64_t>(left, BlockSize));
        if (block.isEmpty())
            return fail(QStringLiteral("Unable to read the copy of ") + file.name);
        if (out.write(block) != block.size())
            return fail(QStringLiteral("Unable to write ") + target);
        left -= block.size();
        if (callbacks.fileBytes)
            callbacks.fileBytes(part.length - left, part.length);
        pause(false);
    }
    const bool flushed = out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!flushed || out.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Unable to write ") + target);
    // Read back: a short or changed part is a failed backup, never a finished one.
    if (QFileInfo(target).size() != part.length || crcOf(target, 0, part.length) != part.crc)
        return fail(QStringLiteral("The copy written to ") + target + QStringLiteral(" does not read back as written."));
    return true;
}

}  // namespace ledgrix::shell
