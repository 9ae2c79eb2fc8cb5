// What another program saves reaches this program's datasets when they catch
// up (Database::catchUp): lists read their rows again, never show a row that
// is gone or a row twice, and a read transaction sees one moment.

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;

namespace {

class CatchUpTest : public ledgrix::test::BothJournalModesTest {
protected:
    void SetUp() override {
        BothJournalModesTest::SetUp();
        shellWrite(QStringLiteral("CREATE TABLE Driver (DriverKey INTEGER PRIMARY KEY, LastName TEXT)"));
        shellWrite(QStringLiteral("INSERT INTO Driver VALUES (1, 'ADAMS'), (2, 'BAKER'), (3, 'CLARK'), "
                                          "(4, 'DAVIS'), (5, 'ZULU')"));
    }
    // The names a walk from the first row reads, as a grid fills itself.
    static QStringList walk(Dataset& ds) {
        QStringList names;
        for (ds.first(); !ds.eof(); ds.next()) names << ds.field(QStringLiteral("LastName")).asString();
        return names;
    }
};

TEST_P(CatchUpTest, ATableReadsTheRowsAnotherProgramSavedAndTellsItsSources) {
    Table drivers(QStringLiteral("DriverTable"), QStringLiteral("Driver.db"), ledgrix::test::dataSetAlias());
    drivers.open();
    ASSERT_EQ(walk(drivers), QStringList({"ADAMS", "BAKER", "CLARK", "DAVIS", "ZULU"}));
    drivers.first();
    drivers.next();  // on BAKER
    int reread = 0, scrolled = 0;
    DataSource source(&drivers);
    source.onRowsReread = [&](DataSource&) { ++reread; };
    drivers.afterScroll = [&](Dataset&) { ++scrolled; };
    EXPECT_FALSE(database().catchUp());  // nothing saved by others
    {
        // BAKER and the last row go; a new row takes the last row's number.
        ledgrix::test::OtherConnection other(dataDir());
        other.execute(QStringLiteral("DELETE FROM Driver WHERE DriverKey IN (2, 5)"));
        other.execute(QStringLiteral("INSERT INTO Driver (LastName) VALUES ('NEWBIE')"));
    }
    EXPECT_TRUE(database().catchUp());
    EXPECT_EQ(reread, 1);
    EXPECT_EQ(scrolled, 1);  // the row shown is gone: the next one in order
    EXPECT_EQ(drivers.field(QStringLiteral("LastName")).asString(), QStringLiteral("CLARK"));
    EXPECT_EQ(drivers.recordCount(), 4);
    drivers.afterScroll = nullptr;
    EXPECT_EQ(walk(drivers), QStringList({"ADAMS", "CLARK", "DAVIS", "NEWBIE"}));
    EXPECT_FALSE(database().catchUp());  // told once
}

TEST_P(CatchUpTest, AnEditIsLeftAsItIs) {
    Table drivers(QStringLiteral("DriverTable"), QStringLiteral("Driver.db"), ledgrix::test::dataSetAlias());
    drivers.open();
    drivers.edit();
    drivers.field(QStringLiteral("LastName")).setValue(Value(QStringLiteral("ABBOT")));
    int reread = 0;
    DataSource source(&drivers);
    source.onRowsReread = [&](DataSource&) { ++reread; };
    ledgrix::test::commitAsAnotherProgram(dataDir(), QStringLiteral("DELETE FROM Driver WHERE DriverKey = 4"));
    EXPECT_TRUE(database().catchUp());
    EXPECT_EQ(reread, 0);
    EXPECT_EQ(drivers.state(), Dataset::State::Edit);
    EXPECT_EQ(drivers.field(QStringLiteral("LastName")).asString(), QStringLiteral("ABBOT"));
    drivers.cancel();
    EXPECT_EQ(walk(drivers), QStringList({"ADAMS", "BAKER", "CLARK", "ZULU"}));
}

TEST_P(CatchUpTest, AQueryRunsAgainAndStaysOnItsRow) {
    Query list(QStringLiteral("adhoc"), ledgrix::test::dataSetAlias());
    list.setSql(QStringLiteral("SELECT DriverKey, LastName FROM Driver WHERE DriverKey > 1 ORDER BY DriverKey"));
    list.open();
    list.next();  // on CLARK
    int reread = 0;
    DataSource source(&list);
    source.onRowsReread = [&](DataSource&) { ++reread; };
    ledgrix::test::commitAsAnotherProgram(dataDir(), QStringLiteral("DELETE FROM Driver WHERE DriverKey = 2"));
    EXPECT_TRUE(database().catchUp());
    EXPECT_EQ(reread, 1);
    EXPECT_EQ(list.field(QStringLiteral("LastName")).asString(), QStringLiteral("CLARK"));
    EXPECT_EQ(walk(list), QStringList({"CLARK", "DAVIS", "ZULU"}));
}

INSTANTIATE_TEST_SUITE_P(JournalModes, CatchUpTest,
                         ::testing::Values(JournalMode::WriteAheadLog, JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

// The write-ahead log lets another program commit while a read transaction
// is open; every read inside still sees the moment of its first read.
TEST(ReadTransactionTest, EveryReadSeesOneMoment) {
    ledgrix::test::TempDataSet data;
    data.shellWrite(QStringLiteral("CREATE TABLE Line (Miles INTEGER)"));
    data.shellWrite(QStringLiteral("INSERT INTO Line VALUES (100), (200)"));
    const auto total = [&data] {
        auto s = data.database().prepare(QStringLiteral("SELECT SUM(Miles) FROM Line"));
        return s->step() ? s->column(0).toInt() : -1;
    };
    ledgrix::test::OtherConnection other(data.dataDir());
    {
        const ReadTransaction moment(data.database());
        EXPECT_EQ(total(), 300);
        other.execute(QStringLiteral("INSERT INTO Line VALUES (50)"));
        EXPECT_EQ(total(), 300);
        EXPECT_TRUE(data.database().inTransaction());
    }
    EXPECT_FALSE(data.database().inTransaction());
    EXPECT_EQ(total(), 350);
}

// A table walked before another program saved holds rows of that earlier
// moment; walked inside a read transaction it shows the moment the
// transaction sees, as the transaction's queries do.
TEST_P(CatchUpTest, ADatasetInsideAReadTransactionShowsItsMoment) {
    Table drivers(QStringLiteral("DriverTable"), QStringLiteral("Driver.db"), ledgrix::test::dataSetAlias());
    drivers.open();
    ASSERT_EQ(walk(drivers).size(), 5);
    {
        ledgrix::test::OtherConnection other(dataDir());
        other.execute(QStringLiteral("UPDATE Driver SET LastName = 'BAKERS' WHERE DriverKey = 2"));
        other.execute(QStringLiteral("DELETE FROM Driver WHERE DriverKey = 5"));
    }
    {
        const ReadTransaction moment(database());
        EXPECT_EQ(walk(drivers), QStringList({"ADAMS", "BAKERS", "CLARK", "DAVIS"}));
    }
    EXPECT_TRUE(database().catchUp());  // the screens are still told
}

}  // namespace
