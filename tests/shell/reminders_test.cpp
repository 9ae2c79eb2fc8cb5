// Reminders: which are due, the scan and its pop-ups, snooze, dismiss, and
// the editor's save, delete, reset and close.

#include "shell_fixture.h"

#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "shell/ledgrix_main.h"
#include "shell/reminder_book.h"
#include "shell/reminder_editor.h"
#include "shell/show_event.h"
#include "shell/tickler_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <vector>

namespace ledgrix::test {
namespace {

using ui::Answer;
using ui::MessageKind;

const QString popupClass = QStringLiteral("ledgrix::shell::TShowEvent");

DateTime at(int y, int m, int d, int hh, int mm, int ss = 0) {
    return DateTime{Date::fromYmd(y, m, d), TimeOfDay{hh * 3600 + mm * 60 + ss}};
}

const DateTime noon = at(2026, 3, 10, 12, 0);

TEST(Reminders, SnoozeIntervals) {
    const struct {
        int index;
        std::int64_t seconds;
    } cases[] = {{0, 300}, {1, 600}, {2, 900}, {3, 1800}, {4, 3600}, {5, 7200}, {6, 14400}, {7, 28800},
                 {8, 86400}, {9, 172800}, {10, 259200}, {11, 345600}, {12, 604800}, {-1, 300}, {13, 300}};
    for (const auto& c : cases)
        EXPECT_EQ(c.seconds, shell::TShowEvent::SnoozeListToDays(c.index).count()) << c.index;
    EXPECT_EQ(13, shell::snoozeItems().size());
}

TEST(Reminders, DueAndCarriedKeys) {
    EXPECT_TRUE(shell::isReminderDue(std::nullopt, noon));
    EXPECT_TRUE(shell::isReminderDue(noon, noon));
    EXPECT_TRUE(shell::isReminderDue(at(2026, 3, 10, 11, 59, 59), noon));
    EXPECT_FALSE(shell::isReminderDue(at(2026, 3, 10, 12, 0, 1), noon));
    EXPECT_EQ(at(2026, 3, 11, 0, 4), shell::addSeconds(at(2026, 3, 10, 23, 59), 300));
    EXPECT_EQ(65535, shell::carriedTicklerKey(65535));
    EXPECT_EQ(0, shell::carriedTicklerKey(65536));
}

class RemindersTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ui::dateFormat().setClock([this] { return m_now; });
        // The formats of the running program.
        m_savedDate = ui::dateFormat().shortDateFormat();
        m_savedTime = ui::dateFormat().longTimeFormat();
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yy"));
        ui::dateFormat().setLongTimeFormat(ui::dateFormat().shortTimeFormat());
        openCompanyDataSet();
    }
    void TearDown() override {
        ui::dateFormat().setClock({});
        ui::dateFormat().setShortDateFormat(m_savedDate);
        ui::dateFormat().setLongTimeFormat(m_savedTime);
        ShellTest::TearDown();
    }

    db::Table& tickler() { return dm().TicklerTable; }

    // A stored reminder; returns its key.
    std::int64_t add(std::optional<DateTime> actionAt, std::optional<bool> active, const QString& hint = QString()) {
        tickler().append();
        if (actionAt)
            tickler().field(QStringLiteral("ActionDateTime")).setValue(db::Value(*actionAt));
        if (active)
            tickler().field(QStringLiteral("ActionActive")).setValue(db::Value(*active));
        tickler().field(QStringLiteral("ActionHint")).setValue(db::Value(hint));
        tickler().post();
        return tickler().field(QStringLiteral("TicklerKey")).asInt();
    }
    std::optional<DateTime> actionOf(std::int64_t key) {
        shell::ReminderBook book(tickler());
        EXPECT_TRUE(book.locate(key));
        return book.actionTime();
    }
    bool activeOf(std::int64_t key) {
        shell::ReminderBook book(tickler());
        EXPECT_TRUE(book.locate(key));
        return tickler().field(QStringLiteral("ActionActive")).asBool();
    }
    // Each pop-up of a scan, answered by `answer` (Ignore by default).
    std::vector<int> scan(std::function<int(shell::TShowEvent&)> answer = {}, int expected = -1) {
        std::vector<int> shown;
        for (int i = 0; i < (expected < 0 ? 0 : expected); ++i)
            script().expectModal(popupClass, [&, answer](QObject& object) {
                auto& popup = static_cast<shell::TShowEvent&>(object);
                shown.push_back(mainWindow().CurrentTicklerKey);
                EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
                popup.FormShow();
                return answer ? answer(popup) : 0;
            });
        shell::TicklerForm->CheckEvents(true);
        script().verify();
        return shown;
    }

