// Database open and close, aliases and work directories, the table
// definitions and the creation of missing tables on demand.

#include "data/db_tools.h"

#include "data/guarded_save.h"
#include "data/layout_check.h"

#include "data/data_module.h"
#include "data/tables/table_definitions.h"
#include "data/utility_proc.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/message_service.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <map>

namespace ledgrix::data {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Not owned. setDBTools() sets it, the destructor of the registered instance clears it, and
// DBTools() throws while it is null.
TDBTools* g_tools = nullptr;

// `directory` + "/" + `name`, without doubling a separator the directory ends in.
QString joinPath(const QString& directory, const QString& name)
{
    if (directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

QString withTrailingSeparator(const QString& directory)
{
    // An empty directory stays empty instead of turning into "/", the file system root.
    if (directory.isEmpty() || directory.endsWith(QLatin1Char('/')))
        return directory;
    return directory + QLatin1Char('/');
}

// The directory the program keeps its own folders in (PRIV, NET): the user's
// data directory, ending in a separator.
QString programDirectory()
{
    return withTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

// The database of a directory; the data directory's is the alias's own, so a
// definition run while the key table's transaction is open works on the same
// connection.
db::Database& databaseForDirectory(const QString& directory)
{
    db::Session& session = db::defaultSession();
    const QString dataDir = session.resolveDirectory(zynAlias());
    // Both sides are cleaned first, so "/data/" and "/data" count as the same directory. An alias
    // that resolves to nothing falls through to a database opened by path.
    if (!dataDir.isEmpty() && QDir::cleanPath(dataDir) == QDir::cleanPath(directory))
        return session.database(zynAlias());
    return session.database(QDir::cleanPath(directory));
}

const QString TempDirCreated = QStringLiteral("Temporary directory created");

QString unableToCreateDir(const QString& folder)
{
    return QStringLiteral("Unable to create temporary directory \"") + folder + QStringLiteral("\".");
}

}  // namespace

QString failureMessage(const std::exception& e)
{
    // The two error types with a QString message are tried first, so their text is handed on
    // without conversion; every other exception gives its what() text, read as UTF-8.
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&e))
        return dbError->message();
    if (const auto* utilError = dynamic_cast<const eDBUtilError*>(&e))
        return utilError->message();
    return QString::fromUtf8(e.what());
}

TDBTools& DBTools()
{
    // Throws rather than creating an instance, because a TDBTools needs the data module it works
    // on. setDBTools() has to run before the first call.
    if (!g_tools)
        throw std::logic_error("TDBTools is not created");
    return *g_tools;
}

void setDBTools(TDBTools* tools) { g_tools = tools; }

TDBTools::TDBTools(TzynDataModule& module) : m_module(module) {}

TDBTools::~TDBTools()
{
    // Clears the pointer only when it refers to this instance, so destroying an older object does
    // not unregister one that was set later.
    if (g_tools == this)
        g_tools = nullptr;
}

// ---------------------------------------------------------------- open and close

bool TDBTools::OpenDB()
{
    m_lastError.clear();
    // Runs before any table is opened below, since the rest of this method expects the tables to
    // exist. It stands outside the try block, so its failures are thrown, while later ones become
    // false plus m_lastError.
    CheckCreateTables();  // its exceptions reach the caller

    try {
        const QString keyBox = QStringLiteral("There is a problem with the key table (")
                               + joinPath(GetAliasPath(zynAlias()), QStringLiteral("key.db"))
                               + QStringLiteral(").") + LineBreak
                               + QStringLiteral("The table will be rebuilt to ensure system integrity. "
                                                "You should contact ")
                               + LineBreak
                               + QStringLiteral("customer support if this message appears again.");
        db::Table& keys = m_module.KeyTable;
        try {
            // The integrity check runs on an open key table. The table is closed again after the
            // check and reopened with the lookup tables further down.
            if (!keys.active())
                keys.open();
            // Two ways lead to a rebuild: the check reports a problem, or anything in this block
            // throws. If the first rebuild itself throws, the message appears again and a second
            // rebuild is tried; an exception from that one reaches the outer handler and makes
            // OpenDB return false.
            if (KeyTableIntegrityIsBad()) {
                ui::showInformation(keyBox);
                RebuildTableKeys();
            }
            keys.close();
        } catch (const std::exception&) {
            // A damaged key table: rebuild once more; a second failure ends the open.
            ui::showInformation(keyBox);
            RebuildTableKeys();
        }

        // These five tables stay open when the method returns. The trip tables below are opened
        // only for a moment.
        for (db::Table* table : {&m_module.KeyTable, &m_module.StateTable, &m_module.TicklerTable,
                                 &m_module.CompanyTable, &m_module.StateLookupTable}) {
            if (!table->active())
                table->open();
        }

        db::Table* const tripTables[] = {&m_module.TripTable,        &m_module.TripDriverTable,
                                         &m_module.TripTrailerTable, &m_module.TripExpenseTable,
                                         &m_module.TripFuelTable,    &m_module.tripMileageTable,
                                         &m_module.TripRevenueTable};
        for (db::Table* table : tripTables) {
            if (!table->active())
                table->open();
        }
        // The position in this list is the slot number in DefaultIndexNames: 0 is drivers, 1
        // expenses, 2 fuel, 3 mileage, 4 revenue, 5 trailers. It differs from the order of
        // tripTables, and TripTable has no slot. Reordering the entries would change which table
        // each stored name belongs to.
        db::Table* const indexed[] = {&m_module.TripDriverTable,  &m_module.TripExpenseTable,
                                      &m_module.TripFuelTable,    &m_module.tripMileageTable,
                                      &m_module.TripRevenueTable, &m_module.TripTrailerTable};
        for (std::size_t i = 0; i < std::size(indexed); ++i)
            m_module.DefaultIndexNames[i] = indexed[i]->indexName();
        // Must follow the loop that saves the index names, because CloseTable clears the index
        // name of each table it closes.
        for (db::Table* table : tripTables) {
            if (table->active())
                CloseTable(*table);
        }
        return true;
    } catch (const std::exception& e) {
        // Nothing is closed on this path, so tables opened before the failure remain open;
        // CloseDB() closes whatever the module lists.
        m_lastError = failureMessage(e);
        return false;
    }
}

// Goes through the module's own dataset list, so it does not depend on which tables OpenDB or
// CreateOrOpen opened. Queries also give up their prepared statement, and that comes after closing
// them.
void TDBTools::CloseDB()
{
    for (db::Dataset* dataset : m_module.datasets()) {
        if (auto* query = dynamic_cast<db::Query*>(dataset)) {
            query->close();
            query->unprepare();
        } else {
            dataset->close();
        }
    }
}

// Resets index and filter as well as closing, so the next open starts with the plain table. If a
// reset throws, the table is still closed before the error goes on to the caller. OpenDB saves the
// index names before it calls this.
void TDBTools::CloseTable(db::Table& table)
{
    try {
        table.setIndexName(QString());
        table.setFilterText(QString());
        table.setFiltered(false);
    } catch (...) {
        if (table.active())
            table.close();
        throw;
    }
    if (table.active())
        table.close();
}

QString TDBTools::GetAliasPath(const QString& alias) const
{
    QString result;
    db::Session& session = db::defaultSession();
    if (!session.aliasExists(alias))
        return result;
    for (const QString& line : session.aliasParams(alias)) {
        // Skips five characters, the word PATH and its separator: "PATH=/data" gives "/data". The
        // loop does not stop at a match, so the last PATH line wins. An unknown alias, or one
        // without such a line, gives an empty string, which CreateOrOpen tests for.
        if (line.startsWith(QLatin1String("PATH"), Qt::CaseSensitive))
            result = line.mid(5);
    }
    return result;
}

void TDBTools::CheckLockFileProbParms(const QString& programFile)
{
    db::Session& session = db::defaultSession();
    // Directories compare upper-cased, each ending in one separator.
    auto normalised = [](const QString& dir) { return withTrailingSeparator(dir.toUpper()); };
    const QString programDir = programDirectory();
    const QString aliasPath = normalised(QDir::cleanPath(GetAliasPath(zynAlias())));
    // The directory the executable is really in: the program's own folders
    // (PRIV, NET) live in the user's data directory, which is no executable's.
    const QString executableDir = normalised(QFileInfo(programFile).absolutePath());

    // Only warns; the start continues whatever the user does. An empty program file skips the
    // comparison.
    if (!programFile.isEmpty() && executableDir == aliasPath) {
        ui::showWarning(QStringLiteral(
            "Note: The Ledgrix executable is located in the same directory as the data files.  This may "
            "cause a \"Lock file has grown too large\" error. To prevent this you should create a data "
            "directory that is different than the directory where the executable files are located. Please "
            "contact your vendor for assistance."));
    }
    // The order of the tests matters: a session that already has a private directory keeps it and
    // the user is not asked. When the folder is refused or cannot be created, the setting stays
    // empty. The NET folder below follows the same pattern.
    if (session.privateDir().isEmpty() && CheckCreatePrivateDir(programFile))
        session.setPrivateDir(programDir + QStringLiteral("PRIV"));
    if (session.netDir().isEmpty() && CheckCreateNetDir(programFile))
        session.setNetDir(programDir + QStringLiteral("NET"));
}

namespace {

// Returns true only when the folder exists at the end, so callers may point the session at it. An
// existing folder is accepted without a dialog; a missing one is created only after OK, together
// with any missing parent folders.
bool checkCreateSessionDir(const QString& folderName)
{
    const QString folder = programDirectory() + folderName;
    if (QFileInfo(folder).isDir())
        return true;
    const ui::Answer answer = ui::showWarning(
        QStringLiteral("The SESSION directory path \"") + folder
            + QStringLiteral("\" does not exist.  This may cause the \"Lock File Too Large\" ") + LineBreak
            + QStringLiteral("error. Click \"OK\" to allow this program to create this session directory.")
            + LineBreak + QStringLiteral("Click Cancel to continue without creating this session directory."),
        ui::Buttons::OkCancel);
    if (answer != ui::Answer::Ok)
        return false;
    if (QDir().mkpath(folder)) {
        ui::showInformation(TempDirCreated);
        return true;
    }
    ui::showError(unableToCreateDir(folder));
    return false;
}

}  // namespace

// The program file names the program; on this platform its own folders live in
// the user's data directory, whatever directory the executable is in.
bool TDBTools::CheckCreatePrivateDir(const QString& /*programFile*/)
{
    return checkCreateSessionDir(QStringLiteral("PRIV"));
}

bool TDBTools::CheckCreateNetDir(const QString& /*programFile*/)
{
    return checkCreateSessionDir(QStringLiteral("NET"));
}

// Works in three steps: pick a folder, with a question where needed; create it and store it in the
// company row; then test whether the stored path can be written to. The last step runs even when
// the first two changed nothing. CompanyTable is left open.
void TDBTools::CheckCreateTempDir()
{
    db::Table& company = m_module.CompanyTable;
    if (!company.active())
        company.open();
    company.first();
    const QString stored = company.isEmpty() ? QString() : company.field(QStringLiteral("TemporaryPath")).asString();
    const QString proposed = joinPath(GetAliasPath(zynAlias()), QStringLiteral("temp"));
    const QString offer = QStringLiteral("This will cause some reports to fail.  Click \"OK\" to allow this program ")
                          + LineBreak + QStringLiteral("to create a temporary directory at ") + proposed + LineBreak
                          + QStringLiteral("Click Cancel to continue without creating a temporary directory.")
                          + LineBreak
                          + QStringLiteral("If you click Cancel you must create a temporary directory and enter "
                                           "that location ")
                          + LineBreak + QStringLiteral("in the Utility->Edit Company / Preferences screen.");

    QString folder;  // the folder to create (when missing) and store
    if (stored.isEmpty() && QFileInfo(proposed).isDir()) {
        // The temporary folder made with the data set: nothing to ask.
        folder = proposed;
    } else if (stored.isEmpty()) {
        const ui::Answer answer = ui::showWarning(
            QStringLiteral("There is no temporary directory path specified in the Company setup screen.")
                + LineBreak + offer,
            ui::Buttons::OkCancel);
        if (answer == ui::Answer::Ok)
            folder = proposed;
    } else if (!QFileInfo(stored).isDir()) {
        // A stored path that is missing is not recreated; OK replaces it with the proposed folder
        // below the data directory. Cancel leaves the variable empty, so nothing is created or
        // stored.
        const ui::Answer answer = ui::showWarning(
            QStringLiteral("The temporary directory path \"") + stored
                + QStringLiteral("\" specified in the Company setup screen") + LineBreak
                + QStringLiteral("does not exist.  ") + offer,
            ui::Buttons::OkCancel);
        if (answer == ui::Answer::Ok)
            folder = proposed;
    }

    // A folder that already exists goes straight to the storing step. When creation fails the
    // variable is cleared, which keeps a path that does not exist out of the company row.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        if (QDir().mkpath(folder)) {
            ui::showInformation(TempDirCreated);
        } else {
            ui::showError(unableToCreateDir(folder));
            folder.clear();
        }
    }
    // A company row is required before this runs; without one there is nowhere to store.
    if (!folder.isEmpty() && !company.isEmpty()) {
        // Moves to the first row again so that the edit lands on the record the path was read
        // from.
        company.first();
        company.edit();
        company.field(QStringLiteral("TemporaryPath")).setValue(folder);
        // Another program may store the record meanwhile (another start-up
        // filling the same path): no clerk edited anything here, so what is
        // stored then stands.
        data::GuardedSave::postUnlessOthersSaved(company);
    }

    // Read back from the table instead of using the chosen folder, because another program's value
    // may have been kept by the guarded post. After a Cancel this is the old stored path, so an
    // unusable one is tested here too.
    const QString current = company.isEmpty() ? QString() : company.field(QStringLiteral("TemporaryPath")).asString();
    if (!current.isEmpty() && !TUtilityProcForm::WriteToDir(current)) {
        ui::showWarning(QStringLiteral("You do not have privileges to write to the temporary directory path "
                                       "specified in the Company setup screen. ")
                        + LineBreak
                        + QStringLiteral("This will cause some reports to fail. You must create a temporary "
                                         "directory and enter that location ")
                        + LineBreak + QStringLiteral("in the Company setup screen."));
    }
}

