#pragma once
// Copies laid out over backup disks, and a copy compressed into gzip parts:
// each part on a disk is a whole gzip file (one or more gzip members), so
// that gunzip unpacks it to its share of the file and the parts joined in
// disk order unpack to the whole file.
//
// The copy is compressed a megabyte at a time, each megabyte as a gzip member
// of its own on a thread of its own (several side by side); the members are
// laid out in order. A member that does not fit the rest of a disk is made
// again as members cut at sync-flush points, the first filling the disk and
// the rest going on to the next.

#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace ledgrix::shell {

// Part of a copy on one disk.
struct BackupPart {
    int file = 0;              // index of the copy
    std::int64_t offset = 0;   // within the copy
    std::int64_t length = 0;
    quint32 crc = 0;           // CRC-32 of the part's bytes
};

// Disks being filled while copies are cut into parts.
struct DiskLayout {
    static constexpr int MaxPartsPerDisk = 1024;
    std::vector<std::vector<BackupPart>> disks = std::vector<std::vector<BackupPart>>(1);
    std::int64_t diskBytes = 0;
    std::int64_t remaining = 0;  // on the last disk
    bool lastFull() const { return disks.back().size() >= static_cast<std::size_t>(MaxPartsPerDisk); }
    void newDisk();
    // Adds `part` to the last disk; a part that goes on from the disk's last
    // part of the same copy lengthens that part.
    void add(const BackupPart& part);
};

struct CompressFailure {
    // Write: the work folder's disk is full or refuses the write.
    enum class Kind { Read, Write, Stopped, DisksTooSmall } kind;
    QString text;  // in the clerk's words; empty when stopped
};

// Appends `source` to the gzip file `out` as gzip members laid out over the
// disks of `layout` (each fitting the space its disk has left) and adds them
// to `layout` as parts of copy `file`. Nullopt when done.
std::optional<CompressFailure> compressIntoParts(const QString& source, QFile& out, int file, DiskLayout& layout,
                                                 const std::atomic<bool>& stop);

// How copying or unpacking ended. A failed write is a full (or refusing)
// disk of the target, never damage of what was read.
enum class StreamResult { Done, BadData, ReadFailed, WriteFailed };

// Unpacks gzip files (each of one or more whole gzip members), one after the
// other, into `target`: the members are inflated side by side on several
// threads and written in order. A member is found by its header and taken
// only where the member before it ends, so a header's bytes met inside
// compressed data change nothing.
StreamResult unpackGzipParts(const QStringList& parts, const QString& target);

// CRC-32 of `length` bytes of `path` from `offset`; nullopt when unreadable.
std::optional<quint32> crcOfRange(const QString& path, std::int64_t offset, std::int64_t length);

}  // namespace ledgrix::shell
