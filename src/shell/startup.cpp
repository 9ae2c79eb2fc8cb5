// TLedgrixMain's first show: the start-up of the program.

#include "shell/ledgrix_main.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "entry/edit_company.h"
#include "platform/db/dataset.h"
#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "shell/hint_router.h"
#include "shell/tickler_form.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <exception>
#include <memory>

namespace ledgrix::shell {

namespace {

const QString zyn = QStringLiteral("zyn");

const QString newInstallationText =
    QStringLiteral("It appears that this is a new installation.  Create an empty set of data files?");
const QString companyRequiredText = QStringLiteral(
    "You must enter company information and preferences before continuing.  You can change your entry at any time.");

QString reminderTableFailureText(const QString& dataDirectory, const QString& reason) {
    return QStringLiteral("The reminder table of the data directory ") + dataDirectory +
           QStringLiteral(" could not be opened:\r\n") + reason;
}

QString reasonOf(const std::exception& e) {
    const QString reason = QString::fromUtf8(e.what());
    return reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

// The tables of an empty data set, in the order they are made, with the box
// shown when one cannot be made. The report work table is not among them: it
// lives in the scratch database and each report run makes it.
struct NewTable {
    bool (data::TDBTools::*make)(const QString&, data::TDBTools::ReplaceRows);
    const char* failure;
};

const NewTable newDataSetTables[] = {
    {&data::TDBTools::MakeKeyTable, "Unable to create table: KeyTable"},
    {&data::TDBTools::MakeCompanyTable, "Unable to create table: CompanyTable"},
    {&data::TDBTools::MakeDriverTable, "Unable to create table: DriverTable"},
    {&data::TDBTools::MakeItemCodeTable, "Unable to create table: ItemCodeTable"},
    {&data::TDBTools::MakeRouteTable, "Unable to create table: RouteTable"},
    {&data::TDBTools::MakeRouteSegTable, "Unable to create table: RouteSegTable"},
    {&data::TDBTools::MakeStateTaxTable, "Unable to create table: StateTaxTable"},
    {&data::TDBTools::MakeStateTaxRateTable, "Unable to create table: StateTaxRateTable"},
    {&data::TDBTools::MakeEditTaxRateTable, "Unable to create table: EditTaxRateTable"},
    {&data::TDBTools::MakeStateTruckRateTable, "Unable to create table: StateTruckRateTable"},
    {&data::TDBTools::MakeTicklerTable, "Unable to create table: TicklerTable"},
    {&data::TDBTools::MakeTrailerTable, "Unable to create table: TrailerTable"},
    {&data::TDBTools::MakeTripTable, "Unable to create table: TripTable"},
    {&data::TDBTools::MakeTripDriverTable, "Unable to create table: TripDriverTable"},
    {&data::TDBTools::MakeTripExpenseTable, "Unable to create table: TripExpenseTable"},
    {&data::TDBTools::MakeTripFuelTable, "Unable to create table: TripFuelTable"},
    {&data::TDBTools::MakeTripMileageTable, "Unable to create table: TripMileageTable"},
    {&data::TDBTools::MakeTripRevenueTable, "Unable to create table: TripRevenueTable"},
    {&data::TDBTools::MakeTripTrailerTable, "Unable to create table: TripTrailerTable"},
    {&data::TDBTools::MakeTruckTable, "Unable to create table: TruckTable"},
    {&data::TDBTools::MakeStateLookupTable, "Unable to create table: StateLookupTable"},
    {&data::TDBTools::MakeTSCityTable, "Unable to create table: TSCityTable"},
    {&data::TDBTools::MakeExceptionTable, "Unable to create table: ExceptionTable"},
    {&data::TDBTools::MakeTaxCalculationTable, "Unable to create table: TaxcalculationTable"},
    {&data::TDBTools::MakeTaxHistoryTable, "Unable to create table: TaxHistoryTable"},
    {&data::TDBTools::MakeTaxHistoryDetailTable, "Unable to create table: TaxHistoryDetailTable"},
    {&data::TDBTools::MakeTaxIdTable, "Unable to create table: TaxIdTable"},
    {&data::TDBTools::MakeTaxIdTaxRateSetTable, "Unable to create table: TaxIdRateSetTable"},
    {&data::TDBTools::MakeTaxIdGroupTable, "Unable to create table: TaxIdGroupTable"},
    {&data::TDBTools::MakeTruckCalculationTable, "Unable to create table: TruckCalculationTable"},
    {&data::TDBTools::MakeTruckCalcIdTable, "Unable to create table: TruckCalcIdTable"},
    {&data::TDBTools::MakeTruckMPGTable, "Unable to create table: TruckMPGTable"},
    {&data::TDBTools::MakeTruckHistoryDetailTable, "Unable to create table: TruckHistoryDetailTable"},
    {&data::TDBTools::MakeTruckHistoryTable, "Unable to create table: TruckHistoryTable"},
    {&data::TDBTools::MakeStateCalcHistoryDetailTable, "Unable to create table: StateCalcHistoryDetailTable"},
    {&data::TDBTools::MakeStateCalcHistoryTable, "Unable to create table: StateCalcHistoryTable"},
    {&data::TDBTools::MakeStateTaxRateHistoryTable, "Unable to create table: StateTaxRateHistoryTable"},
};

// A directory holds a data set when its trip table exists.
bool holdsDataSet(const QString& directory) {
    if (!QDir(directory).exists())
        return false;
    db::Table trips(QStringLiteral("probe"), QStringLiteral("zynTrip.db"), directory);
    return trips.exists();
}

// The default directory, or the first "-2", "-3" ... beside it that holds no
// data set: an existing data set is never overwritten.
QString freeDataDirectory(const QString& preferred) {
    QString base = preferred;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString candidate = base;
    for (int n = 2; holdsDataSet(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate + QLatin1Char('/');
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
            if (!createFirstDataSet()) {
                tools.CloseDB();
                terminateProgram();
                return;
            }
        } else if (!session.aliasExists(zyn)) {
            // The installation's database password stays in the engine's
            // configuration, where the installer put it.
            QDir().mkpath(m_settings.programDirectory);
            registerAlias(m_settings.programDirectory);
        }
    }

    module.AutoTripFilter = false;
    if (!tools.OpenDB()) {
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

bool TLedgrixMain::createFirstDataSet() {
    data::TDBTools& tools = data::DBTools();
    const QString target = freeDataDirectory(m_settings.newDataDirectory);
    if (!QDir().mkpath(target)) {
        ui::showError(QStringLiteral("Unable to create directory ") + target);
        ui::showInformation(QStringLiteral("New data files were not created"));
        return false;
    }
    bool allCreated = true;
    {
        ui::BusyCursor busy;
        for (const NewTable& table : newDataSetTables) {
            if (!(tools.*table.make)(target, data::TDBTools::ReplaceRows::No)) {
                ui::showError(QString::fromLatin1(table.failure));
                allCreated = false;
            }
        }
    }
    if (!allCreated) {
        ui::showInformation(QStringLiteral("New data files were not created"));
        return false;
    }
    registerAlias(target);
    // The key counters of the new set start sound, so that its first opening
    // finds nothing to rebuild. They count the on-demand tables too, which
    // therefore are made first. Should this fail, the opening rebuilds them.
    try {
        tools.createMissingTables();
        tools.RebuildTableKeys();
        tools.CloseTable(data::zynDataModule().KeyTable);
    } catch (const std::exception&) {
        data::zynDataModule().KeyTable.close();
    }
    ui::showInformation(QStringLiteral("Data files were created"));
    return true;
}

bool TLedgrixMain::requireCompany() {
    db::Table& company = data::zynDataModule().CompanyTable;
    while (company.isEmpty()) {
        ui::showInformation(companyRequiredText);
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
        // Closing the editor without a company row ends the program rather
        // than holding the user in the editor for good.
        if (result == QDialog::Rejected && company.isEmpty()) {
            terminateProgram();
            return false;
        }
    }
    return true;
}

}  // namespace ledgrix::shell