// Turns a dataset's component name into a title for people. The map is built once, on the first
// call. A name that is not listed, KeyTable for example, gives the starred text instead of an
// error, so the result is for display and not for finding a table.
QString TDBTools::dbNameToTableName(const QString& componentName)
{
    static const std::map<QString, QString> titles = {
        {QStringLiteral("TripExpenseTable"), QStringLiteral("Trip Expense Table")},
        {QStringLiteral("DriverTable"), QStringLiteral("Driver Table")},
        {QStringLiteral("tsCityTable"), QStringLiteral("City/Truckstop Table")},
        {QStringLiteral("ItemCodeTable"), QStringLiteral("Expense Item Code Table")},
        {QStringLiteral("tripMileageTable"), QStringLiteral("Trip Mileage Table")},
        {QStringLiteral("TruckTable"), QStringLiteral("Tractor Table")},
        {QStringLiteral("TaxIdTable"), QStringLiteral("Tax Id Table (internal)")},
        {QStringLiteral("TrailerTable"), QStringLiteral("Trailer Table")},
        {QStringLiteral("TripTable"), QStringLiteral("Trip Table")},
        {QStringLiteral("RouteTable"), QStringLiteral("Route Table")},
        {QStringLiteral("CompanyTable"), QStringLiteral("Company Table")},
        {QStringLiteral("TripTrailerTable"), QStringLiteral("Trip Trailer Table (internal)")},
        {QStringLiteral("TicklerTable"), QStringLiteral("Tickler Table")},
        {QStringLiteral("StateTable"), QStringLiteral("State Tax Agency Table")},
        {QStringLiteral("EditTaxRateTable"), QStringLiteral("EditTaxRate Table (internal)")},
        {QStringLiteral("TripFuelTable"), QStringLiteral("Trip Fuel Table")},
        {QStringLiteral("StateTaxRateTable"), QStringLiteral("StateTaxRate Table (internal)")},
        {QStringLiteral("TripRevenueTable"), QStringLiteral("Trip Revenue Table")},
        {QStringLiteral("TaxCalculationTable"), QStringLiteral("Tax Calculation Table")},
        {QStringLiteral("TripDriverTable"), QStringLiteral("Trip Driver Table")},
        {QStringLiteral("ExceptionTable"), QStringLiteral("Exception Table")},
        {QStringLiteral("TruckRateTable"), QStringLiteral("TruckRate Table (internal)")},
        {QStringLiteral("RouteSegmentTable"), QStringLiteral("Route Segment Table")},
        {QStringLiteral("StateLookupTable"), QStringLiteral("State Lookup Table")},
        {QStringLiteral("TaxHistoryTable"), QStringLiteral("Tax History Table")},
        {QStringLiteral("TruckCalculationTable"), QStringLiteral("TruckCalculation Table (internal)")},
        {QStringLiteral("TaxHistoryDetailTable"), QStringLiteral("Tax History Detail Table")},
        {QStringLiteral("TaxIDGroupTable"), QStringLiteral("TaxIDGroup Table (table)")},
        {QStringLiteral("TruckMPGTable"), QStringLiteral("TruckMPG Table")},
        {QStringLiteral("repTempTable"), QStringLiteral("Report Temporary Table (internal)")},
        {QStringLiteral("TruckCalcIDTable"), QStringLiteral("TruckCalcID Table (internal)")},
        {QStringLiteral("TripQuery"), QStringLiteral("Trip Query (internal)")},
        {QStringLiteral("adhoc"), QStringLiteral("adhoc (internal)")},
        {QStringLiteral("tripDriverQuery"), QStringLiteral("TripDriver Query (internal)")},
        {QStringLiteral("tripTrailerQuery"), QStringLiteral("TripTrailer Query (internal)")},
    };
    const auto it = titles.find(componentName);  // exact, case-sensitive
    return it == titles.end() ? QStringLiteral("***** Unknown table *****") : it->second;
}

