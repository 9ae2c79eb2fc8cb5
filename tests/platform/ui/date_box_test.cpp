// The date box takes a date typed in full, with or without the slashes, and
// refuses text that is no date without changing its date.
#include "platform/ui/app_services.h"
#include "platform/ui/date_box.h"
#include "support/message_script.h"
#include "support/key_input.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace ledgrix::ui {
namespace {

TEST(DateBox, TakesADateTypedInFull) {
    const struct {
        const char* typed;
        QDate date;
    } cases[] = {
        {"02032027", QDate(2027, 2, 3)},
        {"2/3/2027", QDate(2027, 2, 3)},
        {"12/31/2026", QDate(2026, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        DateBox box;
        box.setDate(QDate(2026, 1, 15));
        ledgrix::test::clickKeys(&box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box.date(), c.date);
        EXPECT_FALSE(box.typing());
    }
}

TEST(DateBox, ATwoDigitYearCountsOnEnterAndTextThatIsNoDateIsRefused) {
    ledgrix::test::ScopedMessageScript script;
    DateBox box;
    box.setDate(QDate(2026, 1, 15));
    ledgrix::test::clickKeys(&box, QStringLiteral("2/3/27"));
    EXPECT_EQ(box.date(), QDate(2026, 1, 15));  // 27 may still become 2027 or 27xx
    ledgrix::test::clickKey(&box, Qt::Key_Return);
    EXPECT_EQ(box.date(), QDate(2027, 2, 3));

    for (const char* typed : {"02/31/2027", "0231", "13/01/27"}) {
        SCOPED_TRACE(typed);
        script.expect(MessageKind::Error, QStringLiteral("'%1' is not a valid date").arg(QString::fromLatin1(typed)));
        ledgrix::test::clickKeys(&box, QString::fromLatin1(typed));
        ledgrix::test::clickKey(&box, Qt::Key_Return);
        script.verify();
        EXPECT_EQ(box.date(), QDate(2027, 2, 3));
        EXPECT_EQ(box.findChild<QLineEdit*>()->text().toStdString(), typed);  // kept for correction
        ledgrix::test::clickKey(&box, Qt::Key_Up);  // the arrows work on the date shown
        EXPECT_FALSE(box.typing());
        box.setDate(QDate(2027, 2, 3));
    }
}

// Typing past the longest date is refused where it happens, not dropped unseen.
TEST(DateBox, AKeyPastTheLongestDateIsRefusedAndTheTextKept) {
    ledgrix::test::ScopedMessageScript script;
    DateBox box;
    box.setDate(QDate(2026, 1, 15));
    script.expect(MessageKind::Error, QStringLiteral("'1/1/1/1/1/1' is not a valid date"));
    ledgrix::test::clickKeys(&box, QStringLiteral("1/1/1/1/1/1"));
    script.verify();
    EXPECT_TRUE(box.typing());
    EXPECT_EQ(box.findChild<QLineEdit*>()->text(), QStringLiteral("1/1/1/1/1/1"));
    EXPECT_EQ(box.date(), QDate(2026, 1, 15));
}

}  // namespace
}  // namespace ledgrix::ui
