// A new, empty data set in a directory: the tables in their fixed order, the
// key counters, the optional copy of the state tables and the alias move.

#include "data/new_db.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace ledgrix::data {

namespace {

const QString zyn = zynAlias();

QString cleanDirectory(const QString& directory)
{
    return directory.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(directory));
}

// The directory with one trailing "/" ("/" stays "/").
QString withSeparator(const QString& directory)
{
    const QString dir = cleanDirectory(directory);
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString quoted(const QString& identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The tables of a data set in the order they are made, with the box shown when
// one cannot be made. The report work table is not among them: it lives in the
// session's scratch database, and each report run makes it anew. The two state
// calculation tables are made on demand when first needed.
struct NewTable {
    bool (TDBTools::*make)(const QString&, TDBTools::ReplaceRows);
    const char* failure;
};

const NewTable newDataSetTables[] = {
    {&TDBTools::MakeKeyTable, "Unable to create table: KeyTable"},
    {&TDBTools::MakeCompanyTable, "Unable to create table: CompanyTable"},
    {&TDBTools::MakeDriverTable, "Unable to create table: DriverTable"},
    {&TDBTools::MakeItemCodeTable, "Unable to create table: ItemCodeTable"},
    {&TDBTools::MakeRouteTable, "Unable to create table: RouteTable"},
    {&TDBTools::MakeRouteSegTable, "Unable to create table: RouteSegTable"},
    {&TDBTools::MakeStateTaxTable, "Unable to create table: StateTaxTable"},
    {&TDBTools::MakeStateTaxRateTable, "Unable to create table: StateTaxRateTable"},
    {&TDBTools::MakeEditTaxRateTable, "Unable to create table: EditTaxRateTable"},
    {&TDBTools::MakeStateTruckRateTable, "Unable to create table: StateTruckRateTable"},
    {&TDBTools::MakeTicklerTable, "Unable to create table: TicklerTable"},
    {&TDBTools::MakeTrailerTable, "Unable to create table: TrailerTable"},
    {&TDBTools::MakeTripTable, "Unable to create table: TripTable"},
    {&TDBTools::MakeTripDriverTable, "Unable to create table: TripDriverTable"},
    {&TDBTools::MakeTripExpenseTable, "Unable to create table: TripExpenseTable"},
    {&TDBTools::MakeTripFuelTable, "Unable to create table: TripFuelTable"},
    {&TDBTools::MakeTripMileageTable, "Unable to create table: TripMileageTable"},
    {&TDBTools::MakeTripRevenueTable, "Unable to create table: TripRevenueTable"},
    {&TDBTools::MakeTripTrailerTable, "Unable to create table: TripTrailerTable"},
    {&TDBTools::MakeTruckTable, "Unable to create table: TruckTable"},
    {&TDBTools::MakeStateLookupTable, "Unable to create table: StateLookupTable"},
    {&TDBTools::MakeTSCityTable, "Unable to create table: TSCityTable"},
    {&TDBTools::MakeExceptionTable, "Unable to create table: ExceptionTable"},
    {&TDBTools::MakeTaxCalculationTable, "Unable to create table: TaxcalculationTable"},
    {&TDBTools::MakeTaxHistoryTable, "Unable to create table: TaxHistoryTable"},
    {&TDBTools::MakeTaxHistoryDetailTable, "Unable to create table: TaxHistoryDetailTable"},
    {&TDBTools::MakeTaxIdTable, "Unable to create table: TaxIdTable"},
    {&TDBTools::MakeTaxIdTaxRateSetTable, "Unable to create table: TaxIdRateSetTable"},
    {&TDBTools::MakeTaxIdGroupTable, "Unable to create table: TaxIdGroupTable"},
    {&TDBTools::MakeTruckCalculationTable, "Unable to create table: TruckCalculationTable"},
    {&TDBTools::MakeTruckCalcIdTable, "Unable to create table: TruckCalcIdTable"},
    {&TDBTools::MakeTruckMPGTable, "Unable to create table: TruckMPGTable"},
    {&TDBTools::MakeTruckHistoryDetailTable, "Unable to create table: TruckHistoryDetailTable"},
    {&TDBTools::MakeTruckHistoryTable, "Unable to create table: TruckHistoryTable"},
    {&TDBTools::MakeStateCalcHistoryDetailTable, "Unable to create table: StateCalcHistoryDetailTable"},
    {&TDBTools::MakeStateCalcHistoryTable, "Unable to create table: StateCalcHistoryTable"},
    {&TDBTools::MakeStateTaxRateHistoryTable, "Unable to create table: StateTaxRateHistoryTable"},
};

// The state agency and tax-rate tables, copied in this order.
constexpr const tables::TableName* stateTables[] = {&tables::StateTax, &tables::StateTaxRate};

// Each definition routine closes its dataset. The tables of the data module
// that were open before the run are opened again afterwards (on the data set
// the alias names by then), so a run that leaves the alias alone leaves the
// program's open tables as it found them.
class ReopenTables {
public:
    explicit ReopenTables(TzynDataModule& module)
    {
        for (db::Dataset* dataset : module.datasets()) {
            if (auto* table = dynamic_cast<db::Table*>(dataset); table && table->active())
                m_tables.push_back(table);
        }
    }
    ~ReopenTables()
    {
        for (db::Table* table : m_tables) {
            try {
                if (!table->active())
                    table->open();
            } catch (...) {
                // A table that cannot be opened here is opened on demand later.
            }
        }
    }
    ReopenTables(const ReopenTables&) = delete;
    ReopenTables& operator=(const ReopenTables&) = delete;

private:
    std::vector<db::Table*> m_tables;
};

}  // namespace

bool holdsDataSet(const QString& directory)
{
    const QString dir = cleanDirectory(directory);
    if (dir.isEmpty() || !QFileInfo(QDir(dir).filePath(QString::fromLatin1(db::Database::FileName))).isFile())
        return false;
    try {
        return db::defaultSession().database(dir).tableExists(tables::Trip.file());
    } catch (const std::exception&) {
        return false;  // a file that is no readable data set holds none
    }
}

// ---------------------------------------------------------------- the choice

void NewDataDirChoice::selectDirectory(const QString& directory)
{
    m_directory = directory;
    m_usable = !holdsDataSet(directory);
}

void NewDataDirChoice::setMakeNewFolder(bool on)
{
    m_makeNewFolder = on;
    if (!on)
        m_folderName.clear();
}

void NewDataDirChoice::setFolderName(const QString& name) { m_folderName = name; }

bool NewDataDirChoice::createEnabled() const
{
    return m_makeNewFolder ? !m_folderName.isEmpty() : m_usable;
}

bool NewDataDirChoice::greenLight() const
{
    return m_usable || (m_makeNewFolder && !m_folderName.isEmpty());
}

QString NewDataDirChoice::lightText() const
{
    return greenLight() ? QStringLiteral("Okay to create data files")
                        : QStringLiteral("Existing Ledgrix Data Directory");
}

// ---------------------------------------------------------------- creation

bool NewDataSet::create(const NewDataSetRequest& request, const Progress& progress)
{
    m_succeeded = false;
    m_target.clear();
    ReopenTables reopen(m_tools.module());

    if (!makeFolder(request))
        return false;
    m_succeeded = makeTables();
    seedKeyCounters();
    makeWorkFolders();

    if (request.copyStateFiles) {
        try {
            copyStateTables(progress);
        } catch (const std::exception& e) {
            ui::showError(failureMessage(e));
            return m_succeeded;  // the alias stays where it was
        }
    }
    if (request.changeAlias)
        moveAlias();
    return m_succeeded;
}

// The folders a first start would otherwise ask about: the session folders
// PRIV and NET in the user's data directory (where TDBTools'
// CheckCreatePrivateDir and CheckCreateNetDir look) and the temporary folder
// "temp" of the new data set (which CheckCreateTempDir then takes without a
// question). One that cannot be made is asked about at the next start.
void NewDataSet::makeWorkFolders()
{
    const QString programDir = withSeparator(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    for (const QString& folder : {programDir + QStringLiteral("PRIV"), programDir + QStringLiteral("NET"),
                                  m_target + QStringLiteral("temp")})
        QDir().mkpath(folder);
}

bool NewDataSet::makeFolder(const NewDataSetRequest& request)
{
    const QString selected = request.directory;
    const QString proceedText = QStringLiteral("Unable to proceed with the creation of a new set of data files.");
    if (selected.isEmpty() || !QFileInfo(selected).isDir()) {
        ui::showError(proceedText);
        return false;
    }
    m_target = withSeparator(selected);

    if (request.makeNewFolder) {
        const QString name = request.folderName;
        // "\" and ":" are refused, as the message tells the user; "/" would
        // put the folder somewhere else.
        const bool nameAllowed = !name.isEmpty() && !name.contains(QLatin1Char('/'))
                                 && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'))
                                 && name != QLatin1String(".") && name != QLatin1String("..");
        if (!nameAllowed || !QDir(selected).mkdir(name)) {
            ui::showError(QStringLiteral("Unable to create directory.  Perhaps the new directory name contained a "
                                         "\\ or a :, or perhaps the directory ")
                          + selected + QStringLiteral("contains a FILE named ") + name
                          + QStringLiteral("Please correct the problem and try again."));
            ui::showError(proceedText);
            m_target.clear();
            return false;
        }
        m_target += name + QLatin1Char('/');
    } else if (holdsDataSet(m_target)) {
        // The dialog offers no Create here; an existing data set is never made over.
        ui::showError(proceedText);
        m_target.clear();
        return false;
    }
    return true;
}

bool NewDataSet::makeTables()
{
    bool allCreated = true;
    {
        ui::BusyCursor busy;
        for (const NewTable& table : newDataSetTables) {
            if (!(m_tools.*table.make)(m_target, TDBTools::ReplaceRows::No)) {
                ui::showError(QString::fromLatin1(table.failure));
                allCreated = false;
            }
        }
    }
    if (allCreated)
        ui::showInformation(QStringLiteral("All tables were created successfully"));
    return allCreated;
}

// Every table of the new set is empty, so each key counter starts at 1; with
// the counters in place the first opening finds a sound key table instead of
// reporting it as damaged and rebuilding it.
void NewDataSet::seedKeyCounters()
{
    try {
        db::Database& database = db::defaultSession().database(cleanDirectory(m_target));
        const QString keyTable = m_tools.module().KeyTable.tableName();
        if (!database.tableExists(keyTable))
            return;
        db::Transaction transaction(database, db::Transaction::Mode::Immediate);
        auto insert = database.prepare(QStringLiteral("insert or ignore into ") + quoted(db::sqlTableName(keyTable))
                                       + QStringLiteral(" (TableName, NextKeyVal) values (?, 1)"));
        for (const TDBTools::KeyedTable& keyed : TDBTools::keyList()) {
            insert->bind(1, db::Value(QString::fromLatin1(keyed.datasetName).toUpper()));
            insert->step();
            insert->reset();
        }
        transaction.commit();
    } catch (const std::exception&) {
        // Without the counters the first opening rebuilds the key table.
    }
}

// Replaces the fresh state agency and tax-rate tables with the current data
// set's, layout and rows as they stand there.
void NewDataSet::copyStateTables(const Progress& progress)
{
    db::Session& session = db::defaultSession();
    if (m_tools.GetAliasPath(zyn).isEmpty())
        return;  // no current data set to copy from
    ui::BusyCursor busy;
    db::Database& from = session.database(zyn);
    db::Database& to = session.database(cleanDirectory(m_target));
    if (&from == &to)
        return;

    for (const tables::TableName* file : stateTables) {
        const QString fileName = file->file();
        std::optional<db::TableDef> definition = from.readTableDef(fileName);
        if (!definition)
            continue;  // nothing of that name to copy
        definition->seedRows.clear();
        const QString table = quoted(db::sqlTableName(definition->fileName));
        QStringList columns;
        QStringList marks;
        for (const db::FieldDef& field : definition->fields) {
            columns << quoted(field.name);
            marks << QStringLiteral("?");
        }
        const std::int64_t total = from.rowCount(fileName);
        if (progress)
            progress(0);

        db::Transaction transaction(to, db::Transaction::Mode::Immediate);
        to.createTable(*definition, db::Schema::Main, true);
        auto select = from.prepare(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                   + table);
        auto insert = to.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" (")
                                 + columns.join(QLatin1Char(',')) + QStringLiteral(") values (")
                                 + marks.join(QLatin1Char(',')) + QStringLiteral(")"));
        std::int64_t copied = 0;
        while (select->step()) {
            for (int i = 0; i < static_cast<int>(definition->fields.size()); ++i)
                insert->bind(i + 1, select->column(i));
            insert->step();
            insert->reset();
            ++copied;
            if (progress && total > 0 && copied % 50 == 0)
                progress(static_cast<int>(copied * 100 / total));
        }
        transaction.commit();
        if (progress)
            progress(100);
    }
}

void NewDataSet::moveAlias()
{
    ui::BusyCursor busy;
    m_tools.CloseDB();  // nothing stays open on the data set the alias leaves
    db::Session& session = db::defaultSession();
    if (session.aliasExists(zyn))
        session.deleteAlias(zyn);
    session.addStandardAlias(zyn, m_target);
    session.save();
    // Tables resolve the alias each time they open: the next opening is the new set's.
    m_tools.OpenDB();  // its result is not looked at; the layout check's exceptions pass
}

}  // namespace ledgrix::data
