// Which journal mode a data set opens in, by the file system its folder lies
// on: the write-ahead log only where every program that opens it runs on the
// same computer.

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/file_system.h"
#include "support/db_fixture.h"
#include "support/unguarded_writes.h"
#include "support/file_system_type.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;
using ledgrix::test::ScopedFileSystemType;

namespace {

struct FileSystemCase {
    const char* name;
    // Wide enough for both forms of a 32-bit number with its top bit set: 0xFF534D42 is 4283649346
    // as written, but -11317950 once it has passed through a signed 32-bit field. The table holds
    // both, and both must give the same mode.
    std::int64_t type;  // statfs f_type
    JournalMode mode;
};

TEST(FileSystem, NetworkAndFuseFileSystemsTakeTheRollbackJournal) {
    const FileSystemCase cases[] = {
        {"NFS", 0x6969, JournalMode::RollbackJournal},
        {"SMB (smbfs)", 0x517B, JournalMode::RollbackJournal},
        {"CIFS", 0xFF534D42, JournalMode::RollbackJournal},
        {"CIFS, f_type sign-extended", static_cast<std::int32_t>(0xFF534D42), JournalMode::RollbackJournal},
        {"SMB2/SMB3", 0xFE534D42, JournalMode::RollbackJournal},
        {"FUSE (sshfs)", 0x65735546, JournalMode::RollbackJournal},
        {"Coda", 0x73757245, JournalMode::RollbackJournal},
        {"AFS", 0x5346414F, JournalMode::RollbackJournal},
        {"9P", 0x01021997, JournalMode::RollbackJournal},
        {"Ceph", 0x00C36400, JournalMode::RollbackJournal},
        {"GFS2", 0x01161970, JournalMode::RollbackJournal},
        {"VirtualBox shared folder", 0x786F4256, JournalMode::RollbackJournal},
        {"ext4", 0xEF53, JournalMode::WriteAheadLog},
        {"XFS", 0x58465342, JournalMode::WriteAheadLog},
        {"Btrfs", 0x9123683E, JournalMode::WriteAheadLog},
        {"tmpfs", 0x01021994, JournalMode::WriteAheadLog},
        {"overlayfs", 0x794C7630, JournalMode::WriteAheadLog},
        {"ZFS", 0x2FC12FC1, JournalMode::WriteAheadLog},
        {"FAT", 0x4D44, JournalMode::WriteAheadLog},
    };
    for (const FileSystemCase& c : cases) {
        EXPECT_EQ(c.mode, journalModeForFileSystem(c.type)) << c.name;
        // The two functions must agree on each row: a type counts as a network file system exactly
        // when its mode is the rollback journal. A type added to one and not to the other fails
        // here.
        EXPECT_EQ(c.mode == JournalMode::RollbackJournal, isNetworkFileSystem(c.type)) << c.name;
    }
    // A file system that cannot be told: as on a local disk.
    EXPECT_EQ(JournalMode::WriteAheadLog, journalModeForFileSystem(std::nullopt));
}

class FileSystemDataSetTest : public ledgrix::test::DbTest {
protected:
    static QString journalModeOf(Database& db) {
        auto s = db.prepare(QStringLiteral("PRAGMA journal_mode"));
        return s->step() ? s->column(0).toString() : QString();
    }
};

TEST_F(FileSystemDataSetTest, StatfsTellsTheFolderAndNothingForAMissingOne) {
    EXPECT_TRUE(fileSystemType(dataDir()).has_value());
    // A missing folder gives an empty optional and no exception. The mapping above takes that
    // empty value as a local disk.
    EXPECT_FALSE(fileSystemType(QDir(rootDir()).filePath(QStringLiteral("missing"))).has_value());
}

TEST_F(FileSystemDataSetTest, ALocalDataSetIsKeptWithTheWriteAheadLog) {
    ScopedFileSystemType ext4(ledgrix::test::Ext4Type);
    EXPECT_EQ(JournalMode::WriteAheadLog, database().journalMode());
    EXPECT_EQ(QStringLiteral("wal"), journalModeOf(database()));
}

TEST_F(FileSystemDataSetTest, ADataSetOpenedThroughANetworkDriveKeepsARollbackJournalAndRefusesALocalPath) {
    const QString onShare = QDir(rootDir()).filePath(QStringLiteral("share"));
    QDir().mkpath(onShare);
    {
        // A data set made on a local disk, then moved onto the share.
        ScopedFileSystemType ext4(ledgrix::test::Ext4Type);
        const ledgrix::test::FixtureWrites made;
        Database db(onShare);
        db.execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        ASSERT_EQ(QStringLiteral("wal"), journalModeOf(db));
    }
    {
        ScopedFileSystemType nfs(ledgrix::test::NfsType);
        Database db(onShare);
        EXPECT_EQ(JournalMode::RollbackJournal, db.journalMode());
        // The file was left in write-ahead mode by the block above, and that mode is stored in the
        // file. Opening it under the network type has to convert it, which SQLite can do only when
        // no other connection has it open.
        EXPECT_EQ(QStringLiteral("delete"), journalModeOf(db));
        ledgrix::test::fixtureWrite([&] { db.execute(QStringLiteral("INSERT INTO t VALUES (1)")); });
        // Looked for after a write and while the connection is still open: a write in write-ahead
        // mode would have made this file, and SQLite removes it when the last connection closes.
        EXPECT_FALSE(QFileInfo::exists(QDir(onShare).filePath(QStringLiteral("ledgrix.sqlite-wal"))));
    }
    // The computer that holds the folder opens it through its own disk: it is
    // refused, and the other computers' journal stays.
    {
        ScopedFileSystemType ext4(ledgrix::test::Ext4Type);
        EXPECT_THROW(Database local(onShare), OpenRefused);
    }
    ScopedFileSystemType nfs(ledgrix::test::NfsType);
    Database again(onShare);
    EXPECT_EQ(QStringLiteral("delete"), journalModeOf(again));
}

TEST_F(FileSystemDataSetTest, ANetworkDataSetReadInWriteAheadModeIsRefused) {
    // The computer that holds the folder reads it through its own disk, in
    // write-ahead mode, while another opens it through the share.
    Database& local = database();
    shellWrite(QStringLiteral("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)"));
    auto reading = local.prepare(QStringLiteral("SELECT a FROM t"));
    // One step leaves the statement standing on the first of two rows, so the local connection is
    // still reading when the second one tries to open.
    ASSERT_TRUE(reading->step());
    ScopedFileSystemType nfs(ledgrix::test::NfsType);
    try {
        Database remote(dataDir());
        ADD_FAILURE() << "opened a data set whose log other computers cannot share";
    } catch (const DbError& e) {
        EXPECT_EQ((QStringLiteral("The data set in ") + QDir::toNativeSeparators(dataDir()) +
                   QStringLiteral(" lies on a network drive and is open in a program that shares it only with "
                                  "programs on its own computer. Close Ledgrix on the other computers, then open "
                                  "the data set again."))
                      .toStdString(),
                  e.message().toStdString());
    }
    // The second row still arrives, so the refused opening did not disturb the read in progress.
    EXPECT_TRUE(reading->step());
    // Ends the read before the mode is asked for on the same connection.
    reading.reset();
    EXPECT_EQ(QStringLiteral("wal"), journalModeOf(local));
}

}  // namespace
