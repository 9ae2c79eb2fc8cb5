// The backup's options (stored or compressed copies, changed since the record
// of the last backup, priority in a worker), the order that tells a finished
// backup from an unfinished one, and the restore of both kinds.
#include "platform/ui/app_services.h"
#include "shell/backup_form.h"
#include "shell/disk_backup.h"
#include "shell/disk_restore.h"
#include "shell/drives.h"
#include "support/message_script.h"
#include "shell/backup_support.h"
#include "data/data_module.h"
#include "data/db_tools.h"
#include "support/db_fixture.h"
#include "support/key_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

namespace ledgrix::shell {
namespace {

using test_support::Folder;

// Disks of one capacity, each a folder. A disk is taken out of the drive once
// the backup has written its marker and the next one is put in; `onPrepare`
// runs when the backup measures the free space of the disk it is to write.
class TestDisks final : public test_support::FolderDrive {
public:
    using FolderDrive::FolderDrive;
    int disk() const {
        int d = 1;
        while (d < 4 && QFile::exists(folder(d) + QLatin1Char('/') + DiskBackup::markerName(d)))
            ++d;
        return d;
    }
    QString root() const override { return diskRoot(disk()); }
    std::int64_t freeBytes() const override {
        if (onPrepare)
            onPrepare(disk());
        return FolderDrive::freeBytes();
    }
    std::function<void(int disk)> onPrepare;
};

using test_support::noise;
using test_support::readAll;
using test_support::writeAll;

// Staging folders of this process left in the temporary folder.
QStringList ownStaging() {
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("ledgrix_backup_%1_*").arg(::getpid())}, QDir::Dirs | QDir::NoDotAndDotDot);
}

class BackupOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QDir().mkpath(source());
        writeAll(source() + "/zynTrip.db", m_trip);
        writeAll(source() + "/zynDriver.db", m_driver);
    }
    void TearDown() override { EXPECT_TRUE(ownStaging().isEmpty()); }
    QString source() const { return m_root.filePath(QStringLiteral("source")); }
    QString disksBase(const QString& name = QStringLiteral("disks")) const { return m_root.filePath(name); }
    QString recordFile() const { return m_root.filePath(QStringLiteral("backup_record.ini")); }

    // The dialog on `drive`, with both files chosen.
    void prepare(TBackupForm& form, TestDisks& drive) {
        form.setDrive(&drive);
        form.setRecordFile(recordFile());
        form.SourceDir = source();
        form.ListBox2->addItem(QStringLiteral("zynTrip.db"));
        form.ListBox2->addItem(QStringLiteral("zynDriver.db"));
    }
    void expectDisks(test::ScopedMessageScript& script, int count, bool wipe) {
        for (int d = 1; d <= count; ++d)
            script.expect(ui::MessageKind::Confirmation,
                          QStringLiteral("Please insert disk #%1.").arg(d)
                              + (wipe ? QStringLiteral("  All data on it will be deleted.") : QString()),
                          ui::Answer::Ok);
    }

    // Backs `entries` up without the dialog; every disk is accepted.
    DiskBackup::Result runDirect(DiskBackup& backup, TestDisks& disks, const QStringList& entries, bool compress) {
        DiskBackup::Callbacks callbacks;
        callbacks.insertDisk = [](int, bool) { return true; };
        BackupOptions options;
        options.sourceDir = source();
        options.entries = entries;
        options.compress = compress;
        return backup.run(options, disks, callbacks);
    }

    test_support::BackupClock m_clock;
    QTemporaryDir m_root;
    const QByteArray m_trip = noise(20000, 11);                 // does not compress
    const QByteArray m_driver = QByteArray("driver ").repeated(400);
};

TEST_F(BackupOptionsTest, StoredAndCompressedCopiesBothRestore) {
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "compressed" : "stored");
        const QString base = disksBase(zip ? QStringLiteral("zip") : QStringLiteral("plain"));
        TestDisks disks(base, (32 + 16) * 1024);  // 16 KB a disk: the trip file spans two
        test::ScopedMessageScript script;
        TBackupForm form;
        prepare(form, disks);
        if (!zip)
            form.CheckBox1->click();  // ticked when the dialog opens
        expectDisks(script, 2, true);
        script.expect(ui::MessageKind::Information, QStringLiteral("Backup Complete"));
        ASSERT_EQ(DiskBackup::Result::Completed, form.Button2Click()) << form.backup().failure().toStdString();

        const QString catalog = QString::fromUtf8(readAll(disks.folder(1) + "/_lxbu.dat"));
        EXPECT_TRUE(catalog.contains(zip ? QStringLiteral("\r\nCompression gzip\r\n") : QStringLiteral("\r\nCompression none\r\n")));
        const QString copy = zip ? QStringLiteral("/zynDriver.db.gz") : QStringLiteral("/zynDriver.db");
        EXPECT_TRUE(QFile::exists(disks.folder(1) + copy));  // the list is sorted: first
        if (!zip) {
            EXPECT_EQ(m_driver, readAll(disks.folder(1) + copy));
        }

        DiskRestore restore;
        const QString target = base + QStringLiteral("/restored");
        ASSERT_EQ(DiskRestore::Result::Restored, restore.restore(disks.folders(2), target)) << restore.message().toStdString();
        EXPECT_EQ(zip, restore.compressed());
        EXPECT_TRUE(readAll(target + "/zynTrip.db") == m_trip);
        EXPECT_EQ(m_driver, readAll(target + "/zynDriver.db"));
        EXPECT_EQ((QStringList{"zynDriver.db", "zynTrip.db"}), QDir(target).entryList(QDir::Files));
    }
}

