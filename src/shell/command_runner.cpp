/*
 * Carries out a menu command: run() picks the routine by the command's kind, and ordinary dialogs
 * go through runStandard(), which takes its steps from the command's own data and callbacks.
 * Changing the alias, backup and restore share one order: stop the tickler timer, close the
 * database, do the work, reopen it, and only then start the timer again. When reopening fails they
 * show the error, close and ask the host to terminate, with the timer left stopped.
 */
#include "shell/command_runner.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/utility_proc.h"
#include "platform/db/dataset.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "data/zyn_alias.h"
#include "platform/db/session.h"
#include "shell/backup_form.h"
#include "shell/restore_form.h"
#include "platform/ui/status_bar_target.h"
#include "shell/table_ops.h"
#include "shell/tickler_form.h"
#include "tax/qr_tax_agency_detail_form.h"

#include <QDir>
#include <QStatusBar>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ledgrix::shell {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// Throws on an unknown name, so callers can use the reference without a null check.
db::Table& tableNamed(const QString& componentName) {
    db::Table* table = dm().tableByName(componentName);
    if (!table)
        throw std::logic_error("The data module has no table " + componentName.toStdString());
    return *table;
}

const QString missingDefaultDirText = QStringLiteral(
    "The default data directory specified in the \"Utility->Edit Company / Preferences\" option does not "
    "appear to exist.\n\rMake sure the default data directory is correct and then try changing aliases.");

// Keeps the first failure of a clean-up that must run every step.
class FirstFailure {
public:
    template <class F>
    void attempt(F&& step) {
        try {
            step();
        } catch (...) {
            // Later failures are dropped, so a clean-up step that throws cannot hide the error
            // that came first.
            if (!m_failure)
                m_failure = std::current_exception();
        }
    }
    void rethrow() const {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::exception_ptr m_failure;
};

}  // namespace

ShellHooks& shellHooks() {
    static ShellHooks hooks;
    return hooks;
}

// "C:\data" gives "C:" and "\data", and "C:" alone gives an empty path; "/home/x" has no drive and
// comes back whole.
std::pair<QString, QString> splitDrive(const QString& directory) {
    if (directory.size() >= 2 && directory.at(1) == QLatin1Char(':') && directory.at(0).isLetter())
        return {directory.left(2), directory.mid(2)};
    return {QString(), directory};
}

void setHintTarget(ui::StatusTarget* target) {
    data::UtilityProcForm().setHintStatusBar(target);
}

ui::StatusTarget* hintTarget() {
    return data::UtilityProcForm().HintStatusBar();
}

CommandRunner::CommandRunner(CommandHost& host, TableOps& tables) : m_host(host), m_tables(tables) {}

void CommandRunner::run(const MenuCommand& command) {
    switch (command.kind) {
    case CommandKind::Standard:
        runStandard(command);
        break;
    case CommandKind::TaxAgencyList:
        runTaxAgencyList(command);
        break;
    case CommandKind::NewDataSet:
        runNewDataSet();
        break;
    case CommandKind::ChangeAlias:
        runChangeAlias();
        break;
    case CommandKind::Backup:
        runBackup();
        break;
    case CommandKind::Restore:
        runRestore();
        break;
    case CommandKind::CheckPendingEvents:
        if (TicklerForm)
            TicklerForm->CheckEvents(true);
        break;
    case CommandKind::Exit:
        m_host.exitProgram();
        break;
    }
}

void CommandRunner::runStandard(const MenuCommand& command) {
    // A refusal here comes before anything is opened or created, so there is nothing to clean up.
    if (command.guard && !command.guard())
        return;
    if (command.beforeCreate)
        command.beforeCreate(m_host);

    const DialogType& type = *command.dialog;
    QDialog* dialog = nullptr;
    // Declared outside create() because setHintTarget() is given its address: it has to last
    // through the modal run, until the clean-up points the hints back at the main window.
    std::optional<ui::StatusBarTarget> dialogHint;
    bool shown = false;

    auto create = [&] {
        // Ends with create(), so the busy cursor does not stay on while the dialog is being used.
        std::optional<ui::BusyCursor> busy;
        if (command.busyWhileCreating)
            busy.emplace();
        dialog = type.create(m_host.dialogOwner());
        if (!dialog)
            throw std::logic_error("No dialog " + type.className.toStdString());
        if (type.hintBar) {
            dialogHint.emplace(type.hintBar(*dialog));
            setHintTarget(&*dialogHint);
        }
    };
    auto openTables = [&] {
        for (const QString& name : command.tables) {
            db::Table& table = tableNamed(name);
            if (command.direct)
                m_tables.openDirect(table);
            else if (!m_tables.createOrOpen(table))
                return false;
        }
        return true;
    };

    FirstFailure failure;
    // The returns inside leave only this lambda, so the clean-up below runs after a refusal as
    // well as after an exception.
    failure.attempt([&] {
        if (command.order == OpenOrder::DialogFirst)
            create();
        if (!openTables())
            return;
        if (command.precondition && !command.precondition())
            return;
        // In this order no dialog is created when a table or the precondition has refused.
        if (command.order == OpenOrder::TablesFirst)
            create();
        if (command.beforeShow)
            command.beforeShow(*dialog);
        // Set before the dialog runs, so afterShow is still called when exec() throws.
        shown = true;
        ui::showModal(*dialog, [dialog] { return dialog->exec(); });
    });

    // Every step of the clean-up runs; the first failure goes on to the caller.
    failure.attempt([&] { setHintTarget(m_host.mainHintTarget()); });
    // Runs before the dialog is released and the tables are closed, so it can still use both.
    if (shown && command.afterShow)
        failure.attempt(command.afterShow);
    // Still null when the command stopped before create() or the creation failed.
    if (dialog)
        failure.attempt([&] { type.release(dialog); });
    // Each table has its own attempt: one that fails to close does not keep the rest open.
    for (const QString& name : command.tablesToClose())
        failure.attempt([&] { m_tables.closeTable(tableNamed(name)); });
    failure.rethrow();
}

