// Backup and restore of the 500-tractor fleet's data set (gzip parts on one
// large disk), while another process saves a trip with its driver and trailer
// every few milliseconds: how long the data set's copy takes, how long that
// writer's saves wait meanwhile, backup and restore times, and the peak memory
// of each. Target: the copy of a 300 MB data set holds no writer for more
// than about 1 s.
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
            db::Transaction transaction(db);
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

void runBackup(const Options&) {
    ui::ScriptedMessageService boxes;
    const double generateStart = nowMs();
    auto fleet = std::make_unique<FleetDataSet>(500);
    const QString dataDir = fleet->database().directory();
    addMoneyLines(fleet->database());
    fleet->tools.CloseDB();
    db::defaultSession().closeDatabases();
    const double dataMb =
        static_cast<double>(QFileInfo(QDir(dataDir).filePath(QLatin1String(db::Database::FileName))).size()) / 1048576.0;
    note(QStringLiteral("data set: %1 trips, %2 MB (generated in %3 s)")
             .arg(fleet->counts().trips)
             .arg(dataMb, 0, 'f', 1)
             .arg((nowMs() - generateStart) / 1000.0, 0, 'f', 1));

    QTemporaryDir disk;
    const QByteArray savesFile = QFile::encodeName(disk.filePath(QStringLiteral("saves.bin")));
    const pid_t writer = ::fork();
    if (writer == 0)
        writeTrips(dataDir, fleet->counts().trips + 1,
                   ::open(savesFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600));
    ::usleep(200000);  // the writer is under way

    double copyStart = 0, copyEnd = 0, checkEnd = 0, compressEnd = 0, compressCpuStart = 0, compressCpu = 0;
    double checkCpuStart = 0, checkCpu = 0;
    shell::DiskBackup backup;
    shell::BackupOptions options;
    options.sourceDir = dataDir;
    options.entries = {QString::fromLatin1(db::Database::FileName)};
    options.priority = shell::BackupPriority::Highest;
    shell::FileSystemDrive drive(disk.path());
    shell::DiskBackup::Callbacks callbacks;
    callbacks.insertDisk = [](int, bool) { return true; };
    callbacks.phase = [&](const QString& text) {
        if (text == QLatin1String("Copying the data set...")) {
            copyStart = nowMs();
        } else if (text == QLatin1String("Checking the copy of the data set...")) {
            checkCpuStart = cpuMs();
        } else if (text == QLatin1String("Compressing files...") && checkEnd == 0) {
            checkEnd = nowMs();
            compressCpuStart = cpuMs();
            checkCpu = compressCpuStart - checkCpuStart;
        } else if (text == QLatin1String("Copying files....")) {
            compressEnd = nowMs();
            compressCpu = cpuMs() - compressCpuStart;
        }
    };
    callbacks.snapshotTaken = [&] { copyEnd = nowMs(); };
    resetPeak();
    const double backupStart = nowMs();
    const shell::DiskBackup::Result result = backup.run(options, drive, callbacks);
    const double backupMs = nowMs() - backupStart;
    const double backupPeak = peakMb();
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
    const std::int64_t packed = backup.files().empty() ? 0 : backup.files()[0].compressedSize;
    note(QStringLiteral("backup %1 s in all: copy of the data set through SQLite %2 s, its integrity check %3 s (CPU %9 s), "
                        "gzip %4 s (CPU %5 s; %6 MB), parts to the disk %7 s; peak memory %8 MB")
             .arg(backupMs / 1000.0, 0, 'f', 2)
             .arg((copyEnd - copyStart) / 1000.0, 0, 'f', 2)
             .arg((checkEnd - copyEnd) / 1000.0, 0, 'f', 2)
             .arg((compressEnd - checkEnd) / 1000.0, 0, 'f', 2)
             .arg(compressCpu / 1000.0, 0, 'f', 2)
             .arg(static_cast<double>(packed) / 1048576.0, 0, 'f', 1)
             .arg((backupStart + backupMs - compressEnd) / 1000.0, 0, 'f', 2)
             .arg(backupPeak, 0, 'f', 0)
             .arg(checkCpu / 1000.0, 0, 'f', 2));
    note(QStringLiteral("writer in another process: %1 saves during the copy, the longest waited %2 ms "
                        "(longest otherwise %3 ms; %4 saves in all)   target: no writer held over about 1 s")
             .arg(duringCopy)
             .arg(worstDuringCopy, 0, 'f', 1)
             .arg(worstOtherwise, 0, 'f', 1)
             .arg(saves.size()));

    // Restore into a data directory of its own.
    const QString target = disk.filePath(QStringLiteral("restored"));
    QDir().mkpath(target);
    resetPeak();
    const double restoreStart = nowMs();
    shell::DataSetRestore restore(target);
    const QString folder = QDir(disk.path()).filePath(backup.backupFolder());
    bool restored = restore.open(folder) && restore.collect(1, folder) == shell::DiskRestore::Result::Restored &&
                    restore.replace(shell::DataSetRestore::keptName(ui::dateFormat().now()));
    const double restoreMs = nowMs() - restoreStart;
    if (!restored) {
        note(QStringLiteral("restore failed: ") + restore.message());
        return;
    }
    note(QStringLiteral("restore %1 s (read and check the part, gunzip, integrity check, put in place); peak memory %2 MB")
             .arg(restoreMs / 1000.0, 0, 'f', 2)
             .arg(peakMb(), 0, 'f', 0));
}

const bool registered = add("backup", runBackup);

}  // namespace
}  // namespace ledgrix::bench
