#pragma once
// Backup of data files onto one or more disks, without widgets.
//
// The chosen files are compressed in-process (gzip format, zlib) into a
// staging folder; the source files are only read, never changed. The
// compressed copies are then laid out over as many disks as needed: a copy
// that does not fit the rest of a disk starts the next disk, and a copy larger
// than a whole disk continues from one disk onto the next. Every disk gets the
// folder "BKP_mmddyyyy_hhmmss" in its root holding its part of the copies
// ("<name>.gz") and the marker "_zyn_.<disk>"; the first disk also holds the
// catalog "_lxbu.dat", which lists the copies disk by disk with the bytes each
// disk holds. Restoring a file is joining its parts in disk order and
// decompressing them.
//
// A data set in the source folder is checkpointed first, so that its database
// file alone holds the data. Every failure ends the run as Failed with its
// reason; only a run that wrote and checked every part is Completed.

#include "platform/core/date.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ledgrix::shell {

class BackupDrive;

struct BackupOptions {
    QString sourceDir;           // folder whose files are backed up
    QStringList entries;         // names chosen in the source folder
    // Each entry stands alone; otherwise an entry brings every file of its base name.
    bool takeNamesLiterally = false;
    // Leaves out entries last written before this day.
    std::optional<ledgrix::Date> changedSince;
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
    };

    // Part of a compressed copy on one disk.
    struct Part {
        int file = 0;              // index into files()
        std::int64_t offset = 0;   // within the compressed copy
        std::int64_t length = 0;
    };
    struct File {
        QString name;
        std::int64_t size = 0;
        std::int64_t compressedSize = 0;
        QString stagedPath;
    };

    // Runs the whole backup onto `drive`.
    Result run(const BackupOptions& options, BackupDrive& drive, const Callbacks& callbacks);
    // Asks a running backup to stop at its next block (it ends Cancelled).
    void requestStop() { m_stop = true; }

    QString failure() const { return m_failure; }
    const std::vector<File>& files() const { return m_files; }
    const std::vector<std::vector<Part>>& disks() const { return m_disks; }
    QString backupFolder() const { return m_backupFolder; }
    QString backupDateTime() const { return m_backupDateTime; }
    QStringList catalogLines() const;

    // ---- rules, public for the dialog and tests
    // The files an entry stands for, by name, in name order.
    static QStringList matchFiles(const QString& sourceDir, const QString& entry, bool literally);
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

    std::vector<File> m_files;
    std::vector<std::vector<Part>> m_disks;
    QString m_failure;
    QString m_backupFolder;
    QString m_backupDateTime;
    std::int64_t m_diskBytes = 0;
    bool m_wipe = false;
    bool m_stop = false;
    bool m_cancelled = false;
};

}  // namespace ledgrix::shell
