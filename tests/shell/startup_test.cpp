/*
 * Plays whole program starts against the main window by calling FormShow() with the boxes and
 * dialogs of that start queued beforehand. Each start test first arranges its state (tables,
 * company row, alias), then queues on script() what the user will see and answer, and runs the
 * start last. The checks afterwards read the window, the data module, the session's alias and the
 * files on disk. Further tests cover the caption, the status bar, the new-data-set dialog and how
 * Esc travels between menus, dialogs and the main window, which needs a window that is really
 * active.
 */
#include "shell_fixture.h"
#include "support/scoped_env.h"
#include "support/key_input.h"

#include "data/directory_tree.h"
#include "data/new_data_dir_form.h"
#include "entry/master/edit_company.h"
#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "shell/command_runner.h"
#include "shell/ledgrix_main.h"
#include "shell/open_failure.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPushButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QStatusBar>
#include <QTimer>

namespace ledgrix::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// These four texts serve several tests each, so a changed wording is followed here once. The
// double spaces belong to the texts.
const QString newInstallation =
    QStringLiteral("It appears that this is a new installation.  Create an empty set of data files?");
const QString newDataSetForm = QStringLiteral("ledgrix::data::TnewDataDirForm");
const QString companyNeeded =
    QStringLiteral("Ledgrix needs your company's information before it can start.  Enter it now?");
const QString companyRequired = QStringLiteral(
    "You must enter company information and preferences before continuing.  You can change your entry at any time.");

// The last dot and what follows it are dropped, and a last remaining part of exactly three digits
// gets a leading zero: 1.7.923.2011 loses .2011 and 923 becomes 0923, while 23 and 1234 stay as
// they are. Without a dot nothing is left, so "17" gives a caption that ends after the "v".
TEST(MainCaption, VersionRule) {
    const struct {
        const char* version;
        const char* shown;
    } cases[] = {
        {"1.7.923.2011", "1.7.0923"},
        {"1.7.23.5", "1.7.23"},
        {"2.0.1234.9", "2.0.1234"},
        {"1.0.1.2026", "1.0.1"},
        {"123.4", "0123"},
        {"17", ""},
        {"", ""},
    };
    // The version is streamed into the failure message because the loop would otherwise not tell
    // which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(QStringLiteral("QuorvaSeries Ledgrix Software for Windows - v") + QString::fromLatin1(c.shown),
                  shell::TLedgrixMain::captionForVersion(QString::fromLatin1(c.version)))
            << c.version;
}

// Holds the two start sequences that several tests share. They differ in use:
// firstStartCreatesDataSetIn() runs the start itself, companyEditorSaves() just queues its boxes
// and leaves FormShow() to the test.
class StartupTest : public ShellTest {
protected:
    // A first start whose user takes a new data set in `target` in the new-data-set dialog.
    void firstStartCreatesDataSetIn(const QString& target) {
    script().expect(MessageKind::Confirmation, newInstallation, Answer::Yes);
    // Capturing by reference works here because FormShow() below runs the dialog before this
    // method returns, so target is still alive.
    script().expectModal(newDataSetForm, [&](QObject& object) {
        // The cast is unchecked and rests on the class name in newDataSetForm; the two have to
        // change together.
        auto& form = static_cast<data::TnewDataDirForm&>(object);
        form.show();
        // EXPECT and not ASSERT: the lambda returns a value, and a googletest ASSERT needs a
        // function returning void.
        EXPECT_TRUE(form.selectDirectory(target));
        form.createBtn->click();
        // The form's own result is handed back, so the start sees what the click on createBtn led
        // to and not a value made up by the test.
        return form.result();
    });
    script().expect(MessageKind::Information, QStringLiteral("All tables were created successfully"));
    script().expect(MessageKind::Information, QStringLiteral("Data files were created"));
    script().expect(MessageKind::Information,
                    QStringLiteral("Ledgrix will now close.  Start it again to work in the new data set."));
    // Everything above has to be queued by now, since the boxes come up while this call is
    // running.
    mainWindow().FormShow();
    }

    // The company editor's stand-in: saves a company row and closes.
    void companyEditorSaves() {
        // The notice comes before the editor, and both are queued in that order.
        script().expect(MessageKind::Information, companyRequired);
        // This lambda runs after the method has returned, so it captures this and no locals.
        script().expectModal(QStringLiteral("ledgrix::entry::TEditCompany"), [this](QObject& dialog) {
            // While the dialog is open the global pointer refers to it;
            // FreshDataSetAsksForTheCompanyUntilOneIsSaved checks that it is null again
            // afterwards.
            EXPECT_EQ(entry::EditCompany, &dialog);
            addCompany();
            return 1;
        });
    }
};

