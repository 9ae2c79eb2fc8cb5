// Backup and restore of the 500-tractor fleet's data set (gzip parts on one
// large disk), while another process saves a trip with its driver and trailer
// every few milliseconds: how long the data set's copy takes, how long that
// writer's saves wait meanwhile, backup and restore times, and the peak memory
// of each. Target: the copy of a 300 MB data set holds no writer for more
// than about 1 s. Beside them, in the same run and on the same data set, the
// plain tools: SQLite's shell `.backup` and `gzip -1` against the backup
// (goal: within 1.0x), `gunzip` and the shell's `integrity_check` against the
// restore (goal: within 1.0x). Without the sqlite3 shell or gzip the
// comparison is left out. LEDGRIX_BENCH_FLEET=<folder> keeps the generated
// data set there and takes it from there on the next run.
#include "bench.h"
#include "fleet.h"

#include "platform/db/database.h"
#include "platform/db/value.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "shell/data_set_restore.h"
#include "shell/disk_backup.h"
#include "shell/drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ledgrix::bench {
namespace {

// Peak resident memory since the last resetPeak(), in MB (Linux's VmHWM).
double peakMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// CPU time of this process (all threads), in milliseconds.
double cpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Runs `program` with `arguments` (its output into `output` when given) and
// gives its wall time in ms; a negative time when it fails.
double timedRun(const QString& program, const QStringList& arguments, const QString& output = QString()) {
    QProcess process;
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    const double start = nowMs();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return nowMs() - start;
}

struct PlainTimes {
    double backupMs = -1, gzipMs = -1, gunzipMs = -1, checkMs = -1;
    bool ok() const { return backupMs >= 0 && gzipMs >= 0 && gunzipMs >= 0 && checkMs >= 0; }
};

// The plain tools on the data set in `dataDir` (no program has it open):
// `.backup` and `gzip -1` of the copy; `gunzip` of that and the shell's
// integrity_check of the unpacked file. Work files go to `scratch`.
PlainTimes plainTools(const QString& dataDir, const QString& scratch) {
    PlainTimes times;
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    if (shell.isEmpty() || gzip.isEmpty()) {
        note(QStringLiteral("plain tools: the sqlite3 shell or gzip is not installed (scripts/install-deps.sh "
                            "installs them); the comparison is left out"));
        return times;
    }
    const QString live = QDir(dataDir).filePath(QLatin1String(db::Database::FileName));
    const QString copy = QDir(scratch).filePath(QStringLiteral("plain.sqlite"));
    const QString packed = copy + QStringLiteral(".gz");
    const QString unpacked = QDir(scratch).filePath(QStringLiteral("unpacked.sqlite"));
    times.backupMs = timedRun(shell, {live, QStringLiteral(".backup '%1'").arg(copy)});
    times.gzipMs = timedRun(gzip, {QStringLiteral("-1"), QStringLiteral("-c"), copy}, packed);
    times.gunzipMs = timedRun(gzip, {QStringLiteral("-d"), QStringLiteral("-c"), packed}, unpacked);
    times.checkMs = timedRun(shell, {unpacked, QStringLiteral("PRAGMA integrity_check")});
    for (const QString& file : {copy, packed, unpacked})
        QFile::remove(file);
    return times;
}

struct Save {
    double startMs = 0;
    double waitMs = 0;
};

// The child: saves trips from `firstKey` on until killed, each in its own
// transaction, checkpointing as the idle program does, and appends each
// save's start and duration to the file `fd`.
[[noreturn]] void writeTrips(const QString& dataDir, int firstKey, int fd) {
    db::Database db(dataDir);
    auto trip = db.prepare(QStringLiteral("INSERT INTO zynTrip (TripKey, TripID, TruckNo, StartDate, EndDate) "
                                          "VALUES (?, 'W', 1, '2025-01-05', '2025-01-09')"));
    auto driver = db.prepare(QStringLiteral("INSERT INTO zynTripDriver (TripDriverNo, TripKey, DriverKey) VALUES (?, ?, 1)"));
    auto trailer = db.prepare(QStringLiteral("INSERT INTO zynTripTrailer (TripTrailerNo, TripKey, TrailerKey) VALUES (?, ?, 1)"));
    for (int key = firstKey;; ++key) {
        Save save;
        save.startMs = nowMs();
        {
            db::Transaction transaction(db, db::Transaction::Mode::Immediate);
            for (auto* statement : {trip.get(), driver.get(), trailer.get()}) {
                statement->reset();
                statement->bind(1, db::Value(key));
                if (statement != trip.get())
                    statement->bind(2, db::Value(key));
                statement->step();
            }
            transaction.commit();
        }
        save.waitMs = nowMs() - save.startMs;
        if (key % 50 == 0)
            db.execute(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        if (::write(fd, &save, sizeof save) != static_cast<ssize_t>(sizeof save))
            ::_exit(1);
        ::usleep(2000);
    }
}

struct ProgramTimes {
    double backupMs = -1, copyMs = 0, checkMs = 0, compressMs = 0, partsMs = 0, restoreMs = -1;
    double backupCpuMs = 0, backupPeakMb = 0, restorePeakMb = 0;
};

// The program's backup of the data set in `dataDir` onto one large disk in
// `diskDir`, then its restore in place of that same data set (which stays as
// it was: the backup holds its rows); the data set the restore kept aside is
// removed again.
ProgramTimes programRound(const QString& dataDir, const QString& diskDir) {
    ProgramTimes times;
    double copyStart = 0, copyEnd = 0, checkEnd = 0, compressEnd = 0;
    shell::DiskBackup backup;
    shell::BackupOptions options;
    options.sourceDir = dataDir;
    options.entries = {QString::fromLatin1(db::Database::FileName)};
    options.priority = shell::BackupPriority::Highest;
    shell::FileSystemDrive drive(diskDir);
    shell::DiskBackup::Callbacks callbacks;
    callbacks.insertDisk = [](int, bool) { return true; };
    callbacks.phase = [&](const QString& text) {
        if (text == QLatin1String("Copying the data set..."))
            copyStart = nowMs();
        else if (text == QLatin1String("Copying files....") && compressEnd == 0)
            compressEnd = nowMs();
    };
    callbacks.snapshotTaken = [&] { copyEnd = nowMs(); };
    callbacks.checkDone = [&] { checkEnd = nowMs(); };
    resetPeak();
    const double cpuStart = cpuMs();
    const double start = nowMs();
    const shell::DiskBackup::Result result = backup.run(options, drive, callbacks);
    const double backupMs = nowMs() - start;
    times.backupCpuMs = cpuMs() - cpuStart;
    times.backupPeakMb = peakMb();
    if (result != shell::DiskBackup::Result::Completed) {
        note(QStringLiteral("backup failed: ") + backup.failure());
        return times;
    }
    times.backupMs = backupMs;
    times.copyMs = copyEnd - copyStart;
    times.checkMs = checkEnd - copyEnd;
    times.compressMs = compressEnd - copyEnd;
    times.partsMs = start + backupMs - compressEnd;

    const QString folder = QDir(diskDir).filePath(backup.backupFolder());
    resetPeak();
    const double restoreStart = nowMs();
    QString kept;
    {
        shell::DataSetRestore restore(dataDir);
        const bool restored = restore.open(folder) && restore.collect(1, folder) == shell::DiskRestore::Result::Restored &&
                              restore.replace(shell::DataSetRestore::keptName(ui::dateFormat().now()));
        if (!restored) {
            note(QStringLiteral("restore failed: ") + restore.message());
            return times;
        }
        kept = restore.keptFile();
    }
    times.restoreMs = nowMs() - restoreStart;
    times.restorePeakMb = peakMb();
    QFile::remove(kept);
    QDir(folder).removeRecursively();
    return times;
}

// The largest trip key of the data set in `dataDir`.
int lastTripKey(const QString& dataDir) {
    db::Database db(dataDir);
    auto statement = db.prepare(QStringLiteral("SELECT MAX(TripKey) FROM zynTrip"));
    return statement->step() ? static_cast<int>(statement->columnInt64(0)) : 0;
}

void runBackup(const Options& options) {
    ui::ScriptedMessageService boxes;
    const int tractors = std::clamp(options.rows / 400, 1, 500);
    // LEDGRIX_BENCH_FLEET names a folder that keeps the generated fleet's
    // data set between runs: it is copied from there when an earlier run left it.
    const QString kept = qEnvironmentVariable("LEDGRIX_BENCH_FLEET");
    const QString keptFile =
        kept.isEmpty() ? QString() : QDir(kept).filePath(QStringLiteral("fleet-%1.sqlite").arg(tractors));
    const double generateStart = nowMs();
    std::unique_ptr<FleetDataSet> fleet;
    QTemporaryDir copied;
    QString dataDir;
    if (!keptFile.isEmpty() && QFileInfo::exists(keptFile)) {
        dataDir = QDir(copied.path()).filePath(QStringLiteral("data"));
        QDir().mkpath(dataDir);
        QFile::copy(keptFile, QDir(dataDir).filePath(QLatin1String(db::Database::FileName)));
    } else {
        fleet = std::make_unique<FleetDataSet>(tractors);
        dataDir = fleet->database().directory();
        addMoneyLines(fleet->database());
        fleet->tools.CloseDB();
        db::defaultSession().closeDatabases();
        if (!keptFile.isEmpty()) {
            QDir().mkpath(kept);
            QFile::copy(QDir(dataDir).filePath(QLatin1String(db::Database::FileName)), keptFile);
        }
    }
    const int lastTrip = lastTripKey(dataDir);
    db::defaultSession().closeDatabases();
    const double dataMb =
        static_cast<double>(QFileInfo(QDir(dataDir).filePath(QLatin1String(db::Database::FileName))).size()) / 1048576.0;
    note(QStringLiteral("data set: %1 tractors, %2 trips, %3 MB (%4 in %5 s)")
             .arg(tractors)
             .arg(lastTrip)
             .arg(dataMb, 0, 'f', 1)
             .arg(fleet ? QStringLiteral("generated") : QStringLiteral("copied from ") + keptFile)
             .arg((nowMs() - generateStart) / 1000.0, 0, 'f', 1));

    QTemporaryDir disk;
    // The machines are shared and their speed changes from one second to the
    // next: the plain tools and the program take turns, and the best of each
    // is compared (LEDGRIX_BENCH_ROUNDS, default 2).
    const int rounds = std::max(1, qEnvironmentVariableIntValue("LEDGRIX_BENCH_ROUNDS") > 0
                                       ? qEnvironmentVariableIntValue("LEDGRIX_BENCH_ROUNDS")
                                       : 2);
    PlainTimes bestPlain;
    ProgramTimes bestProgram;
    auto better = [](double candidate, double best) { return candidate >= 0 && (best < 0 || candidate < best); };
    for (int r = 1; r <= rounds; ++r) {
        const PlainTimes plain = plainTools(dataDir, disk.path());
        if (plain.ok())
            note(QStringLiteral("round %1, plain tools: sqlite3 .backup %2 s, gzip -1 %3 s; gunzip %4 s, "
                                "integrity_check %5 s")
                     .arg(r)
                     .arg(plain.backupMs / 1000.0, 0, 'f', 2)
                     .arg(plain.gzipMs / 1000.0, 0, 'f', 2)
                     .arg(plain.gunzipMs / 1000.0, 0, 'f', 2)
                     .arg(plain.checkMs / 1000.0, 0, 'f', 2));
        const ProgramTimes program = programRound(dataDir, disk.path());
        if (program.backupMs < 0 || program.restoreMs < 0)
            return;
        note(QStringLiteral("round %1, program: backup %2 s (copy through SQLite %3 s, then side by side its "
                            "integrity check %4 s and gzip %5 s; parts to the disk %6 s; CPU %7 s, peak %8 MB); "
                            "restore %9 s (peak %10 MB)")
                 .arg(r)
                 .arg(program.backupMs / 1000.0, 0, 'f', 2)
                 .arg(program.copyMs / 1000.0, 0, 'f', 2)
                 .arg(program.checkMs / 1000.0, 0, 'f', 2)
                 .arg(program.compressMs / 1000.0, 0, 'f', 2)
                 .arg(program.partsMs / 1000.0, 0, 'f', 2)
                 .arg(program.backupCpuMs / 1000.0, 0, 'f', 2)
                 .arg(program.backupPeakMb, 0, 'f', 0)
                 .arg(program.restoreMs / 1000.0, 0, 'f', 2)
                 .arg(program.restorePeakMb, 0, 'f', 0));
        if (plain.ok()) {
            if (better(plain.backupMs + plain.gzipMs, bestPlain.ok() ? bestPlain.backupMs + bestPlain.gzipMs : -1)) {
                bestPlain.backupMs = plain.backupMs;
                bestPlain.gzipMs = plain.gzipMs;
            }
            if (better(plain.gunzipMs + plain.checkMs,
                       bestPlain.gunzipMs >= 0 ? bestPlain.gunzipMs + bestPlain.checkMs : -1)) {
                bestPlain.gunzipMs = plain.gunzipMs;
                bestPlain.checkMs = plain.checkMs;
            }
        }
        if (better(program.backupMs, bestProgram.backupMs))
            bestProgram.backupMs = program.backupMs;
        if (better(program.restoreMs, bestProgram.restoreMs))
            bestProgram.restoreMs = program.restoreMs;
    }
    if (bestPlain.ok()) {
        report("backup vs sqlite3 .backup + gzip -1 (goal 1.0)", bestProgram.backupMs,
               bestPlain.backupMs + bestPlain.gzipMs);
        report("restore vs gunzip + integrity_check (goal 1.0)", bestProgram.restoreMs,
               bestPlain.gunzipMs + bestPlain.checkMs);
    }

    // A backup while another process saves a trip every few milliseconds.
    const QByteArray savesFile = QFile::encodeName(disk.filePath(QStringLiteral("saves.bin")));
    const pid_t writer = ::fork();
    if (writer == 0)
        writeTrips(dataDir, lastTrip + 1,
                   ::open(savesFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600));
    ::usleep(200000);  // the writer is under way

    double copyStart = 0, copyEnd = 0;
    shell::DiskBackup backup;
    shell::BackupOptions backupOptions;
    backupOptions.sourceDir = dataDir;
    backupOptions.entries = {QString::fromLatin1(db::Database::FileName)};
    backupOptions.priority = shell::BackupPriority::Highest;
    shell::FileSystemDrive drive(disk.path());
    shell::DiskBackup::Callbacks callbacks;
    callbacks.insertDisk = [](int, bool) { return true; };
    callbacks.phase = [&](const QString& text) {
        if (text == QLatin1String("Copying the data set..."))
            copyStart = nowMs();
    };
    callbacks.snapshotTaken = [&] { copyEnd = nowMs(); };
    const double backupStart = nowMs();
    const shell::DiskBackup::Result result = backup.run(backupOptions, drive, callbacks);
    const double backupMs = nowMs() - backupStart;
    ::usleep(200000);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    if (result != shell::DiskBackup::Result::Completed) {
        note(QStringLiteral("backup failed: ") + backup.failure());
        return;
    }

    std::vector<Save> saves;
    Save save;
    const int savesFd = ::open(savesFile.constData(), O_RDONLY);
    while (::read(savesFd, &save, sizeof save) == static_cast<ssize_t>(sizeof save))
        saves.push_back(save);
    ::close(savesFd);
    double worstDuringCopy = 0, worstOtherwise = 0;
    int duringCopy = 0;
    for (const Save& s : saves) {
        const bool overlaps = s.startMs < copyEnd && s.startMs + s.waitMs > copyStart;
        (overlaps ? worstDuringCopy : worstOtherwise) = std::max(overlaps ? worstDuringCopy : worstOtherwise, s.waitMs);
        duringCopy += overlaps ? 1 : 0;
    }
    note(QStringLiteral("backup beside a writer in another process: %1 s, its copy %2 s; %3 saves during the copy, "
                        "the longest waited %4 ms (longest otherwise %5 ms; %6 saves in all)   target: no writer "
                        "held over about 1 s")
             .arg(backupMs / 1000.0, 0, 'f', 2)
             .arg((copyEnd - copyStart) / 1000.0, 0, 'f', 2)
             .arg(duringCopy)
             .arg(worstDuringCopy, 0, 'f', 1)
             .arg(worstOtherwise, 0, 'f', 1)
             .arg(saves.size()));
}

const bool registered = add("backup", runBackup);

}  // namespace
}  // namespace ledgrix::bench
