#include "shell/data_set_restore.h"

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/network_mark.h"
#include "platform/db/snapshot.h"

#include "shell/disk_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <future>
#include <optional>

namespace ledgrix::shell {

namespace {

const QString DataFile = QString::fromLatin1(db::Database::FileName);
// SQLite's primary result code for a file that is no database, as DbError::code() gives it.
constexpr int NotADatabase = 26;
const QStringList Companions = {QStringLiteral("-wal"), QStringLiteral("-shm")};

bool isBackupFolderName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^BKP_\\d{8}_\\d{6}$"));
    return pattern.match(name).hasMatch();
}

// "BKP_mmddyyyy_hhmmss" as "yyyymmddhhmmss", which sorts by time.
QString sortKey(const QString& name) {
    return name.mid(8, 4) + name.mid(4, 4) + name.mid(13, 6);
}

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

DataSetRestore::DataSetRestore(QString dataDir) : m_dataDir(std::move(dataDir)) {}

DataSetRestore::~DataSetRestore() = default;

QStringList DataSetRestore::backupsIn(const QString& place) {
    const QFileInfo info(place);
    const QString catalog = QString::fromLatin1(BackupCatalog::FileName);
    if (isBackupFolderName(info.fileName()))
        return QFileInfo::exists(QDir(place).filePath(catalog)) ? QStringList{info.absoluteFilePath()} : QStringList{};
    QStringList names = QDir(place).entryList({QStringLiteral("BKP_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString& n) {
                                   return !isBackupFolderName(n) || !QFileInfo::exists(QDir(place).filePath(n + "/" + catalog));
                               }),
                names.end());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return sortKey(a) > sortKey(b); });
    QStringList folders;
    for (const QString& name : names)
        folders << QDir(place).absoluteFilePath(name);
    return folders;
}

bool DataSetRestore::fail(const QString& message) {
    m_message = message;
    return false;
}

bool DataSetRestore::open(const QString& backupFolder) {
    m_folderName = QFileInfo(backupFolder).fileName();
    if (m_restore.open(backupFolder) != DiskRestore::Result::Restored)
        return fail(m_restore.message());
    // A backup holds a data set when its data file is among its files.
    const auto& parts = m_restore.catalog().parts;
    if (std::none_of(parts.begin(), parts.end(), [](const BackupCatalog::Part& p) { return p.name == DataFile; }))
        return fail(QStringLiteral("The backup in %1 holds no data set.").arg(QDir::toNativeSeparators(backupFolder)));
    // What an earlier restore left is settled first: a kept copy still
    // bearing its mark is told by the data set's mark, which this restore changes.
    WorkFolder::removeAbandoned(m_dataDir);
    settleKeptCopies(m_dataDir);
    // The room the restore takes is looked at before its first write.
    m_restore.setRoomNeeded(roomNeeded());
    if (const std::optional<QString> noRoom = m_restore.roomShortIn(m_dataDir))
        return fail(*noRoom);
    m_work = std::make_unique<WorkFolder>(m_dataDir);
    if (!m_work->isValid())
        return fail(QStringLiteral("Unable to create a work folder in ") + QDir::toNativeSeparators(m_dataDir));
    return true;
}

DiskRestore::Result DataSetRestore::collect(int disk, const QString& folder) {
    if (!m_work)
        return DiskRestore::Result::Failed;
    const DiskRestore::Result result = m_restore.collectDisk(disk, folder, m_work->filePath(QStringLiteral("parts")));
    m_message = result == DiskRestore::Result::NoRoom ? noRoomText() : m_restore.message();
    return result;
}

std::int64_t DataSetRestore::roomNeeded() const {
    const BackupCatalog& catalog = m_restore.catalog();
    const std::int64_t parts = catalog.bytesOnDisks();
    // Without the size in the catalog, the least: the files unpack to no less than their parts.
    const std::int64_t unpacked = catalog.dataSize.value_or(parts);
    std::int64_t live = 0;
    for (const QString& suffix : QStringList{QString()} + Companions)
        live += QFileInfo(QDir(m_dataDir).filePath(DataFile + suffix)).size();
    if (live == 0)
        return parts + unpacked;  // the unpacked files are renamed into place
    // While the backup is unpacked the data set is kept beside it; then the
    // parts go, and the restore writes the data set's journal or log (up to
    // the larger of the two sets) and its growth.
    const std::int64_t unpacking = parts + unpacked + live;
    const std::int64_t replacing = unpacked + live + std::max(unpacked, live) + std::max<std::int64_t>(unpacked - live, 0);
    return std::max(unpacking, replacing);
}