// Nothing is queued on script(): with tables and a company row in place the start has nothing to
// ask.
TEST_F(StartupTest, DataSetWithCompanyStartsWithoutAnyBox) {
    makeTables();
    addCompany();
    mainWindow().FormShow();

    // The expected caption is built from LEDGRIX_VERSION by the same function, so a new version
    // number does not break this test; VersionRule checks the format itself.
    EXPECT_EQ(shell::TLedgrixMain::captionForVersion(QStringLiteral(LEDGRIX_VERSION)), mainWindow().windowTitle());
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().terminationRequested());
    EXPECT_EQ(QStringLiteral("Alias Location:") + dataDir(), mainWindow().aliasPanel->text());
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
    // The interval is in milliseconds, so the timer fires every 30 seconds.
    EXPECT_EQ(30000, mainWindow().TicklerTimer->interval());
    EXPECT_EQ(62, dm().StateIdList.size());
    EXPECT_EQ(QStringLiteral("mm/dd/yy"), ui::dateFormat().shortDateFormat());
    EXPECT_EQ(50, ui::dateFormat().twoDigitYearWindow());
    EXPECT_EQ(mainWindow().mainHintTarget(), shell::hintTarget());
    EXPECT_TRUE(dm().CompanyTable.active());
}

TEST_F(StartupTest, HintsReachTheMainStatusBar) {
    makeTables();
    addCompany();
    mainWindow().FormShow();
    // The part after the bar is what the status bar has to show. The event is sent to aliasPanel
    // and not to the window, so the way from another widget to MainStatusBar is covered too.
    QStatusTipEvent tip(QStringLiteral("short|Exit program"));
    QCoreApplication::sendEvent(mainWindow().aliasPanel, &tip);
    EXPECT_EQ(QStringLiteral("Exit program"), mainWindow().MainStatusBar->currentMessage());
}

TEST_F(StartupTest, FreshDataSetAsksForTheCompanyUntilOneIsSaved) {
    // Tables without a company row are what brings up the editor.
    makeTables();
    companyEditorSaves();
    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().terminationRequested());
    EXPECT_EQ(nullptr, entry::EditCompany);
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
}

TEST_F(StartupTest, ClosingTheCompanyEditorWithoutARowAsksAndNoEndsTheProgram) {
    makeTables();
    script().expect(MessageKind::Information, companyRequired);
    // The editor closes with 0 and adds no row, which leads to the question that follows.
    script().expectModal(QStringLiteral("ledgrix::entry::TEditCompany"), [](QObject&) { return 0; });
    script().expect(MessageKind::Confirmation, companyNeeded, Answer::No);
    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().terminationRequested());
    // Fails just when all three hold, that is, when the program stands open with a company row.
    // DatabaseOpened alone may have either value here, and isEmpty() is asked of an active table.
    EXPECT_FALSE(mainWindow().DatabaseOpened && dm().CompanyTable.active() && !dm().CompanyTable.isEmpty());
    EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
}

TEST_F(StartupTest, ClosingTheCompanyEditorWithoutARowAndYesOpensItAgain) {
    makeTables();
    script().expect(MessageKind::Information, companyRequired);
    script().expectModal(QStringLiteral("ledgrix::entry::TEditCompany"), [](QObject&) { return 0; });
    // Yes leads straight back to the editor; the companyRequired notice is not queued a second
    // time because it belongs to the first round.
    script().expect(MessageKind::Confirmation, companyNeeded, Answer::Yes);
    script().expectModal(QStringLiteral("ledgrix::entry::TEditCompany"), [this](QObject&) {
        addCompany();
        return 1;
    });
    mainWindow().FormShow();
    EXPECT_FALSE(mainWindow().terminationRequested());
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
}

