// The program's application object as the program runs it: an exception that
// escapes a click's handler is shown in the error box, what it was writing is
// rolled back, and the program goes on taking events.

#include "shell/guarded_application.h"

#include "platform/db/errors.h"
#include "support/application_environment.h"
#include "support/db_fixture.h"
#include "support/message_script.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace ledgrix::shell::test {
namespace {

// This program's one application object is the program's own.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ledgrix::test::ApplicationEnvironment<GuardedApplication>);

using ui::MessageKind;

TEST(GuardedApplication, AnErrorEscapingAClickIsShownRolledBackAndTheProgramGoesOn) {
    ledgrix::test::TempDataSet data;
    ledgrix::test::ScopedMessageScript script;
    db::Database& database = data.database();
    data.shellWrite(QStringLiteral("create table kept (n integer)"));

    QPushButton failing(QStringLiteral("Del"));
    QObject::connect(&failing, &QPushButton::clicked, [&database] {
        database.execute(QStringLiteral("begin; insert into kept values (1)"));
        throw db::FieldValueError(QStringLiteral("Field value required: the trip number cannot be blank"));
    });
    int clicks = 0;
    QPushButton working(QStringLiteral("Save"));
    QObject::connect(&working, &QPushButton::clicked, [&clicks] { ++clicks; });
    failing.show();
    working.show();

    script.expect(MessageKind::Error, QStringLiteral("Field value required: the trip number cannot be blank"));
    QTest::mouseClick(&failing, Qt::LeftButton);
    script.verify();
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(0, database.rowCount(QStringLiteral("kept")));

    QTest::mouseClick(&working, Qt::LeftButton);
    EXPECT_EQ(1, clicks);
}

}  // namespace
}  // namespace ledgrix::shell::test
