// Crash campaign: for each writer, copies a generated data set, starts the
// writer in a child process, kills it with SIGKILL at a random moment, and
// checks what the kill left behind:
//   corrupt      PRAGMA integrity_check is not "ok" or the file does not open
//   partial      a program invariant broke: a set header without its lines or
//                lines without their header, marks without a set, a counter
//                below its table's highest key, a table the writer does not
//                touch whose row count changed, a backup that restores to a
//                damaged or inconsistent data set, a restore after which the
//                data set it replaced is not kept whole
//   false alarm  the next OpenDB shows any box (the key-table box above all)
//   refused      a save the writer's logic refused (each is also printed)
//   strays       after a restore's kill and the next start's clean-up, a
//                kept copy of a data set that the restore did not replace
//                (counted in partial as well)
// "in write" counts the kills that fell before the writer had finished.
// Usage: ledgrix_crash_campaign [kills per writer = 100] [writer name, or part of names]
// The random moments come from a seed taken from the clock and printed;
// LEDGRIX_CRASH_SEED=<n> sets it, to run a campaign again.
// A writer is one entry of writers() below.

#include "data/data_module.h"
#include "ifta_request.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/table_rebuild.h"
#include "data/tables/table_definitions.h"
#include "data/utility_proc.h"
#include "entry/master/company_editor.h"
#include "entry/trip/trip_crew.h"
#include "entry/trip/trip_header.h"
#include "entry/trip/trip_page.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/ui/message_service.h"
#include "tax/data_error_repairs.h"
#include "tax/ifta_run.h"
#include "tax/tax_calc_form.h"
#include "tax/tax_posting.h"
#include "tax/tax_rates.h"
#include "platform/db/snapshot.h"
#include "shell/data_set_restore.h"
#include "shell/disk_backup.h"
#include "shell/disk_restore.h"
#include "shell/drives.h"
#include "shell/work_folder.h"
#include "quiet_messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ledgrix;
using namespace ledgrix::db;

namespace {

// The program's long-lived objects on one data directory.
struct Program {
    explicit Program(const QString& root, const QString& dataDir)
        : session(QDir(root).filePath(QStringLiteral("engine.ini"))) {
        session.addStandardAlias(QStringLiteral("zyn"), dataDir);
        setDefaultSession(&session);
        ui::installMessageService(&messages);
        data::setDataModule(&module);
        data::setDBTools(&tools);
    }
    ~Program() {
        tools.CloseDB();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
        ui::installMessageService(nullptr);
        setDefaultSession(nullptr);
        session.closeDatabases();
    }
    Database& db() { return session.database(QStringLiteral("zyn")); }
    Session session;
    bench::QuietMessages messages;
    data::TzynDataModule module;
    data::TDBTools tools{module};
};

void exec(Database& db, const QString& sql, const Values& values = {}) {
    auto s = db.prepare(sql);
    for (std::size_t i = 0; i < values.size(); ++i) s->bind(static_cast<int>(i) + 1, values[i]);
    while (s->step()) {
    }
}

std::int64_t scalar(Database& db, const QString& sql) {
    auto s = db.prepare(sql);
    return s->step() ? s->column(0).toInt() : -1;
}

// 40 tractors, 400 trips in the first quarter of 2024 through IL, IN and OR.
void generate(Database& db) {
    Transaction t(db, Transaction::Mode::Immediate);
    exec(db, QStringLiteral("INSERT INTO zynCompany (CompanyKey, Name, GroupCodeFrom) VALUES (1, 'Campaign', 'T')"));
    const char* states[] = {"IL", "IN", "OR"};
    int order = 0;
    for (const char* s : states) {
        const QString code = QString::fromLatin1(s);
        exec(db, QStringLiteral("INSERT INTO zynState (StateId, StateName, IFTAEntity, FuelSurchargeTaxFlag, "
                                "TaxWhichMiles, TaxWhichMilesFuel, WDTFlag, IFTASortOrder) VALUES (?, ?, 'Y', 'N', "
                                "'T', 'T', ?, ?)"),
             {Value(code), Value(code), Value(code == QLatin1String("OR") ? "T" : "N"), Value(++order)});
        exec(db, QStringLiteral("INSERT INTO StateTaxRate (StateId, TaxYear, TaxQuarter, EffectiveDate, "
                                "EffectiveDateEnd, TaxRate, TaxRateSetNo) VALUES (?, 2024, 1, ?, ?, '0.455', 1)"),
             {Value(code), Value(Date::fromYmd(2024, 1, 1)), Value(Date::fromYmd(2024, 3, 31))});
    }
    for (int truck = 1; truck <= 40; ++truck) {
        exec(db, QStringLiteral("INSERT INTO zynTruck (TruckKey, TruckID, TaxWeight) VALUES (?, ?, '80000')"),
             {Value(truck), Value(QStringLiteral("T%1").arg(truck))});
        exec(db, QStringLiteral("INSERT INTO StateTruckRate (StateId, TruckKey, TaxYear, TaxQuarter, EffectiveDate, "
                                "EffectiveDateEnd, TaxRateLaden) VALUES ('OR', ?, 2024, 1, ?, ?, '0.1')"),
             {Value(truck), Value(Date::fromYmd(2024, 1, 1)), Value(Date::fromYmd(2024, 3, 31))});
    }
    int mile = 0;
    for (int trip = 1; trip <= 400; ++trip) {
        const Date day = Date::fromYmd(2024, 1 + trip % 3, 1 + trip % 27);
        exec(db, QStringLiteral("INSERT INTO zynTrip (TripKey, TripID, StartDate, EndDate, TruckNo) VALUES (?, ?, ?, ?, ?)"),
             {Value(trip), Value(QString::number(trip)), Value(day), Value(day), Value(1 + trip % 40)});
        for (const char* s : states)
            exec(db, QStringLiteral("INSERT INTO zynTripMileage (MileKey, TripKey, StateID, ItemDate, "
                                    "TaxableMilesLoaded) VALUES (?, ?, ?, ?, '250')"),
                 {Value(++mile), Value(trip), Value(QString::fromLatin1(s)), Value(day)});
        exec(db, QStringLiteral("INSERT INTO zynTripFuel (FuelEntryKey, TripKey, StateID, LogDate, FuelQuantity, "
                                "TaxPaid, ItemCode) VALUES (?, ?, 'IL', ?, '110', '50', 'TF')"),
             {Value(trip), Value(trip), Value(day)});
    }
    t.commit();
}

bool runIfta(Program& p) {
    const tax::IftaRunRequest r =
        bench::quarterRequest(p.db(), 2024, 1, Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 3, 31));
    tax::IftaRun run(p.db(), tax::rateArrays());
    return tax::calculateTelling(run, r).outcome == tax::IftaRunResult::Outcome::Completed;
}