TEST_F(StartupTest, BrokenReminderTableKeepsTheAliasAndShowsTheReason) {
    makeTables();
    addCompany();
    // Removing one table leaves a data set that is registered and otherwise complete, so the
    // failure comes from the reminder table alone.
    database().dropTable(QStringLiteral("zynTickler.db"));
    QString reason;
    // The test opens the table itself first, to learn the database's own error text, which the
    // program's box has to repeat word for word after its first line.
    try {
        dm().TicklerTable.open();
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    // If the open had not thrown, the expected box text below would lack its reason and the test
    // would prove nothing.
    ASSERT_FALSE(reason.isEmpty());
    script().expect(MessageKind::Error, QStringLiteral("The reminder table of the data directory ") + dataDir() +
                                            QStringLiteral(" could not be opened:\r\n") + reason);
    script().expect(MessageKind::Confirmation, newInstallation, Answer::No);
    mainWindow().FormShow();

    // The No to the new-installation question must leave the registered path as it was, in
    // contrast to a first start without an alias.
    EXPECT_EQ(dataDir(), tools().GetAliasPath(QStringLiteral("zyn")));
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_TRUE(database().tableExists(QStringLiteral("zynTickler.db")));  // made again by the opening
}

// A genuine first start (no configuration at all) declined: the alias goes
// to the program's own directory, the opening creates every table there and
// the user works at once, starting with the company record.
TEST_F(StartupTest, FirstStartDeclinedRegistersTheProgramDirectory) {
    session().deleteAlias(QStringLiteral("zyn"));
    // Precondition of a genuine first start: with a configuration file on disk the test would
    // exercise a different case.
    ASSERT_FALSE(QFileInfo::exists(session().configFile()));
    script().expect(MessageKind::Confirmation, newInstallation, Answer::No);
    companyEditorSaves();
    const QString programDir = settings().programDirectory;
    mainWindow().FormShow();
    EXPECT_EQ(programDir, tools().GetAliasPath(QStringLiteral("zyn")));
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().terminationRequested());
    EXPECT_EQ(QStringLiteral("Alias Location:") + programDir, mainWindow().aliasPanel->text());
    EXPECT_TRUE(db::Database(programDir).tableExists(QStringLiteral("zynTrip.db")));
    // The alias lasts: the next start finds it in the configuration.
    db::Session saved(session().configFile());
    // A second Session reads the file from disk, so this proves that the alias was written and not
    // just held in memory by session().
    saved.load();
    EXPECT_EQ(QStringList{QStringLiteral("PATH=") + programDir}, saved.aliasParams(QStringLiteral("zyn")));
}

// The program installed as it is here: the executable in a folder of its own,
// a declined first start putting the data set in the user's data folder. The
// later starts say nothing about the executable beside the data files; a
// program file that does lie in the data directory is told at every start.
TEST_F(StartupTest, TheExecutableBesideTheDataFilesIsToldOnlyWhereItLies) {
    const QString userData = shell::StartupSettings::defaults().programDirectory;
    // Both fixture fields are set before restartProgram(), so that the restarted program works
    // with them.
    m_programFile = rootDir() + QStringLiteral("/bin/ledgrix");
    m_programDirectory = userData;
    restartProgram();
    session().deleteAlias(QStringLiteral("zyn"));
    script().expect(MessageKind::Confirmation, newInstallation, Answer::No);
    companyEditorSaves();
    mainWindow().FormShow();
    ASSERT_EQ(userData, tools().GetAliasPath(QStringLiteral("zyn")));
    // The script is checked after this start on its own, so a box that failed to appear is not
    // blamed on a later start.
    script().verify();

    restartProgram();
    mainWindow().FormShow();  // no box
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    script().verify();

    // No slash is added because userData already ends in one. The program file now lies in the
    // alias directory, which is what brings the warning.
    m_programFile = userData + QStringLiteral("ledgrix");
    restartProgram();
    script().expect(MessageKind::Warning,
                    QStringLiteral("Note: The Ledgrix executable is located in the same directory as the data files.  "
                                   "This may cause a \"Lock file has grown too large\" error. To prevent this you "
                                   "should create a data directory that is different than the directory where the "
                                   "executable files are located. Please contact your vendor for assistance."));
    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().DatabaseOpened);
}

TEST_F(StartupTest, FirstStartAcceptedCreatesAnEmptyDataSetAndCloses) {
    session().deleteAlias(QStringLiteral("zyn"));
    const QString target = rootDir() + QStringLiteral("/new");
    ASSERT_TRUE(QDir().mkpath(target));
    firstStartCreatesDataSetIn(target);

    // The target is chosen without a closing slash and registered with one: rootDir()/new becomes
    // rootDir()/new/.
    EXPECT_EQ(target + QStringLiteral("/"), tools().GetAliasPath(QStringLiteral("zyn")));
    EXPECT_EQ(QStringLiteral("Alias Location:") + target + QStringLiteral("/"), mainWindow().aliasPanel->text());
    EXPECT_TRUE(mainWindow().terminationRequested());
    // Creating the data set does not open it; the program closes and the next start works in it.
    EXPECT_FALSE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(dm().KeyTable.active());
    EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
    // A separate Database on the target looks at the files directly, since the program's own
    // tables stay closed here.
    db::Database created(target);
    for (const char* table : {"Key.DB", "zynCompany.db", "zynTrip.db", "zynTickler.db", "States.db",
                              "StateTaxRateHistory.db"})
        EXPECT_TRUE(created.tableExists(QString::fromLatin1(table))) << table;
}

