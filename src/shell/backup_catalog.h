#pragma once
// The catalog "_lxbu.dat" that DiskBackup writes on the first disk of a
// backup, read back: what the backup holds, disk by disk. Lines end in CR LF:
//
//   #!DravNoBackup
//   BackupDate <date> <time>
//   DataSet <folder the files came from>        (from this version on)
//   DataSize <bytes of the files backed up>     (from this version on)
//   Compression gzip | zlib | none
//   NewDisk
//     File <name> | <bytes of the part on this disk>
//     Sum <CRC-32 of the part, hex>
//   NewDisk  ...
//   EndFiles
//
// "Compression gzip": each part is a whole gzip file (one gzip member per
// disk a copy reaches). "Compression zlib", written by earlier versions: a
// copy is one compressed stream cut at the disk boundaries, whose parts only
// join into a whole. "none": the parts are the files' own bytes.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ledgrix::shell {

struct BackupCatalog {
    enum class Compression { None, Zlib, Gzip };
    struct Part {
        QString name;                // the backed-up file's name
        std::int64_t length = 0;     // bytes of the part
        std::optional<quint32> crc;  // none in a catalog without sums
        int disk = 0;                // 0 for the first disk
    };

    QString backupDate;   // "03/15/05 14:25:30"
    QString dataSet;      // empty when the catalog does not say
    std::optional<std::int64_t> dataSize;
    Compression compression = Compression::Zlib;
    int disks = 0;
    std::vector<Part> parts;
    bool complete = false;  // ends with "EndFiles"

    static constexpr const char* FileName = "_lxbu.dat";
    // nullopt when the file is missing or is no catalog of this program.
    static std::optional<BackupCatalog> read(const QString& path);
    bool compressed() const { return compression != Compression::None; }
    std::int64_t bytesOnDisks() const;
};

}  // namespace ledgrix::shell
