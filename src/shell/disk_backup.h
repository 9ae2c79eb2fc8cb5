#pragma once
// Backup of data files onto one or more disks, without widgets.
//
// The data set's database file is never copied as it lies: it is taken
// through SQLite (db::snapshotDataSet) as it stood at one commit, together
// with what its write-ahead log holds, while other programs go on writing;
// the copy must pass SQLite's integrity check before anything is written to a
// disk. The check and the compression of the copy run side by side, each
// reading the copy (a private file, never the data set in use). Its -wal and
// -shm files are not backed up (the copy holds them). Other chosen files are
// copied as they are. The copies are staged in a work folder of the data
// set's own (WorkFolder), never in the system's temporary folder, and the
// sources are only read.
//
// Compressed copies are gzip files of members made on several threads
// (gzip_parts.h): every part on every disk is a whole gzip file (gunzip
// unpacks it to its share of the file, and the parts joined in disk order
// unpack to the whole file).
// Stored copies are laid out as they are: a copy that does not fit the rest
// of a disk starts the next disk, and a copy larger than a whole disk
// continues from one disk onto the next. Every disk gets the folder
// "BKP_mmddyyyy_hhmmss" in its root holding its parts ("<name>.gz"
// compressed, "<name>" stored) and the marker "_zyn_.<disk>"; the first disk
// also holds the catalog "_lxbu.dat" (backup_catalog.h). Restoring is
// DiskRestore's (disk_restore.h).
//
// Order on each disk: the marker's temporary file first (so that a killed run
// leaves a folder known as this program's), the data parts, each read back
// and checked by size and CRC-32; then the catalog (first disk) and last the
// marker, each written under a temporary name and renamed into place. A disk
// without its marker, or a backup without its catalog, is unfinished.
//
// A small disk (under 2048 KB) is cleared of this program's earlier backups
// before it is written, and of nothing else: a disk that holds anything but
// earlier backups is refused and asked for again.
//
// The work folder's disk (the data directory's) must have room for the copies:
// it is looked at before the first one is taken, and a write that fails
// there is told as a disk without room, in the clerk's words.
//
// Changed files: see BackupRecord (backup_record.h).

#include "platform/core/date.h"
#include "shell/backup_record.h"
#include "shell/gzip_parts.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ledgrix::shell {

class BackupDrive;

// The "&Priority" choices, in the order of the dialog's group.
enum class BackupPriority { Highest, High, Medium, Low, Lowest };

struct BackupOptions {
    QString sourceDir;           // folder whose files are backed up
    QStringList entries;         // names chosen in the source folder
    // Each entry stands alone; otherwise an entry brings every file of its base name.
    bool takeNamesLiterally = false;
    // Leaves out entries last written before this day.
    std::optional<ledgrix::Date> changedSince;
    bool compress = true;          // gzip; false stores the files as they are
    // With a record file: only entries changed since their record are taken
    // (then changedSince is not looked at), and/or a completed run records
    // every file it backed up.
    bool archiveSetOnly = false;
    bool setArchiveAfter = false;
    QString recordFile{};  // the record's INI file
    // Highest copies without pausing; the others yield between blocks, the
    // lower ones pausing longer (Medium 1 ms to Lowest 3 ms) after each file.
    BackupPriority priority = BackupPriority::Medium;
    // Where the work folder goes: a folder of the data set's own (the data
    // directory), never the system's temporary folder; empty: sourceDir.
    QString stagingDir{};
};

class DiskBackup {
public:
    static constexpr int MaxFilesPerDisk = DiskLayout::MaxPartsPerDisk;
    static constexpr int MaxFiles = 1025;
    static constexpr std::int64_t ReserveKB = 32;     // kept free on every disk
    static constexpr std::int64_t SmallDiskKB = 2048;  // smaller disks are emptied first

    enum class Result { Completed, Cancelled, Failed };