    DateTime m_now = noon;
    QString m_savedDate;
    QString m_savedTime;
};

TEST_F(RemindersTest, ScanShowsEveryDueActiveReminderInKeyOrder) {
    const auto a = add(at(2026, 3, 10, 12, 0), true);
    add(at(2026, 3, 10, 12, 1), true);                 // not yet
    const auto c = add(std::nullopt, true);            // empty action time: always due
    add(at(2026, 3, 1, 8, 0), false);                  // dismissed
    add(at(2026, 3, 1, 8, 0), std::nullopt);           // never made active
    const auto f = add(at(2026, 3, 10, 12, 0), true);  // same time as the first

    EXPECT_EQ((std::vector<int>{int(a), int(c), int(f)}), scan({}, 3));
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
    // Ignored: all due again at the next scan.
    EXPECT_EQ((std::vector<int>{int(a), int(c), int(f)}), scan({}, 3));
}

// A report's fill lets the timer through between its steps: the reminders
// wait for the next look after it, since Snooze and Dismiss write the data set.
TEST_F(RemindersTest, ScanDuringAReportsReadShowsNothingUntilItEnds) {
    const auto due = add(std::nullopt, true);
    {
        db::Transaction fill(tickler().database(), db::Transaction::Mode::Deferred);
        EXPECT_TRUE(scan({}, 0).empty());
        fill.commit();
    }
    EXPECT_EQ((std::vector<int>{int(due)}), scan({}, 1));
}

TEST_F(RemindersTest, ScanWithoutShowingShowsNothing) {
    add(std::nullopt, true);
    shell::TicklerForm->CheckEvents(false);
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
}

TEST_F(RemindersTest, SnoozeMovesTheActionTimeAndDismissDeactivates) {
    const auto a = add(at(2026, 3, 10, 9, 0), true, QStringLiteral("Renew permit"));
    const auto b = add(at(2026, 3, 10, 9, 0), true);
    int popups = 0;
    scan(
        [&](shell::TShowEvent& popup) {
            if (popups++ == 0) {
                EXPECT_EQ(QStringLiteral("5 minutes"), popup.SnoozeTimeList->currentText());
                EXPECT_EQ(QStringLiteral("03/10/26 09:00"), popup.TimeLabel->text());
                popup.SnoozeTimeList->setCurrentIndex(4);  // 1 hour
                popup.SnoozeBtn->click();
            } else {
                popup.DismissBtn->click();
            }
            return popup.result();
        },
        2);
    EXPECT_EQ(at(2026, 3, 10, 13, 0), actionOf(a));
    EXPECT_TRUE(activeOf(a));
    EXPECT_EQ(at(2026, 3, 10, 9, 0), actionOf(b));
    EXPECT_FALSE(activeOf(b));

    m_now = at(2026, 3, 10, 13, 0);
    EXPECT_EQ((std::vector<int>{int(a)}), scan({}, 1));
}

TEST_F(RemindersTest, SnoozeWithTypedTextWaitsFiveMinutes) {
    const auto a = add(std::nullopt, true);
    scan(
        [](shell::TShowEvent& popup) {
            popup.SnoozeTimeList->setEditText(QStringLiteral("a while"));
            popup.SnoozeBtn->click();
            return popup.result();
        },
        1);
    EXPECT_EQ(at(2026, 3, 10, 12, 5), actionOf(a));
}

TEST_F(RemindersTest, PopupForAMissingKeyChangesNothing) {
    const auto a = add(std::nullopt, true);
    mainWindow().CurrentTicklerKey = 0;  // as for a key above 65535
    shell::TShowEvent popup;
    script().expect(MessageKind::Error, QStringLiteral("Unable to locate event."));
    popup.FormShow();
    script().expect(MessageKind::Error, QStringLiteral("Unable to locate event."));
    popup.SnoozeBtn->click();
    popup.DismissBtn->click();
    EXPECT_EQ(std::nullopt, actionOf(a));
    EXPECT_TRUE(activeOf(a));
}

class ReminderEditorTest : public RemindersTest {
protected:
    shell::ReminderEditor& editor() { return shell::TicklerForm->editor(); }
};

