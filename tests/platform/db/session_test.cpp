/*
 * Checks what a Session remembers and how it turns a name into an open database. Aliases,
 * directories and a password are saved to an ini file and read back by a second Session; after
 * that the tests use the fixture's session, whose alias "zyn" they point elsewhere to see what the
 * next open finds. Alias names ignore letter case, and a directory path is accepted where an alias
 * is.
 */
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "support/db_fixture.h"
#include "db_test_util.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;
using ledgrix::test::dataSetAlias;

using SessionTest = ledgrix::test::DbTest;

TEST_F(SessionTest, AliasesSaveAndLoad) {
    const QString file = QDir(rootDir()).filePath(QStringLiteral("cfg/engine.ini"));
    {
        Session s(file);
        s.addStandardAlias(QStringLiteral("zyn"), QStringLiteral("/data/zyn/"));
        s.addStandardAlias(QStringLiteral("Other"), QStringLiteral("/elsewhere"));
        // The new parameters replace the old ones as a whole. The alias is found in another case
        // but keeps the spelling it was registered with.
        s.modifyAlias(QStringLiteral("other"), {QStringLiteral("PATH=/moved"), QStringLiteral("DEFAULT DRIVER=PARADOX")});
        s.setPrivateDir(QStringLiteral("/prog/PRIV"));
        s.setNetDir(QStringLiteral("/prog/NET"));
        s.setPassword(QStringLiteral("s3cret-word"));
        // Names that differ only in case count as the same alias.
        EXPECT_THROW(s.addStandardAlias(QStringLiteral("ZYN"), QStringLiteral("/x")), DbError);
        s.save();
        s.save();  // replacing an existing file
    }
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    // The file must not hold the password as typed, yet the session that loads it knows one is
    // set.
    EXPECT_FALSE(text.contains("s3cret-word"));
    // The second save leaves a single file, with no temporary or backup copy beside it.
    EXPECT_EQ(QStringList{QStringLiteral("engine.ini")}, QDir(rootDir() + QStringLiteral("/cfg")).entryList(QDir::Files));

    Session back(file);
    back.load();
    EXPECT_EQ((QStringList{"zyn", "Other"}), back.aliasNames());
    EXPECT_TRUE(back.aliasExists(QStringLiteral("ZYN")));
    EXPECT_EQ((QStringList{"PATH=/moved", "DEFAULT DRIVER=PARADOX"}), back.aliasParams(QStringLiteral("OTHER")));
    EXPECT_EQ(QStringLiteral("/data/zyn/"), back.resolveDirectory(QStringLiteral("zyn")));  // exactly as registered
    EXPECT_EQ(QStringLiteral("/prog/PRIV"), back.privateDir());
    EXPECT_EQ(QStringLiteral("/prog/NET"), back.netDir());
    EXPECT_TRUE(back.hasPassword());
    back.deleteAlias(QStringLiteral("other"));
    EXPECT_FALSE(back.aliasExists(QStringLiteral("Other")));
    // Asking about an unknown alias gives an empty answer, whereas opening a database by one
    // throws.
    EXPECT_TRUE(back.aliasParams(QStringLiteral("Other")).isEmpty());
    EXPECT_EQ(QString(), back.resolveDirectory(QStringLiteral("nosuch")));
}

TEST_F(SessionTest, TheAliasResolvesAtEveryOpen) {
    QDir(rootDir()).mkpath(QStringLiteral("second"));
    const QString second = QDir(rootDir()).filePath(QStringLiteral("second"));
    database().createTable(ledgrix::test::tripDef());
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    ledgrix::test::addRow(t, {1, "T1"});
    Database* first = &t.database();
    t.close();
    // The session keeps the database after the table closes, so the pointer can still be compared.
    EXPECT_EQ(first, &session().database(dataDir() + QStringLiteral("/")));  // same directory, same database
    session().modifyAlias(QStringLiteral("zyn"), {QStringLiteral("PATH=") + second});
    // The table holds the alias and not the directory, so the change reaches it at its next open.
    EXPECT_THROW(t.open(), DbError);  // the new data set has no such table
    session().database(QStringLiteral("zyn")).createTable(ledgrix::test::tripDef());
    t.open();
    EXPECT_NE(first, &t.database());
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(QDir(second).canonicalPath(), t.database().directory());
}

TEST_F(SessionTest, ProbingForADataSetCreatesNothing) {
    QDir(rootDir()).mkpath(QStringLiteral("empty"));
    const QString empty = QDir(rootDir()).filePath(QStringLiteral("empty"));
    // Looking must leave the directory empty. It is the session's database() that creates the data
    // set.
    EXPECT_FALSE(Database::existsIn(empty));
    EXPECT_TRUE(QDir(empty).isEmpty());
    session().database(empty);
    EXPECT_TRUE(Database::existsIn(empty));
}

TEST_F(SessionTest, UnknownAliasesAndDirectories) {
    EXPECT_THROW(session().database(QStringLiteral("nosuch")), DbError);
    EXPECT_THROW(session().database(rootDir() + QStringLiteral("/missing")), DbError);
    // An alias that exists but has no path is refused like an unknown one.
    session().modifyAlias(QStringLiteral("zyn"), {QStringLiteral("PATH=")});
    EXPECT_THROW(session().database(QStringLiteral("zyn")), DbError);
}

TEST_F(SessionTest, DefaultConfigFileFollowsTheEnvironment) {
    qputenv("LEDGRIX_CONFIG_DIR", rootDir().toUtf8());
    EXPECT_EQ(QDir(rootDir()).filePath(QStringLiteral("engine.ini")), Session::defaultConfigFile());
    // The environment belongs to the whole process, so the variable is removed before the fallback
    // is checked and before other tests run.
    qunsetenv("LEDGRIX_CONFIG_DIR");
    EXPECT_TRUE(Session::defaultConfigFile().endsWith(QStringLiteral("ledgrix/engine.ini")));
}
