/*
 * Checks the table builders that recreate the report work table rpTemp, each with its own layout.
 * A test runs a builder with a path prefix, then looks at the outcome through the module's
 * repTempTable and, for fields and indexes, through the definition read back from the work schema.
 * The layouts share one table name, so a later build replaces the fields, indexes and rows of an
 * earlier one. Builders leave the table closed, which is why tests that add or read rows open it
 * first.
 */
#include "rules_fixture.h"
#include "support/recording_messages.h"

#include <QDir>

namespace ledgrix::test {
namespace {

class WorkTables : public RulesTest {
protected:
    // The builders join prefix and table name as they stand, so the separator has to be part of
    // the prefix.
    QString prefix() const { return dataDir() + QStringLiteral("/"); }
    // Reads the stored definition, so repTempTable may be closed. A table with no definition gives
    // an empty list, which then fails the caller's comparison.
    QStringList storedFields() {
        const auto def = database().readTableDef(QStringLiteral("rpTemp"), db::Schema::Work);
        QStringList names;
        if (def)
            for (const db::FieldDef& f : def->fields)
                names << f.name;
        return names;
    }
    // Skips the primary index, leaving the secondary names in definition order.
    QStringList storedIndexes() {
        const auto def = database().readTableDef(QStringLiteral("rpTemp"), db::Schema::Work);
        QStringList names;
        if (def)
            for (const db::IndexDef& i : def->indexes)
                if (!i.primary)
                    names << i.name;
        return names;
    }
};

TEST_F(WorkTables, EachLayoutIsCreatedAndLeftClosedAndUnfiltered) {
    struct Case {
        bool (data::TDBTools::*build)(const QString&);
        int fieldCount;
        const char* firstField;
        const char* indexName;
    };
    const Case cases[] = {
        {&data::TDBTools::MakeRepTempTable, 12, "primaryKey", ""},
        {&data::TDBTools::MakeRepMileTable, 14, "TripKey", ""},
        {&data::TDBTools::CreateWorkTable, 20, "primaryKey", "ReportKey"},
        {&data::TDBTools::CreateSummaryWorkTable, 14, "primaryKey", ""},
    };
    db::Table& rp = module->repTempTable;
    for (const Case& c : cases) {
        // Sets a filter again before every build, so the checks below prove that the builder
        // cleared it.
        rp.setFilterText(QStringLiteral("TripKey = 1"));
        EXPECT_TRUE((tools.get()->*c.build)(prefix()));
        const QStringList fields = storedFields();
        // Stops here on a wrong count, because first() must not be called on an empty list.
        ASSERT_EQ(c.fieldCount, fields.size());
        EXPECT_EQ(QString::fromLatin1(c.firstField), fields.first());
        EXPECT_FALSE(rp.active());
        EXPECT_EQ(QString(), rp.filterText());
        EXPECT_FALSE(rp.filtered());
        EXPECT_EQ(0, rp.indexName().compare(QString::fromLatin1(c.indexName), Qt::CaseInsensitive));
        EXPECT_EQ(0, rp.tableName().compare(QStringLiteral("rpTemp.db"), Qt::CaseInsensitive));
    }
}

TEST_F(WorkTables, StatisticsThenMileageLeavesOnlyMileage) {
    ASSERT_TRUE(tools->MakeRepTempTable(prefix()));
    module->repTempTable.open();
    module->repTempTable.append();
    module->repTempTable.field(QStringLiteral("ItemName")).setValue(QStringLiteral("101"));
    module->repTempTable.post();
    ASSERT_TRUE(tools->MakeRepMileTable(prefix()));
    EXPECT_FALSE(storedFields().contains(QStringLiteral("MPG")));
    // Compares the whole ordered list, so an extra, lost or moved index fails too.
    EXPECT_EQ((QStringList{QStringLiteral("TruckIdIdx"), QStringLiteral("TripKeyIdx"), QStringLiteral("idxTruckTrip"),
                           QStringLiteral("idxTruckDate")}),
              storedIndexes());
    // The second build left the table closed. A count of 0 shows that the row posted under the
    // first layout is gone.
    module->repTempTable.open();
    EXPECT_EQ(0, module->repTempTable.recordCount());
}

TEST_F(WorkTables, TripSheetLayoutReadsInTripKeyAndSortFieldOrder) {
    ASSERT_TRUE(tools->CreateWorkTable(prefix()));
    db::Table& rp = module->repTempTable;
    rp.open();
    // Inserted out of order on both keys: sorting by trip alone could still leave (1, 4) ahead of
    // (1, 1).
    const std::pair<int, int> rows[] = {{2, 3}, {1, 4}, {1, 1}};
    for (const auto& [trip, sort] : rows) {
        rp.append();
        rp.field(QStringLiteral("tripKey")).setValue(trip);
        rp.field(QStringLiteral("SortField")).setValue(sort);
        rp.post();
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> order;
    for (rp.first(); !rp.eof(); rp.next())
        order.emplace_back(rp.field(QStringLiteral("tripKey")).asInt(), rp.field(QStringLiteral("SortField")).asInt());
    EXPECT_EQ((std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 1}, {1, 4}, {2, 3}}), order);
}

TEST_F(WorkTables, MileageRowsWithSameTripStateTractorAndDayViolateTheKey) {
    ASSERT_TRUE(tools->MakeRepMileTable(prefix()));
    db::Table& rp = module->repTempTable;
    rp.open();
    for (int i = 0; i < 2; ++i) {
        rp.append();
        rp.field(QStringLiteral("TripKey")).setValue(1);
        rp.field(QStringLiteral("StateId")).setValue(QStringLiteral("OR"));
        rp.field(QStringLiteral("TruckId")).setValue(QStringLiteral("101"));
        rp.field(QStringLiteral("ItemDate")).setValue(day(2024, 1, 1));
        // The first row is stored; the second repeats all four key values and must be refused at
        // post.
        if (i == 0)
            rp.post();
        else
            EXPECT_THROW(rp.post(), db::KeyViolation);
    }
    // Drops the refused row, which was never posted.
    rp.cancel();
}

TEST_F(WorkTables, PrefixWithoutSeparatorRunsIntoTheName) {
    // Without the slash, the directory's last part, data, and rpTemp.db become one file name.
    ASSERT_TRUE(tools->MakeRepTempTable(dataDir()));
    EXPECT_EQ(QStringLiteral("datarpTemp.db"), module->repTempTable.tableName());
}

TEST_F(WorkTables, FailuresAreReportedAndAnswerFalse) {
    RecordingMessages boxes;
    const QString missing = rootDir() + QStringLiteral("/no/such/dir/");
    QFile blocker(rootDir() + QStringLiteral("/no"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the directory would be
    blocker.close();
    EXPECT_FALSE(tools->MakeRepTempTable(missing));
    EXPECT_FALSE(tools->CreateWorkTable(missing));
    EXPECT_FALSE(tools->CreateSummaryWorkTable(missing));
    // One message per failed call, in call order; the assert also guards the indexing below.
    ASSERT_EQ(3u, boxes.boxes.size());
    EXPECT_EQ(ui::MessageKind::Error, boxes.boxes[0].kind);
    // Only the start and end are fixed, leaving the database's own error text between them free.
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("EDatabaseError: ")));
    EXPECT_TRUE(boxes.boxes[0].text.endsWith(QStringLiteral("\r\n.  Table creation failed for table ") + missing +
                                             QStringLiteral("rpTemp.db")))
        << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(QStringLiteral("Table Creation failed for trip sheet report work table "), boxes.boxes[1].text);
    EXPECT_EQ(QStringLiteral("Table Creation failed for trip sheet report work table "), boxes.boxes[2].text);
}

}  // namespace
}  // namespace ledgrix::test
