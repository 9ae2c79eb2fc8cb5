/*
 * Remembers in INI files how each source folder's files looked when they were recorded, and which
 * place the last backup went to. update() writes one stamp per file and changedSinceBackup()
 * compares it with a fresh one, so both must build group, key and stamp the same way.
 */
#include "shell/backup_record.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ledgrix::shell {

BackupRecord::BackupRecord(QString recordFile, QString sourceDir)
    : m_file(std::move(recordFile)), m_sourceDir(QDir(sourceDir).absolutePath()) {}

// Hex keeps slashes out of the group name, which QSettings would read as nested groups: "/a"
// becomes "2f61".
QString BackupRecord::group() const { return QString::fromLatin1(m_sourceDir.toUtf8().toHex()); }

// A 120-byte file modified at millisecond 5000 gives "120 5000"; the content itself is not
// compared.
QString BackupRecord::stamp(const QString& path) {
    const QFileInfo info(path);
    return QString::number(info.size()) + QLatin1Char(' ')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

bool BackupRecord::changedSinceBackup(const QString& name) const {
    if (m_file.isEmpty())
        return true;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(group());
    const QString recorded = settings.value(QString::fromLatin1(name.toUtf8().toHex())).toString();
    return recorded.isEmpty() || recorded != stamp(QDir(m_sourceDir).filePath(name));
}

bool BackupRecord::update(const QStringList& names) const {
    if (m_file.isEmpty())
        return false;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(group());
    for (const QString& name : names)
        settings.setValue(QString::fromLatin1(name.toUtf8().toHex()), stamp(QDir(m_sourceDir).filePath(name)));
    settings.endGroup();
    // Written out now, so that status() can report a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

namespace {
const QString LastPlaceKey = QStringLiteral("LastBackupPlace");
}

QString lastBackupPlace(const QString& placeFile) {
    return QSettings(placeFile, QSettings::IniFormat).value(LastPlaceKey).toString();
}

bool setLastBackupPlace(const QString& placeFile, const QString& place) {
    QSettings settings(placeFile, QSettings::IniFormat);
    settings.setValue(LastPlaceKey, place);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace ledgrix::shell
