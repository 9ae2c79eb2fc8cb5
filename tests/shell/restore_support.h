#pragma once
// Disks of a test backup, a backup of a data set over three of them, and the
// Restore dialog keyed as a clerk keys it: shared by the restore tests and the
// start-up tests.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/db/value.h"
#include "shell/backup_support.h"
#include "shell/disk_backup.h"
#include "shell/drives.h"
#include "shell/restore_form.h"
#include "support/message_script.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace ledgrix::shell::test_support {

// The data set of `dataDir` made by OpenDB (every table), closed again.
inline void createDataSet() {
    data::TzynDataModule module;
    data::TDBTools tools{module};
    data::setDataModule(&module);
    data::setDBTools(&tools);
    test::ScopedMessageScript script;
    EXPECT_TRUE(tools.OpenDB()) << tools.lastError().toStdString();
    tools.CloseDB();
    data::setDBTools(nullptr);
    data::setDataModule(nullptr);
    db::defaultSession().closeDatabases();
}

inline std::int64_t scalar(db::Database& db, const QString& sql) {
    auto statement = db.prepare(sql);
    return statement->step() ? statement->columnInt64(0) : -1;
}

// Every row of every table of the database file in `dir`, as text.
inline QString dump(const QString& dir) {
    db::Database db(dir);
    QString text;
    for (const QString& table : db.tableNames()) {
        const QString name = db.storedTableName(table);
        auto statement = db.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        text += name + QStringLiteral(":\n");
        while (statement->step()) {
            for (int c = 0; c < statement->columnCount(); ++c)
                text += statement->column(c).toString() + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    return text;
}

// The rows of the database file `file` (closed), read from a copy of it in `dir`.
inline QString dumpOfFile(const QString& file, const QString& dir) {
    QDir().mkpath(dir);
    EXPECT_TRUE(QFile::copy(file, QDir(dir).filePath(QString::fromLatin1(db::Database::FileName))));
    return dump(dir);
}

// Trip `key` with its two drivers and its trailer, in one transaction.
inline void commitTrip(db::Database& db, int key) {
    db::Transaction transaction(db, db::Transaction::Mode::Immediate);
    auto trip = db.prepare(QStringLiteral(
        "INSERT INTO zynTrip (TripKey, TripID, TruckNo, StartDate, EndDate) VALUES (?, ?, 1, '2024-01-05', "
        "'2024-01-09')"));
    trip->bind(1, db::Value(key));
    trip->bind(2, db::Value(QStringLiteral("T%1").arg(key)));
    trip->step();
    auto driver = db.prepare(QStringLiteral("INSERT INTO zynTripDriver (TripDriverNo, TripKey, DriverKey) VALUES (?, ?, ?)"));
    for (int d = 0; d < 2; ++d) {
        driver->reset();
        driver->bind(1, db::Value(2 * key + d));
        driver->bind(2, db::Value(key));
        driver->bind(3, db::Value(d + 1));
        driver->step();
    }
    auto trailer = db.prepare(QStringLiteral("INSERT INTO zynTripTrailer (TripTrailerNo, TripKey, TrailerKey) VALUES (?, ?, 7)"));
    trailer->bind(1, db::Value(key));
    trailer->bind(2, db::Value(key));
    trailer->step();
    transaction.commit();
}

// Disks of one capacity, each a folder; `current` is the disk in the drive.
class Disks final : public FolderDrive {
public:
    using FolderDrive::FolderDrive;
    QString root() const override { return diskRoot(current); }
    int current = 1;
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
