// A backup and a restore on a data directory whose disk has too little room:
// the data directory is a small file system of its own (tmpfs, mounted by
// the test when it runs as root; skipped otherwise). A failed write is told
// as a full disk in the clerk's words, never as a damaged backup or in
// SQLite's words, and nothing changes.

#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "shell/backup_support.h"
#include "shell/data_set_restore.h"
#include "shell/disk_backup.h"
#include "shell/disk_restore.h"
#include "shell/restore_support.h"
#include "shell/work_folder.h"
#include "support/db_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>

namespace ledgrix::shell {
namespace {

using test_support::acceptEveryDisk;
using test_support::commitTrip;
using test_support::createDataSet;
using test_support::dataSetOptions;
using test_support::Disks;
using test_support::dump;
using test_support::noise;

constexpr std::int64_t MB = 1024 * 1024;

const QRegularExpression RestoreRoom(QStringLiteral(
    "^There is not enough room on the disk of the data directory to restore this backup \\((\\d+) MB needed, (\\d+) "
    "MB free\\)\\.( Nothing was changed\\.)?$"));
const QRegularExpression BackupRoom(QStringLiteral(
    "^There is not enough room on the disk of the data directory to back up the data set \\((\\d+) MB needed, (\\d+) "
    "MB free\\)\\.$"));

// Every file under `dir` with its size.
QStringList filesWithSizes(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    files.sort();
    return files;
}

class RoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data directory on a file system of 24 MB of its own.
        if (::mount("tmpfs", QFile::encodeName(dataDir()).constData(), "tmpfs", 0, "size=24m") != 0)
            GTEST_SKIP() << "a small file system cannot be mounted here (the test needs root)";
        m_mounted = true;
        createDataSet();
        // About 4 MB of trips that pack poorly.
        db::Database db(dataDir());
        db::Transaction transaction(db, db::Transaction::Mode::Immediate);
        auto trip = db.prepare(QStringLiteral("INSERT INTO zynTrip (TripKey, TripID, TruckNo, Comment) VALUES (?, ?, 1, ?)"));
        for (int key = 1; key <= 2000; ++key) {
            trip->reset();
            trip->bind(1, db::Value(key));
            trip->bind(2, db::Value(QStringLiteral("T%1").arg(key)));
            trip->bind(3, db::Value(QString::fromLatin1(noise(1500, static_cast<quint32>(key)).toBase64())));
            trip->step();
        }
        trip.reset();
        transaction.commit();
        db.checkpoint();
    }
    void TearDown() override {
        db::defaultSession().closeDatabases();
        if (m_mounted && ::umount(QFile::encodeName(dataDir()).constData()) != 0)
            ::umount2(QFile::encodeName(dataDir()).constData(), MNT_DETACH);
    }
    // A backup of the data set onto `disks`, its staging outside the data directory.
    void backUpTo(Disks& disks) {
        BackupOptions options = dataSetOptions(dataDir());
        options.stagingDir = base("");
        DiskBackup backup;
        EXPECT_EQ(DiskBackup::Result::Completed, backup.run(options, disks, acceptEveryDisk(disks)))
            << backup.failure().toStdString();
        db::defaultSession().closeDatabases();
    }
    QString dataDir() const { return m_data.dataDir(); }
    QString base(const QString& name) const { return m_root.filePath(name); }
    std::int64_t freeBytes() const { return QStorageInfo(dataDir()).bytesAvailable(); }
    // Fills the data directory's disk until `left` bytes are free.
    void leaveFree(std::int64_t left) {
        QFile filler(QDir(dataDir()).filePath(QStringLiteral("filler.bin")));
        ASSERT_TRUE(filler.open(QIODevice::Append));
        const QByteArray block(static_cast<int>(64 * 1024), 'x');
        while (freeBytes() > left + block.size())
            ASSERT_EQ(block.size(), filler.write(block));
        filler.write(block.left(static_cast<int>(std::max<std::int64_t>(freeBytes() - left, 0))));
        filler.close();
    }
    QStringList workFolders() const {
        return QDir(dataDir()).entryList({WorkFolder::prefix() + QStringLiteral("*")},
                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList keptCopies() const {
        return QDir(dataDir()).entryList({QStringLiteral("ledgrix-replaced-*")}, QDir::Files);
    }

    test_support::BackupClock m_clock;
    test::TempDataSet m_data;
    QTemporaryDir m_root;
    bool m_mounted = false;
};

// The disk fills at each step of a restore: before it starts, while the
// parts are copied in, while they are unpacked, and while the data set is
// kept and copied over. Each time the clerk reads that the disk has no room
// (never that the backup is damaged or does not decompress), the data set
// is as it was, and the backup and the data directory hold what they held.
TEST_F(RoomTest, ARestoreOntoAFullDiskSaysSoAndChangesNothing) {
    Disks disks(base("disks"), 64 * MB);
    backUpTo(disks);
    ASSERT_FALSE(HasFailure());
    const QString before = dump(dataDir());
    const QStringList backupFiles = filesWithSizes(disks.folder(1));
    const std::int64_t dataSize = QFileInfo(QDir(dataDir()).filePath(QStringLiteral("ledgrix.sqlite"))).size();

    enum class FullAt { Start, Parts, Unpacking, Replacing };
    for (const FullAt at : {FullAt::Start, FullAt::Parts, FullAt::Unpacking, FullAt::Replacing}) {
        SCOPED_TRACE(static_cast<int>(at));
        const QString filler = QDir(dataDir()).filePath(QStringLiteral("filler.bin"));
        QFile::remove(filler);
        const QStringList dataFiles = QDir(dataDir()).entryList(QDir::Files);
        QString message;
        {
            DataSetRestore restore(dataDir());
            if (at == FullAt::Start)
                leaveFree(dataSize);
            const bool opened = restore.open(disks.folder(1));
            message = restore.message();
            if (opened) {
                EXPECT_NE(FullAt::Start, at);
                if (at == FullAt::Parts)
                    leaveFree(100 * 1024);
                const DiskRestore::Result collected = restore.collect(1, disks.folder(1));
                message = restore.message();
                if (collected == DiskRestore::Result::Restored) {
                    EXPECT_NE(FullAt::Parts, at);
                    leaveFree(at == FullAt::Unpacking ? 100 * 1024 : dataSize + MB);
                    EXPECT_FALSE(restore.replace(DataSetRestore::keptName(ui::dateFormat().now())));
                    message = restore.message();
                } else {
                    EXPECT_EQ(DiskRestore::Result::NoRoom, collected);
                }
            }
        }
        const QRegularExpressionMatch room = RestoreRoom.match(message);
        ASSERT_TRUE(room.hasMatch()) << message.toStdString();
        EXPECT_GT(room.captured(1).toLongLong(), room.captured(2).toLongLong());
        QFile::remove(filler);
        EXPECT_EQ(before, dump(dataDir()));
        db::defaultSession().closeDatabases();
        EXPECT_EQ(dataFiles, QDir(dataDir()).entryList(QDir::Files));
        EXPECT_TRUE(workFolders().isEmpty());
        EXPECT_TRUE(keptCopies().isEmpty());
        EXPECT_EQ(backupFiles, filesWithSizes(disks.folder(1)));
    }
}

// A backup of an earlier version, whose catalog does not give the size of
// the data set: a restore that runs out of room tells the room free once
// what it wrote itself is gone, and the least it needs ("more than"), never
// a need made up from the room it found.
TEST_F(RoomTest, ARestoreOfABackupWithoutTheDataSetsSizeToldTheRoomAfterItsOwnFilesAreGone) {
    Disks disks(base("disks"), 64 * MB);
    backUpTo(disks);
    ASSERT_FALSE(HasFailure());
    // The catalog as earlier versions wrote it: without the DataSize line.
    const QString catalogPath = QDir(disks.folder(1)).filePath(QString::fromLatin1(BackupCatalog::FileName));
    QFile catalog(catalogPath);
    ASSERT_TRUE(catalog.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(catalog.readAll()).split(QStringLiteral("\r\n"));
    catalog.close();
    ASSERT_EQ(1, lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("DataSize ")); }));
    ASSERT_TRUE(catalog.open(QIODevice::WriteOnly | QIODevice::Truncate));
    catalog.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    catalog.close();

