// The start-up meets a data set it cannot use, or a configuration file it
// cannot read: the user is told what is wrong where, and the program ends
// instead of running a window without a database.

#include "shell_fixture.h"

#include "backup_support.h"
#include "restore_support.h"
#include "data/set_alias_form.h"
#include "platform/db/open_mode.h"
#include "platform/ui/choice_box.h"
#include "support/file_system_type.h"
#include "support/unguarded_writes.h"

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/network_mark.h"
#include "platform/db/file_system.h"
#include "platform/db/session.h"
#include "platform/db/snapshot.h"
#include "platform/ui/widget_message_service.h"
#include "shell/engine_config.h"
#include "shell/ledgrix_main.h"
#include "shell/open_failure.h"
#include "shell/data_set_restore.h"
#include "shell/restore_form.h"
#include "shell/work_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <optional>
#include <vector>

namespace ledgrix::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// Keeps the button texts of every box while the script answers it.
class ButtonTexts final : public ui::MessageService {
public:
    ButtonTexts() : m_script(ui::installMessageService(this)) {}
    ~ButtonTexts() override { ui::installMessageService(m_script); }
    ui::Answer show(const ui::MessageBox& box) override {
        shown.push_back(ui::shownButtonTexts());
        return m_script->show(box);
    }
    int showModal(QObject& dialog, const std::function<int()>& exec) override { return m_script->showModal(dialog, exec); }
    mutable std::vector<QStringList> shown;

private:
    ui::MessageService* m_script;
};

// Opens the data directory read-only while it lives, as for a folder the user may not write to.
class ReadOnlyDataSet {
public:
    explicit ReadOnlyDataSet(const QString& directory) {
        db::setReadOnlyOpenHook([dir = QDir::cleanPath(directory)](const QString& d) { return d == dir; });
    }
    ~ReadOnlyDataSet() { db::setReadOnlyOpenHook(nullptr); }
};

