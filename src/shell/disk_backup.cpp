/*
 * Backs up chosen files of a data directory into a folder named after the start time, on one disk
 * or spread over several. run() picks the names, takes the disk size from the first disk and has
 * stageCopies() put copies into a work folder and lay them out as parts in m_disks. It then sums
 * each part and calls prepareDisk() and writeDisk() disk by disk. The catalog on disk 1 lists the
 * parts of the whole run, so staging and summing must end before any disk is written. A failing
 * step stores its text through fail() and returns false.
 */
#include "shell/disk_backup.h"

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/snapshot.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "shell/backup_catalog.h"
#include "shell/drives.h"
#include "shell/work_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace ledgrix::shell {

namespace {

// The step in which writePart() copies. A stop request, the byte progress and the pause are each
// handled once per block, so a larger block makes a cancel slower to take effect.
constexpr qint64 BlockSize = 64 * 1024;

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// The last line gets its line end too. prepareDisk() counts the bytes of this same text when it
// works out the room a disk needs.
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
    // flush() only hands the bytes to the system; fsync waits until they are on the device, which
    // matters for a disk that is taken out after the run. It is skipped when the write has already
    // failed.
    written = written && ::fsync(file.handle()) == 0;
    file.close();
    // A delayed write error can show up as late as the close, so the error state and the size are
    // looked at only after it.
    if (!written || file.error() != QFileDevice::NoError || QFileInfo(partial).size() != bytes.size()) {
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not replace an existing file, so an older one has to go first.
    QFile::remove(path);
    return QFile::rename(partial, path);
}

// Copies `source` into `target` unchanged.
bool storeFile(const QString& source, const QString& target, QString& error) {
    // QFile::copy refuses a target that exists, so a leftover is removed before it.
    QFile::remove(target);
    if (!QFile::copy(source, target) || QFileInfo(target).size() != QFileInfo(source).size()) {
        error = QStringLiteral("Unable to copy ") + source;
        return false;
    }
    return true;
}

const QString StagingPrefix = QStringLiteral("ledgrix_backup_");

// Without an application object the answer is true, so pause() then calls ui::processEvents() and
// does not sleep.
bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

}  // namespace

// Unless taken literally, an entry stands for all files that share its base name. "Trip.dat"
// becomes "Trip.*", "a.b.c" becomes "a.b.*" since only the last dot counts, and "Trip" without a
// dot becomes "Trip.*" as well. Hidden and system files are included, and the result is in name
// order.
QStringList DiskBackup::matchFiles(const QString& sourceDir, const QString& entry, bool literally) {
    QString pattern = entry;
    if (!literally) {
        const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
        pattern = (dot >= 0 ? entry.left(dot) : entry) + QStringLiteral(".*");
    }
    QStringList names =
        QDir(sourceDir).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The data set's log and index are in the copy of its database file.
    if (db::Database::existsIn(sourceDir))
        names.erase(std::remove_if(names.begin(), names.end(), &DiskBackup::isDataSetCompanion), names.end());
    return names;
}

// The names SQLite gives the files beside a database: the write-ahead log, its shared-memory index
// and the rollback journal. They belong to the live file at one moment and would not fit the
// separate copy taken of it.
bool DiskBackup::isDataSetCompanion(const QString& name) {
    const QString file = QString::fromLatin1(db::Database::FileName);
    return name == file + QStringLiteral("-wal") || name == file + QStringLiteral("-shm") ||
           name == file + QStringLiteral("-journal");
}

