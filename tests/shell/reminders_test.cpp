// Reminders: which are due, the scan and its pop-ups, snooze, dismiss, and
// the editor's save, delete, reset and close.

#include "shell_fixture.h"

#include "entry/two_clerks.h"
#include "support/key_input.h"
#include "support/file_system_type.h"
#include "support/other_programs.h"

#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "platform/ui/dataset_model.h"
#include "shell/ledgrix_main.h"
#include "shell/reminder_book.h"
#include "shell/reminder_editor.h"
#include "shell/show_event.h"
#include "shell/tickler_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <vector>

namespace ledgrix::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// The scripted dialogs pick a pop-up by this class name. It is plain text that the compiler does
// not tie to TShowEvent, so a rename of the class or its namespace has to be repeated here.
const QString popupClass = QStringLiteral("ledgrix::shell::TShowEvent");

// Builds a date-time whose time part counts seconds from midnight: 12:00 becomes 43200 and 9:30:15
// becomes 34215. The parts are not range checked here, so callers pass hours below 24 and minutes
// and seconds below 60.
DateTime at(int y, int m, int d, int hh, int mm, int ss = 0) {
    return DateTime{Date::fromYmd(y, m, d), TimeOfDay{hh * 3600 + mm * 60 + ss}};
}

// The hour at which the fixture's clock starts. The dates in the tests are chosen around it: 9:00
// the same day is past, 12:01 is a minute too early and March 12 lies ahead.
const DateTime noon = at(2026, 3, 10, 12, 0);

TEST(Reminders, SnoozeIntervals) {
    // Indexes 0 to 12 run from 5 minutes (300 s) to a week (604800 s). The last two cases lie just
    // outside that range on either side and must fall back to 5 minutes; -1 is also what a Qt
    // combo box reports when no item is chosen.
    const struct {
        int index;
        std::int64_t seconds;
    } cases[] = {{0, 300}, {1, 600}, {2, 900}, {3, 1800}, {4, 3600}, {5, 7200}, {6, 14400}, {7, 28800},
                 {8, 86400}, {9, 172800}, {10, 259200}, {11, 345600}, {12, 604800}, {-1, 300}, {13, 300}};
    for (const auto& c : cases)
        EXPECT_EQ(c.seconds, shell::TShowEvent::SnoozeListToDays(c.index).count()) << c.index;
    // Ties the list the clerk sees to the table above: 13 items are the indexes 0 to 12. An item
    // added to the list without an interval would silently snooze for 5 minutes.
    EXPECT_EQ(13, shell::snoozeItems().size());
}

TEST(Reminders, DueAndCarriedKeys) {
    // A reminder without an action time counts as due whatever the clock says. Later tests rely on
    // this when they add one with no time in order to get a pop-up.
    EXPECT_TRUE(shell::isReminderDue(std::nullopt, noon));
    // The limit is inclusive: due at the very second, and also one second before noon, but not one
    // second after it.
    EXPECT_TRUE(shell::isReminderDue(noon, noon));
    EXPECT_TRUE(shell::isReminderDue(at(2026, 3, 10, 11, 59, 59), noon));
    EXPECT_FALSE(shell::isReminderDue(at(2026, 3, 10, 12, 0, 1), noon));
    // The sum must carry into the date: 23:59 is 86340 s, plus 300 is 86640, which is one day of
    // 86400 and 240 s left over, so 00:04 on the 11th.
    EXPECT_EQ(at(2026, 3, 11, 0, 4), shell::addSeconds(at(2026, 3, 10, 23, 59), 300));
    // 65535 is the largest key that reaches the pop-up unchanged; the next one arrives as 0, the
    // case PopupForAMissingKeyChangesNothing plays through.
    EXPECT_EQ(65535, shell::carriedTicklerKey(65535));
    EXPECT_EQ(0, shell::carriedTicklerKey(65536));
}

class RemindersTest : public ShellTest {
protected:
    // The clock and the formats are in place before the data set is opened, and both old formats
    // are read before either is replaced, so TearDown can put back what was there.
    void SetUp() override {
        ShellTest::SetUp();
        // The lambda reads m_now at each call, so a test moves time on by assigning m_now. It
        // holds this fixture's address and must be taken out again before the fixture is
        // destroyed.
        ui::dateFormat().setClock([this] { return m_now; });
        // The formats of the running program.
        m_savedDate = ui::dateFormat().shortDateFormat();
        m_savedTime = ui::dateFormat().longTimeFormat();
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yy"));
        // With the long time format set to the short one, a pop-up's label reads "03/10/26 09:00",
        // without seconds, as the tests compare it.
        ui::dateFormat().setLongTimeFormat(ui::dateFormat().shortTimeFormat());
        openCompanyDataSet();
    }
    void TearDown() override {
        // Drops the lambda that points at this fixture. The formatter is shared and outlives the
        // test, so a clock left in it would read a destroyed m_now.
        ui::dateFormat().setClock({});
        ui::dateFormat().setShortDateFormat(m_savedDate);
        ui::dateFormat().setLongTimeFormat(m_savedTime);
        ShellTest::TearDown();
    }

