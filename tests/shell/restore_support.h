#pragma once
// Disks of a test backup, a backup of a data set over three of them, and the
// Restore dialog keyed as a clerk keys it: shared by the restore tests and the
// start-up tests.

#include "platform/db/database.h"
#include "shell/backup_support.h"
#include "shell/disk_backup.h"
#include "shell/drives.h"
#include "shell/restore_form.h"
#include "support/message_script.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace ledgrix::shell::test_support {

// The backup folder a backup under BackupClock writes.
inline const QString Folder = QStringLiteral("BKP_03152005_142530");

// Disks of one capacity, each a folder; `current` is the disk in the drive.
class Disks final : public BackupDrive {
public:
    Disks(QString base, std::int64_t capacity) : m_base(std::move(base)), m_capacity(capacity) {
        for (int d = 1; d <= 4; ++d)
            QDir().mkpath(diskRoot(d));
    }
    QString diskRoot(int disk) const { return m_base + QStringLiteral("/disk%1").arg(disk); }
    QString folder(int disk) const { return diskRoot(disk) + QLatin1Char('/') + Folder; }
    QStringList folders(int count) const {
        QStringList list;
        for (int d = 1; d <= count; ++d)
            list << folder(d);
        return list;
    }
    QString root() const override { return diskRoot(current); }
    std::int64_t totalBytes() const override { return m_capacity; }
    std::int64_t freeBytes() const override { return m_capacity - usedBytes(root()); }
    int current = 1;

private:
    QString m_base;
    std::int64_t m_capacity;
};

inline DiskBackup::Callbacks acceptEveryDisk(Disks& disks) {
    DiskBackup::Callbacks callbacks;
    callbacks.insertDisk = [&disks](int disk, bool) {
        disks.current = disk;
        return true;
    };
    return callbacks;
}

inline BackupOptions dataSetOptions(const QString& dataDir) {
    BackupOptions options;
    options.sourceDir = dataDir;
    options.entries = {QString::fromLatin1(db::Database::FileName)};
    return options;
}

// A backup of the data set in `dataDir` on disks under `base` that its gzip
// copy spans three of (a trial backup on a large disk sets their size).
inline std::unique_ptr<Disks> backUpOverThreeDisks(const QString& dataDir, const QString& base) {
    Disks sized(base + QStringLiteral("/sized"), 64 * 1024 * 1024);
    DiskBackup probe;
    EXPECT_EQ(DiskBackup::Result::Completed, probe.run(dataSetOptions(dataDir), sized, acceptEveryDisk(sized)));
    const std::int64_t packed = probe.files().empty() ? 0 : probe.files()[0].compressedSize;
    auto disks = std::make_unique<Disks>(base + QStringLiteral("/disks"), 32 * 1024 + packed / 5 * 2);
    DiskBackup backup;
    EXPECT_EQ(DiskBackup::Result::Completed, backup.run(dataSetOptions(dataDir), *disks, acceptEveryDisk(*disks)))
        << backup.failure().toStdString();
    EXPECT_EQ(3u, backup.disks().size());
    return disks;
}

// The drive of the restore: the disk put in after the n-th "Please insert
// disk" box is roots[n] (roots[0] before any).
class PromptedDrive final : public BackupDrive {
public:
    PromptedDrive(const test::ScopedMessageScript& script, QStringList roots) : m_script(script), m_roots(std::move(roots)) {}
    QString root() const override {
        qsizetype prompts = 0;
        for (const QString& line : m_script.log())
            prompts += line.contains(QStringLiteral("Please insert disk #")) ? 1 : 0;
        return m_roots.value(prompts, m_roots.back());
    }
    std::int64_t totalBytes() const override { return 0; }
    std::int64_t freeBytes() const override { return 0; }

private:
    const test::ScopedMessageScript& m_script;
    QStringList m_roots;
};

// Keys the first disk's place into the dialog and goes by Tab to Restore.
inline void restoreThroughTheDialog(TRestoreForm& form, const QString& place) {
    form.show();
    QApplication::setActiveWindow(&form);
    form.sourceBox->setFocus();
    QTest::keyClick(form.sourceBox->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.sourceBox->lineEdit(), place);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to Browse: the backups are listed
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to the list of backups
    ASSERT_EQ(form.backupList, QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to Restore
    ASSERT_EQ(form.restoreBtn, QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
}

}  // namespace ledgrix::shell::test_support