// ---------------------------------------------------------------- layout check

void TDBTools::CheckCreateTables()
{
    // The check gets this object to work with and lives only for this call. Exceptions from it
    // pass through here and through OpenDB.
    TLayoutCheck(*this).run();
}

// Walks the list of definitions and creates each table whose file name the database does not know.
// Existing tables are not touched, so a repeated call adds only what is still absent. The result
// counts successes: with three tables missing and one reported as failed, it is 2.
int TDBTools::createMissingTables()
{
    const QString dataDir = withTrailingSeparator(GetAliasPath(zynAlias()));
    db::Database& database = db::defaultSession().database(zynAlias());
    int created = 0;
    for (const CreationEntry& entry : creationTable()) {
        const QString name = QString::fromLatin1(entry.datasetName);
        // These two datasets are left out of the bulk creation. For repTempTable, MakeTable would
        // not follow the common steps but hand over to MakeRepTempTable.
        if (name == QLatin1String("KeyTable") || name == QLatin1String("repTempTable"))
            continue;
        if (database.tableExists(QString::fromLatin1(entry.fileCreated)))
            continue;
        db::Table* table = m_module.tableByName(name);
        // A definition without a matching dataset in the module is passed over. A database error
        // in MakeTable is shown there and merely not counted, while other exceptions end the loop,
        // except for StateLookupTable, whose failures are all turned into false.
        if (table && MakeTable(*table, dataDir))
            ++created;
    }
    return created;
}