    db::Table& tickler() { return dm().TicklerTable; }

    // A stored reminder, its reminder date and time those of its action;
    // returns its key.
    std::int64_t add(std::optional<DateTime> actionAt, std::optional<bool> active, const QString& hint = QString(),
                     const QString& message = QString()) {
        tickler().append();
        // With no action time, none of the three date and time fields is set. The alarm fields
        // otherwise repeat the action time, so a stored reminder starts out as if it had not been
        // snoozed.
        if (actionAt) {
            tickler().field(QStringLiteral("ActionDateTime")).setValue(db::Value(*actionAt));
            tickler().field(QStringLiteral("AlarmDate")).setValue(db::Value(actionAt->date));
            tickler().field(QStringLiteral("AlarmTime")).setValue(db::Value(actionAt->time));
        }
        if (!message.isEmpty())
            tickler().field(QStringLiteral("ActionMessage")).setValue(db::Value(message));
        // An absent flag is a case of its own, not the same as false: the field is left unset, as
        // for a reminder that was never made active.
        if (active)
            tickler().field(QStringLiteral("ActionActive")).setValue(db::Value(*active));
        tickler().field(QStringLiteral("ActionHint")).setValue(db::Value(hint));
        tickler().post();
        // Read after post, while the table still stands on the new row. The key is not set by this
        // function; it comes from the table.
        return tickler().field(QStringLiteral("TicklerKey")).asInt();
    }
    // Locating a reminder moves the cursor of the shared table, so this is called once the editor
    // or the pop-up is done with its row. An unknown key fails the test but does not stop it.
    std::optional<DateTime> actionOf(std::int64_t key) {
        shell::ReminderBook book(tickler());
        EXPECT_TRUE(book.locate(key));
        return book.actionTime();
    }
    bool activeOf(std::int64_t key) {
        shell::ReminderBook book(tickler());
        EXPECT_TRUE(book.locate(key));
        // The flag is read straight from the table, which works because the book located the key
        // on that same table and left its cursor there.
        return tickler().field(QStringLiteral("ActionActive")).asBool();
    }
    // Each pop-up of a scan, answered by `answer` (Ignore by default).
    std::vector<int> scan(std::function<int(shell::TShowEvent&)> answer = {}, int expected = -1) {
        // Filled from inside the pop-ups with the key each one was opened for, so the result gives
        // both their number and their order.
        std::vector<int> shown;
        // The pop-ups must be queued before CheckEvents, which does not return until they are
        // answered. A count left at -1 queues none. The handlers hold references to locals of this
        // function, which is why they have to run before it returns.
        for (int i = 0; i < (expected < 0 ? 0 : expected); ++i)
            script().expectModal(popupClass, [&, answer](QObject& object) {
                auto& popup = static_cast<shell::TShowEvent&>(object);
                shown.push_back(mainWindow().CurrentTicklerKey);
                // The timer must stand still while a pop-up is up, or its next tick could start a
                // second scan inside this one.
                EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
                // FormShow makes the pop-up look up its reminder, so it runs before the answer
                // reads labels or clicks a button. Without an answer the result is 0, which is
                // Ignore.
                popup.FormShow();
                return answer ? answer(popup) : 0;
            });
        shell::TicklerForm->CheckEvents(true);
        script().verify();
        return shown;
    }

    // What the formatter's clock returns. Tests change it to let time pass without waiting.
    DateTime m_now = noon;
    QString m_savedDate;
    QString m_savedTime;
};

// Six reminders cover the ways to be shown or skipped: due to the second, a minute early, no time
// at all, dismissed, never activated, and a second one with the same time.
TEST_F(RemindersTest, ScanShowsEveryDueActiveReminderInKeyOrder) {
    const auto a = add(at(2026, 3, 10, 12, 0), true);
    add(at(2026, 3, 10, 12, 1), true);                 // not yet
    const auto c = add(std::nullopt, true);            // empty action time: always due
    add(at(2026, 3, 1, 8, 0), false);                  // dismissed
    add(at(2026, 3, 1, 8, 0), std::nullopt);           // never made active
    const auto f = add(at(2026, 3, 10, 12, 0), true);  // same time as the first

    // The order is that of the keys, not of the times: the reminder with no time comes up between
    // the two that share 12:00.
    EXPECT_EQ((std::vector<int>{int(a), int(c), int(f)}), scan({}, 3));
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
    // Ignored: all due again at the next scan.
    EXPECT_EQ((std::vector<int>{int(a), int(c), int(f)}), scan({}, 3));
}