    std::int64_t parts = 0;
    for (const QFileInfo& part : QDir(disks.folder(1)).entryInfoList({QStringLiteral("*.gz")}, QDir::Files))
        parts += part.size();
    const std::int64_t live = QFileInfo(QDir(dataDir()).filePath(QStringLiteral("ledgrix.sqlite"))).size();
    // The least the restore needs, with the file the parts unpack to no
    // smaller than they are: while it unpacks, the parts, that file and the
    // data set kept beside it; while it copies the file in, the file, the
    // kept copy and the data set's journal (as large as the data set).
    const std::int64_t least = std::max(parts + parts + live, parts + live + std::max(parts, live));
    const QString before = dump(dataDir());
    QString message;
    {
        DataSetRestore restore(dataDir());
        leaveFree(least + MB / 2);
        ASSERT_TRUE(restore.open(disks.folder(1))) << restore.message().toStdString();
        ASSERT_EQ(DiskRestore::Result::Restored, restore.collect(1, disks.folder(1)));
        EXPECT_FALSE(restore.replace(DataSetRestore::keptName(ui::dateFormat().now())));
        message = restore.message();
        EXPECT_TRUE(workFolders().isEmpty());
    }
    const std::int64_t freeMb = freeBytes() / MB;
    EXPECT_EQ(QStringLiteral("There is not enough room on the disk of the data directory to restore this backup "
                             "(more than %1 MB needed, %2 MB free). Nothing was changed.")
                  .arg(std::max(least / MB, freeMb))
                  .arg(freeMb),
              message);
    EXPECT_GE(freeMb, least / MB);
    QFile::remove(QDir(dataDir()).filePath(QStringLiteral("filler.bin")));
    EXPECT_EQ(before, dump(dataDir()));
}