// ---------------------------------------------------------------- definitions

bool TDBTools::MakeTable(db::Table& table, const QString& directory, ReplaceRows replace)
{
    // The definition is found by the dataset's name, not by its table name. A dataset without an
    // entry is a programming error, so it throws instead of showing a message.
    const CreationEntry* entry = findCreationEntry(table.name());
    if (!entry)
        throw std::logic_error("No definition for dataset " + table.name().toStdString());
    // Leaves before the common steps, so for this table the replace argument has no effect.
    if (table.name() == QLatin1String("repTempTable"))
        return MakeRepTempTable(directory);

    const bool isStateLookup = table.name() == QLatin1String("StateLookupTable");
    // The dataset is closed before its table is created or replaced, and this method does not
    // reopen it. Callers that need the rows must open it afterwards, as CreateOrOpen does.
    table.close();
    // Only an empty name is filled in, so a dataset already pointed at a table keeps that name.
    if (table.tableName().isEmpty())
        table.setTableName(QString::fromLatin1(entry->fileCreated));
    const db::TableDef definition = entry->definition();
    // Used only in the error messages; the creation itself goes by the definition and the database
    // chosen below.
    const QString fullName = withTrailingSeparator(directory) + definition.fileName;

    bool result = true;
    try {
        // Looked up inside the try block, so a data directory that cannot be opened is reported
        // like a failed creation.
        db::Database& database = databaseForDirectory(directory);
        // The seed rows go in with the table, in their order.
        database.createTable(definition, db::Schema::Main, replace == ReplaceRows::Yes);
        // Index and filter settings may refer to the table as it was before, so they are dropped
        // before the next open.
        table.setIndexName(QString());
        table.setFilterText(QString());
        table.setFiltered(false);
    } catch (const db::DbError& e) {
        // StateLookupTable has its own handling: a shorter message, and every standard exception
        // ends in false. For other tables only database errors do so, and the rest reach the
        // caller.
        if (isStateLookup)
            ui::showError(QStringLiteral("Table creation failed for table ") + fullName);
        else
            ui::showError(QStringLiteral("EDatabaseError: ") + e.message() + LineBreak
                          + QStringLiteral(".  Table creation failed for table ") + fullName);
        result = false;
    } catch (const std::exception&) {
        if (!isStateLookup)
            throw;
        ui::showError(QStringLiteral("Table creation failed for table ") + fullName);
        result = false;
    }
    return result;
}