// A report's fill lets the timer through between its steps: the reminders
// wait for the next look after it, since Snooze and Dismiss write the data set.
TEST_F(RemindersTest, ScanDuringAReportsReadShowsNothingUntilItEnds) {
    // Added before the transaction opens, since posting is itself a write, and with no action
    // time, so that the clock cannot be the reason why it stays hidden.
    const auto due = add(std::nullopt, true);
    {
        // Stands in for the report's read. It is open on the reminders' own database, and the
        // inner block ends it before the second scan.
        db::Transaction fill(tickler().database(), db::Transaction::Mode::Deferred);
        EXPECT_TRUE(scan({}, 0).empty());
        fill.commit();
    }
    EXPECT_EQ((std::vector<int>{int(due)}), scan({}, 1));
}

TEST_F(RemindersTest, ScanWithoutShowingShowsNothing) {
    add(std::nullopt, true);
    // A reminder is due, yet no pop-up is scripted: with false the scan must open none, and it
    // still leaves the timer running.
    shell::TicklerForm->CheckEvents(false);
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
}

TEST_F(RemindersTest, SnoozeMovesTheActionTimeAndDismissDeactivates) {
    const auto a = add(at(2026, 3, 10, 9, 0), true, QStringLiteral("Renew permit"));
    const auto b = add(at(2026, 3, 10, 9, 0), true);
    // Counts the pop-ups so that the first, the lower key, is snoozed and the second dismissed.
    // Both reminders have the same time, so the time could not tell them apart.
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
    // The hour runs from the clock, not from the old action time: 12:00 plus 3600 s is 13:00,
    // where 9:00 plus an hour would give 10:00. Snooze leaves the flag alone, and Dismiss leaves
    // the time alone.
    EXPECT_EQ(at(2026, 3, 10, 13, 0), actionOf(a));
    EXPECT_TRUE(activeOf(a));
    EXPECT_EQ(at(2026, 3, 10, 9, 0), actionOf(b));
    EXPECT_FALSE(activeOf(b));

    // Set to exactly the snoozed time, which already counts as due. The dismissed reminder is long
    // past its time as well but stays away because it is inactive.
    m_now = at(2026, 3, 10, 13, 0);
    EXPECT_EQ((std::vector<int>{int(a)}), scan({}, 1));
}

