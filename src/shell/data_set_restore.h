#pragma once
// Puts a backup in place of the data set of a data directory, without widgets
// (the Restore dialog drives it, a disk at a time).
//
//   open(first disk's backup folder) -> the catalog: date, data set, size
//   collect(disk, folder) for every disk -> each part copied into a work
//       folder of the data directory and checked by size and CRC-32
//   replace() -> the parts unpacked in the work folder; the restored data
//       file must pass SQLite's integrity check; only then is it copied into
//       the data set through SQLite (db::DataSetReplacement), under the data
//       set's write lock, after the data set as it stood is copied to
//       keptName() beside it
//
// Other programs may keep the data set open through a restore: they read the
// restored rows at their next statement and their later saves go into the
// restored data set. One that holds the write lock past the busy timeout
// makes the restore refuse, changing nothing. Until replace() succeeds
// nothing in the data directory but the work folder changes, and the work
// folder goes with the object (or, after a kill, with the next start). The
// kept copy takes its name in the data directory just before the restore
// writes the data set, so a kill after the commit never loses it; it and the
// restored data set bear one restore mark, by which the next start tells a
// copy whose restore committed (kept) from one killed before its commit
// (removed: the data set is still the one copied). The room the restore
// needs is looked at before its first write, and a write that fails for want
// of room is told as such, never as damage of the backup. The caller closes
// this program's own connections to the data set first.

#include "shell/disk_restore.h"
#include "shell/work_folder.h"

#include "platform/core/date.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace ledgrix::shell {

class DataSetRestore {
public:
    explicit DataSetRestore(QString dataDir);
    ~DataSetRestore();

    // The backups in `place`: `place` itself when it is a backup folder
    // (BKP_...), else the backup folders in it; those holding a catalog,
    // newest first.
    static QStringList backupsIn(const QString& place);

    // False with message() when the folder holds no finished catalog.
    bool open(const QString& backupFolder);
    const BackupCatalog& catalog() const { return m_restore.catalog(); }
    QString backupFolderName() const { return m_folderName; }
    int diskCount() const { return m_restore.catalog().disks; }

    // Reads disk `disk` (1 first) from its backup folder into the work folder.
    DiskRestore::Result collect(int disk, const QString& folder);
    // Unpacks, checks and puts the data set in place, keeping the data file
    // now there as `kept` (keptName()) in the data directory; false with
    // message() when nothing was replaced.
    bool replace(const QString& kept);

    // The name the data file now in place is kept under beside the restored
    // one: "ledgrix-replaced-<yyyy-mm-dd>-<hhmmss>.sqlite" at `when`.
    static QString keptName(const ledgrix::DateTime& when);
    QString keptFile() const { return m_keptFile; }
    // At the start: a kept copy that a restore killed before its commit left
    // beside the data set (which it did not replace) is removed; one whose
    // restore committed stays. Gives how many were removed.
    static int settleKeptCopies(const QString& dataDir);
    QString message() const { return m_message; }

private:
    bool fail(const QString& message);
    QString inUseText(bool reading) const;
    // Ends the restore (its work folder goes) and tells the room the disk lacks.
    QString noRoomText();
    // What the restore writes in the data directory at most at one time.
    std::int64_t roomNeeded() const;
    // Moves the data file now in place (with its log) aside as `kept` and the
    // unpacked one in: only where no program can have the data set open.
    bool exchangeFiles(const QString& unpacked, const QString& kept);
    // Gives the unpacked data file the mark of the data directory's drive.
    bool markForItsDrive(const QString& restoredFile);
    bool putBackOtherFiles(const QString& unpacked);

    QString m_dataDir;
    QString m_folderName;
    std::unique_ptr<WorkFolder> m_work;
    DiskRestore m_restore;
    QString m_keptFile;
    QString m_message;
};

}  // namespace ledgrix::shell
