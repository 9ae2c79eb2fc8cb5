// Stop in the repair dialog: the run ends before its next table, without
// totals or closing box, and the dialog can run again.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "shell/repair_db_form.h"
#include "support/db_fixture.h"
#include "support/message_script.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace ledgrix::shell {
namespace {

// Fixture for a run that is stopped midway. The constructor publishes module and tools globally
// before a test builds the form; the destructor first removes the event hook, then closes the data
// set, and withdraws both pointers while the objects they point to still exist.
class RepairStopTest : public ::testing::Test {
protected:
    RepairStopTest() {
        data::setDataModule(&module);
        data::setDBTools(&tools);
        // The repair runs inside the click on repairBtn, so a queued call gets its turn during the
        // run through this hook. Without it the stop click below would wait until the run was
        // over.
        ui::setProcessEventsHook([] { QCoreApplication::processEvents(); });
    }
    ~RepairStopTest() override {
        ui::setProcessEventsHook({});
        tools.CloseDB();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(tools.OpenDB()) << tools.lastError().toStdString(); }

    test::TempDataSet m_data;
    test::ScopedMessageScript script;
    data::TzynDataModule module;
    data::TDBTools tools{module};
};

TEST_F(RepairStopTest, StopBeforeTheFirstTableEndsTheRunAndTheDialogRunsAgain) {
    const QStringList tables = m_data.database().tableNames();
    ASSERT_GE(tables.size(), 2);
    TRepairDbForm form;
    form.show();
    EXPECT_FALSE(form.stopBtn->isEnabled());
    bool closeDisabledWhileRunning = false;
    // Queued before the run starts, so the first pumping of events delivers it, ahead of the first
    // table. It captures locals by reference, which holds because it runs while the test body is
    // still inside the repairBtn click.
    QMetaObject::invokeMethod(
        form.stopBtn,
        [&] {
            closeDisabledWhileRunning = !form.closeBtn->isEnabled() && !form.repairBtn->isEnabled();
            form.reject();  // a close while the run goes is refused
            QTest::mouseClick(form.stopBtn, Qt::LeftButton);
        },
        Qt::QueuedConnection);
    script.expect(ui::MessageKind::Confirmation, "This may take up to 10 minutes.  Are you sure?", ui::Answer::Yes);
    QTest::mouseClick(form.repairBtn, Qt::LeftButton);  // no closing box after a stop
    script.verify();
    EXPECT_TRUE(closeDisabledWhileRunning);
    EXPECT_TRUE(form.isVisible());
    const QStringList log = form.repairMsg->toPlainText().split('\n');
    EXPECT_EQ(log.count(QStringLiteral("Checking ") + tables.front()), 0) << log.join('|').toStdString();
    EXPECT_FALSE(form.repairMsg->toPlainText().contains("Tables checked"));
    EXPECT_EQ(form.run().totals().checked, 0);
    EXPECT_FALSE(form.printBtn->isEnabled());
    EXPECT_FALSE(form.stopBtn->isEnabled());
    EXPECT_TRUE(form.repairBtn->isEnabled());
    EXPECT_TRUE(form.closeBtn->isEnabled());

    script.expect(ui::MessageKind::Confirmation, "This may take up to 10 minutes.  Are you sure?", ui::Answer::Yes);
    QTest::mouseClick(form.repairBtn, Qt::LeftButton);
    // The closing box was not announced with expect, so its text is read from the log. The size is
    // asserted first because back() needs an entry, and the total must cover all tables, showing
    // that nothing of the stopped run lingers.
    ASSERT_EQ(script.log().size(), 2u);  // the confirmation and the closing box with the totals
    EXPECT_TRUE(script.log().back().contains(QStringLiteral("Tables checked : %1").arg(tables.size())))
        << script.log().back().toStdString();
    script.service().clear();
    EXPECT_TRUE(form.printBtn->isEnabled());
}

}  // namespace
}  // namespace ledgrix::shell
