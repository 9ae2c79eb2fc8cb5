#pragma once
// The main menu as data: every item in menu order with its caption and hint,
// and for each command the tables it opens and closes, the dialog it shows
// and the checks it makes first. The main window builds its menu from this
// tree; CommandRunner carries the commands out.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QStatusBar;
class QWidget;

namespace ledgrix::shell {

class CommandHost;

// How a command makes, finds and releases its dialog.
struct DialogType {
    QString className;  // as QMetaObject spells it ("ledgrix::tax::TTaxCalcForm")
    // Creates the dialog (or finds the long-lived one) and stores its global reference.
    std::function<QDialog*(QWidget* owner)> create;
    // Clears the global reference and frees the dialog when the command made it.
    std::function<void(QDialog*)> release;
    // The dialog's hint bar; empty when it has none.
    std::function<QStatusBar*(QDialog&)> hintBar;
};

// A dialog that the command creates and frees; `reference` is its global reference.
template <class Dialog>
DialogType dialogType(Dialog*& reference, QStatusBar* Dialog::*hintBar = nullptr) {
    DialogType type;
    type.className = QString::fromLatin1(Dialog::staticMetaObject.className());
    type.create = [&reference](QWidget* owner) -> QDialog* {
        reference = new Dialog(owner);
        return reference;
    };
    type.release = [&reference](QDialog* dialog) {
        reference = nullptr;
        delete dialog;
    };
    if (hintBar)
        type.hintBar = [hintBar](QDialog& dialog) { return static_cast<Dialog&>(dialog).*hintBar; };
    return type;
}

// A long-lived dialog made at start-up: shown, but neither created nor freed.
template <class Dialog>
DialogType longLivedDialogType(Dialog*& instance, QStatusBar* Dialog::*hintBar = nullptr) {
    DialogType type = dialogType(instance, hintBar);
    type.create = [&instance](QWidget*) -> QDialog* { return instance; };
    type.release = [](QDialog*) {};
    return type;
}

enum class CommandKind {
    Standard,            // open tables, show the dialog, close the tables
    TaxAgencyList,       // Report > List > Tax Agencies: the report preview, no dialog
    NewDataSet,          // File > New dataset
    ChangeAlias,         // File > Change Alias Location
    Backup,              // Utility > Backup
    Restore,             // Utility > Restore: the restore dialog, the database closed around it
    CheckPendingEvents,  // Actions > Check Pending Events
    Exit,                // File > Exit
};

// Tables first: open the tables, then create the dialog. Dialog first: create
// the dialog before the tables, so that its creation cannot rely on them.
enum class OpenOrder { TablesFirst, DialogFirst };

struct MenuCommand {
    QString handler;  // "IFTA1Click"
    CommandKind kind = CommandKind::Standard;
    std::optional<DialogType> dialog;
    QStringList tables;  // data-module component names, opened in this order
    bool direct = false; // opened by making them active, without creation on demand
    OpenOrder order = OpenOrder::TablesFirst;
    QStringList closeOrder;  // empty: `tables` in their order
    // Before anything: false ends the command (it showed its message).
    std::function<bool()> guard;
    // After the tables opened, before the dialog is created (tables first) or
    // shown (dialog first): false ends the command (it showed its message).
    std::function<bool()> precondition;
    std::function<void(CommandHost&)> beforeCreate;
    std::function<void(QDialog&)> beforeShow;
    std::function<void()> afterShow;  // also when the show failed
    bool busyWhileCreating = false;

    QStringList tablesToClose() const { return closeOrder.isEmpty() ? tables : closeOrder; }
};

struct MenuItem {
    QString caption;  // "&" marks the access letter
    QString hint;
    std::optional<MenuCommand> command;  // none: the item does nothing
    std::vector<MenuItem> children;      // a submenu
    bool separator = false;
};

// The five top-level menus, in order, with every item.
const std::vector<MenuItem>& mainMenu();
// The first command with that handler name; nullptr when none.
const MenuCommand* findCommand(const QString& handler);
// Every command in menu order.
std::vector<const MenuCommand*> allCommands();

// Texts that several commands and the start-up show.
QString openDatabaseErrorText(const QString& reason);
extern const QString noStateAgencyText;

}  // namespace ledgrix::shell