void postAll(Program& p) {
    tax::TaxPosting posting(p.db());
    std::vector<tax::PostingItem> items;
    for (const tax::UnpostedLine& line : posting.unpostedLines()) items.push_back(line.item);
    if (!items.empty()) posting.post(items, QStringLiteral("campaign"));
}

// Data errors for the repairs: 60 trips without any detail row, the miles of
// 150 trips dated before their trip and 10 trips without a tractor.
void addDataErrors(Program& p) {
    Database& db = p.db();
    Transaction t(db, Transaction::Mode::Immediate);
    for (int trip = 401; trip <= 460; ++trip)
        exec(db, QStringLiteral("INSERT INTO zynTrip (TripKey, TripID, StartDate, EndDate, TruckNo) VALUES (?, ?, ?, ?, 1)"),
             {Value(trip), Value(QString::number(trip)), Value(Date::fromYmd(2024, 2, 1)), Value(Date::fromYmd(2024, 2, 2))});
    exec(db, QStringLiteral("UPDATE zynTripMileage SET ItemDate = ? WHERE TripKey <= 150"), {Value(Date::fromYmd(2023, 12, 1))});
    exec(db, QStringLiteral("UPDATE zynTrip SET TruckNo = 0 WHERE TripKey BETWEEN 151 AND 160"));
    t.commit();
    p.tools.RebuildTableKeys();
}

void repairDataErrors(Program&) {
    tax::FindingList list;
    tax::DataErrorRepairs(list).FixDataErrors(tax::CheckRange{});
}

// The rebuild the layout check makes at open of a table with an older layout,
// on the largest trip table.
void rebuildMileage(Program& p) { data::rebuildTable(p.tools, p.module.tripMileageTable); }

// The child's pipe to the campaign: 'g' when the writer's work begins, 'r'
// for each save its logic refused, 'd' when the work has finished.
int g_report = -1;

void report(char what) {
    if (g_report >= 0 && write(g_report, &what, 1) != 1) std::fprintf(stderr, "the campaign's pipe is gone\n");
}

// 20 000 revenue lines in the layout before DriverKey, ItemDesc and
// InvoiceNumber: the next open's layout check rebuilds the table in the
// current layout, keeping every line.
void addOldRevenueLayout(Program& p) {
    Database& db = p.db();
    TableDef old = data::tripRevenueTableDef();
    std::erase_if(old.fields, [](const FieldDef& f) {
        return f.name == QLatin1String("DriverKey") || f.name == QLatin1String("ItemDesc") ||
               f.name == QLatin1String("InvoiceNumber");
    });
    db.createTable(old, Schema::Main, true);
    Transaction t(db, Transaction::Mode::Immediate);
    for (int line = 1; line <= 20000; ++line) {
        const int trip = 1 + line % 400;
        exec(db, QStringLiteral("INSERT INTO zynTripRevenue (RevenueKey, TripKey, ItemDate, RevenueAmount, ItemCode) "
                                "VALUES (?, ?, ?, '125', 'RV')"),
             {Value(line), Value(trip), Value(Date::fromYmd(2024, 1 + trip % 3, 1 + trip % 27))});
    }
    t.commit();
    p.tools.RebuildTableKeys();
}

