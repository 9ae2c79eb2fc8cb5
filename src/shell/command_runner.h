#pragma once
// Carries out the main menu's commands (see menu_commands.h). A standard
// command opens its tables, creates its dialog with the main window as owner,
// points the hint target at the dialog's status bar, shows the dialog
// modally, then gives the hint target back, frees the dialog and closes the
// tables, also when an opening, the check or the dialog failed. The special
// commands close and reopen the database around their dialogs.

#include "shell/menu_commands.h"

#include <QString>
#include <functional>

class QWidget;

namespace ledgrix::ui {
class StatusTarget;
}

namespace ledgrix::shell {

class TableOps;

// What the commands need of the main window.
class CommandHost {
public:
    virtual ~CommandHost() = default;
    virtual QWidget* dialogOwner() = 0;
    virtual ui::StatusTarget* mainHintTarget() = 0;  // MainStatusBar
    virtual void setReportName(const QString& name) = 0;
    virtual void setReportForDrivers(bool forDrivers) = 0;
    virtual void stopTicklerTimer() = 0;
    virtual void startTicklerTimer() = 0;
    virtual void showAliasLocation() = 0;   // "Alias Location:" + data directory
    virtual void setDatabaseOpened() = 0;
    virtual void reloadPreferences() = 0;   // SetGlobalPreferences into GlobalPreferences
    virtual void terminateProgram() = 0;    // asks the application to close
    virtual void exitProgram() = 0;         // File > Exit
};

// Services that later parts of the program provide; until one is set, the
// command that needs it does nothing (and closes nothing).
struct ShellHooks {
    // The new data set dialog and its driver (TDBTools.MakeNewDatabase): true
    // when data files were created.
    std::function<bool(bool fromMenu)> makeNewDatabase;
    // The alias relocation dialog started at drive and path: true when the
    // alias was changed, false when the dialog was cancelled.
    std::function<bool(QWidget* owner, const QString& drive, const QString& path)> setAlias;
};
ShellHooks& shellHooks();

// Splits a directory into its drive ("C:") and the path on the drive; a
// directory without a drive letter gives an empty drive and itself.
std::pair<QString, QString> splitDrive(const QString& directory);

// Makes `target` the hint status bar of the utility holder.
void setHintTarget(ui::StatusTarget* target);
ui::StatusTarget* hintTarget();

class CommandRunner {
public:
    CommandRunner(CommandHost& host, TableOps& tables);

    // Runs the command. Exceptions reach the caller (the main window shows
    // them in the standard error box) after the clean-up has run.
    void run(const MenuCommand& command);

private:
    void runStandard(const MenuCommand& command);
    void runTaxAgencyList(const MenuCommand& command);
    void runNewDataSet();
    void runChangeAlias();
    void runBackup();
    void runRestore();

    CommandHost& m_host;
    TableOps& m_tables;
};

}  // namespace ledgrix::shell
