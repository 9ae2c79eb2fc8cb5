// The start-up meets a data set it cannot use, or a configuration file it
// cannot read: the user is told what is wrong where, and the program ends
// instead of running a window without a database.

#include "shell_fixture.h"

#include "platform/db/database.h"
#include "platform/db/session.h"
#include "shell/engine_config.h"
#include "shell/ledgrix_main.h"
#include "shell/open_failure.h"

#include <QDir>
#include <QFile>

namespace ledgrix::test {
namespace {

using ui::Answer;
using ui::MessageKind;

class StartupFaultsTest : public ShellTest {
protected:
    void damageDataFile() {
        makeTables();
        addCompany();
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
    void expectEndedWithoutDatabase() {
        EXPECT_FALSE(mainWindow().DatabaseOpened);
        EXPECT_TRUE(mainWindow().terminationRequested());
        EXPECT_FALSE(dm().CompanyTable.active());
    }
};

TEST_F(StartupFaultsTest, ADamagedDataFileIsNamedAndTheProgramEnds) {
    damageDataFile();
    const QByteArray before = [&] {
        QFile f(QDir(dataDir()).filePath(QStringLiteral("ledgrix.sqlite")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    script().expect(MessageKind::Error,
                    shell::dataSetProblemText(shell::DataSetProblem::Damaged, dataDir(), QString()));
    mainWindow().FormShow();
    expectEndedWithoutDatabase();
    QFile f(QDir(dataDir()).filePath(QStringLiteral("ledgrix.sqlite")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(before, f.readAll());  // nothing was created in it
}

TEST_F(StartupFaultsTest, ADataSetLockedByAnotherProgramOffersToTryAgain) {
    makeTables();
    addCompany();
    db::Database other(dataDir());  // the other program's connection
    db::Transaction held(other, db::Transaction::Mode::Immediate);
    auto write = other.prepare(QStringLiteral("update zynCompany set Name = Name"));
    write->step();
    script().expect(MessageKind::Warning, shell::dataSetProblemText(shell::DataSetProblem::Busy, dataDir(), QString()),
                    Answer::Cancel);
    mainWindow().FormShow();
    expectEndedWithoutDatabase();
}

TEST(EngineConfiguration, AnUnreadableFileIsNamedAndLoadingFails) {
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("engine.ini"));
    ASSERT_TRUE(QDir().mkpath(file));  // a folder where the file should be
    db::Session session(file);
    ScopedMessageScript script;
    script.expect(MessageKind::Error, shell::unreadableConfigurationText(file));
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
