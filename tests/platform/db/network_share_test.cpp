// A data set on a network drive shared by programs that are processes of
// their own: the first opens of a set still in write-ahead mode, a drive whose
// locks do not work, and a program that opens the set through the folder's
// own disk beside the share.

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/file_system.h"
#include "support/db_fixture.h"
#include "support/unguarded_writes.h"
#include "support/file_system_type.h"
#include "support/other_programs.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ledgrix::test {
namespace {

using db::Database;
using db::JournalMode;

QString journalModeOf(Database& db) {
    auto s = db.prepare(QStringLiteral("PRAGMA journal_mode"));
    return s->step() ? s->column(0).toString() : QString();
}

QString sharedLocallyText(const QString& directory) {
    return QStringLiteral("The data set in ") + QDir::toNativeSeparators(directory) +
           QStringLiteral(" is shared through a network drive. Open it through the network share, on this computer "
                          "too: a program that opens it through this computer's own disk cannot see the locks of "
                          "the programs on the share, and the two would damage it.");
}

class NetworkShareTest : public DbTest {
protected:
    // A data set made on a local disk (in write-ahead mode) and closed, as
    // when it was copied onto the share.
    QString writeAheadDataSet(const QString& name) {
        const QString directory = QDir(rootDir()).filePath(name);
        QDir().mkpath(directory);
        const ScopedFileSystemType ext4(Ext4Type);
        Database db(directory);
        ledgrix::test::fixtureWrite([&] { db.execute(QStringLiteral("CREATE TABLE t (a INTEGER)")); });
        EXPECT_EQ(QStringLiteral("wal"), journalModeOf(db));
        return directory;
    }
};

// Two clerks start at the same moment on a set just put on the share: both
// programs open it, with a rollback journal, and both saves are there.
TEST_F(NetworkShareTest, TwoProgramsOpeningAWriteAheadSetOnTheShareAtOnceBothOpenIt) {
    for (int round = 0; round < 8; ++round) {
        const QString directory = writeAheadDataSet(QStringLiteral("share%1").arg(round));
        const QString at = QString::number(momentAhead(1500));
        std::vector<std::unique_ptr<OtherProgram>> programs;
        for (int program = 1; program <= 2; ++program)
            programs.push_back(std::make_unique<OtherProgram>(QStringList{
                QStringLiteral("--network"), QStringLiteral("--at"), at, QStringLiteral("--mode"), directory,
                QStringLiteral("INSERT INTO t VALUES (%1)").arg(program), QStringLiteral("PRAGMA journal_mode")}));
        for (const auto& program : programs) {
            const OtherProgramResult result = program->finish();
            EXPECT_TRUE(result.ok) << "round " << round << ": " << result.error.toStdString();
            EXPECT_EQ(QStringLiteral("rollback\ndelete"), result.output) << "round " << round;
        }
        const OtherProgramResult rows = runOtherProgram(
            {QStringLiteral("--network"), directory, QStringLiteral("SELECT group_concat(a) FROM (SELECT a FROM t ORDER BY a)")});
        EXPECT_EQ(QStringLiteral("1,2"), rows.output) << "round " << round;
        EXPECT_FALSE(QFileInfo::exists(QDir(directory).filePath(QStringLiteral("ledgrix.sqlite-wal"))));
    }
}

// The program on the folder's own computer holds the set in write-ahead
// mode: a program on the share waits its moment, then is refused.
TEST_F(NetworkShareTest, AProgramHoldingTheSetInWriteAheadModeLocallyRefusesTheShare) {
    const QString directory = writeAheadDataSet(QStringLiteral("share"));
    OtherProgram local({QStringLiteral("--mode"), QStringLiteral("--hold"), directory, QStringLiteral("SELECT count(*) FROM t")});
    ASSERT_TRUE(local.waitUntilHolding());
    const OtherProgramResult share = runOtherProgram({QStringLiteral("--network"), directory, QStringLiteral("SELECT 1")});
    EXPECT_FALSE(share.ok);
    EXPECT_EQ(QStringLiteral("The data set in ") + QDir::toNativeSeparators(directory) +
                  QStringLiteral(" lies on a network drive and is open in a program that shares it only with programs "
                                 "on its own computer. Close Ledgrix on the other computers, then open the data set "
                                 "again."),
              share.error);
    const OtherProgramResult stillLocal = local.finish();
    EXPECT_TRUE(stillLocal.ok) << stillLocal.error.toStdString();
    EXPECT_EQ(QStringLiteral("wal\n0"), stillLocal.output);
    // Closed there, the share opens it.
    EXPECT_EQ(QStringLiteral("delete"),
              runOtherProgram({QStringLiteral("--network"), directory, QStringLiteral("PRAGMA journal_mode")}).output);
}

// Once opened through the share the set is marked shared in itself: a
// program opening it through the local disk is refused, whether a program on
// the share holds it or not, and changes nothing.
TEST_F(NetworkShareTest, ASetOpenedThroughTheShareRefusesALocalPath) {
    const QString directory = writeAheadDataSet(QStringLiteral("share"));
    OtherProgram share({QStringLiteral("--network"), QStringLiteral("--hold"), directory,
                        QStringLiteral("INSERT INTO t VALUES (1)")});
    ASSERT_TRUE(share.waitUntilHolding());
    const OtherProgramResult local = runOtherProgram({directory, QStringLiteral("INSERT INTO t VALUES (2)")});
    EXPECT_FALSE(local.ok);
    EXPECT_EQ(sharedLocallyText(directory), local.error);
    EXPECT_TRUE(share.finish().ok);

    const OtherProgramResult later = runOtherProgram({directory, QStringLiteral("INSERT INTO t VALUES (3)")});
    EXPECT_EQ(sharedLocallyText(directory), later.error);
    {
        const ScopedFileSystemType ext4(Ext4Type);
        try {
            Database here(directory);
            ADD_FAILURE() << "opened a shared data set through the local disk";
        } catch (const db::OpenRefused& e) {
            EXPECT_EQ(sharedLocallyText(directory), e.message());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(directory).filePath(QStringLiteral("ledgrix.sqlite-wal"))));
    const OtherProgramResult rows = runOtherProgram(
        {QStringLiteral("--network"), QStringLiteral("--mode"), directory, QStringLiteral("SELECT group_concat(a) FROM t"),
         QStringLiteral("PRAGMA journal_mode")});
    EXPECT_EQ(QStringLiteral("rollback\n1\ndelete"), rows.output);
}

// A local program that cannot take the set into write-ahead mode (a program
// holds it with a rollback journal) works with the journal the set has, and
// says so: the mode is read back from the data set after the open.
TEST_F(NetworkShareTest, ALocalProgramsJournalModeIsReadBackAfterTheOpen) {
    const QString directory = writeAheadDataSet(QStringLiteral("share"));
    // A set kept with a rollback journal that carries no mark (an older
    // program's), held in a read by another program.
    OtherProgram holder({QStringLiteral("--network"), QStringLiteral("--hold"), directory,
                         QStringLiteral("PRAGMA user_version = 0"), QStringLiteral("BEGIN"),
                         QStringLiteral("SELECT count(*) FROM t")});
    ASSERT_TRUE(holder.waitUntilHolding());
    {
        const ScopedFileSystemType ext4(Ext4Type);
        Database local(directory);
        EXPECT_EQ(JournalMode::RollbackJournal, local.journalMode());
        EXPECT_EQ(QStringLiteral("delete"), journalModeOf(local));
    }
    EXPECT_TRUE(holder.finish().ok);
}

// Locks that do not reach the file for each program: the set is not opened
// for writing, and the clerk reads why. The check itself meets a second
// process on a local folder, where locks work.
TEST_F(NetworkShareTest, ADriveWhoseLocksDoNotWorkIsRefusedAtOpen) {
    const QString directory = writeAheadDataSet(QStringLiteral("share"));
    std::vector<QString> checked;
    db::setLockCheckHook([&checked](const QString& d) {
        checked.push_back(d);
        return db::LockCheck::NotSeen;
    });
    {
        const ScopedFileSystemType nfs(NfsType);
        try {
            Database db(directory);
            ADD_FAILURE() << "opened a data set on a drive whose locks do not work";
        } catch (const db::OpenRefused& e) {
            EXPECT_EQ(QStringLiteral("The data set in ") + QDir::toNativeSeparators(directory) +
                          QStringLiteral(" lies on a network drive whose file locks do not reach the file for each "
                                         "program, so this drive cannot be shared safely: programs saving there at "
                                         "the same time would damage the data set. It was not opened. Have the drive "
                                         "mounted with working locks (NFS with its lock service, not nolock or "
                                         "local_lock=all; SMB/CIFS without nobrl), or keep the data set on a local "
                                         "disk."),
                      e.message());
        }
    }
    // A local disk is not checked.
    {
        const ScopedFileSystemType ext4(Ext4Type);
        Database local(directory);
        EXPECT_EQ(QStringLiteral("wal"), journalModeOf(local));
    }
    db::setLockCheckHook(nullptr);
    EXPECT_EQ(std::vector<QString>{QDir::cleanPath(directory)}, checked);

    EXPECT_EQ(db::LockCheck::Seen, db::checkLocksReachFiles(directory));
    EXPECT_EQ(db::LockCheck::NotTried, db::checkLocksReachFiles(QDir(rootDir()).filePath(QStringLiteral("missing"))));
    // The check leaves nothing behind.
    EXPECT_EQ(QStringList{QStringLiteral("ledgrix.sqlite")},
              QDir(directory).entryList(QDir::Files | QDir::Hidden));
}

}  // namespace
}  // namespace ledgrix::test
