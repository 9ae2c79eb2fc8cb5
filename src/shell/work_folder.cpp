#include "shell/work_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ledgrix::shell {

namespace {

const QString LockName = QStringLiteral(".lock");
// A folder is made before its lock: one without a lock file is left alone
// for this long, in case its process is between the two.
constexpr qint64 UnlockedGraceSeconds = 60;

int openLock(const QString& folder) {
    return ::open(QFile::encodeName(QDir(folder).filePath(LockName)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

}  // namespace

QString WorkFolder::prefix() { return QStringLiteral(".ledgrix-work-"); }

WorkFolder::WorkFolder(const QString& parent) : m_dir(QDir(parent).filePath(prefix() + QStringLiteral("XXXXXX"))) {
    if (!m_dir.isValid())
        return;
    m_lock = openLock(m_dir.path());
    if (m_lock >= 0 && ::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_lock);
        m_lock = -1;
    }
}

WorkFolder::~WorkFolder() {
    // The folder goes first (QTemporaryDir's own destructor would run after
    // the lock is given up, when another process could take it as abandoned).
    m_dir.remove();
    if (m_lock >= 0)
        ::close(m_lock);
}

bool WorkFolder::isValid() const { return m_dir.isValid() && m_lock >= 0; }

QString WorkFolder::path() const { return m_dir.path(); }

QString WorkFolder::filePath(const QString& name) const { return m_dir.filePath(name); }

int WorkFolder::removeAbandoned(const QString& parent) {
    int removed = 0;
    const QFileInfoList folders = QDir(parent).entryInfoList({prefix() + QStringLiteral("*")},
                                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        if (folder.isSymLink())
            continue;
        const QString lockPath = QDir(folder.absoluteFilePath()).filePath(LockName);
        if (!QFileInfo::exists(lockPath)) {
            if (folder.lastModified().secsTo(QDateTime::currentDateTime()) > UnlockedGraceSeconds &&
                QDir(folder.absoluteFilePath()).removeRecursively())
                ++removed;
            continue;
        }
        const int lock = openLock(folder.absoluteFilePath());
        if (lock < 0)
            continue;
        // Held by a living process: its folder stays.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && QDir(folder.absoluteFilePath()).removeRecursively())
            ++removed;
        ::close(lock);
    }
    return removed;
}

}  // namespace ledgrix::shell
