/*
 * Sets up and tears down a temporary data set with its session, and writes to it either through
 * that session or through a separate connection.
 */
#include "support/db_fixture.h"
#include "support/unguarded_writes.h"

#include "data/zyn_alias.h"

#include <QDir>
#include <stdexcept>

namespace ledgrix::test {

QString dataSetAlias() { return data::zynAlias(); }

// Both directories exist before the session is given their paths; it becomes the default last,
// once configured.
TempDataSet::TempDataSet() {
    if (!m_root.isValid()) throw std::runtime_error("cannot create a temporary directory");
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("data"));
    root.mkpath(QStringLiteral("work"));
    m_session = std::make_unique<db::Session>(root.filePath(QStringLiteral("engine.ini")));
    m_session->addStandardAlias(dataSetAlias(), dataDir());
    m_session->setWorkDirectory(workDir());
    db::setDefaultSession(m_session.get());
}

// Clears the default before the session dies; members then go in reverse order, m_session before
// m_root, so the directory outlives the session.
TempDataSet::~TempDataSet() {
    db::setDefaultSession(nullptr);
    m_session->closeDatabases();
}

QString TempDataSet::dataDir() const { return QDir(m_root.path()).filePath(QStringLiteral("data")); }
QString TempDataSet::workDir() const { return QDir(m_root.path()).filePath(QStringLiteral("work")); }
QString TempDataSet::rootDir() const { return m_root.path(); }
db::Database& TempDataSet::database() { return m_session->database(dataSetAlias()); }

void TempDataSet::shellWrite(const QString& sql) {
    const FixtureWrites mark;
    database().execute(sql);
}

// The temporary connection lasts until the end of this statement, so it is gone on return.
void commitAsAnotherProgram(const QString& dataDir, const QString& sql) { OtherConnection(dataDir).execute(sql); }

void OtherConnection::execute(const QString& sql) {
    const FixtureWrites mark;  // the other program writes on its own, as the sqlite3 shell does
    m_database.execute(sql);
}

}  // namespace ledgrix::test
