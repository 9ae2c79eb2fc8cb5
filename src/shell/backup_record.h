#pragma once
// What the backup keeps in INI files of the installation between runs.
//
// Changed files: Linux has no archive attribute, so BackupRecord keeps, per
// source folder, each file's size and modification time at its last
// completed backup; a file differing from its record (or without one) counts
// as "archive set".

#include <QString>
#include <QStringList>

namespace ledgrix::shell {

// Each backed-up file's size and modification time at its last completed
// backup, for one source folder, kept in an INI file of the installation.
class BackupRecord {
public:
    BackupRecord(QString recordFile, QString sourceDir);
    // The file (a name in the source folder) differs from its record or has none.
    bool changedSinceBackup(const QString& name) const;
    // Records the files as they stand now; false when the file cannot be written.
    bool update(const QStringList& names) const;

private:
    QString group() const;
    static QString stamp(const QString& path);

    QString m_file;
    QString m_sourceDir;
};

// Where the last completed backup wrote its first disk (a drive or folder, as
// chosen), kept in an INI file of the installation; empty when none is kept.
QString lastBackupPlace(const QString& placeFile);
// False when the file cannot be written.
bool setLastBackupPlace(const QString& placeFile, const QString& place);

}  // namespace ledgrix::shell
