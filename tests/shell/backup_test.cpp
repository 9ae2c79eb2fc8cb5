/*
 * Takes a backup from the choice of files, through their layout over disks, to the files read back
 * from them. Folders stand in for disks: a test writes source files, then passes a FolderDisks
 * drive and callbacks to DiskBackup::run, and the insertDisk callback changes which folder the
 * drive shows as its root. The result is read back with the small zlib reader here, which follows
 * the catalog, or with DiskRestore. The dialog tests reach the backup through TBackupForm, a
 * script answering its messages. The fixture holds the clock still, so folder names and dates can
 * be compared as fixed text.
 */
#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "shell/backup_form.h"
#include "shell/disk_backup.h"
#include "shell/disk_restore.h"
#include "shell/drives.h"
#include "support/db_fixture.h"
#include "support/message_script.h"
#include "support/scoped_env.h"
#include "support/trip_data_builder.h"
#include "shell/backup_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>

namespace ledgrix::shell {
namespace {

// Disks of one capacity, each a folder; insert() puts disk n into the drive.
class FolderDisks final : public BackupDrive {
public:
    // Disk 1 is in the drive from the start and its folder exists, so a test can put files on it
    // before the backup runs.
    FolderDisks(QString base, std::int64_t capacity) : m_base(std::move(base)), m_capacity(capacity) { insert(1); }
    // Changes what root() and, through it, freeBytes() answer. A folder that already exists is
    // left as it is, so a disk put in again keeps its files.
    void insert(int disk) {
        m_disk = disk;
        QDir().mkpath(root());
    }
    QString diskRoot(int disk) const { return m_base + QStringLiteral("/disk%1").arg(disk); }
    QString root() const override { return diskRoot(m_disk); }
    std::int64_t totalBytes() const override { return m_capacity; }
    // Counted anew at each call from the files on the disk now in the drive, so whatever is
    // written or deleted there shows at once. Sizes are plain file lengths, with no rounding up to
    // clusters.
    std::int64_t freeBytes() const override {
        return m_capacity - test_support::usedBytes(root());
    }

private:
    QString m_base;
    std::int64_t m_capacity;
    int m_disk = 1;
};

using test_support::noise;
using test_support::readAll;
using test_support::writeAll;

// Unpacks one gzip member in steps of 16 KB. Damaged or cut-off input gives the text "<corrupt>",
// which matches no file the tests write, so a comparison fails instead of working on half the
// data.
QByteArray gunzip(const QByteArray& packed) {
    z_stream zs{};
    // 15 is zlib's largest window; adding 16 makes it expect a gzip header and trailer in place of
    // the zlib ones.
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return {};
    QByteArray out;
    char buffer[16384];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    zs.avail_in = static_cast<uInt>(packed.size());
    int rc = Z_OK;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        // avail_out is the room inflate left unused, so the difference is what this round
        // produced. It is appended before rc is tested, because the round that ends with
        // Z_STREAM_END can bring bytes too.
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - zs.avail_out));
    } while (rc == Z_OK);
    inflateEnd(&zs);
    // Input that runs out before the trailer ends the loop with Z_BUF_ERROR, so it arrives here as
    // corrupt and does not loop on.
    return rc == Z_STREAM_END ? out : QByteArray("<corrupt>");
}

// Restores every file of a backup: reads the catalog on disk 1 and unpacks
// each part (a whole gzip file) on its own, joining the shares in disk order.
std::map<QString, QByteArray> restore(const FolderDisks& disks, const QString& folder) {
    const QString catalog = QString::fromUtf8(readAll(disks.diskRoot(1) + "/" + folder + "/_lxbu.dat"));
    std::map<QString, QByteArray> files;
    // Counts the NewDisk lines. The first one precedes the first file and makes this 1, the number
    // in the folder name "disk1".
    int disk = 0;
    for (const QString& line : catalog.split(QStringLiteral("\r\n"))) {
        if (line == QStringLiteral("NewDisk"))
            ++disk;
        else if (line.startsWith(QStringLiteral("  File "))) {
            // "  File " is seven characters long, so "  File zynTrip.db | 8192" gives
            // "zynTrip.db". The "  Sum" lines match neither branch and are passed over.
            const QString name = line.mid(7).section(QStringLiteral(" | "), 0, 0);
            // A name seen for the first time starts as empty bytes, so the first share and the
            // later ones are added in the same way.
            files[name] += gunzip(readAll(disks.diskRoot(disk) + "/" + folder + "/" + name + ".gz"));
        }
    }
    return files;
}

