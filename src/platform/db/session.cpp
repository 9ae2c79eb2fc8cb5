/*
 * Holds aliases and settings in memory and opens databases by them. load() replaces the settings
 * with what the INI file says and save() writes them back; a change made in between reaches the
 * file only through save(). database() turns a name into a path with resolveDirectory(), then into
 * a canonical path, the key under which an open database is found again. The work directory is not
 * kept in the file; it is handed to databases already open and to those opened later.
 * defaultSession() gives the installed session, or else one built on first use.
 */
#include "platform/db/session.h"

#include "platform/db/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <utility>
#include <vector>

namespace ledgrix::db {

struct Session::Impl {
    QString configFile;
    std::vector<std::pair<QString, QStringList>> aliases;  // defined spelling, parameter lines
    QString privateDir;
    QString netDir;
    QString password;
    QString workDirectory;
    // Two aliases for the same directory share one Database. The map owns them through pointers,
    // so a reference given out by database() stays good while others are opened, until
    // closeDatabases() or the end of the session.
    std::map<QString, std::unique_ptr<Database>> databases;  // by canonical directory

    // The pointer leads into the vector, so it must not be used after an alias has been added or
    // deleted.
    std::pair<QString, QStringList>* find(const QString& name) {
        for (auto& a : aliases)
            if (a.first.compare(name, Qt::CaseInsensitive) == 0) return &a;
        return nullptr;
    }
};

namespace {

// The trailing space belongs to the prefix: "Alias Sales" leaves "Sales" as the name.
const QString AliasSection = QStringLiteral("Alias ");

// A line break inside a value would be read back by load() as a further entry or section, so each
// break character becomes a space.
QString oneLine(const QString& s) {
    QString out = s;
    out.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return out;
}

}  // namespace

Session::Session(const QString& configFile) : m_impl(std::make_unique<Impl>()) { m_impl->configFile = configFile; }

Session::~Session() = default;

QString Session::defaultConfigFile() {
    const QString env = qEnvironmentVariable("LEDGRIX_CONFIG_DIR");
    if (!env.isEmpty()) return QDir(env).filePath(QStringLiteral("engine.ini"));
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("ledgrix/engine.ini"));
}

const QString& Session::configFile() const { return m_impl->configFile; }

void Session::load() {
    Impl& d = *m_impl;
    // Everything is emptied before the file is looked at, so a missing or unreadable file leaves
    // no old settings behind. Open databases and the work directory are not touched.
    d.aliases.clear();
    d.privateDir.clear();
    d.netDir.clear();
    d.password.clear();
    QFile f(d.configFile);
    if (!f.exists()) return;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(QStringLiteral("Cannot read the configuration file %1").arg(d.configFile));
    QTextStream in(&f);
    QString section;
    std::pair<QString, QStringList>* alias = nullptr;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            alias = nullptr;
            if (section.startsWith(AliasSection, Qt::CaseInsensitive)) {
                const QString name = section.mid(AliasSection.size());
                // A second section for the same alias, in whatever case, adds its lines to the
                // first one. The pointer is set afresh at each section header, so growth of the
                // vector does not leave a stale one in use.
                alias = d.find(name);
                if (!alias) {
                    d.aliases.emplace_back(name, QStringList());
                    alias = &d.aliases.back();
                }
            }
            continue;
        }
        // Alias lines are kept whole and in order; they are not taken apart until
        // resolveDirectory() or modifyAlias() needs them.
        if (alias) {
            alias->second.append(line);
            continue;
        }
        if (section.compare(QLatin1String("Session"), Qt::CaseInsensitive) == 0) {
            // The split is at the first equals sign, so "NetDir=/a=b" gives the value "/a=b". This
            // also keeps the padding at the end of a Base64 value. Keys not listed below are
            // ignored, and the next save() does not write them.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0) continue;
            const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1);
            if (key.compare(QLatin1String("PrivateDir"), Qt::CaseInsensitive) == 0) d.privateDir = value;
            else if (key.compare(QLatin1String("NetDir"), Qt::CaseInsensitive) == 0) d.netDir = value;
            else if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
                d.password = QString::fromUtf8(QByteArray::fromBase64(value.toLatin1()));
        }
    }
}

