#pragma once
// A fresh data set with the program's long-lived objects around it, a
// scripted message service, and a table recorder for the menu commands.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/dataset.h"
#include "platform/ui/message_service.h"
#include "shell/program_objects.h"
#include "shell/table_ops.h"
#include "support/db_fixture.h"
#include "support/message_script.h"
#include "support/scoped_env.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace ledgrix::test {

// Records the order of the table openings and closings, and fails the
// opening of one table when asked.
class RecordingTableOps final : public shell::TableOps {
public:
    bool createOrOpen(db::Table& table) override;
    void openDirect(db::Table& table) override;
    void closeTable(db::Table& table) override;

    QStringList opened;
    QStringList closed;
    QString failOn;  // CreateOrOpen of this table returns false

private:
    shell::DBToolsTableOps m_real;
};

class ShellTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    shell::TLedgrixMain& mainWindow() { return m_objects->mainWindow(); }
    data::TzynDataModule& dm() { return data::zynDataModule(); }
    data::TDBTools& tools() { return data::DBTools(); }
    ScopedMessageScript& script() { return *m_script; }
    shell::StartupSettings settings() const;

    // Creates every table (through OpenDB) and closes the database again.
    void makeTables();
    // One company row whose temporary directory exists.
    void addCompany();
    // Every table and one company row; openCompanyDataSet() then opens the
    // database as the start-up leaves it.
    void makeCompanyDataSet() {
        makeTables();
        addCompany();
    }
    void openCompanyDataSet() {
        makeCompanyDataSet();
        openDatabase();
    }
    // Runs SQL on the data set; the key counters follow the rows.
    void sql(const QString& statement);
    void syncKeys();
    // Opens the database as the start-up leaves it.
    void openDatabase();
    // The program ended and is started again: new long-lived objects.
    void restartProgram();

    RecordingTableOps m_recorder;
    // Where the program started by restartProgram() is (its file) and where it
    // registers the alias on a declined first start; empty: the test's
    // "program" folder for both.
    QString m_programFile;
    QString m_programDirectory;

private:
    // The program's own folders (PRIV, NET) go to the test's user data directory.
    std::unique_ptr<ScopedEnv> m_userData;
    std::unique_ptr<ScopedMessageScript> m_script;
    std::unique_ptr<shell::ProgramObjects> m_objects;
};

}  // namespace ledgrix::test