// A backup whose work folder (in the data directory) has no room: before the
// copy of the data set is taken, and once it is taken (the compressed copy
// does not fit). Said in the clerk's words, not SQLite's; no copy is left.
TEST_F(RoomTest, ABackupFromAFullDataDiskSaysSo) {
    const std::int64_t dataSize = QFileInfo(QDir(dataDir()).filePath(QStringLiteral("ledgrix.sqlite"))).size();
    for (const bool afterTheCopy : {false, true}) {
        SCOPED_TRACE(afterTheCopy);
        QFile::remove(QDir(dataDir()).filePath(QStringLiteral("filler.bin")));
        Disks disks(base(afterTheCopy ? "disks-b" : "disks-a"), 64 * MB);
        DiskBackup::Callbacks callbacks = acceptEveryDisk(disks);
        if (afterTheCopy)
            callbacks.snapshotTaken = [&] { leaveFree(64 * 1024); };
        else
            leaveFree(dataSize / 2);
        DiskBackup backup;
        EXPECT_EQ(DiskBackup::Result::Failed, backup.run(dataSetOptions(dataDir()), disks, callbacks));
        const QRegularExpressionMatch room = BackupRoom.match(backup.failure());
        ASSERT_TRUE(room.hasMatch()) << backup.failure().toStdString();
        EXPECT_GT(room.captured(1).toLongLong(), room.captured(2).toLongLong());
        EXPECT_TRUE(workFolders().isEmpty());
        EXPECT_TRUE(QDir(disks.folder(1)).entryList(QDir::Files).filter(QStringLiteral(".gz")).isEmpty());
    }
}

}  // namespace
}  // namespace ledgrix::shell
