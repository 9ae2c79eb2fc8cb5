// The start-up meets a data set it cannot use, or a configuration file it
// cannot read: the user is told what is wrong where, and the program ends
// instead of running a window without a database.

#include "shell_fixture.h"

#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/ui/widget_message_service.h"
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

TEST_F(StartupFaultsTest, ADataSetLockedByAnotherProgramOffersRetryAndCancel) {
    makeTables();
    addCompany();
    db::Database other(dataDir());  // the other program's connection
    db::Transaction held(other, db::Transaction::Mode::Immediate);
    auto write = other.prepare(QStringLiteral("update zynCompany set Name = Name"));
    write->step();
    // Retry probes the data set again: the same box comes back while the lock is held.
    const QString busy = shell::dataSetProblemText(shell::DataSetProblem::Busy, dataDir(), QString());
    script().expect(MessageKind::Warning, busy, Answer::Retry);
    script().expect(MessageKind::Warning, busy, Answer::Cancel);
    mainWindow().FormShow();
    expectEndedWithoutDatabase();
}

TEST_F(StartupFaultsTest, AWriteThatMeetsABusyDataSetOffersRetryAndCancel) {
    makeTables();
    addCompany();
    db::Database other(dataDir());
    db::Transaction held(other, db::Transaction::Mode::Immediate);
    ui::offerRetryWhenBusy();
    const QString busy = QStringLiteral("The data set in ") + QDir::toNativeSeparators(dataDir()) +
                         QStringLiteral(" is in use by another program. Try again in a moment.");
    script().expect(MessageKind::Warning, busy, Answer::Retry);
    script().expect(MessageKind::Warning, busy, Answer::Cancel);
    try {
        db::Transaction mine(database());
        ADD_FAILURE() << "took the lock the other program holds";
    } catch (const db::DbError& e) {
        EXPECT_EQ(QStringLiteral("The change was not saved: ") + busy, e.message());
    }
    db::setBusyRetryHook(nullptr);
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
