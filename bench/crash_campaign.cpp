// Crash campaign: for each writer, copies a generated data set, starts the
// writer in a child process, kills it with SIGKILL at a random moment, and
// checks what the kill left behind:
//   corrupt      PRAGMA integrity_check is not "ok" or the file does not open
//   partial      a program invariant broke: a set header without its lines or
//                lines without their header, marks without a set, a counter
//                below its table's highest key, a table the writer does not
//                touch whose row count changed
//   false alarm  the next OpenDB shows any box (the key-table box above all)
// Usage: ledgrix_crash_campaign [kills per writer = 100] [writer name part]
// A writer is one entry of writers() below.

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/table_rebuild.h"
#include "data/utility_proc.h"
#include "entry/company_editor.h"
#include "entry/trip_crew.h"
#include "entry/trip_header.h"
#include "entry/trip_page.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/ui/message_service.h"
#include "tax/data_error_repairs.h"
#include "tax/ifta_run.h"
#include "tax/tax_posting.h"
#include "tax/tax_rates.h"
#include "shell/disk_backup.h"
#include "shell/disk_restore.h"
#include "shell/drives.h"
#include "quiet_messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>
#include <random>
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
    Transaction t(db);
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
    tax::IftaRunRequest r;
    r.PeriodType = QLatin1Char('Q');
    r.PeriodNumber = 1;
    r.TaxYear = 2024;
    r.StartDate = Date::fromYmd(2024, 1, 1);
    r.EndDate = Date::fromYmd(2024, 3, 31);
    r.Scope = tax::CalcScope::StatesAndTractors;
    r.Entries = tax::EntryDates::read(p.db());
    return tax::IftaRun(p.db(), tax::rateArrays()).run(r).outcome == tax::IftaRunResult::Outcome::Completed;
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
    Transaction t(db);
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