// One definition routine per stored table: the common algorithm of MakeTable
// on the table's dataset.
bool TDBTools::MakeKeyTable(const QString& directory, ReplaceRows replace)
{
    // The result and any exception of MakeTable pass through unchanged, here and in the routines
    // below. The dataset alone selects the definition, so a wrong member here would create a
    // different table without any complaint from the compiler.
    return MakeTable(m_module.KeyTable, directory, replace);
}

bool TDBTools::MakeCompanyTable(const QString& directory, ReplaceRows replace)
{
    // OpenDB leaves this table open and MakeTable closes it, so a caller working on an open data
    // set has to open it again. The same holds for the key, state, tickler and state lookup
    // tables.
    return MakeTable(m_module.CompanyTable, directory, replace);
}

bool TDBTools::MakeDriverTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.DriverTable, directory, replace);
}

bool TDBTools::MakeItemCodeTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.ItemCodeTable, directory, replace);
}

bool TDBTools::MakeRouteTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.RouteTable, directory, replace);
}

bool TDBTools::MakeRouteSegTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.RouteSegmentTable, directory, replace);
}

bool TDBTools::MakeStateTaxTable(const QString& directory, ReplaceRows replace)
{
    // Works on StateTable; the tax rates have a dataset of their own, handled by the next routine.
    return MakeTable(m_module.StateTable, directory, replace);
}