// Drivers and trailers for the trips the trip save keys.
void addCrews(Program& p) {
    Database& db = p.db();
    Transaction t(db, Transaction::Mode::Immediate);
    for (int key = 1; key <= 20; ++key) {
        exec(db, QStringLiteral("INSERT INTO zynDriver (DriverKey, LastName, FirstName, ActiveFlag) VALUES (?, ?, 'A', 'Y')"),
             {Value(key), Value(QStringLiteral("DRIVER%1").arg(key, 2, 10, QLatin1Char('0')))});
        exec(db, QStringLiteral("INSERT INTO zynTrailer (TrailerKey, TrailerID, ActiveFlag) VALUES (?, ?, 'Y')"),
             {Value(key), Value(QStringLiteral("L%1").arg(key, 2, 10, QLatin1Char('0')))});
    }
    t.commit();
    p.tools.RebuildTableKeys();
}

// 300 new trips keyed as the trip page saves them: Add with an automatic
// number, the header fields, a driver and a trailer from the selection
// lists, then Save (the trip and its lists in one transaction). A refused
// save is reported and its entry dropped; the keying goes on. Trip IDs are
// `idPrefix` and a count (each program keying at once has its own prefix).
void saveTrips(Program& p, const QString& idPrefix = QStringLiteral("W")) {
    data::TzynDataModule& module = p.module;
    data::GlobalPreferences prefs{};
    prefs.CreateTripNoAutomatically = true;
    entry::setGlobalPreferencesTarget(&prefs);
    data::installDatasetRules(module, p.tools);
    // The tables the trip dialog's command opens.
    for (db::Table* table : {&module.TruckTable, &module.TrailerTable, &module.DriverTable, &module.TripTable,
                             &module.TripDriverTable, &module.TripTrailerTable, &module.tripMileageTable,
                             &module.TripFuelTable, &module.TripExpenseTable, &module.TripRevenueTable})
        if (!p.tools.CreateOrOpen(*table)) {
            std::fprintf(stderr, "trip save: cannot open %s: %s\n", qPrintable(table->name()),
                         qPrintable(p.messages.last));
            report('r');
            return;
        }
    module.LoadStateList();
    module.DriverTable.setIndexName(QStringLiteral("LastNameIdx"));
    module.TrailerTable.setIndexName(QStringLiteral("TrailerIDIdx"));
    entry::TripEntryState state;
    entry::TripCrew crew(module, state);
    entry::TripHeader header(module, state, crew, prefs);
    db::Table& trips = module.TripTable;
    trips.first();
    for (int n = 0; n < 300; ++n) {
        const int boxes = p.messages.shown;
        if (header.add() != entry::TripHeader::AddResult::Added) {
            std::fprintf(stderr, "trip save: Add %d refused: %s\n", n + 1, qPrintable(p.messages.last));
            report('r');
            header.discardEntry();
            continue;
        }
        const Date day = Date::fromYmd(2024, 1 + n % 3, 1 + n % 27);
        trips.field(QStringLiteral("TripID")).setValue(Value(idPrefix + QString::number(n)));
        trips.field(QStringLiteral("TruckNo")).setValue(Value(1 + n % 40));
        trips.field(QStringLiteral("StartDate")).setValue(Value(day));
        trips.field(QStringLiteral("EndDate")).setValue(Value(day));
        module.DriverTable.first();
        module.DriverTable.moveBy(n % 20);
        crew.addDriver();
        module.TrailerTable.first();
        module.TrailerTable.moveBy(n % 20);
        crew.addTrailer();
        if (!header.save()) {
            std::fprintf(stderr, "trip save: save %d refused: %s\n", n + 1,
                         p.messages.shown > boxes ? qPrintable(p.messages.last) : "without a message");
            report('r');
            header.discardEntry();
            if (trips.state() != db::Dataset::State::Browse) trips.cancel();
        }
    }
    data::removeDatasetRules(module);
    entry::setGlobalPreferencesTarget(nullptr);
}

