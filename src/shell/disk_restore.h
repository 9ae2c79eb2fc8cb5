#pragma once
// Restoring a backup made by DiskBackup (disk_backup.h): the backup folder of
// each disk, in disk order, is read back into a target folder.
//
// A backup is restored only when it is finished: the catalog "_lxbu.dat" on
// the first disk, the marker "_zyn_.<disk>" holding the catalog's backup date
// on every disk the catalog lists, and every part of the size and CRC-32 the
// catalog gives. Otherwise nothing is written to the target and the reason is
// given. A disk at a time, its parts are copied into a work folder and
// checked there (the disks of a drive are changed between); once every disk
// is in, the parts are joined in disk order and unpacked: gzip parts (each a
// whole gzip file, "Compression gzip"), the single compressed stream of
// earlier versions ("Compression zlib"), or stored bytes ("Compression
// none"). Each file is written under a temporary name in the target and
// renamed into place only once it is whole. A write that fails (a full disk)
// is told apart from damage of the backup: the result is NoRoom.

#include "shell/backup_catalog.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace ledgrix::shell {

class DiskRestore {
public:
    // WrongDisk: the folder given for a disk is missing or belongs to another
    // disk or another backup; the right disk may still be given.
    // NoRoom: a write to the target's disk failed (full, or refused); the
    // backup may well be sound.
    enum class Result { Restored, Unfinished, Damaged, WrongDisk, NoRoom, Failed };

    // Reads the catalog in the first disk's backup folder.
    Result open(const QString& firstFolder);
    const BackupCatalog& catalog() const { return *m_catalog; }
    // Copies the parts of disk `disk` (1 first) from its backup folder into
    // `workDir` and checks each one's size and CRC-32.
    Result collectDisk(int disk, const QString& folder, const QString& workDir);
    // Joins and unpacks the collected parts (every disk's) into `targetDir`.
    Result unpack(const QString& workDir, const QString& targetDir);

    // All of it: `diskFolders` is the backup folder (BKP_...) of disk 1, 2, ...
    // in order; the parts are collected in a work folder inside `targetDir`.
    Result restore(const QStringList& diskFolders, const QString& targetDir);

    // Bytes the restore writes beside what is there: by default the parts
    // copied in and the files they unpack to; a caller that writes more sets
    // it. A catalog of an earlier version does not give the size its files
    // unpack to: the figure is then the least the restore needs (the files
    // unpack to no less than their parts), and roomNeededKnown() is false.
    std::int64_t roomNeeded() const;
    bool roomNeededKnown() const;
    void setRoomNeeded(std::int64_t bytes) { m_roomNeeded = bytes; }
    // The message when the disk of `dir` has less room free than needed.
    std::optional<QString> roomShortIn(const QString& dir) const;
    // The message once a write of the restore failed for want of room, with
    // the room free on the disk of `dir` after what the restore wrote is gone.
    QString noRoomText(const QString& dir) const;
    // "There is not enough room on the disk of the data directory to restore
    // this backup (N MB needed, M MB free)."; "(more than N MB needed, ...)"
    // where the need is not `known`, or a write failed within what was
    // thought enough.
    static QString roomText(std::int64_t needed, bool known, std::int64_t free);
    // The room free on the disk that holds `dir` (or the nearest folder above it that exists); -1 when unknown.
    static std::int64_t freeBytesAt(const QString& dir);

    QString message() const { return m_message; }
    QStringList restoredFiles() const { return m_files; }
    bool compressed() const { return m_catalog && m_catalog->compressed(); }

private:
    Result refuse(Result result, const QString& message);
    Result noRoom(const QString& dir);
    QString partFile(const QString& workDir, std::size_t part) const;

    std::optional<BackupCatalog> m_catalog;
    std::vector<bool> m_collected;  // per disk
    std::int64_t m_roomNeeded = -1;  // -1: roomNeeded()'s default
    QString m_message;
    QStringList m_files;
};

}  // namespace ledgrix::shell
