// Rows written into the report work table through one prepared insert: stored
// as posting through the table stores them, numbered on from the rows already
// there, and refused whole when a value does not fit or a key is used.
#include "report_fixture.h"

#include "platform/db/errors.h"
#include "reports/work_table_insert.h"

namespace ledgrix::test {
namespace {

using reports::WorkTableInsert;

class WorkTableInsertTest : public ReportTest {
protected:
    // Each stored row of the work table as "column=storage:value" texts.
    QStringList storedRows(const char* columns) {
        QStringList rows;
        const QStringList names = QString::fromLatin1(columns).split(QLatin1Char(','));
        QStringList parts;
        for (const QString& name : names)
            parts << QStringLiteral("typeof(%1) || ':' || coalesce(%1, '')").arg(name);
        auto s = database().prepare(QStringLiteral("select ") + parts.join(QStringLiteral(" || '|' || ")) +
                                    QStringLiteral(" from work.rpTemp order by rowid"));
        while (s->step())
            rows << s->column(0).toString();
        return rows;
    }

    db::Table& work() { return module.repTempTable; }
};

TEST_F(WorkTableInsertTest, StoresTheValuesAPostStoresAndNumbersOnFromTheHighestRow) {
    ASSERT_TRUE(tools.CreateSummaryWorkTable(dataDir() + QStringLiteral("/")));
    work().open();
    // One row posted through the table, then the same values through the insert.
    work().append();
    work().field(QStringLiteral("tripKey")).setValue(db::Value(7));
    work().field(QStringLiteral("StartDate")).setValue(db::Value(day(2026, 2, 1)));
    work().field(QStringLiteral("TripId")).setValue(db::Value(QStringLiteral("A-7")));
    work().field(QStringLiteral("TruckId")).setValue(db::Value(QString()));
    work().field(QStringLiteral("TML")).setValue(db::Value(amount("12.5")));
    work().field(QStringLiteral("TripIsSplit")).setValue(db::Value(true));
    work().post();
    {
        WorkTableInsert insert(work(), {QStringLiteral("tripKey"), QStringLiteral("StartDate"), QStringLiteral("TripId"),
                                        QStringLiteral("TruckId"), QStringLiteral("TML"), QStringLiteral("TripIsSplit")});
        insert.insert({7, day(2026, 2, 1), QStringLiteral("A-7"), QString(), amount("12.5"), true});
        insert.insert({8, db::Value(), QStringLiteral("B-8"), QStringLiteral("T1"), db::Value(), false});
    }
    EXPECT_EQ((QStringList{
                  "integer:1|integer:7|text:2026-02-01T00:00:00|text:A-7|null:|real:12.5|integer:1",
                  "integer:2|integer:7|text:2026-02-01T00:00:00|text:A-7|null:|real:12.5|integer:1",
                  "integer:3|integer:8|null:|text:B-8|text:T1|null:|integer:0",
              }),
              storedRows("primaryKey,tripKey,StartDate,TripId,TruckId,TML,TripIsSplit"));
    // The open table sees the new rows at its next move.
    work().first();
    EXPECT_EQ(3, work().recordCount());
    tools.CloseTable(work());
}

TEST_F(WorkTableInsertTest, RefusesATooLongTextAndAUsedKeyWritingNothing) {
    ASSERT_TRUE(tools.MakeRepMileTable(dataDir() + QStringLiteral("/")));
    work().open();
    WorkTableInsert insert(work(), {QStringLiteral("TripKey"), QStringLiteral("StateId"), QStringLiteral("TruckId"),
                                    QStringLiteral("ItemDate")});
    insert.insert({1, QStringLiteral("OR"), QStringLiteral("T1"), day(2026, 2, 1)});
    EXPECT_THROW(insert.insert({2, QStringLiteral("ORE"), QStringLiteral("T1"), day(2026, 2, 1)}), db::FieldValueError);
    EXPECT_THROW(insert.insert({1, QStringLiteral("OR"), QStringLiteral("T1"), day(2026, 2, 1)}), db::KeyViolation);
    insert.insert({1, QStringLiteral("OR"), QStringLiteral("T1"), day(2026, 2, 2)});
    EXPECT_EQ((QStringList{"integer:1|text:OR|text:2026-02-01", "integer:1|text:OR|text:2026-02-02"}),
              storedRows("TripKey,StateId,ItemDate"));
    tools.CloseTable(work());
}

}  // namespace
}  // namespace ledgrix::test