// Runs `work` in this process and in a second one forked beside it (part 0
// here, part 1 there), each opening the data set on its own connection.
// Called before this process opened the data set: a connection must not
// cross a fork.
void inTwoProcesses(Program& p, const std::function<void(Program&, int part)>& work) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t sibling = fork();
    const int part = sibling == 0 ? 1 : 0;
    if (p.tools.OpenDB()) work(p, part);
    else std::fprintf(stderr, "part %d: OpenDB failed: %s\n", part, qPrintable(p.tools.lastError()));
    if (sibling == 0) {
        p.session.closeDatabases();
        _exit(0);
    }
    if (sibling > 0) waitpid(sibling, nullptr, 0);
}

void saveTripsTwice(Program& p) {
    inTwoProcesses(p, [](Program& program, int part) {
        saveTrips(program, part == 0 ? QStringLiteral("Wa") : QStringLiteral("Wb"));
    });
}

// The backup writes onto this folder standing for a disk (emptied before each kill).
QString g_backupDisk;

void backUpOnto(Program& p, const QString& disk) {
    shell::BackupOptions options;
    options.sourceDir = p.tools.GetAliasPath(QStringLiteral("zyn"));
    options.entries = {QStringLiteral("ledgrix.sqlite")};
    options.takeNamesLiterally = true;
    options.priority = shell::BackupPriority::Highest;
    shell::FileSystemDrive drive(disk);
    shell::DiskBackup::Callbacks callbacks;
    callbacks.insertDisk = [](int, bool) { return true; };
    shell::DiskBackup().run(options, drive, callbacks);
}

void backUp(Program& p) { backUpOnto(p, g_backupDisk); }

// A kept copy of a data set that its restore did not replace, left after the next start.
const QString StrayProblem = QStringLiteral("stray copy of the data set the restore did not replace");

// The backup the restore writer puts in place (taken once, kept through the kills).
QString g_restoreDisk;

// The name the restore keeps the data set it replaces under.
QString keptName() { return shell::DataSetRestore::keptName(DateTime{Date::fromYmd(2024, 4, 1), TimeOfDay{0}}); }

// The backup is taken before the drivers and trailers are added: the data set
// the restore replaces holds them, the restored one does not.
void prepareRestore(Program& p) {
    QDir(g_restoreDisk).removeRecursively();
    QDir().mkpath(g_restoreDisk);
    backUpOnto(p, g_restoreDisk);
    addCrews(p);
}

void restoreBackup(Program& p) {
    shell::DataSetRestore restore(p.tools.GetAliasPath(QStringLiteral("zyn")));
    const QStringList backups = shell::DataSetRestore::backupsIn(g_restoreDisk);
    if (backups.isEmpty() || !restore.open(backups.front()) ||
        restore.collect(1, backups.front()) != shell::DiskRestore::Result::Restored || !restore.replace(keptName())) {
        std::fprintf(stderr, "restore refused: %s\n", qPrintable(restore.message()));
        report('r');
    }
}

// After the next start's removal of abandoned work, the data set is either
// the one replaced (its drivers there) or the restored one (none); then the
// data set it replaced is kept beside it, whole, with its drivers.
void checkRestore(const QString& dataDir, QStringList& problems) {
    shell::WorkFolder::removeAbandoned(dataDir);
    shell::DataSetRestore::settleKeptCopies(dataDir);
    const std::int64_t drivers = [&] {
        Database live(dataDir);
        return scalar(live, QStringLiteral("SELECT COUNT(*) FROM zynDriver"));
    }();
    if (drivers == 20) {
        if (QFileInfo::exists(QDir(dataDir).filePath(keptName())))
            problems << StrayProblem;
        return;
    }
    if (drivers != 0) {
        problems << QStringLiteral("restore left a data set with %1 of 20 drivers").arg(drivers);
        return;
    }
    const QString kept = QDir(dataDir).filePath(keptName());
    if (!QFileInfo::exists(kept)) {
        problems << QStringLiteral("restore lost the data set it replaced");
        return;
    }
    if (const QStringList damage = integrityProblems(kept); !damage.isEmpty()) {
        problems << QStringLiteral("restore kept a damaged copy of the data set it replaced: ") + damage.front();
        return;
    }
    QTemporaryDir copy;
    QFile::copy(kept, QDir(copy.path()).filePath(QStringLiteral("ledgrix.sqlite")));
    Database replaced(copy.path());
    if (const std::int64_t keptDrivers = scalar(replaced, QStringLiteral("SELECT COUNT(*) FROM zynDriver")); keptDrivers != 20)
        problems << QStringLiteral("restore kept the data set it replaced with %1 of 20 drivers").arg(keptDrivers);
}

