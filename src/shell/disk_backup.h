#pragma once
// Backup of data files onto one or more disks, without widgets.
//
// The chosen files are copied into a staging folder, compressed in-process
// (gzip format, zlib) when the options ask for it and as they are otherwise;
// the source files are only read, never changed. The copies are then laid out
// over as many disks as needed: a copy that does not fit the rest of a disk
// starts the next disk, and a copy larger than a whole disk continues from one
// disk onto the next. Every disk gets the folder "BKP_mmddyyyy_hhmmss" in its
// root holding its part of the copies ("<name>.gz" compressed, "<name>"
// stored) and the marker "_zyn_.<disk>"; the first disk also holds the catalog
// "_lxbu.dat", which lists the copies disk by disk with the exact bytes each
// disk holds. Besides the head lines the catalog says "Compression zlib" or
// "Compression none", and each file line is followed by "  Sum <crc32>" of
// that part. Restoring is DiskRestore's (disk_restore.h).
//
// Order on each disk: the data parts first, each read back and checked by size
// and CRC-32; then the catalog (first disk) and last the marker, each written
// under a temporary name and renamed into place. A disk without its marker,
// or a backup without its catalog, is unfinished. The staging folder is
// removed on every way out of a run; one left by a killed run is removed by
// the next run.
//
// A data set in the source folder is checkpointed first, so that its database
// file alone holds the data. Every failure ends the run as Failed with its
// reason; only a run that wrote and checked every part is Completed.
//
// Changed files: Linux has no archive attribute, so BackupRecord keeps, per
// source folder, each file's size and modification time at its last
// completed backup; a file differing from its record (or without one) counts
// as "archive set".

#include "platform/core/date.h"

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

// Each backed-up file's size and modification time at its last completed
// backup, for one source folder, kept in an INI file of the installation.
class BackupRecord {
public:
    BackupRecord(QString recordFile, QString sourceDir);
    // The file (a name in the source folder) differs from its record or has none.
    bool changedSinceBackup(const QString& name) const;
    // Records the files as they stand now; false when the file cannot be written.
    bool update(const QStringList& names) const;

private:
    QString group() const;
    static QString stamp(const QString& path);

    QString m_file;
    QString m_sourceDir;
};

struct BackupOptions {
    QString sourceDir;           // folder whose files are backed up
    QStringList entries;         // names chosen in the source folder
    // Each entry stands alone; otherwise an entry brings every file of its base name.
    bool takeNamesLiterally = false;
    // Leaves out entries last written before this day.
    std::optional<ledgrix::Date> changedSince;
    bool compress = true;          // zlib (gzip format); false stores the files as they are
    // With a record file: only entries changed since their record are taken
    // (then changedSince is not looked at), and/or a completed run records
    // every file it backed up.
    bool archiveSetOnly = false;
    bool setArchiveAfter = false;
    QString recordFile{};  // the record's INI file
    // Highest copies without pausing; the others yield between blocks, the
    // lower ones pausing longer (Medium 1 ms to Lowest 3 ms) after each file.
    BackupPriority priority = BackupPriority::Medium;
    // The caller has run prepareSource (on the thread that owns the session).
    bool sourcePrepared = false;
};

class DiskBackup {
public:
    static constexpr int MaxFilesPerDisk = 1024;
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
    };

    // Part of a compressed copy on one disk.
    struct Part {
        int file = 0;              // index into files()
        std::int64_t offset = 0;   // within the compressed copy
        std::int64_t length = 0;
        quint32 crc = 0;           // CRC-32 of the part's bytes
    };
    struct File {
        QString name;
        std::int64_t size = 0;
        std::int64_t compressedSize = 0;
        QString stagedPath;
    };

    // Checkpoints a data set in `sourceDir` so that its database file alone
    // holds the data; false with `error` set.
    static bool prepareSource(const QString& sourceDir, QString& error);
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
    // CRC-32 of `length` bytes of `path` from `offset`; nullopt when unreadable.
    static std::optional<quint32> crcOf(const QString& path, std::int64_t offset, std::int64_t length);
    // Staging folders of earlier runs whose process is gone are removed.
    static void removeStaleStaging();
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
    // Compresses `source` into the gzip file `target`; false with `error` set.
    static bool compressFile(const QString& source, const QString& target, QString& error);

private:
    bool fail(const QString& reason);
    Result failed(const QString& reason);
    Result cancelled();
    bool prepareDisk(BackupDrive& drive, int disk, const Callbacks& callbacks);
    bool writeDisk(BackupDrive& drive, int disk, const Callbacks& callbacks, int& filesDone);
    bool writePart(const File& file, const Part& part, const QString& target, const Callbacks& callbacks);
    void pause(bool afterFile) const;

    std::vector<File> m_files;
    std::vector<std::vector<Part>> m_disks;
    QString m_failure;
    QString m_backupFolder;
    QString m_backupDateTime;
    std::int64_t m_diskBytes = 0;
    bool m_wipe = false;
    bool m_compressed = true;
    BackupPriority m_priority = BackupPriority::Medium;
    std::atomic<bool> m_stop = false;
    bool m_cancelled = false;
};

}  // namespace ledgrix::shell
