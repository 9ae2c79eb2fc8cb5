// A backup of a data set that another connection writes to, the disks a
// backup may clear, where its working copies go, gunzip on its parts, and the
// Restore dialog driven through its widgets.
#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/snapshot.h"
#include "platform/db/value.h"
#include "platform/ui/app_services.h"
#include "shell/backup_form.h"
#include "shell/backup_support.h"
#include "shell/restore_support.h"
#include "shell/data_set_restore.h"
#include "shell/disk_backup.h"
#include "shell/disk_restore.h"
#include "shell/drives.h"
#include "shell/restore_form.h"
#include "shell/work_folder.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"
#include "support/message_script.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <future>
#include <optional>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ledgrix::shell {
namespace {

using test_support::noise;
using test_support::readAll;
using test_support::usedBytes;
using test_support::writeAll;
using test_support::acceptEveryDisk;
using test_support::backUpOverThreeDisks;
using test_support::dataSetOptions;
using test_support::Disks;
using test_support::Folder;
using test_support::PromptedDrive;
using test_support::restoreThroughTheDialog;

using test_support::commitTrip;
using test_support::createDataSet;
using test_support::dump;
using test_support::dumpOfFile;
using test_support::scalar;

class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        createDataSet();
    }
    QString dataDir() const { return m_data.dataDir(); }
    QString dataFile() const { return QDir(dataDir()).filePath(QString::fromLatin1(db::Database::FileName)); }
    QString base(const QString& name) const { return m_root.filePath(name); }
    // Work folders left in the data directory.
    QStringList workFolders() const {
        return QDir(dataDir()).entryList({WorkFolder::prefix() + QStringLiteral("*")},
                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    test_support::BackupClock m_clock;
    test::TempDataSet m_data;
    QTemporaryDir m_root;
};

// A writer on a second connection commits trips, each with its drivers and
// trailer, and checkpoints as the program does while idle, all the while the
// backup runs. The restored data set is sound and holds the first n trips,
// each whole. A backup that copied the file and its log as they lay took a
// file torn by the checkpoints.
TEST_F(RestoreTest, AWriterInAnotherConnectionNeverMakesTheBackupInconsistent) {
    {
        db::Database db(dataDir());
        for (int key = 1; key <= 3000; ++key)  // a data set of some megabytes, so that its copy takes a while
            commitTrip(db, key);
    }
    std::atomic<int> committed = 3000;
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        db::Database db(dataDir());
        for (int key = committed + 1; !stop; ++key) {
            commitTrip(db, key);
            committed = key;
            db.execute(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        }
    });
    while (committed < 3050)
        std::this_thread::yield();
    const int before = committed;
    Disks disks(base("disks"), 64 * 1024 * 1024);
    DiskBackup backup;
    const DiskBackup::Result result = backup.run(dataSetOptions(dataDir()), disks, acceptEveryDisk(disks));
    const int after = committed;
    stop = true;
    writer.join();
    ASSERT_EQ(DiskBackup::Result::Completed, result) << backup.failure().toStdString();
    ASSERT_GT(after, before);  // the writer went on during the backup

    const QString target = base("restored");
    DiskRestore restore;
    ASSERT_EQ(DiskRestore::Result::Restored, restore.restore(disks.folders(1), target)) << restore.message().toStdString();
    EXPECT_EQ(QStringList{QString::fromLatin1(db::Database::FileName)}, restore.restoredFiles());
    EXPECT_EQ(QStringList{}, db::integrityProblems(QDir(target).filePath(QString::fromLatin1(db::Database::FileName))));
    db::Database copy(target);
    const std::int64_t trips = scalar(copy, QStringLiteral("SELECT COUNT(*) FROM zynTrip"));
    EXPECT_GE(trips, before);
    EXPECT_LE(trips, after);
    EXPECT_EQ(trips, scalar(copy, QStringLiteral("SELECT MAX(TripKey) FROM zynTrip")));  // a prefix of the commits
    EXPECT_EQ(2 * trips, scalar(copy, QStringLiteral("SELECT COUNT(*) FROM zynTripDriver")));
    EXPECT_EQ(trips, scalar(copy, QStringLiteral("SELECT COUNT(*) FROM zynTripTrailer")));
    EXPECT_EQ(0, scalar(copy, QStringLiteral("SELECT COUNT(*) FROM zynTrip t WHERE (SELECT COUNT(*) FROM zynTripDriver "
                                             "d WHERE d.TripKey = t.TripKey) <> 2 OR NOT EXISTS (SELECT 1 FROM "
                                             "zynTripTrailer r WHERE r.TripKey = t.TripKey)")));
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST(EarlierBackup, OnlyAFolderOfThisProgramsBackupCounts) {
    QTemporaryDir root;
    auto make = [&](const QString& folder, const QStringList& files) {
        QDir().mkpath(root.filePath(folder));
        for (const QString& file : files)
            writeAll(root.filePath(folder + "/" + file),
                     file == "_lxbu.dat" ? QByteArray("#!DravNoBackup\r\nBackupDate x\r\nCompression gzip\r\nNewDisk\r\n"
                                                      "  File ledgrix.sqlite | 3\r\n  Sum 0\r\nEndFiles\r\n")
                                         : QByteArray("x"));
    };
    make("BKP_01022005_030405", {"_lxbu.dat", "_zyn_.001", "ledgrix.sqlite.gz"});  // first disk
    make("BKP_01022005_030406", {"_zyn_.002", "ledgrix.sqlite.gz"});               // a later disk
    make("BKP_01022005_030407", {"_zyn_.001.partial", "ledgrix.sqlite.gz"});       // killed while writing
    make("BKP_01022005_030408", {"_lxbu.dat", "_zyn_.001", "ledgrix.sqlite.gz", "letter.txt"});
    make("BKP_01022005_030409", {"ledgrix.sqlite.gz"});                            // no marker
    make("BKP_holiday", {"_zyn_.001"});
    make("photos", {"_zyn_.001"});
    writeAll(root.filePath("letter.txt"), "dear sir");
    EXPECT_EQ((QStringList{"BKP_01022005_030408", "BKP_01022005_030409", "BKP_holiday", "letter.txt", "photos"}),
              DiskBackup::foreignEntries(root.path()));
}

// A folder typed as the destination on a small file system holds other
// files: the backup deletes nothing and asks for another disk; one that holds
// only earlier backups of this program is cleared of them and written.
TEST_F(RestoreTest, ASmallDiskIsClearedOnlyOfEarlierBackups) {
    QDir().mkpath(base("source"));
    writeAll(base("source/zynTrip.db"), noise(3000, 1));
    Disks disks(base("disks"), (32 + 16) * 1024);  // 16 KB: a small disk
    writeAll(disks.diskRoot(1) + "/letter.txt", "dear sir");
    QDir().mkpath(disks.diskRoot(1) + "/photos");
    writeAll(disks.diskRoot(1) + "/photos/truck.jpg", "jpeg");
    QStringList refused;
    int asked = 0;
    DiskBackup::Callbacks callbacks;
    callbacks.insertDisk = [&](int disk, bool wipe) {
        EXPECT_TRUE(wipe);
        disks.current = ++asked == 1 ? disk : 2;  // asked again: the clerk puts in disk 2, which holds an old backup
        return true;
    };
    callbacks.diskRefused = [&](const QString& text) { refused << text; };
    QDir().mkpath(disks.diskRoot(2) + "/BKP_01022005_030405");
    writeAll(disks.diskRoot(2) + "/BKP_01022005_030405/_zyn_.003", "01/02/05 03:04:05\r\n");
    writeAll(disks.diskRoot(2) + "/BKP_01022005_030405/zynTrip.db.gz", "old");

    DiskBackup backup;
    BackupOptions options;
    options.sourceDir = base("source");
    options.entries = {"zynTrip.db"};
    ASSERT_EQ(DiskBackup::Result::Completed, backup.run(options, disks, callbacks)) << backup.failure().toStdString();
    ASSERT_EQ(1, refused.size());
    EXPECT_EQ(QStringLiteral("Disk #1 in %1 holds files that are not a backup of this program (letter.txt, photos). "
                             "Nothing on it was deleted.\r\nInsert another disk, or cancel and choose another disk "
                             "or folder for the backup.")
                  .arg(disks.diskRoot(1)),
              refused[0]);
    EXPECT_EQ(QByteArray("dear sir"), readAll(disks.diskRoot(1) + "/letter.txt"));
    EXPECT_EQ(QByteArray("jpeg"), readAll(disks.diskRoot(1) + "/photos/truck.jpg"));
    EXPECT_EQ((QStringList{"letter.txt", "photos"}),
              QDir(disks.diskRoot(1)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
    EXPECT_EQ(QStringList{Folder}, QDir(disks.diskRoot(2)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// The backup's working copies are in the data directory, never in the
// system's temporary folder; after a kill the next start removes them.
TEST_F(RestoreTest, AKilledBackupLeavesNoCopyInTheTemporaryFolder) {
    const QString temp = base("tmp");
    const QString ready = base("ready");
    QDir().mkpath(temp);
    Disks disks(base("disks"), 64 * 1024 * 1024);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        qputenv("TMPDIR", temp.toLocal8Bit());
        DiskBackup::Callbacks callbacks = acceptEveryDisk(disks);
        callbacks.snapshotTaken = [&] {
            writeAll(ready, "copy taken");
            for (;;)
                ::pause();  // killed here, with the copy staged
        };
        DiskBackup().run(dataSetOptions(dataDir()), disks, callbacks);
        ::_exit(0);
    }
    for (int i = 0; i < 2000 && !QFile::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(QFile::exists(ready));

    EXPECT_EQ(QStringList{}, QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    ASSERT_EQ(1, workFolders().size());
    EXPECT_GT(usedBytes(QDir(dataDir()).filePath(workFolders()[0])), 0);
    // A work folder of a living process stays; the killed one's goes.
    WorkFolder live(dataDir());
    ASSERT_TRUE(live.isValid());
    EXPECT_EQ(1, WorkFolder::removeAbandoned(dataDir()));
    EXPECT_EQ(QStringList{QFileInfo(live.path()).fileName()}, workFolders());
}

// Every part of a backup over three disks is a gzip file: gunzip unpacks
// each to its share of the data set, and the shares in disk order are the data set.
TEST_F(RestoreTest, GunzipUnpacksEveryPart) {
    const QString gunzip = QStandardPaths::findExecutable(QStringLiteral("gunzip"));
    if (gunzip.isEmpty())
        GTEST_SKIP() << "gunzip is not installed (scripts/install-deps.sh installs gzip)";
    {
        db::Database db(dataDir());
        for (int key = 1; key <= 400; ++key)
            commitTrip(db, key);
    }
    // The data set as the backup takes it, which the unpacked shares must give.
    const QString probe = base("probe.sqlite");
    db::snapshotDataSet(dataDir(), probe);
    const std::unique_ptr<Disks> disks = backUpOverThreeDisks(dataDir(), m_root.path());
    ASSERT_FALSE(HasFailure());
    QByteArray joined;
    for (int disk = 1; disk <= 3; ++disk) {
        QProcess process;
        process.start(gunzip, {QStringLiteral("-c"), disks->folder(disk) + QStringLiteral("/ledgrix.sqlite.gz")});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
        const QByteArray share = process.readAllStandardOutput();
        EXPECT_GT(share.size(), 0);
        joined += share;
    }
    EXPECT_TRUE(joined == readAll(probe)) << joined.size() << " bytes unpacked of " << readAll(probe).size();
}

// ---- the Restore dialog

class RestoreDialogTest : public RestoreTest {
protected:
    void SetUp() override {
        RestoreTest::SetUp();
        {
            db::Database db(dataDir());
            for (int key = 1; key <= 400; ++key)
                commitTrip(db, key);
        }
        m_backedUp = dump(dataDir());
        m_disks = backUpOverThreeDisks(dataDir(), m_root.path());
        ASSERT_FALSE(HasFailure());
        DiskRestore unpacked;
        ASSERT_EQ(DiskRestore::Result::Restored, unpacked.restore(m_disks->folders(3), base("unpacked")));
        // Work done after the backup, which the restore takes back.
        {
            db::Database db(dataDir());
            commitTrip(db, 401);
            db.checkpoint();
        }
        db::defaultSession().closeDatabases();
        m_current = readAll(dataFile());
        m_currentRows = dump(dataDir());
        db::defaultSession().closeDatabases();
    }

    QString replaceText(const QString& kept) const {
        return QStringLiteral("The data set in %1 will be replaced by the backup of 03/15/05 14:25:30.\r\n"
                              "The data set now there is kept beside it as %2.\r\n"
                              "Close Ledgrix on every other computer that uses this data set before you go on.\r\n"
                              "Replace the data set?")
            .arg(dataDir(), kept);
    }

    std::unique_ptr<Disks> m_disks;
    QString m_backedUp;
    QByteArray m_current;
    QString m_currentRows;
};

TEST_F(RestoreDialogTest, AThreeDiskBackupIsRestoredAndTheReplacedDataSetKept) {
    test::ScopedMessageScript script;
    const QString kept = QStringLiteral("ledgrix-replaced-2005-03-15-142530.sqlite");
    script.expect(ui::MessageKind::Confirmation, "Please insert disk #2.", ui::Answer::Ok)
        .expect(ui::MessageKind::Confirmation, "Please insert disk #3.", ui::Answer::Ok)
        .expect(ui::MessageKind::Confirmation, replaceText(kept), ui::Answer::Yes)
        .expect(ui::MessageKind::Information,
                QStringLiteral("The data set in %1 was restored from the backup of 03/15/05 14:25:30. The data set it "
                               "replaced is kept beside it as %2.")
                    .arg(dataDir(), kept));
    TRestoreForm form(dataDir());
    PromptedDrive drive(script, {m_disks->diskRoot(1), m_disks->diskRoot(2), m_disks->diskRoot(3)});
    form.setDrive(&drive);
    restoreThroughTheDialog(form, m_disks->diskRoot(1));
    EXPECT_EQ(QStringLiteral("03/15/05 14:25:30"), form.dateLabel->text());
    EXPECT_EQ(dataDir(), form.dataSetLabel->text());
    EXPECT_TRUE(form.sizeLabel->text().endsWith(QStringLiteral(" on 3 disks"))) << form.sizeLabel->text().toStdString();
    EXPECT_EQ(QDialog::Accepted, form.result());

    // The restore goes through SQLite: the rows are the backup's, and the
    // kept copy holds the rows it replaced.
    EXPECT_EQ(QStringList{}, db::integrityProblems(dataFile()));
    EXPECT_EQ(m_currentRows, dumpOfFile(QDir(dataDir()).filePath(kept), base("kept")));
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_EQ(m_backedUp, dump(dataDir()));  // reopened: every row as it was backed up
}

// A missing, swapped or damaged disk, and a backup that is not finished or
// holds no data set, are refused; the data set stays as it was.
TEST_F(RestoreDialogTest, AMissingSwappedOrDamagedDiskIsRefusedAndNothingChanges) {
    QByteArray part2 = readAll(m_disks->folder(2) + "/ledgrix.sqlite.gz");
    struct Case {
        const char* what;
        std::function<void()> spoil;
        QStringList roots;  // the disk in the drive after each prompt
        std::vector<std::pair<ui::MessageKind, QString>> boxes;
        std::vector<ui::Answer> answers;
    };
    const QString emptyDrive = base("empty");
    QDir().mkpath(emptyDrive);
    const QString cancelled = QStringLiteral("Restore canceled. Nothing was changed.");
    const std::vector<Case> cases = {
        {"missing", [] {}, {m_disks->diskRoot(1), emptyDrive},
         {{ui::MessageKind::Confirmation, "Please insert disk #2."},
          {ui::MessageKind::Warning, QStringLiteral("Disk #2 of this backup is not in %1.\r\nInsert disk #2 of the "
                                                    "backup of 03/15/05 14:25:30.").arg(emptyDrive)},
          {ui::MessageKind::Confirmation, "Please insert disk #2."},
          {ui::MessageKind::Information, cancelled}},
         {ui::Answer::Ok, ui::Answer::Ok, ui::Answer::Cancel, ui::Answer::Ok}},
        {"swapped", [] {}, {m_disks->diskRoot(1), m_disks->diskRoot(3)},
         {{ui::MessageKind::Confirmation, "Please insert disk #2."},
          {ui::MessageKind::Warning, "This is disk #3 of the backup, not disk #2.\r\nInsert disk #2 of the backup of "
                                     "03/15/05 14:25:30."},
          {ui::MessageKind::Confirmation, "Please insert disk #2."},
          {ui::MessageKind::Information, cancelled}},
         {ui::Answer::Ok, ui::Answer::Ok, ui::Answer::Cancel, ui::Answer::Ok}},
        {"damaged",
         [&] {
             QByteArray spoilt = part2;
             spoilt[spoilt.size() / 2] = static_cast<char>(spoilt[spoilt.size() / 2] ^ 0x10);
             writeAll(m_disks->folder(2) + "/ledgrix.sqlite.gz", spoilt);
         },
         {m_disks->diskRoot(1), m_disks->diskRoot(2)},
         {{ui::MessageKind::Confirmation, "Please insert disk #2."},
          {ui::MessageKind::Error, "The copy of ledgrix.sqlite on disk #2 is damaged.\r\nThe backup cannot be "
                                   "restored. Nothing was changed."}},
         {ui::Answer::Ok, ui::Answer::Ok}},
        {"unfinished", [&] { QFile::remove(m_disks->folder(1) + "/" + DiskBackup::markerName(1)); },
         {m_disks->diskRoot(1)},
         {{ui::MessageKind::Error, "This backup is unfinished and cannot be restored: disk #1 has no disk "
                                   "marker.\r\nThe backup cannot be restored. Nothing was changed."}},
         {ui::Answer::Ok}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        {
            test::ScopedMessageScript script;
            for (std::size_t i = 0; i < c.boxes.size(); ++i)
                script.expect(c.boxes[i].first, c.boxes[i].second, c.answers[i]);
            TRestoreForm form(dataDir());
            PromptedDrive drive(script, c.roots);
            form.setDrive(&drive);
            restoreThroughTheDialog(form, m_disks->diskRoot(1));
            EXPECT_TRUE(form.isVisible());
        }
        EXPECT_TRUE(readAll(dataFile()) == m_current);
        EXPECT_EQ(QStringList{QString::fromLatin1(db::Database::FileName)},
                  QDir(dataDir()).entryList({QStringLiteral("*.sqlite*")}, QDir::Files));
        EXPECT_TRUE(workFolders().isEmpty());
        writeAll(m_disks->folder(2) + "/ledgrix.sqlite.gz", part2);
    }
}

// Earlier versions wrote a copy as one compressed stream cut at the disk
// boundaries ("Compression zlib"); such a backup still restores.
// Enter in "Restore from" lists the backups found there and restores
// nothing, nor does Enter in the list; Enter on Restore restores.
TEST_F(RestoreDialogTest, EnterListsTheBackupsAndOnlyEnterOnRestoreRestores) {
    test::ScopedMessageScript script;
    TRestoreForm form(dataDir());
    PromptedDrive drive(script, {m_disks->diskRoot(1), m_disks->diskRoot(2), m_disks->diskRoot(3)});
    form.setDrive(&drive);
    form.show();
    QApplication::setActiveWindow(&form);
    form.sourceBox->setFocus();
    QTest::keyClick(form.sourceBox->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.sourceBox->lineEdit(), m_disks->diskRoot(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(1, form.backupList->count());
    EXPECT_EQ(QStringLiteral("03/15/05 14:25:30"), form.dateLabel->text());
    EXPECT_EQ(form.sourceBox, QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to Browse
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to the list of backups
    ASSERT_EQ(form.backupList, QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(script.log().empty());  // no box: nothing was restored
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(readAll(dataFile()) == m_current);
    script.verify();

    const QString kept = QStringLiteral("ledgrix-replaced-2005-03-15-142530.sqlite");
    script.expect(ui::MessageKind::Confirmation, "Please insert disk #2.", ui::Answer::Ok)
        .expect(ui::MessageKind::Confirmation, "Please insert disk #3.", ui::Answer::Ok)
        .expect(ui::MessageKind::Confirmation, replaceText(kept), ui::Answer::No)
        .expect(ui::MessageKind::Information, "Restore canceled. Nothing was changed.");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to Restore
    ASSERT_EQ(form.restoreBtn, QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(readAll(dataFile()) == m_current);  // the clerk said No at the last question
}

TEST_F(RestoreTest, ABackupInTheEarlierFormatStillRestores) {
    const QByteArray original = noise(30000, 4) + QByteArray("trip ").repeated(4000);
    uLongf packedSize = compressBound(static_cast<uLong>(original.size()));
    QByteArray packed(static_cast<qsizetype>(packedSize), Qt::Uninitialized);
    ASSERT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                              reinterpret_cast<const Bytef*>(original.constData()), static_cast<uLong>(original.size()), 9));
    packed.truncate(static_cast<qsizetype>(packedSize));
    const QByteArray first = packed.left(packed.size() / 2), second = packed.mid(packed.size() / 2);
    Disks disks(base("disks"), 64 * 1024 * 1024);
    auto sum = [](const QByteArray& bytes) {
        return QStringLiteral("%1").arg(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()),
                                              static_cast<uInt>(bytes.size())), 8, 16, QLatin1Char('0'));
    };
    QDir().mkpath(disks.folder(1));
    QDir().mkpath(disks.folder(2));
    writeAll(disks.folder(1) + "/_lxbu.dat",
             QStringLiteral("#!DravNoBackup\r\nBackupDate 03/15/05 14:25:30\r\nCompression zlib\r\nNewDisk\r\n"
                            "  File zynTrip.db | %1\r\n  Sum %2\r\nNewDisk\r\n  File zynTrip.db | %3\r\n  Sum %4\r\n"
                            "EndFiles\r\n")
                 .arg(first.size()).arg(sum(first)).arg(second.size()).arg(sum(second)).toUtf8());
    writeAll(disks.folder(1) + "/zynTrip.db.gz", first);
    writeAll(disks.folder(2) + "/zynTrip.db.gz", second);
    for (int disk = 1; disk <= 2; ++disk)
        writeAll(disks.folder(disk) + "/" + DiskBackup::markerName(disk), "03/15/05 14:25:30\r\n");
    DiskRestore restore;
    ASSERT_EQ(DiskRestore::Result::Restored, restore.restore(disks.folders(2), base("restored")))
        << restore.message().toStdString();
    EXPECT_TRUE(readAll(base("restored/zynTrip.db")) == original);
}

// Earlier versions backed up the data file and its log as they lay; the
// check of the restored data file folds the log into it.
TEST_F(RestoreTest, AnEarlierBackupOfTheDataFileWithItsLogRestores) {
    Disks disks(base("disks"), 64 * 1024 * 1024);
    QDir().mkpath(disks.folder(1));
    QString parts;
    {
        db::Database db(dataDir());
        for (int key = 1; key <= 20; ++key)
            commitTrip(db, key);
        ASSERT_GT(db.logPagesPending(), 0);
        for (const QString& name : {QStringLiteral("ledgrix.sqlite"), QStringLiteral("ledgrix.sqlite-wal")}) {
            const QByteArray bytes = readAll(QDir(dataDir()).filePath(name));
            writeAll(disks.folder(1) + "/" + name, bytes);
            parts += QStringLiteral("  File %1 | %2\r\n  Sum %3\r\n")
                         .arg(name)
                         .arg(bytes.size())
                         .arg(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())),
                              8, 16, QLatin1Char('0'));
        }
    }
    writeAll(disks.folder(1) + "/_lxbu.dat",
             ("#!DravNoBackup\r\nBackupDate 03/15/05 14:25:30\r\nCompression none\r\nNewDisk\r\n" + parts +
              "EndFiles\r\n").toUtf8());
    writeAll(disks.folder(1) + "/" + DiskBackup::markerName(1), "03/15/05 14:25:30\r\n");
    const QString target = base("target");
    QDir().mkpath(target);
    DataSetRestore restore(target);
    ASSERT_TRUE(restore.open(disks.folder(1))) << restore.message().toStdString();
    ASSERT_EQ(DiskRestore::Result::Restored, restore.collect(1, disks.folder(1))) << restore.message().toStdString();
    ASSERT_TRUE(restore.replace(DataSetRestore::keptName(ui::dateFormat().now()))) << restore.message().toStdString();
    EXPECT_TRUE(restore.keptFile().isEmpty());  // there was no data set to keep
    db::Database restored(target);
    EXPECT_EQ(20, scalar(restored, QStringLiteral("SELECT COUNT(*) FROM zynTrip")));
}

TEST_F(RestoreTest, ABackupWithoutADataSetIsRefused) {
    QDir().mkpath(base("source"));
    writeAll(base("source/notes.txt"), "not a data set");
    Disks disks(base("disks"), 64 * 1024 * 1024);
    BackupOptions options;
    options.sourceDir = base("source");
    options.entries = {"notes.txt"};
    DiskBackup backup;
    ASSERT_EQ(DiskBackup::Result::Completed, backup.run(options, disks, acceptEveryDisk(disks)));
    DataSetRestore restore(dataDir());
    EXPECT_FALSE(restore.open(disks.folder(1)));
    EXPECT_EQ(QStringLiteral("The backup in %1 holds no data set.").arg(disks.folder(1)), restore.message());
    EXPECT_TRUE(workFolders().isEmpty());
}

// The dialog proposes the place the last backup went to, its backup chosen,
// so the clerk goes by Tab straight to Restore.
TEST_F(RestoreTest, TheDialogProposesThePlaceOfTheLastBackup) {
    Disks disks(base("disks"), 64 * 1024 * 1024);
    {
        test::ScopedMessageScript script;
        script.expect(ui::MessageKind::Confirmation, "Please insert disk #1.", ui::Answer::Ok)
            .expect(ui::MessageKind::Information, "Backup Complete");
        TBackupForm backup;
        backup.setDrive(&disks);
        backup.SourceDir = dataDir();
        backup.ListBox2->addItem(QString::fromLatin1(db::Database::FileName));
        ASSERT_EQ(DiskBackup::Result::Completed, backup.Button2Click()) << backup.backup().failure().toStdString();
    }
    TRestoreForm form(dataDir());
    form.show();
    QApplication::setActiveWindow(&form);
    form.sourceBox->setFocus();
    EXPECT_EQ(disks.diskRoot(1), form.sourceBox->currentText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to Browse
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to the list of backups
    ASSERT_EQ(form.backupList, QApplication::focusWidget());
    ASSERT_EQ(1, form.backupList->count());
    EXPECT_EQ(disks.folder(1), form.chosenBackup());
    EXPECT_EQ(QStringLiteral("03/15/05 14:25:30"), form.dateLabel->text());
}

// Another program keeps the data set open through a restore, in either
// journal mode the data set may be kept in.
class LiveRestoreTest : public RestoreTest, public ::testing::WithParamInterface<db::JournalMode> {
protected:
    void SetUp() override {
        m_type.emplace(GetParam() == db::JournalMode::RollbackJournal ? test::NfsType : test::Ext4Type);
        RestoreTest::SetUp();
        {
            db::Database db(dataDir());
            for (int key = 1; key <= 50; ++key)
                commitTrip(db, key);
        }
        m_backedUp = dump(dataDir());
        DiskBackup backup;
        ASSERT_EQ(DiskBackup::Result::Completed, backup.run(dataSetOptions(dataDir()), m_disks, acceptEveryDisk(m_disks)))
            << backup.failure().toStdString();
        {
            db::Database db(dataDir());
            commitTrip(db, 51);  // work after the backup, which the restore takes back
        }
        m_replaced = dump(dataDir());
        db::defaultSession().closeDatabases();
    }
    void TearDown() override {
        RestoreTest::TearDown();
        m_type.reset();
    }
    QString keptPath() const { return QDir(dataDir()).filePath(QStringLiteral("ledgrix-replaced-2005-03-15-142530.sqlite")); }
    // The backup unpacked beside the data set: the file a restore puts in place.
    QString unpackedDataSet() {
        DiskRestore unpacked;
        EXPECT_EQ(DiskRestore::Result::Restored, unpacked.restore(m_disks.folders(1), base("unpacked")));
        return QDir(base("unpacked")).filePath(QString::fromLatin1(db::Database::FileName));
    }

    std::optional<test::ScopedFileSystemType> m_type;
    Disks m_disks{base("disks"), 64 * 1024 * 1024};
    QString m_backedUp;
    QString m_replaced;
};

TEST_P(LiveRestoreTest, AnotherProgramReadsTheRestoredRowsAndSavesIntoThem) {
    db::Database other(dataDir());
    ASSERT_EQ(51, scalar(other, QStringLiteral("SELECT COUNT(*) FROM zynTrip")));

    {
        DataSetRestore restore(dataDir());
        ASSERT_TRUE(restore.open(m_disks.folder(1))) << restore.message().toStdString();
        ASSERT_EQ(DiskRestore::Result::Restored, restore.collect(1, m_disks.folder(1))) << restore.message().toStdString();
        ASSERT_TRUE(restore.replace(DataSetRestore::keptName(ui::dateFormat().now()))) << restore.message().toStdString();
        EXPECT_EQ(keptPath(), restore.keptFile());
    }
    EXPECT_TRUE(workFolders().isEmpty());

    // Its next statement reads the restored data set, and its save goes into it.
    EXPECT_EQ(50, scalar(other, QStringLiteral("SELECT COUNT(*) FROM zynTrip")));
    commitTrip(other, 500);
    EXPECT_EQ(GetParam(), other.journalMode());
    if (GetParam() == db::JournalMode::RollbackJournal) {
        EXPECT_FALSE(QFileInfo::exists(dataFile() + QStringLiteral("-wal")));  // still kept with a rollback journal
    }
    {
        db::Database third(dataDir());
        EXPECT_EQ(51, scalar(third, QStringLiteral("SELECT COUNT(*) FROM zynTrip")));
        EXPECT_EQ(1, scalar(third, QStringLiteral("SELECT COUNT(*) FROM zynTrip WHERE TripKey = 500")));
        EXPECT_EQ(0, scalar(third, QStringLiteral("SELECT COUNT(*) FROM zynTrip WHERE TripKey = 51")));
        EXPECT_EQ(QStringList{}, db::integrityProblems(dataFile()));
    }
    // The data set it replaced is kept as it was, without the later save.
    EXPECT_EQ(m_replaced, dumpOfFile(keptPath(), base("kept")));
}

TEST_P(LiveRestoreTest, ARestoreRefusedForAHeldWriteLockChangesNothing) {
    QStringList before = QDir(dataDir()).entryList(QDir::Files);
    {
        db::Database other(dataDir());
        db::Transaction saving(other, db::Transaction::Mode::Immediate);  // holds the write lock through the restore
        test::ScopedMessageScript script;
        script.expect(ui::MessageKind::Confirmation, "The data set in " + dataDir() +
                                                         " will be replaced by the backup of 03/15/05 14:25:30.\r\n"
                                                         "The data set now there is kept beside it as "
                                                         "ledgrix-replaced-2005-03-15-142530.sqlite.\r\n"
                                                         "Close Ledgrix on every other computer that uses this data "
                                                         "set before you go on.\r\nReplace the data set?",
                      ui::Answer::Yes)
            .expect(ui::MessageKind::Error,
                    QStringLiteral("The data set in %1 is in use by another program that is saving to it, so the "
                                   "backup was not restored. Nothing was changed. Try again in a moment.")
                        .arg(dataDir()));
        TRestoreForm form(dataDir());
        restoreThroughTheDialog(form, m_disks.diskRoot(1));
        EXPECT_TRUE(form.isVisible());
        saving.rollback();
    }
    db::defaultSession().closeDatabases();
    EXPECT_EQ(m_replaced, dump(dataDir()));
    EXPECT_FALSE(QFileInfo::exists(keptPath()));
    EXPECT_EQ(before, QDir(dataDir()).entryList(QDir::Files));
    EXPECT_TRUE(workFolders().isEmpty());
}

// Another program only reads the data set through the restore (a report
// holding its read open). With a rollback journal the restore cannot commit
// past it and says the data set is in use, not that the program is saving;
// in write-ahead mode the reader does not stand in the way.
TEST_P(LiveRestoreTest, AReaderIsNotTakenForASaver) {
    db::Database other(dataDir());
    auto reading = other.prepare(QStringLiteral("SELECT TripKey FROM zynTrip ORDER BY TripKey"));
    ASSERT_TRUE(reading->step());
    DataSetRestore restore(dataDir());
    ASSERT_TRUE(restore.open(m_disks.folder(1))) << restore.message().toStdString();
    ASSERT_EQ(DiskRestore::Result::Restored, restore.collect(1, m_disks.folder(1))) << restore.message().toStdString();
    const bool replaced = restore.replace(DataSetRestore::keptName(ui::dateFormat().now()));
    reading.reset();
    if (GetParam() == db::JournalMode::RollbackJournal) {
        EXPECT_FALSE(replaced);
        EXPECT_EQ(QStringLiteral("The data set in %1 is in use by another program, so the backup was not restored. "
                                 "Nothing was changed. Try again when the other program has finished with it.")
                      .arg(dataDir())
                      .toStdString(),
                  restore.message().toStdString());
        EXPECT_EQ(m_replaced, dump(dataDir()));
        EXPECT_FALSE(QFileInfo::exists(keptPath()));
    } else {
        EXPECT_TRUE(replaced) << restore.message().toStdString();
        EXPECT_EQ(m_backedUp, dump(dataDir()));
    }
}

// A save by another program after the data set was kept aside, before the
// restore takes the write lock, is in the kept copy: it holds the data set
// exactly as the restore replaced it.
TEST_P(LiveRestoreTest, TheKeptCopyHoldsASaveMadeAfterItWasTaken) {
    const QString restored = unpackedDataSet();
    const QString kept = base("kept.sqlite");
    db::Database other(dataDir());
    {
        db::DataSetReplacement live(dataDir());
        live.keep(kept);
        commitTrip(other, 77);
        live.replace(restored);
    }
    EXPECT_EQ(50, scalar(other, QStringLiteral("SELECT COUNT(*) FROM zynTrip")));
    EXPECT_TRUE(dumpOfFile(kept, base("keptRows")).contains(QStringLiteral("\n77|T77|")));
    EXPECT_EQ(m_backedUp, dump(dataDir()));
}

// Another program is saving when the restore begins: the restore waits for
// that save, and it is in the kept copy, not lost under the restored set.
TEST_P(LiveRestoreTest, ASaveUnderWayWhenTheRestoreBeginsIsInTheKeptCopy) {
    const QString restored = unpackedDataSet();
    const QString kept = base("kept.sqlite");
    db::DataSetReplacement live(dataDir());
    live.keep(kept);
    std::promise<void> saving;
    std::thread otherProgram([&] {
        db::Database other(dataDir());
        db::Transaction save(other, db::Transaction::Mode::Immediate);
        auto trip = other.prepare(QStringLiteral("INSERT INTO zynTrip (TripKey, TripID, TruckNo) VALUES (78, 'T78', 1)"));
        trip->step();
        trip.reset();
        saving.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        save.commit();
    });
    saving.get_future().wait();
    try {
        live.replace(restored);
    } catch (const db::DbError& e) {
        ADD_FAILURE() << e.engineText().toStdString();
    }
    otherProgram.join();
    EXPECT_TRUE(dumpOfFile(kept, base("keptRows")).contains(QStringLiteral("\n78|T78|")));
    EXPECT_EQ(m_backedUp, dump(dataDir()));
}

// A save in the moment between the kept copy's write lock and the
// restore's own: the restore gives way, changes nothing, and the save stays.
TEST_P(LiveRestoreTest, ASaveBetweenTheLocksIsKeptOrTheRestoreGivesWay) {
    const QString restored = unpackedDataSet();
    const QString kept = base("kept.sqlite");
    db::Database other(dataDir());
    db::DataSetReplacement::setBetweenTheLocksHook([&] { commitTrip(other, 79); });
    bool replaced = false;
    {
        db::DataSetReplacement live(dataDir());
        live.keep(kept);
        try {
            live.replace(restored);
            replaced = true;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(db::isBusy(e)) << e.engineText().toStdString();
        }
    }
    db::DataSetReplacement::setBetweenTheLocksHook(nullptr);
    if (GetParam() == db::JournalMode::RollbackJournal) {
        // The saved trip is in the data set, which is as it was with it.
        EXPECT_FALSE(replaced);
        EXPECT_EQ(52, scalar(other, QStringLiteral("SELECT COUNT(*) FROM zynTrip")));
    } else {
        // In write-ahead mode the copy is brought up to date under the restore's lock.
        EXPECT_TRUE(replaced);
        EXPECT_TRUE(dumpOfFile(kept, base("keptRows")).contains(QStringLiteral("\n79|T79|")));
    }
}

INSTANTIATE_TEST_SUITE_P(BothJournalModes, LiveRestoreTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         test::journalModeName);

}  // namespace
}  // namespace ledgrix::shell
