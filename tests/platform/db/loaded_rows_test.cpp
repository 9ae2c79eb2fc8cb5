// The rows a screen was filled from, checked against what is stored when a
// save replaces them: another connection's change, addition or deletion is
// found (by primary key, a reused rowid counting as a deletion and an
// addition); this connection's own writes and rows outside the set are not.

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/loaded_rows.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;

namespace {

class LoadedRowsTest : public ledgrix::test::BothJournalModesTest {
protected:
    void store() {
        const TableDef lines{QStringLiteral("Lines.db"),
                             {longInt(QStringLiteral("LineNo")), longInt(QStringLiteral("TripKey")),
                              alpha(QStringLiteral("State"), 2), number(QStringLiteral("Miles"))},
                             {primaryIndex({QStringLiteral("LineNo")})},
                             {{Value(1), Value(1), Value("IA"), Value(100)},
                              {Value(2), Value(1), Value("IL"), Value(200)},
                              {Value(3), Value(2), Value("MO"), Value(300)}}};
        database().createTable(lines, Schema::Main, true);
    }
    // "Changed 2 Miles", "Added 9", "Deleted 2": what the check finds.
    static QStringList found(const LoadedRows& rows) {
        QStringList out;
        for (const RowChange& c : rows.othersChanges()) {
            switch (c.kind) {
            case RowChange::Kind::Changed: {
                QStringList fields;
                for (int i : c.changedFields)
                    fields << rows.fields().at(i);
                out << QStringLiteral("Changed %1 %2").arg(c.loaded.key.at(0).toString(), fields.join(QLatin1Char(',')));
                break;
            }
            case RowChange::Kind::Added: out << QStringLiteral("Added ") + c.stored.key.at(0).toString(); break;
            case RowChange::Kind::Deleted: out << QStringLiteral("Deleted ") + c.loaded.key.at(0).toString(); break;
            }
        }
        return out;
    }
};

struct Case {
    const char* name;
    const char* ownSql;    // run on the screen's own connection meanwhile, or nullptr
    const char* otherSql;  // committed by another program meanwhile, or nullptr
    QStringList expected;
    bool othersFirst = false;  // the other program commits before this one writes
};

TEST_P(LoadedRowsTest, FindsWhatAnotherProgramDidToTheRowsAndNothingElse) {
    const Case cases[] = {
        {"unchanged", nullptr, nullptr, {}},
        {"changed by another program", nullptr, "UPDATE Lines SET Miles = 250 WHERE LineNo = 2",
         {QStringLiteral("Changed 2 Miles")}},
        {"added by another program", nullptr, "INSERT INTO Lines VALUES (4, 1, 'MO', 40)",
         {QStringLiteral("Added 4")}},
        {"deleted by another program", nullptr, "DELETE FROM Lines WHERE LineNo = 1",
         {QStringLiteral("Deleted 1")}},
        {"deleted and its rowid taken by a new row", nullptr,
         "DELETE FROM Lines WHERE LineNo = 3; DELETE FROM Lines WHERE LineNo = 2; "
         "INSERT INTO Lines VALUES (9, 1, 'IL', 200)",
         {QStringLiteral("Deleted 2"), QStringLiteral("Added 9")}},
        {"a row of another trip changed", nullptr, "UPDATE Lines SET Miles = 1 WHERE LineNo = 3", {}},
        {"changed by this program", "UPDATE Lines SET Miles = 5 WHERE LineNo = 2", nullptr, {}},
        {"added and deleted by this program",
         "INSERT INTO Lines VALUES (5, 1, 'KS', 50); DELETE FROM Lines WHERE LineNo = 1", nullptr, {}},
        {"changed by this program while another changed something else",
         "UPDATE Lines SET Miles = 5 WHERE LineNo = 2", "UPDATE Lines SET Miles = 1 WHERE LineNo = 3", {}},
        {"one changed by this program, another by another program", "UPDATE Lines SET Miles = 5 WHERE LineNo = 2",
         "UPDATE Lines SET State = 'NE' WHERE LineNo = 1", {QStringLiteral("Changed 1 State")}},
        {"changed by another program, then another field of it by this program",
         "UPDATE Lines SET Miles = 5 WHERE LineNo = 2", "UPDATE Lines SET State = 'NE' WHERE LineNo = 2",
         {QStringLiteral("Changed 2 State")}, true},
        {"changed by this program, then the same field by another program", "UPDATE Lines SET Miles = 5 WHERE LineNo = 2",
         "UPDATE Lines SET Miles = 6 WHERE LineNo = 2", {QStringLiteral("Changed 2 Miles")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store();
        LoadedRows rows(database(), QStringLiteral("lines.db"), QStringLiteral("TripKey = ?"), {Value(1)});
        ASSERT_EQ(rows.rows().size(), 2u);
        const auto otherProgram = [&] {
            if (!c.otherSql)
                return;
            ledgrix::test::OtherConnection other(dataDir());
            other.execute(QString::fromLatin1(c.otherSql));
        };
        if (c.othersFirst)
            otherProgram();
        if (c.ownSql)
            shellWrite(QString::fromLatin1(c.ownSql));
        if (!c.othersFirst)
            otherProgram();
        {
            Transaction save(database(), Transaction::Mode::Immediate);
            EXPECT_EQ(found(rows), c.expected);
        }
        // Read again, the rows are what the screen starts from: nothing to report.
        rows.reload();
        EXPECT_EQ(found(rows), QStringList());
    }
}

// The compared fields only: another program's change to a field the screen
// does not write is none of its business.
TEST_P(LoadedRowsTest, ComparesOnlyTheFieldsItWasGiven) {
    store();
    LoadedRows rows(database(), QStringLiteral("Lines"), QString(), {}, {QStringLiteral("State")});
    ledgrix::test::OtherConnection other(dataDir());
    other.execute(QStringLiteral("UPDATE Lines SET Miles = 7"));
    EXPECT_EQ(found(rows), QStringList());
    other.execute(QStringLiteral("UPDATE Lines SET State = 'WI' WHERE LineNo = 3"));
    EXPECT_EQ(found(rows), QStringList{QStringLiteral("Changed 3 State")});
}

// A screen's grid row whose save met another program's change tells it and
// shows it: the rows the screen began from take it in, and the screen's
// save of the whole set is not refused for it a second time.
TEST_P(LoadedRowsTest, AChangeARefusedSaveToldIsNotFoundAgain) {
    store();
    LoadedRows rows(database(), QStringLiteral("Lines"), QStringLiteral("TripKey = ?"), {Value(1)});
    Table grid(QStringLiteral("Grid"), QStringLiteral("Lines"), ledgrix::test::dataSetAlias());
    grid.open();
    ASSERT_TRUE(grid.findKey({Value(2)}));
    grid.edit();
    grid.field(QStringLiteral("State")).setValue(Value("WI"));
    {
        ledgrix::test::OtherConnection other(dataDir());
        other.execute(QStringLiteral("UPDATE Lines SET Miles = 250 WHERE LineNo = 2"));
    }
    EXPECT_THROW(grid.post(), RowChanged);
    grid.post();
    Transaction save(database(), Transaction::Mode::Immediate);
    EXPECT_EQ(found(rows), QStringList());
}

// What this program wrote in a transaction it rolled back was never stored:
// the rows keep what they held before it, in a savepoint as in the whole
// transaction, so that the rolled-back rows never read as another program's
// deletion or addition; what it committed is taken in.
TEST_P(LoadedRowsTest, ARolledBackWriteOfThisProgramLeavesTheRowsAsTheyWere) {
    store();
    LoadedRows rows(database(), QStringLiteral("Lines"), QStringLiteral("TripKey = ?"), {Value(1)});
    {
        Transaction save(database(), Transaction::Mode::Immediate);
        shellWrite(QStringLiteral("INSERT INTO Lines VALUES (5, 1, 'KS', 50)"));
        {
            Transaction inner(database(), Transaction::Mode::Immediate);
            shellWrite(QStringLiteral("DELETE FROM Lines WHERE LineNo = 1"));
        }  // rolled back: line 1 stays
        EXPECT_EQ(rows.rows().size(), 3u);
        save.rollback();
    }
    EXPECT_EQ(rows.rows().size(), 2u);
    {
        Transaction save(database(), Transaction::Mode::Immediate);
        EXPECT_EQ(found(rows), QStringList());
    }
    {
        Transaction save(database(), Transaction::Mode::Immediate);
        shellWrite(QStringLiteral("INSERT INTO Lines VALUES (6, 1, 'NE', 60)"));
        save.commit();
    }
    Transaction save(database(), Transaction::Mode::Immediate);
    EXPECT_EQ(rows.rows().size(), 3u);
    EXPECT_EQ(found(rows), QStringList());
}

// A grid row whose save found it deleted by another program is told as gone
// (RowGone): the rows the screen began from take the deletion in, so the
// screen's save of the set does not tell it a second time. A row the other
// program stored since under the deleted row's rowid is still found.
TEST_P(LoadedRowsTest, ADeletionARefusedSaveToldIsNotFoundAgain) {
    store();
    LoadedRows rows(database(), QStringLiteral("Lines"));
    Table grid(QStringLiteral("Grid"), QStringLiteral("Lines"), ledgrix::test::dataSetAlias());
    grid.open();
    ASSERT_TRUE(grid.findKey({Value(3)}));
    grid.edit();
    grid.field(QStringLiteral("State")).setValue(Value("WI"));
    {
        ledgrix::test::OtherConnection other(dataDir());
        // The highest rowid freed and taken again: row 9 is stored where row 3 was.
        other.execute(QStringLiteral("DELETE FROM Lines WHERE LineNo = 3"));
        other.execute(QStringLiteral("INSERT INTO Lines (LineNo, TripKey, State, Miles) VALUES (9, 2, 'KS', 90)"));
    }
    EXPECT_THROW(grid.post(), RowGone);
    Transaction save(database(), Transaction::Mode::Immediate);
    EXPECT_EQ(found(rows), QStringList{QStringLiteral("Added 9")});
}

INSTANTIATE_TEST_SUITE_P(JournalModes, LoadedRowsTest,
                         ::testing::Values(JournalMode::WriteAheadLog, JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
