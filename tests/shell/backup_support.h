#pragma once
// Small file helpers of the backup tests.

#include "platform/ui/app_services.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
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