// Gives each test its own temporary folder, with the sources and the disks side by side below it,
// and the fixed clock.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QDir().mkpath(source());
    }
    QString source() const { return m_root.filePath(QStringLiteral("source")); }
    QString disksBase() const { return m_root.filePath(QStringLiteral("disks")); }

    // Callbacks of a user who puts in each disk asked for. They refer to the fixture and to
    // `disks`, so both must outlive the run that uses them.
    DiskBackup::Callbacks acceptingDisks(FolderDisks& disks) {
        DiskBackup::Callbacks callbacks;
        callbacks.insertDisk = [this, &disks](int disk, bool wipe) {
            // Records the disk number and whether the user was warned of wiping, in the order
            // asked.
            prompts.push_back({disk, wipe});
            disks.insert(disk);
            return true;
        };
        return callbacks;
    }

    test_support::BackupClock m_clock;
    // Must stay declared before m_configDir, whose initializer takes the path of this folder.
    QTemporaryDir m_root;
    // A completed dialog backup records its place beside the engine configuration.
    test::ScopedEnv m_configDir{"LEDGRIX_CONFIG_DIR", m_root.path()};
    std::vector<std::pair<int, bool>> prompts;
};

TEST(BackupRules, NamesAndCapacity) {
    // The number is padded to three digits but not cut to them: 1000 keeps all four.
    EXPECT_EQ(QStringLiteral("_zyn_.001"), DiskBackup::markerName(1));
    EXPECT_EQ(QStringLiteral("_zyn_.011"), DiskBackup::markerName(11));
    EXPECT_EQ(QStringLiteral("_zyn_.1000"), DiskBackup::markerName(1000));
    EXPECT_EQ(QStringLiteral("BKP_03152005_142530"),
              DiskBackup::folderName({Date::fromYmd(2005, 3, 15), TimeOfDay{14 * 3600 + 25 * 60 + 30}}));
    // 1457664 / 1024 is 1423.5, taken as 1423; less the 32 KB held back this gives 1391. An empty
    // drive therefore comes out below zero, not at zero.
    EXPECT_EQ(1391, DiskBackup::capacityKB(1457664));  // a 1.44 MB floppy
    EXPECT_EQ(-32, DiskBackup::capacityKB(0));         // no disk in the drive
}

TEST(BackupRules, PlanKeepsCopiesWholeUnlessLargerThanADisk) {
    using Parts = std::vector<std::pair<int, std::int64_t>>;  // file, length per disk
    // Reduces each part to its file index and length, so that a whole plan can be compared with a
    // literal.
    auto flatten = [](const std::vector<std::vector<DiskBackup::Part>>& disks) {
        std::vector<Parts> out;
        for (const auto& disk : disks) {
            Parts parts;
            for (const auto& p : disk)
                parts.push_back({p.file, p.length});
            out.push_back(parts);
        }
        return out;
    };
    // 3000 + 3000 fits into 8192, so both copies share a disk. 5000 + 5000 does not, and the
    // second copy moves whole to the next disk although 3192 bytes stay free on the first.
    EXPECT_EQ((std::vector<Parts>{{{0, 3000}, {1, 3000}}}), flatten(DiskBackup::plan({3000, 3000}, 8192)));
    EXPECT_EQ((std::vector<Parts>{{{0, 5000}}, {{1, 5000}}}), flatten(DiskBackup::plan({5000, 5000}, 8192)));
    // 20000 is more than any disk holds, so it is cut: 7192 bytes fill the first disk after the
    // 1000, 8192 fill the second, and 4616 go on the third, where the 10 bytes follow.
    EXPECT_EQ((std::vector<Parts>{{{0, 1000}, {1, 7192}}, {{1, 8192}}, {{1, 4616}, {2, 10}}}),
              flatten(DiskBackup::plan({1000, 20000, 10}, 8192)));
}