// Restores the backup a kill left on the disk folder into `target`: false
// when there is none or it is refused as unfinished (a backup that is neither
// finished nor refused so adds a problem).
bool restoreLeftBackup(const QString& target, QStringList& problems) {
    const QStringList folders = QDir(g_backupDisk).entryList({QStringLiteral("BKP_*")}, QDir::Dirs);
    if (folders.isEmpty()) return false;
    shell::DiskRestore restore;
    const auto result = restore.restore({QDir(g_backupDisk).filePath(folders.front())}, target);
    if (result == shell::DiskRestore::Result::Unfinished) return false;
    if (result == shell::DiskRestore::Result::Restored) return true;
    problems << QStringLiteral("backup neither finished nor refused as unfinished: ") + restore.message();
    return false;
}

void checkInvariants(Database& db, const std::map<QString, std::int64_t>& counts, const QStringList& untouched,
                     QStringList& problems);

// A backup taken while another program wrote: what it left must either be
// refused as unfinished or restore to a sound data set, whose invariants
// hold, as it stood at one moment of the other program's work.
void checkBackupWhileWriting(const QString&, QStringList& problems) {
    QTemporaryDir target;
    if (!restoreLeftBackup(target.path(), problems)) return;
    try {
        Database restored(target.path());
        auto check = restored.prepare(QStringLiteral("PRAGMA integrity_check"));
        if (!check->step() || check->column(0).toString() != QLatin1String("ok"))
            problems << QStringLiteral("backup restores to a damaged data set: ") + check->column(0).toString();
        check.reset();
        QStringList found;
        checkInvariants(restored, {}, {}, found);
        for (const QString& f : found) problems << QStringLiteral("backup restores to a data set with ") + f;
    } catch (const std::exception& e) {
        problems << QStringLiteral("backup restores to a data set that does not open: ") + QString::fromUtf8(e.what());
    }
}

// With nobody else writing, what a killed backup left must either be refused
// as unfinished or restore to a sound data set holding every row of the data
// set (the snapshot is the same rows, not the same bytes).
void checkBackup(const QString& dataDir, QStringList& problems) {
    const int before = static_cast<int>(problems.size());
    checkBackupWhileWriting(dataDir, problems);
    if (problems.size() != before || QDir(g_backupDisk).entryList({QStringLiteral("BKP_*")}, QDir::Dirs).isEmpty())
        return;
    QTemporaryDir target;
    if (!restoreLeftBackup(target.path(), problems)) return;
    Database restored(target.path());
    Database original(dataDir);
    for (const char* table : {"zynTrip", "zynTripMileage", "zynTripFuel", "zynTruck", "zynDriver"}) {
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table);
        auto a = restored.prepare(count);
        auto b = original.prepare(count);
        if (a->step() && b->step() && a->column(0).toInt() != b->column(0).toInt())
            problems << QStringLiteral("backup restores %1 with %2 rows of %3")
                            .arg(QLatin1String(table)).arg(a->column(0).toInt()).arg(b->column(0).toInt());
    }
}

void backUpWhileSaving(Program& p) {
    inTwoProcesses(p, [](Program& program, int part) {
        if (part == 0) backUp(program);
        else saveTrips(program, QStringLiteral("Wb"));
    });
}

struct Writer {
    const char* name;
    std::function<void(Program&)> prepare;  // in the parent, on the base copy
    std::function<void(Program&)> write;    // in the child that is killed
    QStringList untouched;                  // tables whose row count must not change
    std::function<void(const QString& dataDir, QStringList& problems)> check = nullptr;  // what else the kill left
    // The writer opens the data set itself (the open is its work, or it
    // forks a second program first); otherwise the child opens it before
    // the writer starts.
    bool opensItself = false;
};

std::vector<Writer> writers() {
    const QStringList tripTables{QStringLiteral("zynTrip"), QStringLiteral("zynTripMileage"),
                                 QStringLiteral("zynTripFuel"), QStringLiteral("zynTruck")};
    const QStringList masterTables{QStringLiteral("zynTruck"), QStringLiteral("zynDriver"),
                                   QStringLiteral("zynTrailer"), QStringLiteral("zynTripMileage"),
                                   QStringLiteral("zynTripFuel"), QStringLiteral("taxid")};
    return {
        {"trip save", addCrews, [](Program& p) { saveTrips(p); }, masterTables},
        {"IFTA run", nullptr, [](Program& p) { runIfta(p); }, tripTables},
        {"posting", [](Program& p) { runIfta(p); }, postAll, tripTables},
        {"key table rebuild", nullptr, [](Program& p) { p.tools.RebuildTableKeys(); },
         tripTables + QStringList{QStringLiteral("taxid")}},
        {"error repairs", addDataErrors, repairDataErrors, {QStringLiteral("zynTripFuel")}},
        {"table rebuild", nullptr, rebuildMileage, tripTables},
        {"upgrade at open", addOldRevenueLayout, [](Program& p) { p.tools.OpenDB(); },
         tripTables + QStringList{QStringLiteral("zynTripRevenue")}, nullptr, true},
        {"backup", nullptr, backUp, tripTables, checkBackup},
        {"two trip saves", addCrews, saveTripsTwice, masterTables, nullptr, true},
        {"backup while saving", addCrews, backUpWhileSaving, masterTables, checkBackupWhileWriting, true},
        {"restore", prepareRestore, restoreBackup, tripTables, checkRestore, true},
    };
}