TEST_F(RemindersTest, SnoozeWithTypedTextWaitsFiveMinutes) {
    const auto a = add(std::nullopt, true);
    scan(
        [](shell::TShowEvent& popup) {
            // The text matches no item of the list, so the fallback of 300 s applies: 12:00
            // becomes 12:05. The reminder had no action time before, and the snooze gives it one.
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
    // Showing the pop-up and pressing Snooze each report the failed lookup, so the box is expected
    // twice.
    script().expect(MessageKind::Error, QStringLiteral("Unable to locate event."));
    popup.FormShow();
    script().expect(MessageKind::Error, QStringLiteral("Unable to locate event."));
    popup.SnoozeBtn->click();
    // No third box is expected here: Dismiss on a key that is not found does nothing and says
    // nothing.
    popup.DismissBtn->click();
    EXPECT_EQ(std::nullopt, actionOf(a));
    EXPECT_TRUE(activeOf(a));
}

class ReminderEditorTest : public RemindersTest {
protected:
    // The editor belongs to the global form and works on the same table as tickler(), so the tests
    // can set fields on the table directly and let the editor save them.
    shell::ReminderEditor& editor() { return shell::TicklerForm->editor(); }
};

TEST_F(ReminderEditorTest, OpensOnANewReminderDatedTodayAndClosingAtOnceStoresNothing) {
    add(at(2026, 3, 1, 8, 0), true);
    const auto later = add(at(2026, 3, 12, 8, 0), true);
    editor().open();
    EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
    // While it is open the editor lists the reminders by action time and stands on the latest. The
    // index is the table's own, so close has to take it off again, as checked below.
    EXPECT_EQ(QStringLiteral("ActionDateTimeIdx"), tickler().indexName());
    EXPECT_EQ(later, tickler().field(QStringLiteral("TicklerKey")).asInt());
    editor().startNew();
    EXPECT_EQ(Date::fromYmd(2026, 3, 10), tickler().field(QStringLiteral("AlarmDate")).asDate());
    // The date that startNew fills in does not count as the clerk's change. That is why closeCheck
    // asks nothing and the new row is dropped, leaving the two reminders stored before.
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
    // Save joins the alarm date and time and cuts the seconds: 9:30:15 is stored as 9:30:00. The
    // result replaces the snoozed 18:00, so an edit brings the reminder back to its own time.
    tickler().field(QStringLiteral("AlarmTime")).setValue(db::Value(TimeOfDay{9 * 3600 + 30 * 60 + 15}));
    editor().save();
    editor().close();
    EXPECT_EQ(at(2026, 3, 10, 9, 30), actionOf(a));
}

TEST_F(ReminderEditorTest, SaveWithoutATimeStopsAndKeepsTheRowInEdit) {
    editor().open();
    editor().startNew();
    // startNew fills in the date but no time, so no action time can be formed. The throw must come
    // before the post: the row stays in Insert and the clerk can go on with it, and close then
    // discards it.
    EXPECT_THROW(editor().save(), std::runtime_error);
    EXPECT_EQ(db::Dataset::State::Insert, tickler().state());
    editor().close();
    EXPECT_EQ(0, tickler().recordCount());
}

TEST_F(ReminderEditorTest, CloseAsksToSaveAChangedRow) {
    editor().open();
    editor().startNew();
    // A value set on the table counts as a change by the user, unlike the date from startNew, and
    // so brings up the question on closing.
    tickler().field(QStringLiteral("ActionHint")).setValue(db::Value(QStringLiteral("Call shop")));
    tickler().field(QStringLiteral("AlarmTime")).setValue(db::Value(TimeOfDay{15 * 3600}));
    script().expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes);
    editor().closeCheck();
    editor().close();
    ASSERT_EQ(1, tickler().recordCount());
    tickler().first();
    // The date comes from startNew and the time from the test: March 10 and 15:00.
    EXPECT_EQ(at(2026, 3, 10, 15, 0), shell::ReminderBook(tickler()).actionTime());

    editor().open();
    editor().startNew();
    // No time is set this time. Answering No must skip the save altogether, since a save of this
    // row would throw as in the test before.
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
    // Moving to a stored reminder leaves the fresh one that startNew began. It must not be stored
    // on the way, or the count after the delete would be 2 and not 1.
    ASSERT_TRUE(editor().book().locate(b));
    script().expect(MessageKind::Warning, QStringLiteral("Delete the current event record - Are you sure?"), Answer::No);
    // Answered No, the delete reports false and the cursor stays on the same reminder, so the next
    // question is about that one again.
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
    // Reset sets the flag and leaves the action time as it was, so a reminder whose time has
    // passed is due again at the next scan.
    EXPECT_EQ(at(2026, 3, 1, 8, 0), actionOf(a));
}

TEST_F(ReminderEditorTest, MenuShowStandsOnAFreshReminderAndEscClosesIt) {
    // Scripted before the command runs, because the command does not return until the modal form
    // is closed. The checks on the open form therefore sit in this handler.
    script().expectModal(QStringLiteral("ledgrix::shell::TTicklerForm"), [this](QObject& object) {
        auto& form = static_cast<shell::TTicklerForm&>(object);
        form.show();
        EXPECT_EQ(db::Dataset::State::Insert, tickler().state());
        // The edit box shows four digits of the year although the fixture's short date format has
        // two.
        EXPECT_EQ(QStringLiteral("03/10/2026"), form.AlarmDateEdit->text());
        EXPECT_FALSE(mainWindow().TicklerTimer->isActive());
        form.reject();  // Esc
        return form.result();
    });
    mainWindow().runCommand(QStringLiteral("EditTicklerOptionClick"));
    EXPECT_EQ(0, tickler().recordCount());
    EXPECT_TRUE(mainWindow().TicklerTimer->isActive());
}

// Two programs on the reminders: the other is a process of its own that
// commits while the editor or a pop-up shows a reminder. Nothing is written
// over what it saved; the clerk is told and decides.
class RemindersTwoProgramsTest : public RemindersTest {
protected:
    // The other process has finished when this returns, so its change is in the data set before
    // the next step. The assertion leaves this helper only; the test itself goes on after a
    // failure.
    void otherProgram(const QString& statement) {
        const OtherProgramResult done = runOtherProgram({dataDir(), statement});
        ASSERT_TRUE(done.ok) << done.error.toStdString();
    }
    // Hint, message and active flag as stored, one reminder a line, by key.
    QString stored() {
        // In SQL, joining NULL to a text makes the whole line NULL. The message needs ifnull
        // because add leaves it unset when it is empty; such a line reads "Oil change /  / 1".
        return runOtherProgram({dataDir(), QStringLiteral("SELECT ActionHint || ' / ' || ifnull(ActionMessage, '') || "
                                                          "' / ' || ActionActive FROM zynTickler ORDER BY TicklerKey")})
            .output;
    }
    // The editor as the menu shows it, on its fresh reminder; up the list to
    // the last stored reminder and Edit, keyed.
    shell::TTicklerForm& editLastReminder() {
        // Goes by keyboard, so the focus moves as it does for a clerk. The fresh reminder sits at
        // the end of the list, hence one Up reaches the stored reminder with the latest action
        // time.
        shell::TTicklerForm& form = *shell::TicklerForm;
        showActive(form);
        EXPECT_EQ(form.AlarmDateEdit, entry::test::focus());
        EXPECT_EQ(static_cast<QWidget*>(form.RxDBGrid1), pressTab(form.AlarmDateEdit, true));  // back to the list
        clickKey(form.RxDBGrid1, Qt::Key_Up);  // from the fresh reminder at the end
        press(form, form.tEditBtn);
        EXPECT_EQ(db::Dataset::State::Edit, tickler().state());
        return form;
    }
    // Tab to `button` and Space.
    void press(shell::TTicklerForm& form, QPushButton* button) {
        // Reaching the button by Tab makes the field being typed in lose the focus first, as it
        // does in real use, and shows that the button can be reached without a mouse.
        ASSERT_TRUE(entry::test::tabTo(button)) << form.focusWidget()->objectName().toStdString();
        clickKey(button, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    }
    // The step meets `box` (an error box, answered).
    void meet(const QString& box, const std::function<void()>& step) {
        // The box is queued before the step, since it opens and is answered inside it. Verifying
        // at once ties a box that did not appear to this step and not to a later one.
        script().expect(MessageKind::Error, box);
        step();
        script().verify();
    }
    void typeMessage(shell::TTicklerForm& form, const QString& text) {
        ASSERT_TRUE(entry::test::tabTo(form.AlarmMessageEdit));
        // Select all, so that the typed text replaces the old message and is not added to it.
        clickKey(form.AlarmMessageEdit, Qt::Key_A, Qt::ControlModifier);
        clickKeys(form.AlarmMessageEdit, text);
    }
};

// The other program changes the hint while this clerk types a new message:
// Save, or a move in the list, writes nothing and tells; the form shows both
// changes, and Save again keeps both.
TEST_F(RemindersTwoProgramsTest, ASaveMeetingAnotherProgramsChangeWritesNothingAndTells) {
    // Two ways to leave a changed row, the button and a move in the list. Both must run into the
    // same check and show the same box.
    const struct {
        const char* name;
        std::function<void(shell::TTicklerForm&)> save;
    } ways[] = {
        {"Save", [this](shell::TTicklerForm& form) { press(form, form.tSaveBtn); }},
        {"MoveInTheList",
         [](shell::TTicklerForm& form) {
             ASSERT_TRUE(entry::test::tabTo(form.RxDBGrid1));
             clickKey(form.RxDBGrid1, Qt::Key_Up);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Both rounds run in one test, so the rows of the round before are cleared first. The two
        // reminders added next have rising dates, which puts "Renew permit" last, where
        // editLastReminder goes.
        otherProgram(QStringLiteral("DELETE FROM zynTickler"));
        add(at(2026, 3, 11, 8, 0), true, QStringLiteral("Oil change"));
        add(at(2026, 3, 12, 8, 0), true, QStringLiteral("Renew permit"), QStringLiteral("Call the county"));
        shell::TTicklerForm& form = editLastReminder();
        typeMessage(form, QStringLiteral("Call the shop"));
        otherProgram(QStringLiteral("UPDATE zynTickler SET ActionHint = 'Renew permits' WHERE ActionHint = 'Renew permit'"));

        // The box names the field the other program changed, not the message this clerk typed:
        // that one differs from the stored row only through the clerk's own edit.
        meet(QStringLiteral("Another user changed this reminder while you were editing it: Reminder Hint is now "
                            "Renew permits. Your changes were not saved. The reminder now shows what is stored, with "
                            "your changes on top: press Save again to keep them, or Cancel to drop them."),
             [&] { way.save(form); });
        EXPECT_EQ(QStringLiteral("Oil change /  / 1\nRenew permits / Call the county / 1"), stored());
        EXPECT_EQ(QStringLiteral("Renew permits"), form.AlarmHintEdit->text());
        EXPECT_EQ(QStringLiteral("Call the shop"), form.AlarmMessageEdit->toPlainText());

        // The second Save goes through because the row is now compared with what the box reported.
        // It writes the clerk's message and keeps the other program's hint.
        press(form, form.tSaveBtn);
        EXPECT_EQ(QStringLiteral("Oil change /  / 1\nRenew permits / Call the shop / 1"), stored());
        // After the save nothing is left to ask about, so Escape closes the form without a
        // question being scripted.
        clickKey(form.tSaveBtn, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
}

// The other program deletes the reminder being edited: Save (and Close with
// Yes) write nothing, and the list no longer shows it.
TEST_F(RemindersTwoProgramsTest, ASaveOfAReminderDeletedMeanwhileIsToldAsGone) {
    const QString gone = QStringLiteral("The reminder being edited is no longer in the data set; another user may "
                                        "have deleted it. The change was not saved.");
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "Close" : "Save");
        add(at(2026, 3, 12, 8, 0), true, QStringLiteral("Renew permit"));
        shell::TTicklerForm& form = editLastReminder();
        typeMessage(form, QStringLiteral("Call the shop"));
        otherProgram(QStringLiteral("DELETE FROM zynTickler"));
        // Closing asks first, and the Yes starts the save that finds the row gone. The two boxes
        // are therefore queued in this order: the question, then the error from meet.
        if (byClose)
            script().expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes);
        meet(gone, [&] {
            if (byClose)
                clickKey(form.AlarmMessageEdit, Qt::Key_Escape);
            else
                press(form, form.tSaveBtn);
        });
        EXPECT_EQ(QString(), stored());
        // After the failed Save the form stays open on an emptied list; Close still goes through
        // to the end although its save failed.
        EXPECT_EQ(byClose, !form.isVisible());
        EXPECT_NE(db::Dataset::State::Edit, tickler().state());
        EXPECT_EQ(0, form.RxDBGrid1->model()->rowCount());
        form.reject();
    }
}

// Del of a reminder the other program changed after the list showed it:
// nothing is deleted, and the clerk is told in the form's labels.
TEST_F(RemindersTwoProgramsTest, ADeleteOfAReminderChangedSinceItWasShownDeletesNothing) {
    add(at(2026, 3, 12, 8, 0), true, QStringLiteral("Renew permit"));
    shell::TTicklerForm& form = *shell::TicklerForm;
    showActive(form);
    EXPECT_EQ(static_cast<QWidget*>(form.RxDBGrid1), pressTab(form.AlarmDateEdit, true));
    clickKey(form.RxDBGrid1, Qt::Key_Up);  // from the fresh reminder
    // No WHERE is needed: the table holds one stored reminder, and the fresh one exists only in
    // this program.
    otherProgram(QStringLiteral("UPDATE zynTickler SET ActionMessage = 'Bring the title'"));
    // The question comes first and the comparison with the stored row after the Yes, so the clerk
    // sees both boxes in one press of the button.
    script().expect(MessageKind::Warning, QStringLiteral("Delete the current event record - Are you sure?"),
                    Answer::Yes);
    meet(QStringLiteral("Another user changed this reminder while it was shown: Reminder Message is now Bring the "
                        "title. It was not deleted. The reminder now shows what is stored: press Del again to delete "
                        "it."),
         [&] { press(form, form.tDelBtn); });
    EXPECT_EQ(QStringLiteral("Renew permit / Bring the title / 1"), stored());
    EXPECT_EQ(QStringLiteral("Bring the title"), form.AlarmMessageEdit->toPlainText());
    form.reject();
}

// Reset over reminders one of which the other program changed after the list
// showed it: nothing is written and the clerk is told; Reset again sets all.
TEST_F(RemindersTwoProgramsTest, AResetOverAReminderChangedMeanwhileWritesNone) {
    add(at(2026, 3, 1, 8, 0), false, QStringLiteral("Oil change"));
    add(at(2026, 3, 2, 8, 0), false, QStringLiteral("Renew permit"));
    add(at(2026, 3, 3, 8, 0), false, QStringLiteral("Quarterly return"));
    shell::TTicklerForm& form = *shell::TicklerForm;
    showActive(form);
    // Changes the middle reminder of three. The first and the last are untouched, so they show
    // whether Reset stops as a whole or writes part of the list.
    otherProgram(QStringLiteral("UPDATE zynTickler SET ActionMessage = 'Bring the title' "
                                "WHERE ActionHint = 'Renew permit'"));
    const QString ask = QStringLiteral("Are you sure you want to set all events to active?");
    script().expect(MessageKind::Confirmation, ask, Answer::Yes);
    meet(QStringLiteral("Another user changed the list of reminders while you were working on it: the reminder "
                        "\"Renew permit\": Reminder Message is now Bring the title. Your changes were not saved. The "
                        "list now shows the reminders as stored: press Reset again to set them all active."),
         [&] { press(form, form.ResetBtn); });
    // All three flags are still 0: one changed row holds back the others too. The message is the
    // other program's.
    EXPECT_EQ(QStringLiteral("Oil change /  / 0\nRenew permit / Bring the title / 0\nQuarterly return /  / 0"), stored());

    script().expect(MessageKind::Confirmation, ask, Answer::Yes);
    press(form, form.ResetBtn);
    EXPECT_EQ(QStringLiteral("Oil change /  / 1\nRenew permit / Bring the title / 1\nQuarterly return /  / 1"), stored());
    form.reject();
}

// A pop-up's answer meets the other program's change or deletion of its
// reminder: nothing is written and the clerk is told.
TEST_F(RemindersTwoProgramsTest, APopupsAnswerIsNotWrittenOverAnotherProgramsChange) {
    using shell::TShowEvent;
    const struct {
        // A pointer to a member lets the table name the button before a pop-up exists; inside the
        // scan it is matched against the buttons of the pop-up that is up.
        QPushButton* TShowEvent::*answer;  // the clerk's answer to the pop-up
        const char* other;                 // what the other program commits while it is up
        const char* box;
        const char* after;  // hint / message / active as stored then
    } cases[] = {
        {&TShowEvent::DismissBtn, "UPDATE zynTickler SET ActionMessage = 'Bring the title'",
         "Another user changed this reminder while you were working on it: the reminder \"Renew permit\": Reminder "
         "Message is now Bring the title. Your changes were not saved. It comes up again as stored while it is due "
         "and active.",
         "Renew permit / Bring the title / 1"},
        {&TShowEvent::SnoozeBtn, "UPDATE zynTickler SET ActionActive = 0",
         "Another user changed this reminder while you were working on it: the reminder \"Renew permit\": Reminder "
         "Active is now Inactive. Your changes were not saved. It comes up again as stored while it is due and "
         "active.",
         "Renew permit / Call the county / 0"},
        {&TShowEvent::DismissBtn, "DELETE FROM zynTickler",
         "The reminder being edited is no longer in the data set; another user may have deleted it. The change was "
         "not saved.",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        otherProgram(QStringLiteral("DELETE FROM zynTickler"));
        add(at(2026, 3, 10, 9, 0), true, QStringLiteral("Renew permit"), QStringLiteral("Call the county"));
        scan(
            [&](shell::TShowEvent& popup) {
                showActive(popup);
                otherProgram(QString::fromLatin1(c.other));
                // Queued after the other program has committed and before the key press, because
                // the box opens while the press is being handled.
                script().expect(MessageKind::Error, QString::fromLatin1(c.box));
                // Dismiss has the focus; Snooze is two Tabs on, past Ignore.
                if (c.answer == &TShowEvent::SnoozeBtn) {
                    EXPECT_EQ(popup.SnoozeBtn, pressTab(pressTab(popup.DismissBtn)));
                }
                clickKey(QApplication::focusWidget(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                return popup.result();
            },
            1);
        EXPECT_EQ(QString::fromLatin1(c.after), stored());
        // The refused answer must not leave the shared table in Edit, where the next scan or the
        // editor would find it.
        EXPECT_EQ(db::Dataset::State::Browse, tickler().state());
    }
}

// Check Pending Events with the data set on a local disk and on a network drive.
class RemindersBothJournalModesTest : public JournalModeParam, public RemindersTwoProgramsTest {
protected:
    // The other program has to open the data set in the same journal mode as this one, so the
    // switch is added for the rollback journal. The inherited otherProgram does not pass it, so
    // tests run in both modes use this one.
    void otherProgramOnTheDataSet(const QString& statement) {
        QStringList arguments{dataDir(), statement};
        if (GetParam() == db::JournalMode::RollbackJournal)
            arguments.prepend(QStringLiteral("--network"));
        const OtherProgramResult done = runOtherProgram(arguments);
        ASSERT_TRUE(done.ok) << done.error.toStdString();
    }
};

// Another program adds a due reminder after this program's scan read the
// reminders: the next Check Pending Events shows it, without Edit Tickler
// having been opened in between.
TEST_P(RemindersBothJournalModesTest, CheckPendingEventsShowsADueReminderAnotherProgramAdded) {
    const auto first = add(at(2026, 3, 10, 9, 0), true, QStringLiteral("Renew permit"));
    EXPECT_EQ((std::vector<int>{int(first)}), scan({}, 1));
    // No action time is given, which makes the reminder due at once. The key follows the first
    // one, so it is free and puts the new pop-up second.
    otherProgramOnTheDataSet(QStringLiteral("INSERT INTO zynTickler (TicklerKey, ActionActive, ActionHint) VALUES "
                                            "(%1, 1, 'Call the county')")
                                 .arg(first + 1));
    // The first reminder was ignored and is due again. The second appears only if the scan reads
    // the data set anew and does not reuse the rows of the scan before.
    EXPECT_EQ((std::vector<int>{int(first), int(first + 1)}), scan({}, 2));
}

INSTANTIATE_TEST_SUITE_P(JournalModes, RemindersBothJournalModesTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         journalModeName);

// A new reminder keyed as a clerk keys it: the date shows its four-digit
// year, the time is taken as typed without its colon, and Save by Tab and
// Space stores the reminder at that time.
TEST_F(RemindersTwoProgramsTest, ANewReminderTakesItsTimeTypedWithoutTheColon) {
    shell::TTicklerForm& form = *shell::TicklerForm;
    showActive(form);
    ASSERT_EQ(form.AlarmDateEdit, entry::test::focus());
    EXPECT_EQ(QStringLiteral("03/10/2026"), form.AlarmDateEdit->text());
    clickKey(form.AlarmDateEdit, Qt::Key_A, Qt::ControlModifier);
    // Eight digits without slashes. The date is checked after Tab has left the field, when it
    // reads 03/11/2026.
    clickKeys(form.AlarmDateEdit, QStringLiteral("03112026"));
    EXPECT_EQ(form.AlarmTimeEdit, pressTab(form.AlarmDateEdit));
    EXPECT_EQ(QStringLiteral("03/11/2026"), form.AlarmDateEdit->text());
    clickKeys(form.AlarmTimeEdit, QStringLiteral("0136"));
    EXPECT_EQ(form.AlarmHintEdit, pressTab(form.AlarmTimeEdit));
    clickKeys(form.AlarmHintEdit, QStringLiteral("Renew permit"));
    press(form, form.tSaveBtn);
    // Date and time are stored apart and once more joined in ActionDateTime, so the query shows
    // that all three agree: 0136 was taken as 01:36.
    EXPECT_EQ(QStringLiteral("Renew permit 2026-03-11 01:36:00 2026-03-11T01:36:00"),
              runOtherProgram({dataDir(), QStringLiteral("SELECT ActionHint || ' ' || AlarmDate || ' ' || AlarmTime "
                                                         "|| ' ' || ActionDateTime FROM zynTickler")})
                  .output);
    form.reject();
}

// Snooze meets the reminder another program deleted while its pop-up was up:
// behind the box the pop-up still shows that reminder's hint, message and
// time, not another reminder's.
TEST_F(RemindersTwoProgramsTest, APopupWhoseReminderWasDeletedShowsItStillBehindTheBox) {
    add(at(2026, 3, 10, 9, 0), true, QStringLiteral("Renew permit"), QStringLiteral("Call the county"));
    // The one row left after the deletion. A pop-up that followed the table's cursor would show
    // this reminder's texts, so they differ from the first one's in every field.
    add(at(2026, 3, 12, 8, 0), true, QStringLiteral("Oil change"), QStringLiteral("Book the shop"));  // not due
    QStringList behind;
    scan(
        [&](shell::TShowEvent& popup) {
            showActive(popup);
            otherProgram(QStringLiteral("DELETE FROM zynTickler WHERE ActionHint = 'Renew permit'"));
            script().expect(MessageKind::Error,
                            QStringLiteral("The reminder being edited is no longer in the data set; another user may "
                                           "have deleted it. The change was not saved."));
            EXPECT_EQ(popup.SnoozeBtn, pressTab(pressTab(popup.DismissBtn)));
            clickKey(popup.SnoozeBtn, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            // Read inside the handler, while the pop-up still exists, and compared after the scan.
            // By now the key press has returned, so the box has been shown and answered.
            behind << popup.DBText1->text() << popup.DBMemo1->toPlainText() << popup.TimeLabel->text();
            return popup.result();
        },
        1);
    EXPECT_EQ((QStringList{QStringLiteral("Renew permit"), QStringLiteral("Call the county"),
                           QStringLiteral("03/10/26 09:00")}),
              behind);
    EXPECT_EQ(QStringLiteral("Oil change / Book the shop / 1"), stored());
}

}  // namespace
}  // namespace ledgrix::test