void CommandRunner::runTaxAgencyList(const MenuCommand& command) {
    // StateTable is a core table: it stays open afterwards.
    db::Table& states = tableNamed(command.tables.value(0));
    if (!m_tables.createOrOpen(states))
        return;
    if (states.isEmpty()) {
        ui::showError(noStateAgencyText);
        return;
    }
    if (tax::qrTaxAgencyDetailForm)
        tax::qrTaxAgencyDetailForm->previewModal();
}

void CommandRunner::runNewDataSet() {
    data::TDBTools& tools = data::DBTools();
    m_host.stopTicklerTimer();
    // An unset hook counts as nothing created, and the timer is started again below.
    const bool created = shellHooks().makeNewDatabase && shellHooks().makeNewDatabase(true);
    if (created) {
        // The data module's tables now point at the new files: the user starts
        // the program again to work in the data set the alias names.
        if (!tools.OpenDB())
            ui::showError(openDatabaseErrorText(tools.lastError()));
        tools.CloseDB();
        m_host.terminateProgram();
        return;
    }
    m_host.showAliasLocation();
    m_host.startTicklerTimer();
}

void CommandRunner::runChangeAlias() {
    data::TDBTools& tools = data::DBTools();
    db::Table& company = dm().CompanyTable;
    // The default data path is read from this table, so it must be open while the database still
    // is.
    if (!company.active())
        company.open();
    company.first();
    QString directory = company.isEmpty() ? QString() : company.field(QStringLiteral("DefaultDataPath")).asString();
    // A stored path that does not exist ends the command before the timer or the database is
    // touched; with no stored path the dialog starts in the current directory.
    if (!directory.isEmpty()) {
        if (!QDir(directory).exists()) {
            ui::showError(missingDefaultDirText);
            return;
        }
    } else {
        directory = QDir::currentPath();
    }
    const auto [drive, path] = splitDrive(directory);
    if (!shellHooks().setAlias)
        return;  // the alias dialog is not there yet: nothing was closed

    m_host.stopTicklerTimer();
    tools.CloseDB();
    const bool changed = shellHooks().setAlias(m_host.dialogOwner(), drive, path);
    if (changed)
        m_host.showAliasLocation();

    ui::BusyCursor busy;
    // Reopened after a cancelled dialog too, since the database was closed before it was shown.
    if (!tools.OpenDB()) {
        ui::showError(openDatabaseErrorText(tools.lastError()));
        tools.CloseDB();
        m_host.terminateProgram();
        return;
    }
    if (changed) {
        ui::showInformation(QStringLiteral("Alias Location Changed"));
        tools.CheckCreateTempDir();
    } else {
        ui::showInformation(QStringLiteral("Alias was not changed"));
    }
    m_host.reloadPreferences();
    m_host.setDatabaseOpened();
    m_host.startTicklerTimer();
}

void CommandRunner::runBackup() {
    data::TDBTools& tools = data::DBTools();
    std::unique_ptr<TBackupForm> form(new TBackupForm(m_host.dialogOwner()));
    BackupForm = form.get();
    // Declared after form and so destroyed before it: BackupForm is null by the time the dialog is
    // deleted, on each way out, exceptions included.
    struct ClearReference {
        ~ClearReference() { BackupForm = nullptr; }
    } clearReference;

    // Every data file stays closed while the backup dialog works.
    m_host.stopTicklerTimer();
    tools.CloseDB();
    ui::showModal(*form, [&form] { return form->exec(); });
    if (!tools.OpenDB()) {
        ui::showError(openDatabaseErrorText(tools.lastError()));
        tools.CloseDB();
        m_host.terminateProgram();
        return;
    }
    m_host.setDatabaseOpened();
    m_host.startTicklerTimer();
}

}  // namespace ledgrix::shell

namespace ledgrix::shell {

void CommandRunner::runRestore() {
    data::TDBTools& tools = data::DBTools();
    // No table and no connection of this program stays on the data file that
    // the restore may replace; the data set is opened again afterwards.
    m_host.stopTicklerTimer();
    tools.CloseDB();
    db::defaultSession().closeDatabases();
    const bool replaced = runRestoreForm(tools.GetAliasPath(data::zynAlias()), m_host.dialogOwner());
    if (!tools.OpenDB()) {
        ui::showError(openDatabaseErrorText(tools.lastError()));
        tools.CloseDB();
        m_host.terminateProgram();
        return;
    }
    // Preferences are read again only when the data set was replaced; otherwise those in memory
    // still match it.
    if (replaced)
        m_host.reloadPreferences();
    m_host.setDatabaseOpened();
    m_host.startTicklerTimer();
}

}  // namespace ledgrix::shell