// The last argument of matchFiles chooses between the two: false brings files with the same base
// name, true takes the name as it stands. zynTripFuel.db shows that a shared beginning is not
// enough to be a companion.
TEST_F(BackupTest, EntryBringsCompanionFilesButLiteralNamesStandAlone) {
    for (const char* name : {"zynTrip.db", "zynTrip.px", "zynTripFuel.db", "ledgrix.sqlite", "ledgrix.sqlite-wal",
                             "ledgrix.sqlite-shm"})
        writeAll(source() + "/" + name, "x");
    EXPECT_EQ((QStringList{"zynTrip.db", "zynTrip.px"}), DiskBackup::matchFiles(source(), "zynTrip.db", false));
    EXPECT_EQ((QStringList{"zynTrip.db"}), DiskBackup::matchFiles(source(), "zynTrip.db", true));
    // The data set's log is in the copy taken of its database file.
    EXPECT_EQ((QStringList{"ledgrix.sqlite"}), DiskBackup::matchFiles(source(), "ledgrix.sqlite", false));
}

TEST_F(BackupTest, SpansSmallDisksAndRestoresByteForByte) {
    const QByteArray trip = noise(20000, 7);  // does not compress: spans three disks
    const QByteArray index = QByteArray("index ").repeated(500);
    const QByteArray driver = QByteArray("driver ").repeated(100);
    writeAll(source() + "/zynTrip.db", trip);
    writeAll(source() + "/zynTrip.px", index);
    writeAll(source() + "/zynDriver.db", driver);
    writeAll(source() + "/other.txt", "not chosen");

    // The two disks below already carry an old backup folder, one of them with an unfinished
    // marker file. Both folders must be gone after the run.
    FolderDisks disks(disksBase(), (32 + 8) * 1024);  // 8 KB usable: a small disk, cleared of earlier backups
    QDir().mkpath(disks.diskRoot(1) + "/BKP_01012005_101010");
    writeAll(disks.diskRoot(1) + "/BKP_01012005_101010/_zyn_.001", "01/01/05 10:10:10\r\n");
    writeAll(disks.diskRoot(1) + "/BKP_01012005_101010/zynTrip.db.gz", "left from before");
    QDir().mkpath(disks.diskRoot(2) + "/BKP_01012005_101010");
    writeAll(disks.diskRoot(2) + "/BKP_01012005_101010/_zyn_.002.partial", "");

    DiskBackup backup;
    // gone.db does not exist in the source folder. It has to be reported through fileMissing while
    // the backup still completes with the other files.
    BackupOptions options{source(), {"zynTrip.db", "zynDriver.db", "gone.db"}, false, std::nullopt};
    QStringList missing;
    DiskBackup::Callbacks callbacks = acceptingDisks(disks);
    callbacks.fileMissing = [&](const QString& entry) { missing << entry; };
    ASSERT_EQ(DiskBackup::Result::Completed, backup.run(options, disks, callbacks)) << backup.failure().toStdString();

    EXPECT_EQ(QStringList{"gone.db"}, missing);
    ASSERT_EQ(3u, backup.files().size());
    // Each disk is asked for once, in order, and with the wipe warning, since the disks are small.
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, true}}), prompts);

    // The trip copy is cut into one gzip member per disk, each within its disk.
    const auto& parts = backup.disks();
    // disks() counts from 0 while the folders count from 1. The last disk holds the rest of the
    // trip copy, then the index and the driver file, which pack small enough to fit beside it.
    ASSERT_EQ(3u, parts.size());
    ASSERT_EQ(1u, parts[0].size());
    ASSERT_EQ(1u, parts[1].size());
    ASSERT_EQ(3u, parts[2].size());
    for (int disk = 0; disk < 2; ++disk) {
        EXPECT_EQ(0, parts[disk][0].file);
        EXPECT_LE(parts[disk][0].length, 8192);
        // The lower bound shows that the first two disks are really filled, not left half empty.
        EXPECT_GT(parts[disk][0].length, 7000);
    }
    EXPECT_EQ(backup.files()[0].compressedSize, parts[0][0].length + parts[1][0].length + parts[2][0].length);

    const QString folder = QStringLiteral("BKP_03152005_142530");
    EXPECT_EQ(folder, backup.backupFolder());
    // Builds the two catalog lines of one part from what the backup reports: the packed length,
    // and the checksum as eight hex digits with leading zeros.
    auto line = [&backup](int disk, int part) {
        const DiskBackup::Part& p = backup.disks()[disk][part];
        return QStringLiteral("  File %1 | %2\r\n  Sum %3\r\n")
            .arg(backup.files()[p.file].name)
            .arg(p.length)
            .arg(p.crc, 8, 16, QLatin1Char('0'));
    };
    // DataSize counts the bytes before packing: 20000 + 3000 + 700 = 23700. The trip file has a
    // File line under each of the three disks, which is how a restore knows to join its shares.
    const QString expectedCatalog =
        QStringLiteral("#!DravNoBackup\r\nBackupDate 03/15/05 14:25:30\r\nDataSet %1\r\nDataSize %2\r\n"
                       "Compression gzip\r\nNewDisk\r\n")
            .arg(source())
            .arg(trip.size() + index.size() + driver.size()) +
        line(0, 0) + QStringLiteral("NewDisk\r\n") + line(1, 0) + QStringLiteral("NewDisk\r\n") + line(2, 0) +
        line(2, 1) + line(2, 2) + QStringLiteral("EndFiles\r\n");
    EXPECT_EQ(expectedCatalog, QString::fromUtf8(readAll(disks.diskRoot(1) + "/" + folder + "/_lxbu.dat")));
    for (int disk = 1; disk <= 3; ++disk) {
        EXPECT_EQ(QByteArray("03/15/05 14:25:30\r\n"),
                  readAll(disks.diskRoot(disk) + "/" + folder + "/" + DiskBackup::markerName(disk)));
        // The new folder is the one entry left, so the old backup folders on disks 1 and 2 were
        // removed.
        EXPECT_EQ(QStringList{folder}, QDir(disks.diskRoot(disk)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
    }
    // The catalog is on disk 1; the other disks carry their marker and their parts.
    EXPECT_FALSE(QFile::exists(disks.diskRoot(2) + "/" + folder + "/_lxbu.dat"));

    const auto restored = restore(disks, folder);
    ASSERT_EQ(3u, restored.size());
    // Compared inside EXPECT_TRUE so that a failure does not print 20000 bytes of noise.
    EXPECT_TRUE(restored.at("zynTrip.db") == trip);
    EXPECT_EQ(index, restored.at("zynTrip.px"));
    EXPECT_EQ(driver, restored.at("zynDriver.db"));
    // The sources were only read.
    EXPECT_TRUE(readAll(source() + "/zynTrip.db") == trip);
    EXPECT_EQ((QStringList{"other.txt", "zynDriver.db", "zynTrip.db", "zynTrip.px"}),
              QDir(source()).entryList(QDir::Files));
}

// A copy of several megabytes goes as many gzip members, made side by side
// and laid over the disks (the member at a disk's end cut to fit it); the
// restore unpacks them side by side and gives the file back byte for byte,
// also where the copy holds bytes that look like a member's header.
TEST_F(BackupTest, ACopyOfManyMembersComesBackByteForByte) {
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end.
    const QByteArray header("\x1f\x8b\x08\x00\x00\x00\x00\x00\x04\x03", 10);
    QByteArray file;
    for (int i = 0; i < 60; ++i) {
        // Noise is stored as it is, the header's bytes with it; the lines pack well.
        file += noise(50000, static_cast<quint32>(i)) + header + noise(30000, static_cast<quint32>(1000 + i));
        // One round adds 130010 bytes, so the file has about 7.8 million. The 4.8 million bytes of
        // noise hardly shrink: too much for one disk with 2560 KB usable, but within the 5120 KB
        // of two.
        file += QByteArray("fuel line ").repeated(5000);
    }
    writeAll(source() + "/zynTrip.db", file);
    FolderDisks disks(disksBase(), (32 + 2560) * 1024);
    DiskBackup backup;
    BackupOptions options{source(), {"zynTrip.db"}, true, std::nullopt};
    ASSERT_EQ(DiskBackup::Result::Completed, backup.run(options, disks, acceptingDisks(disks)))
        << backup.failure().toStdString();
    ASSERT_EQ(2u, backup.disks().size());
    QStringList folders;
    for (int disk = 1; disk <= 2; ++disk)
        folders << disks.diskRoot(disk) + "/" + backup.backupFolder();
    // This local hides the restore() helper above: here the program's own restore reads the disks,
    // given their folders in disk order.
    DiskRestore restore;
    ASSERT_EQ(DiskRestore::Result::Restored, restore.restore(folders, m_root.filePath("restored")))
        << restore.message().toStdString();
    EXPECT_EQ(file, readAll(m_root.filePath("restored/zynTrip.db")));
}

TEST_F(BackupTest, CancelAtALaterDiskIsNoSuccess) {
    // 12000 bytes that do not pack need a second disk of 8 KB, so the refusal at disk 2 comes
    // after disk 1 was accepted.
    writeAll(source() + "/zynTrip.db", noise(12000, 3));
    FolderDisks disks(disksBase(), (32 + 8) * 1024);
    DiskBackup backup;
    DiskBackup::Callbacks callbacks;
    callbacks.insertDisk = [&](int disk, bool) {
        disks.insert(disk);
        return disk == 1;
    };
    EXPECT_EQ(DiskBackup::Result::Cancelled, backup.run({source(), {"zynTrip.db"}, false, std::nullopt}, disks, callbacks));
    EXPECT_EQ(QStringList{"zynTrip.db"}, QDir(source()).entryList(QDir::Files));
}

TEST_F(BackupTest, FullDiskIsRefusedAndAskedForAgain) {
    writeAll(source() + "/zynTrip.db", noise(6000, 5));
    FolderDisks disks(disksBase(), 3 * 1024 * 1024);  // a large disk: not emptied
    // Leaves 4000 bytes free, too few for the 6000 bytes of noise.
    writeAll(disks.diskRoot(1) + "/big.bin", QByteArray(3 * 1024 * 1024 - 4000, 'x'));
    DiskBackup backup;
    QStringList refused;
    int asked = 0;
    DiskBackup::Callbacks callbacks;
    callbacks.insertDisk = [&](int, bool wipe) {
        EXPECT_FALSE(wipe);
        // True at the first request, which leads to the refusal, and false at the second, which
        // ends the run as cancelled.
        return ++asked == 1;  // the second time the user gives up
    };
    callbacks.diskRefused = [&](const QString& text) { refused << text; };
    EXPECT_EQ(DiskBackup::Result::Cancelled, backup.run({source(), {"zynTrip.db"}, false, std::nullopt}, disks, callbacks));
    ASSERT_EQ(1, refused.size());
    EXPECT_TRUE(refused[0].startsWith("Disk #1 has not enough free space: ")) << refused[0].toStdString();
    EXPECT_TRUE(QFile::exists(disks.diskRoot(1) + "/big.bin"));
    // The refusal came before anything was put on the disk: no backup folder was begun.
    EXPECT_FALSE(QFile::exists(disks.diskRoot(1) + "/BKP_03152005_142530"));
}

TEST_F(BackupTest, DialogReportsAFailedWriteAsFailure) {
    test::ScopedMessageScript script;
    writeAll(source() + "/zynTrip.db", "trip rows");
    FolderDisks disks(disksBase(), 3 * 1024 * 1024);
    // A file where the backup folder must go: the folder cannot be made.
    writeAll(disks.diskRoot(1) + "/BKP_03152005_142530", "in the way");
    // Declared after `disks`, so the form is destroyed first and its drive pointer stays valid for
    // its whole life.
    TBackupForm form;
    form.setDrive(&disks);
    form.SourceDir = source();
    form.ListBox2->addItem("zynTrip.db");
    // This disk is large, so the prompt carries no warning about deleting data.
    script.expect(ui::MessageKind::Confirmation, "Please insert disk #1.", ui::Answer::Ok)
        .expect(ui::MessageKind::Error,
                "The backup failed: Unable to create the folder " + disks.diskRoot(1) + "/BKP_03152005_142530");
    EXPECT_EQ(DiskBackup::Result::Failed, form.Button2Click());
}

TEST_F(BackupTest, DialogCompletesOnAnEmptyList) {
    test::ScopedMessageScript script;
    FolderDisks disks(disksBase(), (32 + 8) * 1024);
    TBackupForm form;
    form.setDrive(&disks);
    form.SourceDir = source();
    // Even with nothing to copy, disk 1 is asked for and receives a catalog with a NewDisk line
    // and no File lines.
    script.expect(ui::MessageKind::Confirmation, "Please insert disk #1.  All data on it will be deleted.", ui::Answer::Ok)
        .expect(ui::MessageKind::Information, "Backup Complete");
    EXPECT_EQ(DiskBackup::Result::Completed, form.Button2Click());
    EXPECT_EQ(QByteArray("#!DravNoBackup\r\nBackupDate 03/15/05 14:25:30\r\nDataSet ") + source().toUtf8() +
                  QByteArray("\r\nDataSize 0\r\nCompression gzip\r\nNewDisk\r\nEndFiles\r\n"),
              readAll(disks.diskRoot(1) + "/BKP_03152005_142530/_lxbu.dat"));  // the dialog compresses by default
}

// The data set's file alone holds the rows once the backup has checkpointed it.
TEST_F(BackupTest, DataSetBackupHoldsEveryCommittedRow) {
    test::TempDataSet data;
    test::ScopedMessageScript script;
    // The local named `data` does not get in the way: before "::" C++ looks up namespaces and
    // types, not variables.
    data::TzynDataModule module;
    data::TDBTools tools{module};
    data::setDataModule(&module);
    data::setDBTools(&tools);
    ASSERT_TRUE(tools.OpenDB()) << tools.lastError().toStdString();
    test::TripDataBuilder().add(data::tables::Driver, {{"DriverKey", 7}, {"FirstName", "Ann"}, {"LastName", "Lee"}});
    tools.CloseDB();

    FolderDisks disks(disksBase(), 64 * 1024 * 1024);
    DiskBackup backup;
    ASSERT_EQ(DiskBackup::Result::Completed,
              backup.run({data.dataDir(), {"ledgrix.sqlite"}, false, std::nullopt}, disks, acceptingDisks(disks)))
        << backup.failure().toStdString();
    const auto restored = restore(disks, backup.backupFolder());
    // Stops the test here if the file is absent, since at() below would throw.
    ASSERT_EQ(1u, restored.count("ledgrix.sqlite"));
    const QString restoredDir = m_root.filePath("restored");
    QDir().mkpath(restoredDir);
    writeAll(restoredDir + "/ledgrix.sqlite", restored.at("ledgrix.sqlite"));
    {
        // Opened from a folder that received just the database file, with no log beside it, so the
        // row can be counted only if it is in that file. The block closes the copy before the test
        // goes on.
        db::Database copy(restoredDir);
        EXPECT_EQ(1, copy.rowCount("zynDriver.db"));
    }
    // The globals point at locals of this test and are cleared before those are destroyed.
    data::setDBTools(nullptr);
    data::setDataModule(nullptr);
}

}  // namespace
}  // namespace ledgrix::shell