TEST_F(StartupTest, FirstStartAsksNothingAboutWorkFoldersBeforeTheCompanyEditor) {
    // A fresh installation: no alias, no session folders (the fixture's user
    // data directory is empty).
    session().deleteAlias(QStringLiteral("zyn"));
    // Empty session folders make the start find its own; the PRIV and NET checks below rely on
    // this.
    session().setPrivateDir(QString());
    session().setNetDir(QString());
    const QString target = rootDir() + QStringLiteral("/carrier");
    ASSERT_TRUE(QDir().mkpath(target));
    firstStartCreatesDataSetIn(target);
    // Ends the first start's script, so that the boxes queued below count for the second start
    // alone.
    script().verify();

    // The user starts the program again: the company editor is the only box.
    restartProgram();
    script().expect(MessageKind::Information, companyRequired);
    script().expectModal(QStringLiteral("ledgrix::entry::TEditCompany"), [this](QObject&) {
        // What a clerk keys: a name, no temporary folder.
        sql(QStringLiteral("INSERT INTO zynCompany (CompanyKey, Name) VALUES (1, 'New Carrier')"));
        return 1;
    });
    mainWindow().FormShow();
    EXPECT_TRUE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().terminationRequested());
    const QString programDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(QFileInfo(programDir + QStringLiteral("/PRIV")).isDir());
    EXPECT_TRUE(QFileInfo(programDir + QStringLiteral("/NET")).isDir());
    // Moves to the saved row before its field is read. For the target rootDir()/carrier the path
    // must be rootDir()/carrier/temp.
    dm().CompanyTable.first();
    EXPECT_EQ(target + QStringLiteral("/temp"), dm().CompanyTable.field(QStringLiteral("TemporaryPath")).asString());
}

TEST_F(StartupTest, TheNewDataSetDialogStartsAtHomeAndShowsThePath) {
    const QString home = rootDir() + QStringLiteral("/home/clerk");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/fleet")));
    // HOME has to be replaced before the form is built, because the form's starting directory is
    // taken from it.
    const ScopedEnv homeDir("HOME", home);
    data::TnewDataDirForm form(tools());
    form.show();
    EXPECT_EQ(home, form.newDirO->directory());
    EXPECT_EQ(QStringLiteral("Directory: ") + home, form.chosenPath->text());
    ASSERT_TRUE(form.selectDirectory(home + QStringLiteral("/fleet")));
    EXPECT_EQ(QStringLiteral("Directory: ") + home + QStringLiteral("/fleet"), form.chosenPath->text());
}

TEST_F(StartupTest, FirstStartAcceptedThenCancelledStillCloses) {
    session().deleteAlias(QStringLiteral("zyn"));
    script().expect(MessageKind::Confirmation, newInstallation, Answer::Yes);
    // The form is never shown or filled in; 0 stands for a cancelled dialog.
    script().expectModal(newDataSetForm, [](QObject&) { return 0; });
    script().expect(MessageKind::Information, QStringLiteral("New data files were not created"));
    mainWindow().FormShow();

    // A cancelled creation must leave no alias behind, so the next start is a first start again.
    EXPECT_FALSE(session().aliasExists(QStringLiteral("zyn")));
    EXPECT_TRUE(mainWindow().terminationRequested());
    EXPECT_FALSE(mainWindow().DatabaseOpened);
    EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
}

TEST_F(StartupTest, EscapeEndsTheProgram) {
    makeTables();
    addCompany();
    mainWindow().FormShow();
    clickKey(&mainWindow(), Qt::Key_Escape);
    EXPECT_TRUE(mainWindow().ExitRequested);
    EXPECT_FALSE(dm().KeyTable.active());
    // The list was filled by the start, so its being empty shows that the exit cleared the loaded
    // data as well as closing the tables.
    EXPECT_TRUE(dm().StateIdList.isEmpty());
}

// The Esc that closes a menu goes down in the menu and comes up in the main
// window: its release there is not an Esc of the main window.
TEST_F(StartupTest, TheEscThatClosesAMenuLeavesTheProgramRunning) {
    makeTables();
    addCompany();
    mainWindow().FormShow();
    QMenu* actions = nullptr;
    // The ampersand marks the shortcut letter in a menu title and is removed for the comparison.
    // text() returns a copy, so the menu itself keeps its title.
    for (QAction* top : mainWindow().zynmenu->actions())
        if (top->text().remove(u'&') == QStringLiteral("Actions"))
            actions = top->menu();
    ASSERT_NE(actions, nullptr);
    actions->popup(QPoint(0, 0));
    // Press and release are sent apart and to different widgets, as happens when the press closes
    // the menu and the window below receives the release.
    QTest::keyPress(actions, Qt::Key_Escape);
    EXPECT_FALSE(actions->isVisible());
    QTest::keyRelease(&mainWindow(), Qt::Key_Escape);
    EXPECT_FALSE(mainWindow().ExitRequested);
    EXPECT_TRUE(dm().KeyTable.active());
}

