// TLedgrixMain's first show: the start-up of the program.

#include "shell/ledgrix_main.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/new_data_dir_form.h"
#include "data/zyn_alias.h"
#include "entry/edit_company.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "shell/disk_backup.h"
#include "shell/drives.h"
#include "shell/command_runner.h"
#include "shell/hint_router.h"
#include "shell/open_failure.h"
#include "shell/restore_form.h"
#include "shell/tickler_form.h"
#include "shell/work_folder.h"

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

QString reminderTableFailureText(const QString& dataDirectory, const QString& reason) {
    return QStringLiteral("The reminder table of the data directory ") + dataDirectory +
           QStringLiteral(" could not be opened:\r\n") + reason;
}

QString reasonOf(const std::exception& e) {
    const QString reason = QString::fromUtf8(e.what());
    return reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

void registerAlias(const QString& directory) {
    db::Session& session = db::defaultSession();
    if (session.aliasExists(zyn))
        session.deleteAlias(zyn);
    session.addStandardAlias(zyn, directory);
    session.save();
}

}  // namespace

void TLedgrixMain::FormShow() {
    try {
        startUp();
    } catch (const std::exception& e) {
        ui::showError(QString::fromUtf8(e.what()));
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
        const DataSetProblem problem = probeDataSet(zyn, reason);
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
            const auto [drive, path] = splitDrive(QFileInfo(QDir::cleanPath(directory)).absolutePath());
            if (shellHooks().setAlias && shellHooks().setAlias(this, drive, path)) {
                showAliasLocation();
                return true;
            }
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
    db::Session& session = db::defaultSession();

    setWindowTitle(captionForVersion(verlabel->text()));
    TicklerTimer->stop();

    // An installation with a data set whose reminder table does not open is
    // offered a new data set, but its alias is kept unless the user takes one.
    bool offerNewDataSet = !session.aliasExists(zyn);
    if (!offerNewDataSet) {
        // A data set that is there but damaged, read-only or busy is named
        // and the user chooses what to do (restore it, take another data set,
        // quit); nothing is created in it.
        if (!tools.GetAliasPath(zyn).isEmpty() && db::Database::existsIn(tools.GetAliasPath(zyn)) &&
            !dataSetOpens()) {
            terminateProgram();
            return;
        }
        try {
            tools.CheckLockFileProbParms(m_settings.programFile);
        } catch (...) {
            // Only advice about the work directories; the start-up goes on.
        }
        const QString failure = testOpenReminderTable();
        if (!failure.isEmpty()) {
            ui::showError(reminderTableFailureText(tools.GetAliasPath(zyn), failure));
            offerNewDataSet = true;
        }
    }
    if (offerNewDataSet) {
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
            terminateProgram();
            return;
        } else if (!session.aliasExists(zyn)) {
            // The installation's database password stays in the engine's
            // configuration, where the installer put it.
            QDir().mkpath(m_settings.programDirectory);
            registerAlias(m_settings.programDirectory);
        }
    }

    // Working copies that a killed backup or restore left go now.
    if (const QString dataDir = tools.GetAliasPath(zyn); !dataDir.isEmpty() && QFileInfo(dataDir).isDir())
        WorkFolder::removeAbandoned(dataDir);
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
            if (!takeWayOut(problemOf(e), reasonOf(e)) || !dataSetOpens()) {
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
    formats.setShortDateFormat(QStringLiteral("mm/dd/yy"));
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

QString TLedgrixMain::testOpenReminderTable() {
    db::Table& tickler = data::zynDataModule().TicklerTable;
    try {
        tickler.open();
        data::DBTools().CloseTable(tickler);
        return QString();
    } catch (const std::exception& e) {
        try {
            if (tickler.active())
                tickler.close();
        } catch (...) {
            // The table is unusable either way; the reason below is what counts.
        }
        return reasonOf(e);
    }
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
