// A data set reached both through the folder's own disk and through a share
// whose locks do not meet the local programs' (as a file server whose own
// program does not meet the clients' locks): the program that opens second
// is refused before its connection touches the file, and the program that
// keeps the set in write-ahead mode never commits into a log another
// program took away. The share is a FUSE mount (bindfs) of the data
// directory where one can be made; without it, the same decisions are made
// on files as such a share leaves them.

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/file_system.h"
#include "support/db_fixture.h"
#include "support/unguarded_writes.h"
#include "support/file_system_type.h"
#include "support/other_programs.h"
#include "support/qt_printers.h"
#include "support/statement_hook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace ledgrix::test {
namespace {

using db::Database;

QString heldLocallyText(const QString& directory) {
    return QStringLiteral("The data set in ") + QDir::toNativeSeparators(directory) +
           QStringLiteral(" lies on a network drive and is open in a program that shares it only with programs on "
                          "its own computer. Close Ledgrix on the other computers, then open the data set again.");
}

QString sharedLocallyText(const QString& directory) {
    return QStringLiteral("The data set in ") + QDir::toNativeSeparators(directory) +
           QStringLiteral(" is shared through a network drive. Open it through the network share, on this computer "
                          "too: a program that opens it through this computer's own disk cannot see the locks of "
                          "the programs on the share, and the two would damage it.");
}

QString switchedUnderItText(const QString& directory) {
    return QStringLiteral("The change was not saved: the data set in ") + QDir::toNativeSeparators(directory) +
           QStringLiteral(" was opened meanwhile through a network drive by a program that keeps it for the network "
                          "share, and this program, which opened it through this computer's own disk, can no longer "
                          "save into it safely. Close Ledgrix here and open the data set through the network share.");
}

QString dataFile(const QString& directory) { return QDir(directory).filePath(QStringLiteral("ledgrix.sqlite")); }

// Bytes 18 and 19 of the file's header: 2 in write-ahead mode, 1 with a rollback journal.
QByteArray formatBytes(const QString& directory) {
    QFile f(dataFile(directory));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(20).mid(18, 2);
}

// The header in rollback mode with the shared mark (user_version 1, bytes 60-63).
bool markedShared(const QString& directory) {
    QFile f(dataFile(directory));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = f.read(64);
    return header.size() == 64 && header.mid(18, 2) == QByteArray("\x01\x01") &&
           header.mid(60, 4) == QByteArray("\x00\x00\x00\x01", 4);
}

// "saved 1", "saved 2", ... as ledgrix_other_program --saves prints them.
QStringList savedLines(int from, int to) {
    QStringList lines;
    for (int k = from; k <= to; ++k) lines << QStringLiteral("saved %1").arg(k);
    return lines;
}

class LocalAndShareTest : public DbTest {
protected:
    // A data set with an empty table, made on a local disk (write-ahead mode) and closed.
    QString writeAheadDataSet() {
        const QString directory = QDir(rootDir()).filePath(QStringLiteral("folder"));
        QDir().mkpath(directory);
        const ScopedFileSystemType ext4(Ext4Type);
        Database db(directory);
        ledgrix::test::fixtureWrite([&] { db.execute(QStringLiteral("CREATE TABLE t (a INTEGER)")); });
        return directory;
    }
};

// A program on the folder's own computer kept the set in write-ahead mode
// and its log is still beside it (here: it was ended without closing). A
// program on the share finds the log by the file's header before it opens the
// set, and is refused instead of taking the set out of write-ahead mode: the
// header, the log and the row in it stay as they were.
TEST_F(LocalAndShareTest, AWriteAheadSetWithAnotherProgramsLogBesideItIsRefusedNotSwitched) {
    const QString directory = writeAheadDataSet();
    {
        OtherProgram local({QStringLiteral("--hold"), directory, QStringLiteral("INSERT INTO t VALUES (7)")});
        ASSERT_TRUE(local.waitUntilHolding());
    }  // killed, leaving its log
    const QString log = dataFile(directory) + QStringLiteral("-wal");
    ASSERT_TRUE(QFileInfo::exists(log));
    const qint64 logSize = QFileInfo(log).size();
    EXPECT_EQ(QByteArray("\x02\x02"), formatBytes(directory));

    // The locks meet nothing here (the program is gone): only the header and the log decide.
    const OtherProgramResult share =
        runOtherProgram({QStringLiteral("--network"), directory, QStringLiteral("PRAGMA journal_mode")});
    EXPECT_FALSE(share.ok);
    EXPECT_EQ(heldLocallyText(directory), share.error);
    EXPECT_EQ(QByteArray("\x02\x02"), formatBytes(directory));
    EXPECT_EQ(logSize, QFileInfo(log).size());
    EXPECT_TRUE(QFileInfo::exists(dataFile(directory) + QStringLiteral("-shm")));

    // Opened where it is kept so, the set has its row and closes its log.
    EXPECT_EQ(QStringLiteral("wal\n7"),
              runOtherProgram({QStringLiteral("--mode"), directory, QStringLiteral("SELECT a FROM t")}).output);
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_EQ(QStringLiteral("delete"),
              runOtherProgram({QStringLiteral("--network"), directory, QStringLiteral("PRAGMA journal_mode")}).output);
}

// A program whose locks did not meet this one's took the set out of
// write-ahead mode under it, which deletes the log and its index: the next
// save is refused in the clerk's words before its commit, and so is every
// later one, while what was saved before stays in the file.
TEST_F(LocalAndShareTest, ASaveIntoASetSwitchedUnderThisProgramIsRefused) {
    const QString directory = writeAheadDataSet();
    {
    const ScopedFileSystemType ext4(Ext4Type);
    Database db(directory);
    auto save = [&db](int value) {
        db::Transaction transaction(db, db::Transaction::Mode::Immediate);
        db.execute(QStringLiteral("INSERT INTO t VALUES (%1)").arg(value));
        transaction.commit();
    };
    save(1);
    // What the other program does: it folds the log into the file, then deletes the log and its index.
    db.checkpoint();
    ASSERT_TRUE(QFile::remove(dataFile(directory) + QStringLiteral("-wal")));
    ASSERT_TRUE(QFile::remove(dataFile(directory) + QStringLiteral("-shm")));
    for (const int value : {2, 3}) {
        try {
            save(value);
            ADD_FAILURE() << "saved " << value << " into a log another program deleted";
        } catch (const db::DbError& e) {
            EXPECT_EQ(switchedUnderItText(directory), e.message());
        }
        EXPECT_FALSE(db.inTransaction());
    }
    }
    EXPECT_EQ(QStringLiteral("1"), runOtherProgram({directory, QStringLiteral("SELECT group_concat(a) FROM t")}).output);
}

// A commit that fails on the disk or the network (here: the folder is gone
// when the journal is to be deleted, after the file was written) is told in
// the clerk's words, as a change that may or may not be stored, never in
// the engine's ("COMMIT" failed: disk I/O error).
TEST_F(LocalAndShareTest, ACommitThatFailsOnTheDiskIsToldInTheClerksWords) {
    const QString directory = writeAheadDataSet();
    const QString away = directory + QStringLiteral("-away");
    QString message;
    {
        const ScopedFileSystemType nfs(NfsType);
        Database db(directory);
        db::Transaction transaction(db, db::Transaction::Mode::Immediate);
        db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        const ScopedStatementHook hook([&](const QString& sql) {
            if (sql == QLatin1String("COMMIT")) QDir().rename(directory, away);
        });
        try {
            transaction.commit();
            ADD_FAILURE() << "the commit did not fail";
        } catch (const db::DbError& e) {
            message = e.message();
        }
        QDir().rename(away, directory);
    }
    EXPECT_EQ(QStringLiteral("The data set in ") + QDir::toNativeSeparators(directory) +
                  QStringLiteral(" could not be written to the end of this change (the disk or the network failed "
                                 "while it was saved), so it may or may not have been saved. Look at it again before "
                                 "you key it again."),
              message);
}

// ---------------------------------------------------------------- through a FUSE share

// The data folder shared through bindfs: programs that open it through the
// mount meet each other's locks, never those of programs on the folder's own disk.
class ThroughAShareTest : public LocalAndShareTest {
protected:
    void SetUp() override {
        LocalAndShareTest::SetUp();
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) GTEST_SKIP() << "bindfs is not installed: no share can be mounted here";
        m_folder = writeAheadDataSet();
        m_share = QDir(rootDir()).filePath(QStringLiteral("share"));
        QDir().mkpath(m_share);
        if (QProcess::execute(bindfs, {m_folder, m_share}) != 0)
            GTEST_SKIP() << "bindfs could not mount a share here (it needs FUSE and the right to mount)";
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted) {
            // FUSE 3 names its tool fusermount3; FUSE 2 fusermount.
            QString fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount3"));
            if (fusermount.isEmpty()) fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount"));
            if ((fusermount.isEmpty() || QProcess::execute(fusermount, {QStringLiteral("-u"), m_share}) != 0) &&
                QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_share}) != 0)
                ADD_FAILURE() << "the share " << m_share.toStdString() << " could not be unmounted";
        }
        LocalAndShareTest::TearDown();
    }
    QString m_folder;  // the folder's own disk
    QString m_share;   // the same folder through the share
    bool m_mounted = false;
};

