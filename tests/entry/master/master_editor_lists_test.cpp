// A master editor's list catches up with what another program saved: after
// another program deletes rows, the grid shows each stored driver once and
// its current row is the driver the form shows.

#include "entry/master/edit_driver.h"
#include "entry/editors_fixture.h"
#include "platform/ui/dataset_model.h"
#include "support/key_input.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

class DriverListTest : public EditorsTest {
protected:
    static int column(const ui::DatasetModel& model, const QString& title) {
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.headerData(c, Qt::Horizontal).toString() == title) return c;
        return -1;
    }
    // The last names the grid shows, top to bottom.
    static QStringList shown(const ui::DatasetModel& model) {
        QStringList names;
        const int c = column(model, QStringLiteral("Last Name"));
        for (int row = 0; row < model.rowCount(); ++row) names << model.index(row, c).data().toString();
        return names;
    }
    static QString currentName(const ui::DatasetModel& model) {
        return model.index(model.currentRow(), column(model, QStringLiteral("Last Name"))).data().toString();
    }
};

TEST_F(DriverListTest, TheGridCatchesUpWhenAnotherProgramDeletesDrivers) {
    const char* names[] = {"ADAMS", "BAKER", "CLARK", "DAVIS", "ZULU"};
    for (int key = 1; key <= 5; ++key) storeDriver(key, "JO", "", names[key - 1]);
    TEditDriver dialog;
    ledgrix::test::showActive(dialog);
    ui::DatasetGrid* grid = dialog.RxDBGrid1;
    ASSERT_TRUE(grid->datasetModel());
    ledgrix::test::moveFocus(grid);
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(dialog.LastNameEdit->text(), QStringLiteral("BAKER"));

    // Another program deletes CLARK and ZULU, and stores NEWBIE under ZULU's row number.
    {
        ledgrix::test::OtherConnection other(m_data.dataDir());
        other.execute(QStringLiteral("DELETE FROM zynDriver WHERE DriverKey IN (3, 5)"));
        other.execute(QStringLiteral("INSERT INTO zynDriver (DriverKey, LastName, ActiveFlag) VALUES (6, 'NEWBIE', 'Y')"));
    }
    QTest::keyClick(grid, Qt::Key_Down);
    const ui::DatasetModel& model = *grid->datasetModel();
    EXPECT_EQ(shown(model), QStringList({"ADAMS", "BAKER", "DAVIS", "NEWBIE"}));
    EXPECT_EQ(currentName(model), dialog.LastNameEdit->text());
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(dialog.LastNameEdit->text(), QStringLiteral("NEWBIE"));
    EXPECT_EQ(currentName(model), QStringLiteral("NEWBIE"));
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(dialog.LastNameEdit->text(), QStringLiteral("DAVIS"));
    EXPECT_EQ(currentName(model), QStringLiteral("DAVIS"));
}

}  // namespace
}  // namespace ledgrix::entry::test