void Session::save() const {
    const Impl& d = *m_impl;
    const QFileInfo info(d.configFile);
    // QSaveFile does not make missing directories, so the first save would fail without this.
    QDir().mkpath(info.absolutePath());
    QSaveFile f(d.configFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw DbError(QStringLiteral("Cannot write the configuration file %1").arg(d.configFile));
    QByteArray out;
    out += "; Ledgrix database engine configuration\n[Session]\n";
    out += "PrivateDir=" + oneLine(d.privateDir).toUtf8() + "\n";
    out += "NetDir=" + oneLine(d.netDir).toUtf8() + "\n";
    // Encoded only so that it does not show at a glance; not a protection.
    if (!d.password.isEmpty()) out += "Password=" + d.password.toUtf8().toBase64() + "\n";
    for (const auto& [name, params] : d.aliases) {
        out += "\n[" + (AliasSection + oneLine(name)).toUtf8() + "]\n";
        for (const QString& p : params) out += oneLine(p).toUtf8() + "\n";
    }
    f.write(out);
    // Set while the data is still in the temporary file, so the new file is already limited to its
    // owner when commit() gives it its final name.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile remembers a failed write and then refuses to commit, so this one check covers the
    // write above as well, and the former file stays in place.
    if (!f.commit()) throw DbError(QStringLiteral("Cannot write the configuration file %1").arg(d.configFile));
}

bool Session::aliasExists(const QString& name) const { return m_impl->find(name) != nullptr; }

QStringList Session::aliasNames() const {
    QStringList out;
    for (const auto& a : m_impl->aliases) out.append(a.first);
    return out;
}

QStringList Session::aliasParams(const QString& name) const {
    const auto* a = m_impl->find(name);
    return a ? a->second : QStringList();
}

// The path is stored as given; whether it is a directory is checked only when database() opens it.
void Session::addStandardAlias(const QString& name, const QString& path) {
    if (name.trimmed().isEmpty()) throw DbError(QStringLiteral("An alias needs a name"));
    if (aliasExists(name)) throw DbError(QStringLiteral("Alias %1 already exists").arg(name));
    m_impl->aliases.emplace_back(name, QStringList{QStringLiteral("PATH=") + path});
}

void Session::modifyAlias(const QString& name, const QStringList& params) {
    auto* a = m_impl->find(name);
    if (!a) throw DbError(QStringLiteral("Unknown alias %1").arg(name));
    // Parameters not named keep their lines; named ones are replaced.
    for (const QString& p : params) {
        const QString key = p.section(QLatin1Char('='), 0, 0);
        bool replaced = false;
        // Every line with the key is replaced, not just the first. With lines "PATH=/a" and
        // "TYPE=X", the parameter "path=/b" gives "path=/b" and "TYPE=X".
        for (QString& line : a->second)
            if (line.section(QLatin1Char('='), 0, 0).compare(key, Qt::CaseInsensitive) == 0) {
                line = p;
                replaced = true;
            }
        if (!replaced) a->second.append(p);
    }
}

void Session::deleteAlias(const QString& name) {
    auto& v = m_impl->aliases;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) {
            v.erase(it);
            return;
        }
    throw DbError(QStringLiteral("Unknown alias %1").arg(name));
}

QString Session::privateDir() const { return m_impl->privateDir; }
void Session::setPrivateDir(const QString& dir) { m_impl->privateDir = dir; }
QString Session::netDir() const { return m_impl->netDir; }
void Session::setNetDir(const QString& dir) { m_impl->netDir = dir; }
void Session::setPassword(const QString& password) { m_impl->password = password; }
bool Session::hasPassword() const { return !m_impl->password.isEmpty(); }

