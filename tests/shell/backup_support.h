#pragma once
// Small file helpers of the backup tests.

#include "platform/ui/app_services.h"
#include "shell/drives.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace ledgrix::shell::test_support {

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Bytes of every file below `folder`: what a test disk holds.
inline std::int64_t usedBytes(const QString& folder) {
    std::int64_t used = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        used += it.fileInfo().size();
    }
    return used;
}

// Bytes that do not compress.
inline QByteArray noise(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

// The backup folder a backup under BackupClock writes.
inline const QString Folder = QStringLiteral("BKP_03152005_142530");

// Disks of one capacity under `base`, each a folder "diskN" (four of them); a
// subclass says which disk is in the drive.
class FolderDrive : public BackupDrive {
public:
    FolderDrive(QString base, std::int64_t capacity) : m_base(std::move(base)), m_capacity(capacity) {
        for (int d = 1; d <= 4; ++d)
            QDir().mkpath(diskRoot(d));
    }
    QString diskRoot(int disk) const { return m_base + QStringLiteral("/disk%1").arg(disk); }
    // The backup folder on `disk`.
    QString folder(int disk) const { return diskRoot(disk) + QLatin1Char('/') + Folder; }
    // The backup folders on disks 1 to `count`.
    QStringList folders(int count) const {
        QStringList list;
        for (int d = 1; d <= count; ++d)
            list << folder(d);
        return list;
    }
    std::int64_t totalBytes() const override { return m_capacity; }
    std::int64_t freeBytes() const override { return m_capacity - usedBytes(root()); }

private:
    QString m_base;
    std::int64_t m_capacity;
};

// The short date format "mm/dd/yy" and the clock at 15 March 2005 14:25:30
// (backup folder BKP_03152005_142530) while it lives.
class BackupClock {
public:
    BackupClock() : m_oldFormat(ui::dateFormat().shortDateFormat()) {
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yy"));
        ui::dateFormat().setClock([] { return DateTime{Date::fromYmd(2005, 3, 15), TimeOfDay{14 * 3600 + 25 * 60 + 30}}; });
    }
    ~BackupClock() {
        ui::dateFormat().setClock({});
        ui::dateFormat().setShortDateFormat(m_oldFormat);
    }
    BackupClock(const BackupClock&) = delete;
    BackupClock& operator=(const BackupClock&) = delete;

private:
    QString m_oldFormat;
};

}  // namespace ledgrix::shell::test_support