// "Backup All in Directory" lists the data files without the database
// engine's companions, and a completed backup leaves its three bars full.
TEST_F(BackupOptionsTest, BackupAllListsDataFilesAndEndsWithFullBars) {
    for (const char* companion : {"ledgrix.sqlite-wal", "ledgrix.sqlite-shm", "ledgrix.sqlite-journal"})
        writeAll(source() + QLatin1Char('/') + QLatin1String(companion), "engine");
    TestDisks disks(disksBase(), 64 * 1024 * 1024);
    test::ScopedMessageScript script;
    TBackupForm form;
    form.setDrive(&disks);
    form.setRecordFile(recordFile());
    form.SourceDir = source();
    form.Button4->click();
    QStringList listed;
    for (int i = 0; i < form.ListBox2->count(); ++i)
        listed << form.ListBox2->item(i)->text();
    EXPECT_EQ((QStringList{"zynDriver.db", "zynTrip.db"}), listed);

    expectDisks(script, 1, false);
    script.expect(ui::MessageKind::Information, QStringLiteral("Backup Complete"));
    ASSERT_EQ(DiskBackup::Result::Completed, form.Button2Click()) << form.backup().failure().toStdString();
    for (const QProgressBar* bar : {form.ProgressBar1, form.ProgressBar2, form.ProgressBar3}) {
        EXPECT_GT(bar->maximum(), 0) << bar->objectName().toStdString();
        EXPECT_EQ(bar->maximum(), bar->value()) << bar->objectName().toStdString();
    }
}

