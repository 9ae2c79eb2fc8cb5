/*
 * Gives shell tests a running program with its own directories, scripted message answers and
 * observable table operations. SetUp prepares the environment and paths first, then builds the
 * program objects and puts the recorder between the main window and the real table operations.
 * Rows written by addCompany or sql are followed by a key sync.
 */
#include "shell_fixture.h"

#include "support/ensure_application.h"
#include "support/unguarded_writes.h"

#include <QApplication>
#include <QDir>

namespace ledgrix::test {

// Logs the name before deciding, so a table refused through failOn still appears in opened, though
// the real operations never see it.
bool RecordingTableOps::createOrOpen(db::Table& table) {
    opened << table.name();
    if (table.name() == failOn)
        return false;
    return m_real.createOrOpen(table);
}

void RecordingTableOps::openDirect(db::Table& table) {
    opened << table.name();
    m_real.openDirect(table);
}

void RecordingTableOps::closeTable(db::Table& table) {
    closed << table.name();
    m_real.closeTable(table);
}

shell::StartupSettings ShellTest::settings() const {
    shell::StartupSettings s;
    // Paths are read on each call, so an override set after SetUp takes effect only once
    // restartProgram builds new objects.
    s.programFile = m_programFile.isEmpty() ? rootDir() + QStringLiteral("/program/ledgrix") : m_programFile;
    s.programDirectory = m_programDirectory.isEmpty() ? rootDir() + QStringLiteral("/program/") : m_programDirectory;
    return s;
}

void ShellTest::SetUp() {
    ensureApplication("shell_tests");
    DbTest::SetUp();
    m_userData = std::make_unique<ScopedEnv>("XDG_DATA_HOME", rootDir() + QStringLiteral("/userdata"));
    QDir().mkpath(rootDir() + QStringLiteral("/program/PRIV"));
    QDir().mkpath(rootDir() + QStringLiteral("/program/NET"));
    session().setPrivateDir(rootDir() + QStringLiteral("/program/PRIV"));
    session().setNetDir(rootDir() + QStringLiteral("/program/NET"));
    m_script = std::make_unique<ScopedMessageScript>();
    m_objects = std::make_unique<shell::ProgramObjects>(settings());
    mainWindow().setTableOps(&m_recorder);
}

void ShellTest::restartProgram() {
    tools().CloseDB();
    // Destroys the old objects first; assignment alone would construct the new set while the old
    // one still lived.
    m_objects.reset();
    m_objects = std::make_unique<shell::ProgramObjects>(settings());
    mainWindow().setTableOps(&m_recorder);
}

void ShellTest::TearDown() {
    // Undoes SetUp in reverse, so the program objects are destroyed while the message script and
    // XDG_DATA_HOME are still in place.
    m_objects.reset();
    m_script.reset();  // reports what the script missed
    m_userData.reset();
    DbTest::TearDown();
}

void ShellTest::makeTables() {
    // The first opening of an empty data set builds its key counters (and may
    // say so); that is the data module's business, not the shell's.
    ui::ScriptedMessageService anyBox;
    ASSERT_TRUE(tools().OpenDB()) << tools().lastError().toStdString();
    tools().CloseDB();
}

void ShellTest::addCompany() {
    auto insert = database().prepare(
        QStringLiteral("INSERT INTO zynCompany (CompanyKey, Name, TemporaryPath) VALUES (1, 'Test Carrier', ?)"));
    insert->bind(1, db::Value(workDir()));
    fixtureWrite([&] { return insert->step(); });
    insert.reset();
    syncKeys();
}

void ShellTest::sql(const QString& statement) {
    fixtureWrite([&] { database().execute(statement); });
    syncKeys();
}

void ShellTest::syncKeys() {
    for (const data::TDBTools::KeyedTable& keyed : data::TDBTools::keyList())
        if (db::Table* table = dm().tableByName(QString::fromLatin1(keyed.datasetName)); table && table->exists())
            tools().AddTableKey(*table, QString::fromLatin1(keyed.keyField));
}

void ShellTest::openDatabase() {
    // A failed assertion returns from this helper only, leaving the main window unnotified while
    // the calling test carries on.
    ASSERT_TRUE(tools().OpenDB()) << tools().lastError().toStdString();
    mainWindow().setDatabaseOpened();
}

}  // namespace ledgrix::test