// The program on the folder's own disk opened first and saves; a program on
// the share opens beside it. The share program is refused, the set stays in
// write-ahead mode, and every save the first program reported is stored.
TEST_F(ThroughAShareTest, TheProgramOnTheFolderDiskKeepsEverySaveWhenAShareProgramOpens) {
    constexpr int Saves = 150;
    OtherProgram local({QStringLiteral("--mode"), QStringLiteral("--saves"), QString::number(Saves),
                        QStringLiteral("--hold"), m_folder, QStringLiteral("INSERT INTO t VALUES (%1)")});
    ASSERT_TRUE(local.waitForLine(QStringLiteral("wal")));  // opened on the folder's disk first
    const OtherProgramResult share =
        runOtherProgram({QStringLiteral("--mode"), m_share, QStringLiteral("INSERT INTO t VALUES (-1)")});
    EXPECT_FALSE(share.ok) << share.output.toStdString();
    EXPECT_EQ(heldLocallyText(m_share), share.error);
    ASSERT_TRUE(local.waitUntilHolding());
    EXPECT_EQ(QByteArray("\x02\x02"), formatBytes(m_folder));
    const OtherProgramResult saved = local.finish();
    EXPECT_EQ((QStringList{QStringLiteral("wal")} + savedLines(1, Saves)).join(u'\n'), saved.output);
    EXPECT_EQ(QStringLiteral("%1 %2 ok").arg(Saves).arg(Saves * (Saves + 1) / 2),
              runOtherProgram({m_folder, QStringLiteral("SELECT count(*) || ' ' || sum(a) FROM t WHERE a > 0"),
                               QStringLiteral("PRAGMA integrity_check")})
                  .output.replace(u'\n', u' '));
}