// "Archive set" is "changed since the record of the last completed backup".
TEST_F(BackupOptionsTest, ArchiveOptionsFollowTheRecordOfTheLastBackup) {
    TestDisks disks(disksBase(), 64 * 1024 * 1024);
    auto backedUp = [&](bool setAfter) {
        // Each run writes a folder of its own name: clear the disk first.
        QDir(disks.diskRoot(1)).removeRecursively();
        QDir().mkpath(disks.diskRoot(1));
        test::ScopedMessageScript script;
        TBackupForm form;
        prepare(form, disks);
        form.CheckBox3->click();
        if (setAfter)
            form.CheckBox4->click();
        expectDisks(script, 1, false);
        script.expect(ui::MessageKind::Information, QStringLiteral("Backup Complete"));
        EXPECT_EQ(DiskBackup::Result::Completed, form.Button2Click()) << form.backup().failure().toStdString();
        QStringList names;
        for (const DiskBackup::File& file : form.backup().files())
            names << file.name;
        return names;
    };
    // Never backed up: both; without "Set archive bit" nothing is recorded.
    EXPECT_EQ((QStringList{"zynDriver.db", "zynTrip.db"}), backedUp(false));
    EXPECT_FALSE(QFile::exists(recordFile()));
    EXPECT_EQ((QStringList{"zynDriver.db", "zynTrip.db"}), backedUp(true));
    EXPECT_EQ(QStringList{}, backedUp(true));
    // A file whose size or time changed is taken again; the other is not.
    writeAll(source() + "/zynDriver.db", m_driver + "more");
    EXPECT_EQ(QStringList{"zynDriver.db"}, backedUp(true));
    QFile trip(source() + "/zynTrip.db");
    ASSERT_TRUE(trip.open(QIODevice::ReadWrite));
    ASSERT_TRUE(trip.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    trip.close();
    EXPECT_EQ(QStringList{"zynTrip.db"}, backedUp(false));
    EXPECT_EQ(QStringList{"zynTrip.db"}, backedUp(true));
    EXPECT_EQ(QStringList{}, backedUp(true));
    // The files themselves are left as they were.
    EXPECT_TRUE(readAll(source() + "/zynTrip.db") == m_trip);
}

TEST_F(BackupOptionsTest, CancelledAtTheSecondDiskIsRefusedOnRestore) {
    TestDisks disks(disksBase(), (32 + 16) * 1024);
    test::ScopedMessageScript script;
    TBackupForm form;
    prepare(form, disks);
    expectDisks(script, 1, true);
    script.expect(ui::MessageKind::Confirmation, QStringLiteral("Please insert disk #2.  All data on it will be deleted."),
                  ui::Answer::Cancel);
    script.expect(ui::MessageKind::Information, QStringLiteral("Backup Canceled"));
    EXPECT_EQ(DiskBackup::Result::Cancelled, form.Button2Click());
    EXPECT_TRUE(QFile::exists(disks.folder(1) + "/_lxbu.dat"));

    DiskRestore restore;
    EXPECT_EQ(DiskRestore::Result::Unfinished, restore.restore(disks.folders(2), disksBase() + "/restored"));
    EXPECT_EQ(QStringLiteral("This backup is unfinished and cannot be restored: disk #2 has no disk marker."),
              restore.message());
    EXPECT_FALSE(QDir(disksBase() + "/restored").exists());
}

TEST_F(BackupOptionsTest, RestoreRefusesAMissingCatalogAndADamagedPart) {
    TestDisks disks(disksBase(), 64 * 1024 * 1024);
    DiskBackup backup;
    ASSERT_EQ(DiskBackup::Result::Completed, runDirect(backup, disks, {"zynTrip.db", "zynDriver.db"}, false))
        << backup.failure().toStdString();

    QByteArray copy = readAll(disks.folder(1) + "/zynTrip.db");
    copy[100] = static_cast<char>(copy[100] ^ 1);
    writeAll(disks.folder(1) + "/zynTrip.db", copy);
    DiskRestore restore;
    EXPECT_EQ(DiskRestore::Result::Damaged, restore.restore(disks.folders(1), disksBase() + "/restored"));
    EXPECT_EQ(QStringLiteral("The copy of zynTrip.db on disk #1 is damaged."), restore.message());

    QFile::remove(disks.folder(1) + "/_lxbu.dat");
    EXPECT_EQ(DiskRestore::Result::Unfinished, restore.restore(disks.folders(1), disksBase() + "/restored"));
    EXPECT_EQ(QStringLiteral("This backup is unfinished and cannot be restored: its catalog is missing on disk #1."),
              restore.message());
    EXPECT_FALSE(QDir(disksBase() + "/restored").exists());
}

// Close while the worker copies: the run stops at its next block, before the
// disk's catalog and marker, so the disk holds no finished backup.
TEST_F(BackupOptionsTest, StopInTheWorkerLeavesNoFinishedBackup) {
    for (const int choice : {0, 4}) {  // Highest (not recommended), Lowest
        SCOPED_TRACE(choice);
        const QString base = disksBase(QStringLiteral("p%1").arg(choice));
        TestDisks disks(base, 64 * 1024 * 1024);
        test::ScopedMessageScript script;
        TBackupForm form;
        prepare(form, disks);
        form.priorityButtons->button(choice)->click();
        EXPECT_EQ(static_cast<BackupPriority>(choice), form.priority());
        const Qt::HANDLE dialogThread = QThread::currentThreadId();
        bool ranInWorker = false;
        disks.onPrepare = [&](int) {
            ranInWorker = QThread::currentThreadId() != dialogThread;
            // The user presses Close; the worker waits until the dialog has taken it.
            QMetaObject::invokeMethod(&form, [&form] { form.closeBtn->click(); });
            for (int i = 0; i < 500 && !form.backup().stopRequested(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        expectDisks(script, 1, false);
        script.expect(ui::MessageKind::Information, QStringLiteral("Backup Canceled"));
        EXPECT_EQ(DiskBackup::Result::Cancelled, form.Button2Click());
        EXPECT_TRUE(ranInWorker);
        EXPECT_TRUE(form.Button2->isEnabled());
        EXPECT_FALSE(QFile::exists(disks.folder(1) + "/_lxbu.dat"));
        EXPECT_FALSE(QFile::exists(disks.folder(1) + "/" + DiskBackup::markerName(1)));
        DiskRestore restore;
        EXPECT_EQ(DiskRestore::Result::Unfinished, restore.restore(disks.folders(1), base + "/restored"));
        EXPECT_TRUE(readAll(source() + "/zynTrip.db") == m_trip);
    }
}

TEST_F(BackupOptionsTest, StagingOfAKilledRunIsRemovedByTheNext) {
    // A process id above the kernel's limit belongs to no process.
    const QString stale = QDir(QDir::tempPath()).filePath(QStringLiteral("ledgrix_backup_999999999_AbCdEf"));
    QDir().mkpath(stale);
    writeAll(stale + "/0.gz", "left by a killed run");
    TestDisks disks(disksBase(), 64 * 1024 * 1024);
    DiskBackup backup;
    ASSERT_EQ(DiskBackup::Result::Completed, runDirect(backup, disks, {"zynDriver.db"}, true));
    EXPECT_FALSE(QDir(stale).exists());
}

TEST(BackupPriorityRule, NiceValues) {
    const std::pair<BackupPriority, int> cases[] = {{BackupPriority::Highest, -10}, {BackupPriority::High, -5},
                                                    {BackupPriority::Medium, 0},    {BackupPriority::Low, 10},
                                                    {BackupPriority::Lowest, 19}};
    for (const auto& [priority, nice] : cases)
        EXPECT_EQ(nice, DiskBackup::niceValue(priority));
}

TEST(BackupDestination, OnlyMediaMountedForTheUser) {
    struct Case {
        const char* name;
        QStringList mounts;
        QStringList media;
    };
    const Case cases[] = {
        {"the user's stick and card, sorted",
         {QStringLiteral("/"), QStringLiteral("/run/media/clerk/CARD"), QStringLiteral("/media/clerk/STICK")},
         {QStringLiteral("/media/clerk/STICK"), QStringLiteral("/run/media/clerk/CARD")}},
        {"system mounts and other users' media are not offered",
         {QStringLiteral("/mnt/wsl"), QStringLiteral("/boot/efi"), QStringLiteral("/media/boss/USB"),
          QStringLiteral("/media/clerkson/USB"), QStringLiteral("/media/clerk/")},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.media, userMedia(c.mounts, QStringLiteral("clerk"))) << c.name;
}

TEST(BackupDestination, WithoutMediaTheDialogProposesTheHomeFolder) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    {
        // A test machine has no media mounted for its user, but one that has is offered them.
        const QStringList offered = backupDestinations();
        ASSERT_FALSE(offered.isEmpty());
        const bool media = offered.front().startsWith(QStringLiteral("/media/")) ||
                           offered.front().startsWith(QStringLiteral("/run/media/"));
        EXPECT_TRUE(media || offered == QStringList{home.path()}) << offered.join(QLatin1Char(' ')).toStdString();
        TBackupForm form;
        EXPECT_EQ(offered.front(), form.DriveComboBox1->currentText());
    }
    qputenv("HOME", oldHome);
}

// Copies are compressed unless the clerk unticks "ZIP files before backup":
// the box starts ticked, and the catalog says which way the copies went.
TEST_F(BackupOptionsTest, CopiesAreCompressedUnlessTheClerkUnticksTheBox) {
    for (const bool untick : {false, true}) {
        SCOPED_TRACE(untick ? "unticked" : "as the dialog opens");
        TestDisks disks(disksBase(untick ? QStringLiteral("plain") : QStringLiteral("zip")), 64 * 1024 * 1024);
        test::ScopedMessageScript script;
        test::TempDataSet data;  // the dialog opens at the data set's folder
        data::TzynDataModule module;
        data::TDBTools tools{module};
        data::setDataModule(&module);
        data::setDBTools(&tools);
        const auto unset = qScopeGuard([] {
            data::setDBTools(nullptr);
            data::setDataModule(nullptr);
        });
        writeAll(data.dataDir() + "/zynTrip.db", m_trip);
        writeAll(data.dataDir() + "/zynDriver.db", m_driver);
        TBackupForm form;
        test::showActive(form);
        QApplication::setActiveWindow(&form);
        prepare(form, disks);
        form.SourceDir = data.dataDir();
        ASSERT_NE(nullptr, QApplication::focusWidget());
        EXPECT_TRUE(form.CheckBox1->isChecked());
        // Tab from field to field to `target`, and Space on it.
        auto press = [](QWidget* target) {
            for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
                test::clickKey(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(target, QApplication::focusWidget());
            test::clickKey(target, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        };
        if (untick)
            press(form.CheckBox1);
        EXPECT_EQ(!untick, form.CheckBox1->isChecked());
        expectDisks(script, 1, false);
        script.expect(ui::MessageKind::Information, QStringLiteral("Backup Complete"));
        press(form.Button2);  // "&Backup Selected Files"
        EXPECT_EQ(QStringLiteral("Backup complete"), form.phasePanel->text());

        const QString catalog = QString::fromUtf8(readAll(disks.folder(1) + "/_lxbu.dat"));
        EXPECT_TRUE(catalog.contains(untick ? QStringLiteral("\r\nCompression none\r\n")
                                            : QStringLiteral("\r\nCompression gzip\r\n")))
            << catalog.toStdString();
        EXPECT_TRUE(QFile::exists(disks.folder(1) + (untick ? QStringLiteral("/zynDriver.db") : QStringLiteral("/zynDriver.db.gz"))));
    }
}

}  // namespace
}  // namespace ledgrix::shell