bool TDBTools::MakeStateTaxRateTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.StateTaxRateTable, directory, replace);
}

bool TDBTools::MakeEditTaxRateTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.EditTaxRateTable, directory, replace);
}

bool TDBTools::MakeStateTruckRateTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TruckRateTable, directory, replace);
}

bool TDBTools::MakeTicklerTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TicklerTable, directory, replace);
}

bool TDBTools::MakeTrailerTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TrailerTable, directory, replace);
}

bool TDBTools::MakeTripTable(const QString& directory, ReplaceRows replace)
{
    // Creates the trip table alone. The driver, expense, fuel, mileage, revenue and trailer rows
    // of trips live in separate tables with their own routines below.
    return MakeTable(m_module.TripTable, directory, replace);
}

bool TDBTools::MakeTripDriverTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TripDriverTable, directory, replace);
}

bool TDBTools::MakeTripExpenseTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TripExpenseTable, directory, replace);
}

bool TDBTools::MakeTripFuelTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TripFuelTable, directory, replace);
}

bool TDBTools::MakeTripMileageTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.tripMileageTable, directory, replace);
}

bool TDBTools::MakeTripRevenueTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TripRevenueTable, directory, replace);
}

bool TDBTools::MakeTripTrailerTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TripTrailerTable, directory, replace);
}

bool TDBTools::MakeTruckTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TruckTable, directory, replace);
}

bool TDBTools::MakeStateLookupTable(const QString& directory, ReplaceRows replace)
{
    // The one routine here whose failures of any standard exception type come back as false after
    // a message, through the special case in MakeTable.
    return MakeTable(m_module.StateLookupTable, directory, replace);
}

bool TDBTools::MakeTSCityTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.tsCityTable, directory, replace);
}

bool TDBTools::MakeExceptionTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.ExceptionTable, directory, replace);
}

bool TDBTools::MakeTaxCalculationTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TaxCalculationTable, directory, replace);
}

bool TDBTools::MakeTaxHistoryTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TaxHistoryTable, directory, replace);
}

bool TDBTools::MakeTaxHistoryDetailTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TaxHistoryDetailTable, directory, replace);
}