// prepareDisk() deletes what this method accepts, so doubt means no. A link, another folder name,
// a subfolder, no marker, a catalog that cannot be read or a single file the catalog does not
// account for each make the folder foreign.
bool DiskBackup::isEarlierBackup(const QString& folder) {
    static const QRegularExpression folderName(QStringLiteral("^BKP_\\d{8}_\\d{6}$"));
    // Matches what markerName() gives, "_zyn_.001" for instance, and also its ".partial" form. A
    // run cut short before its marker was finished thus leaves a folder that a later run can still
    // recognize and clear.
    static const QRegularExpression marker(QStringLiteral("^_zyn_\\.\\d{3,}(\\.partial)?$"));
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink() || !folderName.match(info.fileName()).hasMatch())
        return false;
    const QDir dir(folder);
    if (!dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        return false;
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (std::none_of(files.begin(), files.end(), [](const QString& f) { return marker.match(f).hasMatch(); }))
        return false;
    const QString catalogName = QString::fromLatin1(BackupCatalog::FileName);
    // The catalog is written to disk 1 only, and after the data. A folder without one is from a
    // later disk or from a run that ended early, and there the folder name and marker alone
    // decide.
    if (!files.contains(catalogName))
        return true;
    const std::optional<BackupCatalog> catalog = BackupCatalog::read(dir.filePath(catalogName));
    if (!catalog)
        return false;
    // The names as they lie on the disk: with compression, the part "x.dat" is expected as
    // "x.dat.gz". The unfinished catalog counts too, since writeText() may have been cut short
    // before its rename.
    QStringList own = {catalogName, catalogName + QStringLiteral(".partial")};
    for (const BackupCatalog::Part& part : catalog->parts)
        own << copyName(part.name, catalog->compressed());
    return std::all_of(files.begin(), files.end(),
                       [&](const QString& f) { return own.contains(f) || marker.match(f).hasMatch(); });
}

// Hidden and system entries are looked at as well, so a file the user would not normally see also
// keeps the disk from being wiped. A plain file is always foreign, because an earlier backup is a
// folder. Only an empty list lets prepareDisk() delete.
QStringList DiskBackup::foreignEntries(const QString& root) {
    QStringList foreign;
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (!isEarlierBackup(entry.absoluteFilePath()))
            foreign << entry.fileName();
    return foreign;
}

// ---- backup

QString DiskBackup::copyName(const QString& name, bool compressed) {
    return compressed ? name + QStringLiteral(".gz") : name;
}