// Drivers and trailers for the trips the trip save keys.
void addCrews(Program& p) {
    Database& db = p.db();
    Transaction t(db);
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
// lists, then Save (the trip and its lists in one transaction).
void saveTrips(Program& p) {
    data::TzynDataModule& module = p.module;
    data::GlobalPreferences prefs{};
    prefs.CreateTripNoAutomatically = true;
    entry::setGlobalPreferencesTarget(&prefs);
    data::installDatasetRules(module, p.tools);
    // The tables the trip dialog's command opens.
    for (db::Table* table : {&module.TruckTable, &module.TrailerTable, &module.DriverTable, &module.TripTable,
                             &module.TripDriverTable, &module.TripTrailerTable, &module.tripMileageTable,
                             &module.TripFuelTable, &module.TripExpenseTable, &module.TripRevenueTable})
        if (!p.tools.CreateOrOpen(*table)) return;
    module.LoadStateList();
    module.DriverTable.setIndexName(QStringLiteral("LastNameIdx"));
    module.TrailerTable.setIndexName(QStringLiteral("TrailerIDIdx"));
    entry::TripEntryState state;
    entry::TripCrew crew(module, state);
    entry::TripHeader header(module, state, crew, prefs);
    db::Table& trips = module.TripTable;
    trips.first();
    for (int n = 0; n < 300; ++n) {
        if (header.add() != entry::TripHeader::AddResult::Added) break;
        const Date day = Date::fromYmd(2024, 1 + n % 3, 1 + n % 27);
        trips.field(QStringLiteral("TripID")).setValue(Value(QStringLiteral("W%1").arg(n)));
        trips.field(QStringLiteral("TruckNo")).setValue(Value(1 + n % 40));
        trips.field(QStringLiteral("StartDate")).setValue(Value(day));
        trips.field(QStringLiteral("EndDate")).setValue(Value(day));
        module.DriverTable.first();
        module.DriverTable.moveBy(n % 20);
        crew.addDriver();
        module.TrailerTable.first();
        module.TrailerTable.moveBy(n % 20);
        crew.addTrailer();
        if (!header.save()) break;
    }
    data::removeDatasetRules(module);
    entry::setGlobalPreferencesTarget(nullptr);
}

// The backup writes onto this folder standing for a disk (emptied before each kill).
QString g_backupDisk;

void backUp(Program& p) {
    shell::BackupOptions options;
    options.sourceDir = p.tools.GetAliasPath(QStringLiteral("zyn"));
    options.entries = {QStringLiteral("ledgrix.sqlite")};
    options.takeNamesLiterally = true;
    options.priority = shell::BackupPriority::Highest;
    shell::FileSystemDrive drive(g_backupDisk);
    shell::DiskBackup::Callbacks callbacks;
    callbacks.insertDisk = [](int, bool) { return true; };
    shell::DiskBackup().run(options, drive, callbacks);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a killed backup left must either be refused as unfinished or restore
// to the very bytes of the data file.
void checkBackup(const QString& dataDir, QStringList& problems) {
    const QStringList folders = QDir(g_backupDisk).entryList({QStringLiteral("BKP_*")}, QDir::Dirs);
    if (folders.isEmpty()) return;
    QTemporaryDir target;
    shell::DiskRestore restore;
    const auto result = restore.restore({QDir(g_backupDisk).filePath(folders.front())}, target.path());
    if (result == shell::DiskRestore::Result::Unfinished) return;
    if (result != shell::DiskRestore::Result::Restored)
        problems << QStringLiteral("backup neither finished nor refused as unfinished: ") + restore.message();
    else if (fileBytes(QDir(target.path()).filePath(QStringLiteral("ledgrix.sqlite"))) !=
             fileBytes(QDir(dataDir).filePath(QStringLiteral("ledgrix.sqlite"))))
        problems << QStringLiteral("backup restores to a different file");
}

struct Writer {
    const char* name;
    std::function<void(Program&)> prepare;  // in the parent, on the base copy
    std::function<void(Program&)> write;    // in the child that is killed
    QStringList untouched;                  // tables whose row count must not change
    std::function<void(const QString& dataDir, QStringList& problems)> check = nullptr;  // what else the kill left
};

std::vector<Writer> writers() {
    const QStringList tripTables{QStringLiteral("zynTrip"), QStringLiteral("zynTripMileage"),
                                 QStringLiteral("zynTripFuel"), QStringLiteral("zynTruck")};
    const QStringList masterTables{QStringLiteral("zynTruck"), QStringLiteral("zynDriver"),
                                   QStringLiteral("zynTrailer"), QStringLiteral("zynTripMileage"),
                                   QStringLiteral("zynTripFuel"), QStringLiteral("taxid")};
    return {
        {"trip save", addCrews, saveTrips, masterTables},
        {"IFTA run", nullptr, [](Program& p) { runIfta(p); }, tripTables},
        {"posting", [](Program& p) { runIfta(p); }, postAll, tripTables},
        {"key table rebuild", nullptr, [](Program& p) { p.tools.RebuildTableKeys(); },
         tripTables + QStringList{QStringLiteral("taxid")}},
        {"error repairs", addDataErrors, repairDataErrors, {QStringLiteral("zynTripFuel")}},
        {"table rebuild", nullptr, rebuildMileage, tripTables},
        {"backup", nullptr, backUp, tripTables, checkBackup},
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
    for (const char* lines : {"zynTripDriver", "zynTripTrailer", "zynTripMileage", "zynTripFuel"})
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

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int kills = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir root;
    g_backupDisk = QDir(root.path()).filePath(QStringLiteral("disk"));
    const QString base = QDir(root.path()).filePath(QStringLiteral("base"));
    QDir().mkpath(base);
    std::map<QString, std::int64_t> counts;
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
    std::mt19937 rng(20240515);
    std::printf("%-20s %6s %8s %8s %13s\n", "writer", "kills", "corrupt", "partial", "false alarms");
    int failures = 0;
    for (const Writer& w : writers()) {
        if (!only.isEmpty() && !QString::fromLatin1(w.name).contains(only, Qt::CaseInsensitive)) continue;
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
            // One uninterrupted run on a scratch copy sets the window the kills fall in.
            const QString scratch = QDir(root.path()).filePath(QStringLiteral("scratch"));
            QDir(scratch).removeRecursively();
            copyDataSet(prepared, scratch);
            Program p(root.path(), scratch);
            p.tools.OpenDB();
            QElapsedTimer timer;
            timer.start();
            w.write(p);
            fullMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        }
        int corrupt = 0, partial = 0, alarms = 0;
        std::uniform_real_distribution<double> moment(0.0, fullMs * 1.2 + 5.0);
        const QString work = QDir(root.path()).filePath(QStringLiteral("work"));
        for (int k = 0; k < kills; ++k) {
            QDir(work).removeRecursively();
            copyDataSet(prepared, work);
            QDir(g_backupDisk).removeRecursively();
            QDir().mkpath(g_backupDisk);
            std::fflush(stdout);
            int ready[2];
            if (pipe(ready) != 0) return 2;
            const pid_t child = fork();
            if (child == 0) {
                close(ready[0]);
                {
                    Program p(root.path(), work);
                    const bool opened = p.tools.OpenDB();
                    // The kill's moment is counted from here: the writer's own work.
                    const char go = 1;
                    if (write(ready[1], &go, 1) != 1) _exit(2);
                    if (opened) w.write(p);
                }
                _exit(0);
            }
            close(ready[1]);
            char go = 0;
            if (read(ready[0], &go, 1) != 1) std::fprintf(stderr, "%s kill %d: the child did not start\n", w.name, k + 1);
            close(ready[0]);
            usleep(static_cast<useconds_t>(moment(rng) * 1000.0));
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);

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
                    if (!problems.isEmpty()) ++partial;
                    if (!p.tools.OpenDB() || p.messages.shown > 0) ++alarms;
                } catch (const std::exception& e) {
                    ++corrupt;
                    problems << QString::fromUtf8(e.what());
                }
            }
            for (const QString& problem : problems) std::fprintf(stderr, "%s kill %d: %s\n", w.name, k + 1, qPrintable(problem));
        }
        std::printf("%-20s %6d %8d %8d %13d\n", w.name, kills, corrupt, partial, alarms);
        failures += corrupt + partial + alarms;
    }
    return failures == 0 ? 0 : 1;
}
