// A table or field that the data set's layout record says it had, but that
// is gone, is named at the open before anything is created; recreating it is
// the user's choice.

#include "module_fixture.h"

#include "data/layout_check.h"

namespace ledgrix::data::test {
namespace {

using ui::Answer;
using ui::MessageKind;

class LostLayout : public ModuleTest {
protected:
    void SetUp() override {
        openDB();
        for (int key = 1; key <= 3; ++key)
            insertRow("zynTrip", {"TripKey", "TripId"}, {key, QString::number(key)});
        tools.CloseDB();
    }
    void expectQuestion(const QStringList& lost, Answer answer) {
        script.expect(MessageKind::Warning, TLayoutCheck::lostLayoutText(dataDir(), lost), answer);
    }
};

TEST_F(LostLayout, ADroppedTableIsNamedAndNothingIsCreatedOnNo) {
    database().execute(QStringLiteral("DROP TABLE zynTrip"));
    expectQuestion({"zynTrip.db"}, Answer::No);
    EXPECT_THROW(tools.OpenDB(), eDBUtilError);
    EXPECT_FALSE(database().tableExists(QStringLiteral("zynTrip.db")));
    EXPECT_EQ(QStringList{"zynTrip.db"}, database().lostFromLayoutRecord());
}

TEST_F(LostLayout, ADroppedTableIsRecreatedEmptyOnYes) {
    database().execute(QStringLiteral("DROP TABLE zynTrip"));
    expectQuestion({"zynTrip.db"}, Answer::Yes);
    openDB();
    EXPECT_TRUE(database().tableExists(QStringLiteral("zynTrip.db")));
    EXPECT_EQ(0, database().rowCount(QStringLiteral("zynTrip.db")));
    EXPECT_TRUE(database().lostFromLayoutRecord().isEmpty());
}

TEST_F(LostLayout, ARemovedFieldIsNamedAndAddedBackOnYes) {
    database().execute(QStringLiteral("ALTER TABLE StateTaxRate DROP COLUMN TaxRate"));
    expectQuestion({"StateTaxRate.db: TaxRate"}, Answer::Yes);
    openDB();
    auto statement = database().prepare(QStringLiteral("select count(TaxRate) from StateTaxRate"));
    EXPECT_TRUE(statement->step());
    EXPECT_TRUE(database().lostFromLayoutRecord().isEmpty());
}

TEST_F(LostLayout, ASoundDataSetOpensWithoutAQuestion) {
    openDB();
    EXPECT_EQ(3, database().rowCount(QStringLiteral("zynTrip.db")));
}

}  // namespace
}  // namespace ledgrix::data::test