    struct Callbacks {
        // Asks for disk `disk` (1 first); false cancels the backup.
        std::function<bool(int disk, bool wipe)> insertDisk;
        // A chosen entry that no longer exists (it is left out).
        std::function<void(const QString& entry)> fileMissing;
        // A disk that cannot take its share; the disk is asked for again.
        std::function<void(const QString& text)> diskRefused;
        // Phase texts ("Compressing files...").
        std::function<void(const QString& text)> phase;
        // Progress: the file being written, files done of all, disk of disks.
        std::function<void(const QString& file, int filesDone, int fileCount, int disk, int diskCount)> progress;
        // Bytes of the current part written, of its size.
        std::function<void(std::int64_t written, std::int64_t size)> fileBytes;
        // The data set's copy has been taken (tests hold a writer to it).
        std::function<void()> snapshotTaken;
        // The copy's integrity check has ended (it runs beside the compression).
        std::function<void()> checkDone;
    };

    // Part of a copy on one disk.
    using Part = BackupPart;
    struct File {
        QString name;
        std::int64_t size = 0;
        std::int64_t compressedSize = 0;
        QString stagedPath;
    };

    // Runs the whole backup onto `drive`.
    Result run(const BackupOptions& options, BackupDrive& drive, const Callbacks& callbacks);
    // Asks a running backup to stop at its next block (it ends Cancelled).
    // May be called from another thread than the run's.
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }

    QString failure() const { return m_failure; }
    const std::vector<File>& files() const { return m_files; }
    const std::vector<std::vector<Part>>& disks() const { return m_disks; }
    QString backupFolder() const { return m_backupFolder; }
    QString backupDateTime() const { return m_backupDateTime; }
    QStringList catalogLines() const;

    // ---- rules, public for the dialog and tests
    // The files an entry stands for, by name, in name order.
    static QStringList matchFiles(const QString& sourceDir, const QString& entry, bool literally);
    // Name of a file's copy on the disks: "<name>.gz" compressed, the name stored.
    static QString copyName(const QString& name, bool compressed);
    // Staging folders that earlier versions left in the system's temporary
    // folder, whose process is gone, are removed.
    static void removeStaleStaging();
    // The data set's own files beside its database file ("ledgrix.sqlite-wal",
    // "-shm", "-journal"), which its copy holds.
    static bool isDataSetCompanion(const QString& name);
    // An earlier backup of this program in a disk's root: a folder
    // "BKP_mmddyyyy_hhmmss" without sub-folders that holds a disk marker (or
    // the marker's temporary file of an unfinished run), and when it holds a
    // catalog, nothing but the catalog's parts, markers and temporaries.
    static bool isEarlierBackup(const QString& folder);
    // The entries of a disk's root that are not earlier backups.
    static QStringList foreignEntries(const QString& root);
    // The nice value a worker thread asks for at `priority` (Linux threads).
    static int niceValue(BackupPriority priority);
    // "BKP_" + "mmddyyyy_hhmmss".
    static QString folderName(const ledgrix::DateTime& start);
    // "_zyn_.001"; from disk 1000 on the plain number.
    static QString markerName(int disk);
    // Usable KB of a disk of `totalBytes`: total / 1024 - 32.
    static std::int64_t capacityKB(std::int64_t totalBytes);
    // Lays compressed sizes out over disks of `diskBytes` each.
    static std::vector<std::vector<Part>> plan(const std::vector<std::int64_t>& compressedSizes,
                                               std::int64_t diskBytes);
private:
    bool fail(const QString& reason);
    Result failed(const QString& reason);
    Result cancelled();
    bool prepareDisk(BackupDrive& drive, int disk, const Callbacks& callbacks);
    bool writeDisk(BackupDrive& drive, int disk, const Callbacks& callbacks, int& filesDone);
    bool writePart(const File& file, const Part& part, const QString& target, const Callbacks& callbacks);
    void pause(bool afterFile) const;
    bool stageCopies(const BackupOptions& options, const QStringList& names, const QString& staging,
                     const Callbacks& callbacks);
    // Fails with the room text for the work folder's disk.
    bool noRoom(const QString& staging);

    std::vector<File> m_files;
    std::vector<std::vector<Part>> m_disks;
    QString m_failure;
    QString m_backupFolder;
    QString m_backupDateTime;
    QString m_dataSet;
    std::int64_t m_dataSize = 0;
    std::int64_t m_roomNeeded = 0;  // in the work folder, estimated
    std::int64_t m_diskBytes = 0;
    bool m_wipe = false;
    bool m_compressed = true;
    BackupPriority m_priority = BackupPriority::Medium;
    std::atomic<bool> m_stop = false;
    bool m_cancelled = false;
};

}  // namespace ledgrix::shell
