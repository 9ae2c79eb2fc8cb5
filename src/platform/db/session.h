#pragma once
// The engine's session: aliases (name -> parameter lines such as "PATH=/data/"),
// the private and network directory settings and the installation's database
// password, kept in an INI file under the user's configuration directory
// (replaced atomically on save). The session opens one Database per data
// directory on demand and keeps it open until closeDatabases().
//
// The password is never logged or shown; SQLite needs it for nothing.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace ledgrix::db {

class Session {
public:
    // `configFile`: the INI file; created on first save.
    explicit Session(const QString& configFile);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The default configuration file: $LEDGRIX_CONFIG_DIR/engine.ini when set,
    // else <user config dir>/ledgrix/engine.ini.
    static QString defaultConfigFile();

    void load();
    void save() const;
    const QString& configFile() const;

    bool aliasExists(const QString& name) const;  // case-insensitive
    QStringList aliasNames() const;
    QStringList aliasParams(const QString& name) const;  // empty when missing
    void addStandardAlias(const QString& name, const QString& path);  // params: "PATH=" + path
    void modifyAlias(const QString& name, const QStringList& params);
    void deleteAlias(const QString& name);

    QString privateDir() const;
    void setPrivateDir(const QString& dir);
    QString netDir() const;
    void setNetDir(const QString& dir);
    void setPassword(const QString& password);  // stored, never shown
    bool hasPassword() const;

    // Where scratch work tables live; attached to every database of the session.
    void setWorkDirectory(const QString& dir);
    QString workDirectory() const;

    // The database for a dataset's database name: an alias (its PATH now), or
    // else a directory path. Throws DbError when an alias has no PATH or the
    // directory cannot hold a database.
    Database& database(const QString& aliasOrDirectory);
    // Directory that `aliasOrDirectory` stands for now ("" when unknown alias).
    QString resolveDirectory(const QString& aliasOrDirectory) const;
    void closeDatabases();
    // Database::catchUp on every open database; true when one had news.
    bool catchUp();
    // Rolls back every open database left inside a transaction (after a
    // failure no guard is left to end it).
    void rollBackOpenTransactions();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The program's one session (the engine's default session). Set at start-up;
// tests install their own.
Session& defaultSession();
void setDefaultSession(Session* session);

}  // namespace ledgrix::db