void DiskBackup::removeStaleStaging() {
    const QDir temp(QDir::tempPath());
    for (const QFileInfo& entry : temp.entryInfoList({StagingPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // "ledgrix_backup_<pid>_XXXXXX": gone when no process has that id.
        bool ok = false;
        // "ledgrix_backup_4711_ab12cd" gives 4711. A name whose number cannot be read is left
        // alone, as is a folder of this process, which may be in use.
        const pid_t pid = static_cast<pid_t>(entry.fileName().mid(StagingPrefix.size()).section(QLatin1Char('_'), 0, 0).toLongLong(&ok));
        if (!ok || pid <= 0 || pid == ::getpid())
            continue;
        // Signal 0 is never delivered; the call only tells whether the process exists. Only ESRCH
        // means that it is gone. Another error, such as the one for a process of another user,
        // means that it may still be running, so its folder stays.
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

// On Unix a lower nice value means more processor time: 0 is the normal level, 19 the most
// yielding, and values below 0 usually need a privilege. The return after the switch serves a
// number that is none of the listed priorities.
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

// On the GUI thread nothing sleeps; pending events are handled so that the window stays alive.
// Slots can therefore run in the middle of a backup, between two blocks of a file. On another
// thread the priority decides how much time is given away.
void DiskBackup::pause(bool afterFile) const {
    if (onGuiThread()) {
        ui::processEvents();
        return;
    }
    if (m_priority == BackupPriority::Highest)
        return;
    // The number behind the priority, less one, is the sleep in milliseconds, so renumbering the
    // enum changes how fast backups run. The sleep comes after whole files only; between blocks,
    // and at High, the thread merely yields.
    if (afterFile && m_priority != BackupPriority::High)
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(m_priority) - 1));
    else
        std::this_thread::yield();
}

// Month and day come before the year, so sorting by name does not sort by time. The time is split
// from the seconds since midnight: 50709 gives 14, 5 and 9, and the name ends in "_140509".
// isEarlierBackup() checks for exactly this shape, so the two must change together.
QString DiskBackup::folderName(const ledgrix::DateTime& start) {
    int y = 0, m = 0, d = 0;
    start.date.toYmd(y, m, d);
    const int s = start.time.seconds;
    return QStringLiteral("BKP_") + twoDigits(m) + twoDigits(d) + QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'))
           + QStringLiteral("_") + twoDigits(s / 3600) + twoDigits(s / 60 % 60) + twoDigits(s % 60);
}

// Padded to three digits and longer only when needed: disk 7 gives "_zyn_.007", disk 1000 gives
// "_zyn_.1000". The marker pattern in isEarlierBackup() accepts three digits or more for this
// reason.
QString DiskBackup::markerName(int disk) {
    return QStringLiteral("_zyn_.") + (disk < 1000 ? QStringLiteral("%1").arg(disk, 3, 10, QLatin1Char('0'))
                                                   : QString::number(disk));
}

// Rounds down to whole kilobytes and takes off the reserve. The result can be zero or less for a
// very small size; run() refuses such a disk.
std::int64_t DiskBackup::capacityKB(std::int64_t totalBytes) { return totalBytes / 1024 - ReserveKB; }

// Lays files out in their given order without going back to fill gaps. With disks of 100 and sizes
// 60, 50 and 250: the first goes on disk 1, the second does not fit the 40 left and starts disk 2,
// and the third is split into 50 on disk 2, then 100 and 100 on disks 3 and 4, at offsets 0, 50
// and 150. `diskBytes` must be above zero, or the splitting loop would never advance.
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
        // The limit is on entries, parts included, so a disk can be closed with room left on it.
        if (disks.back().size() >= static_cast<std::size_t>(MaxFilesPerDisk))
            newDisk();
        // An empty copy passes this test even when nothing remains, and so gets one part of length
        // 0. Without a part it would be missing from the catalog and the disk.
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

// Needed room is rounded up and free room down, so the message does not make the disk look better
// than it is. When a write fails although the estimate was met, say 8 MB estimated and 10 MB free,
// the text says 11 MB needed. Returns false through fail(), so a caller can return it directly.
bool DiskBackup::noRoom(const QString& staging) {
    constexpr std::int64_t MB = 1024 * 1024;
    const QStorageInfo disk(staging);
    const std::int64_t freeMb = disk.isValid() ? std::max<std::int64_t>(disk.bytesAvailable(), 0) / MB : 0;
    // Never fewer megabytes needed than free: the write that failed wanted more.
    const std::int64_t neededMb = std::max((m_roomNeeded + MB - 1) / MB, freeMb + 1);
    return fail(QStringLiteral("There is not enough room on the disk of the data directory to back up the data set "
                               "(%1 MB needed, %2 MB free).")
                    .arg(neededMb)
                    .arg(freeMb));
}

// Returns false so that a step can record its reason and leave in one statement.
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

// The first "NewDisk" is in the fixed head, and each further disk adds its own before its files. A
// file split over disks is listed under each of them with the length of the part there. The sums
// must be in place before this is called, which is why run() computes them ahead of the first
// prepareDisk().
QStringList DiskBackup::catalogLines() const {
    QStringList lines = {QStringLiteral("#!DravNoBackup"), QStringLiteral("BackupDate ") + m_backupDateTime,
                         QStringLiteral("DataSet ") + m_dataSet,
                         QStringLiteral("DataSize ") + QString::number(m_dataSize),
                         m_compressed ? QStringLiteral("Compression gzip") : QStringLiteral("Compression none"),
                         QStringLiteral("NewDisk")};
    for (std::size_t d = 0; d < m_disks.size(); ++d) {
        if (d > 0)
            lines << QStringLiteral("NewDisk");
        for (const Part& part : m_disks[d]) {
            lines << QStringLiteral("  File ") + m_files[static_cast<std::size_t>(part.file)].name
                         + QStringLiteral(" | ") + QString::number(part.length);
            // Eight hexadecimal digits with leading zeros, so a sum of 0xAB is written as
            // 000000ab.
            lines << QStringLiteral("  Sum %1").arg(part.crc, 8, 16, QLatin1Char('0'));
        }
    }
    lines << QStringLiteral("EndFiles");
    return lines;
}

// Takes the copy of every file into `staging`: the data set's database file
// through SQLite, checked; others as they are (stored) or compressed into
// parts laid out over the disks.
bool DiskBackup::stageCopies(const BackupOptions& options, const QStringList& names, const QString& staging,
                             const Callbacks& callbacks) {
    const QDir source(options.sourceDir);
    const QString dataFile = QString::fromLatin1(db::Database::FileName);
    // One layout serves all files of the run, so a file continues on the disk where the one before
    // it ended.
    DiskLayout layout;
    layout.diskBytes = m_diskBytes;
    layout.remaining = m_diskBytes;
    std::vector<std::int64_t> sizes;
    for (int i = 0; i < names.size(); ++i) {
        // Returns without a reason: finish() in run() sees m_stop and reports the run as
        // cancelled, not as failed.
        if (m_stop)
            return false;
        // The future of std::async waits in its destructor until the thread ends. Any return from
        // this pass therefore waits for the check, and the work folder is not removed while the
        // thread still reads the copy in it.
        std::future<QStringList> checking;
        File file;
        file.name = names[i];
        QString from = source.filePath(file.name);
        if (file.name == dataFile && db::Database::existsIn(options.sourceDir)) {
            if (callbacks.phase)
                callbacks.phase(QStringLiteral("Copying the data set..."));
            // Copies in the work folder are named by their index, "0.sqlite" or "3.gz", so they
            // cannot clash whatever the source files are called.
            from = QDir(staging).filePath(QStringLiteral("%1.sqlite").arg(i));
            try {
                // A plain file copy made while another program commits could mix two states of the
                // database, so the copy is taken through SQLite.
                db::snapshotDataSet(options.sourceDir, from, false);
            } catch (const db::DbError& e) {
                if (db::isDiskFull(e))
                    return noRoom(staging);
                return fail(QStringLiteral("Unable to copy the data set: ") + e.message());
            }
            if (callbacks.snapshotTaken)
                callbacks.snapshotTaken();
            if (callbacks.phase)
                callbacks.phase(QStringLiteral("Checking the copy of the data set..."));
            // The check reads the copy through SQLite on a thread of its own
            // while the copy is compressed here: both only read it.
            checking = std::async(std::launch::async, [from] { return db::integrityProblems(from); });
        }
        // The copy is not backed up unless it passes the check.
        auto checked = [&] {
            // No check was started for an ordinary file, which therefore passes. get() may be
            // called once per future, and each path below calls checked() once.
            if (!checking.valid())
                return true;
            const QStringList problems = checking.get();
            if (callbacks.checkDone)
                callbacks.checkDone();
            if (problems.isEmpty())
                return true;
            return fail(QStringLiteral("The copy of the data set is not sound, so it was not backed up (") +
                        problems.mid(0, 3).join(QStringLiteral("; ")) +
                        QStringLiteral("). Run Repair Data Files and back up again."));
        };
        file.size = QFileInfo(from).size();
        m_dataSize += file.size;
        if (callbacks.phase)
            callbacks.phase(m_compressed ? QStringLiteral("Compressing files...")
                                         : QStringLiteral("Copying files to the work folder..."));
        if (m_compressed) {
            file.stagedPath = QDir(staging).filePath(QStringLiteral("%1.gz").arg(i));
            QFile out(file.stagedPath);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return noRoom(staging);
            const std::optional<CompressFailure> failure = compressIntoParts(from, out, i, layout, m_stop);
            const bool written = out.flush() && !failure;
            out.close();
            // Comes before the tests of the compression, so an unsound copy is reported as such
            // even when the compression failed too.
            if (!checked())
                return false;
            if (failure && failure->kind == CompressFailure::Kind::Stopped)
                return false;
            if ((failure && failure->kind == CompressFailure::Kind::Write) || !written ||
                out.error() != QFileDevice::NoError) {
                QFile::remove(file.stagedPath);
                // A failure that is not one of writing keeps its own text. A failed write went to
                // the work folder and is told as want of room.
                return failure && failure->kind != CompressFailure::Kind::Write ? fail(failure->text) : noRoom(staging);
            }
        } else if (!checked()) {
            return false;
        } else if (from.startsWith(staging)) {
            // The copy of the data set already lies in the work folder and is used as it is, which
            // saves the room for a second one. Other files are copied, so a change to the source
            // after this point cannot make the sums and the written parts disagree.
            file.stagedPath = from;
        } else {
            file.stagedPath = QDir(staging).filePath(QString::number(i));
            QString error;
            // If the source is still there, the failed copy is put down to want of room; if it has
            // vanished meanwhile, the text of the copy error is given.
            if (!storeFile(from, file.stagedPath, error))
                return QFileInfo::exists(from) ? noRoom(staging) : fail(error);
        }
        // The size of the staged file, compressed or not. writeDisk() compares against it to see
        // when the last part of a file is written.
        file.compressedSize = QFileInfo(file.stagedPath).size();
        sizes.push_back(file.compressedSize);
        m_files.push_back(file);
        pause(true);
    }
    // Compressed parts were laid out as they were made; stored files are laid out now from their
    // sizes. In both cases Part::file indexes m_files, which holds because each pass either adds
    // exactly one file or ends the run.
    m_disks = m_compressed ? layout.disks : plan(sizes, m_diskBytes);
    return true;
}

// Clears what an earlier run left in the members first, so one object can be used again. A stop
// request counts only from that reset on.
DiskBackup::Result DiskBackup::run(const BackupOptions& options, BackupDrive& drive, const Callbacks& callbacks) {
    m_files.clear();
    m_disks.clear();
    m_failure.clear();
    m_stop = false;
    m_cancelled = false;
    m_compressed = options.compress;
    m_priority = options.priority;
    m_dataSet = QDir::toNativeSeparators(QDir(options.sourceDir).absolutePath());
    m_dataSize = 0;
    auto phase = [&](const QString& text) {
        if (callbacks.phase)
            callbacks.phase(text);
    };
    // The steps return a bare false; the two flags tell a cancel from a failure, and without them
    // a cancelled run would be shown as an error with an empty text.
    auto finish = [&](bool ok) {
        if (ok)
            return Result::Completed;
        return m_cancelled || m_stop ? Result::Cancelled : Result::Failed;
    };

    // Taken once, so the folder name, the catalog and the markers on all disks carry the same time
    // however long the run takes.
    const ledgrix::DateTime start = ui::dateFormat().now();
    m_backupFolder = folderName(start);
    m_backupDateTime = ui::shortDate(start.date) + QStringLiteral(" ")
                       + QString::fromStdString(start.time.toText());

    // Scan: the files that the chosen entries stand for.
    phase(QStringLiteral("Preparing to backup data..."));
    QStringList names;
    for (const QString& entry : options.entries) {
        const QFileInfo info(QDir(options.sourceDir).filePath(entry));
        // A missing entry is reported and skipped; the others are still backed up.
        if (!info.exists()) {
            if (callbacks.fileMissing)
                callbacks.fileMissing(entry);
            continue;
        }
        // This choice goes before `changedSince`, which is not looked at when both are set.
        if (options.archiveSetOnly) {
            if (!BackupRecord(options.recordFile, options.sourceDir).changedSinceBackup(entry))
                continue;
        } else if (options.changedSince) {
            const QDate written = info.lastModified().date();
            // Compares whole days, so a file written on the chosen day itself is taken.
            if (ledgrix::Date::fromYmd(written.year(), written.month(), written.day()) < *options.changedSince)
                continue;
        }
        // Entries such as "Trip.dat" and "Trip.idx" both expand to "Trip.*"; the test keeps each
        // file in the list once.
        for (const QString& name : matchFiles(options.sourceDir, entry, options.takeNamesLiterally))
            if (!names.contains(name))
                names << name;
    }
    if (names.size() > MaxFiles)
        return failed(QStringLiteral("More than %1 files are chosen; back them up in smaller sets.").arg(MaxFiles));

    // The disk in the drive now sets the size of every disk of the run.
    const std::int64_t capacity = capacityKB(drive.totalBytes());
    if (capacity <= 0)
        return failed(QStringLiteral("The backup disk in ") + drive.root() + QStringLiteral(" is missing or too small."));
    // A small disk is cleared of earlier backups before use, while a larger one gets the new
    // folder beside what it holds. The first disk decides this for the whole run.
    m_wipe = capacity < SmallDiskKB;
    m_diskBytes = capacity * 1024;
    // A missing insertDisk callback ends the run here, so prepareDisk() can call it for later
    // disks without testing it again.
    if (!callbacks.insertDisk || !callbacks.insertDisk(1, m_wipe))
        return cancelled();

    // The copies go to a work folder of the data set's own; it goes with
    // `staging` on every way out of the run, and one a killed run left is
    // removed here or at the next start.
    const QString stagingParent =
        QFileInfo(options.stagingDir).isDir() ? options.stagingDir : options.sourceDir;
    removeStaleStaging();
    WorkFolder::removeAbandoned(stagingParent);
    // The work folder holds the copy taken of the data set and the copies
    // to be written to the disks: compressed, about a third of their files.
    m_roomNeeded = 0;
    for (const QString& name : names) {
        const std::int64_t size = QFileInfo(QDir(options.sourceDir).filePath(name)).size();
        const bool dataFile = name == QString::fromLatin1(db::Database::FileName);
        // Compressed, a data file of 90 MB counts 90 for its copy plus 30 for the compressed one,
        // and another file of 30 MB counts 10. Stored, they count 90 and 30, because the copy of
        // the data set is then itself the staged file.
        m_roomNeeded += (dataFile ? size : 0) + (m_compressed ? size / 3 : dataFile ? 0 : size);
    }
    // When the room cannot be told, the run goes on and a write that fails later reports it.
    if (const QStorageInfo disk(stagingParent); disk.isValid() && disk.bytesAvailable() < m_roomNeeded) {
        noRoom(stagingParent);
        return Result::Failed;
    }
    WorkFolder staging(stagingParent);
    if (!staging.isValid())
        return failed(QStringLiteral("Unable to create a work folder in ") + QDir::toNativeSeparators(stagingParent));
    if (!stageCopies(options, names, staging.path(), callbacks))
        return finish(false);
    for (auto& disk : m_disks)
        for (Part& part : disk) {
            // The sum covers the part, not the whole file, because writePart() reads each part
            // back by itself on its own disk.
            const std::optional<quint32> crc =
                crcOfRange(m_files[static_cast<std::size_t>(part.file)].stagedPath, part.offset, part.length);
            if (!crc)
                return failed(QStringLiteral("Unable to read the copy of ") + m_files[static_cast<std::size_t>(part.file)].name);
            part.crc = *crc;
        }

    int filesDone = 0;
    for (int disk = 1; disk <= static_cast<int>(m_disks.size()); ++disk) {
        if (!prepareDisk(drive, disk, callbacks) || !writeDisk(drive, disk, callbacks, filesDone))
            return finish(false);
    }
    // The record is updated only after the last disk is finished. A run that breaks off leaves its
    // files marked as changed, so the next backup of changed files takes them again. If the update
    // fails, the disks written stay as they are.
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

// Repeats until the disk in the drive will do. A disk that is not ready, holds foreign files or is
// too full is refused through the callback and another is asked for; a folder or file that cannot
// be made or deleted ends the run. On success the backup folder exists with its unfinished marker
// in it.
bool DiskBackup::prepareDisk(BackupDrive& drive, int disk, const Callbacks& callbacks) {
    const auto& parts = m_disks[static_cast<std::size_t>(disk - 1)];
    // Adds up the text of the marker, the parts and, on disk 1, the catalog.
    std::int64_t needed = QByteArray(m_backupDateTime.toUtf8() + "\r\n").size();
    for (const Part& part : parts)
        needed += part.length;
    if (disk == 1)
        needed += crlfLines(catalogLines()).toUtf8().size();
    auto refuse = [&](const QString& text) {
        if (callbacks.diskRefused)
            callbacks.diskRefused(text);
    };

    // Disk 1 was inserted before the copies were made; later disks are asked for here.
    bool asked = disk == 1;
    for (;;) {
        if (!asked && !callbacks.insertDisk(disk, m_wipe)) {
            m_cancelled = true;
            return false;
        }
        // From the second turn on, disk 1 is asked for again like any other, since the one
        // inserted at the start was refused.
        asked = false;
        // Read anew on each turn, because the user may have changed the disk since the last one.
        const QString root = drive.root();
        if (root.isEmpty() || !QFileInfo(root).isDir()) {
            refuse(QStringLiteral("Disk #%1 is not ready.").arg(disk));
            continue;
        }
        if (m_wipe) {
            // Only this program's earlier backups are ever deleted.
            const QStringList foreign = foreignEntries(root);
            if (!foreign.isEmpty()) {
                refuse(QStringLiteral("Disk #%1 in %2 holds files that are not a backup of this program (%3). "
                                      "Nothing on it was deleted.\r\nInsert another disk, or cancel and choose "
                                      "another disk or folder for the backup.")
                           .arg(disk)
                           .arg(QDir::toNativeSeparators(root), foreign.mid(0, 3).join(QStringLiteral(", "))
                                                                     + (foreign.size() > 3 ? QStringLiteral(", ...")
                                                                                           : QString())));
                continue;
            }
            if (callbacks.phase)
                callbacks.phase(QStringLiteral("Preparing backup media..."));
            // Reached only when foreignEntries() found nothing, so each folder listed here has
            // passed isEarlierBackup().
            for (const QString& earlier : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (!QDir(QDir(root).filePath(earlier)).removeRecursively())
                    return fail(QStringLiteral("Unable to delete the earlier backup %1 on disk #%2")
                                    .arg(QDir::toNativeSeparators(QDir(root).filePath(earlier)))
                                    .arg(disk));
        }
        const QString folder = QDir(root).filePath(m_backupFolder);
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
            return fail(QStringLiteral("Unable to create the folder ") + folder);
        // Asked after the clearing, so the room of deleted backups counts. The folder just made is
        // taken away again, so a refused disk does not keep an empty one.
        if (drive.freeBytes() < needed) {
            QDir(folder).removeRecursively();
            refuse(QStringLiteral("Disk #%1 has not enough free space: %2 bytes are needed.").arg(disk).arg(needed));
            continue;
        }
        // The marker's temporary file tells this folder as this program's
        // until the marker itself is in place.
        QFile pending(QDir(folder).filePath(markerName(disk) + QStringLiteral(".partial")));
        // The empty file stays behind when `pending` goes out of scope. writeText() uses the same
        // temporary name for the marker, so it later fills this file and renames it.
        if (!pending.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("Unable to write ") + pending.fileName());
        return true;
    }
}

// Writes the parts planned for this disk, then the catalog on disk 1, then the marker. `filesDone`
// runs on over all disks, so the progress counts files of the whole backup.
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
        // A split file counts as done with its last part only: 250 bytes in parts of 50, 100 and
        // 100 are complete at offset 150 plus 100, on the third disk.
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
    // An empty file name goes with this call, as the disk is finished and no file is being
    // written.
    if (callbacks.progress)
        callbacks.progress(QString(), filesDone, static_cast<int>(m_files.size()), disk,
                           static_cast<int>(m_disks.size()));
    return true;
}

bool DiskBackup::writePart(const File& file, const Part& part, const QString& target, const Callbacks& callbacks) {
    QFile in(file.stagedPath);
    // Each part starts at its own offset in the staged copy, so the disks of a split file do not
    // depend on one another here.
    if (!in.open(QIODevice::ReadOnly) || !in.seek(part.offset))
        return fail(QStringLiteral("Unable to read the copy of ") + file.name);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("Unable to write ") + target);
    std::int64_t left = part.length;
    while (left > 0) {
        // The target stays on the disk half written. The folder then has just the unfinished
        // marker, not a final one, so it does not pass for a complete backup.
        if (m_stop) {
            m_cancelled = true;
            return false;
        }
        const QByteArray block = in.read(std::min<std::int64_t>(left, BlockSize));
        // Nothing read while bytes are still due means that the staged copy is shorter than
        // planned or unreadable. Without this test the loop would never end.
        if (block.isEmpty())
            return fail(QStringLiteral("Unable to read the copy of ") + file.name);
        if (out.write(block) != block.size())
            return fail(QStringLiteral("Unable to write ") + target);
        left -= block.size();
        if (callbacks.fileBytes)
            callbacks.fileBytes(part.length - left, part.length);
        pause(false);
    }
    // Forces the part onto the device before it is read back and before the marker vouches for it.
    const bool flushed = out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!flushed || out.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Unable to write ") + target);
    // Read back: a short or changed part is a failed backup, never a finished one.
    if (QFileInfo(target).size() != part.length || crcOfRange(target, 0, part.length) != part.crc)
        return fail(QStringLiteral("The copy written to ") + target + QStringLiteral(" does not read back as written."));
    return true;
}

}  // namespace ledgrix::shell