QString DataSetRestore::keptName(const ledgrix::DateTime& when) {
    int y = 0, m = 0, d = 0;
    when.date.toYmd(y, m, d);
    const int s = when.time.seconds;
    return QStringLiteral("ledgrix-replaced-%1-%2-%3-%4%5%6.sqlite")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(twoDigits(m), twoDigits(d), twoDigits(s / 3600), twoDigits(s / 60 % 60), twoDigits(s % 60));
}

bool DataSetRestore::replace(const QString& kept) {
    if (!m_work)
        return fail(QStringLiteral("No backup is open."));
    const QString unpacked = m_work->filePath(QStringLiteral("restored"));
    const QDir from(unpacked);
    const QString restoredFile = from.filePath(DataFile);
    // Told once nothing else writes in the work folder, and what the restore wrote there is gone.
    bool outOfRoom = false;
    auto unpackAndCheck = [&] {
        const DiskRestore::Result result = m_restore.unpack(m_work->filePath(QStringLiteral("parts")), unpacked);
        // The parts are not needed once unpacked: their room goes to the restore.
        QDir(m_work->filePath(QStringLiteral("parts"))).removeRecursively();
        if (result == DiskRestore::Result::NoRoom) {
            outOfRoom = true;
            return false;
        }
        if (result != DiskRestore::Result::Restored)
            return fail(m_restore.message() + QStringLiteral(" Nothing was changed."));
        if (const QStringList problems = db::integrityProblems(restoredFile); !problems.isEmpty())
            return fail(QStringLiteral("The data set in this backup does not pass the check (") +
                        problems.mid(0, 3).join(QStringLiteral("; ")) +
                        QStringLiteral("), so it was not restored. Nothing was changed."));
        return true;
    };
    const QString where = QDir::toNativeSeparators(m_dataDir);

    std::optional<db::DataSetReplacement> live;
    if (db::Database::existsIn(m_dataDir)) {
        try {
            live.emplace(m_dataDir);
        } catch (const db::DbError& e) {
            if ((e.code() & 0xff) != NotADatabase)
                return fail(QStringLiteral("The data set in %1 could not be opened (%2), so nothing was restored.")
                                .arg(where, e.message()));
        }
    }
    if (!live) {
        // No data set, or a file that is no database at all: no program can
        // have it open, so the files are simply exchanged.
        if (!unpackAndCheck())
            return outOfRoom ? fail(noRoomText() + QStringLiteral(" Nothing was changed.")) : false;
        return markForItsDrive(restoredFile) && exchangeFiles(unpacked, kept) && putBackOtherFiles(unpacked);
    }

    // The data set now in place is kept while the backup is unpacked and
    // checked; the copy is brought up to date under the write lock.
    const QString keptCopy = m_work->filePath(QStringLiteral("kept.sqlite"));
    std::optional<QString> keepFailure;
    bool keptOutOfRoom = false;
    {
        auto keeping = std::async(std::launch::async, [&] {
            try {
                live->keep(keptCopy);
            } catch (const db::DbError& e) {
                keptOutOfRoom = db::isDiskFull(e);
                keepFailure = db::isBusy(e) ? inUseText(false) : e.message();
            }
        });
        const bool sound = unpackAndCheck();
        keeping.wait();
        if (!sound && !outOfRoom)
            return false;
    }
    if (keptOutOfRoom || outOfRoom) {
        live.reset();
        return fail(noRoomText() + QStringLiteral(" Nothing was changed."));
    }
    if (keepFailure)
        return fail(QStringLiteral("The data set in %1 could not be kept beside the restored one (%2), so nothing "
                                   "was restored.")
                        .arg(where, *keepFailure));
    // The copy goes to its name in the data directory before the data set
    // changes: a restore killed after its commit leaves it there, not in the
    // work folder that the next start removes.
    const QString keptFile = QDir(m_dataDir).filePath(kept);
    try {
        live->replace(restoredFile, keptFile);
    } catch (const db::DbError& e) {
        if (db::isBusy(e))
            return fail(inUseText(live->blockedByReader()));
        if (db::isDiskFull(e)) {
            live.reset();  // its connections let go of the kept copy's room
            return fail(noRoomText() + QStringLiteral(" Nothing was changed."));
        }
        return fail(QStringLiteral("The data set in %1 could not be restored (%2). Nothing was changed.")
                        .arg(where, e.message()));
    }
    live.reset();
    m_keptFile = keptFile;
    return putBackOtherFiles(unpacked);
}

