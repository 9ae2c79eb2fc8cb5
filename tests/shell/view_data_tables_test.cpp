#include "data/data_module.h"
#include "data/db_tools.h"
#include "shell/table_viewer.h"
#include "shell/unlock_table.h"
#include "shell/view_data_tables.h"
#include "support/db_fixture.h"
#include "support/message_script.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace ledgrix::shell {
namespace {

void ensureApplication() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "shell_maint_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole test run
}

const QString Code = QStringLiteral("Gr33n-Light");

class ViewerTest : public ::testing::Test {
protected:
    ViewerTest() {
        ensureApplication();
        data::setDataModule(&module);
        data::setDBTools(&tools);
    }
    ~ViewerTest() override {
        tools.CloseDB();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }
    void SetUp() override {
        ASSERT_TRUE(tools.OpenDB()) << tools.lastError().toStdString();
        ViewerAccessCode(ViewerAccessCode::settingsFileFor(m_data.session())).store(Code);
        auto insert = m_data.database().prepare(
            QStringLiteral("insert into zynTruck (TruckKey, TruckID, ActiveFlag) values (?, ?, 'Y')"));
        for (int key : {2, 1}) {
            insert->bind(1, db::Value(key));
            insert->bind(2, db::Value(QStringLiteral("TR%1").arg(key)));
            insert->step();
            insert->reset();
        }
    }

    // Answers the access dialog with `typed`.
    void typeCode(const QString& typed) {
        script.expectModal(QStringLiteral("ledgrix::shell::TUnlockTable"), [typed](QObject& dialog) {
            auto& unlock = static_cast<TUnlockTable&>(dialog);
            unlock.Password->setText(typed);
            unlock.OKBtnClick();
            return unlock.result();
        });
    }

    void select(TViewDataTables& viewer, const QString& name) {
        const auto items = viewer.tableList->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(1, items.size());
        viewer.tableList->setCurrentItem(items.front());
    }

    test::TempDataSet m_data;
    test::ScopedMessageScript script;
    data::TzynDataModule module;
    data::TDBTools tools{module};
};

TEST(ViewerTables, ListOfThirtyNine) {
    const auto& tables = viewerTables();
    ASSERT_EQ(39u, tables.size());
    EXPECT_EQ(QStringLiteral("Tax Rate Edit"), tables.front().first);
    EXPECT_EQ(QStringLiteral("Truck Stop / City"), tables.back().first);
    EXPECT_EQ(QStringLiteral("zyntripmileage.db"), viewerTableFile(QStringLiteral("trip / MILEAGE")).value_or(""));
    EXPECT_FALSE(viewerTableFile(QStringLiteral("Nothing")).has_value());
}

TEST_F(ViewerTest, OpensLockedAndRefusesWrites) {
    TViewDataTables dialog;
    dialog.FormActivate();
    EXPECT_EQ(39, dialog.tableList->count());
    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    db::Table& table = dialog.viewer().viewTable();
    ASSERT_TRUE(table.active());
    EXPECT_EQ(QStringLiteral("Locked"), dialog.StatusLabel->text());
    EXPECT_EQ(QStringLiteral("&Unlock"), dialog.lockBtn->text());
    EXPECT_EQ(QStringLiteral("2"), dialog.numRecLabel->text());
    EXPECT_EQ(QStringLiteral("3"), dialog.numIndexLabel->text());
    EXPECT_EQ(QStringLiteral("[0]"), dialog.currentIdxLabel->text());
    EXPECT_EQ(QStringLiteral("[TruckKey;TruckId]"), dialog.idxFieldsLabel->text());
    table.edit();
    EXPECT_EQ(db::Dataset::State::Browse, table.state());
}

TEST_F(ViewerTest, SortCyclesThroughTheIndexes) {
    TViewDataTables dialog;
    dialog.FormActivate();
    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        dialog.sortBtnClick();
        seen << dialog.currentIdxLabel->text() + QLatin1Char(' ') + dialog.idxFieldsLabel->text();
    }
    EXPECT_EQ(QStringLiteral("TruckIDIdx[1] [TruckId]|idxTruckKey[2] [TruckKey]|[0] [TruckKey;TruckId]|"
                             "TruckIDIdx[1] [TruckId]"),
              seen.join(QLatin1Char('|')));
}

TEST_F(ViewerTest, WrongCodeAndCaseAreRefused) {
    TViewDataTables dialog;
    dialog.FormActivate();
    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    for (const QString& typed : {QStringLiteral("nope"), QStringLiteral("gr33n-light")}) {
        typeCode(typed);
        script.expect(ui::MessageKind::Error, QStringLiteral("Access Denied"));
        dialog.lockBtnClick();
        script.verify();
        EXPECT_FALSE(dialog.viewer().unlocked());
        EXPECT_EQ(QStringLiteral("Locked"), dialog.StatusLabel->text());
    }
}

TEST_F(ViewerTest, RightCodeUnlocksUntilTheNextLock) {
    TViewDataTables dialog;
    dialog.FormActivate();
    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    typeCode(Code);
    dialog.lockBtnClick();
    script.verify();
    ASSERT_TRUE(dialog.viewer().unlocked());
    EXPECT_EQ(QStringLiteral("Unlocked"), dialog.StatusLabel->text());
    EXPECT_EQ(QStringLiteral("&Lock"), dialog.lockBtn->text());
    db::Table& table = dialog.viewer().viewTable();
    table.edit();
    table.field(QStringLiteral("TruckID")).setValue(db::Value(QStringLiteral("TRX")));
    table.post();
    EXPECT_EQ(QStringLiteral("TRX"), table.field(QStringLiteral("TruckID")).asString());

    // Another table opens locked; unlocking it does not ask again.
    select(dialog, QStringLiteral("Driver"));
    dialog.openBtnClick();
    EXPECT_FALSE(dialog.viewer().unlocked());
    dialog.lockBtnClick();
    EXPECT_TRUE(dialog.viewer().unlocked());

    // After a Lock the code is asked again.
    dialog.lockBtnClick();
    EXPECT_FALSE(dialog.viewer().unlocked());
    typeCode(QStringLiteral("wrong"));
    script.expect(ui::MessageKind::Error, QStringLiteral("Access Denied"));
    dialog.lockBtnClick();
    EXPECT_FALSE(dialog.viewer().unlocked());
}

TEST_F(ViewerTest, NoSelectionAndNoStoredCode) {
    TViewDataTables dialog;
    dialog.FormActivate();
    script.expect(ui::MessageKind::Confirmation,
                  QStringLiteral("Please select a table from the list above and then click \"Open\""));
    dialog.openBtnClick();
    script.verify();

    ViewerAccessCode code(ViewerAccessCode::settingsFileFor(m_data.session()));
    code.store(QString());
    EXPECT_FALSE(code.isSet());
    EXPECT_FALSE(code.matches(QString()));
    EXPECT_FALSE(code.matches(Code));
}

TEST_F(ViewerTest, UnknownDisplayName) {
    TableViewer viewer([] { return false; });
    script.expect(ui::MessageKind::Error, QStringLiteral("Unable to determine table name from select list"));
    EXPECT_FALSE(viewer.openTable(QStringLiteral("Nothing")));
}

}  // namespace
}  // namespace ledgrix::shell