void Session::setWorkDirectory(const QString& dir) {
    m_impl->workDirectory = dir;
    for (auto& [path, db] : m_impl->databases) db->attachWorkDirectory(dir);
}

QString Session::workDirectory() const { return m_impl->workDirectory; }

// Aliases are tried first, so one whose name contains a slash wins over a directory. An alias
// without a path gives an empty result, just as an unknown name does; database() tells the two
// apart for its message.
QString Session::resolveDirectory(const QString& aliasOrDirectory) const {
    if (const auto* a = m_impl->find(aliasOrDirectory); a) {
        // The last line that starts with "PATH=" wins; the value as registered.
        QString path;
        for (const QString& line : a->second)
            if (line.startsWith(QLatin1String("PATH="))) path = line.mid(5);
        return path;
    }
    // A bare word is not taken as a relative directory: "data" gives an empty result, while
    // "./data" is returned as it is.
    if (aliasOrDirectory.contains(QLatin1Char('/')) || aliasOrDirectory.contains(QLatin1Char('\\')))
        return aliasOrDirectory;
    return QString();
}

Database& Session::database(const QString& aliasOrDirectory) {
    QString dir = resolveDirectory(aliasOrDirectory);
    if (dir.isEmpty()) {
        if (aliasExists(aliasOrDirectory)) throw DbError(QStringLiteral("Alias %1 has no PATH").arg(aliasOrDirectory));
        throw DbError(QStringLiteral("Unknown alias %1").arg(aliasOrDirectory));
    }
    // Callers add Windows separators to alias paths; a trailing one means nothing here.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('\\'))) dir.chop(1);
    const QFileInfo info(dir);
    if (!info.isDir()) throw DbError(QStringLiteral("Directory %1 does not exist").arg(dir));
    // Resolves links and "..", so different spellings of a directory find the same entry. It comes
    // after the check above because Qt gives an empty string for a path that does not exist.
    const QString canonical = info.canonicalFilePath();
    auto it = m_impl->databases.find(canonical);
    if (it != m_impl->databases.end()) return *it->second;
    auto db = std::make_unique<Database>(canonical);
    // Attached before the database enters the map, so if this throws, no half-prepared one is
    // found by the next call.
    if (!m_impl->workDirectory.isEmpty()) db->attachWorkDirectory(m_impl->workDirectory);
    return *m_impl->databases.emplace(canonical, std::move(db)).first->second;
}

// Destroys the databases, so references obtained from database() must not be used afterwards.
void Session::closeDatabases() { m_impl->databases.clear(); }

bool Session::catchUp() {
    bool changed = false;
    // The call stands to the left of the "or" on purpose: the other way round, the first database
    // with news would keep the rest from catching up.
    for (auto& [directory, database] : m_impl->databases)
        changed = database->catchUp() || changed;
    return changed;
}

// SQLite reports an error for a ROLLBACK outside a transaction, so each database is asked first.
void Session::rollBackOpenTransactions() {
    for (auto& [directory, database] : m_impl->databases)
        if (database->inTransaction())
            database->execute(QStringLiteral("ROLLBACK"));
}

namespace {
Session* g_default = nullptr;
}

Session& defaultSession() {
    if (g_default) return *g_default;
    // The program's own session until one is installed; it lives to the end of the process.
    static Session* builtin = [] {
        auto* s = new Session(Session::defaultConfigFile());
        try {
            s->load();
        } catch (const DbError&) {
            // An unreadable configuration starts empty; saving replaces it.
        }
        return s;
    }();
    return *builtin;
}

// Only the pointer is kept. The caller still owns the session and must keep it alive while it is
// installed; a null pointer brings back the built-in one.
void setDefaultSession(Session* session) { g_default = session; }

}  // namespace ledgrix::db