class StartupFaultsTest : public ShellTest {
protected:
    QString dataFile() const { return QDir(dataDir()).filePath(QStringLiteral("ledgrix.sqlite")); }
    // A sound copy of the data set (its company "Test Carrier") in `name` under the root.
    QString copyOfDataSet(const QString& name) {
        session().closeDatabases();
        const QString copy = rootDir() + QLatin1Char('/') + name;
        QDir().mkpath(copy);
        EXPECT_TRUE(QFile::copy(dataFile(), copy + QStringLiteral("/ledgrix.sqlite")));
        return copy;
    }
    // The data set with its company and 2000 trips, backed up over three disks.
    // Restores the backup on `disks` in a child process that `armKill` sets
    // up to kill itself at some moment of the restore; fails unless it was killed.
    void restoreKilledBy(const shell::test_support::Disks& disks, const std::function<void()>& armKill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            armKill();
            shell::DataSetRestore restore(dataDir());
            if (!restore.open(disks.folder(1)))
                ::_exit(1);
            for (int disk = 1; disk <= 3; ++disk)
                if (restore.collect(disk, disks.folder(disk)) != shell::DiskRestore::Result::Restored)
                    ::_exit(2);
            restore.replace(shell::DataSetRestore::keptName(ui::dateFormat().now()));
            ::_exit(3);  // not killed
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the restore ended with " << WEXITSTATUS(status);
    }
    std::unique_ptr<shell::test_support::Disks> backUpOverThreeDisks() {
        makeCompanyDataSet();
        sql(QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 2000) "
                           "INSERT INTO zynTrip (TripKey, TripID) SELECT v, 'T' || v FROM n"));
        session().closeDatabases();
        return shell::test_support::backUpOverThreeDisks(dataDir(), rootDir() + QStringLiteral("/backup"));
    }
    // The data files (without their logs), the files set aside and the work
    // folders in the data directory.
    QStringList dataDirEntries() const {
        return QDir(dataDir()).entryList({QStringLiteral("*.sqlite"), QStringLiteral("*.damaged"),
                                          shell::WorkFolder::prefix() + QStringLiteral("*")},
                                         QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    std::int64_t tripCount() {
        auto count = database().prepare(QStringLiteral("SELECT COUNT(*) FROM zynTrip"));
        return count->step() ? count->columnInt64(0) : -1;
    }
    QString companyName() {
        dm().CompanyTable.first();
        return dm().CompanyTable.field(QStringLiteral("Name")).asString();
    }

    void damageDataFile() {
        makeCompanyDataSet();
        overwriteDataFile();
    }
    // The header and the first page of the data file overwritten.
    void overwriteDataFile() {
        session().closeDatabases();
        const QDir dir(dataDir());
        QFile::remove(dir.filePath(QStringLiteral("ledgrix.sqlite-wal")));
        QFile::remove(dir.filePath(QStringLiteral("ledgrix.sqlite-shm")));
        QFile file(dir.filePath(QStringLiteral("ledgrix.sqlite")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(0);
        file.write(QByteArray(4096, '\x5a'));  // the header and the first page
        file.close();
    }
    // The start-up, its user taking `other` in the alias dialog: the program runs on that data set.
    void startsInOtherDataSetChosen(const QString& other) {
        script().expectModal(QStringLiteral("ledgrix::data::TSetAliasForm"), [&](QObject& object) {
            auto& form = static_cast<data::TSetAliasForm&>(object);
            form.show();
            EXPECT_TRUE(form.selectDirectory(other));
            form.selectBtn->click();
            return form.result();
        });
        mainWindow().FormShow();
        EXPECT_TRUE(mainWindow().DatabaseOpened);
        EXPECT_FALSE(mainWindow().terminationRequested());
        EXPECT_EQ(QDir::cleanPath(other), QDir::cleanPath(tools().GetAliasPath(QStringLiteral("zyn"))));
        EXPECT_EQ(QStringLiteral("Test Carrier"), companyName());
    }
    void expectEndedWithoutDatabase() {
        EXPECT_FALSE(mainWindow().DatabaseOpened);
        EXPECT_TRUE(mainWindow().terminationRequested());
        EXPECT_FALSE(dm().CompanyTable.active());
    }
    // With the alias on `path`, start-up shows the one box `text` with Other
    // Data Set and Quit, and Quit ends the program with no database open.
    void expectTheOnlyBoxForTheAlias(const QString& path, const QString& text) {
        session().closeDatabases();
        session().deleteAlias(QStringLiteral("zyn"));
        session().addStandardAlias(QStringLiteral("zyn"), path);
        const ButtonTexts buttons;
        script().expect(MessageKind::Error, text, Answer::Cancel);
        mainWindow().FormShow();
        expectEndedWithoutDatabase();
        EXPECT_EQ(1u, script().log().size());
        ASSERT_EQ(1u, buttons.shown.size());
        EXPECT_EQ((QStringList{QStringLiteral("Other Data Set..."), QStringLiteral("Quit")}), buttons.shown.front());
    }
    // The start-up's boxes of a damaged data set restored through its Restore
    // dialog from the three disks of `disks` (taken at the BackupClock's
    // moment), the data set in place kept as `kept`; `check` looks at the
    // dialog once the restore has run.
    void expectRestoreAtTheStart(const shell::test_support::Disks& disks, shell::test_support::PromptedDrive& drive,
                                 const QString& kept,
                                 const std::function<void(shell::TRestoreForm&)>& check = nullptr) {
        script().expect(MessageKind::Error,
                        shell::dataSetProblemText(shell::DataSetProblem::Damaged, dataDir(), QString()), Answer::Yes);
        script().expectModal(QStringLiteral("ledgrix::shell::TRestoreForm"), [&disks, &drive, check](QObject& object) {
            auto& form = static_cast<shell::TRestoreForm&>(object);
            form.setDrive(&drive);
            shell::test_support::restoreThroughTheDialog(form, disks.diskRoot(1));
            if (check)
                check(form);
            return form.result();
        });
        script().expect(MessageKind::Confirmation, QStringLiteral("Please insert disk #2."), Answer::Ok);
        script().expect(MessageKind::Confirmation, QStringLiteral("Please insert disk #3."), Answer::Ok);
        script().expect(MessageKind::Confirmation,
                        QStringLiteral("The data set in %1 will be replaced by the backup of 03/15/05 14:25:30.\r\n"
                                       "The data set now there is kept beside it as %2.\r\n"
                                       "Close Ledgrix on every other computer that uses this data set before you go "
                                       "on.\r\nReplace the data set?")
                            .arg(dataDir(), kept),
                        Answer::Yes);
        script().expect(MessageKind::Information,
                        QStringLiteral("The data set in %1 was restored from the backup of 03/15/05 14:25:30. The data "
                                       "set it replaced is kept beside it as %2.")
                            .arg(dataDir(), kept));
    }
    // Start-up shows the damaged-data-set box once, with its three ways out,
    // and Quit ends the program with no database open.
    void expectTheDamagedBoxAndTheEnd() {
        const ButtonTexts buttons;
        script().expect(MessageKind::Error,
                        shell::dataSetProblemText(shell::DataSetProblem::Damaged, dataDir(), QString()), Answer::Cancel);
        mainWindow().FormShow();
        expectEndedWithoutDatabase();
        ASSERT_EQ(1u, buttons.shown.size());
        EXPECT_EQ((QStringList{QStringLiteral("Restore from Backup..."), QStringLiteral("Other Data Set..."),
                               QStringLiteral("Quit")}),
                  buttons.shown.front());
    }
};

TEST_F(StartupFaultsTest, ADamagedDataFileIsNamedAndTheProgramEnds) {
    damageDataFile();
    const QByteArray before = [&] {
        QFile f(QDir(dataDir()).filePath(QStringLiteral("ledgrix.sqlite")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    expectTheDamagedBoxAndTheEnd();
    QFile f(QDir(dataDir()).filePath(QStringLiteral("ledgrix.sqlite")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(before, f.readAll());  // nothing was created in it
}

TEST_F(StartupFaultsTest, ATruncatedDataFileIsNamedDamagedAndQuitEndsTheProgram) {
    makeCompanyDataSet();
    sql(QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 2000) "
                       "INSERT INTO zynTrip (TripKey, TripID) SELECT v, 'T' || v FROM n"));
    session().closeDatabases();
    const qint64 size = QFileInfo(dataFile()).size();
    ASSERT_TRUE(QFile::resize(dataFile(), size / 2));
    script().expect(MessageKind::Error,
                    QStringLiteral("The data set in %1 is damaged and cannot be opened. Nothing in it has been "
                                   "changed.\r\nClick Restore from Backup to put your latest backup in its place (the "
                                   "damaged file is kept beside it), Other Data Set to open another data set, or Quit "
                                   "to end the program.")
                        .arg(dataDir()),
                    Answer::Cancel);
    mainWindow().FormShow();
    expectEndedWithoutDatabase();
    EXPECT_EQ(size / 2, QFileInfo(dataFile()).size());
}

// Restore from Backup runs the Restore dialog: it asks for disks #2 and #3,
// checks them, and keeps the damaged data file under the dated name.
TEST_F(StartupFaultsTest, ADamagedDataSetIsRestoredFromABackupOverThreeDisks) {
    const shell::test_support::BackupClock clock;
    const auto disks = backUpOverThreeDisks();
    ASSERT_FALSE(HasFailure());
    overwriteDataFile();
    const QByteArray damaged = shell::test_support::readAll(dataFile());
    const QString kept = QStringLiteral("ledgrix-replaced-2005-03-15-142530.sqlite");
    shell::test_support::PromptedDrive drive(script(), {disks->diskRoot(1), disks->diskRoot(2), disks->diskRoot(3)});
    expectRestoreAtTheStart(*disks, drive, kept, [&](shell::TRestoreForm& form) {
        EXPECT_EQ(shell::RestoreForm, &form);
        EXPECT_EQ(QDir::toNativeSeparators(dataDir()), form.targetLabel->text());
        EXPECT_TRUE(form.sizeLabel->text().endsWith(QStringLiteral(" on 3 disks")));
    });
    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().terminationRequested());
    EXPECT_EQ(nullptr, shell::RestoreForm);
    EXPECT_EQ(QStringLiteral("Test Carrier"), companyName());
    EXPECT_EQ(2000, tripCount());
    EXPECT_TRUE(damaged == shell::test_support::readAll(QDir(dataDir()).filePath(kept)));
    EXPECT_EQ((QStringList{kept, QStringLiteral("ledgrix.sqlite")}), dataDirEntries());
}

// A data set whose file the engine cannot open is named in the clerk's
// words, not the engine's ("unable to open database file"); a folder in
// place of the data file is a damaged data set, not a new installation.
TEST_F(StartupFaultsTest, AnUnopenableDataFileAndAFolderInItsPlaceAreNamedInTheClerksWords) {
    makeCompanyDataSet();
    session().closeDatabases();
    // The write-ahead log the engine must open is a folder.
    ASSERT_TRUE(QDir(dataDir()).mkdir(QStringLiteral("ledgrix.sqlite-wal")));
    script().expect(MessageKind::Error,
                    QStringLiteral("The data set in %1 cannot be opened (your user may not read its file, or the disk "
                                   "that holds it cannot be reached).\r\nClick Other Data Set to open another data "
                                   "set, or Quit to end the program.")
                        .arg(dataDir()),
                    Answer::Cancel);
    mainWindow().FormShow();
    expectEndedWithoutDatabase();
    script().verify();

    restartProgram();
    ASSERT_TRUE(QDir(dataDir()).rmdir(QStringLiteral("ledgrix.sqlite-wal")));
    for (const QString& name : QDir(dataDir()).entryList({QStringLiteral("ledgrix.sqlite*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(QDir(dataDir()).filePath(name)));
    ASSERT_TRUE(QDir(dataDir()).mkdir(QStringLiteral("ledgrix.sqlite")));
    expectTheDamagedBoxAndTheEnd();
    EXPECT_EQ(QDir::cleanPath(dataDir()), QDir::cleanPath(tools().GetAliasPath(QStringLiteral("zyn"))));
    EXPECT_TRUE(QFileInfo(dataFile()).isDir());
    EXPECT_FALSE(db::Database::existsIn(settings().programDirectory));
}

// A restore killed just after it committed the backup into the data set,
// then a start: the start removes the restore's work folder, and the data
// set the restore replaced is kept beside the restored one, whole.
TEST_F(StartupFaultsTest, ARestoreKilledJustAfterItsCommitKeepsTheDataSetItReplaced) {
    const shell::test_support::BackupClock clock;
    const auto disks = backUpOverThreeDisks();
    ASSERT_FALSE(HasFailure());
    // Work after the backup, which the restore takes back.
    sql(QStringLiteral("INSERT INTO zynTrip (TripKey, TripID) VALUES (2001, 'After')"));
    session().closeDatabases();
    const QString kept = QStringLiteral("ledgrix-replaced-2005-03-15-142530.sqlite");

    restoreKilledBy(*disks, [] { db::DataSetReplacement::setCommittedHook([] { ::raise(SIGKILL); }); });
    ASSERT_FALSE(HasFailure());

    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().terminationRequested());
    EXPECT_EQ(2000, tripCount());
    EXPECT_EQ((QStringList{kept, QStringLiteral("ledgrix.sqlite")}), dataDirEntries());
    const QString keptFile = QDir(dataDir()).filePath(kept);
    EXPECT_EQ(QStringList{}, db::integrityProblems(keptFile));
    const QString copy = rootDir() + QStringLiteral("/kept");
    QDir().mkpath(copy);
    ASSERT_TRUE(QFile::copy(keptFile, copy + QStringLiteral("/ledgrix.sqlite")));
    db::Database replaced(copy);
    auto trips = replaced.prepare(QStringLiteral("SELECT COUNT(*), MAX(TripID = 'After') FROM zynTrip"));
    ASSERT_TRUE(trips->step());
    EXPECT_EQ(2001, trips->columnInt64(0));
    EXPECT_EQ(1, trips->columnInt64(1));
}

// A restore killed with the kept copy already under its name beside the data
// set, just before its commit, then a start: the data set is the one the
// restore did not replace, and the stray copy of it goes. A copy that an
// earlier restore kept stays.
TEST_F(StartupFaultsTest, ARestoreKilledJustBeforeItsCommitLeavesNoStrayCopy) {
    const shell::test_support::BackupClock clock;
    const auto disks = backUpOverThreeDisks();
    ASSERT_FALSE(HasFailure());
    sql(QStringLiteral("INSERT INTO zynTrip (TripKey, TripID) VALUES (2001, 'After')"));
    session().closeDatabases();
    const QString earlier = QStringLiteral("ledgrix-replaced-2004-01-02-030405.sqlite");
    ASSERT_TRUE(QFile::copy(QDir(dataDir()).filePath(QStringLiteral("ledgrix.sqlite")),
                            QDir(dataDir()).filePath(earlier)));
    const QString kept = QDir(dataDir()).filePath(QStringLiteral("ledgrix-replaced-2005-03-15-142530.sqlite"));

    restoreKilledBy(*disks, [&kept] {
        db::DataSetReplacement::setBeforeCommitHook([&kept] {
            if (QFileInfo::exists(kept))
                ::raise(SIGKILL);
        });
    });
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(QFileInfo::exists(kept));

    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().terminationRequested());
    EXPECT_EQ(2001, tripCount());
    EXPECT_EQ((QStringList{earlier, QStringLiteral("ledgrix.sqlite")}), dataDirEntries());
}

// A damaged part on disk #2 is found before anything is replaced: the damaged
// data set stays as it was and the start-up box comes back.
TEST_F(StartupFaultsTest, ADamagedDiskOfTheBackupIsRefusedAndTheBoxComesBack) {
    const shell::test_support::BackupClock clock;
    const auto disks = backUpOverThreeDisks();
    ASSERT_FALSE(HasFailure());
    const QString part2 = disks->folder(2) + QStringLiteral("/ledgrix.sqlite.gz");
    QByteArray spoilt = shell::test_support::readAll(part2);
    spoilt[spoilt.size() / 2] = static_cast<char>(spoilt[spoilt.size() / 2] ^ 0x10);
    shell::test_support::writeAll(part2, spoilt);
    overwriteDataFile();
    const QByteArray damaged = shell::test_support::readAll(dataFile());
    shell::test_support::PromptedDrive drive(script(), {disks->diskRoot(1), disks->diskRoot(2)});
    const QString text = shell::dataSetProblemText(shell::DataSetProblem::Damaged, dataDir(), QString());
    script().expect(MessageKind::Error, text, Answer::Yes);
    script().expectModal(QStringLiteral("ledgrix::shell::TRestoreForm"), [&](QObject& object) {
        auto& form = static_cast<shell::TRestoreForm&>(object);
        form.setDrive(&drive);
        shell::test_support::restoreThroughTheDialog(form, disks->diskRoot(1));
        EXPECT_TRUE(form.isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // the clerk closes the dialog
        return form.result();
    });
    script().expect(MessageKind::Confirmation, QStringLiteral("Please insert disk #2."), Answer::Ok);
    script().expect(MessageKind::Error, QStringLiteral("The copy of ledgrix.sqlite on disk #2 is damaged.\r\nThe backup "
                                                       "cannot be restored. Nothing was changed."));
    script().expect(MessageKind::Error, text, Answer::Cancel);
    mainWindow().FormShow();
    expectEndedWithoutDatabase();
    EXPECT_TRUE(damaged == shell::test_support::readAll(dataFile()));
    EXPECT_EQ(QStringList{QStringLiteral("ledgrix.sqlite")}, dataDirEntries());
}

TEST_F(StartupFaultsTest, ADamagedDataSetGivesWayToAnotherDataSetChosenInTheAliasDialog) {
    makeCompanyDataSet();
    const QString other = copyOfDataSet(QStringLiteral("other"));
    overwriteDataFile();
    script().expect(MessageKind::Error, shell::dataSetProblemText(shell::DataSetProblem::Damaged, dataDir(), QString()),
                    Answer::No);
    startsInOtherDataSetChosen(other);
}

TEST_F(StartupFaultsTest, AReadOnlyDataSetIsNamedReadOnlyAndOffersAnotherDataSetOrQuit) {
    makeCompanyDataSet();
    session().closeDatabases();
    const QByteArray before = shell::test_support::readAll(dataFile());
    const ReadOnlyDataSet readOnly(dataDir());
    const ButtonTexts buttons;
    // Another data set cancelled in the alias dialog brings the box back.
    const QString text =
        QStringLiteral("The data set in %1 is read-only: the program cannot save anything there.\r\nGive your user "
                       "the right to change the files in that folder, or copy the data set to a folder you may write "
                       "to. Click Other Data Set to open another data set, or Quit to end the program.")
            .arg(dataDir());
    script().expect(MessageKind::Error, text, Answer::Ok);
    script().expectModal(QStringLiteral("ledgrix::data::TSetAliasForm"), [](QObject&) { return 0; });
    script().expect(MessageKind::Error, text, Answer::Cancel);
    mainWindow().FormShow();
    expectEndedWithoutDatabase();
    ASSERT_EQ(2u, buttons.shown.size());
    EXPECT_EQ((QStringList{QStringLiteral("Other Data Set..."), QStringLiteral("Quit")}), buttons.shown.front());
    EXPECT_TRUE(text.contains(QStringLiteral(" is read-only")));
    session().closeDatabases();
    EXPECT_EQ(before, shell::test_support::readAll(dataFile()));
}

TEST_F(StartupFaultsTest, ADataSetLockedByAnotherProgramOffersRetryAndCancel) {
    makeCompanyDataSet();
    db::Database other(dataDir());  // the other program's connection
    db::Transaction held(other, db::Transaction::Mode::Immediate);
    auto write = other.prepare(QStringLiteral("update zynCompany set Name = Name"));
    write->step();
    // Retry probes the data set again: the same box comes back while the lock is held.
    const QString busy = QStringLiteral("The data set in %1 is in use by another program. Try again in a moment.\r\n"
                                        "Click Retry to try again, or Cancel to end the program.")
                             .arg(dataDir());
    script().expect(MessageKind::Warning, busy, Answer::Retry);
    script().expect(MessageKind::Warning, busy, Answer::Cancel);
    mainWindow().FormShow();
    expectEndedWithoutDatabase();
}

// On a network drive, the program on the folder's own computer holds the set
// in write-ahead mode: the busy box gives the reason, and Retry gives it again
// while that program keeps it open.
TEST_F(StartupFaultsTest, AShareHeldInWriteAheadModeOnItsOwnComputerSaysWhyAndRetrySaysItAgain) {
    makeCompanyDataSet();
    session().closeDatabases();
    db::Database local(dataDir());  // the program on the folder's own computer
    ASSERT_EQ(db::JournalMode::WriteAheadLog, local.journalMode());
    const ScopedFileSystemType nfs(NfsType);
    const QString reason = QStringLiteral("The data set in ") + QDir::toNativeSeparators(dataDir()) +
                           QStringLiteral(" lies on a network drive and is open in a program that shares it only "
                                          "with programs on its own computer. Close Ledgrix on the other computers, "
                                          "then open the data set again.");
    const QString box = shell::dataSetProblemText(shell::DataSetProblem::Busy, dataDir(), reason);
    EXPECT_EQ(reason + QStringLiteral("\r\nClick Retry to try again, or Cancel to end the program."), box);
    const ButtonTexts buttons;
    script().expect(MessageKind::Warning, box, Answer::Retry);
    script().expect(MessageKind::Warning, box, Answer::Cancel);
    mainWindow().FormShow();
    expectEndedWithoutDatabase();
    EXPECT_EQ(2u, buttons.shown.size());
}

// A network drive whose locks do not reach the file: the set is not opened,
// the clerk reads why, and may take another data set or quit.
TEST_F(StartupFaultsTest, ADriveWhoseLocksDoNotWorkIsNamedAndOffersAnotherDataSetOrQuit) {
    makeCompanyDataSet();
    session().closeDatabases();
    const QByteArray before = shell::test_support::readAll(dataFile());
    const ScopedFileSystemType nfs(NfsType);
    db::setLockCheckHook([](const QString&) { return db::LockCheck::NotSeen; });
    const QString reason =
        QStringLiteral("The data set in ") + QDir::toNativeSeparators(dataDir()) +
        QStringLiteral(" lies on a network drive whose file locks do not reach the file for each program, so this "
                       "drive cannot be shared safely: programs saving there at the same time would damage the data "
                       "set. It was not opened. Have the drive mounted with working locks (NFS with its lock "
                       "service, not nolock or local_lock=all; SMB/CIFS without nobrl), or keep the data set on a "
                       "local disk.");
    const QString box = shell::dataSetProblemText(shell::DataSetProblem::Refused, dataDir(), reason);
    EXPECT_EQ(reason + QStringLiteral("\r\nClick Other Data Set to open another data set, or Quit to end the "
                                      "program."),
              box);
    const ButtonTexts buttons;
    script().expect(MessageKind::Error, box, Answer::Cancel);
    mainWindow().FormShow();
    db::setLockCheckHook(nullptr);
    expectEndedWithoutDatabase();
    ASSERT_EQ(1u, buttons.shown.size());
    EXPECT_EQ((QStringList{QStringLiteral("Other Data Set..."), QStringLiteral("Quit")}), buttons.shown.front());
    EXPECT_EQ(before, shell::test_support::readAll(dataFile()));
}

// The network mark of the data file, as its header holds it (bytes 60-63);
// read with nothing of the program open on it.
int networkMarkOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = f.read(64);
    return header.size() < 64 ? -1 : static_cast<unsigned char>(header[63]);
}

QString sharedThroughTheNetworkText(const QString& directory) {
    return QStringLiteral("The data set in ") + QDir::toNativeSeparators(directory) +
           QStringLiteral(" is shared through a network drive. Open it through the network share, on this computer "
                          "too: a program that opens it through this computer's own disk cannot see the locks of the "
                          "programs on the share, and the two would damage it.");
}

// A data set once kept on a share lies on this computer's own disk now (put
// there by hand from a backup, or copied back): the refusal offers to take it
// back to this computer, and does so only after a question that says what it
// risks. No keeps it refused; Yes opens it, kept with the write-ahead log.
TEST_F(StartupFaultsTest, ASetMarkedSharedOnTheLocalDiskIsTakenBackToThisComputerAfterItsQuestion) {
    makeCompanyDataSet();
    session().closeDatabases();
    {
        const ScopedFileSystemType nfs(NfsType);
        db::Database share(dataDir());
    }
    ASSERT_EQ(1, networkMarkOf(dataFile()));
    const QString box = shell::dataSetProblemText(shell::DataSetProblem::MarkedShared, dataDir(),
                                                  sharedThroughTheNetworkText(dataDir()));
    EXPECT_EQ(sharedThroughTheNetworkText(dataDir()) +
                  QStringLiteral("\r\nClick Take Back to This Computer if the data set now stays on this computer's "
                                 "own disk, Other Data Set to open another data set, or Quit to end the program."),
              box);
    const QString question =
        QStringLiteral("Take the data set in ") + QDir::toNativeSeparators(dataDir()) +
        QStringLiteral(" back to this computer?\r\nDo this only when Ledgrix is closed on every other computer and the "
                       "data set stays on this computer's own disk from now on: a program that still has it open "
                       "through the network share would damage it, and once it is taken back, programs on other "
                       "computers cannot share it.");
    const ButtonTexts buttons;
    script().expect(MessageKind::Error, box, Answer::Yes);
    script().expect(MessageKind::Confirmation, question, Answer::No);
    script().expect(MessageKind::Error, box, Answer::Yes);
    script().expect(MessageKind::Confirmation, question, Answer::Yes);
    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().terminationRequested());
    EXPECT_EQ(QStringLiteral("Test Carrier"), companyName());
    EXPECT_EQ(db::JournalMode::WriteAheadLog, database().journalMode());
    // The refusal, its question, the refusal again and its question.
    ASSERT_EQ(4u, buttons.shown.size());
    const QStringList ways{QStringLiteral("Take Back to This Computer..."), QStringLiteral("Other Data Set..."),
                           QStringLiteral("Quit")};
    EXPECT_EQ(ways, buttons.shown[0]);
    EXPECT_EQ(ways, buttons.shown[2]);
    session().closeDatabases();
    EXPECT_EQ(0, networkMarkOf(dataFile()));
}

// A backup taken of a set kept on a share, restored at the start in place
// of a damaged data set on this computer's own disk (the files are
// exchanged): the restored set bears the mark of the disk it now lies on and
// opens without a box.
TEST_F(StartupFaultsTest, ABackupOfASharedSetRestoredAtTheStartOpensOnTheLocalDisk) {
    const shell::test_support::BackupClock clock;
    std::unique_ptr<shell::test_support::Disks> disks;
    {
        const ScopedFileSystemType nfs(NfsType);
        disks = backUpOverThreeDisks();
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(1, networkMarkOf(dataFile()));
    overwriteDataFile();
    const QString kept = QStringLiteral("ledgrix-replaced-2005-03-15-142530.sqlite");
    shell::test_support::PromptedDrive drive(script(), {disks->diskRoot(1), disks->diskRoot(2), disks->diskRoot(3)});
    expectRestoreAtTheStart(*disks, drive, kept);
    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_EQ(QStringLiteral("Test Carrier"), companyName());
    EXPECT_EQ(db::JournalMode::WriteAheadLog, database().journalMode());
    session().closeDatabases();
    EXPECT_EQ(0, networkMarkOf(dataFile()));
}

// Every way a restore puts a data set in place gives it the mark of the
// drive of the data directory, whatever drive the backup was taken on: into
// a folder without a data set, in place of a file that is no data set (both
// exchange the files), and over a data set there (copied in through SQLite).
TEST_F(StartupFaultsTest, ARestoredSetBearsTheMarkOfTheDriveItIsRestoredTo) {
    const shell::test_support::BackupClock clock;
    std::unique_ptr<shell::test_support::Disks> onShare;
    {
        const ScopedFileSystemType nfs(NfsType);
        onShare = backUpOverThreeDisks();
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(1, networkMarkOf(dataFile()));
    const QString localCopy = copyOfDataSet(QStringLiteral("local"));
    db::takeBackToThisComputer(localCopy);  // a set kept on this computer's own disk
    ASSERT_EQ(0, networkMarkOf(localCopy + QStringLiteral("/ledgrix.sqlite")));
    const auto onLocalDisk = shell::test_support::backUpOverThreeDisks(localCopy, rootDir() + QStringLiteral("/local-backup"));
    enum class Before { NoDataSet, NoDatabase, DataSet };
    struct Case {
        shell::test_support::Disks* backup;
        bool toShare;
        Before before;
        int mark;
    };
    const std::vector<Case> cases = {
        {onShare.get(), false, Before::NoDataSet, 0},  {onShare.get(), false, Before::NoDatabase, 0},
        {onShare.get(), false, Before::DataSet, 0},    {onLocalDisk.get(), true, Before::NoDataSet, 1},
        {onLocalDisk.get(), true, Before::DataSet, 1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(round);
        const QString target = rootDir() + QStringLiteral("/target%1").arg(round++);
        QDir().mkpath(target);
        std::optional<ScopedFileSystemType> nfs;
        if (c.toShare)
            nfs.emplace(NfsType);
        if (c.before == Before::NoDatabase) {
            QFile junk(target + QStringLiteral("/ledgrix.sqlite"));
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(8192, 'x'));
        } else if (c.before == Before::DataSet) {
            db::Database there(target);
            ledgrix::test::fixtureWrite([&] { there.execute(QStringLiteral("CREATE TABLE before (a INTEGER)")); });
        }
        shell::DataSetRestore restore(target);
        ASSERT_TRUE(restore.open(c.backup->folder(1))) << restore.message().toStdString();
        for (int disk = 1; disk <= 3; ++disk)
            ASSERT_EQ(shell::DiskRestore::Result::Restored, restore.collect(disk, c.backup->folder(disk)));
        ASSERT_TRUE(restore.replace(shell::DataSetRestore::keptName(ui::dateFormat().now())))
            << restore.message().toStdString();
        EXPECT_EQ(c.mark, networkMarkOf(target + QStringLiteral("/ledgrix.sqlite")));
        nfs.reset();
        if (!c.toShare) {
            db::Database opened(target);  // through this computer's own disk: not refused
            EXPECT_EQ(db::JournalMode::WriteAheadLog, opened.journalMode());
        }
    }
}

TEST_F(StartupFaultsTest, AWriteThatMeetsABusyDataSetOffersRetryAndCancel) {
    makeCompanyDataSet();
    db::Database other(dataDir());
    db::Transaction held(other, db::Transaction::Mode::Immediate);
    ui::offerRetryWhenBusy();
    const QString busy = QStringLiteral("The data set in ") + QDir::toNativeSeparators(dataDir()) +
                         QStringLiteral(" is in use by another program. Try again in a moment.");
    script().expect(MessageKind::Warning, busy, Answer::Retry);
    script().expect(MessageKind::Warning, busy, Answer::Cancel);
    try {
        db::Transaction mine(database(), db::Transaction::Mode::Immediate);
        ADD_FAILURE() << "took the lock the other program holds";
    } catch (const db::DbError& e) {
        EXPECT_EQ(QStringLiteral("The change was not saved: ") + busy, e.message());
    }
    db::setBusyRetryHook(nullptr);
}

const QString newInstallation =
    QStringLiteral("It appears that this is a new installation.  Create an empty set of data files?");

// "No" to an empty set of data files creates nothing and offers what every
// other fault of the start-up offers: another data set, or quit.
TEST_F(StartupFaultsTest, NoToNewDataFilesLeavesAZeroByteDataFileAsItIs) {
    session().closeDatabases();
    QFile empty(dataFile());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    const ButtonTexts buttons;
    script().expect(MessageKind::Confirmation, newInstallation, Answer::No);
    script().expect(MessageKind::Error,
                    QStringLiteral("The data set in %1 holds no tables, and none were created in it.\r\nClick Other "
                                   "Data Set to open another data set, or Quit to end the program.")
                        .arg(dataDir()),
                    Answer::Cancel);
    mainWindow().FormShow();
    expectEndedWithoutDatabase();
    ASSERT_EQ(2u, buttons.shown.size());
    EXPECT_EQ((QStringList{QStringLiteral("Other Data Set..."), QStringLiteral("Quit")}), buttons.shown.back());
    session().closeDatabases();
    EXPECT_EQ(0, QFileInfo(dataFile()).size());  // no table, not even a header, was written
    EXPECT_EQ(QStringList{QStringLiteral("ledgrix.sqlite")}, QDir(dataDir()).entryList(QDir::Files));
    EXPECT_EQ(dataDir(), tools().GetAliasPath(QStringLiteral("zyn")));
}

// A configuration file that is there but is no configuration (another
// program's binary file) is kept: No makes and rewrites nothing.
TEST_F(StartupFaultsTest, NoToNewDataFilesWithABinaryConfigurationMakesAndRewritesNothing) {
    const QByteArray content("\x00\x9f\xff\x13PK\x03\x04\x00\x00\xfe\x01", 14);
    const QString file = session().configFile();
    {
        QFile config(file);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(content);
    }
    session().load();
    ASSERT_FALSE(session().aliasExists(QStringLiteral("zyn")));
    script().expect(MessageKind::Confirmation, newInstallation, Answer::No);
    script().expect(MessageKind::Error,
                    "No data set was created, and there is none to open.\r\nClick Other Data Set to open another "
                    "data set, or Quit to end the program.",
                    Answer::Cancel);
    mainWindow().FormShow();
    script().verify();
    expectEndedWithoutDatabase();
    EXPECT_EQ(content, shell::test_support::readAll(file)) << "the configuration was rewritten";
    EXPECT_FALSE(db::Database::existsIn(settings().programDirectory)) << "a data set was made in the program folder";
    EXPECT_FALSE(session().aliasExists(QStringLiteral("zyn")));
}

// An empty configuration file holds nothing to keep: a first start, whose No
// takes the program's own directory as at a start without any configuration.
TEST_F(StartupFaultsTest, NoToNewDataFilesWithAnEmptyConfigurationStartsInTheProgramDirectory) {
    const QString file = session().configFile();
    {
        QFile config(file);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    session().load();
    ASSERT_FALSE(session().aliasExists(QStringLiteral("zyn")));
    script().expect(MessageKind::Confirmation, newInstallation, Answer::No);
    script().expect(MessageKind::Information,
                    QStringLiteral("You must enter company information and preferences before continuing.  You can "
                                   "change your entry at any time."));
    script().expectModal(QStringLiteral("ledgrix::entry::TEditCompany"), [this](QObject&) {
        addCompany();
        return 1;
    });
    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().terminationRequested());
    EXPECT_EQ(settings().programDirectory, tools().GetAliasPath(QStringLiteral("zyn")));
    EXPECT_TRUE(db::Database::existsIn(settings().programDirectory));
    db::Session saved(file);
    saved.load();
    EXPECT_EQ(QStringList{QStringLiteral("PATH=") + settings().programDirectory},
              saved.aliasParams(QStringLiteral("zyn")));
}

// No to a new data set where the alias names a data file without tables
// leaves it as it is and gives way to another data set.
TEST_F(StartupFaultsTest, ADeclinedNewDataSetGivesWayToAnotherDataSet) {
    makeCompanyDataSet();
    const QString other = copyOfDataSet(QStringLiteral("other"));
    QFile empty(dataFile());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    QFile::remove(dataFile() + QStringLiteral("-wal"));
    QFile::remove(dataFile() + QStringLiteral("-shm"));
    script().expect(MessageKind::Confirmation, newInstallation, Answer::No);
    script().expect(MessageKind::Error, shell::dataSetProblemText(shell::DataSetProblem::NoDataSet, dataDir(), QString()),
                    Answer::Ok);
    startsInOtherDataSetChosen(other);
}

// A data directory that is gone is the one thing the user is told about,
// before anything reads or creates there.
TEST_F(StartupFaultsTest, AMissingDataDirectoryIsNamedInOneBox) {
    const QString gone = rootDir() + QStringLiteral("/share/fleet");
    expectTheOnlyBoxForTheAlias(
        gone, QStringLiteral("The data directory %1 does not exist or cannot be reached.\r\nIf it is on a drive or a "
                             "network share that is not connected, connect it and start the program again. Click "
                             "Other Data Set to open another data set, or Quit to end the program.")
                  .arg(gone));
    EXPECT_TRUE(shell::dataSetProblemText(shell::DataSetProblem::MissingDirectory, gone, QString())
                    .contains(QDir::toNativeSeparators(gone)));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(gone, tools().GetAliasPath(QStringLiteral("zyn")));
}

// An alias that names a file is told as such, not as a folder that cannot be
// reached; the file is left as it is.
TEST_F(StartupFaultsTest, ADataDirectoryThatIsAFileIsSaidToBeAFile) {
    const QString file = rootDir() + QStringLiteral("/fleet.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    expectTheOnlyBoxForTheAlias(
        file, QStringLiteral("The data directory ") + QDir::toNativeSeparators(file) +
                  QStringLiteral(" names a file, not a folder.\r\nThe data set is kept in a folder: choose the folder "
                                 "that holds it. Click Other Data Set to open another data set, or Quit to end the "
                                 "program."));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(12, QFileInfo(file).size());
}

TEST(EngineConfiguration, AnUnreadableFileIsNamedAndLoadingFails) {
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("engine.ini"));
    ASSERT_TRUE(QDir().mkpath(file));  // a folder where the file should be
    db::Session session(file);
    ScopedMessageScript script;
    script.expect(MessageKind::Error,
                  QStringLiteral("The configuration file %1 cannot be read.\r\nMake sure it is a file that you may "
                                 "read, or move it away so that the program starts with a new configuration, then "
                                 "start the program again.")
                      .arg(file));
    EXPECT_FALSE(shell::loadEngineConfiguration(session));
}

TEST(EngineConfiguration, AMissingFileIsAFreshConfiguration) {
    QTemporaryDir root;
    db::Session session(root.filePath(QStringLiteral("engine.ini")));
    ScopedMessageScript script;
    EXPECT_TRUE(shell::loadEngineConfiguration(session));
}

}  // namespace
}  // namespace ledgrix::test

namespace ledgrix::test {
namespace {

// One index page of the reminders overwritten while the program was closed:
// the start-up's test of the reminder table finds it and names it in the
// clerk's words; the data set opens so that File > Repair Data Files can
// mend it.
TEST_F(StartupFaultsTest, DamagedRemindersAreNamedAtTheStart) {
    makeCompanyDataSet();
    sql(QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 400) "
                       "INSERT INTO zynTickler (TicklerKey, AlarmDate, ActionMessage, ActionActive) "
                       "SELECT v, '2005-01-01', 'Reminder ' || v, 0 FROM n"));
    auto root = database().prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = "
                                                  "'zynTickler__AlarmDateIdx'"));
    ASSERT_TRUE(root->step());
    const int page = static_cast<int>(root->column(0).toInt());
    root.reset();
    database().checkpoint();
    session().closeDatabases();
    {
        QFile file(dataFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(static_cast<qint64>(page - 1) * 4096);
        file.write(QByteArray(4096, '\x5a'));
    }
    script().expect(MessageKind::Error,
                    QStringLiteral("The reminder table of the data directory ") + dataDir() +
                        QStringLiteral(" could not be opened:\r\nThe reminders are damaged. Once the program has "
                                       "started, choose File > Repair Data Files to rebuild them."));
    script().expect(MessageKind::Confirmation, newInstallation, Answer::No);
    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().terminationRequested());
}


// The trip table dropped with its row of the layout record while mileage and
// fuel lines still point at trips: damage, named with the damaged data set's
// ways out, and no empty trip table is made in its place.
TEST_F(StartupFaultsTest, TripLinesWithoutTheirTripsAreADamagedDataSet) {
    makeCompanyDataSet();
    sql(QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 30) "
                       "INSERT INTO zynTripMileage (MileKey, TripKey, StateID) SELECT v, v, 'IL' FROM n"));
    sql(QStringLiteral("DROP TABLE zynTrip; DELETE FROM _ledgrix_layout WHERE table_name = 'zynTrip'"));
    session().closeDatabases();
    expectTheDamagedBoxAndTheEnd();
    EXPECT_FALSE(database().tableExists(QStringLiteral("zynTrip.db")));
    EXPECT_EQ(30, database().rowCount(QStringLiteral("zynTripMileage.db")));
}

}  // namespace
}  // namespace ledgrix::test