TEST_F(ReminderEditorTest, OpensOnANewReminderDatedTodayAndClosingAtOnceStoresNothing) {
    add(at(2026, 3, 1, 8, 0), true);
    const auto later = add(at(2026, 3, 12, 8, 0), true);
    editor().open();
    EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
    EXPECT_EQ(QStringLiteral("ActionDateTimeIdx"), tickler().indexName());
    EXPECT_EQ(later, tickler().field(QStringLiteral("TicklerKey")).asInt());
    editor().startNew();
    EXPECT_EQ(Date::fromYmd(2026, 3, 10), tickler().field(QStringLiteral("AlarmDate")).asDate());
    EXPECT_FALSE(editor().holdsUserChange());
    editor().closeCheck();  // asks nothing
    editor().close();
    EXPECT_EQ(2, tickler().recordCount());
    EXPECT_EQ(QString(), tickler().indexName());
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
}

TEST_F(ReminderEditorTest, SaveFormsTheActionTimeWithoutSecondsAndEndsASnooze) {
    const auto a = add(at(2026, 3, 10, 18, 0), true);  // snoozed to 18:00
    editor().open();
    ASSERT_TRUE(editor().book().locate(a));
    editor().editCurrent();
    tickler().field(QStringLiteral("AlarmDate")).setValue(db::Value(Date::fromYmd(2026, 3, 10)));
    tickler().field(QStringLiteral("AlarmTime")).setValue(db::Value(TimeOfDay{9 * 3600 + 30 * 60 + 15}));
    editor().save();
    editor().close();
    EXPECT_EQ(at(2026, 3, 10, 9, 30), actionOf(a));
}

TEST_F(ReminderEditorTest, SaveWithoutATimeStopsAndKeepsTheRowInEdit) {
    editor().open();
    editor().startNew();
    EXPECT_THROW(editor().save(), std::runtime_error);
    EXPECT_EQ(db::Dataset::State::Insert, tickler().state());
    editor().close();
    EXPECT_EQ(0, tickler().recordCount());
}

TEST_F(ReminderEditorTest, CloseAsksToSaveAChangedRow) {
    editor().open();
    editor().startNew();
    tickler().field(QStringLiteral("ActionHint")).setValue(db::Value(QStringLiteral("Call shop")));
    tickler().field(QStringLiteral("AlarmTime")).setValue(db::Value(TimeOfDay{15 * 3600}));
    script().expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes);
    editor().closeCheck();
    editor().close();
    ASSERT_EQ(1, tickler().recordCount());
    tickler().first();
    EXPECT_EQ(at(2026, 3, 10, 15, 0), shell::ReminderBook(tickler()).actionTime());

    editor().open();
    editor().startNew();
    tickler().field(QStringLiteral("ActionHint")).setValue(db::Value(QStringLiteral("Dropped")));
    script().expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::No);
    editor().closeCheck();
    editor().close();
    EXPECT_EQ(1, tickler().recordCount());
}

TEST_F(ReminderEditorTest, DeleteAndResetAskFirst) {
    const auto a = add(at(2026, 3, 1, 8, 0), false);
    const auto b = add(at(2026, 3, 12, 8, 0), false);
    editor().open();
    editor().startNew();
    ASSERT_TRUE(editor().book().locate(b));
    script().expect(MessageKind::Warning, QStringLiteral("Delete the current event record - Are you sure?"), Answer::No);
    EXPECT_FALSE(editor().deleteCurrent());
    script().expect(MessageKind::Warning, QStringLiteral("Delete the current event record - Are you sure?"), Answer::Yes);
    EXPECT_TRUE(editor().deleteCurrent());
    EXPECT_EQ(1, tickler().recordCount());

    script().expect(MessageKind::Confirmation, QStringLiteral("Are you sure you want to set all events to active?"),
                    Answer::Cancel);
    EXPECT_FALSE(editor().resetAll());
    EXPECT_FALSE(activeOf(a));
    script().expect(MessageKind::Confirmation, QStringLiteral("Are you sure you want to set all events to active?"),
                    Answer::Yes);
    EXPECT_TRUE(editor().resetAll());
    editor().close();
    EXPECT_TRUE(activeOf(a));
    EXPECT_EQ(at(2026, 3, 1, 8, 0), actionOf(a));
}

TEST_F(ReminderEditorTest, MenuShowStandsOnAFreshReminderAndEscClosesIt) {
    script().expectModal(QStringLiteral("ledgrix::shell::TTicklerForm"), [this](QObject& object) {
        auto& form = static_cast<shell::TTicklerForm&>(object);
        form.show();
        EXPECT_EQ(db::Dataset::State::Insert, tickler().state());
        EXPECT_EQ(QStringLiteral("03/10/26"), form.AlarmDateEdit->text());
        EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
        form.reject();  // Esc
        return form.result();
    });
    mainWindow().runCommand(QStringLiteral("EditTicklerOptionClick"));
    EXPECT_EQ(0, tickler().recordCount());
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
}

}  // namespace
}  // namespace ledgrix::test
