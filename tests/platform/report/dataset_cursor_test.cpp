// The report cursor over the program's datasets.
#include "platform/db/dataset.h"
#include "platform/report/dataset_cursor.h"
#include "platform/report/report_generator.h"
#include "platform/report/run_context.h"
#include "support/db_fixture.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ledgrix::report {
namespace {

// Gives each test a three-row table, already open. Two rows share region R1 and one has R2, which
// makes two groups; the second row has no Day and the third no Amount.
class DatasetCursorTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db::TableDef def;
        def.fileName = QStringLiteral("zynReportTest.db");
        def.fields = {db::longInt(QStringLiteral("Key")), db::alpha(QStringLiteral("Region"), 2),
                      db::money(QStringLiteral("Amount")), db::date(QStringLiteral("Day"))};
        def.indexes = {db::primaryIndex({QStringLiteral("Key")})};
        // A raw Fixed counts ten-thousandths: 25000 is the 2.50 that the report below prints.
        def.seedRows = {
            {db::Value(1), db::Value("R1"), db::Value(Fixed::fromInt(5)), db::Value(Date::fromYmd(2026, 1, 2))},
            {db::Value(2), db::Value("R1"), db::Value(Fixed::fromRaw(25000)), db::Value()},
            {db::Value(3), db::Value("R2"), db::Value(), db::Value(Date::fromYmd(2026, 2, 3))},
        };
        database().createTable(def);
        m_table = std::make_unique<db::Table>(QStringLiteral("ReportTestTable"), QStringLiteral("zynReportTest.db"),
                                              test::dataSetAlias());
        m_table->open();
    }
    void TearDown() override {
        // The table works on the fixture's data set, so it is released before the base class tears
        // that down.
        m_table.reset();
        DbTest::TearDown();
    }
    db::Table& table() { return *m_table; }

private:
    std::unique_ptr<db::Table> m_table;
};

TEST_F(DatasetCursorTest, ValuesKeepTheirKindsAndBlanksStayBlank) {
    DatasetCursor cursor(table());
    cursor.first();
    EXPECT_EQ(cursor.rowCount(), 3);
    // Field names match without regard to case: "key" finds the field Key.
    EXPECT_EQ(cursor.value(QStringLiteral("key")), FieldValue(std::int64_t{1}));
    EXPECT_EQ(cursor.value(QStringLiteral("Region")), FieldValue(QStringLiteral("R1")));
    EXPECT_EQ(cursor.value(QStringLiteral("Amount")), FieldValue(Fixed::fromInt(5)));
    EXPECT_EQ(cursor.value(QStringLiteral("Day")), FieldValue(Date::fromYmd(2026, 1, 2)));
    // An unknown field reads as blank instead of throwing.
    EXPECT_TRUE(isBlank(cursor.value(QStringLiteral("NoSuchField"))));
    cursor.next();
    EXPECT_TRUE(isBlank(cursor.value(QStringLiteral("Day"))));
    cursor.next();
    EXPECT_TRUE(isBlank(cursor.value(QStringLiteral("Amount"))));
    // The third step leaves the last row. From here eof() is true, yet values still come from key
    // 3, which a footer printed after the last detail needs.
    cursor.next();
    EXPECT_TRUE(cursor.eof());
    EXPECT_EQ(cursor.value(QStringLiteral("Key")), FieldValue(std::int64_t{3}));  // still on the last row
}

// A group's end shows only when the next row brings another region, or when the rows run out. The
// footer's handler asks the table and not the cursor, so the table itself must stand on the
// group's last row when the footer prints: key 2 for R1, key 3 for R2.
TEST_F(DatasetCursorTest, GroupFootersFindTheDatasetOnTheGroupsLastRow) {
    DatasetCursor cursor(table());
    ReportDefinition report;
    report.data = &cursor;
    Group region;
    region.field = QStringLiteral("Region");
    region.header = Band(QStringLiteral("regionHeader"), 12);
    region.header.add(dataField({0, 0, 100, 12}, QStringLiteral("Region")));
    region.footer = Band(QStringLiteral("regionFooter"), 12);
    // Reads the dataset itself, as the program's handlers do.
    region.footer->add(computedText({0, 0, 100, 12}, [this](BandPrint&) {
        return QStringLiteral("last key %1").arg(table().field(QStringLiteral("Key")).asInt());
    }));
    // The group is copied into the report, so its header and footer must be complete by now.
    report.groups.push_back(region);
    report.detail = Band(QStringLiteral("detail"), 12);
    report.detail->add(dataField({0, 0, 100, 12}, QStringLiteral("Key")));
    report.detail->add(dataField({100, 0, 100, 12}, QStringLiteral("Amount"), QStringLiteral("#,##0.00;;0.00")));

    // Every band is 12 high and the first starts at 36, so the tops run 36, 48, 60 and so on to
    // 108. Key 3 has a blank Amount, which adds no text to its line.
    EXPECT_EQ(generateReport(report)->outline(), (QStringList{
        "1 GroupHeader regionHeader @36: R1",
        "1 Detail detail @48: 1 | 5.00",
        "1 Detail detail @60: 2 | 2.50",
        "1 GroupFooter regionFooter @72: last key 2",
        "1 GroupHeader regionHeader @84: R2",
        "1 Detail detail @96: 3",
        "1 GroupFooter regionFooter @108: last key 3",
    }));
}

// Without rows no detail prints, and the summary takes the first position, 36.
TEST_F(DatasetCursorTest, EmptyTableGivesAReportWithItsSummaryOnly) {
    table().emptyTable();
    DatasetCursor cursor(table());
    ReportDefinition report;
    report.data = &cursor;
    report.detail = Band(QStringLiteral("detail"), 12);
    report.detail->add(dataField({0, 0, 100, 12}, QStringLiteral("Key")));
    report.summary = Band(QStringLiteral("summary"), 12);
    report.summary->add(label({0, 0, 100, 12}, QStringLiteral("Totals")));
    EXPECT_EQ(generateReport(report)->outline(), (QStringList{"1 Summary summary @36: Totals"}));
}

}  // namespace
}  // namespace ledgrix::report