// The set is kept through the share, where a program saves. Programs that
// open it through the folder's own disk meanwhile are refused by the mark in
// the file's header before SQLite opens it: none takes the share program's
// journal for one a crash left, and every save of the share program is
// stored and was told as saved.
TEST_F(ThroughAShareTest, ARefusedLocalOpenLeavesTheShareProgramsCommitsAlone) {
    constexpr int Saves = 150;
    OtherProgram share({QStringLiteral("--mode"), QStringLiteral("--saves"), QString::number(Saves),
                        QStringLiteral("--hold"), m_share, QStringLiteral("INSERT INTO t VALUES (%1)")});
    // Until the share program has taken the set into rollback mode (and marked it), a local open is a first open.
    for (int wait = 0; wait < 500 && !markedShared(m_folder); ++wait)
        QThread::msleep(20);
    ASSERT_TRUE(markedShared(m_folder));
    int refused = 0;
    for (int open = 0; open < 20; ++open) {
        const OtherProgramResult local = runOtherProgram({m_folder, QStringLiteral("SELECT count(*) FROM t")});
        EXPECT_FALSE(local.ok);
        refused += local.error == sharedLocallyText(m_folder) ? 1 : 0;
        QThread::msleep(20);
    }
    EXPECT_EQ(20, refused);
    ASSERT_TRUE(share.waitUntilHolding());
    EXPECT_EQ(QByteArray("\x01\x01"), formatBytes(m_folder));
    const OtherProgramResult saved = share.finish();
    EXPECT_EQ((QStringList{QStringLiteral("rollback")} + savedLines(1, Saves)).join(u'\n'), saved.output);
    EXPECT_FALSE(QFileInfo::exists(dataFile(m_folder) + QStringLiteral("-wal")));
    EXPECT_EQ(QStringLiteral("%1 %2 ok").arg(Saves).arg(Saves * (Saves + 1) / 2),
              runOtherProgram({m_share, QStringLiteral("SELECT count(*) || ' ' || sum(a) FROM t"),
                               QStringLiteral("PRAGMA integrity_check")})
                  .output.replace(u'\n', u' '));
}

}  // namespace
}  // namespace ledgrix::test