TEST_F(StartupTest, CtrlWShowsTheFormName) {
    // FormShow() is not called first: the shortcut does not depend on a started data set.
    clickKey(&mainWindow(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(QStringLiteral("ledgrixMain"), mainWindow().MainStatusBar->currentMessage());
}

}  // namespace
}  // namespace ledgrix::test

namespace ledgrix::test {
namespace {

// Esc goes to the control that has the focus: after a menu the menu bar keeps
// it, and its Esc is the main window's as soon as no menu item is highlighted.
class MainWindowEscTest : public StartupTest {
protected:
    // The window is activated last, after a start that needs no box. Without an active window
    // keyTarget() could find no receiver and the keys would be lost.
    void SetUp() override {
        StartupTest::SetUp();
        makeTables();
        addCompany();
        mainWindow().FormShow();
        showActive(mainWindow());
    }
    // Where the window system sends a key: the open menu, the focus widget or
    // the active window; nowhere when no window is active.
    static QWidget* keyTarget() {
        // The order matters: an open menu takes the keys even while another widget holds the
        // focus.
        if (QWidget* popup = QApplication::activePopupWidget()) return popup;
        if (QWidget* focus = QApplication::focusWidget()) return focus;
        return QApplication::activeWindow();
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        if (QWidget* target = keyTarget()) QTest::keyPress(target, key, modifiers);
    }
    // The target is looked up anew and may differ from that of press(): when the press closes a
    // menu, the release goes to whatever has the focus then.
    static void release(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        if (QWidget* target = keyTarget()) QTest::keyRelease(target, key, modifiers);
    }
    static void escape() {
        press(Qt::Key_Escape);
        release(Qt::Key_Escape);
    }
};

TEST_F(MainWindowEscTest, EscInAChildOfTheMainWindowEndsTheProgram) {
    mainWindow().zynmenu->setFocus();  // the menu bar holds the focus, no item highlighted
    // Without this check a refused focus would send Esc elsewhere, and the test could pass without
    // covering a child widget.
    ASSERT_EQ(QApplication::focusWidget(), mainWindow().zynmenu);
    escape();
    EXPECT_TRUE(mainWindow().ExitRequested);
}

TEST_F(MainWindowEscTest, EscEndsTheProgramAfterAMenuWasClosed) {
    press(Qt::Key_A, Qt::AltModifier);
    release(Qt::Key_A, Qt::AltModifier);
    // Were no menu open, the first Esc below would already be the main window's and the count of
    // three would be off.
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    escape();  // closes the menu; its item stays highlighted in the menu bar
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(mainWindow().ExitRequested);
    escape();  // leaves the menu bar
    EXPECT_FALSE(mainWindow().ExitRequested);
    EXPECT_EQ(mainWindow().zynmenu->activeAction(), nullptr);
    escape();
    EXPECT_TRUE(mainWindow().ExitRequested);
}

TEST_F(MainWindowEscTest, EscEndsTheProgramAfterADialogWasClosed) {
    // Set inside the dialog's callback and checked after it, this shows that the callback ran and
    // that the About box was really active, so that its Esc went to the box and not to the main
    // window.
    bool shown = false;
    script().expectModal(QStringLiteral("ledgrix::shell::TAboutBox"), [&](QObject& object) {
        auto& about = static_cast<QDialog&>(object);
        showActive(about);
        // Read before escape(), because the box is closed afterwards.
        shown = about.isActiveWindow();
        escape();  // closes the About box
        EXPECT_FALSE(about.isVisible());
        EXPECT_FALSE(mainWindow().ExitRequested);
        return about.result();
    });
    press(Qt::Key_H, Qt::AltModifier);
    release(Qt::Key_H, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    press(Qt::Key_A);  // About Ledgrix
    release(Qt::Key_A);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(mainWindow().ExitRequested);
    // The main window is made active again explicitly, so the last Esc does not depend on where
    // the activation goes after the box closes.
    showActive(mainWindow());
    escape();
    EXPECT_TRUE(mainWindow().ExitRequested);
}

}  // namespace
}  // namespace ledgrix::test
