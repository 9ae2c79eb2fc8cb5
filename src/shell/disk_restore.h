#pragma once
// Restoring a backup made by DiskBackup (disk_backup.h): the backup folder of
// each disk, in disk order, is read back into a target folder.
//
// A backup is restored only when it is finished: the catalog "_lxbu.dat" on
// the first disk, the marker "_zyn_.<disk>" holding the catalog's backup date
// on every disk the catalog lists, and every part of the size and CRC-32 the
// catalog gives. Otherwise nothing is written and the reason is given. Copies
// are joined in disk order and decompressed when the catalog says
// "Compression zlib" (stored as they are for "Compression none"); each file
// is written under a temporary name in the target and renamed into place only
// once it is whole.

#include <QString>
#include <QStringList>

namespace ledgrix::shell {

class DiskRestore {
public:
    enum class Result { Restored, Unfinished, Damaged, Failed };

    // `diskFolders`: the backup folder (BKP_...) of disk 1, 2, ... in order.
    Result restore(const QStringList& diskFolders, const QString& targetDir);

    QString message() const { return m_message; }
    QStringList restoredFiles() const { return m_files; }
    bool compressed() const { return m_compressed; }

private:
    Result refuse(Result result, const QString& message);

    QString m_message;
    QStringList m_files;
    bool m_compressed = true;
};

}  // namespace ledgrix::shell
