// The integrity check of a private copy, run as several checks side by side,
// finds what one full `PRAGMA integrity_check` finds: pages that nothing
// uses (which a check of each table alone would miss), an index that does
// not hold its table's rows, and nothing in a sound file.

#include "platform/db/database.h"
#include "platform/db/snapshot.h"
#include "support/unguarded_writes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace ledgrix::db {
namespace {

QStringList fullCheck(const QString& dir) {
    Database db(dir);
    auto check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (check->step())
        if (check->column(0).toString() != QLatin1String("ok"))
            lines << check->column(0).toString();
    lines.sort();
    return lines;
}

TEST(IntegrityCheck, FindsWhatOneFullCheckFinds) {
    struct Case {
        const char* what;
        std::vector<const char*> damage;
    };
    const std::vector<Case> cases = {
        {"sound", {}},
        // The table's entry goes, its pages stay: they belong to nothing.
        {"orphan pages", {"PRAGMA writable_schema = ON", "DELETE FROM sqlite_schema WHERE name = 'loose'"}},
        // The index is said to be on the other column: its entries do not match the rows.
        {"index not matching its rows",
         {"PRAGMA writable_schema = ON",
          "UPDATE sqlite_schema SET sql = 'CREATE INDEX byA ON lines(b)' WHERE name = 'byA'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        {
            const ledgrix::test::FixtureWrites made;  // the set and its damage, as the sqlite3 shell makes them
            Database db(dir.path());
            db.execute(QStringLiteral("CREATE TABLE lines (a INTEGER, b TEXT)"));
            db.execute(QStringLiteral("CREATE INDEX byA ON lines(a)"));
            db.execute(QStringLiteral("CREATE TABLE loose (x TEXT)"));
            db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                      "INSERT INTO lines SELECT i, 'row ' || (3000 - i) FROM n"));
            db.execute(QStringLiteral("INSERT INTO loose SELECT printf('%0500d', a) FROM lines"));
            for (const char* statement : c.damage)
                db.execute(QString::fromLatin1(statement));
            db.checkpoint();
        }
        const QString file = QDir(dir.path()).filePath(QString::fromLatin1(Database::FileName));
        const QStringList expected = fullCheck(dir.path());
        QStringList found = integrityProblems(file);
        found.sort();
        EXPECT_EQ(expected, found);
        EXPECT_EQ(c.damage.empty(), found.isEmpty());
    }
}

}  // namespace
}  // namespace ledgrix::db