QString DataSetRestore::inUseText(bool reading) const {
    // A program that only reads keeps a restore out with a rollback journal
    // (the commit waits for readers); it is not saving anything.
    return (reading ? QStringLiteral("The data set in %1 is in use by another program, so the backup was not "
                                     "restored. Nothing was changed. Try again when the other program has finished "
                                     "with it.")
                    : QStringLiteral("The data set in %1 is in use by another program that is saving to it, so the "
                                     "backup was not restored. Nothing was changed. Try again in a moment."))
        .arg(QDir::toNativeSeparators(m_dataDir));
}

QString DataSetRestore::noRoomText() {
    // The restore is over: the room its work folder took is free again
    // before the disk's room is told.
    m_work.reset();
    return DiskRestore::roomText(m_restore.roomNeeded(), m_restore.roomNeededKnown(),
                                 DiskRestore::freeBytesAt(m_dataDir));
}

int DataSetRestore::settleKeptCopies(const QString& dataDir) {
    int removed = 0;
    const QDir data(dataDir);
    for (const QString& name : data.entryList({QStringLiteral("ledgrix-replaced-*.sqlite")}, QDir::Files))
        removed += db::settleKeptCopy(data.filePath(name), dataDir) ? 0 : 1;
    return removed;
}

bool DataSetRestore::markForItsDrive(const QString& restoredFile) {
    // The backup's mark is of the drive it was taken from: the restored set
    // is kept as the drive it now lies on keeps a data set.
    try {
        db::markForDriveOf(restoredFile, m_dataDir);
    } catch (const db::DbError& e) {
        return fail(QStringLiteral("The restored data set could not be made ready in %1 (%2). Nothing was changed.")
                        .arg(QDir::toNativeSeparators(m_dataDir), e.message()));
    }
    return true;
}

bool DataSetRestore::exchangeFiles(const QString& unpacked, const QString& kept) {
    // The data file now in place, with its log, goes aside under the kept name.
    const QDir from(unpacked);
    const QDir data(m_dataDir);
    QStringList moved;
    auto putBack = [&] {
        for (const QString& suffix : moved)
            QFile::rename(data.filePath(kept + suffix), data.filePath(DataFile + suffix));
    };
    for (const QString& suffix : QStringList{QString()} + Companions) {
        if (!QFileInfo::exists(data.filePath(DataFile + suffix)))
            continue;
        if (!QFile::rename(data.filePath(DataFile + suffix), data.filePath(kept + suffix))) {
            putBack();
            return fail(QStringLiteral("The data set in %1 could not be set aside, so nothing was restored.")
                            .arg(QDir::toNativeSeparators(m_dataDir)));
        }
        moved << suffix;
    }
    if (!QFile::rename(from.filePath(DataFile), data.filePath(DataFile))) {
        putBack();
        return fail(QStringLiteral("The restored data set could not be put in place in %1; nothing was changed.")
                        .arg(QDir::toNativeSeparators(m_dataDir)));
    }
    m_keptFile = moved.contains(QString()) ? data.filePath(kept) : QString();
    return true;
}

bool DataSetRestore::putBackOtherFiles(const QString& unpacked) {
    const QDir from(unpacked);
    const QDir data(m_dataDir);
    for (const QString& name : m_restore.restoredFiles()) {
        // A log that older backups held was folded into the data file by its
        // check; the data set's own log and index are SQLite's alone.
        if (name == DataFile || DiskBackup::isDataSetCompanion(name) || !QFileInfo::exists(from.filePath(name)))
            continue;
        QFile::remove(data.filePath(name));
        if (!QFile::rename(from.filePath(name), data.filePath(name)))
            return fail(QStringLiteral("The data set was restored, but the file %1 could not be put back.")
                            .arg(QDir::toNativeSeparators(data.filePath(name))));
    }
    return true;
}

}  // namespace ledgrix::shell