// The invariants; each broken one adds a line to `problems`.
void checkInvariants(Database& db, const std::map<QString, std::int64_t>& counts, const QStringList& untouched,
                     QStringList& problems) {
    auto none = [&](const char* what, const char* sql) {
        if (scalar(db, QString::fromLatin1(sql)) != 0) problems << QString::fromLatin1(what);
    };
    none("IFTA lines without their set",
         "SELECT COUNT(*) FROM taxcalculation c WHERE NOT EXISTS (SELECT 1 FROM taxid i WHERE "
         "i.TaxCalculationID = c.TaxCalculationID)");
    none("IFTA set without lines", "SELECT COUNT(*) FROM taxid i WHERE (Posted IS NULL OR Posted <> 1) AND NOT EXISTS "
                                   "(SELECT 1 FROM taxcalculation c WHERE c.TaxCalculationID = i.TaxCalculationID)");
    none("tractor lines without their set",
         "SELECT COUNT(*) FROM truckcalculation c WHERE NOT EXISTS (SELECT 1 FROM truckcalcid i WHERE "
         "i.TruckCalculationID = c.TruckCalculationID)");
    none("history lines without their header",
         "SELECT COUNT(*) FROM taxHistoryDetail d WHERE NOT EXISTS (SELECT 1 FROM taxHistory h WHERE "
         "h.PostingCode = d.PostingCode)");
    none("history header without lines", "SELECT COUNT(*) FROM taxHistory h WHERE NOT EXISTS (SELECT 1 FROM "
                                         "taxHistoryDetail d WHERE d.PostingCode = h.PostingCode)");
    none("posted set still holding lines",
         "SELECT COUNT(*) FROM taxid i WHERE Posted = 1 AND EXISTS (SELECT 1 FROM taxcalculation c WHERE "
         "c.TaxCalculationID = i.TaxCalculationID)");
    none("trip marks without a set",
         "SELECT COUNT(*) FROM zynTripMileage WHERE TaxCalc = 1 AND NOT EXISTS (SELECT 1 FROM taxid)");
    none("fuel marks without a set",
         "SELECT COUNT(*) FROM zynTripFuel WHERE TaxCalc = 1 AND NOT EXISTS (SELECT 1 FROM taxid)");
    none("tractor-calculation marks without a tractor set",
         "SELECT CASE WHEN EXISTS (SELECT 1 FROM truckcalcid) THEN 0 ELSE (SELECT COUNT(*) FROM zynTripMileage "
         "WHERE TruckCalc = 1) + (SELECT COUNT(*) FROM zynTripFuel WHERE TruckCalc = 1) END");
    none("tractor set without lines",
         "SELECT COUNT(*) FROM truckcalcid i WHERE (Posted IS NULL OR Posted <> 1) AND NOT EXISTS "
         "(SELECT 1 FROM truckcalculation c WHERE c.TruckCalculationID = i.TruckCalculationID)");
    none("posted tractor set still holding lines",
         "SELECT COUNT(*) FROM truckcalcid i WHERE Posted = 1 AND EXISTS (SELECT 1 FROM truckcalculation c WHERE "
         "c.TruckCalculationID = i.TruckCalculationID)");
    none("state lines without their set",
         "SELECT COUNT(*) FROM statecalculation c WHERE NOT EXISTS (SELECT 1 FROM statecalcid i WHERE "
         "i.TaxCalculationID = c.TaxCalculationID AND i.StateId = c.StateId)");
    // A weight-distance state without miles may keep a set without lines
    // (New Mexico here: no tractor has a rate); one with miles may not.
    none("state set without lines",
         "SELECT COUNT(*) FROM statecalcid i WHERE (Posted IS NULL OR Posted <> 1) AND NOT EXISTS "
         "(SELECT 1 FROM statecalculation c WHERE c.TaxCalculationID = i.TaxCalculationID AND c.StateId = i.StateId) "
         "AND EXISTS (SELECT 1 FROM zynTripMileage m WHERE m.StateID = i.StateId)");
    none("tractor history lines without their header",
         "SELECT COUNT(*) FROM truckHistoryDetail d WHERE NOT EXISTS (SELECT 1 FROM truckHistory h WHERE "
         "h.PostingCode = d.PostingCode)");
    none("tractor history header without lines",
         "SELECT COUNT(*) FROM truckHistory h WHERE NOT EXISTS (SELECT 1 FROM truckHistoryDetail d WHERE "
         "d.PostingCode = h.PostingCode)");
    none("state history lines without their header",
         "SELECT COUNT(*) FROM statecalcHistoryDetail d WHERE NOT EXISTS (SELECT 1 FROM statecalcHistory h WHERE "
         "h.PostingCode = d.PostingCode)");
    none("state history header without lines",
         "SELECT COUNT(*) FROM statecalcHistory h WHERE NOT EXISTS (SELECT 1 FROM statecalcHistoryDetail d WHERE "
         "d.PostingCode = h.PostingCode)");
    for (const char* lines : {"zynTripDriver", "zynTripTrailer", "zynTripMileage", "zynTripFuel", "zynTripRevenue"})
        if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 l WHERE NOT EXISTS (SELECT 1 FROM zynTrip t WHERE "
                                      "t.TripKey = l.TripKey)").arg(QString::fromLatin1(lines))) != 0)
            problems << QString::fromLatin1(lines) + QStringLiteral(" rows without their trip");
    none("keyed trip without its driver or trailer",
         "SELECT COUNT(*) FROM zynTrip t WHERE TripID LIKE 'W%' AND (NOT EXISTS (SELECT 1 FROM zynTripDriver d "
         "WHERE d.TripKey = t.TripKey) OR NOT EXISTS (SELECT 1 FROM zynTripTrailer l WHERE l.TripKey = t.TripKey))");
    for (const QString& table : untouched) {
        const auto it = counts.find(table);
        if (it != counts.end() && scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + table) != it->second)
            problems << table + QStringLiteral(" row count changed");
    }
}

