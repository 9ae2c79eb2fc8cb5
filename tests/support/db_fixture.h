#pragma once
// A fresh data set per test: a temporary directory holding the data set, a
// scratch directory for work tables, and a Session on a temporary engine.ini
// with the alias "zyn" pointing at the data directory. The session is the
// default session while the data set lives; everything is removed afterwards.

#include "platform/db/database.h"
#include "platform/db/session.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace ledgrix::test {

// The alias TempDataSet registers its data directory under: the program's
// own (data::zynAlias()), which the tables and queries of a test name.
QString dataSetAlias();

class TempDataSet {
public:
    TempDataSet();
    ~TempDataSet();
    TempDataSet(const TempDataSet&) = delete;
    TempDataSet& operator=(const TempDataSet&) = delete;

    QString dataDir() const;   // the "zyn" data directory, ending without a separator
    QString workDir() const;   // scratch directory attached as schema "work"
    QString rootDir() const;   // the temporary root; tests may make more data sets under it
    db::Session& session() { return *m_session; }
    db::Database& database();  // the "zyn" database
    // Changes the data set on its own, as the sqlite3 shell would: the
    // fixture's write (seeded rows, an old layout, a damage).
    void shellWrite(const QString& sql);

private:
    QTemporaryDir m_root;
    std::unique_ptr<db::Session> m_session;
};

// gtest fixture: one TempDataSet per test.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override { m_data = std::make_unique<TempDataSet>(); }
    void TearDown() override { m_data.reset(); }

    QString dataDir() const { return m_data->dataDir(); }
    QString workDir() const { return m_data->workDir(); }
    QString rootDir() const { return m_data->rootDir(); }
    db::Session& session() { return m_data->session(); }
    db::Database& database() { return m_data->database(); }
    void shellWrite(const QString& sql) { m_data->shellWrite(sql); }

private:
    std::unique_ptr<TempDataSet> m_data;
};

// Commits `sql` (one or more statements) through a connection of its own, as
// another program on the data set in `dataDir` would, and closes it again.
void commitAsAnotherProgram(const QString& dataDir, const QString& sql);

// Another program on the data set, as a connection of its own in this
// process: what it executes is the fixture's write, kept outside a write
// transaction as the sqlite3 shell's would be. Held open, it stands for a
// program that keeps the data set open between its writes.
class OtherConnection {
public:
    explicit OtherConnection(const QString& dataDir) : m_database(dataDir) {}
    void execute(const QString& sql);
    db::Database& database() { return m_database; }

private:
    db::Database m_database;
};

}  // namespace ledgrix::test
