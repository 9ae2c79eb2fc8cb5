#pragma once
// The main window: its first show is the whole start-up (caption, first
// installation, database, company record, jurisdiction list, preferences,
// date formats, reminders, hints, temporary directory); afterwards it offers
// the main menu, runs the 30-second reminder check and ends the program.

#include "data/utility_proc.h"
#include "shell/command_runner.h"
#include "shell/open_failure.h"
#include "platform/ui/status_bar_target.h"
#include "shell/table_ops.h"

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>

class QLabel;
class QMenuBar;
class QStatusBar;
class QTimer;

namespace ledgrix::shell {

// Where the start-up looks and writes.
struct StartupSettings {
    QString programFile;       // the program's own file (the work-directory checks)
    // Where the alias is registered when the user declines a new data set;
    // ends in a separator. The program's own directory on Windows; the
    // user's data directory here, since the program's may not be writable.
    QString programDirectory;

    // The program file and the user's data directory.
    static StartupSettings defaults();
};

class TLedgrixMain final : public QMainWindow, public CommandHost {
    Q_OBJECT
public:
    explicit TLedgrixMain(StartupSettings settings, QWidget* parent = nullptr);
    ~TLedgrixMain() override;

    // "QuorvaSeries Ledgrix Software for Windows - v" + the file version
    // without its last number, a three-character third number padded with a
    // leading "0": 1.7.923.2011 gives ...v1.7.0923, a text without "." ...v.
    static QString captionForVersion(const QString& fileVersion);

    // ---- fields other parts read and write
    data::GlobalPreferences GlobalPreferences{};
    std::uint16_t CurrentTicklerKey = 0;  // the reminder the pop-up shows
    QString ReportName;                   // which list or statistics report was chosen
    bool ReportForDrivers = false;        // statistics by driver (true) or by tractor
    bool DatabaseOpened = false;          // set by every successful opening; never cleared
    bool ExitRequested = false;

    // ---- controls
    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* verlabel = nullptr;           // hidden: the file version
    QStatusBar* MainStatusBar = nullptr;
    QLabel* aliasPanel = nullptr;
    QLabel* RzClockStatus1 = nullptr;
    QMenuBar* zynmenu = nullptr;
    QTimer* TicklerTimer = nullptr;       // 30 000 ms, stopped until the start-up ends

    // The start-up; runs once, when the window is first shown. An exception
    // from a step ends the start-up in the standard error box; the window stays.
    void FormShow();
    // File > Exit and Esc: closes the database when it was opened and the window.
    void FileExitOptionClick();
    void TicklerEventTimer();

    // Runs a menu command; an exception is shown in the standard error box.
    void runCommand(const MenuCommand& command);
    // The command of the first menu item with that handler name (tests, scripts).
    void runCommand(const QString& handler);

    // Tests record or fail the table openings through their own TableOps.
    void setTableOps(TableOps* ops);
    // A start-up or command step asked the program to close.
    bool terminationRequested() const { return m_terminationRequested; }

    // ---- CommandHost
    QWidget* dialogOwner() override { return this; }
    ui::StatusTarget* mainHintTarget() override { return &m_mainHint; }
    void setReportName(const QString& name) override { ReportName = name; }
    void setReportForDrivers(bool forDrivers) override { ReportForDrivers = forDrivers; }
    void stopTicklerTimer() override;
    void startTicklerTimer() override;
    void showAliasLocation() override;
    void setDatabaseOpened() override { DatabaseOpened = true; }
    void reloadPreferences() override;
    void terminateProgram() override;
    void exitProgram() override { FileExitOptionClick(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;   // FormClose
    void keyReleaseEvent(QKeyEvent* event) override; // FormKeyUp

private:
    void buildWindow();
    void buildMenu();
    void updateClock();
    void startUp();
    // Settles the data set the start-up opens: one the alias names that can be
    // used, or, when there is none, a new one if the user asks for it. False
    // when the program is to end (also after a new data set was made).
    bool findDataSet();
    // Whether declining a new data set must leave things as they are: the
    // alias names a data file (one without tables), or the configuration
    // file is there but is no configuration the program can read.
    bool somethingToKeep() const;
    // Checks the data directory of the alias and probes its data set; false
    // after telling the user why it cannot be used (a busy data set may be
    // retried).
    bool dataSetOpens();
    // The box about a data set that cannot be used and the way out chosen:
    // true when the user restored it, chose another data set or asked to try
    // again; false when the program is to end.
    bool takeWayOut(DataSetProblem problem, const QString& reason);
    // The reason the reminder table did not open, or "" when it opened.
    QString testOpenReminderTable();
    bool requireCompany();

    StartupSettings m_settings;
    ui::StatusBarTarget m_mainHint;
    DBToolsTableOps m_defaultTableOps;
    TableOps* m_tableOps = &m_defaultTableOps;
    QTimer* m_clockTimer = nullptr;
    bool m_firstShowDone = false;
    bool m_terminationRequested = false;
};

// The main window (created first by the program entry).
inline TLedgrixMain* ledgrixMain = nullptr;

}  // namespace ledgrix::shell