bool copyDataSet(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::remove(QDir(to).filePath(name));
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name))) return false;
    }
    return true;
}

// Reads what the child has sent so far without waiting (all of it once the
// child is gone): counts its refused saves and notes whether it finished.
bool drain(int fd, int& refused, bool& finished) {
    char buffer[256];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return finished;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == 'r') ++refused;
            if (buffer[i] == 'd') finished = true;
        }
    }
}

// Reaps the child and every process it left (a second program it forked
// comes to this process, the subreaper, when the child dies).
void reapAll() {
    for (;;) {
        const pid_t pid = waitpid(-1, nullptr, 0);
        if (pid > 0) continue;
        if (errno == EINTR) continue;
        return;  // ECHILD: none left
    }
}

std::uint32_t campaignSeed() {
    bool ok = false;
    const std::uint32_t set = qEnvironmentVariable("LEDGRIX_CRASH_SEED").toUInt(&ok);
    if (ok) return set;
    return static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int kills = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // The second program a writer forks comes here when its parent is killed.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    QTemporaryDir root;
    g_backupDisk = QDir(root.path()).filePath(QStringLiteral("disk"));
    g_restoreDisk = QDir(root.path()).filePath(QStringLiteral("restore-disk"));
    const QString base = QDir(root.path()).filePath(QStringLiteral("base"));
    QDir().mkpath(base);
    {
        Program p(root.path(), base);
        if (!p.tools.OpenDB()) {
            std::fprintf(stderr, "OpenDB failed: %s\n", qPrintable(p.tools.lastError()));
            return 1;
        }
        generate(p.db());
        p.tools.RebuildTableKeys();
        p.db().checkpoint();
    }
    const std::uint32_t seed = campaignSeed();
    std::mt19937 rng(seed);
    std::printf("seed %u (LEDGRIX_CRASH_SEED=%u runs these moments again)\n", seed, seed);
    std::printf("%-20s %6s %8s %8s %8s %13s %8s %7s\n", "writer", "kills", "in write", "corrupt", "partial",
                "false alarms", "refused", "strays");
    int failures = 0;
    const std::vector<Writer> all = writers();
    // A writer's whole name picks that writer alone; a part of names, every writer it is part of.
    const bool exact = std::any_of(all.begin(), all.end(), [&](const Writer& w) {
        return only.compare(QLatin1String(w.name), Qt::CaseInsensitive) == 0;
    });
    for (const Writer& w : all) {
        const QString name = QString::fromLatin1(w.name);
        if (!only.isEmpty() && (exact ? name.compare(only, Qt::CaseInsensitive) != 0
                                      : !name.contains(only, Qt::CaseInsensitive)))
            continue;
        const QString prepared = QDir(root.path()).filePath(QStringLiteral("prepared"));
        QDir(prepared).removeRecursively();
        copyDataSet(base, prepared);
        std::map<QString, std::int64_t> before;
        double fullMs = 0;
        {
            Program p(root.path(), prepared);
            p.tools.OpenDB();
            if (w.prepare) w.prepare(p);
            for (const QString& t : w.untouched) before[t] = scalar(p.db(), QStringLiteral("SELECT COUNT(*) FROM ") + t);
            p.db().checkpoint();
        }
        {
            // One uninterrupted run on a scratch copy, in a child as the
            // kills' runs, sets the window the kills fall in; its data set
            // must hold every invariant.
            const QString scratch = QDir(root.path()).filePath(QStringLiteral("scratch"));
            QDir(scratch).removeRecursively();
            copyDataSet(prepared, scratch);
            QDir(g_backupDisk).removeRecursively();
            QDir().mkpath(g_backupDisk);
            // The child times the writer's own work, from where the kills' moments count.
            int timing[2];
            if (pipe(timing) != 0) return 2;
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t child = fork();
            if (child == 0) {
                close(timing[0]);
                {
                    Program p(root.path(), scratch);
                    QElapsedTimer timer;
                    if (w.opensItself || p.tools.OpenDB()) {
                        timer.start();
                        w.write(p);
                    }
                    const std::int64_t ns = timer.isValid() ? timer.nsecsElapsed() : 0;
                    if (write(timing[1], &ns, sizeof ns) != sizeof ns) _exit(2);
                }
                _exit(0);
            }
            close(timing[1]);
            std::int64_t ns = 0;
            if (read(timing[0], &ns, sizeof ns) != sizeof ns) std::fprintf(stderr, "%s: the timing run failed\n", w.name);
            close(timing[0]);
            reapAll();
            fullMs = static_cast<double>(ns) / 1e6;
            QStringList problems;
            Program p(root.path(), scratch);
            checkInvariants(p.db(), before, w.untouched, problems);
            if (w.check) w.check(scratch, problems);
            for (const QString& problem : problems)
                std::fprintf(stderr, "%s, uninterrupted: %s\n", w.name, qPrintable(problem));
            std::fprintf(stderr, "%s: the uninterrupted run took %.0f ms\n", w.name, fullMs);
        }
        int corrupt = 0, partial = 0, alarms = 0, inWrite = 0, refused = 0, strays = 0;
        std::uniform_real_distribution<double> moment(0.0, fullMs * 1.2 + 5.0);
        const QString work = QDir(root.path()).filePath(QStringLiteral("work"));
        for (int k = 0; k < kills; ++k) {
            QDir(work).removeRecursively();
            copyDataSet(prepared, work);
            QDir(g_backupDisk).removeRecursively();
            QDir().mkpath(g_backupDisk);
            std::fflush(stdout);
            std::fflush(stderr);
            int pipeFds[2];
            if (pipe(pipeFds) != 0) return 2;
            const pid_t child = fork();
            if (child == 0) {
                close(pipeFds[0]);
                g_report = pipeFds[1];
                {
                    Program p(root.path(), work);
                    const bool opened = w.opensItself || p.tools.OpenDB();
                    // The kill's moment is counted from here: the writer's own work.
                    report('g');
                    if (opened) w.write(p);
                    report('d');
                }
                _exit(0);
            }
            close(pipeFds[1]);
            char go = 0;
            if (read(pipeFds[0], &go, 1) != 1) std::fprintf(stderr, "%s kill %d: the child did not start\n", w.name, k + 1);
            fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
            usleep(static_cast<useconds_t>(moment(rng) * 1000.0));
            bool finished = false;
            drain(pipeFds[0], refused, finished);
            kill(child, SIGKILL);
            reapAll();
            if (!finished) ++inWrite;
            bool ignored = false;
            drain(pipeFds[0], refused, ignored);
            close(pipeFds[0]);

            QStringList problems;
            {
                Program p(root.path(), work);
                try {
                    auto check = p.db().prepare(QStringLiteral("PRAGMA integrity_check"));
                    if (!check->step() || check->column(0).toString() != QLatin1String("ok")) ++corrupt;
                    check.reset();
                    checkInvariants(p.db(), before, w.untouched, problems);
                    if (p.tools.KeyTableIntegrityIsBad()) problems << QStringLiteral("counter below its highest key");
                    if (w.check) w.check(work, problems);
                    strays += static_cast<int>(problems.count(StrayProblem));
                    if (!problems.isEmpty()) ++partial;
                    if (!p.tools.OpenDB() || p.messages.shown > 0) ++alarms;
                } catch (const std::exception& e) {
                    ++corrupt;
                    problems << QString::fromUtf8(e.what());
                }
            }
            for (const QString& problem : problems) std::fprintf(stderr, "%s kill %d: %s\n", w.name, k + 1, qPrintable(problem));
        }
        std::printf("%-20s %6d %8d %8d %8d %13d %8d %7d\n", w.name, kills, inWrite, corrupt, partial, alarms, refused,
                    strays);
        failures += corrupt + partial + alarms + refused;
    }
    return failures == 0 ? 0 : 1;
}