bool TDBTools::MakeTaxIdTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TaxIdTable, directory, replace);
}

bool TDBTools::MakeTaxIdGroupTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TaxIDGroupTable, directory, replace);
}

bool TDBTools::MakeTruckCalculationTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TruckCalculationTable, directory, replace);
}

bool TDBTools::MakeTruckCalcIdTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TruckCalcIDTable, directory, replace);
}

bool TDBTools::MakeTruckMPGTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TruckMPGTable, directory, replace);
}

bool TDBTools::MakeStateCalculationTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.StateCalculationTable, directory, replace);
}

bool TDBTools::MakeStateCalcIdTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.StateCalcIdTable, directory, replace);
}

bool TDBTools::MakeStateCalcHistoryTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.StateCalcHistoryTable, directory, replace);
}

bool TDBTools::MakeStateCalcHistoryDetailTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.StateCalcHistoryDetailTable, directory, replace);
}

bool TDBTools::MakeTruckHistoryTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TruckHistoryTable, directory, replace);
}

bool TDBTools::MakeTruckHistoryDetailTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TruckHistoryDetailTable, directory, replace);
}

bool TDBTools::MakeStateTaxRateHistoryTable(const QString& directory, ReplaceRows replace)
{
    // The history has its own dataset and definition, so running this leaves the current rates in
    // StateTaxRateTable alone.
    return MakeTable(m_module.StateTaxRateHistoryTable, directory, replace);
}

bool TDBTools::MakeTaxIdTaxRateSetTable(const QString& directory, ReplaceRows replace)
{
    return MakeTable(m_module.TaxidTaxRateSetTable, directory, replace);
}

// ---------------------------------------------------------------- creation on demand

bool TDBTools::tryOpen(db::Table& table)
{
    // Turns any standard exception into false and drops its text, which is why the messages in
    // CreateOrOpen name the table but not the cause.
    try {
        table.open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDBTools::CreateOrOpen(db::Table& table)
{
    // An open table is returned as it is, with its position, index and filter untouched.
    if (table.active())
        return true;
    // The dataset names the alias, so this open finds the data directory the
    // alias points at now, not the one of an earlier open.
    if (tryOpen(table))
        return true;

    const QString aliasPath = GetAliasPath(zynAlias());
    const QString dataDir = withTrailingSeparator(aliasPath);
    const CreationEntry* entry = findCreationEntry(table.name());
    // Done even when nothing gets created below, so the second open attempt has a name to work
    // with.
    if (entry && table.tableName().isEmpty())
        table.setTableName(QString::fromLatin1(entry->fileCreated));

    bool definitionRan = false;
    // Without a definition or an alias path there is nothing to create from or no place to create
    // it, so the method goes on to the last open attempt.
    if (entry && !aliasPath.isEmpty()) {
        bool missing = false;
        try {
            db::Database& database = db::defaultSession().database(zynAlias());
            // A table in the work schema is looked up under the name its dataset carries now,
            // while a stored table is looked up under the name in its definition.
            const QString name = table.schema() == db::Schema::Work ? table.tableName()
                                                                     : QString::fromLatin1(entry->fileCreated);
            missing = !database.tableExists(name, table.schema());
        } catch (const std::exception&) {
            missing = false;  // the data set cannot be read: nothing is created over it
        }
        // Creation needs proof that the table is absent. One that exists but fails to open,
        // perhaps because it is damaged or locked, is not created anew, so its rows are kept.
        if (missing) {
            MakeTable(table, dataDir);  // its result is not used: the open below decides
            definitionRan = true;
        }
    }

    // Tried whether or not a definition ran, since the table name may have been filled in above.
    // This result decides the return value.
    if (tryOpen(table))
        return true;
    // The flag only selects the message. The second text covers each case in which no definition
    // ran: no entry, no alias path, a table that is present but does not open, or a database that
    // could not be asked.
    if (definitionRan) {
        ui::showError(QStringLiteral("Unable to create (or set to active) table ") + table.name()
                      + QStringLiteral("(") + dataDir + table.tableName() + QStringLiteral(")"));
    } else {
        ui::showError(QStringLiteral("The table ") + table.name()
                      + QStringLiteral(" does not have a creation block in the routine CreateOrOpen"));
    }
    return false;
}

}  // namespace ledgrix::data
