// TLedgrixMain's first show: the start-up of the program.

#include "shell/ledgrix_main.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/new_data_dir_form.h"
#include "data/zyn_alias.h"
#include "entry/master/edit_company.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
#include "shell/data_set_restore.h"
#include "shell/disk_backup.h"
#include "shell/drives.h"
#include "shell/engine_config.h"
#include "shell/command_runner.h"
#include "shell/hint_router.h"
#include "shell/open_failure.h"
#include "shell/restore_form.h"
#include "shell/tickler_form.h"
#include "shell/work_folder.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <exception>
#include <memory>

namespace ledgrix::shell {

namespace {

const QString zyn = data::zynAlias();

const QString newInstallationText =
    QStringLiteral("It appears that this is a new installation.  Create an empty set of data files?");
const QString companyRequiredText = QStringLiteral(
    "You must enter company information and preferences before continuing.  You can change your entry at any time.");
const QString restartText =
    QStringLiteral("Ledgrix will now close.  Start it again to work in the new data set.");
const QString companyNeededText =
    QStringLiteral("Ledgrix needs your company's information before it can start.  Enter it now?");

const QString remindersDamagedText = QStringLiteral(
    "The reminders are damaged. Once the program has started, choose File > Repair Data Files to rebuild them.");

QString reminderTableFailureText(const QString& dataDirectory, const QString& reason) {
    return QStringLiteral("The reminder table of the data directory ") + dataDirectory +
           QStringLiteral(" could not be opened:\r\n") + reason;
}

QString reasonOf(const std::exception& e) {
    const QString reason = problemReason(e);
    return reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

// Whether the directory's data file holds any table. An empty data file is
// not opened: the engine would write a header into it.
bool holdsTables(const QString& directory) {
    if (directory.isEmpty())
        return false;
    const QFileInfo file(QDir(directory).filePath(QString::fromLatin1(db::Database::FileName)));
    if (!file.isFile() || file.size() == 0)
        return false;
    return !db::defaultSession().database(zyn).tableNames().isEmpty();
}

void registerAlias(const QString& directory) {
    db::Session& session = db::defaultSession();
    if (session.aliasExists(zyn))
        session.deleteAlias(zyn);
    session.addStandardAlias(zyn, directory);
    session.save();
}

// The problem the start-up finds before it opens the data set of the alias.
DataSetProblem problemBeforeOpening(QString& reason) {
    const QString directory = data::DBTools().GetAliasPath(zyn);
    if (directory.isEmpty())
        return DataSetProblem::None;
    const QFileInfo folder(directory);
    if (folder.exists() && !folder.isDir())
        return DataSetProblem::DirectoryIsAFile;
    if (!folder.isDir())
        return DataSetProblem::MissingDirectory;
    const QFileInfo file(QDir(directory).filePath(QString::fromLatin1(db::Database::FileName)));
    // A folder in place of the data file is no new installation: the data set is damaged.
    if (file.exists() && !file.isFile())
        return DataSetProblem::Damaged;
    if (!file.isFile() || file.size() == 0)
        return DataSetProblem::None;
    return probeDataSet(zyn, reason);
}

}  // namespace

void TLedgrixMain::FormShow() {
    try {
        startUp();
    } catch (const std::exception& e) {
        ui::showError(db::clerkText(e));
        // Without an open database no command could run: the program ends.
        if (!DatabaseOpened) {
            try {
                data::DBTools().CloseDB();
            } catch (...) {
                // closing what did not open
            }
            terminateProgram();
        }
    }
}

bool TLedgrixMain::dataSetOpens() {
    for (;;) {
        QString reason;
        const DataSetProblem problem = problemBeforeOpening(reason);
        if (problem == DataSetProblem::None)
            return true;
        if (!takeWayOut(problem, reason))
            return false;
    }
}

bool TLedgrixMain::takeWayOut(DataSetProblem problem, const QString& reason) {
    data::TDBTools& tools = data::DBTools();
    const QString directory = tools.GetAliasPath(zyn);
    for (;;) {
        switch (askDataSetWayOut(problem, directory, reason)) {
        case WayOut::Retry: return true;
        case WayOut::Quit: return false;
        case WayOut::OtherDataSet: {
            // The alias dialog opens no table; nothing of this data set is open.
            db::defaultSession().closeDatabases();
            const QString start =
                directory.isEmpty() ? QDir::homePath() : QFileInfo(QDir::cleanPath(directory)).absolutePath();
            const auto [drive, path] = splitDrive(start);
            if (shellHooks().setAlias && shellHooks().setAlias(this, drive, path)) {
                showAliasLocation();
                return true;
            }
            break;
        }
        case WayOut::TakeBack: {
            // The mark is taken off through a connection of its own: none of this program stays on the file.
            db::defaultSession().closeDatabases();
            if (takeBackToThisComputer(directory))
                return true;
            break;
        }
        case WayOut::RestoreBackup: {
            // The restore dialog replaces the data file: no connection stays on it.
            db::defaultSession().closeDatabases();
            if (runRestoreForm(directory, this))
                return true;
            break;
        }
        }
    }
}

void TLedgrixMain::startUp() {
    data::TDBTools& tools = data::DBTools();
    data::TzynDataModule& module = data::zynDataModule();

    setWindowTitle(captionForVersion(verlabel->text()));
    TicklerTimer->stop();

    if (!findDataSet()) {
        terminateProgram();
        return;
    }

    // Working copies that a killed backup or restore left go now, and so
    // does a kept copy of a restore killed before its commit.
    if (const QString dataDir = tools.GetAliasPath(zyn); !dataDir.isEmpty() && QFileInfo(dataDir).isDir()) {
        WorkFolder::removeAbandoned(dataDir);
        DataSetRestore::settleKeptCopies(dataDir);
    }
    DiskBackup::removeStaleStaging();

    module.AutoTripFilter = false;
    bool opened = false;
    for (;;) {
        try {
            opened = tools.OpenDB();
            break;
        } catch (const std::exception& e) {
            tools.CloseDB();
            // A way out the user took is tried with the probe first, as at the start.
            const DataSetProblem problem = problemOf(e);
            const QString reason = problem == DataSetProblem::Busy ? problemBoxReason(e) : reasonOf(e);
            if (!takeWayOut(problem, reason) || !dataSetOpens()) {
                terminateProgram();
                return;
            }
        }
    }
    if (!opened) {
        ui::showError(openDatabaseErrorText(tools.lastError()));
        tools.CloseDB();
        terminateProgram();
        return;
    }
    DatabaseOpened = true;

    if (!requireCompany())
        return;

    module.StateIdList.clear();
    module.LoadStateList();
    reloadPreferences();

    ui::DateFormatService& formats = ui::dateFormat();
    formats.setTwoDigitYearWindow(50);
    formats.setShortDateFormat(ui::twoDigitYearFormat());
    formats.setLongTimeFormat(formats.shortTimeFormat());

    if (TicklerForm)
        TicklerForm->CheckEvents(true);

    setHintTarget(&m_mainHint);
    installHintRouter();

    showAliasLocation();
    tools.CheckCreateTempDir();
    TicklerTimer->start();
    tools.SetTruckKey();
}

bool TLedgrixMain::findDataSet() {
    data::TDBTools& tools = data::DBTools();
    db::Session& session = db::defaultSession();
    for (;;) {
        bool offerNewDataSet = !session.aliasExists(zyn);
        // A data set that has tables but no reminder table opens, which makes
        // the table again; one without any table is no data set to open.
        bool dataSetThere = false;
        if (!offerNewDataSet) {
            // A data directory that is gone, or a data set that is there but
            // damaged, read-only or busy, is named and the user chooses what
            // to do (restore it, take another data set, quit); nothing is
            // created in it.
            if (!dataSetOpens())
                return false;
            try {
                tools.CheckLockFileProbParms(m_settings.programFile);
            } catch (...) {
                // Only advice about the work directories; the start-up goes on.
            }
            if (!holdsTables(tools.GetAliasPath(zyn))) {
                offerNewDataSet = true;
            } else if (const QString failure = testOpenReminderTable(); !failure.isEmpty()) {
                ui::showError(reminderTableFailureText(tools.GetAliasPath(zyn), failure));
                offerNewDataSet = true;
                dataSetThere = true;
            }
        }
        if (!offerNewDataSet)
            return true;
        if (ui::confirm(newInstallationText) == ui::Answer::Yes) {
            // The new data set is opened once, so that its layout and keys are
            // sound, and the program closes: the user starts it again to work there.
            if (data::MakeNewDatabase(false, this)) {
                if (tools.OpenDB()) {
                    showAliasLocation();
                    // The program closes next: without a word it would look like a crash.
                    ui::showInformation(restartText);
                } else
                    ui::showError(openDatabaseErrorText(tools.lastError()));
            }
            tools.CloseDB();
            return false;
        }
        if (dataSetThere)
            return true;
        // Where there is something to keep (a data file that is there but
        // holds no tables, a configuration file that is no configuration),
        // No creates nothing and writes no configuration: the user takes
        // another data set or ends the program.
        if (somethingToKeep()) {
            if (!takeWayOut(DataSetProblem::NoDataSet, QString()))
                return false;
            continue;
        }
        // A first start: the data set goes to the program's own directory,
        // where the opening creates every table, and the user works at once.
        // The installation's database password stays in the engine's
        // configuration, where the installer put it.
        QDir().mkpath(m_settings.programDirectory);
        registerAlias(m_settings.programDirectory);
        // A data file already there (or a folder in its place) is probed and
        // asked about like any other.
        if (!QFileInfo::exists(QDir(m_settings.programDirectory).filePath(QString::fromLatin1(db::Database::FileName))))
            return true;
    }
}

bool TLedgrixMain::somethingToKeep() const {
    db::Session& session = db::defaultSession();
    if (configurationUnreadable(session.configFile()))
        return true;
    const QString directory = data::DBTools().GetAliasPath(zyn);
    return !directory.isEmpty() && db::Database::existsIn(directory);
}

QString TLedgrixMain::testOpenReminderTable() {
    db::Table& tickler = data::zynDataModule().TicklerTable;
    try {
        tickler.open();
        data::DBTools().CloseTable(tickler);
    } catch (const std::exception& e) {
        if (db::isDamaged(e))
            return remindersDamagedText;
        try {
            if (tickler.active())
                tickler.close();
        } catch (...) {
            // The table is unusable either way; the reason below is what counts.
        }
        return reasonOf(e);
    }
    // Opening the table reads none of its pages: the reminders and their
    // indexes are checked as the opening of a table of the data set would
    // check them (a small table, so the start stays quick). A check that
    // cannot run (the data set busy) finds nothing: the table did open.
    try {
        if (!db::defaultSession().database(zyn).tableProblems(tickler.tableName()).isEmpty())
            return remindersDamagedText;
    } catch (const std::exception& e) {
        if (db::isDamaged(e))
            return remindersDamagedText;
        qWarning().noquote() << "The reminders could not be checked at the start:" << e.what();
    }
    return QString();
}

bool TLedgrixMain::requireCompany() {
    db::Table& company = data::zynDataModule().CompanyTable;
    bool askedAgain = false;
    while (company.isEmpty()) {
        if (!askedAgain)
            ui::showInformation(companyRequiredText);
        askedAgain = false;
        std::unique_ptr<entry::TEditCompany> editor(new entry::TEditCompany(this));
        entry::EditCompany = editor.get();
        int result = 0;
        try {
            result = ui::showModal(*editor, [&editor] { return editor->exec(); });
        } catch (...) {
            entry::EditCompany = nullptr;
            throw;
        }
        entry::EditCompany = nullptr;
        editor.reset();
        // Closing the editor without a company row asks whether to enter it
        // now; No ends the program rather than holding the user in the editor.
        if (result == QDialog::Rejected && company.isEmpty()) {
            if (ui::confirm(companyNeededText) != ui::Answer::Yes) {
                terminateProgram();
                return false;
            }
            askedAgain = true;
        }
    }
    return true;
}

}  // namespace ledgrix::shell
