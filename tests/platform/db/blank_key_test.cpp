// A primary key field is never stored blank, whether the table was made from
// its definition or found in an older data set without one.

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"
#include "db_test_util.h"

#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;
using ledgrix::test::dataSetAlias;

namespace {

class BlankKeyTest : public ledgrix::test::DbTest {
protected:
    // Counts with plain SQL instead of through a Table, so the result shows what is stored. The
    // name is put into the statement as it stands and must be the SQL name without the .db ending.
    // -1 means the query gave no row.
    std::int64_t rows(const char* table) {
        auto s = database().prepare(QStringLiteral("select count(*) from ") + QString::fromLatin1(table));
        return s->step() ? s->column(0).toInt() : -1;
    }
    // Needs an open table whose first field is the key. It ends with cancel, so the table can be
    // used again for the next key.
    void expectRefused(Table& t, const Value& key) {
        t.append();
        t.field(0).setValue(key);
        try {
            t.post();
            ADD_FAILURE() << "posted a blank key";
        } catch (const FieldValueError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Field value required: "))) << e.message().toStdString();
        }
        // A refused post keeps the new row pending, so its values can still be corrected.
        EXPECT_EQ(Dataset::State::Insert, t.state());
        t.cancel();
    }
};

TEST_F(BlankKeyTest, ABlankKeyIsRefusedOnPost) {
    TableDef def;
    def.fileName = QStringLiteral("zynItemCode.db");
    def.fields = {alpha("ItemCode", 4), alpha("Description", 30)};
    def.indexes = {primaryIndex({"ItemCode"})};
    database().createTable(def);
    Table t(QStringLiteral("ItemCodeTable"), QStringLiteral("zynItemCode.db"), dataSetAlias());
    t.open();
    // Null, empty text and text of blanks alone count as blank.
    for (const Value& blank : {Value(), Value(QString()), Value(QStringLiteral("  "))}) expectRefused(t, blank);
    EXPECT_EQ(0, rows("zynItemCode"));
    t.append();
    t.field(0).setValue(Value(QStringLiteral("F1")));
    t.post();
    t.edit();
    // Blanking the key of a stored row is refused too, not just a new row without one.
    t.field(0).setValue(Value());
    EXPECT_THROW(t.post(), FieldValueError);
    t.cancel();
    EXPECT_EQ(1, rows("zynItemCode"));
}

TEST_F(BlankKeyTest, ATableOfAnOlderDataSetRefusesItToo) {
    // In SQLite an INTEGER primary key such as this one is the row number, and inserting null
    // would make up a number. The refusal therefore has to come before the insert.
    shellWrite(QStringLiteral("CREATE TABLE zynTrip (TripKey INTEGER, TripId TEXT, PRIMARY KEY (TripKey))"));
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    expectRefused(t, Value());
    expectRefused(t, Value());
    EXPECT_EQ(0, rows("zynTrip"));
}

}  // namespace
