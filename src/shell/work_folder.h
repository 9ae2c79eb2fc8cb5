#pragma once
// A folder for the working copies of a backup or a restore, inside a folder
// of the data set's own ("<parent>/.ledgrix-work-XXXXXX"), never in the
// system's temporary folder. The folder holds a lock while its process lives;
// the object removes the folder when it goes. A folder whose process was
// killed has lost its lock (the system releases it with the process):
// removeAbandoned, which the start-up and every backup and restore run, takes
// such folders away.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace ledgrix::shell {

class WorkFolder {
public:
    explicit WorkFolder(const QString& parent);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // The folder exists and holds its lock.
    bool isValid() const;
    QString path() const;
    QString filePath(const QString& name) const;

    // Removes the work folders in `parent` whose process is gone; gives how many.
    static int removeAbandoned(const QString& parent);
    // The name every work folder starts with.
    static QString prefix();

private:
    QTemporaryDir m_dir;
    int m_lock = -1;  // descriptor holding the folder's lock
};

}  // namespace ledgrix::shell
